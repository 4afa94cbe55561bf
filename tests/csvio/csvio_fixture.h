#pragma once
// A data file 0001 in the test's own data folder, with its title record and listed
// municipalities, the municipality and appraiser masters of prefecture 13, and
// helpers that write source files in code page 932 and read rows back.

#include "common/data_file_folder.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data_file_fixture.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <vector>

namespace csviotest {

struct Listed {
    double row;
    double number;
    QString name;
};

struct Code {
    double row;
    double code;
    QString name;          // 項目１
    QString secondName{};  // 項目２, left out when empty
};

using Row = std::map<QString, vb::Variant>;

// The data and code folders are spelt as an installation spells them, DATA and CODE.
class CsvTest : public testsupport::DataFileTest {
protected:
    CsvTest() : DataFileTest(QStringLiteral("DATA")) {}
    void SetUp() override
    {
        DataFileTest::SetUp();
        useCodeFolder(QStringLiteral("CODE"));
        ui::modal::reset();
    }

    // kl_01.MDB: the title record (unless titleRecord is false) and the listed
    // municipalities.
    void makeTitle(const std::vector<Listed>& listed = {}, bool titleRecord = true, double prefecture = 13,
                   double appraiserNo = 7, const QString& appraiser = QStringLiteral("鑑定 太郎  "),
                   const QString& prefectureName = QStringLiteral("東京都  "))
    {
        testsupport::CreatedOnce(QStringLiteral("title"), titleFile(), kelst::kTitleFileName.toUpper(), [&] {
            jet::DatabasePtr slot;
            kelst::CreateHeaderDatabase(1, titleFile(), slot);
        });
        auto db = jet::OpenDatabase(titleFile());
        if (titleRecord) {
            auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
            rs->AddNew();
            rs->SetValue(QStringLiteral("頁番号"), vb::Variant(1.0));
            rs->SetValue(QStringLiteral("県コード№"), vb::Variant(prefecture));
            rs->SetValue(QStringLiteral("県コード"), vb::Variant(prefectureName));
            rs->SetValue(QStringLiteral("担当不動産鑑定士№"), vb::Variant(appraiserNo));
            rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(appraiser));
            rs->Update();
        }
        auto rows = db->OpenRecordset(QStringLiteral("サブテーブル１"), jet::dbOpenTable);
        for (const Listed& l : listed) {
            rows->AddNew();
            rows->SetValue(QStringLiteral("行番号"), vb::Variant(l.row));
            rows->SetValue(QStringLiteral("市区町村№"), vb::Variant(l.number));
            rows->SetValue(QStringLiteral("市区町村"), vb::Variant(l.name));
            rows->Update();
        }
        rows.reset();
        db->Close();
    }

    // code_001.MDB (kind 1, the eras), code_002.MDB (kind 2, the prefectures),
    // code_3<pp>.MDB (kind 3) or code_4<pp>.MDB (kind 4).
    void makeCodeMaster(int kind, const std::vector<Code>& codes, int prefecture = 13)
    {
        const QString file =
            kind <= 2 ? path(QStringLiteral("CODE/code_00%1.MDB").arg(kind))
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

    // The text as a source file: code page 932, lines as given (with their line ends).
    QString writeSource(const QString& name, const QString& text) const
    {
        const QString file = path(name);
        EXPECT_TRUE(testsupport::writeBytes(file, text::toCp932(text)));
        return file;
    }

    // Every row of a table, each as its fields by stored name.
    static std::vector<Row> rows(const QString& file, const QString& table)
    {
        std::vector<Row> out;
        auto db = jet::OpenDatabase(file);
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        while (!rs->IsEOF()) {
            Row r;
            for (int i = 0; i < rs->FieldCount(); ++i) r[rs->FieldAt(i).Name] = rs->Value(i);
            out.push_back(std::move(r));
            rs->MoveNext();
        }
        rs.reset();
        db->Close();
        return out;
    }

    // Adds rows to a table of a municipality file made by the system's creator.
    void addRows(const QString& fileName, const QString& table, const std::vector<Row>& values)
    {
        const QString target = file(fileName);
        if (!QFileInfo::exists(target))
            testsupport::CreateMunicipalityFileOnce(target, fileName.endsWith(QStringLiteral("_h.MDB"))
                                                                ? &kelst::CreateSiteRecordDatabase
                                                                : &kelst::CreateMemoPriceDatabase);
        auto db = jet::OpenDatabase(target);
        auto rs = db->OpenRecordset(table, jet::dbOpenTable);
        for (const Row& r : values) {
            rs->AddNew();
            // Key fields left out are the empty site number and 0.
            rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QString()));
            rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(0.0));
            rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
            for (const auto& [f, v] : r) rs->SetValue(f, v);
            rs->Update();
        }
        rs.reset();
        db->Close();
    }

    static QString text(const Row& r, const char* field)
    {
        auto it = r.find(QString::fromUtf8(field));
        return it == r.end() || it->second.isNull() ? QString() : it->second.toText();
    }
    static double number(const Row& r, const char* field)
    {
        auto it = r.find(QString::fromUtf8(field));
        return it == r.end() ? -999 : it->second.numberValue();
    }
    static bool isNull(const Row& r, const char* field)
    {
        auto it = r.find(QString::fromUtf8(field));
        return it == r.end() || it->second.isNull();
    }
};

}  // namespace csviotest
