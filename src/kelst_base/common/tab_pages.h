#pragma once
// The page layout of the analysis windows: a row of tab buttons above panels stacked
// in one place; the window shows one panel at a time from its tab click.

#include <functional>
#include <span>

class QFrame;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kelst {

// Adds to layout the tab buttons (captions in order, object names SSCommand1_<i>,
// at least 140 wide, each calling clicked with its index) and under them the panels
// (SSPanel1_<i>, framed) stacked in one place, taking the rest of the height.
// buttons and panels receive the made widgets; all three have the same count.
void AddTabPages(QWidget* owner, QVBoxLayout* layout, std::span<const char16_t* const> captions,
                 std::span<QPushButton*> buttons, std::span<QFrame*> panels, const std::function<void(int)>& clicked);

// Paints the chosen tab button (the others grey) and shows its panel alone.
void ShowTabPage(std::span<QPushButton* const> buttons, std::span<QFrame* const> panels, int index);

}  // namespace kelst
