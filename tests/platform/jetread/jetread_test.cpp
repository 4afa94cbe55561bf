// Reading database files of the old Windows engine through the child reader: the
// definitions, the rows, values the library itself cannot print, and a reader that
// fails or dies being reported while the program goes on.

#include "platform/jetread/jetread.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>

namespace jetread_test {

using testsupport::PlatformTest;

namespace {

class JetReadTest : public PlatformTest {
protected:
    void TearDown() override
    {
        jetread::SetToolPath(QString());
        jetread::SetTimeLimit(0);
        jetread::SetMemoryLimit(0);
        PlatformTest::TearDown();
    }
};

TEST_F(JetReadTest, Jet4DatesAndTextsArriveExactly)
{
    jetread::Database db;
    const jetread::Result r =
        jetread::ReadDatabase(testsupport::jetFixture(QStringLiteral("DateTestDatabase.mdb")), db);
    ASSERT_TRUE(r.ok) << r.report.toStdString();
    EXPECT_EQ(db.engineVersion, 4);
    ASSERT_EQ(db.tables.size(), 1u);
    const jetread::Table& t = db.tables[0];
    EXPECT_EQ(t.name, QStringLiteral("DateTest"));
    ASSERT_EQ(t.columns.size(), 6u);
    EXPECT_EQ(t.columns[0].type, 4);    // long
    EXPECT_EQ(t.columns[1].type, 8);    // date
    EXPECT_EQ(t.columns[4].type, 12);   // memo
    EXPECT_EQ(t.columns[5].type, 10);   // text
    EXPECT_EQ(t.columns[5].size, 255);  // characters, not the file's bytes
    ASSERT_EQ(t.rows.size(), 6u);

    // 2 December 2021, and years the library cannot print itself.
    EXPECT_EQ(t.rows[0][1].dateValue().day(), QDate(2021, 12, 2));
    EXPECT_EQ(t.rows[1][1].dateValue().day(), QDate(9999, 1, 1));
    EXPECT_LT(t.rows[3][1].dateValue().serial, -400000.0);  // before the year 1000
    EXPECT_EQ(t.rows[0][0].type(), vb::VarType::Long);
    EXPECT_EQ(t.rows[2][0].toText(), QStringLiteral("3"));
    EXPECT_EQ(t.rows[0][4].toText(), QStringLiteral("Hello"));
    // A line break inside a field, and a backslash written as text.
    EXPECT_EQ(t.rows[5][4].toText(), QStringLiteral("New line\r\nin field"));
    EXPECT_EQ(t.rows[4][5].toText(), QStringLiteral("Escaped new line \\r\\n in field"));
}

TEST_F(JetReadTest, Jet3TablesIndexesAndANonAsciiName)
{
    QStringList names;
    ASSERT_TRUE(jetread::ListTables(testsupport::jetFixture(QStringLiteral("nwind.mdb")), names).ok);
    EXPECT_TRUE(names.contains(QStringLiteral("Umsätze")));
    EXPECT_TRUE(names.contains(QStringLiteral("Employees")));
    EXPECT_FALSE(names.contains(QStringLiteral("MSysObjects")));

    jetread::Database db;
    const jetread::Result r = jetread::ReadDatabase(testsupport::jetFixture(QStringLiteral("nwind.mdb")), db,
                                                    {QStringLiteral("Order Details"), QStringLiteral("Employees")});
    ASSERT_TRUE(r.ok) << r.report.toStdString();
    EXPECT_EQ(db.engineVersion, 3);
    ASSERT_EQ(db.tables.size(), 2u);
    const jetread::Table* details = db.table(QStringLiteral("order details"));
    ASSERT_NE(details, nullptr);
    ASSERT_FALSE(details->rows.empty());
    // Currency and single values keep their digits.
    const int price = details->columnIndex(QStringLiteral("UnitPrice"));
    ASSERT_GE(price, 0);
    EXPECT_DOUBLE_EQ(details->rows[1][static_cast<size_t>(price)].numberValue(), 9.8);

    const jetread::Table* employees = db.table(QStringLiteral("Employees"));
    ASSERT_NE(employees, nullptr);
    bool primary = false;
    for (const jetread::Index& ix : employees->indexes)
        if (ix.primary) {
            primary = true;
            EXPECT_TRUE(ix.unique);
            EXPECT_EQ(ix.fields, QStringList{QStringLiteral("EmployeeID")});
        }
    EXPECT_TRUE(primary);
    // A missing value is Null; a picture column is left out as Null.
    const int region = employees->columnIndex(QStringLiteral("Region"));
    const int photo = employees->columnIndex(QStringLiteral("Photo"));
    EXPECT_TRUE(employees->rows[4][static_cast<size_t>(region)].isNull());
    EXPECT_TRUE(employees->rows[0][static_cast<size_t>(photo)].isNull());
    EXPECT_EQ(employees->rows[0][static_cast<size_t>(region)].toText(), QStringLiteral("WA"));
}

TEST_F(JetReadTest, DamagedAndForeignFilesAreReported)
{
    // The first pages of a real file only: the catalogue cannot be read.
    const QByteArray whole = testsupport::readBytes(testsupport::jetFixture(QStringLiteral("nwind.mdb")));
    const QString cut = path(QStringLiteral("cut.mdb"));
    ASSERT_TRUE(testsupport::writeBytes(cut, whole.left(4096 * 3)));
    // The catalogue there, the tables' pages not.
    const QString cutLater = path(QStringLiteral("cut-later.mdb"));
    ASSERT_TRUE(testsupport::writeBytes(cutLater, whole.left(300000)));
    const QString text = path(QStringLiteral("text.mdb"));
    ASSERT_TRUE(testsupport::writeBytes(text, QByteArray("not a database at all\r\n")));

    for (const QString& file : {cut, cutLater, text, path(QStringLiteral("missing.mdb"))}) {
        jetread::Database db;
        const jetread::Result r = jetread::ReadDatabase(file, db);
        EXPECT_FALSE(r.ok) << file.toStdString();
        EXPECT_TRUE(r.report.contains(file)) << r.report.toStdString();
        // The box is in Japanese: no note of the reading library's own comes with it.
        QString said = r.report;
        said.remove(file);
        EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << r.report.toStdString();
        EXPECT_TRUE(db.tables.empty());
    }
}

TEST_F(JetReadTest, AReaderThatDiesOrHangsIsReportedAndStopped)
{
    const QString dies = path(QStringLiteral("dies.sh"));
    ASSERT_TRUE(testsupport::writeBytes(dies, QByteArray("#!/bin/sh\necho 'K\tjetread\t1'\nkill -SEGV $$\n")));
    QFile(dies).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString hangs = path(QStringLiteral("hangs.sh"));
    ASSERT_TRUE(testsupport::writeBytes(hangs, QByteArray("#!/bin/sh\nexec sleep 30\n")));
    QFile(hangs).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Output that stops before its end mark is no result either.
    const QString cutShort = path(QStringLiteral("short.sh"));
    ASSERT_TRUE(testsupport::writeBytes(
        cutShort, QByteArray("#!/bin/sh\nprintf 'K\\tjetread\\t1\\nT\\tA\\nC\\tx\\t4\\t4\\nR\\t1\\n'\n")));
    QFile(cutShort).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString file = testsupport::jetFixture(QStringLiteral("DateTestDatabase.mdb"));
    jetread::SetToolPath(dies);
    jetread::Database db;
    jetread::Result r = jetread::ReadDatabase(file, db);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.report.contains(QStringLiteral("異常終了"))) << r.report.toStdString();

    jetread::SetToolPath(hangs);
    jetread::SetTimeLimit(500);
    r = jetread::ReadDatabase(file, db);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.report.contains(QStringLiteral("時間内"))) << r.report.toStdString();

    jetread::SetToolPath(cutShort);
    jetread::SetTimeLimit(0);
    r = jetread::ReadDatabase(file, db);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(db.tables.empty());

    // The real reader still works afterwards.
    jetread::SetToolPath(QString());
    r = jetread::ReadDatabase(file, db);
    EXPECT_TRUE(r.ok) << r.report.toStdString();
}

// A file cut where the library goes round in circles, growing: the reader is
// stopped within its limits and the file reported as damaged.
TEST_F(JetReadTest, AFileThatSendsTheReaderRoundInCirclesIsStoppedAndReportedDamaged)
{
    const QByteArray whole = testsupport::readBytes(testsupport::jetFixture(QStringLiteral("nwind.mdb")));
    ASSERT_GT(whole.size(), 1531684);
    const QString cut = path(QStringLiteral("cut-circles.mdb"));
    ASSERT_TRUE(testsupport::writeBytes(cut, whole.left(1531684)));
    EXPECT_LT(jetread::TimeLimitFor(1531684), 10000);  // seconds for a file of this size

    struct Case {
        const char* what;
        qint64 memory;  // 0: the limit scaled to the file
    } cases[] = {{"the limits of the file's size", 0}, {"a tight address space", 64LL * 1024 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jetread::SetMemoryLimit(c.memory);
        QElapsedTimer clock;
        clock.start();
        jetread::Database db;
        const jetread::Result r = jetread::ReadDatabase(cut, db);
        // Far beyond the limit: a reader left to run would not come back at all.
        EXPECT_LT(clock.elapsed(), 60000);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.report.contains(cut)) << r.report.toStdString();
        EXPECT_TRUE(r.report.contains(QStringLiteral("壊れている"))) << r.report.toStdString();
        EXPECT_TRUE(db.tables.empty());
    }
    // The whole file still reads within the limits scaled to its size.
    jetread::SetMemoryLimit(0);
    QStringList names;
    const jetread::Result whole2 = jetread::ListTables(testsupport::jetFixture(QStringLiteral("nwind.mdb")), names);
    EXPECT_TRUE(whole2.ok) << whole2.report.toStdString();
    jetread::Database db;
    const jetread::Result all = jetread::ReadDatabase(testsupport::jetFixture(QStringLiteral("nwind.mdb")), db);
    EXPECT_TRUE(all.ok) << all.report.toStdString();
    EXPECT_FALSE(db.tables.empty());
}

}  // namespace

}  // namespace jetread_test
