#pragma once
// Zip archives of the exchange: packing files into a password-protected archive
// and unpacking one. Both speak the archiver's command language (a, X and their
// switches), which RunSevenZip carries out and whose failure it reports to the
// user in one box.

#include <QString>

namespace DAV_EVI {

// Packs sourcePath (a file, a folder, or a folder with a wildcard name) into the
// zip archive archivePath, encrypted when password is not empty. True when the
// archiver reports success.
bool CreateZipArchive(const QString& sourcePath, const QString& archivePath, const QString& password);

// Unpacks archivePath into destFolder with its folder structure, overwriting
// existing files. False, without running the archiver, when archivePath is empty
// or names no existing file.
bool ExtractArchive(const QString& destFolder, const QString& archivePath, const QString& password);

// Runs one archiver command line. 0 on success; otherwise shows the archiver's
// report in a box (OK only, no icon, the application's title) and returns the
// non-zero result: 2 for a failed archive operation, 7 for a command line the
// archiver does not understand.
int RunSevenZip(const QString& commandLine);

// A double quote, the text with every double quote doubled, a double quote.
QString QuoteArgument(const QString& text);

// The archive password of the exchange: key Password of section Archive in
// ZkSystem.ini of the application folder; empty when not set.
QString ArchivePassword();

}  // namespace DAV_EVI
