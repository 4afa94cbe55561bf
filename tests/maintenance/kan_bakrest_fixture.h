#pragma once
// The backup and restore window under test: data file 3 with some files and an empty
// medium; for restores, a backup of it on the medium and data file 5 to restore into.

#include "maintenance_fixture.h"

#include "archive_tools.h"
#include "maintenance/KAN_BAKREST.h"
#include "platform/fs/files.h"

#include <QDir>
#include <QLineEdit>

#include <map>
#include <optional>

namespace bakrestfixture {

using maintfixture::MaintenanceTest;

// The free space of every folder under `under` is told by the test, as a small disk
// would answer; the rest is left to the disk. Removed when it goes.
class SmallDisk {
public:
    SmallDisk(const QString& under, qint64 free) : under_(QDir::cleanPath(under)), free_(free)
    {
        fs::setFreeBytesHook([this](const QString& folder) -> std::optional<qint64> {
            if (folder == under_ || folder.startsWith(under_ + u'/')) return free_;
            return std::nullopt;
        });
    }
    ~SmallDisk() { fs::setFreeBytesHook({}); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    QString under_;
    qint64 free_;
};

class BakRestTest : public MaintenanceTest {
protected:
    void SetUp() override
    {
        MaintenanceTest::SetUp();
        makeDataFile(3, QStringLiteral("令和七年度 標準宅地"), QStringLiteral("令和"), 7, QStringLiteral("鑑定 太郎"),
                     {{QStringLiteral("kl_101_h.MDB"), tooltest::records(300000, 1)},
                      {QStringLiteral("Kelst.ini"), QByteArray("[KL_01.MDB]\r\nVer=20251101\r\n")}});
        dest = path(QStringLiteral("medium"));
        QDir().mkpath(dest);
    }

    // A backup of data file 3 into dest; the window is left for the test.
    void backUp(KAN_BAKREST& w)
    {
        w.Prepare(QStringLiteral("バックアップ"), QStringLiteral("KL_FILE"), 3);
        w.ImTxtDrive[0]->setText(dest);
        w.COPY_START();
    }

    QString dest;
};

class RestoreTest : public BakRestTest {
protected:
    void SetUp() override
    {
        BakRestTest::SetUp();
        KAN_BAKREST w;
        backUp(w);
        ui::script::reset();
        setFile = contentsOf(folderOf(3));
        setFile.erase(QStringLiteral("Zk_Kl_Bk.lzh"));
        setFile.erase(QStringLiteral("Zk_Kl_Bk.000"));
        // Data file 5 as it stands before any restore.
        makeDataFile(5, QStringLiteral("前のデータ"), QStringLiteral("平成"), 30, QStringLiteral("前任"),
                     {{QStringLiteral("only_here.txt"), QByteArray("old")}});
        targetBefore = contentsOf(folderOf(5));
    }

    KAN_BAKREST* restore(KAN_BAKREST& w)
    {
        w.Prepare(QStringLiteral("復 元"), QStringLiteral("KL_FILE"), 5);
        w.ImTxtDrive[1]->setText(dest);
        w.RESTOR_START();
        return &w;
    }

    void expectTargetUnchanged() { EXPECT_EQ(contentsOf(folderOf(5)), targetBefore); }
    QString damagedText() const
    {
        return QStringLiteral("復元に失敗しました。\r\n\r\nバックアップファイル「") + dest +
               QStringLiteral("/Zk_Kl_Bk.000」が壊れているため、復元できませんでした。");
    }

    std::map<QString, QByteArray> setFile;
    std::map<QString, QByteArray> targetBefore;
};

}  // namespace bakrestfixture
