/*
 * Answers two questions of a code master: the name behind one key, found by an index seek, and the
 * whole list, read in index order into a list box. Each call opens the master for itself and
 * leaves its outcome in shared state as well, the look-up in State() and the fill in PickList().
 */
#include "platform/outside_headers.h"

#include "data/table_names.h"
#include "masters/code_lists.h"
#include "masters/kl_mst.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"

#include <QListWidget>

namespace kl_mst {

QString LookupCodeName(const QString& path, double key, const QString& indexName)
{
    auto& st = kelst::State();
    // Cleared ahead of the early returns, so a failed look-up cannot leave the code and name of
    // the one before.
    st.LookupCode = vb::Variant(0.0);
    st.LookupName = vb::Variant(QString());
    if (!ZkGlobal::FileExists(path)) return QString();
    dbscope::ScopedDatabase db;
    if (!db.Open(path)) return QString();
    QString answer;
    auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
    rs->SetIndex(indexName);
    rs->Seek(QStringLiteral("="), {vb::Variant(key)});
    if (!rs->NoMatch()) {
        const QString name = vb::Trim(vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1")))));
        if (!name.isEmpty()) {
            answer = name;
            // The code is read from the row and not taken from key, which on "IDX1" is a row
            // number: key 3 gives the code stored in row 3.
            st.LookupCode = vb::Variant(vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード")))));
            st.LookupName = vb::Variant(name);
        }
    }
    return answer;
}

void FillCodeList(QListWidget* list, const QString& path)
{
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation | ui::vbOKOnly);
        list->hide();
        return;
    }
    list->clear();
    {
        dbscope::ScopedDatabase db;
        // By now the list is already empty, and this return leaves the pick list state as it was.
        if (!db.Open(path)) return;
        auto rs = db->OpenRecordset(schema::kMainTable, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        if (rs->RecordCount() > 0) rs->MoveFirst();
        // Rows in 行番号 order (gaps skipped); the list ends at the first empty name.
        while (!rs->IsEOF()) {
            if (vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号")))) < 1) {
                rs->MoveNext();
                continue;
            }
            const QString name = vb::CStr(DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))));
            if (vb::Trim(name).isEmpty()) break;
            const double code = vb::CDbl(DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード"))));
            // Code 13 becomes "   13"; right(5) keeps only the last five characters.
            const QString number = (QStringLiteral("     ") + vb::CStr(vb::Variant(code))).right(5);
            list->addItem(number + u'|' + name);
            rs->MoveNext();
        }
    }
    // A code list carries no number master for the pick list to refill from.
    PickListState& state = PickList();
    state.PickListKind = 0;
    state.PickListMasterPath.clear();
    state.PickListMasterNumber = QStringLiteral("0");
}

}  // namespace kl_mst
