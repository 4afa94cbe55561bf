#include "platform/outside_headers.h"

#include "csvio/csv_export.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/site_match_key.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/fs/path.h"
#include "platform/fs/save_file.h"
#include "platform/fs/trash_trial.h"
#include "platform/jet/jet.h"
#include "platform/jet/text_key.h"
#include "platform/text/cp932.h"
#include "platform/vb/conversion.h"
#include "platform/vb/number_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace csvio {

namespace {

struct Item {
    const char16_t* caption;
    const char16_t* field;
    ExportSource source;
};

constexpr ExportSource W = ExportSource::Window, M = ExportSource::Main, S = ExportSource::Sub, P = ExportSource::Memo;

// Items 1 … 104 in order; field names as the catalogue spells them (the database
// layer finds 最寄駅m as 最寄駅ｍ).
const Item kItems[kExportItemCount] = {
    {u"県コード", u"", W},
    {u"市区町村番号", u"市区町村№", M},
    {u"市区町村名", u"市区町村", M},
    {u"標準宅地番号(文字20ﾊﾞｲﾄ)", u"標準宅地番号", M},
    {u"標準宅地番号1(数値4ﾊﾞｲﾄ)", u"標準宅地番号1", M},
    {u"標準宅地番号2(数値6ﾊﾞｲﾄ)", u"標準宅地番号2", M},
    {u"略称", u"略称", M},
    {u"整理番号", u"整理番号", M},
    {u"用途区分", u"用途区分", M},
    {u"分科会名", u"分科会", M},
    {u"評価員番号", u"担当鑑定士№", M},
    {u"評価員名", u"担当鑑定士", M},
    {u"所在地番", u"所在地番", M},
    {u"住居表示", u"住居表示", M},
    {u"所有者", u"所有者名", M},
    {u"地積", u"地積", M},
    {u"近隣地域の範囲", u"近隣地域", M},
    {u"道路方位", u"道路方位", M},
    {u"道路幅員", u"道路幅員", M},
    {u"道路舗装", u"道路舗装", M},
    {u"路線の種別", u"道路種別", M},
    {u"路線名", u"路線名", M},
    {u"道路の系統性", u"道路系統", M},
    {u"側道方位", u"側道方位", M},
    {u"側道状況", u"側道状況", M},
    {u"街路条件その他", u"街路その他", S},
    {u"最寄駅", u"最寄駅", M},
    {u"最寄駅道路距離", u"最寄駅m", M},
    {u"最寄バス停", u"最寄バス停", M},
    {u"最寄バス停道路距離", u"最寄バス停m", M},
    {u"中心駅名", u"圏域中心", M},
    {u"中心駅距離", u"圏域中心m", M},
    {u"商業中心名", u"商業中心", M},
    {u"商業中心距離", u"商業中心m", M},
    {u"幹線道路名", u"幹線道路", M},
    {u"幹線道路距離", u"幹線道路m", M},
    {u"交通その他", u"交通その他", S},
    {u"交通その他距離", u"交通その他1m", M},
    {u"上水道", u"上水道", M},
    {u"下水道", u"下水道", M},
    {u"ガス", u"都市ガス", M},
    {u"公害嫌悪施設", u"公害嫌悪", M},
    {u"公害嫌悪施設名", u"施設名", M},
    {u"自然的状態", u"自然的状態", M},
    {u"地域の種別", u"地域の種別", M},
    {u"区画整理事業等", u"土地区画", M},
    {u"環境その他", u"環境その他", S},
    {u"区域", u"区域", M},
    {u"用途地域", u"用途地域", M},
    {u"指定建ぺい率", u"指定建ぺい率", M},
    {u"指定容積率", u"指定容積率", M},
    {u"基準容積率", u"基準容積率", M},
    {u"防火規制", u"防火規制", M},
    {u"行政その他", u"行政その他", S},
    {u"標準_規模", u"標準規模", M},
    {u"標準_形状", u"標準形状", M},
    {u"標準_間口", u"標準間口", M},
    {u"標準_奥行", u"標準奥行", M},
    {u"標準_高低差区分", u"標準高低差区分", M},
    {u"標準_高低差_最小", u"標準高低差1", M},
    {u"標準_高低差_最大", u"標準高低差2", M},
    {u"標準_高低差", u"標準高低差", M},
    {u"標準_接面関係", u"標準接面関係", M},
    {u"標準その他", u"標準その他", S},
    {u"標準的使用", u"標準標準的使用", M},
    {u"対象_規模", u"対象規模", M},
    {u"対象_間口", u"対象間口", M},
    {u"対象_奥行", u"対象奥行", M},
    {u"対象_高低差区分", u"対象高低差区分", M},
    {u"対象_高低差_最小", u"対象高低差1", M},
    {u"対象_高低差_最大", u"対象高低差2", M},
    {u"対象_高低差", u"対象高低差", M},
    {u"対象_形状", u"対象形状", M},
    {u"対象_形状比1", u"対象形状比1", M},
    {u"対象_形状比2", u"対象形状比2", M},
    {u"対象_接面関係", u"対象接面関係", M},
    {u"対象その他", u"対象その他", S},
    {u"利用の現況", u"対象利用現況", M},
    {u"対象_構造", u"対象構造", M},
    {u"対象_階層F", u"対象階層F", M},
    {u"対象_階層B", u"対象階層B", M},
    {u"最有効使用", u"対象最有効使用", M},
    {u"標準_比準高低差", u"標準比準高低差", M},
    {u"対象_比準高低差", u"対象比準高低差", M},
    {u"緯度", u"緯度", M},
    {u"経度", u"経度", M},
    {u"標準価格_今回(Ａ)", u"今回標準価格A", P},
    {u"標準価格_前回(Ｂ)", u"前回標準価格B", P},
    {u"鑑定評価価格_今回(Ｃ)", u"今回鑑定価格C", P},
    {u"鑑定評価価格_前回(Ｄ)", u"前回鑑定価格D", P},
    {u"Ａ／Ｂ(%)", u"率1", P},
    {u"Ｃ／Ｄ(%)", u"率2", P},
    {u"代表不動産鑑定士意見", u"代表不動産鑑定士意見", P},
    {u"時点修正1_変動率(%)", u"時点修正1変動率", P},
    {u"時点修正1_価格", u"時点修正1価格", P},
    {u"時点修正2_変動率(%)", u"時点修正2変動率", P},
    {u"時点修正2_価格", u"時点修正2価格", P},
    {u"時点修正3_変動率(%)", u"時点修正3変動率", P},
    {u"時点修正3_価格", u"時点修正3価格", P},
    {u"Ａ／Ｂ(±)", u"率1", P},
    {u"Ｃ／Ｄ(±)", u"率2", P},
    {u"時点修正1_変動率(±)", u"時点修正1変動率", P},
    {u"時点修正2_変動率(±)", u"時点修正2変動率", P},
    {u"時点修正3_変動率(±)", u"時点修正3変動率", P},
};

bool inCatalogue(int item) { return item >= 1 && item <= kExportItemCount; }

// At most 15 significant digits, no trailing zeros; numbers so large or small that
// this form takes an exponent get the system's own text of them.
void appendGeneralNumber(QString& out, double v)
{
    const qsizetype start = out.size();
    vb::AppendNumberG15(out, v);
    if (!QStringView(out).sliced(start).contains(u'e')) return;
    const double rounded = QStringView(out).sliced(start).toDouble();
    out.truncate(start);
    out += vb::Variant(rounded).toText();
}

QString generalNumber(double v)
{
    QString text;
    appendGeneralNumber(text, v);
    return text;
}

}  // namespace

QString ExportItemCaption(int item)
{
    return inCatalogue(item) ? QString::fromUtf16(kItems[item - 1].caption) : QString();
}

QString GetItemFieldName(int item)
{
    return inCatalogue(item) ? QString::fromUtf16(kItems[item - 1].field) : QString();
}

ExportSource ExportItemSource(int item) { return inCatalogue(item) ? kItems[item - 1].source : ExportSource::Main; }

QString ExportValueText(int item, const vb::Variant& stored)
{
    const bool change = item >= 100 && item <= 104;
    // A stored rate that its text reads back as: the rate less 100 without the text.
    if (change && stored.isNumber() && vb::ReadsBackExactly(stored.numberValue())) {
        double v = stored.numberValue();
        if (v != 0) v -= 100;
        return vb::Format(vb::Variant(v), u"##0.0");
    }
    QString text;
    if (stored.isNull() || stored.isEmpty()) text.clear();
    else if (stored.isString()) text = stored.stringRef();
    else if (stored.isNumber()) text = generalNumber(stored.numberValue());
    else text = stored.toText();
    if (!change) return text;
    if (vb::Trim(text).isEmpty()) return QString();
    double v = vb::Val(text);
    if (v != 0) v -= 100;
    return vb::Format(vb::Variant(v), u"##0.0");
}

QString ExportFileName(double municipalityNumber, const QString& municipalityName)
{
    QString name = municipalityName;
    for (QChar& c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"\\/:*?\"<>|").contains(QChar(u))) c = u'_';
    }
    return vb::Variant(municipalityNumber).toText() + u'_' + name + QStringLiteral(".csv");
}

QString CsvLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) line += u',';
        line += u'"';
        line += QString(fields[i]).replace(u'"', QStringLiteral("\"\""));
        line += u'"';
    }
    return line + QStringLiteral("\r\n");
}

namespace {

// The file of one municipality, written in blocks into a temporary file beside it
// that takes its name once the file is done (a link at the name is written
// through, the earlier file's permissions kept): a cut leaves the earlier file or
// the new one. A copy of the earlier file goes to the trash first. A run stopped by
// an error gives the file the lines written so far; a write that failed leaves the
// earlier file as it was.
class CsvFile {
public:
    explicit CsvFile(const QString& path) : file_(path), path_(path)
    {
        // A file the user made read-only is not replaced (nor copied to the trash).
        if (fs::isReadOnlyFile(path))
            throw vb::Error(vb::err::PathFileAccess, QStringLiteral("CSVファイル[") + path +
                                                         QStringLiteral("]は読み取り専用のため、書き換えられません。"));
        // Where the trash takes files but did not take this one, the earlier file
        // stays and nothing is written; where none takes it, the user was asked.
        if (!fs::keepOldBeforeWriting(path))
            throw vb::Error(vb::err::PathFileAccess,
                            QStringLiteral("CSVファイル[") + path +
                                QStringLiteral("]をごみ箱に移せないため、出力を中止しました。"));
        if (!file_.open(QIODevice::WriteOnly))
            throw vb::Error(vb::err::PathFileAccess, QStringLiteral("ファイルを作成できません。(") + path + u')');
    }
    ~CsvFile()
    {
        if (!file_.isOpen()) return;
        try {
            Flush();
            file_.commit();
        } catch (const vb::Error&) {
            // A write error was reported by the line that met it; the earlier file stays.
        }
    }
    // The whole file in place of the earlier one.
    void Commit()
    {
        Flush();
        if (!file_.commit())
            throw vb::Error(vb::err::DeviceIO, QStringLiteral("ファイルに書き込めません。(") + path_ + u')');
    }
    // Lines as CsvLine writes them, gathered and encoded a block at a time; a line is
    // written field by field, and one given up part-way leaves nothing of it.
    void Write(const QStringList& fields)
    {
        for (const QString& f : fields) Field(f);
        EndLine();
    }
    void Field(QStringView f)
    {
        openField();
        qsizetype from = 0;
        for (qsizetype at = f.indexOf(u'"'); at >= 0; at = f.indexOf(u'"', at + 1)) {
            block_ += f.sliced(from, at + 1 - from);
            block_ += u'"';
            from = at + 1;
        }
        block_ += f.sliced(from);
        block_ += u'"';
    }
    // A number as ExportValueText writes it, without a text of its own.
    void NumberField(double v)
    {
        openField();
        appendGeneralNumber(block_, v);
        block_ += u'"';
    }
    void EndLine()
    {
        block_ += u"\r\n";
        lineStart_ = block_.size();
        if (block_.size() >= 1 << 15) Flush();
    }
    void DropLine() { block_.truncate(lineStart_); }
    void Flush()
    {
        if (block_.isEmpty()) return;
        const QByteArray bytes = text::toCp932(block_);
        block_.resize(0);  // keeps its memory for the next block
        lineStart_ = 0;
        if (file_.write(bytes) != bytes.size()) {
            file_.cancelWriting();
            throw vb::Error(vb::err::DeviceIO, QStringLiteral("ファイルに書き込めません。"));
        }
    }

private:
    void openField()
    {
        if (block_.size() > lineStart_) block_ += u',';
        block_ += u'"';
    }
    fs::SaveFile file_;
    QString path_;
    QString block_;
    qsizetype lineStart_ = 0;  // where the line being written began
};

jet::DatabasePtr openOrThrow(const QString& path)
{
    jet::DatabasePtr db;
    if (DAV_EVI::OpenDatabase(db, path) != -1)
        throw vb::Error(jet::err::CannotOpenFile,
                        QStringLiteral("データベースを開けません。(") + QFileInfo(path).fileName() + u')');
    return db;
}

struct Column {
    int item;
    QString field;
    int at = -1;  // the field's position in the recordset or the rows it is read from
};

struct Chosen {
    double number;
    QString name;
    QString sitePath;
};

// The municipalities a run writes, in the order of the title record's rows 1 … 150:
// those chosen that have their site-record file.
std::vector<Chosen> chosenMunicipalities(jet::Database& title, const ExportChoices& choices,
                                         const QString& dataFileFolder)
{
    std::vector<Chosen> out;
    auto rows = title.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
    rows->SetIndex(QStringLiteral("IDX1"));
    for (int r = 1; r <= 150; ++r) {
        rows->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(r))});
        if (rows->NoMatch()) continue;
        const double number = DAV_EVI::NullToNumber(rows->Value(QStringLiteral("市区町村№"))).numberValue();
        if (number == 0) continue;
        if (!choices.allMunicipalities && number != choices.municipalityNumber) continue;
        const QString sitePath = kelst::FindMunicipalityFile(dataFileFolder, number, kelst::SiteRecordFile);
        if (ZkGlobal::FileExists(sitePath) != -1) continue;
        out.push_back({number, DAV_EVI::NullToEmpty(rows->Value(QStringLiteral("市区町村"))).toText(), sitePath});
    }
    return out;
}

// A municipality's file in the output folder, spelt as a file there already is.
QString exportPath(const QString& folder, const Chosen& m)
{
    return fs::resolve(fs::join(folder, ExportFileName(m.number, m.name)));
}

}  // namespace

QStringList ExportFiles(const ExportChoices& choices, const QString& dataFileFolder)
{
    const QString folder = fs::resolve(choices.outputFolder);
    dbscope::ScopedDatabase title(openOrThrow(fs::resolve(kelst::TitleFilePath(dataFileFolder))));
    QStringList out;
    for (const Chosen& m : chosenMunicipalities(*title, choices, dataFileFolder)) out << exportPath(folder, m);
    return out;
}

ExportOutcome ExportMunicipalities(const ExportChoices& choices, const QString& dataFileFolder)
{
    const QString folder = fs::resolve(choices.outputFolder);
    if (ZkGlobal::FolderExists(folder) != -1) ZkGlobal::CreateFolderTree(folder);
    const QString prefectureText = vb::Variant(choices.prefectureCode).toText();
    std::vector<Column> columns;
    for (const QString& t : choices.itemTexts) {
        const int item = static_cast<int>(vb::roundHalfEven(vb::Val(vb::Trim(t))));
        columns.push_back({item, GetItemFieldName(item)});
    }

    bool written = false;
    // Every file closes on every way out.
    dbscope::ScopedDatabase title(openOrThrow(fs::resolve(kelst::TitleFilePath(dataFileFolder))));
    dbscope::ScopedDatabase siteDb, memoDb;
    auto closeAll = [&] {
        siteDb.Close();
        memoDb.Close();
    };
    for (const Chosen& m : chosenMunicipalities(*title, choices, dataFileFolder)) {
        const double number = m.number;
        const QString& name = m.name;
        siteDb.slot() = openOrThrow(m.sitePath);
        const QString memoPath = kelst::FindMunicipalityFile(dataFileFolder, number, kelst::MemoPriceFile);
        if (ZkGlobal::FileExists(memoPath) == -1) memoDb.slot() = openOrThrow(memoPath);
        // Only the key and the exported fields are read, under their stored names; a
        // field the file lacks is reported as reading it would report it.
        QString selected =
            QStringLiteral("[市区町村№], [市区町村], [標準宅地番号], [標準宅地番号１], [標準宅地番号２]");
        {
            auto table = siteDb->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
            int at = 5;
            for (Column& c : columns) {
                if (c.item == 1 || c.field.isEmpty()) continue;
                const ExportSource source = ExportItemSource(c.item);
                if (source == ExportSource::Sub || source == ExportSource::Memo) continue;
                const int stored = table->FieldIndex(c.field);
                if (stored < 0)
                    throw vb::Error(jet::err::ItemNotFound, QStringLiteral("このコレクションには項目 '") + c.field +
                                                                QStringLiteral("' がありません。"));
                selected += QStringLiteral(", [") + table->FieldAt(stored).Name + u']';
                c.at = at++;
            }
        }
        // The name goes in as a value, whatever characters it holds.
        auto sites = siteDb->OpenRecordset(
            QStringLiteral("SELECT ") + selected +
                QStringLiteral(" FROM %1 WHERE 市区町村№ = ? AND 市区町村 = ? "
                               "ORDER BY 市区町村№, 整理番号, 標準宅地番号, 標準宅地番号１, 標準宅地番号２")
                    .arg(schema::kMainTable),
            jet::dbOpenSnapshot, {vb::Variant(number), vb::Variant(name)});
        // The sub rows and memo prices of the municipality's sites, each file read once.
        auto sub = siteDb->OpenRecordset(schema::kSubTable, jet::dbOpenTable);
        jet::RecordsetPtr memo;
        if (memoDb) memo = memoDb->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // Each column's field is found once per file, not once per site.
        QStringList subFields, memoFields;
        for (Column& c : columns) {
            if (c.item == 1 || c.field.isEmpty()) continue;
            const ExportSource source = ExportItemSource(c.item);
            if (source != ExportSource::Sub && source != ExportSource::Memo) continue;  // placed above
            jet::Recordset* from = source == ExportSource::Sub ? sub.get() : memo.get();
            const int stored = from ? from->FieldIndex(c.field) : -1;
            if (from && stored < 0)
                throw vb::Error(jet::err::ItemNotFound, QStringLiteral("このコレクションには項目 '") + c.field +
                                                            QStringLiteral("' がありません。"));
            if (!from) continue;
            QStringList& fields = source == ExportSource::Sub ? subFields : memoFields;
            c.at = int(fields.size());
            fields << from->FieldAt(stored).Name;
        }
        sub.reset();
        memo.reset();
        const double wholeNumber = vb::roundHalfEven(number);
        const auto subRows = kelst::RowsBySite(*siteDb, schema::kSubTable, wholeNumber, name, subFields);
        QHash<QByteArray, std::vector<vb::Variant>> memoRows;
        if (memoDb) memoRows = kelst::RowsBySite(*memoDb, schema::kMainTable, wholeNumber, name, memoFields);

        const int keyAt[5] = {0, 1, 2, 3, 4};
        CsvFile file(exportPath(folder, m));
        if (choices.heading) {
            file.Write(choices.captions);
            written = true;
        }
        while (!sites->IsEOF()) {
            auto whole = [&](int k) {
                return vb::roundHalfEven(DAV_EVI::NullToNumber(sites->Value(keyAt[k])).numberValue());
            };
            const QByteArray key =
                kelst::SitePartKey(DAV_EVI::NullToEmpty(sites->Value(keyAt[2])).toText(), whole(3), whole(4));
            const auto subRow = subRows.constFind(key);
            const auto memoRow = memoRows.constFind(key);
            const bool subFound = subRow != subRows.constEnd();
            const bool memoFound = memoRow != memoRows.constEnd();
            try {
                for (const Column& c : columns) {
                    if (c.item == 1) {
                        file.Field(prefectureText);
                        continue;
                    }
                    if (c.field.isEmpty())
                        throw vb::Error(jet::err::ItemNotFound,
                                        QStringLiteral("このコレクションには項目がありません。"));
                    vb::Variant stored;
                    switch (ExportItemSource(c.item)) {
                    case ExportSource::Sub:
                        if (subFound) stored = (*subRow)[size_t(c.at)];
                        break;
                    case ExportSource::Memo:
                        if (memoFound) stored = (*memoRow)[size_t(c.at)];
                        break;
                    default: stored = sites->Value(c.at); break;
                    }
                    if (stored.isNumber() && (c.item < 100 || c.item > 104)) file.NumberField(stored.numberValue());
                    else file.Field(ExportValueText(c.item, stored));
                }
            } catch (...) {
                file.DropLine();
                throw;
            }
            file.EndLine();
            written = true;
            sites->MoveNext();
        }
        file.Commit();
        sites.reset();
        closeAll();
    }
    return written ? ExportOutcome::Written : ExportOutcome::Nothing;
}

}  // namespace csvio
