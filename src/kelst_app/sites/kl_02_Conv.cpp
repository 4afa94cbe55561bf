/*
 * Replaces stored texts of one site-record item throughout the current municipality's file.
 * LOAD_DATA lists each distinct text of the chosen item once, Set_SSCombo offers the texts of the
 * item's number master as replacements, and after a confirmation cnv_main writes the chosen pairs
 * in one transaction. The table kFactors ties an item's caption to its database field and its
 * master. The grid rows and listedFactor_ belong together: the rows are texts of that item only,
 * so both are emptied when another item is picked.
 */
#include "platform/outside_headers.h"

#include "sites/kl_02_Conv.h"

#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/value_conversion.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "masters/master_files.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/conversion.h"
#include "sites/site_record_io.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// One item of the site record. The master number has two uses: it picks the file the replacements
// come from, and any value but 0 puts the item on the dialog's list. Items may share a master, as
// 標準画地形状 and 対象地形状 both use 30.
struct Factor {
    const char16_t* caption;
    // Goes into the SQL text as it stands, so it must be an exact column name of the site table.
    // For an item with a master, the same name with № added must exist too: 道路舗装 is updated
    // together with 道路舗装№.
    const char16_t* field;
    int master;  // 0: not offered by the dialog
};

// The dialog's factors first, in list order, then the further captions the mapping
// knows.
const Factor kFactors[] = {
    {u"舗装の有無", u"道路舗装", 5},
    {u"道路の種別", u"道路種別", 6},
    {u"道路の系統・連続性", u"道路系統", 8},
    {u"街路その他", u"街路その他1", 10},
    {u"上水道", u"上水道", 17},
    {u"下水道", u"下水道", 18},
    {u"都市ガス", u"都市ガス", 19},
    {u"公害嫌悪施設の影響(住)", u"公害嫌悪", 20},
    {u"自然的状態(住)", u"自然的状態", 22},
    {u"地域の種別(商)", u"地域の種別", 46},
    {u"営業の種別(商)", u"営業種別", 23},
    {u"土地区画整理事業等", u"土地区画", 24},
    {u"環境その他", u"環境その他1", 25},
    {u"区域", u"区域", 26},
    {u"用途地域", u"用途地域", 27},
    {u"防火規制", u"防火規制", 28},
    {u"行政その他", u"行政その他1", 29},
    {u"標準画地形状", u"標準形状", 30},
    {u"標準画地高低差", u"標準比準高低差", 43},
    {u"標準画地接面関係", u"標準接面関係", 33},
    {u"標準画地画地その他", u"標準その他1", 34},
    {u"対象地形状", u"対象形状", 30},
    {u"対象地高低差", u"対象比準高低差", 43},
    {u"対象地接面関係", u"対象接面関係", 33},
    {u"対象地画地その他", u"対象その他1", 34},
    {u"道路幅員", u"道路幅員", 0},
    {u"方位", u"道路方位", 0},
    {u"最寄り駅への距離", u"最寄駅", 0},
    {u"最寄りバス停への距離", u"最寄バス停", 0},
    {u"圏域の中心(住)", u"圏域中心", 0},
    {u"商業中心への接近性(商)", u"商業中心", 0},
    {u"幹線道路への距離(工)", u"幹線道路", 0},
    {u"交通その他", u"交通その他1", 0},
    {u"指定建ぺい率", u"指定建ぺい率", 0},
    {u"指定容積率", u"指定容積率", 0},
    {u"基準容積率", u"基準容積率", 0},
    {u"規模", u"規模", 0},
    {u"形状", u"形状", 0},
    {u"間口", u"間口", 0},
    {u"奥行", u"奥行", 0},
    {u"接面関係", u"接面関係", 0},
    {u"高低差", u"比準高低差", 0},
    {u"画地その他", u"その他1", 0},
};

}  // namespace

namespace kelst {

// Compares the whole caption, including endings such as (住), and also knows the items the dialog
// does not offer: 方位 gives 道路方位. An unknown caption gives an empty string.
QString MapFactorNameToField(const QString& caption)
{
    for (const Factor& f : kFactors)
        if (caption == QStringView(f.caption)) return QString::fromUtf16(f.field);
    return QString();
}

}  // namespace kelst

// 上水道 gives 17. The result 0 covers two cases, an unknown caption and a known item without a
// master, such as 規模.
int kl_02_Conv::FactorMaster(const QString& caption)
{
    for (const Factor& f : kFactors)
        if (caption == QStringView(f.caption)) return f.master;
    return 0;
}

// The three build calls create the widgets and stack them from top to bottom. The connections come
// last because they need the button and combo box pointers those calls set.
kl_02_Conv::kl_02_Conv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kl_02_Conv"));
    setWindowTitle(QStringLiteral("標準宅地調書文字列置換"));
    // No close box: 戻る closes the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(6570 / 15, 8085 / 15);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    kelst::AddCommandBars(this, {{u"ﾌｧｲﾙ(&F)", {{u"戻る", u"ID_戻る"}}}}, {{u"戻る", u"ID_戻る"}},
                          [this](const QString& toolId) { HandleToolbarCommand(toolId); },
                          {.menusInWindow = true, .menuBarName = u"SSActiveToolBars1", .toolbarName = u""});
    BuildTopPanel(layout);
    SetUpGrid(layout);
    BuildBottomPanel(layout);

    connect(CSCmdBtn1[0], &QPushButton::clicked, this, [this] { LOAD_DATA(); });
    connect(CSCmdBtn1[1], &QPushButton::clicked, this, [this] { StartRun(); });
    // Clearing and refilling the box also changes its index; filling_ keeps those changes from
    // being taken for a pick by the user.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int) {
        // The listed texts are the old factor's: a run must not write them into another field.
        if (!filling_ && !listedFactor_.isEmpty() && Combo1->currentText() != listedFactor_) EmptyGrid();
    });
}

// The item whose texts are listed, with its button.
void kl_02_Conv::BuildTopPanel(QVBoxLayout* layout)
{
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("SSPanel3"));
    top->setFixedHeight(1050 / 15);
    top->setStyleSheet(QStringLiteral("#SSPanel3 { background: rgb(0,0,128); }"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(8, 4, 8, 4);
    auto* line = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("項 目 名"), top);
    label->setObjectName(QStringLiteral("Label1_2"));
    label->setStyleSheet(QStringLiteral("color: rgb(192,255,192);"));
    line->addWidget(label);
    Combo1 = new QComboBox(top);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Only listed captions can be chosen, so the current text is either empty or one that kFactors
    // knows.
    Combo1->setEditable(false);
    Combo1->setMinimumWidth(220);
    line->addWidget(Combo1, 1);
    CSCmdBtn1[0] = new QPushButton(QStringLiteral("呼出　"), top);
    CSCmdBtn1[0]->setObjectName(QStringLiteral("CSCmdBtn1_0"));
    line->addWidget(CSCmdBtn1[0]);
    topLayout->addLayout(line);
    auto* hint = new QLabel(QStringLiteral("※変換後データが未入力のものは変換されません。"), top);
    hint->setObjectName(QStringLiteral("Label1_0"));
    hint->setStyleSheet(QStringLiteral("color: rgb(192,255,192);"));
    topLayout->addWidget(hint);
    layout->addWidget(top);
}

// Each text before and after the change.
void kl_02_Conv::SetUpGrid(QVBoxLayout* layout)
{
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(2);
    vaSpread1->SetMaxRows(0);
    // Row 0 is the heading row, so these titles stay when the data rows are set to 0.
    vaSpread1->SetText(1, 0, vb::Variant(QStringLiteral("変換前データ")));
    vaSpread1->SetText(2, 0, vb::Variant(QStringLiteral("変換後データ")));
    vaSpread1->SetColWidth(0, 4);
    // Both columns fit the dialog's width beside the scroll bar.
    vaSpread1->SetColWidth(1, 21);
    vaSpread1->SetColWidth(2, 21);
    vaSpread1->SetCol(1);
    // There are no data rows yet, so the cell types are set for the whole column through row -1
    // and hold for the rows LOAD_DATA adds.
    vaSpread1->SetRow(-1);
    vaSpread1->SetCellType(grid::kTypeEdit);
    // The text before the change is what the update searches for. If it could be edited, it would
    // no longer match the records it was read from.
    vaSpread1->SetLock(true);
    vaSpread1->SetCol(2);
    vaSpread1->SetCellType(grid::kTypeCombo);
    // A replacement can only be picked from the master's texts, not typed.
    vaSpread1->SetComboEditable(false);
    layout->addWidget(vaSpread1, 1);
}

// The start button, the message and the progress.
void kl_02_Conv::BuildBottomPanel(QVBoxLayout* layout)
{
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("SSPanel2"));
    bottom->setFixedHeight(1500 / 15);
    auto* bottomLayout = new QVBoxLayout(bottom);
    CSCmdBtn1[1] = new QPushButton(QStringLiteral("変換開始"), bottom);
    CSCmdBtn1[1]->setObjectName(QStringLiteral("CSCmdBtn1_1"));
    bottomLayout->addWidget(CSCmdBtn1[1], 0, Qt::AlignHCenter);
    ImText2 = new QLineEdit(bottom);
    ImText2->setObjectName(QStringLiteral("ImText2_1"));
    ImText2->setReadOnly(true);
    ImText2->setFocusPolicy(Qt::NoFocus);
    bottomLayout->addWidget(ImText2);
    CSMeter1 = new QProgressBar(bottom);
    CSMeter1->setObjectName(QStringLiteral("CSMeter1"));
    CSMeter1->setTextVisible(false);
    // With the range 0 to 0 the bar would show a busy animation; 0 to 1 shows it empty until a run
    // sets the number of rows.
    CSMeter1->setRange(0, 1);
    CSMeter1->setValue(0);
    bottomLayout->addWidget(CSMeter1);
    layout->addWidget(bottom);
}

kl_02_Conv::~kl_02_Conv() = default;

// The dialog lives only as long as this call, so nothing picked or listed carries over to the next
// opening.
void kl_02_Conv::Open()
{
    kl_02_Conv dialog(QApplication::activeWindow());
    dialog.Disp();
}

void kl_02_Conv::Disp()
{
    EmptyGrid();
    Set_Combo();
    // Subtracts the dialog's own centre from the screen's. For a dialog 438 wide that is 218, so a
    // screen centre at x 960 puts the left edge at 742.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui::ShowModal(this);
}

// Rows and item name go together, since cnv_main takes the field to update from listedFactor_.
void kl_02_Conv::EmptyGrid()
{
    vaSpread1->SetMaxRows(0);
    listedFactor_.clear();
}

void kl_02_Conv::Set_Combo()
{
    filling_ = true;
    Combo1->clear();
    for (const Factor& f : kFactors)
        if (f.master != 0) Combo1->addItem(QString::fromUtf16(f.caption));
    // A combo box selects the first item added to it by itself. Taking that back makes the user
    // choose, and LOAD_DATA asks for a choice while the text is empty.
    Combo1->setCurrentIndex(-1);
    filling_ = false;
}

// Worked out anew at each call, so listing and converting both go by the site key current at that
// moment.
QString kl_02_Conv::siteFile() const { return sites::SiteRecordPath(kelst::State().CurrentSiteKey.MunicipalityNo); }

// Without a current municipality nothing happens. In the later cases where there is nothing to
// list, the grid is emptied, so no rows of an earlier call stay open to conversion.
void kl_02_Conv::LOAD_DATA()
{
    if (kelst::State().CurrentSiteKey.MunicipalityNo == 0) return;
    const QString caption = Combo1->currentText();
    if (caption.isEmpty()) {
        ui::MsgBox(QStringLiteral("項目を選択して下さい！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        vaSpread1->SetText(1, r, vb::Variant(QString()));
        vaSpread1->SetText(2, r, vb::Variant(QString()));
    }
    const QString path = siteFile();
    if (!ZkGlobal::FileExists(path)) {
        EmptyGrid();
        return;
    }
    const QString field = kelst::MapFactorNameToField(caption);
    QStringList values;
    // Grouping gives each text once, in sorted order, however many records hold it. The HAVING
    // clause drops empty texts, and Null as well, because a comparison with Null is not true.
    // Records with B, A, B, Null and an empty text therefore give two rows, A and B.
    const bool read = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT ") + field +
                                       QStringLiteral(" FROM %1 GROUP BY ").arg(schema::kMainTable) + field +
                                       QStringLiteral(" HAVING ") + field + QStringLiteral(" <> '' ORDER BY ") + field,
                                   jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString v = DAV_EVI::NullToEmpty(rs->Value(0)).toText();
            if (!v.isEmpty()) values << v;
        }
    });
    if (!read || values.isEmpty()) {
        EmptyGrid();
        return;
    }
    vaSpread1->SetMaxRows(static_cast<int>(values.size()));
    for (int r = 1; r <= vaSpread1->MaxRows(); ++r) {
        // Grid rows count from 1 and the list from 0, so row 1 takes values[0].
        vaSpread1->SetText(1, r, vb::Variant(values[r - 1]));
        // An empty replacement means that the text is left as it is, so a fresh list converts
        // nothing until something is picked.
        vaSpread1->SetText(2, r, vb::Variant(QString()));
    }
    // Set only once the rows are in place, so a failed or empty read never leaves an item name
    // behind.
    listedFactor_ = caption;
    Set_SSCombo();
}

void kl_02_Conv::Set_SSCombo()
{
    vaSpread1->SetCol(2);
    vaSpread1->SetRow(-1);
    // Emptied first, so that a missing master file leaves no choices from the item listed before.
    vaSpread1->SetComboList(QString());
    const QString path = kl_mst::NumberMasterPath(FactorMaster(Combo1->currentText()));
    if (!ZkGlobal::FileExists(path)) return;
    QStringList items;
    DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT 項目 FROM %1 ORDER BY 行番号").arg(schema::kMainTable),
                                   jet::dbOpenSnapshot);
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString item = DAV_EVI::NullToEmpty(rs->Value(0)).toText();
            // Blank master rows are left out, as cnv_main reads a blank as no change.
            if (!item.isEmpty()) items << item;
        }
    });
    vaSpread1->SetCol(2);
    vaSpread1->SetRow(-1);
    // The tab separates the choices of the grid's combo cells.
    vaSpread1->SetComboList(items.join(u'\t'));
}

void kl_02_Conv::StartRun()
{
    if (ui::MsgBox(QStringLiteral("「変換前データ」を入力している「変換後データへ」") + QStringLiteral("\r\n") +
                       QStringLiteral("一括変換しても良いですか？") + QStringLiteral("\r\n"),
                   ui::vbQuestion | ui::vbYesNo) != ui::vbYes)
        return;
    cnv_main();
}

// Reads the pairs from the grid, looks up the code for each new text and then updates the records
// pair by pair. It asks nothing itself; the confirmation is in StartRun.
void kl_02_Conv::cnv_main()
{
    const int rows = vaSpread1->MaxRows();
    if (rows < 1) return;
    CSMeter1->setRange(0, rows);
    // Taken from the listed rows and not from the combo box, because the texts must go back into
    // the field they came from.
    const QString caption = listedFactor_;
    if (caption.isEmpty()) {
        ui::MsgBox(QStringLiteral("項目を選択して下さい！"), ui::vbExclamation | ui::vbOKOnly);
        return;
    }
    const QString path = siteFile();
    if (!ZkGlobal::FileExists(path)) {
        EmptyGrid();
        return;
    }
    const QString field = kelst::MapFactorNameToField(caption);
    // The new text takes its code along: the code partner gets the master row of the
    // text (0 for a text the master does not hold), so that no record pairs a new
    // text with the old text's code.
    QHash<QString, double> codes;
    // If this file does not exist, codes stays empty and each new text is stored with code 0.
    const QString master = kl_mst::NumberMasterPath(FactorMaster(caption));
    if (ZkGlobal::FileExists(master))
        DAV_EVI::WithDatabase(master, [&](jet::Database& db) {
            auto rs =
                db.OpenRecordset(QStringLiteral("SELECT 行番号, 項目 FROM %1 ORDER BY 行番号").arg(schema::kMainTable),
                                 jet::dbOpenSnapshot);
            for (; !rs->IsEOF(); rs->MoveNext()) {
                const QString item = DAV_EVI::NullToEmpty(rs->Value(1)).toText();
                // When the master holds a text twice, the lower row number wins, because the rows
                // arrive in that order: a text in rows 3 and 7 gets 3.
                if (!item.isEmpty() && !codes.contains(item))
                    codes.insert(item, DAV_EVI::NullToNumber(rs->Value(0)).numberValue());
            }
        });
    // Each pair runs against the table as the pairs before it left it; the whole
    // run is one transaction, so a failure leaves every record as it was.
    const QString sql = QStringLiteral("UPDATE %1 SET ").arg(schema::kMainTable) + field + QStringLiteral(" = ?, ") +
                        field + QStringLiteral("№ = ? WHERE ") + field + QStringLiteral(" = ?");
    // With A to B in row 1 and B to C in row 2, records that held A end with C, because the second
    // update also finds those the first one changed. An update that fails leaves the block before
    // Commit, and done is then false.
    const bool done = DAV_EVI::WithDatabase(path, [&](jet::Database& db) {
        dbscope::Transaction transaction(db);
        for (int r = 1; r <= rows; ++r) {
            vb::Variant before, after;
            vaSpread1->GetText(1, r, before);
            vaSpread1->GetText(2, r, after);
            ImText2->setText(QStringLiteral("ただ今、「") + caption + QStringLiteral("」の '") + before.toText() +
                             QStringLiteral("' を　'") + after.toText() + QStringLiteral("' へ変換中．．．"));
            // The loop handles no window events, so the message for this pair has to be painted
            // directly.
            repaint();
            // The values follow the question marks in the statement: new text, its code, old text.
            // Every record of the file with exactly the old text is changed, not only the site now
            // open.
            if (!after.toText().isEmpty())
                db.Execute(sql,
                           {vb::Variant(after.toText()), vb::Variant(codes.value(after.toText(), 0.0)),
                            vb::Variant(before.toText())},
                           jet::dbFailOnError);
            // Rows without a replacement count too, so the bar reaches its end.
            CSMeter1->setValue(r);
        }
        transaction.Commit();
    });
    // Message and bar are reset after a failure as well; only the closing message depends on done.
    ImText2->clear();
    CSMeter1->setValue(0);
    repaint();
    if (done) ui::MsgBox(QStringLiteral("変換作業が終了しました！"), ui::vbInformation | ui::vbOKOnly);
}

// The dialog is only hidden here; it is destroyed when Open returns. Any other command id is
// ignored.
void kl_02_Conv::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == u"ID_戻る") hide();
}
