/*
 * Moves one municipality's group table between its database file and a text file, in both
 * directions. Both runs walk the same ten-entry column list, which fixes the order of the values
 * in the text and separates text from numbers, and they find each field's position in the table by
 * name. Export writes the text file locally, then copies it to the place. Import checks the count
 * line, fills a temporary database inside a transaction and swaps it in only after commit and
 * close.
 */
#include "platform/outside_headers.h"

#include "exchange/group_exchange.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "exchange/exchange_archives.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_rows.h"
#include "exchange/old_layout.h"
#include "exchange/old_layout_exports.h"
#include "groups/group_records.h"
#include "platform/fs/files.h"
#include "platform/fs/path.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/error.h"

#include <QFileInfo>

#include <cmath>

#include <vector>

namespace exchange {

namespace {

// text decides how a value is written on export, and on import whether it is stored as it stands
// or must first parse as a number.
struct Column {
    const char16_t* field;
    bool text;
};

// The order is the file format. Import also builds its search key from positions 2, 3 and 4, so
// moving an entry changes both the text and the lookup.
const Column kColumns[10] = {{u"市区町村№", false},     {u"市区町村", true},       {u"標準宅地番号", true},
                             {u"標準宅地番号1", false}, {u"標準宅地番号2", false}, {u"行番号", false},
                             {u"群区分", false},        {u"群区分コード1", true},  {u"群区分コード2", true},
                             {u"群区分コード3", true}};

QString textFileName(double number) { return MunicipalityCode(number) + QStringLiteral("_8.txt"); }

// Entry i of the result is the recordset position of kColumns[i], so the table's own field order
// need not match the file's.
std::vector<int> columnsOf(const jet::Recordset& rs)
{
    std::vector<int> at;
    for (const Column& c : kColumns) {
        at.push_back(FieldOf(rs, QString::fromUtf16(c.field)));
    }
    return at;
}

}  // namespace

Outcome ExportGroupRecords(double number, const QString& name, const QString& place, View& view)
{
    view.SetStatus(QStringLiteral("ただ今、「") + name + QStringLiteral("」標準地群調書複写中・・・"));
    const QString dbPath = groups::GroupFilePath(DataFileFolder(), number);
    const QString local = ZkGlobal::AddTrailingBackslash(DataFileFolder()) + textFileName(number);
    {
        jet::DatabasePtr db;
        DAV_EVI::OpenDatabase(db, dbPath);
        // Checked before closer exists, so closer only ever closes a database that did open.
        if (!db) throw vb::Error(jet::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(dbPath));
        struct Closer {
            jet::DatabasePtr& db;
            ~Closer() { DAV_EVI::CloseDatabase(db); }
        } closer{db};
        jet::RecordsetPtr rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        // The index gives the order in which the loop below meets the records, and so the order of
        // the lines.
        rs->SetIndex(QStringLiteral("IDX1"));
        const std::vector<int> at = columnsOf(*rs);
        // Needed ahead of the loop because the count is the file's first line and import reads
        // exactly that many records.
        const long count = rs->RecordCount();
        old_layout::Writer w;
        w.Open(local);
        old_layout::WriteCountLine(w, count);
        view.SetMeterRange(static_cast<int>(count));
        long done = 0;
        // An empty table has no first record to move to; its file then holds a count of 0 and no
        // records.
        if (count > 0) rs->MoveFirst();
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const auto& v = rs->Values();
            for (std::size_t i = 0; i < 10; ++i) {
                if (kColumns[i].text) w.Text(v[static_cast<std::size_t>(at[i])]);
                else w.Number(v[static_cast<std::size_t>(at[i])]);
            }
            w.EndRecord();
            view.SetMeterPosition(static_cast<int>(++done));
        }
        view.SetMeterPosition(0);
        w.Close();
        rs.reset();
    }
    // The older file of the same name in the place is replaced outright, without a
    // copy in the trash.
    const PlaceCopy copied = CopyToExchangePlace(
        local, place, QStringLiteral("ディスクの容量が足りません！別のディスクに入れ替えて下さい。"),
        fs::Replaced::Dropped);
    return copied == PlaceCopy::Cancelled ? Outcome::Interrupted : Outcome::Done;
}

Outcome ImportGroupRecords(double number, const QString& name, const QString& place, View& view, const QString& into)
{
    view.SetStatus(QStringLiteral("ただ今、「") + name + QStringLiteral("」標準地群調書読込み中・・・"));
    const QString source = ZkGlobal::AddTrailingBackslash(place) + textFileName(number);
    old_layout::Reader reader;
    if (!reader.Open(source)) throw vb::Error(vb::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(source));
    const QString countText = reader.NextTrimmed();
    double countValue = 0;
    if (!ParseNumber(countText, countValue)) vb::raise(vb::err::TypeMismatch);
    // The count drives the read loop and the meter: a value no file can hold is a
    // broken file, refused before anything is touched.
    countValue = std::nearbyint(countValue);
    // The value is already rounded, so 2147483647.4 passes as 2147483647 and -0.4 as 0, while -1
    // is refused. Written as a negated range so that NaN, which fails every comparison, is refused
    // too. The upper limit keeps the casts to long and int in range.
    if (!(countValue >= 0 && countValue <= 2147483647.0)) {
        ui::MsgBox(QStringLiteral("「") + name + QStringLiteral("」の標準地群調書[") + source +
                       QStringLiteral("]の1行目：件数「") + countText +
                       QStringLiteral("」は範囲外のため読み込みません。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return Outcome::Failed;
    }
    const long count = static_cast<long>(countValue);

    // The new records go into a fresh file beside the old one, under a hidden
    // temporary name written down before the file is made: a cut leaves nothing the
    // next start cannot find, and a file of the user's that looks like it is never
    // touched.
    const QString finalPath = into.isEmpty() ? groups::GroupFilePath(DataFileFolder(), number) : into;
    const QString fresh = fs::nameTemporaryFor(fs::resolve(finalPath));
    if (fresh.isEmpty())
        throw vb::Error(vb::err::PathFileAccess,
                        QStringLiteral("[%1]の作業用のファイルを作成できません。").arg(finalPath));
    {
        // The creator's handle ends with this block, before the file is opened again for filling.
        jet::DatabasePtr slot;
        kelst::CreateGroupDatabase(kelst::State().CurrentDataFileNumber, fresh, slot, QFileInfo(finalPath).fileName());
    }
    try {
        dbscope::ScopedDatabase db;
        if (!db.Open(fresh)) throw vb::Error(jet::err::FileNotFound, QStringLiteral("[%1]が開けません。").arg(fresh));
        // Declared between db and rs so that a throw releases the recordset first, then the
        // uncommitted transaction, then the database; the catch block can then delete the file.
        dbscope::Transaction transaction(*db);
        jet::RecordsetPtr rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        const std::vector<int> at = columnsOf(*rs);
        view.SetMeterRange(static_cast<int>(count));
        std::vector<QString> values(10);
        std::vector<vb::Variant> key(5);
        for (long i = 1; i <= count; ++i) {
            for (QString& v : values) v = reader.NextTrimmed();
            key[0] = vb::Variant(number);
            key[1] = vb::Variant(name);
            key[2] = vb::Variant(values[2]);
            key[3] = vb::Variant(old_layout::LeadingNumber(values[3]));
            key[4] = vb::Variant(old_layout::LeadingNumber(values[4]));
            // Seek uses the index set above, with the key parts in its order. A match edits the
            // record stored earlier: if two of five records share a key, four remain, though the
            // loop and meter still run to 5.
            rs->Seek(QStringLiteral("="), key);
            if (rs->NoMatch()) rs->AddNew();
            else rs->Edit();
            for (std::size_t c = 0; c < 10; ++c) {
                if (kColumns[c].text) {
                    rs->SetValue(at[c], vb::Variant(values[c]));
                    continue;
                }
                double v = 0;
                // One unreadable number ends the whole import, with the column named in the error;
                // records already stored in this run go with the temporary file.
                if (!ParseNumber(values[c], v))
                    throw vb::Error(
                        jet::err::TypeConversion,
                        QStringLiteral("データ型変換エラーです。(%1)").arg(QString::fromUtf16(kColumns[c].field)));
                rs->SetValue(at[c], vb::Variant(v));
            }
            rs->Update();
            view.SetMeterPosition(static_cast<int>(i));
        }
        transaction.Commit();
        // Closed inside the try, so an error thrown here still removes the temporary file, and
        // before the swap, so the file is not held open when it is moved.
        rs.reset();
        db.Close();
    } catch (...) {
        // The guards have undone the writes and closed the file.
        jet::RemoveDatabaseFile(fresh);
        view.SetMeterPosition(0);
        throw;
    }
    view.SetMeterPosition(0);
    const QString target = QFileInfo::exists(fs::resolve(finalPath)) ? fs::resolve(finalPath) : finalPath;
    // This step lies outside the try, so a failed swap has to delete the temporary file itself.
    if (!fs::replaceFile(fresh, fs::toNative(target))) {
        jet::RemoveDatabaseFile(fresh);
        throw vb::Error(vb::err::PathFileAccess, QStringLiteral("[%1]を置き換えられません。").arg(finalPath));
    }
    return Outcome::Done;
}

}  // namespace exchange
