/*
 * Keeps the extraction grid's state in a database file with two tables: one row of texts per
 * title, and one row per unlocked grid cell, found by title, field name and condition number. A
 * save replaces a pattern as a whole, deleting the title's rows from both tables before it inserts
 * the new ones. A load is driven by the rows the caller passes in: it looks up each of their cells
 * through the index and never adds grid rows of its own. Only the save makes the file; the load
 * and the listing return at once when it does not exist.
 */
#include "platform/outside_headers.h"

#include "prefecture/print_patterns.h"

#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/table_names.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QApplication>

namespace prefecture {

QString PatternFilePath()
{
    return ZkGlobal::AddTrailingBackslash(kelst::CurrentDataFileFolder()) + kelst::kPrintPatternsName;
}

}  // namespace prefecture

namespace kelst {

namespace {

constexpr kelst::StoredName kMain = schema::kMainTable;
constexpr kelst::StoredName kCells = schema::kSubTable;

// The pattern file is made by its first save; a folder that takes no new file refuses
// it as a save (said, false).
bool createIfMissing(const QString& path)
{
    return MakeIfMissing(path, [&](jet::DatabasePtr& slot) {
        CreatePrintPatternDatabase(State().CurrentDataFileNumber, path, slot, kelst::kPrintPatternsName);
    });
}

// Null comes back as empty text, so a record with an unset field still fills its text member.
QString text(const jet::Recordset& rs, const QString& field) { return DAV_EVI::NullToEmpty(rs.Value(field)).toText(); }

}  // namespace

void DeletePrintPattern(const QString& path, const QString& title)
{
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        // Only the two tables of the pattern file; the title is a bound value.
        db.BeginTrans();
        // Both deletes share one transaction, so no cell rows stay behind without their main row.
        // A title that is not stored matches nothing and leaves both tables as they were.
        for (const kelst::StoredName& table : {kMain, kCells})
            db.Execute(QStringLiteral("DELETE FROM %1 WHERE タイトル = ?").arg(table), {vb::Variant(title)});
        db.CommitTrans();
    });
}

// The main row and the cells are looked up independently: without a main row, texts keeps whatever
// the caller passed in, and the cells are still sought.
void LoadPrintPattern(const QString& path, const QString& title, std::vector<prefecture::PatternRow>& rows,
                      std::optional<prefecture::PatternTexts>& texts)
{
    if (!ZkGlobal::FileExists(path)) return;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto main = db.OpenRecordset(kMain, jet::dbOpenTable);
        main->SetIndex(QStringLiteral("IDX1"));
        main->Seek(QStringLiteral("="), {vb::Variant(title)});
        if (!main->NoMatch())
            texts = prefecture::PatternTexts{
                text(*main, QStringLiteral("タイトル")), text(*main, QStringLiteral("印刷タイトル")),
                text(*main, QStringLiteral("見出し")), text(*main, QStringLiteral("様式名"))};
        auto cells = db.OpenRecordset(kCells, jet::dbOpenTable);
        cells->SetIndex(QStringLiteral("IDX1"));
        for (prefecture::PatternRow& row : rows) {
            // The field name is part of the key, so a row with a blank one has nothing to look up;
            // the save leaves out the same rows.
            if (vb::Trim(row.field).isEmpty()) continue;
            for (int c = 0; c < 10; ++c) {
                prefecture::PatternCell& cell = row.cells[c];
                if (cell.locked) continue;
                // Condition numbers count from 1 and are stored as doubles: c = 0 seeks 1 and c =
                // 9 seeks 10. The save must write the same form, or the seek finds nothing.
                cells->Seek(QStringLiteral("="),
                            {vb::Variant(title), vb::Variant(row.field), vb::Variant(static_cast<double>(c + 1))});
                if (cells->NoMatch()) continue;
                const QString stored = text(*cells, QStringLiteral("内容"));
                cell.text = cell.number ? QString::number(vb::Val(stored)) : stored;
            }
        }
    });
}

std::vector<prefecture::PatternTexts> ListPrintPatterns(const QString& path)
{
    std::vector<prefecture::PatternTexts> list;
    if (!ZkGlobal::FileExists(path)) return list;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMain, jet::dbOpenTable);
        // The walk below follows this index, which is what puts the list in title order.
        rs->SetIndex(QStringLiteral("IDX1"));
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
            const QString title = text(*rs, QStringLiteral("タイトル"));
            if (title == prefecture::kLastPatternTitle) continue;
            list.push_back({title, text(*rs, QStringLiteral("印刷タイトル")), text(*rs, QStringLiteral("見出し")),
                            text(*rs, QStringLiteral("様式名"))});
        }
    });
    return list;
}

bool SavePrintPattern(const QString& path, const prefecture::PatternTexts& texts,
                      const std::vector<prefecture::PatternRow>& rows)
{
    if (!createIfMissing(path)) return false;
    const bool isLast = texts.title == prefecture::kLastPatternTitle;
    bool declined = false;
    // A file that cannot be opened or a write that fails was shown in the fatal-error
    // box and stored nothing: no confirmation follows.
    const bool done = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        {
            // The inner block limits the lookup's recordset to the check, so it is gone before the
            // transaction deletes from the same table.
            auto main = db.OpenRecordset(kMain, jet::dbOpenTable);
            main->SetIndex(QStringLiteral("IDX1"));
            main->Seek(QStringLiteral("="), {vb::Variant(texts.title)});
            if (!main->NoMatch()) {
                QApplication::beep();
                if (!isLast &&
                    ui::MsgBox(QStringLiteral("すでに同じタイトルのデータが存在します！更新しても良いですか？"),
                               ui::vbYesNo | ui::vbQuestion) != ui::vbYes) {
                    // The return leaves only the lambda, so the flag has to carry the refusal out
                    // to the final test. It happens before the transaction starts, so there is
                    // nothing to undo.
                    declined = true;
                    return;
                }
            }
        }
        // The old rows of the title go and the new ones come in one transaction.
        dbscope::Transaction transaction(db);
        // This also runs for a title that is not stored yet, where it simply deletes nothing.
        for (const kelst::StoredName& table : {kMain, kCells})
            db.Execute(QStringLiteral("DELETE FROM %1 WHERE タイトル = ?").arg(table), {vb::Variant(texts.title)});
        auto main = db.OpenRecordset(kMain, jet::dbOpenTable);
        main->AddNew();
        main->SetValue(QStringLiteral("タイトル"), texts.title);
        main->SetValue(QStringLiteral("印刷タイトル"), texts.printTitle);
        main->SetValue(QStringLiteral("見出し"), texts.heading);
        main->SetValue(QStringLiteral("様式名"), texts.styleName);
        main->Update();
        auto cells = db.OpenRecordset(kCells, jet::dbOpenTable);
        for (const prefecture::PatternRow& row : rows) {
            if (vb::Trim(row.field).isEmpty()) continue;
            for (int c = 0; c < 10; ++c) {
                // A locked cell gets no row, which is why a later load leaves that cell alone. An
                // unlocked empty cell does get one, so loading the pattern overwrites what the
                // grid held there.
                if (row.cells[c].locked) continue;
                cells->AddNew();
                cells->SetValue(QStringLiteral("タイトル"), texts.title);
                cells->SetValue(QStringLiteral("項目名"), row.field);
                cells->SetValue(QStringLiteral("列番号"), static_cast<double>(c + 1));
                cells->SetValue(QStringLiteral("内容"), row.cells[c].text);
                cells->Update();
            }
        }
        // Reached only when both deletes and all the inserts have gone through; until then the new
        // pattern is not final.
        transaction.Commit();
    });
    if (!done || declined) return false;
    if (!isLast) ui::MsgBox(QStringLiteral("登録しました！"), ui::vbInformation);
    return true;
}

}  // namespace kelst
