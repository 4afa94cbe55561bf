// The libraries that only a few commands use are not loaded with the program; each
// is opened when one of its functions is first called. One that is missing or broken
// stops only the command that needs it: a box says which and what cannot be done,
// the command fails through its own error path, and the program goes on.

#include "test_support.h"

#include "platform/archive/archive.h"
#include "platform/fs/on_demand_library.h"
#include "platform/ftp/ftp_upload.h"
#include "platform/net/http_get.h"
#include "platform/spreadsheet/kana_reading.h"
#include "platform/spreadsheet/xlsx_workbook.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <thread>

namespace on_demand_library_test {

// Whether the process has the library loaded (without loading it).
bool Loaded(const char* library)
{
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// The loader points at other files for the libraries while a test runs.
class MissingLibraryTest : public testsupport::PlatformTest {
protected:
    void TearDown() override
    {
        for (fs::Library l : {fs::Library::Curl, fs::Library::Archive, fs::Library::XlsxWriter, fs::Library::MeCab})
            fs::setLibraryFile(l, QString());
        testsupport::PlatformTest::TearDown();
    }
};

}  // namespace on_demand_library_test

namespace {

using on_demand_library_test::Loaded;
using on_demand_library_test::MissingLibraryTest;

TEST(OnDemandLibrary, TheLibrariesOfAFewCommandsWaitForTheirFirstCall)
{
    for (const char* library : {"libcurl.so.4", "libarchive.so.13", "libxlsxwriter.so.4", "libmecab.so.2"})
        EXPECT_FALSE(Loaded(library)) << library;
    // The first call opens the library and takes the function from it.
    const auto describe = fs::OnDemand<const char* (*)(int)>(fs::Library::Curl, "curl_easy_strerror");
    ASSERT_TRUE(describe);
    EXPECT_TRUE(Loaded("libcurl.so.4"));
    EXPECT_STREQ(describe(0), "No error");
    EXPECT_EQ(fs::OnDemand<const char* (*)(int)>(fs::Library::Curl, "curl_easy_strerror"), describe);
    // Every function the program calls from a library is there.
    for (fs::Library l : {fs::Library::Curl, fs::Library::Archive, fs::Library::XlsxWriter, fs::Library::MeCab}) {
        QString detail;
        EXPECT_TRUE(fs::loadLibrary(l, &detail)) << detail.toStdString();
    }
}

// A call that did not ask first gets an error it can report, not the end of the
// program: 48 for a library that cannot be loaded, 453 for a function it lacks.
TEST_F(MissingLibraryTest, AFunctionThatIsNotThereIsAnErrorOfTheCommand)
{
    fs::setLibraryFile(fs::Library::Curl, path(QStringLiteral("nowhere/libcurl.so.4")));
    EXPECT_EQ(fs::OnDemandFunction(fs::Library::Curl, "curl_easy_strerror"), nullptr);
    EXPECT_EQ(testsupport::errorOf([] { fs::OnDemand<const char* (*)(int)>(fs::Library::Curl, "curl_easy_strerror"); }),
              48);
    fs::setLibraryFile(fs::Library::Curl, QString());
    EXPECT_EQ(testsupport::errorOf([] { fs::OnDemand<void (*)()>(fs::Library::Curl, "curl_no_such_function"); }), 453);
    EXPECT_EQ(testsupport::errorOf([] { fs::OnDemand<const char* (*)(int)>(fs::Library::Curl, "curl_easy_strerror"); }),
              0);
}

// Each command that needs a library fails through its own error path, with the box
// saying which library is missing and what cannot be done.
TEST_F(MissingLibraryTest, EachCommandFailsAndSaysWhichLibraryIsMissing)
{
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("a.txt")), "a"));
    ASSERT_TRUE(archive::writeZip(path(QStringLiteral("a.zip")),
                                  {{path(QStringLiteral("a.txt")), QStringLiteral("a.txt")}}, QString())
                    .ok);
    struct Case {
        fs::Library library;
        const char* file;
        const char16_t* without;
        // Runs the command; its own failure text.
        std::function<QString()> run;
    };
    const Case cases[] = {
        {fs::Library::Curl, "libcurl.so.4", u"インターネットとの通信（情報の取得、ファイルの送信）ができません。",
         [] {
             const net::GetResult r = net::httpGet(QStringLiteral("http://127.0.0.1:9/"));
             EXPECT_EQ(r.failure, net::GetResult::Failure::Network);
             return r.error;
         }},
        {fs::Library::Curl, "libcurl.so.4", u"インターネットとの通信（情報の取得、ファイルの送信）ができません。",
         [this] {
             const ftp::PutResult r =
                 ftp::putFile(ftp::Account{QStringLiteral("127.0.0.1"), 9, QStringLiteral("u"), QStringLiteral("p"),
                                           ftp::TlsMode::Require},
                              path(QStringLiteral("a.txt")), QStringLiteral("/"), QStringLiteral("a.txt"));
             EXPECT_EQ(r.failure, ftp::PutResult::Failure::Connect);
             return r.error;
         }},
        {fs::Library::Archive, "libarchive.so.13", u"圧縮ファイル（zip、lzh）を展開できません。",
         [this] {
             const arckit::Result r =
                 archive::extract(path(QStringLiteral("a.zip")), path(QStringLiteral("out")), QString());
             EXPECT_FALSE(r.ok);
             EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out/a.txt"))));
             return r.report;
         }},
        {fs::Library::XlsxWriter, "libxlsxwriter.so.4", u"Excel形式（.xlsx）のファイルを保存できません。",
         [this] {
             xlsx::Workbook book;
             book.addSheet(QStringLiteral("一覧")).setText(1, 1, QStringLiteral("東牟婁郡那智勝浦町"));
             QString error;
             EXPECT_FALSE(book.save(path(QStringLiteral("list.xlsx")), &error));
             EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("list.xlsx"))));
             return error;
         }},
        {fs::Library::MeCab, "libmecab.so.2", u"読み仮名を付けることができません。",
         [] {
             const spreadsheet::KanaReader reader;
             EXPECT_FALSE(reader.IsReady());
             // The text comes back as it is.
             EXPECT_EQ(reader.Reading(QStringLiteral("那智勝浦町")), QStringLiteral("那智勝浦町"));
             return reader.LastError();
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        ui::script::reset();
        // A file name of its own each time: the box comes once a run for each file.
        const QString missing = path(QStringLiteral("gone%1/%2").arg(++n).arg(QString::fromLatin1(c.file)));
        fs::setLibraryFile(c.library, missing);
        const QString expected = QStringLiteral("ライブラリ「%1」が見つからないか、壊れています。\r\n").arg(missing) +
                                 QString::fromUtf16(c.without);
        const QString failure = c.run();
        EXPECT_TRUE(failure.contains(expected)) << failure.toStdString();
        ASSERT_EQ(ui::script::prompts(), std::vector<QString>{expected}) << c.file;
        // Used again, the command fails the same way without a second box.
        c.run();
        EXPECT_EQ(ui::script::prompts().size(), 1u) << c.file;
        fs::setLibraryFile(c.library, QString());
    }
}

// A file that loads but lacks the functions the program calls is no library to use:
// the box comes before the command starts, instead of a failure half-way.
TEST_F(MissingLibraryTest, ALibraryWithoutTheFunctionsIsBroken)
{
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral("a.txt")), "a"));
    ASSERT_TRUE(archive::writeZip(path(QStringLiteral("a.zip")),
                                  {{path(QStringLiteral("a.txt")), QStringLiteral("a.txt")}}, QString())
                    .ok);
    // zlib loads, and holds none of libarchive's functions.
    fs::setLibraryFile(fs::Library::Archive, QStringLiteral("libz.so.1"));
    QString detail;
    EXPECT_FALSE(fs::loadLibrary(fs::Library::Archive, &detail));
    EXPECT_TRUE(detail.contains(QStringLiteral("archive_read_new"))) << detail.toStdString();
    const arckit::Result r = archive::extract(path(QStringLiteral("a.zip")), path(QStringLiteral("out")), QString());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(ui::script::prompts(),
              std::vector<QString>{QStringLiteral("ライブラリ「libz.so.1」が見つからないか、壊れています。\r\n"
                                                  "圧縮ファイル（zip、lzh）を展開できません。")});
}

// A library of the program's own (the map page's) is taken by file through the same
// loader: the first of the files that opens and holds the function gives it; a file
// that is missing or lacks the function is passed over.
TEST_F(MissingLibraryTest, AnOwnLibraryIsTheFirstFileThatHoldsTheFunction)
{
    const QString missing = path(QStringLiteral("gone/libkelst_own.so"));
    EXPECT_EQ(fs::OwnLibraryFunction({missing}, "zlibVersion"), nullptr);
    // zlib opens, and holds no function of that name.
    EXPECT_EQ(fs::OwnLibraryFunction({missing, QStringLiteral("libz.so.1")}, "kelst_make_web_map_page"), nullptr);
    void* version = fs::OwnLibraryFunction({missing, QStringLiteral("libz.so.1")}, "zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char* (*)()>(version)(), zlibVersion());
}

// A command running on a worker thread (a download, an upload) fails there; its box
// is shown on the window thread.
TEST_F(MissingLibraryTest, TheBoxOfAWorkerThreadComesOnTheWindowThread)
{
    const QString missing = path(QStringLiteral("worker/libcurl.so.4"));
    fs::setLibraryFile(fs::Library::Curl, missing);
    net::GetResult result;
    std::thread worker([&result] { result = net::httpGet(QStringLiteral("http://127.0.0.1:9/")); });
    worker.join();
    EXPECT_EQ(result.failure, net::GetResult::Failure::Network);
    EXPECT_TRUE(ui::script::prompts().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(ui::script::prompts().size(), 1u);
    EXPECT_TRUE(ui::script::prompts()[0].startsWith(QStringLiteral("ライブラリ「%1」").arg(missing)));
}

}  // namespace
