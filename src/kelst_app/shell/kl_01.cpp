#include "platform/outside_headers.h"

#include "shell/kl_01.h"

#include "common/ClsIME.h"
#include "common/data_file_folder.h"
#include "common/database_access.h"
#include "common/database_scope.h"
#include "common/dialog_kit.h"
#include "common/era_text.h"
#include "common/form_utilities.h"
#include "common/grid_text.h"
#include "common/lookup_helpers.h"
#include "common/master_file_names.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/stored_name.h"
#include "common/value_conversion.h"
#include "data/database_creators.h"
#include "data/field_patches.h"
#include "data/table_names.h"
#include "kit/command_bars.h"
#include "kit/field_guard.h"
#include "kit/hosted_window.h"
#include "kit/work_windows.h"
#include "masters/code_field.h"
#include "masters/kl_mst.h"
#include "masters/pick_list_placement.h"
#include "platform/controls/typed_spin_box.h"
#include "platform/grid/spread_grid.h"
#include "platform/ui/focus_entry.h"
#include "platform/ui/message.h"
#include "platform/vb/conversion.h"
#include "shell/kl_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTwips = 15;  // twips per pixel
constexpr kelst::StoredName kMainTableName = schema::kMainTable;
constexpr kelst::StoredName kMethodDefault = u"相乗積にする";
constexpr kelst::StoredName kRoundingDefault = u"四捨五入";
constexpr kelst::StoredName kAggregationDefault = u"今回標準価格";

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

double valueOf(const QSpinBox* box) { return box->value(); }

// Field names of the municipality grid's columns 7 … 26.
QString assessorField(int col)
{
    const int n = (col - 5) / 2;
    return (col % 2 == 1 ? QStringLiteral("担当評価員№") : QStringLiteral("担当評価員氏名")) + twoDigits(n);
}

// Brings the header database at path up to date; false after the failure was shown.
bool upgraded(const QString& path)
{
    try {
        kelst::UpgradeHeaderDatabase(path);
    } catch (const vb::Error& e) {
        ZkGlobal::ShowFatalError(e);
        return false;
    }
    return true;
}

// Turns a grid's drawing back on however the filling ends.
struct RedrawOn {
    grid::SpreadGrid* grid;
    ~RedrawOn() { grid->SetReDraw(true); }
};

// Codes read as numbers: their cells (not the captions) right-aligned.
void alignRight(grid::SpreadGrid* g, int col)
{
    g->SetBlockMode(true);
    g->SetCol(col);
    g->SetCol2(col);
    g->SetRow(1);
    g->SetRow2(g->MaxRows());
    g->SetHAlign(1);
    g->SetBlockMode(false);
}

}  // namespace

kl_01::kl_01(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kl_01"));
    setWindowTitle(QStringLiteral("初期設定"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    kelst::AddToolbar(this, {{u"戻る", u"ID_戻る"}}, [this](const QString& toolId) { HandleToolbarCommand(toolId); });

    BuildForm(layout);

    static const char16_t* captions[9] = {u"全市区町村読込", u"全ﾌﾞﾛｯｸ名読込", u"全ｸﾘｱ",  u"全ｸﾘｱ", u"全市区町村読込",
                                          u"行挿入",         u"行削除",        u"行挿入", u"行削除"};
    for (int i = 0; i < 9; ++i) {
        CSCmdBtn1[i] = new QPushButton(QString::fromUtf16(captions[i]), this);
        CSCmdBtn1[i]->setObjectName(QStringLiteral("CSCmdBtn1_%1").arg(i));
        CSCmdBtn1[i]->setAutoDefault(false);
        CSCmdBtn1[i]->setFocusPolicy(Qt::NoFocus);
        connect(CSCmdBtn1[i], &QPushButton::clicked, this, [this, i] { CSCmdBtn1_Click(i); });
    }

    SetUpMunicipalityGrid();
    SetUpBlockGrid();
    SetUpCodeFields();
    LayOutGrids(layout);
    BuildPickList();
}

// The year, the prefecture, the title, the appraiser and the aggregation item.
void kl_01::BuildForm(QVBoxLayout* layout)
{
    auto* form = new QGridLayout;
    form->setContentsMargins(12, 8, 12, 4);
    for (int i = 0; i < 4; ++i) {
        ImNumber1[i] = new QSpinBox(this);
        ImNumber1[i]->setObjectName(QStringLiteral("ImNumber1_%1").arg(i));
        ImNumber1[i]->setRange(0, 99999999);
        // Era, base year, prefecture and appraiser change only by what is typed.
        controls::StepOnlyByTyping(ImNumber1[i]);
        ImNumber1[i]->setMaximumWidth(70);
        ImNumber1[i]->installEventFilter(this);
        ImText1[i] = new QLineEdit(this);
        ImText1[i]->setObjectName(QStringLiteral("ImText1_%1").arg(i));
        ImText1[i]->setMaxLength(255);
        ImText1[i]->installEventFilter(this);
    }
    ImText1[0]->setMaximumWidth(200);
    ImText1[1]->setMaximumWidth(200);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1_0"));
    Combo1->setEditable(true);
    // As wide as its longest item, however often the window is opened.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto label = [this](const char16_t* text) { return new QLabel(QString::fromUtf16(text), this); };
    auto* eraLine = new QHBoxLayout;
    eraLine->addWidget(ImNumber1[0]);
    eraLine->addWidget(ImText1[0]);
    eraLine->addWidget(ImNumber1[1]);
    eraLine->addWidget(label(u"年"));
    eraLine->addWidget(label(u"※令和９年と入力してください。"));
    eraLine->addStretch();
    form->addWidget(label(u"基準年度"), 0, 0);
    form->addLayout(eraLine, 0, 1);
    auto* prefLine = new QHBoxLayout;
    prefLine->addWidget(ImNumber1[2]);
    prefLine->addWidget(ImText1[1]);
    prefLine->addStretch();
    form->addWidget(label(u"県コード"), 1, 0);
    form->addLayout(prefLine, 1, 1);
    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(ImText1[2], 1);
    titleLine->addWidget(label(u"印刷物のタイトル年度は、メモ価格印刷のタイトル年度にて設定可"));
    form->addWidget(label(u"タイトル"), 2, 0);
    form->addLayout(titleLine, 2, 1);
    // A name's width, not the window's: the pick list opens right of it, over the
    // grid's cells rather than over the buttons at the window's right edge.
    ImText1[3]->setMaximumWidth(240);
    auto* appraiserLine = new QHBoxLayout;
    appraiserLine->addWidget(ImNumber1[3]);
    appraiserLine->addWidget(ImText1[3], 1);
    appraiserLine->addStretch();
    form->addWidget(label(u"担当不動産鑑定士"), 3, 0);
    form->addLayout(appraiserLine, 3, 1);
    auto* aggregationLine = new QHBoxLayout;
    aggregationLine->addWidget(Combo1);
    aggregationLine->addWidget(label(u"価格分析で集計する項目を選択します"));
    aggregationLine->addStretch();
    form->addWidget(label(u"集計項目"), 4, 0);
    form->addLayout(aggregationLine, 4, 1);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);
}

// The municipalities with their blocks, methods and appraisers.
void kl_01::SetUpMunicipalityGrid()
{
    vaSpread1 = new grid::SpreadGrid(this);
    vaSpread1->setObjectName(QStringLiteral("vaSpread1"));
    vaSpread1->SetMaxCols(kMunicipalityCols);
    vaSpread1->SetMaxRows(kMunicipalityRows);
    vaSpread1->SetColHeaderRows(2);
    static const char16_t* heads1[6] = {u"ｺｰﾄﾞ",    u"市区町村", u"ｺｰﾄﾞ", u"分科会・ﾌﾞﾛｯｸ名", u"時点修正率計算方法",
                                        u"端数処理"};
    for (int c = 1; c <= 6; ++c) {
        vaSpread1->SetHeaderText(c, 0, QString::fromUtf16(heads1[c - 1]));
        vaSpread1->AddHeaderSpan(c, 0, 1, 2);
    }
    static const char16_t* circled[10] = {u"①", u"②", u"③", u"④", u"⑤", u"⑥", u"⑦", u"⑧", u"⑨", u"⑩"};
    for (int n = 1; n <= 10; ++n) {
        const int col = 5 + 2 * n;
        vaSpread1->SetHeaderText(col, 0, QStringLiteral("担当評価員") + QString::fromUtf16(circled[n - 1]));
        vaSpread1->AddHeaderSpan(col, 0, 2, 1);
        vaSpread1->SetText(col, 0, vb::Variant(QStringLiteral("ｺｰﾄﾞ")));
        vaSpread1->SetText(col + 1, 0, vb::Variant(QStringLiteral("氏名")));
        vaSpread1->SetColWidth(col, 5);
        vaSpread1->SetColWidth(col + 1, 12);
    }
    vaSpread1->SetColWidth(1, 5);
    vaSpread1->SetColWidth(2, 14);
    vaSpread1->SetColWidth(3, 5);
    vaSpread1->SetColWidth(4, 14);
    vaSpread1->SetColWidth(5, 16);
    vaSpread1->SetColWidth(6, 9);
    for (int col : {1, 3, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25}) alignRight(vaSpread1, col);
    vaSpread1->SetRow(-1);
    vaSpread1->SetCol(5);
    vaSpread1->SetCellType(grid::kTypeCombo);
    vaSpread1->SetComboList(kMethodDefault + QStringLiteral("\t相乗積にしない\t標準価格×各修正率"));
    vaSpread1->SetComboEditable(true);
    vaSpread1->SetCol(6);
    vaSpread1->SetCellType(grid::kTypeCombo);
    vaSpread1->SetComboList(kRoundingDefault + QStringLiteral("\t切り捨て"));
    vaSpread1->SetComboEditable(true);
}

// The blocks with their representative appraisers.
void kl_01::SetUpBlockGrid()
{
    vaSpread2 = new grid::SpreadGrid(this);
    vaSpread2->setObjectName(QStringLiteral("vaSpread2"));
    vaSpread2->SetMaxCols(kBlockCols);
    vaSpread2->SetMaxRows(kBlockRows);
    static const char16_t* heads2[4] = {u"ｺｰﾄﾞ", u"分科会・ﾌﾞﾛｯｸ名", u"ｺｰﾄﾞ", u"代表不動産鑑定士"};
    static const double widths2[4] = {5, 14, 5, 14};
    for (int c = 1; c <= 4; ++c) {
        vaSpread2->SetText(c, 0, vb::Variant(QString::fromUtf16(heads2[c - 1])));
        vaSpread2->SetColWidth(c, widths2[c - 1]);
        if (c % 2 == 1) alignRight(vaSpread2, c);
    }
}

// Every code the window takes is named by its master: the era by code_001, the
// prefecture by code_002, appraisers and assessors by code_4pp, municipalities by
// code_3pp and blocks by code_5pp, pp the prefecture typed in this window. Made after
// the window's own watch of the number fields, so a code is taken before Enter moves on,
// and before the grids' own handling of a cell left.
void kl_01::SetUpCodeFields()
{
    using kl_mst::CodeKind;
    using Mode = kl_mst::CodeColumn::Mode;
    const auto master = [this](int kind) {
        return [this, kind] { return CodeMaster(kind, kind >= 3 ? Prefecture() : 0); };
    };
    codeFields_[0] = new kl_mst::CodeField(CodeKind::Era, master(1), ImNumber1[0], ImText1[0]);
    codeFields_[2] = new kl_mst::CodeField(CodeKind::Prefecture, master(2), ImNumber1[2], ImText1[1]);
    codeFields_[3] = new kl_mst::CodeField(CodeKind::Appraiser, master(4), ImNumber1[3], ImText1[3]);
    connect(codeFields_[2], &kl_mst::CodeField::taken, this, [this] { prefectureTaken(); });
    // The appraiser held for a prefecture taken is put right there, or at the prefecture.
    codeFields_[3]->ReachableWhileHeld(ImNumber1[2]);
    new kl_mst::CodeColumn(CodeKind::Municipality, master(3), vaSpread1, 1, 2, Mode::Strict);
    // The block grid may hold the municipalities as its blocks (its 全市区町村読込), which
    // the block master does not name: a block code it lacks is said, never refused.
    new kl_mst::CodeColumn(CodeKind::Block, master(5), vaSpread1, 3, 4, Mode::SayOnly);
    for (int col = 7; col <= 25; col += 2)
        new kl_mst::CodeColumn(CodeKind::Appraiser, master(4), vaSpread1, col, col + 1, Mode::Strict);
    new kl_mst::CodeColumn(CodeKind::Block, master(5), vaSpread2, 1, 2, Mode::SayOnly);
    new kl_mst::CodeColumn(CodeKind::Appraiser, master(4), vaSpread2, 3, 4, Mode::Strict);
}

kl_mst::CodeField* kl_01::CodeFieldOf(int index) const
{
    return index >= 0 && index < 4 ? codeFields_[static_cast<std::size_t>(index)] : nullptr;
}

int kl_01::Prefecture() const
{
    // The prefecture taken, never a number typed and not taken: what hangs on it (the
    // masters of the municipalities, blocks and appraisers) is that prefecture's.
    return codeFields_[2] ? static_cast<int>(codeFields_[2]->KnownCode()) : ImNumber1[2]->value();
}

void kl_01::prefectureTaken()
{
    // The appraiser beside it is one of the new prefecture's appraisers: its name comes
    // from that prefecture's master (a code that master does not hold is said and held,
    // the user taken to it).
    if (codeFields_[3]->Value() != 0) codeFields_[3]->MasterChanged();
}

// The two grids side by side, each under its buttons.
void kl_01::LayOutGrids(QVBoxLayout* layout)
{
    auto label = [this](const char16_t* text) { return new QLabel(QString::fromUtf16(text), this); };
    auto* grids = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* leftButtons = new QHBoxLayout;
    for (int i : {0, 2, 5, 6}) leftButtons->addWidget(CSCmdBtn1[i]);
    leftButtons->addWidget(label(u"・入力する市区町村，分科会のみ入力して下さい"));
    leftButtons->addStretch();
    left->addLayout(leftButtons);
    left->addWidget(vaSpread1, 1);
    left->addWidget(label(u"・担当評価員は、メモ価格印刷にて、複数の氏名を出力する場合に入力してください"));
    auto* right = new QVBoxLayout;
    auto* rightButtons = new QHBoxLayout;
    for (int i : {1, 4, 3, 7, 8}) rightButtons->addWidget(CSCmdBtn1[i]);
    rightButtons->addStretch();
    right->addLayout(rightButtons);
    right->addWidget(vaSpread2, 1);
    grids->addLayout(left, 3);
    grids->addLayout(right, 2);
    layout->addLayout(grids, 1);
}

// The floating pick list and what the grids do with it.
void kl_01::BuildPickList()
{
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("QListWidget { background: rgb(0,128,128); color: white; }"));
    List1->setFocusPolicy(Qt::NoFocus);
    List1->hide();
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });

    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2}) {
        const int base = g == vaSpread1 ? 100 : 200;
        connect(g, &grid::SpreadGrid::GotFocus, this, [this, base] {
            if (ime_) ime_->SetIMEMode(false);
            // A list shows only for the field it belongs to.
            if (listOwner_ != kNone && (listOwner_ < base || listOwner_ >= base + 100)) {
                List1->hide();
                listOwner_ = kNone;
            }
        });
        connect(g, &grid::SpreadGrid::LeaveCell, this, [this, base](int, int, int newCol, int newRow, bool& cancel) {
            // A code cell kept for its unknown code opens no list for the cell not entered.
            if (!cancel) LeaveCell(base, newCol, newRow);
        });
        connect(g, &grid::SpreadGrid::KeyPress, this, [this, base](int& key) {
            if (key != 13) return;
            key = 0;
            GridEnter(base);
        });
        connect(g, &grid::SpreadGrid::Change, this,
                [this, base](int col, int row) { CodeCellChanged(base, col, row); });
    }
}

kl_01::~kl_01() = default;

QString kl_01::TitlePath() const { return kelst::TitleFilePath(kelst::CurrentDataFileFolder()); }

QString kl_01::CodeMaster(int kind, int prefectureCode) const
{
    return kelst::CodeMasterFilePath(kelst::State().CodeFolder, kind, prefectureCode);
}

void kl_01::Open()
{
    auto* window = new kl_01;
    app::HostWindow(window);
    window->Disp();
}

void kl_01::Disp()
{
    ArrangeControls();
    path_ = TitlePath();
    if (!ZkGlobal::FileExists(path_)) {
        jet::DatabasePtr db;
        try {
            kelst::CreateHeaderDatabase(kelst::State().CurrentDataFileNumber, path_, db);
        } catch (const vb::Error& e) {
            ZkGlobal::ShowFatalError(e);
        }
        DAV_EVI::CloseDatabase(db);
    }
    ime_ = std::make_unique<ClsIME>();
    ime_->SetContext(vaSpread1);
    ime_->SetContext(vaSpread2);
    FillAggregationItemList();
    kl_01_load();
    // Defaults put in below are a change of the title: the next close stores them.
    loadedTitle_ = shownTitle();
    if (vb::RTrim(ImText1[0]->text()).isEmpty() && ImNumber1[0]->value() == 0) {
        const QString era = DAV_EVI::FormatWarekiDate(ZkGlobal::GetTodayText(), QStringLiteral("GGG"));
        codeFields_[0]->SetPair(DAV_EVI::LookupCodeByName(era), era);
    }
    if (ImNumber1[1]->value() == 0) ImNumber1[1]->setValue(9);
    for (grid::SpreadGrid* g : {vaSpread1, vaSpread2}) {
        g->SetCol(0);
        g->SetRow(0);
        g->Action(grid::kActionActiveCell);
    }
    show();
    ZkGlobal::FocusFormControl(this, ImNumber1[1]);
}

int kl_01::KL_ListInNo(int numberIndex)
{
    switch (numberIndex) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
    }
}

void kl_01::kl_SetFocus(const QString& arrayName, int index)
{
    QWidget* next = nullptr;
    if (arrayName == QStringLiteral("ImNumber1")) {
        switch (index) {
        case 0: next = ImNumber1[0]->value() == 0 ? static_cast<QWidget*>(ImText1[0]) : ImNumber1[1]; break;
        case 1: next = ImNumber1[2]; break;
        case 2: next = ImNumber1[2]->value() == 0 ? static_cast<QWidget*>(ImText1[1]) : ImText1[2]; break;
        case 3: next = ImNumber1[3]->value() == 0 ? static_cast<QWidget*>(ImText1[3]) : vaSpread1; break;
        default: break;
        }
    } else if (arrayName == QStringLiteral("ImText1")) {
        switch (index) {
        case 0: next = ImNumber1[1]; break;
        case 1: next = ImText1[2]; break;
        case 2: next = ImNumber1[3]; break;
        case 3: next = Combo1; break;
        default: break;
        }
    }
    if (next) ZkGlobal::FocusFormControl(this, next);
}

void kl_01::kl_01_cla()
{
    for (int i = 0; i < 4; ++i) {
        if (codeFields_[i]) codeFields_[i]->SetPair(0, QString());
        else ImNumber1[i]->setValue(0);
        ImText1[i]->clear();
    }
    Combo1->setCurrentText(kAggregationDefault);
    codeFields_[2]->SetPair(kelst::State().DefaultPrefectureCode, kelst::State().DefaultPrefectureName);
}

void kl_01::FillAggregationItemList()
{
    Combo1->clear();
    Combo1->addItems({kAggregationDefault, QStringLiteral("①時点修正後価格"), QStringLiteral("②時点修正後価格"),
                      QStringLiteral("③時点修正後価格")});
    Combo1->setCurrentText(kAggregationDefault);
}

QString kl_01::CellText(grid::SpreadGrid* g, int col, int row) const { return kelst::CellText(*g, col, row); }

double kl_01::CellNumber(const QString& text)
{
    try {
        const double v = vb::Val(text);
        return std::isfinite(v) ? v : 0;
    } catch (...) {
        return 0;
    }
}

void kl_01::kl_01_load()
{
    path_ = TitlePath();
    if (!upgraded(path_)) return;
    DAV_EVI::WithDatabase(path_, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMainTableName, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->Seek(QStringLiteral("="), {vb::Variant(1.0)});
        if (rs->NoMatch()) {
            kl_01_cla();
        } else {
            auto num = [&](const char16_t* f) {
                return DAV_EVI::NullToNumber(rs->Value(QString::fromUtf16(f))).numberValue();
            };
            auto text = [&](const char16_t* f) {
                return DAV_EVI::NullToEmpty(rs->Value(QString::fromUtf16(f))).toText();
            };
            // Each code with its stored name, as stored though the master renamed or
            // dropped the code since; a code stored without its name gets the master's.
            const auto show = [](kl_mst::CodeField* field, int code, const QString& name) {
                if (name.trimmed().isEmpty()) field->SetCheckedPair(code, name);
                else field->SetPair(code, name);
            };
            show(codeFields_[0], static_cast<int>(num(u"価格時点№")), text(u"価格時点"));
            ImNumber1[1]->setValue(static_cast<int>(num(u"価格年")));
            show(codeFields_[2], static_cast<int>(num(u"県コード№")), vb::RTrim(text(u"県コード")));
            ImText1[2]->setText(vb::RTrim(text(u"タイトル")));
            show(codeFields_[3], static_cast<int>(num(u"担当不動産鑑定士№")), vb::RTrim(text(u"担当不動産鑑定士")));
            const QString aggregation = vb::RTrim(text(u"集計項目"));
            if (!aggregation.isEmpty()) Combo1->setCurrentText(aggregation);

            auto fillGrid = [&](const QString& table, grid::SpreadGrid* g, int rows, bool municipalities) {
                auto sub = db.OpenRecordset(table, jet::dbOpenTable);
                sub->SetIndex(QStringLiteral("IDX1"));
                g->SetReDraw(false);
                const RedrawOn redraw{g};
                for (int r = 1; r <= rows; ++r) {
                    sub->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(r))});
                    if (sub->NoMatch()) continue;
                    auto code = [&](const QString& f) {
                        const double v = DAV_EVI::NullToNumber(sub->Value(f)).numberValue();
                        return v != 0 ? DAV_EVI::NumberText(v) : QString();
                    };
                    auto name = [&](const QString& f) { return DAV_EVI::NullToEmpty(sub->Value(f)).toText(); };
                    QStringList cells;
                    if (municipalities) {
                        const QString municipality = name(QStringLiteral("市区町村"));
                        const vb::Variant method = sub->Value(QStringLiteral("時点修正率計算方法"));
                        const vb::Variant rounding = sub->Value(QStringLiteral("端数処理"));
                        cells << code(QStringLiteral("市区町村№")) << municipality << code(QStringLiteral("分科会№"))
                              << name(QStringLiteral("分科会"))
                              << (method.isNull() ? (municipality.isEmpty() ? QString() : kMethodDefault)
                                                  : method.toText())
                              << (rounding.isNull() ? (municipality.isEmpty() ? QString() : kRoundingDefault)
                                                    : rounding.toText());
                        for (int col = 7; col <= kMunicipalityCols; ++col)
                            cells << (col % 2 == 1 ? code(assessorField(col)) : name(assessorField(col)));
                    } else {
                        cells << code(QStringLiteral("分科会№")) << name(QStringLiteral("分科会"))
                              << code(QStringLiteral("代表不動産鑑定士№")) << name(QStringLiteral("代表不動産鑑定士"));
                    }
                    g->SetRowTexts(r, cells);
                }
            };
            fillGrid(schema::kSubTable1, vaSpread1, kMunicipalityRows, true);
            fillGrid(schema::kSubTable2, vaSpread2, kBlockRows, false);
        }
    });
}

bool kl_01::kl_01_save()
{
    path_ = TitlePath();
    if (!upgraded(path_)) return false;
    const bool saved = DAV_EVI::WithDatabase(path_, [&](jet::Database& db) {
        // The whole record goes in at once: a failure leaves the old record.
        dbscope::Transaction transaction(db);
        writeTitleRecord(db);
        transaction.Commit();
    });
    if (!saved) return false;
    loadedTitle_ = shownTitle();
    kl_file_put();
    kelst::State().CurrentPrefectureCode = ImNumber1[2]->value();
    kelst::State().CurrentPrefectureName = vb::Trim(ImText1[1]->text());
    return true;
}

void kl_01::writeTitleRecord(jet::Database& db)
{
    {
        auto rs = db.OpenRecordset(kMainTableName, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->SeekOrAddNew({vb::Variant(1.0)});
        rs->SetValue(QStringLiteral("価格時点№"), vb::Variant(valueOf(ImNumber1[0])));
        rs->SetValue(QStringLiteral("価格時点"), vb::Variant(ImText1[0]->text()));
        rs->SetValue(QStringLiteral("価格年"), vb::Variant(valueOf(ImNumber1[1])));
        rs->SetValue(QStringLiteral("県コード№"), vb::Variant(valueOf(ImNumber1[2])));
        rs->SetValue(QStringLiteral("県コード"), vb::Variant(ImText1[1]->text()));
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(ImText1[2]->text()));
        rs->SetValue(QStringLiteral("担当不動産鑑定士№"), vb::Variant(valueOf(ImNumber1[3])));
        rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(ImText1[3]->text()));
        const QString aggregation = Combo1->currentText();
        rs->SetValue(QStringLiteral("集計項目"),
                     vb::Variant(aggregation.isEmpty() ? kAggregationDefault : aggregation));
        rs->Update();
    }
    {
        auto sub = db.OpenRecordset(schema::kSubTable1, jet::dbOpenTable);
        sub->SetIndex(QStringLiteral("IDX1"));
        for (int r = 1; r <= kMunicipalityRows; ++r) {
            sub->SeekOrAddNew({vb::Variant(static_cast<double>(r))});
            static const char16_t* fields[6] = {u"市区町村№", u"市区町村",           u"分科会№",
                                                u"分科会",    u"時点修正率計算方法", u"端数処理"};
            for (int col = 1; col <= kMunicipalityCols; ++col) {
                const QString field = col <= 6 ? QString::fromUtf16(fields[col - 1]) : assessorField(col);
                const QString text = CellText(vaSpread1, col, r);
                const bool isCode = col == 1 || col == 3 || (col >= 7 && col % 2 == 1);
                sub->SetValue(field, isCode ? vb::Variant(CellNumber(text)) : vb::Variant(text));
            }
            sub->Update();
        }
    }
    {
        auto blocks = db.OpenRecordset(schema::kSubTable2, jet::dbOpenTable);
        blocks->SetIndex(QStringLiteral("IDX1"));
        for (int r = 1; r <= kBlockRows; ++r) {
            blocks->SeekOrAddNew({vb::Variant(static_cast<double>(r))});
            blocks->SetValue(QStringLiteral("分科会№"), vb::Variant(CellNumber(CellText(vaSpread2, 1, r))));
            blocks->SetValue(QStringLiteral("分科会"), vb::Variant(CellText(vaSpread2, 2, r)));
            blocks->SetValue(QStringLiteral("代表不動産鑑定士№"), vb::Variant(CellNumber(CellText(vaSpread2, 3, r))));
            blocks->SetValue(QStringLiteral("代表不動産鑑定士"), vb::Variant(CellText(vaSpread2, 4, r)));
            blocks->Update();
        }
    }
}

QStringList kl_01::shownTitle() const
{
    QStringList shown;
    for (int i = 0; i < 4; ++i) shown << QString::number(ImNumber1[i]->value()) << ImText1[i]->text();
    shown << Combo1->currentText();
    shown << kelst::GridTexts(*vaSpread1, 1, kMunicipalityCols) << kelst::GridTexts(*vaSpread2, 1, 4);
    return shown;
}

void kl_01::kl_file_put()
{
    path_ = ZkGlobal::AddTrailingBackslash(kelst::State().DataFolder) + kelst::kFileListName;
    DAV_EVI::WithDatabase(path_, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMainTableName, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        rs->SeekOrAddNew({vb::Variant(static_cast<double>(kelst::State().CurrentDataFileNumber))});
        rs->SetValue(QStringLiteral("タイトル"), vb::Variant(ImText1[2]->text()));
        rs->SetValue(QStringLiteral("和暦"), vb::Variant(ImText1[0]->text()));
        rs->SetValue(QStringLiteral("年"), vb::Variant(valueOf(ImNumber1[1])));
        rs->SetValue(QStringLiteral("担当不動産鑑定士"), vb::Variant(ImText1[3]->text()));
        rs->Update();
    });
}

void kl_01::mst_name(int fieldIndex)
{
    const int pp = Prefecture();
    if (fieldIndex == 0) {
        path_ = CodeMaster(1);
    } else if (fieldIndex == 2) {
        path_ = CodeMaster(2);
    } else if (fieldIndex == 3 || fieldIndex == 203 ||
               (fieldIndex >= 107 && fieldIndex <= 125 && fieldIndex % 2 == 1)) {
        path_ = CodeMaster(4, pp);
    } else if (fieldIndex == 101) {
        path_ = CodeMaster(3, pp);
    } else if (fieldIndex == 103 || fieldIndex == 201) {
        path_ = CodeMaster(5, pp);
    } else {
        path_.clear();
    }
}

bool kl_01::IsCodeColumn(int f)
{
    return f == 101 || f == 103 || (f >= 107 && f <= 125 && f % 2 == 1) || f == 201 || f == 203;
}

void kl_01::HandleToolbarCommand(const QString& toolId)
{
    if (toolId == QStringLiteral("ID_戻る")) close();
}

// ---- entry ----

void kl_01::PlaceList(int owner)
{
    if (owner >= 100 && owner < 300) {
        // Below the cell being entered and its name cell, not over the title fields
        // or the buttons of the other grid.
        grid::SpreadGrid* g = owner < 200 ? vaSpread1 : vaSpread2;
        const int row = listRow_ > 0 ? listRow_ : g->ActiveRow();
        kl_mst::ShowPickListAtCell(List1, g, owner % 100, row, true, 3200 / kTwips, 6000 / kTwips);
        return;
    }
    // Only the era, prefecture and appraiser fields have lists.
    if (owner != 0 && owner != 2 && owner != 3) return;
    const int nameWidth = ImText1[KL_ListInNo(owner)]->width() * kTwips;
    const int width = nameWidth > 3200 ? 3200 : nameWidth + 800;
    // Beside the code field and its name, at their row (clear of the year that
    // follows the era).
    kl_mst::ShowPickListBeside(List1, ImNumber1[owner], ImText1[KL_ListInNo(owner)], width / kTwips, 6000 / kTwips,
                               true, owner == 0 ? ImNumber1[1] : nullptr);
}

void kl_01::OpenList(int f, bool hasList)
{
    List1->hide();
    listOwner_ = kNone;
    mst_name(f);
    if (hasList) {
        kl_mst::FillCodeList(List1, path_);
        listOwner_ = f;
    }
    if (ZkGlobal::FileExists(path_) && listOwner_ != kNone) PlaceList(listOwner_);
}

void kl_01::ImNumber1_GotFocus(int index) { OpenList(index, index == 0 || index == 2 || index == 3); }

void kl_01::ImNumber1_Enter(int index)
{
    // The code field takes a changed code (its name from the master); an unknown one is
    // said and the focus stays for it to be put right.
    if (kl_mst::CodeField* field = CodeFieldOf(index); field && !field->Take()) {
        field->Settle();
        return;
    }
    kl_SetFocus(QStringLiteral("ImNumber1"), index);
}

void kl_01::ImNumber1_KeyDown(int, int keyCode)
{
    if (listOwner_ == kNone || List1->count() == 0) return;
    const int k = List1->currentRow();
    const int m = List1->count();
    int chosen = -1;
    if (keyCode == Qt::Key_PageUp) chosen = std::min(k + 30, m - 1);
    if (keyCode == Qt::Key_PageDown) chosen = std::max(k - 30, 0);
    if (chosen < 0) return;
    List1->setCurrentRow(chosen);
    List1_Click();
}

void kl_01::ImText1_GotFocus(int) { List1->hide(); }

void kl_01::LeaveField(int index)
{
    // Clicks in the list take no focus, so leaving the field is a move to another control.
    if (listOwner_ != index) return;
    List1->hide();
    listOwner_ = kNone;
}

void kl_01::List1_Click()
{
    const int n = List1->currentRow() + 1;
    List1->hide();
    if (n == 0) return;
    kl_mst::LookupCodeName(path_, n, QStringLiteral("IDX1"));
    const double code = kelst::State().LookupCode.isEmpty() ? 0 : kelst::State().LookupCode.numberValue();
    const QString name = kelst::State().LookupName.isEmpty() ? QString() : kelst::State().LookupName.toText();
    if (listOwner_ == 0 || listOwner_ == 2 || listOwner_ == 3) {
        codeFields_[listOwner_]->SetPair(code, name);
        if (listOwner_ == 2) prefectureTaken();
        kl_SetFocus(QStringLiteral("ImNumber1"), listOwner_);
    } else if (listOwner_ >= 100) {
        grid::SpreadGrid* g = listOwner_ < 200 ? vaSpread1 : vaSpread2;
        const int col = listOwner_ < 200 ? listOwner_ - 100 : listOwner_ - 200;
        const int row = g->ActiveRow();
        if (row >= 1) {
            g->SetText(col + 1, row, vb::Variant(name));
            g->SetText(col, row, vb::Variant(DAV_EVI::NumberText(code)));
        }
    }
}

void kl_01::LeaveCell(int base, int newCol, int newRow)
{
    // The grid tells of the move before it makes it: the list goes to the cell
    // being entered, not the one being left.
    listRow_ = newRow;
    if (newCol == -1) {
        List1->hide();
        return;
    }
    OpenList(base + newCol, IsCodeColumn(base + newCol));
}

void kl_01::GridEnter(int base)
{
    grid::SpreadGrid* g = base == 100 ? vaSpread1 : vaSpread2;
    const int col = g->ActiveCol();
    const int row = g->ActiveRow();
    // A code the user typed is looked up; a row the user did not change takes nothing
    // (CodeColumn::TakeRow): a stored pair the master renamed or dropped stands.
    if (kl_mst::CodeColumn* column = kl_mst::CodeColumn::Of(g, col); column && row >= 1 && !column->TakeRow(row)) {
        kl_mst::SayUnknownCode(column->Kind(), CellNumber(CellText(g, col, row)));
        // A column whose master names every code keeps the cell for it to be put right.
        if (column->GetMode() == kl_mst::CodeColumn::Mode::Strict) return;
    }
    int nextCol = col + 1, nextRow = row;
    if (base == 100) {
        if (col == 1) nextCol = 3;
        else if (col == 3) nextCol = 5;
        else if (col >= 7 && col <= 23 && col % 2 == 1) nextCol = col + 2;
        else if (col == 25 || col == 26) nextCol = 1, nextRow = row + 1;
    } else {
        if (col == 1 || col == 2) nextCol = 3;
        else nextCol = 1, nextRow = row + 1;
    }
    // The last row has no next row: Enter stays on it.
    if (nextRow > g->MaxRows()) nextRow = g->MaxRows();
    g->SetCol(nextCol);
    g->SetRow(nextRow);
    g->Action(grid::kActionActiveCell);
    LeaveCell(base, g->ActiveCol());
}

void kl_01::CodeCellChanged(int base, int col, int row)
{
    // A code typed into a code cell brings its name from the master, however the
    // cell is left (Enter, Tab, a click elsewhere), as a pick does; an unknown code
    // empties the name (its column says it when the cell is left, and the close).
    grid::SpreadGrid* g = base == 100 ? vaSpread1 : vaSpread2;
    kl_mst::CodeColumn* column = kl_mst::CodeColumn::Of(g, col);
    if (!column || row < 1 || column->TakeRow(row)) return;
    // A block code typed that the block master lacks is only said (the grid may hold
    // municipalities as its blocks), but the name of the code before goes with it: no
    // name stands beside a code it is not of.
    if (column->GetMode() == kl_mst::CodeColumn::Mode::SayOnly && column->NameCol() > 0)
        g->SetText(column->NameCol(), row, vb::Variant(QString()));
}

void kl_01::ClearGrid(grid::SpreadGrid* g)
{
    g->SetBlockMode(true);
    g->SetCol(1);
    g->SetRow(1);
    g->SetCol2(g->MaxCols());
    g->SetRow2(g->MaxRows());
    g->Action(grid::kActionClearText);
    g->SetBlockMode(false);
}

void kl_01::FillGrid(int button)
{
    if (ImNumber1[2]->value() == 0) {
        ui::MsgBox(QStringLiteral("県コードを入力して下さい！"), ui::vbExclamation | ui::vbOKOnly);
        ZkGlobal::FocusFormControl(this, ImNumber1[2]);
        return;
    }
    const QString question = button == 1 ? QStringLiteral("ブロック名を全て読み込んでもよいですか？")
                                         : QStringLiteral("市区町村コードを全て読み込んでもよいですか？");
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) return;
    grid::SpreadGrid* g = button == 0 ? vaSpread1 : vaSpread2;
    ClearGrid(g);
    const QString master = CodeMaster(button == 1 ? 5 : 3, Prefecture());
    if (!ZkGlobal::FileExists(master)) return;
    DAV_EVI::WithDatabase(master, [&](jet::Database& db) {
        auto rs = db.OpenRecordset(kMainTableName, jet::dbOpenTable);
        rs->SetIndex(QStringLiteral("IDX1"));
        double last = 0;
        if (!(rs->IsEOF() && rs->IsBOF())) {
            rs->MoveLast();
            last = DAV_EVI::NullToNumber(rs->Value(QStringLiteral("行番号"))).numberValue();
        }
        g->SetReDraw(false);
        const RedrawOn redraw{g};
        // Master rows beyond the grid's rows have no grid row to go to.
        for (int n = 1; n <= last && n <= g->MaxRows(); ++n) {
            rs->Seek(QStringLiteral("="), {vb::Variant(static_cast<double>(n))});
            if (rs->NoMatch()) continue;
            const QString name = DAV_EVI::NullToEmpty(rs->Value(QStringLiteral("項目1"))).toText();
            if (vb::Trim(name).isEmpty()) break;
            g->SetText(1, n,
                       vb::Variant(DAV_EVI::NumberText(
                           DAV_EVI::NullToNumber(rs->Value(QStringLiteral("コード"))).numberValue())));
            g->SetText(2, n, vb::Variant(name));
            if (button == 0) {
                g->SetText(5, n, vb::Variant(kMethodDefault));
                g->SetText(6, n, vb::Variant(kRoundingDefault));
            }
        }
    });
}

void kl_01::RowButton(grid::SpreadGrid* g, bool insert)
{
    const int r = g->ActiveRow();
    if (r < 1) return;
    const QString number = vb::Format(vb::Variant(static_cast<std::int32_t>(r)), u"###");
    if (insert) {
        // A blank row pushes the last row out of the grid: refused when it holds data.
        bool lastHoldsData = false;
        for (int c = 1; c <= g->MaxCols(); ++c)
            if (!CellText(g, c, g->MaxRows()).isEmpty()) lastHoldsData = true;
        if (lastHoldsData) {
            ui::MsgBox(QStringLiteral("最終行にデーターがあるため、行を挿入できません。"), ui::vbExclamation);
            return;
        }
    }
    const QString question = number + (insert ? QStringLiteral("行目に行を挿入しても良いですか？")
                                              : QStringLiteral("行目を削除しても良いですか？"));
    if (ui::MsgBox(question, ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) return;
    g->SetRow(r);
    g->Action(insert ? grid::kActionInsertRow : grid::kActionDeleteRow);
}

void kl_01::CSCmdBtn1_Click(int index)
{
    switch (index) {
    case 0:
    case 1:
    case 4: FillGrid(index); break;
    case 2:
        if (ui::MsgBox(QStringLiteral("市区町村の表をクリアしてもよいですか？"), ui::vbQuestion | ui::vbOKCancel) ==
            ui::vbOK)
            ClearGrid(vaSpread1);
        break;
    case 3:
        if (ui::MsgBox(QStringLiteral("分科会の表をクリアしてもよいですか？"), ui::vbQuestion | ui::vbOKCancel) ==
            ui::vbOK)
            ClearGrid(vaSpread2);
        break;
    case 5: RowButton(vaSpread1, true); break;
    case 6: RowButton(vaSpread1, false); break;
    case 7: RowButton(vaSpread2, true); break;
    case 8: RowButton(vaSpread2, false); break;
    default: break;
    }
}

bool kl_01::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < 4; ++i) {
        if (watched == ImNumber1[i]) {
            if (focusEntry_.enteredByUser(watched, event)) ImNumber1_GotFocus(i);
            if (ui::FocusEntry::left(event)) LeaveField(i);
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    ImNumber1_Enter(i);
                    return true;
                }
                if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
                    ImNumber1_KeyDown(i, key->key());
                    return true;
                }
            }
        }
        if (watched == ImText1[i]) {
            if (focusEntry_.entered(watched, event)) ImText1_GotFocus(i);
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    kl_SetFocus(QStringLiteral("ImText1"), i);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void kl_01::ArrangeControls() {}

void kl_01::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangeControls();
}

void kl_01::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
        return;
    }
    // When the program ends, what the window shows is kept as it is, when every code
    // typed in it is one its master holds, with the master's name (stored pairs as shown).
    const bool ending = app::ProgramEnding();
    // The era typed is looked up first (quietly): a base year left without its era, its
    // era name or its year is said as such, before any name is held against its master.
    const bool eraTaken = !codeFields_[0] || codeFields_[0]->Take();
    if (!ending && eraTaken &&
        (ImText1[0]->text().isEmpty() || ImNumber1[0]->value() == 0 || ImNumber1[1]->value() == 0)) {
        ui::MsgBox(QStringLiteral("基準年度を正しく入力してください。"), ui::vbInformation | ui::vbOKOnly);
        event->ignore();
        return;
    }
    // A code still being typed (the window closed from the toolbar) is taken as it
    // stands; a code typed that its master does not hold, or a name typed that is not
    // the code's, is said and keeps the window (nothing is saved). So also while the
    // program ends: the window staying calls the end off, and the title record is not
    // lost. Stored pairs the masters renamed or dropped since are saved as they are shown.
    if (!kelst::SettleFields(this)) {
        event->ignore();
        return;
    }
    if (!ending && (ImText1[0]->text().isEmpty() || ImNumber1[0]->value() == 0 || ImNumber1[1]->value() == 0)) {
        ui::MsgBox(QStringLiteral("基準年度を正しく入力してください。"), ui::vbInformation | ui::vbOKOnly);
        event->ignore();
        return;
    }
    // A file that cannot take the title asks before it is lost. A title left as it was
    // loaded (nothing changed, or the same values given again) is not stored again.
    if (shownTitle() != loadedTitle_ && !app::SaveOnLeaving(QStringLiteral("表題"), [this] { return kl_01_save(); })) {
        event->ignore();
        return;
    }
    closed_ = true;
    if (ime_) ime_->ReleaseContext();
    ime_.reset();
    event->accept();
    if (!ending) kl_main::Open();
}
