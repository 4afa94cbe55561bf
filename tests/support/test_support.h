#pragma once
// Shared pieces of the tests: a fixture with its own application folder, scripted
// message boxes and a fresh run-time state, and small file helpers.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

// Prints QStrings readably in failed assertions.
void PrintTo(const QString& s, std::ostream* os);

namespace testsupport {

// A platform test: a temporary folder of its own, message boxes answered by script
// and nothing handed to the desktop.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary folder, without a trailing separator.
    QString appFolder() const;
    // A path inside the temporary folder.
    QString path(const QString& relative) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Every test of this fixture runs with an empty application folder of its own,
// message boxes answered by script, and the shared state reset (base library and
// above; defined in app_test.cpp).
class AppTest : public PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);

// Folder of the checked-in test fixtures (tests/fixtures).
QString fixturesFolder();
// An old-format database file among the fixtures (tests/fixtures/jet).
QString jetFixture(const QString& name);

// The number of the vb::Error that f throws; 0 when it throws none.
long errorOf(const std::function<void()>& f);

// A QString from UTF-8 source text.
inline QString u8(const char* s) { return QString::fromUtf8(s); }

// The question asked before files go for good where no trash can take them, naming
// each of them: a folder on its own line, its files indented under it; ten files at
// most, the rest counted.
inline QString permanentDeletionQuestion(const QStringList& files)
{
    QString named;
    QString folder;
    for (const QString& file : files.mid(0, 10)) {
        const qsizetype slash = file.lastIndexOf(u'/');
        if (file.left(slash) != folder) named += file.left(slash) + QStringLiteral("\r\n");
        folder = file.left(slash);
        named += QStringLiteral("  ") + file.mid(slash + 1) + QStringLiteral("\r\n");
    }
    if (files.size() > 10) named += QStringLiteral("ほか%1件\r\n").arg(files.size() - 10);
    return QStringLiteral("ごみ箱が使用できないため、ファイルは完全に削除され、元に戻すことはできません。\r\n\r\n") +
           named + QStringLiteral("\r\n削除しても良いですか？");
}

}  // namespace testsupport
