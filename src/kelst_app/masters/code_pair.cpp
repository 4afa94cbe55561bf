/*
 * Checks codes and the names beside them against master files, and words the boxes for those that
 * do not match. MasterNameOf answers in three ways that its callers tell apart: no value without a
 * master, an empty name for a code not held, else the name. Typed and remembered codes take that
 * name over, while CodePairAgrees compares it with the name shown. For a municipality the master
 * lacks, MunicipalityKeyAgrees first tries the name stored in the open data file, which
 * MostStoredName finds by counting rows.
 */
#include "platform/outside_headers.h"

#include "masters/code_pair.h"

#include "masters/code_lists.h"
#include "masters/kl_mst.h"

#include "common/data_file_folder.h"
#include "common/municipality_files.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "platform/jet/jet.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

#include <QLineEdit>
#include <QStringList>

#include <utility>
#include <vector>

namespace kl_mst {

namespace {

// The words the code manager's own kinds use.
QString KindWord(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Prefecture: return QStringLiteral("県");
    case CodeKind::Era: return QStringLiteral("和暦");
    case CodeKind::Appraiser: return QStringLiteral("鑑定評価員");
    case CodeKind::Block: return QStringLiteral("ブロック");
    case CodeKind::Municipality: break;
    }
    return QStringLiteral("市区町村");
}

QString CodeWord(CodeKind kind) { return KindWord(kind) + QStringLiteral("コード"); }

QString MasterWord(CodeKind kind) { return KindWord(kind) + QStringLiteral("マスタ"); }

QString shownCode(double code) { return vb::Variant(code).toText(); }

QString NotHeldText(const QString& codeWord, const QString& masterWord, double code)
{
    return codeWord + QStringLiteral("「") + shownCode(code) + QStringLiteral("」は") + masterWord +
           QStringLiteral("に登録されていません。");
}

// The name the master gives (found; none without the master) against the name shown.
bool PairAgrees(const QString& codeWord, const QString& masterWord, const std::optional<QString>& found, double code,
                const QString& name)
{
    // Tested first because found is dereferenced from here on; code 0 or a missing master counts
    // as agreement.
    if (code == 0 || !found) return true;
    // Must come before the comparison: a blank name beside an unknown code would otherwise equal
    // the empty answer and pass.
    if (found->isEmpty()) {
        ui::MsgBox(NotHeldText(codeWord, masterWord, code) + QStringLiteral("\r\n処理を中止しました。"),
                   ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    if (*found == vb::Trim(name)) return true;
    ui::MsgBox(codeWord + QStringLiteral("「") + shownCode(code) + QStringLiteral("」と名称「") + vb::Trim(name) +
                   QStringLiteral("」が") + masterWord + QStringLiteral("と一致しません（") + masterWord +
                   QStringLiteral("の名称は「") + *found + QStringLiteral("」）。\r\n処理を中止しました。"),
               ui::vbExclamation | ui::vbOKOnly);
    return false;
}

}  // namespace

std::optional<QString> MasterNameOf(const QString& master, double code)
{
    // A missing master gives no value rather than an empty name, since callers let the first stand
    // and treat the second as an unknown code.
    if (master.isEmpty() || !ZkGlobal::FileExists(master)) return std::nullopt;
    return LookupCodeName(master, code, QStringLiteral("IDX2"));
}

QString UnknownCodeText(CodeKind kind, double code) { return NotHeldText(CodeWord(kind), MasterWord(kind), code); }

void SayUnknownCode(CodeKind kind, double code)
{
    ui::MsgBox(UnknownCodeText(kind, code), ui::vbExclamation | ui::vbOKOnly);
}

TakenCode TakeTypedCode(const QString& master, double code, QLineEdit* name)
{
    // Code 0 is settled before the master is asked, so the name is cleared even when the master is
    // missing.
    if (code == 0) {
        name->clear();
        return TakenCode::Empty;
    }
    const std::optional<QString> found = MasterNameOf(master, code);
    if (!found) return TakenCode::NoMaster;
    // An unknown code writes its empty answer too, so the name of the code typed before does not
    // stay beside it.
    name->setText(*found);
    return found->isEmpty() ? TakenCode::Unknown : TakenCode::Named;
}

bool CodePairAgrees(CodeKind kind, const QString& master, double code, const QString& name)
{
    // PairAgrees passes 0 as well; returning here spares the master look-up made for its
    // arguments.
    if (code == 0) return true;
    return PairAgrees(CodeWord(kind), MasterWord(kind), MasterNameOf(master, code), code, name);
}

QString UnknownNumberText(const QString& item, double number)
{
    return NotHeldText(item + QStringLiteral("№"), item + QStringLiteral("マスタ"), number);
}

void SayUnknownNumber(const QString& item, double number)
{
    ui::MsgBox(UnknownNumberText(item, number), ui::vbExclamation | ui::vbOKOnly);
}

bool NumberHeld(const QString& item, const QString& master, double number)
{
    if (number == 0 || master.isEmpty() || !ZkGlobal::FileExists(master)) return true;
    if (!LookupNumberMasterItem(master, number).isEmpty()) return true;
    ui::MsgBox(UnknownNumberText(item, number) + QStringLiteral("\r\n処理を中止しました。"),
               ui::vbExclamation | ui::vbOKOnly);
    return false;
}

void CheckRememberedCode(CodeKind kind, const QString& master, double code,
                         const std::function<void(const QString&)>& showName)
{
    if (code == 0) return;
    const std::optional<QString> name = MasterNameOf(master, code);
    if (!name) return;
    // Runs before the box, so the name is already emptied when the message shows. Code 0 and a
    // missing master return earlier and leave the remembered name alone.
    showName(*name);
    if (name->isEmpty()) SayUnknownCode(kind, code);
}

void CheckRememberedCode(CodeKind kind, const QString& master, double code, QLineEdit* name)
{
    // The lambda fits only the overload taking a function, so this call does not come back to
    // itself.
    CheckRememberedCode(kind, master, code, [name](const QString& text) { name->setText(text); });
}

namespace {

// The name most rows of the file's main table carry where each field given holds its
// value; "" for none, and for a file missing or that cannot be read.
QString MostStoredName(const QString& path, const QString& nameField,
                       const std::vector<std::pair<QString, vb::Variant>>& where)
{
    if (!ZkGlobal::FileExists(path)) return QString();
    QString best;
    long most = 0;
    try {
        // Shared and read only: the window that shows the rows may hold the file open.
        jet::DatabasePtr db = jet::OpenDatabase(path, false, true);
        if (!db || !db->HasTable(schema::kMainTable)) return QString();
        QStringList conditions;
        std::vector<vb::Variant> values;
        // Fields and values are added in the same order, so each ? meets its own value: two pairs
        // give [a] = ? AND [b] = ?. The caller must pass at least one pair, or WHERE would stand
        // empty.
        for (const auto& [field, value] : where) {
            conditions << QStringLiteral("[%1] = ?").arg(field);
            values.push_back(value);
        }
        auto rs = db->OpenRecordset(QStringLiteral("SELECT [%1], COUNT(*) FROM %2 WHERE %3 GROUP BY [%1]")
                                        .arg(nameField, schema::kMainTable, conditions.join(QStringLiteral(" AND "))),
                                    jet::dbOpenSnapshot, values);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString name = vb::Trim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(0))));
            const long n = static_cast<long>(vb::Val(rs->Value(1).toText()));
            // Blank names never win, however many rows carry them: counts of 10 blank, 3 for A and
            // 5 for B give B. On a tie the name read first stays.
            if (!name.isEmpty() && n > most) {
                most = n;
                best = name;
            }
        }
        rs.reset();
        db->Close();
    } catch (const vb::Error&) {
        // A file that cannot be read names nothing here; the window that reads it says why.
        return QString();
    }
    return best;
}

}  // namespace

QString StoredMunicipalityName(double number)
{
    if (number == 0 || kelst::State().CurrentDataFileNumber == 0) return QString();
    const QString folder = kelst::CurrentDataFileFolder();
    // Memo prices are asked only when the site records give no name, so the counts of the two
    // files are never added together.
    for (const kelst::MunicipalityFileKind kind : {kelst::SiteRecordFile, kelst::MemoPriceFile}) {
        const QString name = MostStoredName(kelst::FindMunicipalityFile(folder, number, kind),
                                            QStringLiteral("市区町村"), {{QStringLiteral("市区町村№"), number}});
        if (!name.isEmpty()) return name;
    }
    return QString();
}

// The prefecture narrows the rows only when both its field and its function are set; otherwise the
// number alone selects them. An unset path function gives "" before it could be called.
QString StoredMunicipalityNameIn(const OwnRowsFile& file, double number)
{
    if (number == 0 || kelst::State().CurrentDataFileNumber == 0 || !file.path) return QString();
    // Built whole rather than grown: GCC 12's optimiser warns falsely about a growing
    // vector of variants.
    const std::vector<std::pair<QString, vb::Variant>> where =
        !file.prefectureField.isEmpty() && file.prefecture
            ? std::vector<std::pair<QString, vb::Variant>>{{file.numberField, vb::Variant(number)},
                                                           {file.prefectureField, vb::Variant(file.prefecture())}}
            : std::vector<std::pair<QString, vb::Variant>>{{file.numberField, vb::Variant(number)}};
    return MostStoredName(file.path(number), file.nameField, where);
}

std::function<QString(double)> StoredMunicipalityNames(OwnRowsFile own)
{
    // The closure owns the file description and looks up anew on each call, so it follows the data
    // file open at that time.
    return [own = std::move(own)](double number) {
        const QString name = StoredMunicipalityNameIn(own, number);
        return name.isEmpty() ? StoredMunicipalityName(number) : name;
    };
}

bool MunicipalityKeyAgrees(const QString& master, double number, const QString& name,
                           const std::function<QString(double)>& storedName)
{
    if (number != 0) {
        const std::optional<QString> found = MasterNameOf(master, number);
        if (found && found->isEmpty()) {
            const QString stored = storedName ? storedName(number) : StoredMunicipalityName(number);
            // An empty stored name must not match a blank field. With 216 gone from the master and
            // its rows storing A, A passes without a box, while B goes on to the check below and
            // is refused.
            if (!stored.isEmpty() && stored == vb::Trim(name)) return true;
        }
    }
    return CodePairAgrees(CodeKind::Municipality, master, number, name);
}

}  // namespace kl_mst
