#pragma once
// The file handling every exchange procedure shares: the work folder in which
// exchange files are written and read, the password-protected zip that carries one
// exchange file, and the LHA bundle that carries all files of one export by mail.
//
// Only our own folders are ever emptied: the work folder "ZIP" and the bundle
// folder "TMP" of the application folder. Members are taken from an archive by
// their base name and written flat into the folder; an archive with links,
// absolute names, ".." steps or oversized members is refused whole. The archive
// password is a setting and appears in no message.

#include "exchange/exchange_context.h"

#include <QString>
#include <QStringList>

namespace exchange {

// Members larger than this are refused: no exchange file comes near it.
inline constexpr qint64 kMaxMemberBytes = 256LL * 1024 * 1024;

// The application folder's "ZIP" folder; "" when there is no application folder.
QString WorkFolder();
// The application folder's "TMP" folder, where a bundle is unpacked.
QString BundleTempFolder();
// The open data file's folder.
QString DataFileFolder();

// The user's desktop; tests put it elsewhere.
QString DesktopFolder();
void SetDesktopFolderForTests(const QString& folder);

// Empties the work folder, or creates it. False after telling the user when it
// cannot be made (or is not our own folder).
bool PrepareWorkFolder();

// Empties (or creates) one of our own folders of the application folder; false
// when the path is empty, not that folder, a link, or cannot be made.
bool PurgeOwnFolder(const QString& folder);

// Packs <name>.txt of the source folder into <name>.zip there, with the archive
// password, and copies the archive into the destination folder. False after
// telling the user when anything fails or the user ends it in the error box.
bool ZipToDestination(const QString& sourceFolder, const QString& destinationFolder, const QString& name, int copies,
                      View& view);

// Takes <name>.txt out of <name>.zip in the exchange folder into the emptied work
// folder. False after telling the user when the archive is missing, refused or
// cannot be read; the box names the archive as shown (the archive itself when empty).
bool UnzipFromSource(const QString& exchangeFolder, const QString& name, View& view, const QString& shown = QString());

// Brings <name>.txt into the work folder: out of <name>.zip in the current layout,
// copied from <name>.txt in the previous one. False after telling the user, the
// file named as the user knows it (ChosenFileName).
bool BringExchangeFile(const QString& exchangeFolder, const QString& name, const Choices& choices, View& view);

// A file of the exchange folder as a box names it: the one the user's place holds
// (<place>\<file>), or, read from a bundle by mail, the member in the bundle on the
// desktop ("<bundle>.lzh の <file>"), never the work copy unpacked from it.
QString ChosenFileName(const Choices& choices, const QString& exchangeFolder, const QString& file);

// The file BringExchangeFile brings, as a box names it (ChosenFileName): in the
// current layout the member in its archive ("<place>\<name>.zip の <name>.txt").
QString BroughtFileName(const QString& exchangeFolder, const QString& name, const Choices& choices);

// Takes <name>.txt out of the work folder again once it has been read, kept or
// refused: the work folder holds nothing of it afterwards.
void RemoveBroughtFile(const QString& name);

// "メモ価格_" + the prefecture code in two digits + "_" + the appraiser number in
// five digits + the appraiser name (own data), or + "_全て" (all data). Path
// characters and characters Windows does not allow in file names become "_".
QString BundleName(const Choices& choices);

// False when the own-data name would leave the appraiser's part of BundleName
// "." or "..", which names no file.
bool BundleNameUsable(const Choices& choices);

// Moves the bundle's work folder (with its contents) to the trash, only when it
// is a direct child of the open data file's folder and no link; true when it is
// gone or was never there.
bool RemoveBundleWorkFolder(const QString& folder);

// Removes the temporary folder a bundle was unpacked into, with what it holds.
void RemoveBundleTempFolder();

// Packs every file of the folder, flat under its own name, into
// <folder>/<bundleName>.lzh (level-2 headers; zips are stored as they are).
// False after telling the user.
bool PackBundle(const QString& bundleFolder, const QString& bundleName, QString& archivePath);

// Takes the members named (base names, letter case ignored) out of the bundle into
// the emptied temporary folder; missing members are left out. False after telling
// the user when the bundle is refused or cannot be read. strictNames refuses a
// bundle holding anything but regular files named <ccc>_<h|m|s|d|k>.txt at its
// root, and keeps the folder to the user alone.
bool UnpackBundle(const QString& bundlePath, const QString& tempFolder, const QStringList& memberNames,
                  bool strictNames = false);

// An exchange file's plain name in the previous layout: digits (at least three),
// "_", one kind letter, ".txt", letter case ignored.
bool IsPlainExchangeFileName(const QString& name);

}  // namespace exchange
