// A file the user made read-only (mode 0444, its folder writable) is refused by every
// general writer, as the databases refuse it: a whole-file write, the replacement of a
// file a writer filled, a copy, a safe save, a settings write, a PDF and the copy
// that asks; the file keeps its bytes and its mode, nothing is left beside it, and
// where a box speaks it names the file.

#include "as_ordinary_user.h"
#include "own_trash.h"
#include "test_support.h"

#include "common/file_operations.h"
#include "platform/fs/files.h"
#include "platform/fs/save_file.h"
#include "platform/ini/ini.h"
#include "platform/report/control.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

namespace read_only_targets_test {

namespace {

class ReadOnlyTargets : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        testsupport::AppTest::SetUp();
        trash_.emplace(appFolder());
    }
    void TearDown() override
    {
        trash_.reset();
        testsupport::AppTest::TearDown();
    }
    std::optional<testsupport::OwnTrash> trash_;
};

struct Writer {
    const char* name;
    const char* file;
    // Tries to replace the file; true when the writer refused it. said: what its
    // box or error said, where it says anything.
    std::function<bool(const QString& target, const QString& folder, QString& said)> write;
};

TEST_F(ReadOnlyTargets, EveryGeneralWriterRefusesAFileMadeReadOnly)
{
    if (testsupport::RunAgainAsOrdinaryUser()) return;
    const QString folder = path(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("source.bin")), "new"));
    const QString source = path(QStringLiteral("source.bin"));
    const Writer writers[] = {
        {"a whole-file write", "list.csv",
         [](const QString& t, const QString&, QString&) { return !fs::writeFileReplacing(t, "new"); }},
        {"a file filled beside it", "book.xlsx",
         [](const QString& t, const QString&, QString&) {
             const QString temporary = fs::makeTemporaryFor(t);
             return !temporary.isEmpty() && testsupport::writeBytes(temporary, "new") && !fs::replaceFile(temporary, t);
         }},
        {"a copy keeping the old", "bundle.lzh",
         [&](const QString& t, const QString&, QString&) {
             return fs::copyFile(source, t, fs::Replaced::ToTrash) == fs::FileError::AccessDenied;
         }},
        {"a safe save", "memo.csv",
         [](const QString& t, const QString&, QString& said) {
             fs::SaveFile f(t);
             if (f.open(QIODevice::WriteOnly)) {
                 f.write("new");
                 return !f.commit();
             }
             said = f.errorString();
             return true;
         }},
        {"a settings write", "Kelst.ini",
         [](const QString& t, const QString&, QString&) {
             return !ini::writeString(t, QStringLiteral("kl_03"), QStringLiteral("CSVPath"), QStringLiteral("x"));
         }},
        {"a PDF", "list.pdf",
         [](const QString& t, const QString&, QString& said) {
             report::Control c;
             c.setOutputDevice(1);
             try {
                 c.openPdf(t);
                 c.closePdf();
             } catch (const vb::Error& e) {
                 said = e.description();
                 return true;
             }
             return false;
         }},
        {"the copy that asks", "メモ価格_40_全て.lzh",
         [&](const QString& t, const QString&, QString& said) {
             ui::script::reset();
             ui::script::answer(ui::vbYes);  // 上書き
             ui::script::answer(ui::vbNo);   // 継続しない
             const int copied = DAV_EVI::CopyFileWithPrompt(source, t, -1);
             const auto prompts = ui::script::prompts();
             if (prompts.size() > 1) said = prompts[1];
             return copied == 0;
         }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const QString target = folder + u'/' + QString::fromUtf8(w.file);
        ASSERT_TRUE(testsupport::writeBytes(target, "[mine]\r\nkept=1\r\n"));
        ASSERT_TRUE(
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QString said;
        EXPECT_TRUE(w.write(target, folder, said));
        EXPECT_EQ(testsupport::readBytes(target), QByteArray("[mine]\r\nkept=1\r\n"));
        EXPECT_EQ(QFile::permissions(target) & 0x7777,
                  QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromUtf8(w.file)});
        if (!said.isEmpty()) {
            // What is said names the file where the writer names one, and why.
            EXPECT_TRUE(said.contains(QStringLiteral("読み取り専用")) || said.contains(QStringLiteral("書込禁止")))
                << said.toStdString();
            if (!said.startsWith(QStringLiteral("ファイルが読み取り専用"))) {
                EXPECT_TRUE(said.contains(target)) << said.toStdString();
            }
        }
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(target);
    }
}

}  // namespace

}  // namespace read_only_targets_test
