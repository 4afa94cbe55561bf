#pragma once
// What a window that asks for standard-site record sheets hands the print dialog
// (kl_prn_02): the site it shows, or the sites ticked in its list, and the layout it
// has chosen. The dialog reads nothing of the window itself.

#include "common/runtime_state.h"

#include <vector>

namespace records {

// The sheet layouts, as the site windows number them.
inline constexpr int kLayoutH21 = 1;  // landscape, form kl_02_1
inline constexpr int kLayoutH23 = 2;  // portrait, form Zkkl_02_1

struct SheetRequest {
    kelst::SiteKey site;                 // the site of the record window
    int layout = 0;                      // kLayoutH21, kLayoutH23, or 0 for none chosen
    bool fromList = false;               // asked by the site list: its ticked sites print
    std::vector<kelst::SiteKey> ticked;  // the list's ticked sites, in its order
};

}  // namespace records
