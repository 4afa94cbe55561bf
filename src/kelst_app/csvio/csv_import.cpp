#include "platform/outside_headers.h"

#include "csvio/csv_import.h"

#include "common/cls_csv_reader.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/master_file_names.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/text_code_page.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/schema_version.h"
#include "data/table_names.h"
#include "maintenance/file_set_run.h"
#include "map/MduMap.h"
#include "masters/code_lists.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QFileInfo>

#include <cmath>
#include <functional>
#include <optional>
#include <set>

namespace csvio {

namespace {

// How an item is written: the key, not at all, a text or number of 主テーブル, a
// text of サブテーブル, a number or text of the memo prices, a memo rate given as
// its change (value + 100), or by a rule of its own.
enum class Feed { Key, None, Text, Number, SubText, MemoNumber, MemoText, MemoChange, Rule };

struct ImportItem {
    const char16_t* caption;
    const char16_t* field;
    Feed feed;
};

// Items 1 … 105 in order.
const ImportItem kImportItems[kImportItemCount] = {
    {u"市区町村番号", u"市区町村№", Feed::Key},
    {u"市区町村名", u"市区町村", Feed::None},
    {u"標準宅地番号(文字20ﾊﾞｲﾄ)", u"標準宅地番号", Feed::Key},
    {u"標準宅地番号1(数値4ﾊﾞｲﾄ)", u"標準宅地番号１", Feed::Key},
    {u"標準宅地番号2(数値6ﾊﾞｲﾄ)", u"標準宅地番号２", Feed::Key},
    {u"略称", u"略称", Feed::Text},
    {u"整理番号", u"整理番号", Feed::Rule},
    {u"用途区分", u"用途区分", Feed::Rule},
    {u"分科会名", u"分科会", Feed::Text},
    {u"評価員番号", u"担当鑑定士№", Feed::Rule},
    {u"評価員名", u"担当鑑定士", Feed::Rule},
    {u"所在地番", u"所在地番", Feed::Text},
    {u"住居表示", u"住居表示", Feed::Text},
    {u"所有者", u"所有者名", Feed::Text},
    {u"地積", u"地積", Feed::Number},
    {u"近隣地域の範囲", u"近隣地域", Feed::Text},
    {u"道路方位", u"道路方位", Feed::Text},
    {u"道路幅員", u"道路幅員", Feed::Number},
    {u"道路舗装", u"道路舗装", Feed::Text},
    {u"路線の種別", u"道路種別", Feed::Text},
    {u"路線名", u"路線名", Feed::Text},
    {u"道路の系統性", u"道路系統", Feed::Text},
    {u"側道方位", u"側道方位", Feed::Text},
    {u"側道状況", u"側道状況", Feed::Text},
    {u"街路条件その他", u"街路その他", Feed::SubText},
    {u"最寄駅", u"最寄駅", Feed::Text},
    {u"最寄駅道路距離", u"最寄駅ｍ", Feed::Number},
    {u"最寄バス停", u"最寄バス停", Feed::Text},
    {u"最寄バス停道路距離", u"最寄バス停ｍ", Feed::Number},
    {u"中心駅名", u"圏域中心", Feed::Text},
    {u"中心駅距離", u"圏域中心ｍ", Feed::Number},
    {u"商業中心名", u"商業中心", Feed::Text},
    {u"商業中心距離", u"商業中心ｍ", Feed::Number},
    {u"幹線道路名", u"幹線道路", Feed::Text},
    {u"幹線道路距離", u"幹線道路ｍ", Feed::Number},
    {u"交通その他", u"交通その他", Feed::SubText},
    {u"交通その他距離", u"交通その他１ｍ", Feed::Number},
    {u"上水道", u"上水道", Feed::Text},
    {u"下水道", u"下水道", Feed::Text},
    {u"ガス", u"都市ガス", Feed::Text},
    {u"公害嫌悪施設", u"公害嫌悪", Feed::Text},
    {u"公害嫌悪施設名", u"施設名", Feed::Text},
    {u"自然的状態", u"自然的状態", Feed::Text},
    {u"地域の種別", u"地域の種別", Feed::Text},
    {u"区画整理事業等", u"土地区画", Feed::Text},
    {u"環境その他", u"環境その他", Feed::SubText},
    {u"区域", u"区域", Feed::Text},
    {u"用途地域", u"用途地域", Feed::Text},
    {u"指定建ぺい率", u"指定建ぺい率", Feed::Number},
    {u"指定容積率", u"指定容積率", Feed::Number},
    {u"基準容積率", u"基準容積率", Feed::Number},
    {u"防火規制", u"防火規制", Feed::Text},
    {u"行政その他", u"行政その他", Feed::SubText},
    {u"標準_規模", u"標準規模", Feed::Number},
    {u"標準_形状", u"標準形状", Feed::Text},
    {u"標準_間口", u"標準間口", Feed::Number},
    {u"標準_奥行", u"標準奥行", Feed::Number},
    {u"標準_高低差区分", u"標準高低差区分", Feed::Rule},
    {u"標準_高低差_最小", u"標準高低差１", Feed::Rule},
    {u"標準_高低差_最大", u"標準高低差２", Feed::Rule},
    {u"標準_高低差", u"標準高低差", Feed::Rule},
    {u"標準_接面関係", u"標準接面関係", Feed::Text},
    {u"標準その他", u"標準その他", Feed::SubText},
    {u"標準的使用", u"標準標準的使用", Feed::Text},
    {u"対象_規模", u"対象規模", Feed::Number},
    {u"対象_間口", u"対象間口", Feed::Number},
    {u"対象_奥行", u"対象奥行", Feed::Number},
    {u"対象_高低差区分", u"対象高低差区分", Feed::Rule},
    {u"対象_高低差_最小", u"対象高低差１", Feed::Rule},
    {u"対象_高低差_最大", u"対象高低差２", Feed::Rule},
    {u"対象_高低差", u"対象高低差", Feed::Rule},
    {u"対象_形状", u"対象形状", Feed::Text},
    {u"対象_形状比1", u"対象形状比１", Feed::Number},
    {u"対象_形状比2", u"対象形状比２", Feed::Number},
    {u"対象_接面関係", u"対象接面関係", Feed::Text},
    {u"対象その他", u"対象その他", Feed::SubText},
    {u"利用の現況", u"対象利用現況", Feed::Text},
    {u"対象_構造", u"対象構造", Feed::Text},
    {u"対象_階層F", u"対象階層Ｆ", Feed::Number},
    {u"対象_階層B", u"対象階層Ｂ", Feed::Number},
    {u"最有効使用", u"対象最有効使用", Feed::Text},
    {u"標準_比準高低差", u"標準比準高低差", Feed::Text},
    {u"対象_比準高低差", u"対象比準高低差", Feed::Text},
    {u"緯度", u"緯度", Feed::Number},
    {u"経度", u"経度", Feed::Number},
    {u"標準価格_今回(Ａ)", u"今回標準価格A", Feed::Rule},
    {u"標準価格_前回(Ｂ)", u"前回標準価格B", Feed::Rule},
    {u"鑑定評価価格_今回(Ｃ)", u"今回鑑定価格C", Feed::Rule},
    {u"鑑定評価価格_前回(Ｄ)", u"前回鑑定価格D", Feed::Rule},
    {u"Ａ／Ｂ(%)", u"率1", Feed::MemoNumber},
    {u"Ｃ／Ｄ(%)", u"率2", Feed::MemoNumber},
    {u"代表不動産鑑定士意見", u"代表不動産鑑定士意見", Feed::MemoText},
    {u"時点修正1_変動率(%)", u"時点修正1変動率", Feed::MemoNumber},
    {u"時点修正1_価格", u"時点修正1価格", Feed::MemoNumber},
    {u"時点修正2_変動率(%)", u"時点修正2変動率", Feed::MemoNumber},
    {u"時点修正2_価格", u"時点修正2価格", Feed::MemoNumber},
    {u"時点修正3_変動率(%)", u"時点修正3変動率", Feed::MemoNumber},
    {u"時点修正3_価格", u"時点修正3価格", Feed::MemoNumber},
    {u"Ａ／Ｂ(±)", u"率1", Feed::MemoChange},
    {u"Ｃ／Ｄ(±)", u"率2", Feed::MemoChange},
    {u"時点修正1_変動率(±)", u"時点修正1変動率", Feed::MemoChange},
    {u"時点修正2_変動率(±)", u"時点修正2変動率", Feed::MemoChange},
    {u"時点修正3_変動率(±)", u"時点修正3変動率", Feed::MemoChange},
    {u"東京都フォーマット緯度", u"緯度", Feed::Rule},
    {u"東京都フォーマット経度", u"経度", Feed::Rule},
};

const ImportItem& itemOf(int n) { return kImportItems[n - 1]; }
QString fieldOf(int n) { return QString::fromUtf16(itemOf(n).field); }

double numberOf(const QString& text) { return DAV_EVI::NullToNumber(vb::Variant(text)).numberValue(); }

// The stored number of a field; Null and an empty field count as 0.
double storedNumber(const jet::Recordset& rs, const QString& field)
{
    return DAV_EVI::NullToNumber(rs.Value(field)).numberValue();
}

}  // namespace

QString ImportItemCaption(int item)
{
    if (item < 1 || item > kImportItemCount) return QString();
    return QString::fromUtf16(itemOf(item).caption);
}

int SourceIndexOf(const QString& columnText)
{
    const double n = vb::roundHalfEven(vb::Val(vb::Trim(columnText)));
    if (n < 1 || n > 1e6) return -1;
    return static_cast<int>(n) - 1;
}

QString UsageClassOf(const QString& value)
{
    const QString t = vb::Trim(value);
    if (t == QStringLiteral("その他")) return QStringLiteral("他");
    return GLOBAL::MidBytes(vb::Variant(t), vb::Variant(1), 4);
}

double MunicipalityNumberOf(double value)
{
    const double n = vb::roundHalfEven(value);
    return n < 100 ? n + 100 : n;
}

namespace {

// Fields written besides the items, numbered after them.
constexpr int kSiteNoField = kImportItemCount + 1;
constexpr int kFixedFlagField = kImportItemCount + 2;

QString slotName(int slot)
{
    if (slot == kSiteNoField) return QStringLiteral("標準宅地番号№");
    if (slot == kFixedFlagField) return QStringLiteral("確定フラグ");
    return fieldOf(slot);
}

}  // namespace

// The field numbers of one table by item, each looked up by name the first time it
// is written: every record writes the same fields, and a look-up by name folds and
// hashes the name again. Outside the unnamed namespace: the importer's file set,
// declared in the header, holds them.
class ImportFieldSlots {
public:
    void set(jet::Recordset& rs, int slot, const vb::Variant& v)
    {
        if (at_.empty()) at_.assign(static_cast<std::size_t>(kFixedFlagField + 1), kUnknown);
        int& k = at_[static_cast<std::size_t>(slot)];
        if (k == kUnknown) k = rs.FieldIndex(slotName(slot));
        if (k < 0) rs.SetValue(slotName(slot), v);  // reports the missing field as by name
        else rs.SetValue(k, v);
    }

private:
    static constexpr int kUnknown = -2;
    std::vector<int> at_;
};

// The files of one municipality the run writes (copies in the run's staging
// folder), each in its own transaction.
struct CsvImporter::Files {
    jet::DatabasePtr siteDb;
    jet::RecordsetPtr main, sub;
    jet::DatabasePtr memoDb;
    jet::RecordsetPtr memo;
    ImportFieldSlots mainAt, subAt, memoAt;
    // The files this run made, with the stamps their creator replaced: a run that is
    // undone takes them away again.
    struct Made {
        QString path, stampFolder, name;
        std::optional<QString> stampBefore;
    };
    std::vector<Made> made;
};

CsvImporter::CsvImporter(const ImportChoices& choices, const QString& dataFileFolder, int dataFileNumber,
                         const QString& codeFolder)
    : choices_(choices), folder_(dataFileFolder), dataFileNumber_(dataFileNumber)
{
    const int pp = static_cast<int>(static_cast<qint64>(choices.prefectureCode));
    municipalityMaster_ = kelst::CodeMasterFilePath(codeFolder, 3, pp);
    appraiserMaster_ = kelst::CodeMasterFilePath(codeFolder, 4, pp);
}

CsvImporter::~CsvImporter() { CloseFiles(false); }

void CsvImporter::Commit()
{
    CloseFiles(true);
    if (!run_) return;
    const bool placed = run_->Commit();
    const QString unfinished = run_->UnfinishedText();
    run_.reset();
    if (!placed) throw FilesNotPlaced{unfinished.isEmpty() ? FilesNotPlaced::Text() : unfinished};
}

QString FilesNotPlaced::Text()
{
    return QStringLiteral("ファイルを置き換えられませんでした。データは取込前のままです。");
}

void CsvImporter::CloseFiles(bool keep)
{
    for (auto& [number, f] : files_) {
        f->main.reset();
        f->sub.reset();
        f->memo.reset();
        for (jet::DatabasePtr* db : {&f->siteDb, &f->memoDb}) {
            if (!*db) continue;
            if (keep) {
                (*db)->CommitTrans();
            } else {
                try {
                    (*db)->Rollback();
                } catch (const vb::Error&) {
                    // A file whose commit failed has nothing left to undo.
                }
            }
            DAV_EVI::CloseDatabase(*db);
        }
        if (keep) continue;
        for (const Files::Made& m : f->made) {
            jet::RemoveDatabaseFile(m.path);
            stamps::RestoreStamp(m.stampFolder, m.name, m.stampBefore);
        }
    }
    files_.clear();
}

QString CsvImporter::Field(const QStringList& fields, int item) const
{
    const int i = choices_.columns[static_cast<std::size_t>(item)];
    return i >= 0 && i < fields.size() ? fields[i] : QString();
}

double CsvImporter::Number(const QStringList& fields, int item)
{
    const QString text = Field(fields, item);
    const QString trimmed = vb::Trim(text);
    // An empty cell is no value and nothing to report; any other text that is no
    // number is stored as the rules give, and named to the user when the run ends.
    if (!trimmed.isEmpty() && !vb::IsNumeric(vb::Variant(trimmed)) && noted_.insert({line_, item}).second)
        notNumbers_.push_back({line_, ImportItemCaption(item), text});
    return numberOf(text);
}

bool CsvImporter::RefuseRecord(const QStringList& fields)
{
    if (!choices_.municipalityFromCsv || !vb::Trim(Field(fields, 1)).isEmpty()) return false;
    refusedLines_.push_back(line_);
    return true;
}

QString CsvImporter::MunicipalityName(double number)
{
    auto found = municipalityNames_.find(number);
    if (found == municipalityNames_.end()) {
        const QString name = vb::Trim(kl_mst::LookupCodeName(municipalityMaster_, number, QStringLiteral("IDX2")));
        found = municipalityNames_.emplace(number, name).first;
        if (name.isEmpty()) unnamed_.insert(number);
    }
    return found->second;
}

QString CsvImporter::AppraiserName(double code)
{
    auto found = appraiserNames_.find(code);
    if (found == appraiserNames_.end())
        found = appraiserNames_
                    .emplace(code, vb::Trim(kl_mst::LookupCodeName(appraiserMaster_, code, QStringLiteral("IDX2"))))
                    .first;
    return found->second;
}

kelst::SiteKey CsvImporter::KeyOf(const QStringList& fields)
{
    kelst::SiteKey key;
    key.MunicipalityNo =
        MunicipalityNumberOf(choices_.municipalityFromCsv ? Number(fields, 1) : choices_.typedMunicipality);
    key.Municipality = MunicipalityName(key.MunicipalityNo);
    key.SiteNumber = vb::Trim(Field(fields, 3));
    key.SiteNumber1 = Number(fields, 4);
    key.SiteNumber2 = Number(fields, 5);
    return key;
}

CsvImporter::Files& CsvImporter::FilesOf(double number)
{
    auto& slot = files_[number];
    if (!slot) slot = std::make_unique<Files>();
    return *slot;
}

namespace {

using Creator = void (*)(std::int32_t, const QString&, jet::DatabasePtr&, const QString&);

// Opens the municipality file at path (a copy in the run's staging folder), made
// by its creator when missing (noted in made), in a transaction of its own.
template <class Made>
jet::DatabasePtr openForRun(const QString& path, const QString& fileName, int dataFileNumber, Creator create,
                            std::vector<Made>& made)
{
    if (ZkGlobal::FileExists(path) != -1) {
        const QString stampFolder = stamps::DatabaseVersionFolder(dataFileNumber);
        made.push_back({path, stampFolder, fileName, stamps::ReadStamp(stampFolder, fileName)});
        jet::DatabasePtr slot;
        create(dataFileNumber, path, slot, fileName);
        DAV_EVI::CloseDatabase(slot);
    }
    jet::DatabasePtr db;
    // A failure to open is shown there; the run stops with the same error.
    if (DAV_EVI::OpenDatabase(db, path) != -1)
        throw vb::Error(jet::err::CannotOpenFile, QStringLiteral("データベースを開けません。(") + fileName + u')');
    db->BeginTrans();
    return db;
}

jet::RecordsetPtr openTable(jet::Database& db, const QString& table)
{
    jet::RecordsetPtr rs = db.OpenRecordset(table, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    return rs;
}

// The key fields are those of items 1 … 5.
void writeKey(jet::Recordset& rs, ImportFieldSlots& at, const kelst::SiteKey& key)
{
    at.set(rs, 1, vb::Variant(key.MunicipalityNo));
    at.set(rs, 2, vb::Variant(key.Municipality));
    at.set(rs, 3, vb::Variant(key.SiteNumber));
    at.set(rs, 4, vb::Variant(key.SiteNumber1));
    at.set(rs, 5, vb::Variant(key.SiteNumber2));
}

std::vector<vb::Variant> keyValues(const kelst::SiteKey& key)
{
    return {vb::Variant(key.MunicipalityNo), vb::Variant(key.Municipality), vb::Variant(key.SiteNumber),
            vb::Variant(key.SiteNumber1), vb::Variant(key.SiteNumber2)};
}

}  // namespace

QString CsvImporter::StagedFile(double number, kelst::MunicipalityFileKind kind)
{
    if (!run_) {
        // The earlier files go for good once the new ones stand, as the run's writes
        // in place replaced them before.
        run_ = std::make_unique<kelst::maintenance::FileSetRun>(folder_, kelst::maintenance::FileSetKind::CsvImport,
                                                                /*trashEarlier=*/false);
        if (!*run_) run_.reset();
    }
    const QString fileName = kelst::MunicipalityFileName(number, kind);
    // Only the files the run writes are copied, each as the folder spells it.
    const QString found = fs::resolve(kelst::FindMunicipalityFile(folder_, number, kind));
    const QString name = QFileInfo(found).isFile() ? QFileInfo(found).fileName() : fileName;
    // Its copy would refuse the first write, naming the run's work folder: the file
    // the user made read-only is named instead, as a write in place named it.
    if (QFileInfo(found).isFile() && !QFileInfo(found).isWritable())
        throw vb::Error(
            jet::err::NotUpdatable,
            u'\'' + found + QStringLiteral("': データベースまたはオブジェクトは読み取り専用なので、更新できません。"));
    if (!run_ || !run_->Stage(name))
        throw vb::Error(jet::err::CannotOpenFile, QStringLiteral("データベースを開けません。(") + fileName + u')');
    return fs::join(run_->Staging(), name);
}

jet::Recordset& CsvImporter::SiteTable(Files& f, double number, bool sub)
{
    if (!f.siteDb) {
        f.siteDb = openForRun(StagedFile(number, kelst::SiteRecordFile),
                              kelst::MunicipalityFileName(number, kelst::SiteRecordFile), dataFileNumber_,
                              &kelst::CreateSiteRecordDatabase, f.made);
        f.main = openTable(*f.siteDb, schema::kMainTable);
        f.sub = openTable(*f.siteDb, schema::kSubTable);
    }
    return sub ? *f.sub : *f.main;
}

jet::Recordset& CsvImporter::MemoTable(Files& f, double number)
{
    if (!f.memoDb) {
        f.memoDb = openForRun(StagedFile(number, kelst::MemoPriceFile),
                              kelst::MunicipalityFileName(number, kelst::MemoPriceFile), dataFileNumber_,
                              &kelst::CreateMemoPriceDatabase, f.made);
        f.memo = openTable(*f.memoDb, schema::kMainTable);
    }
    return *f.memo;
}

void CsvImporter::ReadTitle()
{
    titleRead_ = true;
    const QString path = fs::resolve(kelst::TitleFilePath(folder_));
    titleFound_ = ZkGlobal::FileExists(path) == -1;
    if (!titleFound_) return;
    dbscope::ScopedDatabase db;
    if (!db.Open(path))
        throw vb::Error(jet::err::CannotOpenFile,
                        QStringLiteral("データベースを開けません。(%1)").arg(kelst::kTitleFileName));
    auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(QStringLiteral("IDX1"));
    rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
    if (rs->NoMatch()) throw vb::Error(jet::err::NoCurrentRecord, QStringLiteral("カレント レコードがありません。"));
    titleAppraiserNo_ = vb::roundHalfEven(storedNumber(*rs, QStringLiteral("担当不動産鑑定士№")));
    titleAppraiserName_ = vb::RTrim(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("担当不動産鑑定士"))).toText());
}

void CsvImporter::CheckRecord(const QStringList& fields, qint64 line) const
{
    if (!choices_.municipalityFromCsv) return;
    const QString text = vb::Trim(Field(fields, 1));
    if (text.isEmpty()) return;
    // The number names the municipality's files (kl_<ccc>_h.MDB): three digits. A
    // negative number is no code at all, though raised by 100 it would look like one;
    // a fraction (-0.4) would round to one; a text with letters is no number.
    QString digits = text;
    digits.remove(u',');
    const bool number = vb::IsNumeric(vb::Variant(digits));
    const double written = number ? numberOf(digits) : 0;
    if (!number || written != std::floor(written) || written < 0 || MunicipalityNumberOf(written) > 999)
        throw RecordRefused(line, text);
}

QString RecordRefused::Text() const
{
    return QStringLiteral(
               "CSVファイルの%1行目の市区町村番号「%2」は取り込めません。\r\n"
               "市区町村番号は0～999の整数で指定してください。\r\n\r\n"
               "取込は行いませんでした。")
        .arg(line_)
        .arg(value_);
}

void CsvImporter::ImportSiteRecord(const QStringList& fields)
{
    const kelst::SiteKey key = KeyOf(fields);
    if (key.MunicipalityNo == 0) return;
    if (!titleRead_) ReadTitle();
    if (!titleFound_) {
        ui::MsgBox(QStringLiteral("初期設定を先に行ってください！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    Files& f = FilesOf(key.MunicipalityNo);
    jet::Recordset& rs = SiteTable(f, key.MunicipalityNo, false);
    rs.SeekOrAddNew(keyValues(key));
    writeKey(rs, f.mainAt, key);
    f.mainAt.set(rs, kSiteNoField, vb::Variant(0.0));

    auto text = [&](int item) { return vb::Trim(Field(fields, item)); };
    auto number = [&](int item) { return Number(fields, item); };
    auto write = [&](int item, const vb::Variant& v) { f.mainAt.set(rs, item, v); };
    auto writeText = [&](int item) { write(item, vb::Variant(text(item))); };
    auto writeNumber = [&](int item) { write(item, vb::Variant(number(item))); };

    // Level differences of the standard site (58–61) and of the subject site (68–71).
    auto levelDifference = [&](int first) {
        const int kind = first, low = first + 1, high = first + 2, diff = first + 3;
        if (Assigned(low)) writeNumber(low);
        if (Assigned(high)) writeNumber(high);
        if (Assigned(low) || Assigned(high)) {
            const bool differs = storedNumber(rs, fieldOf(low)) != 0 || storedNumber(rs, fieldOf(high)) != 0;
            write(kind, vb::Variant(differs ? QStringLiteral("高低差") : QStringLiteral("等高")));
            const QString a = Field(fields, kind);
            if (Assigned(kind) && (a == QStringLiteral("高") || a == QStringLiteral("低"))) write(diff, vb::Variant(a));
            else if (Assigned(diff)) writeText(diff);
        } else {
            if (Assigned(kind)) writeText(kind);
            if (Assigned(diff)) writeText(diff);
        }
    };

    for (int item = 6; item <= 85; ++item) {
        const Feed feed = itemOf(item).feed;
        if (feed == Feed::Text && Assigned(item)) writeText(item);
        else if (feed == Feed::Number && Assigned(item)) writeNumber(item);
        switch (item) {
        case 7: write(7, vb::Variant(Assigned(7) ? number(7) : 0.0)); break;
        case 8:
            if (Assigned(8)) write(8, vb::Variant(UsageClassOf(Field(fields, 8))));
            break;
        case 10:
            if (choices_.appraiserOption == 2) write(10, vb::Variant(titleAppraiserNo_));
            else if (Assigned(10)) writeNumber(10);
            break;
        case 11:
            if (choices_.appraiserOption == 0) {
                if (Assigned(11)) writeText(11);
            } else if (choices_.appraiserOption == 1) {
                if (Assigned(10)) write(11, vb::Variant(AppraiserName(storedNumber(rs, fieldOf(10)))));
            } else if (choices_.appraiserOption == 2) {
                write(11, vb::Variant(titleAppraiserName_));
            }
            break;
        case 58:
        case 68: levelDifference(item); break;
        default: break;
        }
    }
    // Coordinates given in milliseconds of arc win over those in degrees; an empty
    // cell of them leaves the degrees the row gave.
    for (int item : {104, 105})
        if (Assigned(item) && !(text(item).isEmpty() && Assigned(item - 20) && !text(item - 20).isEmpty()))
            write(item, vb::Variant(
                            vb::CDbl(vb::Variant(MduMap::MillisecondsToDegrees(vb::CStr(vb::Variant(number(item))))))));
    f.mainAt.set(rs, kFixedFlagField, vb::Variant(std::int16_t{0}));
    rs.Update();

    jet::Recordset& sub = SiteTable(f, key.MunicipalityNo, true);
    sub.SeekOrAddNew(keyValues(key));
    writeKey(sub, f.subAt, key);
    for (int item : {25, 36, 46, 53, 63, 76})
        if (Assigned(item)) f.subAt.set(sub, item, vb::Variant(text(item)));
    sub.Update();
}

void CsvImporter::ImportMemoPrices(const QStringList& fields)
{
    const kelst::SiteKey key = KeyOf(fields);
    Files& f = FilesOf(key.MunicipalityNo);
    jet::Recordset& rs = MemoTable(f, key.MunicipalityNo);
    rs.SeekOrAddNew(keyValues(key));
    writeKey(rs, f.memoAt, key);
    auto number = [&](int item) { return Number(fields, item); };
    auto write = [&](int item, const vb::Variant& v) { f.memoAt.set(rs, item, v); };
    // Several items feed one field (a rate as a percentage and as its change, a rate
    // the prices give): the fields this record set from something it holds. An empty
    // cell never overwrites them.
    std::set<QString> given;
    auto holds = [&](int item) { return !vb::Trim(Field(fields, item)).isEmpty(); };
    std::array<double, 4> prices{};  // A, B, C, D; an unassigned one counts 0
    for (int item = 86; item <= 89; ++item) {
        if (!Assigned(item)) continue;
        prices[static_cast<std::size_t>(item - 86)] = number(item);
        write(item, vb::Variant(number(item)));
        if (item == 87 || item == 89) {
            const double current = prices[static_cast<std::size_t>(item - 87)],
                         previous = prices[static_cast<std::size_t>(item - 86)];
            if (current != 0 && previous != 0) {
                // 率1 and 率2 are the fields of items 90 and 91.
                const int rate = item == 87 ? 90 : 91;
                write(rate, vb::Variant(CALCLIB::RoundValue(current / previous * 100, 1, -1)));
                given.insert(fieldOf(rate));
            }
        }
    }
    for (int item = 90; item <= 103; ++item) {
        if (!Assigned(item)) continue;
        if (!holds(item) && given.count(fieldOf(item)) != 0) continue;
        if (holds(item)) given.insert(fieldOf(item));
        switch (itemOf(item).feed) {
        case Feed::MemoText: write(item, vb::Variant(vb::Trim(Field(fields, item)))); break;
        case Feed::MemoChange: write(item, vb::Variant(number(item) + 100)); break;
        default: write(item, vb::Variant(number(item))); break;
        }
    }
    rs.Update();
}

int ImportCsvFile(const QString& csvPath, bool header, int fieldCount, CsvImporter& importer, ImportTally* tally)
{
    // Calls take(fields, line) for every record to import, in file order, with its
    // first line in the file (a quoted field may hold line breaks).
    const auto eachRecord = [&](const std::function<void(const QStringList&, qint64)>& take) {
        ClsCsvReader reader;
        if (!reader.OpenStream(csvPath))
            throw vb::Error(vb::err::FileNotFound, QStringLiteral("ファイルが見つかりません。"));
        ImportTally seen;
        bool first = true;
        qint64 line = 1;
        QStringList fields;
        while (const std::optional<ClsCsvReader::Record> record = reader.ReadLine()) {
            ++seen.records;
            const qint64 at = line;
            line += 1;
            for (const QString& field : record->Fields()) line += field.count(QStringLiteral("\r\n"));
            // The file's head decided its code page; a line further on in UTF-8 would
            // be stored garbled. The check pass meets it before anything is written.
            if (record->Utf8Line() > 0)
                throw textio::FileRefused(textio::codePageFaultText(
                    textio::TextFault::Utf8, QStringLiteral("CSVファイル"), csvPath, at + record->Utf8Line() - 1));
            const bool skip = header && first;
            first = false;
            if (skip) continue;
            if (record->Count() != fieldCount) {
                ++seen.otherWidth;
                continue;
            }
            fields.clear();
            fields.reserve(record->Count());
            for (const QString& field : record->Fields()) fields << field;
            take(fields, at);
        }
        reader.CloseStream();
        return seen;
    };
    // Each record is checked before the first is written: a refused run makes no file.
    const ImportTally seen =
        eachRecord([&](const QStringList& fields, qint64 at) { importer.CheckRecord(fields, at); });
    if (tally) *tally = seen;
    int n = 0;
    eachRecord([&](const QStringList& fields, qint64 at) {
        importer.SetLine(static_cast<int>(at));
        if (importer.RefuseRecord(fields)) return;
        importer.ImportSiteRecord(fields);
        importer.ImportMemoPrices(fields);
        ++n;
    });
    importer.Commit();
    return n;
}

QString ImportNotesText(const CsvImporter& importer)
{
    const QString crlf = QStringLiteral("\r\n");
    QStringList parts;
    // The box stands whole on a screen of 768 lines: at most this many are listed,
    // the rest counted.
    constexpr std::size_t kShown = 20;
    const std::vector<int>& refused = importer.RefusedLines();
    if (!refused.empty()) {
        QStringList lines;
        for (std::size_t i = 0; i < refused.size() && i < kShown; ++i)
            lines << QString::number(refused[i]) + QStringLiteral("行目");
        if (refused.size() > kShown)
            lines << QStringLiteral("ほか") + QString::number(refused.size() - kShown) + QStringLiteral("行");
        parts << QStringLiteral("市区町村番号が空欄のため、次の行は取り込みませんでした。") + crlf +
                     lines.join(QStringLiteral("、"));
    }
    const std::vector<NotANumber>& bad = importer.NotNumbers();
    if (!bad.empty()) {
        QStringList lines;
        for (std::size_t i = 0; i < bad.size() && i < kShown; ++i)
            lines << QString::number(bad[i].line) + QStringLiteral("行目　") + bad[i].item + QStringLiteral("：「") +
                         bad[i].text + QStringLiteral("」");
        if (bad.size() > kShown)
            lines << QStringLiteral("ほか") + QString::number(bad.size() - kShown) + QStringLiteral("件");
        parts << QStringLiteral("次の数値項目は数値ではありませんでした。取り込んだ値を確認してください。") + crlf +
                     lines.join(crlf);
    }
    return parts.join(crlf + crlf);
}

}  // namespace csvio
