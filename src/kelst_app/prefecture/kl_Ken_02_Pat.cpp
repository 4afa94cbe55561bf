/*
 * Shows the saved print patterns in a grid with a check mark column, and saves, recalls or deletes
 * them in the file named by prefecture::PatternFilePath(). Open builds the window on the stack and
 * Disp lists the patterns and picks the buttons for the mode. A double click copies a listed row
 * into the text boxes, and the boxes are what Command1_Click and finishWithTexts work from. The
 * condition cells travel between the file and the kl_Ken_02_Select window through PatternRows and
 * SetPatternRows, while the four texts go into the list window's Labels. Both happen only after
 * the user has answered yes; the other ways out change neither.
 */
#include "platform/outside_headers.h"

#include "prefecture/kl_Ken_02_Pat.h"

#include "common/data_file_folder.h"
#include "common/grid_text.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "data/database_creators.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "prefecture/kl_Ken_02.h"
#include "prefecture/kl_Ken_02_Select.h"
#include "prefecture/print_patterns.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

kl_Ken_02_Pat::kl_Ken_02_Pat(kl_Ken_02_Select& conditions, QWidget* parent)
    : QDialog(parent), conditions_(conditions), kit_(this, 2, app::DialogKit::Place::NotKept)
{
    setObjectName(QStringLiteral("kl_Ken_02_Pat"));
    setWindowTitle(QStringLiteral("パターン登録"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    kelst::AddToolbar(
        this,
        kelst::SetApart({{u"戻る", u"ID_戻る"}, {u"全On", u"ID_全On"}, {u"全Off", u"ID_全Off"}, {u"削除", u"ID_削除"}}),
        [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(5);
    vaSpread1->SetMaxRows(0);
    // Columns count from 1 and these arrays from 0, hence c - 1 below. Column 1 is the only one
    // left unlocked, so the texts of a pattern can be changed only through the boxes under the
    // grid.
    const char16_t* headers[] = {u"印", u"保存名", u"印刷タイトル", u"印刷見出し", u"様式"};
    const double widths[] = {3, 18, 24, 24, 8};
    for (int c = 1; c <= 5; ++c) {
        vaSpread1->SetHeaderText(c, 0, QString::fromUtf16(headers[c - 1]));
        vaSpread1->SetColWidth(c, widths[c - 1]);
        vaSpread1->SetCol(c);
        // Row -1 addresses the whole column. The grid has no rows yet, so the format has to belong
        // to the column for the rows ListPatterns adds later.
        vaSpread1->SetRow(-1);
        vaSpread1->SetCellType(c == 1 ? grid::kTypeCheck : grid::kTypeEdit);
        if (c == 1) vaSpread1->SetTypeCenter(true);
        vaSpread1->SetLock(c != 1);
    }
    layout->addWidget(vaSpread1, 1);
    // The boxes are created further down; the lambda reaches them through this when a double click
    // comes, by which time the constructor has ended. Row 0 is the header and is ignored.
    connect(vaSpread1, &grid::SpreadGrid::DblClick, this, [this](int, int row) {
        if (row < 1 || row > vaSpread1->MaxRows()) return;
        auto text = [&](int col) { return kelst::CellText(*vaSpread1, col, row); };
        ImText1[0]->setText(text(2));
        ImText1[1]->setText(text(3));
        ImText1[2]->setText(text(4));
        Combo1_0->setCurrentText(text(5));
    });

    auto* frame = new QGroupBox(QStringLiteral("タイトル名"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QFormLayout(frame);
    const char16_t* labels[] = {u"保存名", u"印刷タイトル", u"印刷見出し"};
    for (int i = 0; i < 3; ++i) {
        ImText1[i] = new QLineEdit(frame);
        ImText1[i]->setObjectName(QStringLiteral("ImText1_%1").arg(i));
        // The pattern file keeps texts of up to 255 characters.
        ImText1[i]->setMaxLength(255);
        form->addRow(QString::fromUtf16(labels[i]), ImText1[i]);
    }
    Combo1_0 = new QComboBox(frame);
    Combo1_0->setObjectName(QStringLiteral("Combo1_0"));
    // Editable, so a style outside the list can be typed, and so setCurrentText can show a stored
    // style that the list lacks; a combo box that is not editable would ignore such a text.
    Combo1_0->setEditable(true);
    Combo1_0->addItem(QStringLiteral("標準"));
    form->addRow(QStringLiteral("様式"), Combo1_0);
    // Enter walks through the boxes down to the style. The empty qOverload picks the setFocus
    // without arguments, as QWidget has a second one taking a focus reason.
    connect(ImText1[0], &QLineEdit::returnPressed, ImText1[1], qOverload<>(&QWidget::setFocus));
    connect(ImText1[1], &QLineEdit::returnPressed, ImText1[2], qOverload<>(&QWidget::setFocus));
    connect(ImText1[2], &QLineEdit::returnPressed, Combo1_0, qOverload<>(&QWidget::setFocus));
    layout->addWidget(frame);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch();
    // The number is both the slot in Command1 and the case in Command1_Click; the order of the
    // entries is only the order on the screen.
    const std::pair<int, const char16_t*> buttonDefs[] = {{2, u"保存"}, {0, u"呼出"}, {1, u"閉じる"}};
    for (const auto& [index, caption] : buttonDefs) {
        Command1[index] = new QPushButton(QString::fromUtf16(caption), this);
        if (index == 1) kelst::SetLeavingButton(Command1[index]);
        Command1[index]->setObjectName(QStringLiteral("Command1_%1").arg(index));
        // QDialog would otherwise let Enter in a text box press one of these buttons as well as
        // move the focus.
        Command1[index]->setAutoDefault(false);
        // The init capture copies the number, since C++17 does not let a lambda capture a
        // structured binding by name.
        connect(Command1[index], &QPushButton::clicked, this, [this, i = index] { Command1_Click(i); });
        buttons->addWidget(Command1[index]);
    }
    layout->addLayout(buttons);
    resize(760, 460);
}

kl_Ken_02_Pat::~kl_Ken_02_Pat() = default;

void kl_Ken_02_Pat::Open(kl_Ken_02_Select& conditions, const QString& mode)
{
    // The conditions window is the parent and is also held by reference, so it has to outlive this
    // dialog; the dialog itself ends with this call.
    kl_Ken_02_Pat dialog(conditions, &conditions);
    dialog.Disp(mode);
}

void kl_Ken_02_Pat::Disp(const QString& mode)
{
    mode_ = mode;
    const QString path = prefecture::PatternFilePath();
    // Made for the patterns to come; where the folder takes no new file the window
    // lists none, and a save says the folder.
    if (!jet::FolderRefusesWriting(path))
        kelst::MakeIfMissing(path, [&](jet::DatabasePtr& slot) {
            kelst::CreatePrintPatternDatabase(kelst::State().CurrentDataFileNumber, path, slot,
                                              kelst::kPrintPatternsName);
        });
    ListPatterns();
    // The mode decides which of save and recall is visible. With any other text both stay visible
    // and the title remains the constructor's.
    if (mode == QStringLiteral("ﾊﾟﾀｰﾝ登録")) {
        setWindowTitle(mode);
        Command1[0]->hide();
        Command1[2]->show();
        ImText1[0]->setFocus();
    } else if (mode == QStringLiteral("ﾊﾟﾀｰﾝ呼出")) {
        setWindowTitle(mode);
        Command1[0]->show();
        Command1[2]->hide();
        vaSpread1->setFocus();
    }
    kit_.Show();
}

void kl_Ken_02_Pat::ListPatterns()
{
    // Read before the rows are dropped, so the cursor can return to about the same place after a
    // save or a delete.
    const int remembered = vaSpread1->ActiveRow();
    vaSpread1->SetMaxRows(0);
    const auto patterns = kelst::ListPrintPatterns(prefecture::PatternFilePath());
    vaSpread1->SetMaxRows(static_cast<int>(patterns.size()));
    int r = 0;
    for (const prefecture::PatternTexts& p : patterns) {
        ++r;
        // The values follow the column order of the headers; the mark starts as "0", so a refresh
        // removes all marks.
        vaSpread1->SetRowValues(r, {vb::Variant(QStringLiteral("0")), vb::Variant(p.title), vb::Variant(p.printTitle),
                                    vb::Variant(p.heading), vb::Variant(p.styleName)});
    }
    int active = remembered;
    // A remembered row that is not above the last one falls to the last. With 5 patterns row 3
    // stays 3; if only 2 are left it becomes 2; with none it becomes 0, which the next line raises
    // to 1.
    if (active <= 0 || active >= vaSpread1->MaxRows()) active = vaSpread1->MaxRows();
    if (active == 0) active = 1;
    vaSpread1->SetCol(1);
    vaSpread1->SetRow(active);
    vaSpread1->Action(grid::kActionActiveCell);
}

void kl_Ken_02_Pat::finishWithTexts()
{
    kl_Ken_02& list = conditions_.List();
    // Replaces all four texts in the order title, print title, heading and style. The window then
    // ends with 1, where the ways out without a result end with 2.
    list.Labels = {ImText1[0]->text(), ImText1[1]->text(), ImText1[2]->text(), Combo1_0->currentText()};
    kit_.Finish(1);
}

void kl_Ken_02_Pat::Command1_Click(int index)
{
    const QString title = ImText1[0]->text();
    if (index == 2) {
        // This title holds the conditions last used, which kl_Ken_02_Select writes by itself when
        // it is unloaded, so a user's pattern under it would be overwritten.
        if (title == prefecture::kLastPatternTitle) {
            ui::MsgBox(QStringLiteral("直前はシステム予約語なので使用できません！"), ui::vbInformation);
            return;
        }
        if (ui::MsgBox(QStringLiteral("【") + title + QStringLiteral("】で保存をしても良いですか？"),
                       ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return;
        if (vb::Trim(title).isEmpty()) {
            ui::MsgBox(QStringLiteral("保存するタイトル名を入力してください。"), ui::vbInformation);
            ImText1[0]->setFocus();
            return;
        }
        // The rows are read from the conditions grid at this moment, so what is saved is what the
        // user has entered there, whether or not an extraction has been run.
        kelst::SavePrintPattern(prefecture::PatternFilePath(),
                                {title, ImText1[1]->text(), ImText1[2]->text(), Combo1_0->currentText()},
                                conditions_.PatternRows());
        ListPatterns();
        finishWithTexts();
    } else if (index == 0) {
        if (vb::Trim(title).isEmpty()) return;
        if (ui::MsgBox(QStringLiteral("【") + title + QStringLiteral("】を呼出しても良いですか？"),
                       ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return;
        // The rows go in filled from the present grid and come back through the same reference,
        // then return to the grid. The texts handed to the list window are those in the boxes.
        std::vector<prefecture::PatternRow> rows = conditions_.PatternRows();
        std::optional<prefecture::PatternTexts> texts;
        kelst::LoadPrintPattern(prefecture::PatternFilePath(), title, rows, texts);
        conditions_.SetPatternRows(rows);
        finishWithTexts();
    } else if (index == 1) {
        kit_.Finish(2);
    }
}

void kl_Ken_02_Pat::HandleToolbarCommand(const QString& id)
{
    const int rows = vaSpread1->MaxRows();
    if (id == QStringLiteral("ID_戻る")) {
        kit_.Finish(2);
    } else if (id == QStringLiteral("ID_全On") || id == QStringLiteral("ID_全Off")) {
        const QString v = id == QStringLiteral("ID_全On") ? QStringLiteral("1") : QStringLiteral("0");
        for (int r = 1; r <= rows; ++r) vaSpread1->SetText(1, r, vb::Variant(v));
    } else if (id == QStringLiteral("ID_削除")) {
        // Deleting touches only the file, so the row numbers of the grid stay valid through the
        // loop; the list is read again once, after the last row.
        for (int r = 1; r <= rows; ++r) {
            vb::Variant mark, title;
            vaSpread1->GetText(1, r, mark);
            vaSpread1->GetText(2, r, title);
            if (mark.toText() == u"1") kelst::DeletePrintPattern(prefecture::PatternFilePath(), title.toText());
        }
        ListPatterns();
    }
}
