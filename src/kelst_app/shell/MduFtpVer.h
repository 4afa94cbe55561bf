#pragma once
// The update check: the version file the maker publishes is fetched in the
// background, kept in the application folder, and compared with the program's own
// version; a newer version is announced in the notice window FrmVerCheck.
//
// Settings (ZkSystem.ini of the application folder, section VerCheck): BaseUrl, the
// update site's folder address (empty: no check is made and nothing is shown), and
// Edition, the section of the version file this installation reads.

#include "platform/net/http_get.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace MduFtpVer {

// Where the version file is fetched from; "" when no update site is set.
QString VersionFileUrl();
// The section of the version file for this installation.
QString EditionIdentifier();
// The local copy in the application folder.
QString LocalVersionFilePath();

// The fetch itself; runs on a background thread. Tests put a fake in its place; an
// empty function restores the real one.
using Transport = std::function<net::GetResult(const QString& url)>;
void SetTransport(Transport transport);

// Keeps a successful answer (status 200-299, non-empty body) as the local copy,
// replacing it in one step. -1 when kept, 0 otherwise.
int StoreVersionFile(const net::GetResult& result);

// The program's version as the version file writes versions: major.minor.revision,
// minor and revision with at least two digits ("2025.11.01").
QString GetFileVersionText();

// Compares two versions part by part as numbers (a missing part counts as 0): -1, 0
// or 1. A text that is not a dotted row of numbers cannot be compared: nullopt.
std::optional<int> CompareVersions(const QString& a, const QString& b);

// A value of the local copy; "" when missing.
QString ReadVersionIniString(const QString& section, const QString& key);

// -1 when the local copy names a version above the program's: key 2 with manualMode
// non-zero; otherwise key 1, or the default prefecture's key "P<code>" when that is
// the greater.
int IsNewerInLocalCopy(const QString& edition, int manualMode);

// Fetches the version file in the background and calls done(-1 fetched and kept,
// 0 failed) on the window thread, unless context is gone by then. The first answer
// of the run is kept: later calls get it without a new fetch, unless fresh is set
// (the check the user asks for), whose success replaces the kept answer.
void DownloadVersionFile(QObject* context, bool fresh, std::function<void(int)> done);

// The comparison the data-file list uses: fetch (kept answer allowed) and compare;
// done(-1) when a newer version is named.
void IsNewerVersionAvailable(const QString& edition, int manualMode, QObject* context, std::function<void(int)> done);

// -1 when the last comparison found no version file.
int VersionCheckFailed();

// The whole check, startUp 1 at program start, 0 when the user asks. Returns at
// once; finished(-1) when the program goes on, finished(0) when it is ending for the
// download. Nothing happens without an update site.
void CheckLatestVersion(int startUp, std::function<void(int)> finished = {});

// Forgets the kept answer (tests).
void ResetForTests();

}  // namespace MduFtpVer
