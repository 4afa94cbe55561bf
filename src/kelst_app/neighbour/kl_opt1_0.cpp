/*
 * Fills a modal list with the comparison lines read from the data folder and copies the marked
 * ones into the owner window's pair grid. Open builds the dialog, runs Kensaku and shows the list
 * if that returns true. Marked rows go back through the owner's AppendPairLines, and the state
 * behind Opt1Municipality is then flagged as changed. Both grids get their columns from
 * SetupPairColumns, so a column number means the same in each.
 */
#include "platform/outside_headers.h"

#include "neighbour/kl_opt1_0.h"

#include "common/data_file_folder.h"
#include "common/dialog_kit.h"
#include "common/runtime_state.h"
#include "kit/field_guard.h"
#include "masters/code_field.h"
#include "neighbour/kl_opt1.h"
#include "neighbour/list_grids.h"
#include "neighbour/side_tables.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

kl_opt1_0::kl_opt1_0(kl_opt1* owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("kl_opt1_0"));
    setWindowTitle(QStringLiteral("比較検討標準宅地一覧表"));
    resize(app::TwipsToPixels(19000), app::TwipsToPixels(9000));
    auto* layout = new QVBoxLayout(this);
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    SetupPairColumns(*vaSpread1);
    // The partner's code as in the pair grid: one typed is named, or said when its master
    // does not hold it, with the name the user types kept.
    new kl_mst::CodeColumn(kl_mst::CodeKind::Municipality, &kl_opt1::PartnerMaster, vaSpread1, 12, 13,
                           kl_mst::CodeColumn::Mode::SayOnly);
    layout->addWidget(vaSpread1, 1);
    auto* buttons = new QHBoxLayout;
    const char16_t* captions[] = {u"全ON", u"全OFF", u"取り込み", u"閉じる"};
    for (int i = 0; i < 4; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        if (i == 3) kelst::SetLeavingButton(CSCmdBtn1[i]);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
        buttons->addWidget(CSCmdBtn1[i]);
        if (i == 1) buttons->addStretch();
    }
    layout->addLayout(buttons);
}

kl_opt1_0::~kl_opt1_0() = default;

void kl_opt1_0::Open(kl_opt1* owner)
{
    // A local object: the list lives until ShowModal returns, so the grid and its marks start
    // afresh at each opening.
    kl_opt1_0 list(owner);
    if (!list.Kensaku()) return;
    ui::ShowModal(&list);
}

bool kl_opt1_0::Kensaku()
{
    // With no number entered there is nothing to search for, yet the result is true: the list
    // still opens, without rows.
    if (owner_->EnteredMunicipalityNumber() == 0) {
        ui::MsgBox(QStringLiteral("市区町村番号を入力して下さい。"), ui::vbExclamation);
        return true;
    }
    if (!owner_->CheckShownMunicipality()) return false;
    vaSpread1->SetMaxRows(0);
    const Opt1MunicipalityState& m = Opt1Municipality();
    const auto lines =
        neighbour::ComparisonLines(kelst::CurrentDataFileFolder(), m.number, m.name,
                                   owner_->EnteredMunicipalityNumber(), owner_->EnteredMunicipalityName());
    if (!lines) {
        ui::MsgBox(QStringLiteral("データが存在しません！"), ui::vbExclamation);
        return false;
    }
    if (lines->empty()) {
        ui::MsgBox(QStringLiteral("対象データが存在しませんでした。"), ui::vbExclamation);
        return false;
    }
    vaSpread1->SetReDraw(false);
    vaSpread1->SetMaxRows(static_cast<int>(lines->size()));
    int r = 0;
    // Slot 0 of a PairLine is unused so that its index equals the grid column; the copy therefore
    // starts at slot 1.
    for (const neighbour::PairLine& line : *lines)
        vaSpread1->SetRowValues(++r, std::vector<vb::Variant>(line.begin() + 1, line.end()));
    vaSpread1->SetReDraw(true);
    return true;
}

void kl_opt1_0::CSCmdBtn1_Click(int index)
{
    if (index == 0 || index == 1) {
        neighbour::MarkAll(*vaSpread1, index == 0);
    } else if (index == 2) {
        std::vector<neighbour::PairLine> lines;
        for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
            // Column 1 is the mark. It selects the row but is not copied, so slot 1 of the new
            // line stays Empty.
            if (neighbour::CellText(*vaSpread1, 1, r) != u"1") continue;
            neighbour::PairLine& line = lines.emplace_back();
            for (int c = 2; c <= neighbour::kPairColumns; ++c) {
                const QString t = neighbour::CellText(*vaSpread1, c, r);
                const bool numberPart = c == 3 || c == 4 || c == 15 || c == 16;
                const double n = neighbour::CellNumber(vb::Variant(t));
                // A zero in these four columns means no number: the slot stays Empty and
                // AppendPairLines leaves the cell blank instead of showing 0.
                if (numberPart && n == 0) continue;
                // PairFields starts at column 2, hence c - 2: column 2 is field 0, column 21 is
                // field 19. A blank number cell is passed on as empty text, not as 0.
                const bool isNumber = neighbour::PairFields()[static_cast<std::size_t>(c - 2)].number;
                line[static_cast<std::size_t>(c)] = isNumber && !t.isEmpty() ? vb::Variant(n) : vb::Variant(t);
            }
        }
        owner_->AppendPairLines(lines);
        Opt1Municipality().changed = 1;
    } else if (index == 3) {
        hide();
    }
}
