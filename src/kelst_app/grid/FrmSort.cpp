/*
 * Lets the user move items from a list of available names into an ordered list of sort keys, each
 * with a direction. items_ and keys_ are the data behind the two lists, but edits are made in the
 * key list first: StoreSortKeys copies it into keys_, then RebuildLists refills both lists from
 * the data. That order matters, because a rebuild without the copy would bring back the old keys.
 * Open reads the result from the key list itself, and the static helpers move keys to and from an
 * INI file.
 */
#include "platform/outside_headers.h"

#include "grid/FrmSort.h"

#include "common/dialog_kit.h"
#include "common/settings_files.h"
#include "common/stored_name.h"
#include "kit/field_guard.h"
#include "platform/ui/modal.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {
// These texts are data as well as captions: column 1 of the key list holds one of them, and the
// direction is read back by comparing with it. The INI functions spell out the same words and have
// to stay in step.
constexpr kelst::StoredName kAsc = u"昇順";
constexpr kelst::StoredName kDesc = u"降順";
}  // namespace

FrmSort::FrmSort(QWidget* parent) : QDialog(parent), kit_(this, 2, app::DialogKit::Place::Kept)
{
    setObjectName(QStringLiteral("FrmSort"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSizeF(11.25);
    setFont(f);
    const auto px = app::TwipsToPixels;
    setFixedSize(px(10530), px(7620) - 30);
    const QString darkRed = QStringLiteral("color: #C00000");

    auto* itemsLabel = new QLabel(QStringLiteral("項目"), this);
    itemsLabel->setStyleSheet(darkRed);
    itemsLabel->setGeometry(px(45), px(0), px(3435), px(330));
    Lst0 = new QListWidget(this);
    Lst0->setObjectName(QStringLiteral("Lst0"));
    Lst0->setSelectionMode(QAbstractItemView::SingleSelection);
    Lst0->setGeometry(px(45), px(360), px(3435), px(6360));

    // Slot 0 is unused; the buttons are numbered 1 to 4, as the loop below that names them
    // expects.
    CsCmd[0] = nullptr;
    CsCmd[1] = new QPushButton(QStringLiteral("並び替え対象　→"), this);
    CsCmd[1]->setGeometry(px(3555), px(2025), px(2445), px(465));
    CsCmd[2] = new QPushButton(QStringLiteral("←　並び替え対象解除"), this);
    CsCmd[2]->setGeometry(px(3555), px(2610), px(2490), px(465));
    auto* keysLabel = new QLabel(QStringLiteral("並び替え項目"), this);
    keysLabel->setStyleSheet(darkRed);
    keysLabel->setGeometry(px(6075), px(0), px(3390), px(375));
    Lve0 = new QTreeWidget(this);
    Lve0->setObjectName(QStringLiteral("Lve0"));
    Lve0->setRootIsDecorated(false);
    Lve0->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lve0->setGeometry(px(6075), px(360), px(4335), px(4155));
    CsCmd[3] = new QPushButton(QStringLiteral("上へ"), this);
    CsCmd[3]->setGeometry(px(6075), px(4545), px(1455), px(465));
    CsCmd[4] = new QPushButton(QStringLiteral("下へ"), this);
    CsCmd[4]->setGeometry(px(7605), px(4545), px(1455), px(465));
    for (int i = 1; i <= 4; ++i) {
        CsCmd[i]->setObjectName(QStringLiteral("CsCmd%1").arg(i));
        // Without auto-default, Enter does not press a button merely because it has the focus. OK
        // and close are set the same way.
        CsCmd[i]->setAutoDefault(false);
    }

    BuildOrderFrame();

    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    // Measured from the bottom edge, so the fixed size must already be set: the height is 7620 /
    // 15 - 30 = 478, which puts the buttons at 478 - 40 + 6 = 444.
    cmdOK->setGeometry(px(3510), height() - px(600) + px(90), px(1215), px(375));
    cmdCancel = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる(&Q)"), this));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(px(4950), height() - px(600) + px(90), px(1215), px(375));

    ConnectControls();
    kit_.RestorePlace();
}

// The key chosen in the list with its order, ascending or descending.
void FrmSort::BuildOrderFrame()
{
    const auto px = app::TwipsToPixels;
    auto* frame1 = new QGroupBox(QStringLiteral("並び替え順設定"), this);
    frame1->setGeometry(px(6075), px(5175), px(4335), px(1770));
    (new QLabel(QStringLiteral("項目名"), frame1))->setGeometry(px(225), px(315), px(1410), px(285));
    ImTxt0 = new QLineEdit(frame1);
    ImTxt0->setObjectName(QStringLiteral("ImTxt0"));
    ImTxt0->setReadOnly(true);
    ImTxt0->setGeometry(px(225), px(630), px(3930), px(330));
    auto* frame2 = new QGroupBox(QStringLiteral("昇順・降順"), frame1);
    frame2->setGeometry(px(180), px(1035), px(3975), px(690));
    // Both radio buttons share frame2 as parent, which makes them exclude each other without a
    // button group.
    Opt[0] = new QRadioButton(kAsc, frame2);
    Opt[0]->setGeometry(px(225), px(315), px(1275), px(240));
    Opt[1] = new QRadioButton(kDesc, frame2);
    Opt[1]->setGeometry(px(2115), px(315), px(1275), px(240));
}

// The radio buttons are connected by clicked, which Qt emits for the user's action but not for
// setChecked. keyClicked can therefore show a key's direction without optionClicked writing it
// back.
void FrmSort::ConnectControls()
{
    connect(CsCmd[1], &QPushButton::clicked, this, [this] { AddSelectedKeys(); });
    connect(Lst0, &QListWidget::itemDoubleClicked, this, [this] { AddSelectedKeys(); });
    connect(CsCmd[2], &QPushButton::clicked, this, [this] { RemoveSelectedKeys(); });
    connect(Lve0, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (Lve0->currentItem()) RemoveSelectedKeys();
    });
    connect(CsCmd[3], &QPushButton::clicked, this, [this] { MoveSelectedKey(-1); });
    connect(CsCmd[4], &QPushButton::clicked, this, [this] { MoveSelectedKey(1); });
    connect(Lve0, &QTreeWidget::itemClicked, this, [this] { keyClicked(); });
    connect(Opt[0], &QRadioButton::clicked, this, [this] { optionClicked(); });
    connect(Opt[1], &QRadioButton::clicked, this, [this] { optionClicked(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { kit_.Finish(1); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { kit_.Finish(2); });
}

FrmSort::~FrmSort() { Unload(); }

// Looks at all 100 numbered entries instead of stopping at the first empty one. With entries 1 and
// 3 filled and 2 empty, the result is two keys in that order.
std::vector<FrmSort::SortKey> FrmSort::ReadStoredKeys(const QString& section, const QString& iniPath)
{
    std::vector<SortKey> keys;
    for (int i = 1; i <= 100; ++i) {
        const QString name = ZkGlobal::ReadIniString(section, QStringLiteral("項目%1").arg(i), iniPath);
        if (name.isEmpty()) continue;
        keys.push_back(
            {name, ZkGlobal::ReadIniString(section, QStringLiteral("ソート順%1").arg(i), iniPath) != u"降順"});
    }
    return keys;
}

void FrmSort::SplitKeys(const std::vector<SortKey>& keys, QStringList& names, QList<bool>& ascending)
{
    names.clear();
    ascending.clear();
    for (const SortKey& k : keys) {
        names << k.name;
        ascending << k.ascending;
    }
}

// When the dialog is closed without OK, the INI file and both lists stay as they were. The lists
// are overwritten only after Open has returned, since Open reads the current keys from them.
bool FrmSort::ChooseStoredKeys(const QStringList& items, const QString& section, const QString& iniPath,
                               QStringList& names, QList<bool>& ascending, QWidget* parent)
{
    const auto chosen = Open(items, names, ascending, parent);
    if (!chosen) return false;
    WriteStoredKeys(section, iniPath, *chosen);
    SplitKeys(*chosen, names, ascending);
    return true;
}

// Writes all 100 entries each time, so a shorter list leaves no old keys behind. With two keys,
// entries 1 and 2 take keys[0] and keys[1], and entries 3 to 100 become empty. Keys beyond the
// hundredth are not stored.
void FrmSort::WriteStoredKeys(const QString& section, const QString& iniPath, const std::vector<SortKey>& keys)
{
    for (int i = 1; i <= 100; ++i) {
        const bool set = i <= static_cast<int>(keys.size());
        const SortKey* k = set ? &keys[static_cast<size_t>(i - 1)] : nullptr;
        ZkGlobal::WriteIniString(section, QStringLiteral("項目%1").arg(i), iniPath, k ? k->name : QString());
        ZkGlobal::WriteIniString(section, QStringLiteral("ソート順%1").arg(i), iniPath,
                                 k ? (k->ascending ? QStringLiteral("昇順") : QStringLiteral("降順")) : QString());
    }
}

std::optional<std::vector<FrmSort::SortKey>> FrmSort::Open(const QStringList& szAllTBL, const QStringList& szSortTBL,
                                                           const QList<bool>& bSortAsc, QWidget* parent)
{
    FrmSort dialog(parent);
    if (dialog.Disp(szAllTBL, szSortTBL, bSortAsc) != 1) return std::nullopt;
    std::vector<SortKey> keys;
    // The keys come from the list widget and not from keys_, so a direction changed just before OK
    // is included.
    for (int i = 1; i <= dialog.SortKomokuCnt(); ++i) keys.push_back({dialog.SortKomoku(i), dialog.SortAsc(i)});
    return keys;
}

void FrmSort::Unload()
{
    if (!kit_.Unload()) return;
}

// Starts afresh at each call: every item begins as available, and those named by a current key are
// marked used so that they appear only in the key list. A key whose name is not among the items is
// still kept as a key.
int FrmSort::Disp(const QStringList& szAllTBL, const QStringList& szSortTBL, const QList<bool>& bSortAsc)
{
    items_.clear();
    for (const QString& name : szAllTBL) items_.push_back({name, false});
    keys_.clear();
    for (qsizetype i = 0; i < szSortTBL.size(); ++i) {
        markUsed(szSortTBL[i], true);
        // Flags missing at the end of a shorter list count as ascending: with three names and two
        // flags, the third key is ascending.
        keys_.push_back({szSortTBL[i], i < bSortAsc.size() ? bSortAsc[i] : true});
    }
    Lve0->setColumnCount(2);
    Lve0->setHeaderLabels({QStringLiteral("項目名"), QStringLiteral("昇順・降順")});
    Lve0->setColumnWidth(0, app::TwipsToPixels(3000));
    Lve0->setColumnWidth(1, app::TwipsToPixels(1000));
    ImTxt0->clear();
    Lst0->clear();
    Lve0->clear();
    setWindowTitle(QStringLiteral("並び替え指定"));
    // Both lists have just been emptied, so RebuildLists finds no earlier position and leaves them
    // filled with nothing selected.
    RebuildLists(Mode::AfterAdd, {});
    return kit_.Show();
}

int FrmSort::SortKomokuCnt() const { return Lve0->topLevelItemCount(); }

// An index outside 1 to SortKomokuCnt finds no row and gives an empty name; SortAsc gives true for
// it.
QString FrmSort::SortKomoku(int i) const
{
    const QTreeWidgetItem* it = Lve0->topLevelItem(i - 1);
    return it ? it->text(0) : QString();
}

bool FrmSort::SortAsc(int i) const
{
    const QTreeWidgetItem* it = Lve0->topLevelItem(i - 1);
    return !(it && it->text(1) == kDesc);
}

// Items are identified by name alone. The first one with the name is changed, and an unknown name
// changes nothing.
void FrmSort::markUsed(const QString& name, bool used)
{
    for (Item& item : items_)
        if (item.name == name) {
            item.used = used;
            return;
        }
}

void FrmSort::AddSelectedKeys()
{
    QListWidgetItem* sel = Lst0->currentItem();
    // A list can have a current row that is not selected, so both are checked before anything is
    // added.
    if (!sel || !sel->isSelected()) return;
    // The name is copied because RebuildLists clears the list, which deletes the item sel points
    // to.
    const QString name = sel->text();
    // Giving the tree as parent appends the row and passes its ownership to the tree. A new key
    // thus starts last in the order and ascending.
    auto* row = new QTreeWidgetItem(Lve0, {name, kAsc});
    (void)row;
    markUsed(name, true);
    StoreSortKeys();
    RebuildLists(Mode::AfterAdd, {name});
}

void FrmSort::RemoveSelectedKeys()
{
    QStringList names;
    int i = 0;
    // The index moves on only past rows that stay, because removal shifts the next row into the
    // same place. With A and B selected out of A, B, C, index 0 is removed twice, then C is kept
    // and the loop ends.
    while (i < Lve0->topLevelItemCount()) {
        QTreeWidgetItem* it = Lve0->topLevelItem(i);
        if (it->isSelected()) {
            names << it->text(0);
            markUsed(it->text(0), false);
            // takeTopLevelItem gives up the tree's ownership, so the row must be deleted here; its
            // name has been read before that.
            delete Lve0->takeTopLevelItem(i);
        } else {
            ++i;
        }
    }
    StoreSortKeys();
    RebuildLists(Mode::AfterRemove, names);
}

// Moves one key by exchanging its texts with the neighbour's, direction -1 being up and 1 down.
// When several keys are selected, the first one moves. With the second of three keys and -1, first
// is 1 and other is 0; at either end nothing happens.
void FrmSort::MoveSelectedKey(int direction)
{
    const int n = Lve0->topLevelItemCount();
    if (n == 0) return;
    int first = -1;
    for (int i = 0; i < n; ++i)
        if (Lve0->topLevelItem(i)->isSelected()) {
            first = i;
            break;
        }
    if (first < 0) return;
    const int other = first + direction;
    if (other < 0 || other >= n) return;
    QTreeWidgetItem* a = Lve0->topLevelItem(first);
    QTreeWidgetItem* b = Lve0->topLevelItem(other);
    for (int c = 0; c < 2; ++c) {
        const QString t = a->text(c);
        a->setText(c, b->text(c));
        b->setText(c, t);
    }
    Lve0->clearSelection();
    // The neighbour now holds the moved key, so it becomes the current row. RebuildLists reads
    // that position and selects it again, which lets repeated presses carry the same key further.
    Lve0->setCurrentItem(b);
    b->setSelected(true);
    StoreSortKeys();
    RebuildLists(Mode::AfterRemove, {});
}

// Takes over the order and also the directions set by optionClicked, which changes the tree alone.
// Any text other than the descending one counts as ascending.
void FrmSort::StoreSortKeys()
{
    keys_.clear();
    for (int i = 0; i < Lve0->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = Lve0->topLevelItem(i);
        keys_.push_back({it->text(0), it->text(1) != kDesc});
    }
}

void FrmSort::RebuildLists(Mode mode, const QStringList& names)
{
    // Both positions are taken before the lists are cleared, as the rows they refer to are gone
    // afterwards. The item list counts only if its current row is selected; for the key list a
    // current row is enough.
    const int itemPos =
        (Lst0->count() > 0 && Lst0->currentItem() && Lst0->currentItem()->isSelected()) ? Lst0->currentRow() : -1;
    const int keyPos =
        (Lve0->topLevelItemCount() > 0 && Lve0->currentItem()) ? Lve0->indexOfTopLevelItem(Lve0->currentItem()) : -1;

    const QSignalBlocker b1(Lst0), b2(Lve0);
    Lst0->clear();
    // The available names follow the order of items_, so a key that is removed returns to its
    // original place and not to the end.
    for (const Item& item : items_)
        if (!item.used) Lst0->addItem(item.name);
    Lve0->clear();
    for (const Key& key : keys_) new QTreeWidgetItem(Lve0, {key.name, key.asc ? kAsc : kDesc});

    Lst0->setCurrentRow(-1);
    Lst0->clearSelection();
    Lve0->setCurrentItem(nullptr);
    Lve0->clearSelection();
    if (itemPos < 0 && keyPos < 0) return;

    if (mode == Mode::AfterAdd) {
        // The row that moved up into the freed place is selected, so repeated adds work down the
        // list. After adding the last of five items, row 4 no longer exists and min(4, 3) selects
        // row 3.
        if (itemPos >= 0 && Lst0->count() > 0) Lst0->setCurrentRow(std::min(itemPos, Lst0->count() - 1));
        for (int i = 0; i < Lve0->topLevelItemCount(); ++i)
            if (names.contains(Lve0->topLevelItem(i)->text(0))) Lve0->topLevelItem(i)->setSelected(true);
        return;
    }
    // The list allows a single selection, so after several keys are removed the last name found is
    // the one left selected.
    for (const QString& name : names) {
        const auto found = Lst0->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty()) Lst0->setCurrentItem(found.first());
    }
    const int n = Lve0->topLevelItemCount();
    if (n > 0) {
        // With no current key row before, the first key is taken.
        const int pos = keyPos < 0 ? 0 : std::min(keyPos, n - 1);
        Lve0->setCurrentItem(Lve0->topLevelItem(pos));
        Lve0->topLevelItem(pos)->setSelected(true);
    }
}

// Copies the clicked key's name and direction into the frame below the list, where the radio
// buttons then act on that key.
void FrmSort::keyClicked()
{
    QTreeWidgetItem* it = Lve0->currentItem();
    if (!it) {
        ImTxt0->clear();
        return;
    }
    ImTxt0->setText(it->text(0));
    if (it->text(1) == kAsc) Opt[0]->setChecked(true);
    else if (it->text(1) == kDesc) Opt[1]->setChecked(true);
}

// Writes the direction into the current key's row alone; keys_ follows at the next StoreSortKeys.
// Without a current key the click changes no row.
void FrmSort::optionClicked()
{
    QTreeWidgetItem* it = Lve0->currentItem();
    if (!it) return;
    if (Opt[0]->isChecked()) it->setText(1, kAsc);
    else if (Opt[1]->isChecked()) it->setText(1, kDesc);
}

// Hides the dialog without finishing it with 1, which only OK does, so Open returns no keys.
void FrmSort::closeEvent(QCloseEvent* e)
{
    e->ignore();
    hide();
}

void FrmSort::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The focus goes to the item list at the first showing only.
    if (activated_) return;
    activated_ = true;
    setFocus();
    Lst0->setFocus();
    update();
}
