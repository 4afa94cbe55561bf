// A backup set holding a member whose data runs shorter than its header gives (its
// checksum that of what is there) is damaged: the restore refuses it and the data
// file stays as it was, as for a set cut short.

#include "maintenance_fixture.h"

#include "maintenance/KAN_BAKREST.h"

#include <QLineEdit>

namespace restore_member_size_test {

using maintfixture::MaintenanceTest;

class RestoreMemberSizeTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeDataFile(3, QStringLiteral("令和七年度 標準宅地"), QStringLiteral("令和"), 7, QStringLiteral("鑑定 太郎"),
                     {{QStringLiteral("kl_101_h.MDB"), QByteArray(5000, 'h')}});
        dest = path(QStringLiteral("medium"));
        QDir().mkpath(dest);
        KAN_BAKREST w;
        w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
        w.ImTxtDrive[0]->setText(dest);
        w.COPY_START();
        ui::script::reset();
        makeDataFile(5, QStringLiteral("前のデータ"), QStringLiteral("平成"), 30, QStringLiteral("前任"),
                     {{QStringLiteral("only_here.txt"), QByteArray("old")}});
        targetBefore = contentsOf(folderOf(5));
    }

    QString dest;
    std::map<QString, QByteArray> targetBefore;
};

TEST_F(RestoreMemberSizeTest, AMemberShorterThanItsHeaderRefusesTheSet)
{
    // The hand-made members (a whole GOOD.TXT, then DATA.TXT claiming 4,294,967,280
    // bytes and holding 10) go in before the set's end mark.
    const QString set = dest + QStringLiteral("/Zk_Kl_Bk.000");
    QByteArray bytes = testsupport::readBytes(set);
    ASSERT_FALSE(bytes.isEmpty());
    ASSERT_EQ(bytes.back(), '\0');
    const QByteArray members =
        testsupport::readBytes(testsupport::fixturesFolder() + QStringLiteral("/archive/size_mismatch.lzh"));
    ASSERT_EQ(members.back(), '\0');
    bytes.chop(1);
    bytes += members;
    ASSERT_TRUE(testsupport::writeBytes(set, bytes));

    KAN_BAKREST w;
    ui::script::answer(ui::vbOK);   // the medium
    ui::script::answer(ui::vbYes);  // a set of data file 3 into data file 5
    w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 5);
    w.ImTxtDrive[1]->setText(dest);
    w.RESTOR_START();
    ASSERT_FALSE(ui::script::prompts().empty());
    EXPECT_EQ(ui::script::prompts().back(), QStringLiteral("復元に失敗しました。\r\n\r\nバックアップファイル「") + set +
                                                QStringLiteral("」が壊れているため、復元できませんでした。"));
    EXPECT_FALSE(w.IsUnloaded());
    EXPECT_EQ(contentsOf(folderOf(5)), targetBefore);
}

}  // namespace restore_member_size_test
