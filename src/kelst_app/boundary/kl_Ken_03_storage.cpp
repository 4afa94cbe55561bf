// The boundary price list (市町村境界付近の価格調整一覧表), one class in three files:
//   kl_Ken_03.cpp          building the window, opening, the grid set-up and its cells,
//                          the commands and closing
//   kl_Ken_03_storage.cpp  loading and saving the boundary pairs, the site details of a row
//   kl_Ken_03_rows.cpp     grid events, the pick lists, inserting, deleting and sorting rows

#include "platform/outside_headers.h"

#include "boundary/kl_Ken_03.h"

#include "boundary/boundary_pairs.h"
#include "boundary/boundary_sites.h"
#include "boundary/kl_ken_03_fd.h"
#include "boundary/kl_prn_Ken_03.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/form_utilities.h"
#include "common/grid_helpers.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/settings_files.h"
#include "common/value_conversion.h"
#include "grid/ClaSpread.h"
#include "grid/FrmSort.h"
#include "grid/title_sort.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "kit/kelst_shell_utilities.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/code_lists.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/text/cp932.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/prefecture_build.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>

#include <algorithm>
#include <utility>

namespace {

// The detail panel: field index → grid column.
constexpr int kPanelColumns[10] = {10, 22, 29, 41, 53, 55, 54, 56, 30, 42};

}  // namespace

// --- storage ----------------------------------------------------------------------

void kl_Ken_03::CSCmdBtn1_Click()
{
    List1->hide();
    // Nothing is called up for a number its master does not hold (said, the field
    // kept as typed for the user to put right).
    if (!kelst::SettleFields(this)) return;
    if (SaveBoundaryPairs(true)) LoadBoundaryPairs(true);
}

void kl_Ken_03::LoadBoundaryPairs(bool ask)
{
    // With a municipality on show, the call is asked before anything goes: declined, the
    // municipality shown stays, with its rows as stored (its edits were saved or thrown
    // away by the question before), and the fields name it again.
    if (ask && ShownMunicipalityNumber != 0 && !ImText1_0->text().isEmpty()) {
        if (ui::MsgBox(ImText1_0->text() + QStringLiteral("のﾃﾞｰﾀを呼び出しても良いですか？"),
                       ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            municipalityField_->SetPair(ShownMunicipalityNumber, ShownMunicipalityName);
        ask = false;
    }
    vaSpread1->SetMaxRows(0);
    bool confirmed = true;
    if (ImText1_0->text().isEmpty()) {
        ClearMunicipality();
        confirmed = false;
    } else if (ask) {
        confirmed = ui::MsgBox(ImText1_0->text() + QStringLiteral("のﾃﾞｰﾀを呼び出しても良いですか？"),
                               ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
    }
    if (confirmed) {
        const QString path = boundary::BoundaryFilePath();
        ShownMunicipalityNumber = vb::Val(ImNumber1_0->text());
        ShownMunicipalityName = ImText1_0->text();
        std::vector<boundary::PairRecord> pairs;
        try {
            boundary::PrepareBoundaryFile(path);
        } catch (const vb::Error&) {
            // A file that could not be brought up to date is read as it is; one that
            // could not be made (a folder that takes no new file) holds no pairs.
        }
        if (ZkGlobal::FileExists(path))
            DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
                pairs = boundary::LoadPairs(db, BoundaryPrefectureCode, ShownMunicipalityNumber);
            });
        vaSpread1->SetReDraw(false);
        filling_ = true;
        vaSpread1->SetMaxRows(static_cast<int>(pairs.size()));
        int r = 0;
        for (const boundary::PairRecord& p : pairs) {
            ++r;
            auto nonZero = [](double v) { return v != 0 ? vb::Variant(v) : vb::Variant(); };
            auto numberOrEmpty = [](const vb::Variant& v) {
                const double d = vb::CDbl(DAV_EVI::NullToNumber(v));
                return v.isNull() ? vb::Variant() : vb::Variant(d);
            };
            vaSpread1->SetText(5, r, vb::Variant(p.municipalityA));
            vaSpread1->SetText(6, r, vb::Variant(p.municipalityNameA));
            vaSpread1->SetText(7, r, vb::Variant(p.siteA));
            vaSpread1->SetText(8, r, nonZero(p.site1A));
            vaSpread1->SetText(9, r, nonZero(p.site2A));
            vaSpread1->SetText(17, r, numberOrEmpty(p.municipalityB));
            vaSpread1->SetText(18, r, vb::Variant(boundary::VariantToText(p.municipalityNameB)));
            vaSpread1->SetText(19, r, vb::Variant(boundary::VariantToText(p.siteB)));
            vaSpread1->SetText(20, r, nonZero(vb::CDbl(DAV_EVI::NullToNumber(p.site1B))));
            vaSpread1->SetText(21, r, nonZero(vb::CDbl(DAV_EVI::NullToNumber(p.site2B))));
            vaSpread1->SetText(28, r, vb::Variant(boundary::VariantToText(p.remark)));
            vaSpread1->SetText(3, r, vb::Variant(QStringLiteral("0")));
        }
        // Each row shows the site A it stands for, as every reader takes it: a stored row
        // continuing the one above (site A empty) names that row's site, and is stored so
        // at the next save. Nothing is changed by it: the window asks nothing on leaving.
        holdContinuedSites(0, false);
        filling_ = false;
        for (int row = 1; row <= r; ++row) {
            FetchSiteDetails(row, SideA);
            FetchSiteDetails(row, SideB);
            ComputeRowRatios(row);
        }
        setCopyButtons(1, false);
        vaSpread1->SetReDraw(true);
        LblShi->setText(QStringLiteral("　現在表示中の市町村：　コード ") +
                        DAV_EVI::NumberText(ShownMunicipalityNumber) + QStringLiteral("　市町村名 ") +
                        ShownMunicipalityName);
        showMunicipality();
        vaSpread1->setFocus();
    } else {
        showMessagePanel();
        LblShi->clear();
    }
    AppendEntryRow();
    BoundaryDirty = 0;
}

bool kl_Ken_03::SaveBoundaryPairs(bool ask)
{
    if (BoundaryDirty == 0 || ShownMunicipalityNumber == 0) {
        BoundaryDirty = 0;
        return true;
    }
    const auto write = [this] {
        // No pair is written with a partner its master does not hold or beside a name
        // that is not its own: said, and the user taken to it. The pairs are the shown
        // municipality's: a number typed since in its field is no part of the save.
        if (!kl_mst::SettleFieldsButKey(this, municipalityField_)) return false;
        std::vector<boundary::PairRecord> rows;
        for (int r = 1; r < vaSpread1->MaxRows(); ++r) {
            boundary::PairRecord p;
            vb::Variant v;
            auto raw = [&](int c) {
                vaSpread1->GetText(c, r, v);
                return v;
            };
            p.mark = vb::Variant(number(3, r));
            // Side A belongs to the shown municipality, whatever the number field holds now.
            p.municipalityA = ShownMunicipalityNumber;
            p.municipalityNameA = cell(6, r);
            p.siteA = cell(7, r);
            p.site1A = number(8, r);
            p.site2A = number(9, r);
            p.namesNoSite = namesNoSite(r);
            // An empty cell of side B or of the remark is stored without a value.
            auto blank = [&](int c) { return cell(c, r).isEmpty(); };
            p.municipalityB = blank(17) ? vb::Variant() : vb::Variant(number(17, r));
            p.municipalityNameB = blank(18) ? vb::Variant() : raw(18);
            p.siteB = blank(19) ? vb::Variant() : raw(19);
            p.site1B = blank(20) ? vb::Variant() : vb::Variant(number(20, r));
            p.site2B = blank(21) ? vb::Variant() : vb::Variant(number(21, r));
            p.remark = blank(28) ? vb::Variant() : raw(28);
            rows.push_back(std::move(p));
        }
        const QString path = boundary::BoundaryFilePath();
        try {
            boundary::PrepareBoundaryFile(path);
        } catch (const vb::Error& e) {
            ZkGlobal::ShowFatalError(e);
            return false;
        }
        return DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
            boundary::SavePairs(db, BoundaryPrefectureCode, BoundaryPrefectureName, ShownMunicipalityNumber,
                                std::move(rows));
        });
    };
    // Asked: はい saves, いいえ throws the edits away, キャンセル goes back to them (while
    // the program ends the user asked to end it: はい or いいえ); a file that cannot be
    // written never holds the user (app::SaveOrLeaveUnsaved).
    if (ask ? !app::AskToSaveBeforeLeaving(ShownMunicipalityName + QStringLiteral("のﾃﾞｰﾀを保存しますか？"), write)
            : !write())
        return false;
    BoundaryDirty = 0;
    return true;
}

// --- site details -----------------------------------------------------------------

void kl_Ken_03::FetchSiteDetails(int row, Side side)
{
    const QString path = boundary::PrefectureFilePath(BoundaryPrefectureName);
    if (!ZkGlobal::FileExists(path)) {
        ui::MsgBox(QStringLiteral("対象のファイルが存在しません！"), ui::vbExclamation);
        return;
    }
    // The shown municipality is side A's, not the number being typed in the field.
    const double municipality = side == SideA ? ShownMunicipalityNumber : number(17, row);
    const QString name = side == SideA ? ShownMunicipalityName : cell(18, row);
    const int key = side == SideA ? 7 : 19;
    std::optional<boundary::SiteDetails> site;
    const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        site = boundary::FindSite(db, {municipality, name, cell(key, row), number(key + 1, row), number(key + 2, row)});
    });
    if (!read) return;
    const bool wasFilling = filling_;
    filling_ = true;
    const std::vector<int> cleared =
        side == SideA ? std::vector<int>{10, 11, 12, 13, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 53, 54}
                      : std::vector<int>{22, 23, 24, 25, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 55, 56};
    for (int c : cleared) vaSpread1->SetText(c, row, vb::Variant(QString()));
    if (side == SideA) {
        if (!site) vaSpread1->SetText(5, row, vb::Variant(ShownMunicipalityNumber));
        vaSpread1->SetText(6, row, vb::Variant(ShownMunicipalityName));
    }
    if (site) {
        const int base = side == SideA ? 10 : 22;
        const int detail = side == SideA ? 29 : 41;
        const int staff = side == SideA ? 53 : 55;
        auto nonZero = [](double v) { return v != 0 ? vb::Variant(v) : vb::Variant(QString()); };
        vaSpread1->SetText(base, row, vb::Variant(site->location));
        vaSpread1->SetText(base + 1, row, nonZero(site->current));
        vaSpread1->SetText(base + 2, row, nonZero(site->previous));
        setRateCell(
            base + 3, row,
            boundary::FormatChangeRate(boundary::WholePrice(site->current), boundary::WholePrice(site->previous)));
        vaSpread1->SetText(detail, row, vb::Variant(site->useClass));
        vaSpread1->SetText(detail + 1, row, vb::Variant(site->taxUseClass));
        vaSpread1->SetText(detail + 2, row, nonZero(site->area));
        vaSpread1->SetText(detail + 3, row, vb::Variant(site->shape));
        vaSpread1->SetText(detail + 4, row, nonZero(site->roadWidth));
        vaSpread1->SetText(detail + 5, row, vb::Variant(site->roadKind));
        vaSpread1->SetText(detail + 6, row, vb::Variant(site->currentUse));
        vaSpread1->SetText(detail + 7, row, vb::Variant(site->structure));
        vaSpread1->SetText(detail + 11, row, vb::Variant(site->fire));
        vaSpread1->SetText(staff, row, vb::Variant(site->subcommittee));
        vaSpread1->SetText(staff + 1, row, vb::Variant(site->appraiser));
    }
    filling_ = wasFilling;
    ShowDetailPanel(row);
}

void kl_Ken_03::ComputeRowRatios(int row)
{
    const bool wasFilling = filling_;
    filling_ = true;
    const std::pair<int, std::pair<int, int>> targets[] = {{26, {11, 23}}, {27, {12, 24}}};
    for (const auto& [target, cols] : targets) {
        const vb::Variant q = boundary::Ratio(number(cols.first, row), number(cols.second, row));
        vaSpread1->SetText(target, row, q.isEmpty() ? vb::Variant(QString()) : q);
    }
    filling_ = wasFilling;
}

void kl_Ken_03::ShowDetailPanel(int row)
{
    for (size_t i = 0; i < imTxt.size(); ++i)
        imTxt[i]->setText(row >= 1 && row <= vaSpread1->MaxRows() ? cell(kPanelColumns[i], row) : QString());
}

void kl_Ken_03::ShowRowStatus(int row)
{
    if (row < 1 || row > vaSpread1->MaxRows()) return;
    auto part = [&](int col) {
        const double v = number(col, row);
        return v == 0 ? QString() : DAV_EVI::NumberText(v);
    };
    QString site = cell(7, row) + part(8);
    const QString second = part(9);
    SBar->showMessage(QStringLiteral("【") + site + u'-' + second + QStringLiteral("】 ") + cell(10, row));
    const bool entry = row == vaSpread1->MaxRows();
    LblLineCount->setText(QStringLiteral("表示件数：") + (entry ? QString() : QString::number(row)) +
                          QStringLiteral(" ／　") + QString::number(vaSpread1->MaxRows() - 1));
}

QString kl_Ken_03::LookupMunicipalityName(double code) const
{
    return kl_mst::LookupCodeName(kl_mst::CodeMasterPath(3, static_cast<std::int32_t>(BoundaryPrefectureCode)), code,
                                  QStringLiteral("IDX2"));
}
