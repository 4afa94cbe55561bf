// The kill run of the CSV import (kind csv of kill_runs_sets.cpp): data file 1 with
// 千代田区 (site and memo files holding sites the import updates) and 中央区 (site
// and memo files holding other sites), and a file in the shipped template 全項目's
// columns that updates and adds sites of both and of 文京区, which has no file yet:
// the import through its window changes four files and adds two, and writes the new
// files' layout stamps into the data file's settings file.

#include "kill_runs_sets.h"

#include "common/app_folder.h"
#include "common/data_file_folder.h"
#include "common/form_utilities.h"
#include "common/master_file_names.h"
#include "common/municipality_files.h"
#include "common/runtime_state.h"
#include "csvio/FrmCsvImp.h"
#include "csvio/csv_import.h"
#include "csvio/csv_templates.h"
#include "data/database_creators.h"
#include "platform/jet/jet.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace killsets {

namespace {

const QString kTemplate = QStringLiteral("全項目");

struct Town {
    double number;
    const char16_t* name;
    const char16_t* siteNumber;
    int before;       // sites in its files before the import (keys 101 …)
    int first, last;  // sites of the import (keys first … last)
};

// 千代田区's first ten sites are there before and updated; 中央区's stay as they are
// beside the new ones; 文京区 is new.
const Town kTowns[] = {
    {101, u"千代田区", u"Ａ", 10, 1, 30}, {102, u"中央区", u"Ｂ", 5, 1, 10}, {105, u"文京区", u"Ｃ", 0, 1, 5}};

QString dataFolder() { return kelst::CurrentDataFileFolder(); }
QString csvPath() { return app::Folder() + QStringLiteral("/取込.csv"); }

void makeCodeMaster(int kind, const std::vector<std::pair<double, QString>>& codes)
{
    const QString file = kelst::CodeMasterFilePath(kelst::State().CodeFolder, kind, kind <= 2 ? 0 : 13);
    jet::DatabasePtr slot;
    kl_mst::CreateCodeMasterDatabase(static_cast<std::int16_t>(kind), file, slot);
    slot.reset();
    auto db = jet::OpenDatabase(file);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    double row = 1;
    for (const auto& [code, name] : codes) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("行番号"), vb::Variant(row++));
        rs->SetValue(QStringLiteral("コード"), vb::Variant(code));
        rs->SetValue(QStringLiteral("項目1"), vb::Variant(name));
        rs->Update();
    }
    rs.reset();
    db->Close();
}

void makeTitle()
{
    const QString path = kelst::TitleFilePath(dataFolder());
    jet::DatabasePtr slot;
    kelst::CreateHeaderDatabase(1, path, slot);
    slot.reset();
    auto db = jet::OpenDatabase(path);
    auto rs = db->OpenRecordset(QStringLiteral("主テーブル"), jet::dbOpenTable);
    rs->AddNew();
    rs->SetValue(QStringLiteral("頁番号"), vb::Variant(1.0));
    rs->SetValue(QStringLiteral("県コード№"), vb::Variant(13.0));
    rs->SetValue(QStringLiteral("県コード"), vb::Variant(QStringLiteral("東京都")));
    rs->SetValue(QStringLiteral("担当不動産鑑定士№"), vb::Variant(7.0));
    rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(QStringLiteral("鑑定 太郎")));
    rs->Update();
    rs.reset();
    db->Close();
}

// The sites of a town's files before the import, each with a name and a price.
void makeTownFiles(const Town& t)
{
    using Creator = void (*)(std::int32_t, const QString&, jet::DatabasePtr&, const QString&);
    const std::pair<kelst::MunicipalityFileKind, Creator> kinds[] = {
        {kelst::SiteRecordFile, &kelst::CreateSiteRecordDatabase},
        {kelst::MemoPriceFile, &kelst::CreateMemoPriceDatabase}};
    for (const auto& [kind, create] : kinds) {
        const QString name = kelst::MunicipalityFileName(t.number, kind);
        const QString path = dataFolder() + u'/' + name;
        jet::DatabasePtr slot;
        create(1, path, slot, name);
        slot.reset();
        auto db = jet::OpenDatabase(path);
        QStringList tables = {QStringLiteral("主テーブル")};
        if (kind == kelst::SiteRecordFile) tables << QStringLiteral("サブテーブル");
        db->BeginTrans();
        for (const QString& table : tables) {
            auto rs = db->OpenRecordset(table, jet::dbOpenTable);
            for (int i = 1; i <= t.before; ++i) {
                rs->AddNew();
                rs->SetValue(QStringLiteral("市区町村№"), vb::Variant(t.number));
                rs->SetValue(QStringLiteral("市区町村"), vb::Variant(QString::fromUtf16(t.name)));
                rs->SetValue(QStringLiteral("標準宅地番号"), vb::Variant(QString::fromUtf16(t.siteNumber)));
                // 中央区's sites before are others than the import's.
                rs->SetValue(QStringLiteral("標準宅地番号１"), vb::Variant(double(t.number == 102 ? 100 + i : i)));
                rs->SetValue(QStringLiteral("標準宅地番号２"), vb::Variant(0.0));
                if (table == u"主テーブル" && kind == kelst::SiteRecordFile)
                    rs->SetValue(QStringLiteral("所在地番"), vb::Variant(QStringLiteral("旧地番%1").arg(i)));
                if (kind == kelst::MemoPriceFile)
                    rs->SetValue(QStringLiteral("今回標準価格A"), vb::Variant(double(10000000 + i)));
                rs->Update();
            }
        }
        db->CommitTrans();
        db->Close();
    }
}

// One record of the file: every column the template reads, numbers where a number
// goes, texts of real length where a text does.
QStringList record(const Town& t, int site, int fieldCount, const std::vector<csvio::TemplateLine>& lines)
{
    QStringList fields(fieldCount);
    for (const csvio::TemplateLine& line : lines) {
        const int column = csvio::SourceIndexOf(line.value);
        if (column < 0 || column >= fieldCount) continue;
        QString v = QString::number(line.row * 10 + site % 7) + QStringLiteral(".5");
        switch (line.row) {
        case 1: v = QString::number(t.number); break;
        case 2: v = QString::fromUtf16(t.name); break;
        case 3: v = QString::fromUtf16(t.siteNumber); break;
        case 4: v = QString::number(site); break;
        case 5: v = QStringLiteral("0"); break;
        case 6: v = QStringLiteral("那智勝浦%1").arg(site); break;
        case 8: v = QStringLiteral("住宅"); break;
        case 12: v = QStringLiteral("東牟婁郡那智勝浦町大字天満%1番地").arg(site * 17); break;
        case 13: v = QStringLiteral("天満%1丁目%2番").arg(site % 5 + 1).arg(site); break;
        case 14: v = QStringLiteral("那智 花子"); break;
        case 86: v = QString::number(123456789 + site * 1000); break;
        case 87: v = QString::number(120000000 + site * 1000); break;
        case 88: v = QString::number(98765432 + site * 100); break;
        case 89: v = QString::number(97000000 + site * 100); break;
        case 92: v = QStringLiteral("代表意見、\"引用\"%1").arg(site); break;
        default: break;
        }
        fields[column] = v;
    }
    for (QString& f : fields) f = u'"' + QString(f).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return fields;
}

}  // namespace

int PrepareCsv(const QString& dir)
{
    if (!app::SeedFromResources()) return 2;
    QDir().mkpath(dataFolder());
    makeCodeMaster(2, {{13, QStringLiteral("東京都")}});
    std::vector<std::pair<double, QString>> towns;
    for (const Town& t : kTowns) towns.emplace_back(t.number, QString::fromUtf16(t.name));
    makeCodeMaster(3, towns);
    makeCodeMaster(4, {{7, QStringLiteral("鑑定 太郎")}});
    makeTitle();
    for (const Town& t : kTowns)
        if (t.before > 0) makeTownFiles(t);
    const std::vector<csvio::TemplateLine> lines =
        csvio::ReadTemplate(csvio::TemplateFolder(csvio::TemplateKind::Import), kTemplate);
    int fieldCount = 0;
    for (const csvio::TemplateLine& line : lines)
        fieldCount = std::max(fieldCount, csvio::SourceIndexOf(line.value) + 1);
    if (fieldCount == 0) return 2;
    QStringList out;
    QStringList header;
    for (int c = 1; c <= fieldCount; ++c) header << QStringLiteral("列%1").arg(c);
    out << header.join(u',');
    for (const Town& t : kTowns)
        for (int site = t.first; site <= t.last; ++site) out << record(t, site, fieldCount, lines).join(u',');
    QFile csv(csvPath());
    const QByteArray bytes = text::toCp932(out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    if (!csv.open(QIODevice::WriteOnly) || csv.write(bytes) != bytes.size()) return 2;
    csv.close();
    QFile before(dir + QStringLiteral("/before.txt"));
    return before.open(QIODevice::WriteOnly) && before.write(FolderText().toUtf8()) >= 0 ? 0 : 2;
}

void DriveCsv()
{
    auto* w = new FrmCsvImp;
    w->Disp();
    ZkGlobal::SelectComboByText(w->Cbo[0], kTemplate);
    w->Opt[1]->click();  // 市区町村をCSVから取込
    w->Chk[0]->setChecked(true);
    w->imTxt[0]->setText(QDir::toNativeSeparators(csvPath()));
    ui::script::answer(ui::vbYes);  // CSV取込を行います。よろしいですか？
    w->RunImport();
    delete w;
}

}  // namespace killsets
