#pragma once
// A data folder and a code folder of the test's own, code masters with the rows a
// test asks for, and source files written in code page 932.

#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "platform/fs/shell.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <vector>

namespace mapexptest {

struct Code {
    double row;
    double code;
    QString name;           // 項目１
    QString secondName{};   // 項目２
};

class MapExpTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A trash of the test's own.
        oldHome_ = qgetenv("HOME");
        oldData_ = qgetenv("XDG_DATA_HOME");
        QDir().mkpath(path(QStringLiteral("home/data")));
        qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home/data")).toLocal8Bit());
        kelst::State().DataFolder = path(QStringLiteral("DATA"));
        kelst::State().CodeFolder = path(QStringLiteral("CODE"));
        QDir().mkpath(path(QStringLiteral("DATA")));
        QDir().mkpath(path(QStringLiteral("CODE")));
        ui::modal::reset();
        opened.clear();
        fs::setShellHook([this](fs::ShellVerb, const QUrl& target) {
            opened << target.toString();
            return true;
        });
    }
    void TearDown() override
    {
        fs::setShellHook({});
        ui::modal::reset();
        qputenv("HOME", oldHome_);
        if (oldData_.isEmpty()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldData_);
        AppTest::TearDown();
    }

    // A code master of the code folder: kind 1 the eras (code_001), 2 the
    // prefectures (code_002), 3 and 4 the municipalities and appraisers of a
    // prefecture (code_3<pp>, code_4<pp>).
    void makeCodeMaster(int kind, const std::vector<Code>& codes, int prefecture = 40)
    {
        const QString file = kind <= 2 ? path(QStringLiteral("CODE/code_00%1.MDB").arg(kind))
                                       : path(QStringLiteral("CODE/code_%1%2.MDB").arg(kind).arg(prefecture, 2, 10, QLatin1Char('0')));
        jet::DatabasePtr slot;
        kl_mst::CreateCodeMasterDatabase(static_cast<std::int16_t>(kind), file, slot);
        slot.reset();
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
        for (const Code& c : codes) {
            rs->AddNew();
            rs->SetValue(QStringLiteral("行番号"), vb::Variant(c.row));
            rs->SetValue(QStringLiteral("コード"), vb::Variant(c.code));
            rs->SetValue(QStringLiteral("項目1"), vb::Variant(c.name));
            if (!c.secondName.isEmpty()) rs->SetValue(QStringLiteral("項目2"), vb::Variant(c.secondName));
            rs->Update();
        }
        rs.reset();
        db->Close();
    }

    // The text as a file in code page 932, line ends as given.
    QString writeSource(const QString& name, const QString& text) const
    {
        const QString file = path(name);
        EXPECT_TRUE(testsupport::writeBytes(file, text::toCp932(text)));
        return file;
    }

    // The file's bytes as code page 932 text.
    static QString readCp932(const QString& file) { return text::fromCp932(testsupport::readBytes(file)); }

    QStringList opened;  // addresses handed to the desktop

private:
    QByteArray oldHome_;
    QByteArray oldData_;
};

}  // namespace mapexptest
