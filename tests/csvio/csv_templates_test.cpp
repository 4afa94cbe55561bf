/*
 * The tests check functions that keep each CSV template as a small INI file: a section with the
 * template's name and numbered lines beneath it. Files are prepared or inspected as raw bytes next
 * to the calls, so a matching mistake in writer and reader cannot hide. The order inside a test
 * matters, because later expectations look at what earlier calls left in the same folder.
 */
#include "csvio_fixture.h"

#include "csvio/csv_templates.h"

namespace csv_templates_test {

namespace {

class CsvTemplatesTest : public csviotest::CsvTest {
protected:
    // The returned path has a backslash before its last part. The csvio functions take it as it
    // stands, while tests that hand it to QDir or writeBytes turn it into slashes first.
    QString folder() const { return csvio::TemplateFolder(csvio::TemplateKind::Import); }
};

TEST_F(CsvTemplatesTest, FileLayoutAndReadingBack)
{
    EXPECT_EQ(csvio::TemplateFolder(csvio::TemplateKind::Export), appFolder() + QStringLiteral("/CsvTemplate\\Exp"));
    // An empty value still uses up its number: the three values become 1=2, 2= and 3=87, so the
    // last one keeps row 3.
    ASSERT_TRUE(
        csvio::WriteTemplate(folder(), QStringLiteral("地価"), {QStringLiteral("2"), QString(), QStringLiteral("87")}));
    EXPECT_EQ(testsupport::readBytes(appFolder() + QStringLiteral("/CsvTemplate/Imp/地価.ini")),
              text::toCp932(QStringLiteral("[地価]\r\n1=2\r\n2=\r\n3=87\r\n")));
    const std::vector<csvio::TemplateLine> lines = csvio::ReadTemplate(folder(), QStringLiteral("地価"));
    ASSERT_EQ(lines.size(), 3u);
    // Rows count from 1 and the vector from 0, so index 1 holds row 2.
    EXPECT_EQ(lines[1].row, 2);
    EXPECT_EQ(lines[1].value, QString());
    EXPECT_EQ(lines[2].value, QStringLiteral("87"));
    // Lines the window never writes are left out; other sections stay.
    testsupport::writeBytes(
        appFolder() + QStringLiteral("/CsvTemplate/Imp/手書き.ini"),
        text::toCp932(QStringLiteral("[他]\r\n1=9\r\n[手書き]\r\nx=1\r\n0=2\r\n3\r\n2=5=6\r\n1=3\r\n")));
    // Of the five lines in the section, x=1, 0=2 and the bare 3 are dropped. 2=5=6 gives row 2
    // with the value 5, cut at the second equals sign. The result keeps the order of the file, so
    // row 2 comes before row 1.
    const std::vector<csvio::TemplateLine> hand = csvio::ReadTemplate(folder(), QStringLiteral("手書き"));
    ASSERT_EQ(hand.size(), 2u);
    EXPECT_EQ(hand[0].row, 2);
    EXPECT_EQ(hand[0].value, QStringLiteral("5"));
    EXPECT_EQ(hand[1].row, 1);
    // Writing replaces the whole section: five old lines give way to 1=4, while the section before
    // it is untouched.
    csvio::WriteTemplate(folder(), QStringLiteral("手書き"), {QStringLiteral("4")});
    EXPECT_EQ(text::fromCp932(testsupport::readBytes(appFolder() + QStringLiteral("/CsvTemplate/Imp/手書き.ini"))),
              QStringLiteral("[他]\r\n1=9\r\n[手書き]\r\n1=4\r\n"));
}

TEST_F(CsvTemplatesTest, ListShowsEveryEntryWithoutItsExtension)
{
    // This also creates the template folder itself. The dotted directory name shows that
    // directories are listed too, and lose their extension like files.
    QDir().mkpath(folder().replace(u'\\', u'/') + QStringLiteral("/sub.d"));
    // A template without values still gets its file, otherwise b would be absent from the list.
    csvio::WriteTemplate(folder(), QStringLiteral("b"), {});
    testsupport::writeBytes(folder().replace(u'\\', u'/') + QStringLiteral("/readme.txt"), "x");
    EXPECT_EQ(csvio::ListTemplates(folder()),
              (QStringList{QStringLiteral("b"), QStringLiteral("readme"), QStringLiteral("sub")}));
    // A listed name need not be a template: readme comes from readme.txt, and reading it gives no
    // lines.
    EXPECT_TRUE(csvio::ReadTemplate(folder(), QStringLiteral("readme")).empty());
    // The export folder is made when it is listed.
    EXPECT_TRUE(csvio::ListTemplates(csvio::TemplateFolder(csvio::TemplateKind::Export)).isEmpty());
    EXPECT_TRUE(QFileInfo(appFolder() + QStringLiteral("/CsvTemplate/Exp")).isDir());
}

TEST_F(CsvTemplatesTest, HostileNamesAreRefused)
{
    const QString f = folder().replace(u'\\', u'/');
    QDir().mkpath(f);
    // This file lies one level above the template folder, exactly where ../outside would lead if
    // the name were joined to the path unchecked.
    testsupport::writeBytes(appFolder() + QStringLiteral("/CsvTemplate/outside.ini"), "[outside]\r\n1=1\r\n");
    for (const char* name :
         {"", "   ", "../outside", "..", "a/b", "a\\b", "*", "a?", "c:x", "a\"b", "<a>", "a|b", "[a]", "a\tb"}) {
        SCOPED_TRACE(name);
        const QString n = QString::fromUtf8(name);
        // The functions are tried one by one because each has to refuse the name itself, whether
        // or not its caller asked IsUsableTemplateName first.
        EXPECT_FALSE(csvio::IsUsableTemplateName(n));
        EXPECT_FALSE(csvio::WriteTemplate(folder(), n, {QStringLiteral("1")}));
        EXPECT_FALSE(csvio::DeleteTemplate(folder(), n));
        EXPECT_TRUE(csvio::ReadTemplate(folder(), n).empty());
    }
    EXPECT_TRUE(QFileInfo::exists(appFolder() + QStringLiteral("/CsvTemplate/outside.ini")));
    // A space or a dot inside a name is allowed; what the list above refuses is a name that is
    // blank throughout.
    for (const char* name : {"地価 2027", "a.b", "全項目"})
        EXPECT_TRUE(csvio::IsUsableTemplateName(QString::fromUtf8(name))) << name;
}

TEST_F(CsvTemplatesTest, DeleteRemovesExactlyOneFile)
{
    const QString f = folder().replace(u'\\', u'/');
    // The three names are chosen to be confused with one another: ab begins with a, and a.ini
    // gains a second extension and is stored as a.ini.ini.
    for (const char* name : {"a", "ab", "a.ini"})
        csvio::WriteTemplate(folder(), QString::fromUtf8(name), {QStringLiteral("1")});
    testsupport::writeBytes(f + QStringLiteral("/a.txt"), "x");
    EXPECT_TRUE(csvio::DeleteTemplate(folder(), QStringLiteral("a")));
    EXPECT_EQ(QDir(f).entryList(QDir::Files),
              (QStringList{QStringLiteral("a.ini.ini"), QStringLiteral("a.txt"), QStringLiteral("ab.ini")}));
    EXPECT_FALSE(csvio::DeleteTemplate(folder(), QStringLiteral("a")));
}

TEST_F(CsvTemplatesTest, CopyOutAndIn)
{
    csvio::WriteTemplate(folder(), QStringLiteral("地価"), {QStringLiteral("3")});
    QDir().mkpath(path(QStringLiteral("USB")));
    EXPECT_TRUE(csvio::CopyTemplateOut(folder(), QStringLiteral("地価"), path(QStringLiteral("USB"))));
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("USB/地価.ini"))),
              testsupport::readBytes(appFolder() + QStringLiteral("/CsvTemplate/Imp/地価.ini")));
    EXPECT_FALSE(csvio::CopyTemplateOut(folder(), QStringLiteral("無い"), path(QStringLiteral("USB"))));
    // Here source and target are the same file, which counts as a failure.
    EXPECT_FALSE(csvio::CopyTemplateOut(folder(), QStringLiteral("地価"), folder()));

    testsupport::writeBytes(path(QStringLiteral("USB/他人.ini")), text::toCp932(QStringLiteral("[他人]\r\n1=7\r\n")));
    // The return value is the template's name, taken from the file name, and an empty string means
    // that nothing was taken in.
    EXPECT_EQ(csvio::CopyTemplateIn(folder(), path(QStringLiteral("USB/他人.ini"))), QStringLiteral("他人"));
    EXPECT_EQ(csvio::ReadTemplate(folder(), QStringLiteral("他人")).at(0).value, QStringLiteral("7"));
    // A file whose name holds a wildcard or a bracket is not taken in.
    testsupport::writeBytes(path(QStringLiteral("USB/x*.ini")), "[x*]\r\n");
    testsupport::writeBytes(path(QStringLiteral("USB/[y].ini")), "[y]\r\n");
    EXPECT_EQ(csvio::CopyTemplateIn(folder(), path(QStringLiteral("USB/x*.ini"))), QString());
    EXPECT_EQ(csvio::CopyTemplateIn(folder(), path(QStringLiteral("USB/[y].ini"))), QString());
    EXPECT_EQ(csvio::CopyTemplateIn(folder(), path(QStringLiteral("USB/none.ini"))), QString());
    // The template's own file copied onto itself fails.
    EXPECT_EQ(csvio::CopyTemplateIn(folder(), appFolder() + QStringLiteral("/CsvTemplate/Imp/他人.ini")), QString());
    // The refused copies left nothing behind, and the failed copy onto itself did not lose the
    // template.
    EXPECT_EQ(QDir(folder().replace(u'\\', u'/')).entryList(QDir::Files),
              (QStringList{QStringLiteral("他人.ini"), QStringLiteral("地価.ini")}));
}

}  // namespace

}  // namespace csv_templates_test
