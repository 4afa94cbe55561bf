/*
 * Builds a row of tab buttons over a stack of panels and switches between them. AddTabPages makes
 * the widgets and hands them back through the caller's spans; ShowTabPage later takes the same
 * widgets to mark one button and show one panel. A click only calls the given function with the
 * tab's index, so the window has to call ShowTabPage from there, and once after building to leave
 * a single panel visible.
 */
#include "platform/outside_headers.h"

#include "common/tab_pages.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelst {

void AddTabPages(QWidget* owner, QVBoxLayout* layout, std::span<const char16_t* const> captions,
                 std::span<QPushButton*> buttons, std::span<QFrame*> panels, const std::function<void(int)>& clicked)
{
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(4, 2, 4, 0);
    for (size_t i = 0; i < captions.size(); ++i) {
        // The spans are written by index and cannot grow, so the caller provides the room
        // beforehand.
        buttons[i] = new QPushButton(QString::fromUtf16(captions[i]), owner);
        buttons[i]->setObjectName(QStringLiteral("SSCommand1_%1").arg(i));
        buttons[i]->setMinimumWidth(140);
        // The callback and the index are copied into the connection, as both are gone when this
        // function returns. With owner as context, the connection ends when the owner is
        // destroyed.
        QObject::connect(buttons[i], &QPushButton::clicked, owner, [clicked, i] { clicked(int(i)); });
        tabs->addWidget(buttons[i]);
    }
    tabs->addStretch();
    layout->addLayout(tabs);

    auto* stack = new QStackedLayout;
    // In StackAll mode the layout does not hide the panels behind the current one; which panel is
    // seen depends on the hide and show calls in ShowTabPage.
    stack->setStackingMode(QStackedLayout::StackAll);
    for (size_t i = 0; i < panels.size(); ++i) {
        panels[i] = new QFrame(owner);
        panels[i]->setObjectName(QStringLiteral("SSPanel1_%1").arg(i));
        panels[i]->setFrameShape(QFrame::StyledPanel);
        stack->addWidget(panels[i]);
    }
    layout->addLayout(stack, 1);
}

void ShowTabPage(std::span<QPushButton* const> buttons, std::span<QFrame* const> panels, int index)
{
    // Everything is reset first and the chosen tab set afterwards, so the previous choice need not
    // be known. Panels are walked by the button count, and index must lie between 0 and that count
    // less one.
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setStyleSheet(QStringLiteral("QPushButton { background: rgb(224,224,224); color: black; }"));
        panels[i]->hide();
    }
    buttons[size_t(index)]->setStyleSheet(QStringLiteral("QPushButton { background: rgb(239,181,22); color: black; }"));
    panels[size_t(index)]->show();
}

}  // namespace kelst
