// The CSV import keeps what a single file's write kept: rows a killed run left saved
// in a site file's log stay after the import, and every file it replaces keeps the
// mode the user gave it (also through a link).

#include "csvio_fixture.h"
#include "saved_in_log.h"

#include "csvio/csv_import.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace csv_import_rules_test {

namespace {

class CsvImportRules : public csviotest::CsvTest {
protected:
    void SetUp() override
    {
        CsvTest::SetUp();
        makeTitle();
        makeCodeMaster(3, {{1, 101, QStringLiteral("中央区")}});
        for (const char* name : {"kl_101_h.MDB", "kl_101_m.MDB"})
            addRows(QString::fromUtf8(name), QStringLiteral("主テーブル"),
                    {{{QStringLiteral("市区町村№"), vb::Variant(101.0)},
                      {QStringLiteral("市区町村"), vb::Variant(QStringLiteral("中央区"))},
                      {QStringLiteral("標準宅地番号"), vb::Variant(QStringLiteral("A1"))}}});
    }
    // Site A1 of 中央区 again (there before) and A2, each with a name and the price (A1's
    // name and price as given, so that each import changes both files).
    void import(const QString& price = QStringLiteral("123456789"))
    {
        csvio::ImportChoices c;
        c.prefectureCode = 13;
        c.municipalityFromCsv = true;
        for (const auto& [item, column] : {std::pair{1, 1}, {3, 2}, {6, 3}, {86, 4}})
            c.columns[static_cast<std::size_t>(item)] = column - 1;
        csvio::CsvImporter importer(c, folder(), 1, path(QStringLiteral("CODE")));
        const QString csv =
            QStringLiteral("101,A1,本町") + price + u',' + price + QStringLiteral("\r\n101,A2,新町,98765432\r\n");
        EXPECT_EQ(csvio::ImportCsvFile(writeSource(QStringLiteral("in.csv"), csv), false, 4, importer), 2);
    }
};

// Each file the import writes holds saves of a run killed after them: they stay.
TEST_F(CsvImportRules, RowsSavedInALogStayAfterTheImport)
{
    for (const char* name : {"kl_101_h.MDB", "kl_101_m.MDB"}) {
        SCOPED_TRACE(name);
        const QString at = file(QString::fromLatin1(name));
        ASSERT_TRUE(testsupport::leaveSavesInLog(at));
        import();
        EXPECT_EQ(testsupport::savedRows(at), testsupport::savedRowsExpected());
        EXPECT_FALSE(QFileInfo(at + QStringLiteral("-wal")).size() > 0);
    }
}

// Each file the import replaces keeps its mode: 0600, 0604, and a link to a 0600 file
// (the file it names keeps its mode, the link stays).
TEST_F(CsvImportRules, EachFileKeepsItsMode)
{
    struct State {
        const char* name;
        mode_t mode;
        bool link;
    };
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    int price = 1000;
    for (const char* name : {"kl_101_h.MDB", "kl_101_m.MDB"})
        for (const State& state : {State{"0600", 0600, false}, State{"0604", 0604, false}, State{"link", 0600, true}}) {
            SCOPED_TRACE(std::string(name) + " " + state.name);
            const QString at = file(QString::fromLatin1(name));
            QString real = at;
            if (state.link) {
                real = elsewhere + u'/' + QString::fromLatin1(name);
                if (!QFileInfo(at).isSymLink()) {
                    ASSERT_TRUE(QFile::rename(at, real));
                    ASSERT_TRUE(QFile::link(real, at));
                }
            }
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), state.mode), 0);
            const QByteArray before = testsupport::readBytes(real);
            import(QString::number(++price));
            EXPECT_NE(testsupport::readBytes(real), before);
            EXPECT_EQ(QFileInfo(at).isSymLink(), state.link);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, state.mode);
        }
}

}  // namespace

}  // namespace csv_import_rules_test
