/*
 * Finds out whether a newer program version is offered by fetching a version INI file and
 * comparing its numbers with the built-in one. Callers queue in FetchState; a worker thread does
 * just the fetch, while storing the file, changing the state and calling back happen on the window
 * thread through queued calls, which is why there are no locks. Comparisons read the local copy
 * that a successful fetch leaves behind. CheckLatestVersion turns the outcome into a notice, a
 * message or the closing of the main window. Fetches and newer-version checks answer -1 for yes
 * and 0 for no.
 */
#include "platform/outside_headers.h"

#include "shell/MduFtpVer.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "platform/fs/save_file.h"
#include "platform/ini/ini.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "shell/FrmVerCheck.h"
#include "shell/MDI.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QThread>

#include <vector>

namespace MduFtpVer {

namespace {

constexpr kelst::StoredName kSettingsSection = u"VerCheck";
constexpr kelst::StoredName kFileName = u"ZkKelst2027Ver.Ini";
constexpr kelst::StoredName kDefaultEdition = u"KELST";

QString systemIni() { return kelst::SystemSettingsFilePath(app::Folder()); }

net::GetResult realTransport(const QString& url)
{
    net::GetOptions options;
    options.userAgent = QStringLiteral("GetVerFile");
    return net::httpGet(url, options);
}

// Empty until SetTransport fills it; startFetch falls back to realTransport then. A replacement is
// called on the worker thread.
Transport& transport()
{
    static Transport t;
    return t;
}

// The run's answer and the callers waiting for a fetch under way; window thread only.
struct FetchState {
    // Set by the first fetch to end, even a failed one: callers that don't ask for a fresh fetch
    // then get the kept 0 without another try.
    bool known = false;
    int answer = 0;
    bool running = false;
    // The QPointer becomes null when its object is destroyed, and deliver then drops that
    // callback.
    std::vector<std::pair<QPointer<QObject>, std::function<void(int)>>> waiting;
};

FetchState& fetchState()
{
    static FetchState s;
    return s;
}

// -1 when the last check could not get the version file, 0 otherwise. It tells a failed check from
// one that found nothing newer.
int& checkFailed()
{
    static int failed = 0;
    return failed;
}

void deliver(int answer)
{
    FetchState& s = fetchState();
    // The list is taken out before any callback runs, because a callback may call
    // DownloadVersionFile again, directly or while a modal notice is open, and adding to a list
    // being walked would invalidate the loop.
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    for (auto& [context, done] : waiting) {
        if (context) done(answer);
    }
}

void startFetch(const QString& url)
{
    FetchState& s = fetchState();
    s.running = true;
    // Copied on the window thread, so a later SetTransport does not affect the fetch under way.
    const Transport fetch = transport() ? transport() : Transport(&realTransport);
    QThread* worker = QThread::create([fetch, url] {
        net::GetResult result;
        // An exception leaving the thread's function would end the program, so it is turned into
        // an ordinary network failure.
        try {
            result = fetch(url);
        } catch (...) {
            result.failure = net::GetResult::Failure::Network;
        }
        // Back to the window thread: keep the file and tell the waiting callers.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [result] {
                const int answer = StoreVersionFile(result);
                FetchState& st = fetchState();
                // Cleared before the callbacks run: a callback asking for a fresh fetch must start
                // one, not wait for the one that has just ended.
                st.running = false;
                // A failed fresh fetch does not replace a kept success.
                if (!st.known || answer == -1) {
                    st.known = true;
                    st.answer = answer;
                }
                // The waiting callers get the outcome of this fetch, not the kept one: with -1
                // kept, a failed fresh fetch still delivers 0.
                deliver(answer);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

// Accepts one to nine ASCII digits after trimming, which fits a qint64 with room to spare. Leading
// zeros don't count, so "05" is 5; a sign, a letter or an empty part gives no number.
std::optional<qint64> partNumber(const QString& part)
{
    const QString p = vb::Trim(part);
    if (p.isEmpty() || p.size() > 9) return std::nullopt;
    for (QChar c : p)
        if (c < u'0' || c > u'9') return std::nullopt;
    return p.toLongLong();
}

}  // namespace

// An empty result means that no update site is configured; callers test for it before fetching.
QString VersionFileUrl()
{
    QString base = vb::Trim(ZkGlobal::ReadIniString(kSettingsSection, QStringLiteral("BaseUrl"), systemIni()));
    if (base.isEmpty()) return QString();
    if (!base.endsWith(u'/')) base += u'/';
    return base + QStringLiteral("VerCheck/ZkKelst_2027/") + kFileName;
}

// The result is used as the section name in the version file.
QString EditionIdentifier()
{
    const QString edition = vb::Trim(ZkGlobal::ReadIniString(kSettingsSection, QStringLiteral("Edition"), systemIni()));
    return edition.isEmpty() ? kDefaultEdition : edition;
}

QString LocalVersionFilePath() { return ZkGlobal::AddTrailingBackslash(app::Folder()) + kFileName; }

void SetTransport(Transport t) { transport() = std::move(t); }

// Answers -1 only once the whole body has been written and committed. A failed fetch, an empty
// body or a file error gives 0, and a short write is cancelled instead of committed.
int StoreVersionFile(const net::GetResult& result)
{
    if (!result.success() || result.body.isEmpty()) return 0;
    fs::SaveFile file(LocalVersionFilePath());
    if (!file.open(QIODevice::WriteOnly)) return 0;
    if (file.write(result.body) != result.body.size()) {
        file.cancelWriting();
        return 0;
    }
    if (!file.commit()) return 0;
    // The INI readers know a file by its time and size; a new copy of the same size
    // written within one clock tick must not be read from their memory.
    ini::clearCache();
    return -1;
}

// Minor and revision are padded to two digits: 5, 1 and 2 give "5.01.02".
QString GetFileVersionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(KELST_VERSION_MAJOR)
        .arg(KELST_VERSION_MINOR, 2, 10, QLatin1Char('0'))
        .arg(KELST_VERSION_REVISION, 2, 10, QLatin1Char('0'));
}

// Compares part by part as numbers: -1 when a is lower, 1 when it is higher, 0 when equal. "5.2"
// against "5.01.09" gives 1, as 2 beats 1 in the second part. Any unreadable part, and so an empty
// text, gives no value, which callers testing for -1 treat as not lower.
std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    const QStringList pa = vb::Trim(a).split(u'.');
    const QStringList pb = vb::Trim(b).split(u'.');
    std::vector<qint64> na, nb;
    for (const QString& p : pa) {
        const auto n = partNumber(p);
        if (!n) return std::nullopt;
        na.push_back(*n);
    }
    for (const QString& p : pb) {
        const auto n = partNumber(p);
        if (!n) return std::nullopt;
        nb.push_back(*n);
    }
    const size_t count = std::max(na.size(), nb.size());
    for (size_t i = 0; i < count; ++i) {
        // Missing parts count as 0, so "5.1" equals "5.01.00".
        const qint64 x = i < na.size() ? na[i] : 0;
        const qint64 y = i < nb.size() ? nb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

QString ReadVersionIniString(const QString& section, const QString& key)
{
    return ZkGlobal::ReadIniString(section, key, LocalVersionFilePath());
}

int IsNewerInLocalCopy(const QString& edition, int manualMode)
{
    QString latest;
    // A check by the user looks at key "2" alone. The start-up check takes key "1", or the
    // prefecture's key if that is higher: with 5.01.00 running and under "1", and 5.01.01 under
    // the prefecture's key, the answer is -1.
    if (manualMode != 0) {
        latest = vb::Trim(ReadVersionIniString(edition, QStringLiteral("2")));
    } else {
        latest = vb::Trim(ReadVersionIniString(edition, QStringLiteral("1")));
        const QString pref =
            vb::Trim(ReadVersionIniString(edition, QStringLiteral("P%1").arg(kelst::State().DefaultPrefectureCode)));
        if (!pref.isEmpty() && !latest.isEmpty() && CompareVersions(latest, pref) == -1) latest = pref;
    }
    const QString mine = GetFileVersionText();
    if (latest.isEmpty()) return 0;
    return CompareVersions(mine, latest) == -1 ? -1 : 0;
}

// The callback runs later on the window thread, not before this function returns. While a fetch is
// running, a new caller simply joins it, even when asking for a fresh one.
void DownloadVersionFile(QObject* context, bool fresh, std::function<void(int)> done)
{
    FetchState& s = fetchState();
    s.waiting.emplace_back(context, std::move(done));
    if (s.running) return;
    if (s.known && !fresh) {
        // Answer later, on the window thread, as a fetch would.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer = s.answer] { deliver(answer); }, Qt::QueuedConnection);
        return;
    }
    const QString url = VersionFileUrl();
    if (url.isEmpty()) {
        // The missing address is not kept as an answer, so the next call reads the settings again.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { deliver(0); }, Qt::QueuedConnection);
        return;
    }
    startFetch(url);
}

void IsNewerVersionAvailable(const QString& edition, int manualMode, QObject* context, std::function<void(int)> done)
{
    DownloadVersionFile(context, false, [edition, manualMode, done = std::move(done)](int fetched) {
        // Set before the callback, which can then ask VersionCheckFailed what a 0 means.
        checkFailed() = fetched == -1 ? 0 : -1;
        done(fetched == -1 ? IsNewerInLocalCopy(edition, manualMode) : 0);
    });
}

int VersionCheckFailed() { return checkFailed(); }

// A nonzero startUp means the start-up check, 0 a check by the user. When the start-up check ends
// for want of an update site, finished is not called.
void CheckLatestVersion(int startUp, std::function<void(int)> finished)
{
    // Without an update site the start-up check ends silently; asked for by the user,
    // the check goes on and fails as a failed download does, which tells the user so.
    if (startUp != 0 && VersionFileUrl().isEmpty()) return;
    const int manualMode = startUp == 0 ? 1 : 0;
    // A check by the user wants a fresh fetch, while the start-up check accepts a kept answer.
    DownloadVersionFile(QCoreApplication::instance(), startUp == 0, [startUp, manualMode, finished](int fetched) {
        checkFailed() = fetched == -1 ? 0 : -1;
        const int newer = fetched == -1 ? IsNewerInLocalCopy(EditionIdentifier(), manualMode) : 0;
        int noticeResult = -1;
        if (newer == -1) {
            if (startUp != 0) {
                const QString off =
                    MduFileOperation::GetAppSetting(QStringLiteral("FrmVerCheck"), QStringLiteral("ExeOpen"));
                // The check box of the notice silences only this start-up case; noticeResult then
                // stays -1 and the program goes on.
                if (vb::Val(off) != 1) noticeResult = FrmVerCheck::Open(0);
            } else {
                noticeResult = FrmVerCheck::Open(1);
            }
        } else if (startUp == 0) {
            if (checkFailed() == -1) {
                ui::MsgBox(QStringLiteral("確認がとれませんでした。\r\nしばらくして、再度確認をしてください。\r\n"),
                           ui::vbInformation);
            } else {
                noticeResult = FrmVerCheck::Open(9);
            }
        }
        int result = -1;
        if (noticeResult == 0) {
            if (MDI* frame = MDI::instance()) {
                // The user has already agreed in the notice to end the program, so the exit
                // question is skipped.
                frame->SetDispCloseMsg(false);
                frame->close();
            }
            result = 0;
        }
        if (finished) finished(result);
    });
}

// The transport and the running mark are left as they are.
void ResetForTests()
{
    FetchState& s = fetchState();
    s.known = false;
    s.answer = 0;
    s.waiting.clear();
    checkFailed() = 0;
}

}  // namespace MduFtpVer
