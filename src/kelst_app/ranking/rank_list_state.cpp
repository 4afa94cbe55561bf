/*
 * Keeps the choices and the three grids of two ranking windows in a store file each, in the
 * current data file folder. Saving collects the controls into a CellStore and writes it; loading
 * reads the store, sets the choices, fills the grids and then brings the site keys of the third
 * grid up to date. Both directions must use the same choice keys, grid numbers 1 to 3 and option
 * counts, or a saved state comes back in the wrong place.
 */
#include "platform/outside_headers.h"

#include "ranking/rank_list_state.h"

#include "common/data_file_folder.h"
#include "common/paths.h"
#include "common/runtime_state.h"
#include "common/site_match_key.h"
#include "data/database_creators.h"
#include "neighbour/list_grids.h"
#include "platform/fs/path.h"
#include "platform/grid/spread_grid.h"
#include "platform/vb/conversion.h"
#include "ranking/grid_cell_store.h"
#include "ranking/kl_07.h"
#include "ranking/kl_072.h"
#include "ranking/rank_list_sites.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace kelst {

namespace {

// The folder is asked for on each call, so the path follows a change of the current data file.
QString storePath(const QString& name)
{
    return fs::resolve(ZkGlobal::AddTrailingBackslash(CurrentDataFileFolder()) + name);
}

// Where a remembered choice of the window is kept in the grid-state store.
CellKey choiceKey(double group, double row, double col) { return {1, group, row, col}; }

// The chosen option is stored as its position plus 1, so the second button gives 2 and 0 means
// none was checked. The first three check boxes go to row 1 as 1 or 0.
template <size_t N, size_t M>
void storeChoices(const std::array<QRadioButton*, N>& options, const std::array<QCheckBox*, M>& checks, int optionCount,
                  CellStore& store)
{
    double code = 0;
    for (int i = 0; i < optionCount; ++i)
        if (options[size_t(i)]->isChecked()) code = i + 1;
    store.numbers.insert(choiceKey(0, 0, 0), code);
    for (int k = 0; k < 3; ++k) store.numbers.insert(choiceKey(0, 1, k), checks[size_t(k)]->isChecked() ? 1 : 0);
}

// A saved list's site-order keys as the list shows them (kelst::ShownSiteOrderText):
// a list saved with the tab that kept a site's text apart from its numbers shows the
// layout's text; the grid sorts either by the site's columns.
template <class Window>
void currentSiteKeys(grid::SpreadGrid* g)
{
    for (int r = 1; r <= g->MaxRows(); ++r) {
        const QString saved = neighbour::CellText(*g, Window::kColSiteKey, r);
        const QString shown = kelst::ShownSiteOrderText(saved);
        if (shown != saved) g->SetText(Window::kColSiteKey, r, vb::Variant(shown));
    }
}

// A choice missing from the store leaves its control as it is.
template <size_t N, size_t M>
void restoreChoices(const std::array<QRadioButton*, N>& options, const std::array<QCheckBox*, M>& checks,
                    int optionCount, const CellStore& store)
{
    if (auto it = store.numbers.constFind(choiceKey(0, 0, 0)); it != store.numbers.cend()) {
        const int code = int(*it);
        // The check keeps the index inside the options in use: with two options, codes 0 and 3
        // change nothing.
        if (code >= 1 && code <= optionCount) options[size_t(code - 1)]->setChecked(true);
    }
    for (int k = 0; k < 3; ++k)
        if (auto it = store.numbers.constFind(choiceKey(0, 1, k)); it != store.numbers.cend())
            checks[size_t(k)]->setChecked(*it != 0);
}

}  // namespace

QString Table07Path() { return storePath(kelst::kRankListStoreName); }
QString Table072Path() { return storePath(kelst::kBlockRankStoreName); }

void LoadTable07(kl_07& w)
{
    CellStore store;
    // When the store can't be read, the window keeps its present state.
    if (!ReadCellStore(Table07Path(), store)) return;
    restoreChoices(w.Option1, w.Check1, 2, store);
    RestoreGrid(w.vaSpread1, 1, store);
    RestoreGrid(w.vaSpread2, 2, store);
    RestoreGrid(w.vaSpread3, 3, store);
    // Must follow the restoring of the third grid, since it rewrites the keys found in that grid's
    // cells.
    currentSiteKeys<kl_07>(w.vaSpread3);
}

// Only gathers the state in memory and writes no file; SaveTable07 does the writing.
CellStore Table07(const kl_07& w)
{
    CellStore store;
    storeChoices(w.Option1, w.Check1, 2, store);
    StoreGrid(w.vaSpread1, 1, store);
    StoreGrid(w.vaSpread2, 2, store);
    StoreGrid(w.vaSpread3, 3, store);
    return store;
}

bool SaveTable07(kl_07& w)
{
    return WriteCellStore(Table07Path(), &CreateTable07Database, kelst::kRankListStoreName, Table07(w));
}

void LoadTable072(kl_072& w)
{
    CellStore store;
    if (!ReadCellStore(Table072Path(), store)) return;
    // This window has four options where the other has two; Table072 stores with the same count.
    restoreChoices(w.Option1, w.Check1, 4, store);
    {
        // The restored block must not re-mark the municipalities the store brings back.
        const QSignalBlocker blocker(w.Combo1);
        // In a box that isn't editable, setCurrentText selects only a text already in its list, so
        // the list has to be filled before the state is loaded.
        if (auto it = store.texts.constFind(choiceKey(0, 2, 0)); it != store.texts.cend())
            w.Combo1->setCurrentText(*it);
    }
    // The blocker's scope has ended and covered Combo1 only, so a change here still sends Combo2's
    // signals.
    if (auto it = store.texts.constFind(choiceKey(0, 3, 0)); it != store.texts.cend()) w.Combo2->setCurrentText(*it);
    RestoreGrid(w.vaSpread1, 1, store);
    RestoreGrid(w.vaSpread2, 2, store);
    RestoreGrid(w.vaSpread3, 3, store);
    currentSiteKeys<kl_072>(w.vaSpread3);
}

CellStore Table072(const kl_072& w)
{
    CellStore store;
    storeChoices(w.Option1, w.Check1, 4, store);
    // The combo texts take rows 2 and 3 of the choice group, after the option in row 0 and the
    // check boxes in row 1.
    store.texts.insert(choiceKey(0, 2, 0), w.Combo1->currentText());
    store.texts.insert(choiceKey(0, 3, 0), w.Combo2->currentText());
    StoreGrid(w.vaSpread1, 1, store);
    StoreGrid(w.vaSpread2, 2, store);
    StoreGrid(w.vaSpread3, 3, store);
    return store;
}

bool SaveTable072(kl_072& w)
{
    return WriteCellStore(Table072Path(), &CreateTable072Database, kelst::kBlockRankStoreName, Table072(w));
}

}  // namespace kelst
