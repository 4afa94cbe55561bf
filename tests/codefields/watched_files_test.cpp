// The folder the walks compare against: every change the program can make to it is
// seen, however small or quick (a rewrite of the same size in the same clock tick as
// the taking), and putting back leaves the folder byte for byte as it was taken.

#include "code_fields_files.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace watched_files_test {

namespace {

// Keyed by name, so two results are equal only when the folder holds the same names with the same
// bytes; whatever else Read gives for a file is dropped.
std::map<QString, QByteArray> Contents(const QString& root)
{
    std::map<QString, QByteArray> contents;
    for (const auto& [name, f] : codefields::Files::Read(root, true)) contents[name] = f.bytes;
    return contents;
}

// The change runs twice per case, each time on the starting files. The changed list must match
// exactly: a bare name for new bytes, "(made)" or "(removed)" after a name that came or went, and
// an empty list for a change that is not to be reported.
struct Case {
    const char* what;
    std::function<void(const QString& root)> change;
    QStringList changed;
};

TEST(WatchedFilesTest, EveryChangeIsSeenAndPutBack)
{
    // A failed ASSERT here leaves only the lambda, so the test itself runs on. Folders missing
    // from the path are expected to be made by writeBytes, as DATA/0002 is.
    const auto put = [](const QString& root, const char* name, const QByteArray& bytes) {
        ASSERT_TRUE(testsupport::writeBytes(root + u'/' + QString::fromUtf8(name), bytes));
    };
    const std::vector<Case> cases = {
        {"a rewrite of the same size at once",
         [&](const QString& r) { put(r, "DATA/0001/kl_01.MDB", "ABCD"); },
         {QStringLiteral("DATA/0001/kl_01.MDB")}},
        {"a byte appended",
         [&](const QString& r) { put(r, "CODE/code_401.MDB", "code!"); },
         {QStringLiteral("CODE/code_401.MDB")}},
        {"the same bytes written again", [&](const QString& r) { put(r, "CODE/code_401.MDB", "code"); }, {}},
        {"a file made beside the others",
         [&](const QString& r) { put(r, "CODE/code_402.MDB-wal", ""); },
         {QStringLiteral("CODE/code_402.MDB-wal (made)")}},
        {"a file made in a folder made",
         [&](const QString& r) { put(r, "DATA/0002/kl_01.MDB", "new"); },
         {QStringLiteral("DATA/0002/kl_01.MDB (made)")}},
        {"a file removed",
         [](const QString& r) { QFile::remove(r + QStringLiteral("/CODE/code_401.MDB")); },
         {QStringLiteral("CODE/code_401.MDB (removed)")}},
        {"a file renamed over another",
         [](const QString& r) {
             // QFile::rename does not overwrite, so the target has to go first. The target then
             // holds "abcd" instead of "code" and counts as changed, while the source counts as
             // removed.
             QFile::remove(r + QStringLiteral("/CODE/code_401.MDB"));
             QFile::rename(r + QStringLiteral("/DATA/0001/kl_01.MDB"), r + QStringLiteral("/CODE/code_401.MDB"));
         },
         {QStringLiteral("CODE/code_401.MDB"), QStringLiteral("DATA/0001/kl_01.MDB (removed)")}},
        {"a folder of files removed",
         [](const QString& r) { QDir(r + QStringLiteral("/DATA")).removeRecursively(); },
         {QStringLiteral("DATA/0001/kl_01.MDB (removed)")}},
        {"a window place kept", [&](const QString& r) { put(r, "home/places.ini", "[kl_01]"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.path();
        put(root, "DATA/0001/kl_01.MDB", "abcd");
        put(root, "CODE/code_401.MDB", "code");
        put(root, "home/places.ini", "");
        // Read separately from the Files object under test, so Restore is judged by what is on
        // disk and not by its own record.
        const std::map<QString, QByteArray> taken = Contents(root);

        // Constructing takes the folder, so this must come before the change; no call to Take is
        // needed.
        const codefields::Files files(root);
        c.change(root);
        EXPECT_EQ(files.Changed(), c.changed);
        files.Restore();
        EXPECT_EQ(Contents(root), taken);
        EXPECT_EQ(files.Changed(), QStringList());

        // What is taken after a change is what is compared against and put back from.
        codefields::Files retaken(root);
        // Restore has brought the starting files back, so the same change applies again.
        c.change(root);
        const std::map<QString, QByteArray> changed = Contents(root);
        retaken.Take();
        EXPECT_EQ(retaken.Changed(), QStringList());
        // In the case that removed this file, the write makes it anew, and Restore must delete it;
        // in the others it must bring back the bytes found at Take.
        put(root, "CODE/code_401.MDB", "later");
        retaken.Restore();
        EXPECT_EQ(Contents(root), changed);
    }
}

}  // namespace

}  // namespace watched_files_test
