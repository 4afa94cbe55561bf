#pragma once
// How the code-field test reads a window without asking its code fields: the words of
// a label, what a control is and holds, its label and its neighbour on the page.

#include "masters/code_pair.h"
#include "platform/controls/number_field.h"
#include "platform/controls/text_field.h"
#include "platform/grid/spread_grid.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <cmath>

namespace codefields {

// ---- words --------------------------------------------------------------------------

inline QString Plain(QString text)
{
    // Compiled once: labels are read for every control of every window walked.
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    if (text.contains(u'<')) text.remove(markup);
    text.remove(u' ');
    text.remove(u'　');
    text.remove(u'&');
    return text;
}

// What says a control takes a code: the word for a code, and the words of what the
// masters name (a municipality, a prefecture, an appraiser, an era, a block).
inline bool SaysCode(const QString& text)
{
    return text.contains(QStringLiteral("コード")) || text.contains(QStringLiteral("ｺｰﾄﾞ"));
}
inline QString KindWord(const QString& text)
{
    static const char16_t* words[] = {u"市区町村", u"市町村", u"県",     u"鑑定士",   u"評価員", u"和暦",
                                      u"元号",     u"年号",   u"分科会", u"ブロック", u"ﾌﾞﾛｯｸ"};
    for (const char16_t* w : words)
        if (text.contains(QString::fromUtf16(w))) return QString::fromUtf16(w);
    return QString();
}
inline bool SaysNumber(const QString& text)
{
    return text.contains(u'№') || text.contains(QStringLiteral("NO")) || text.contains(QStringLiteral("No")) ||
           text.contains(QStringLiteral("ＮＯ")) || text.contains(QStringLiteral("番号"));
}

inline QString KindName(kl_mst::CodeKind kind)
{
    switch (kind) {
    case kl_mst::CodeKind::Municipality: return QStringLiteral("市区町村");
    case kl_mst::CodeKind::Prefecture: return QStringLiteral("県");
    case kl_mst::CodeKind::Era: return QStringLiteral("和暦");
    case kl_mst::CodeKind::Appraiser: return QStringLiteral("鑑定士");
    case kl_mst::CodeKind::Block: return QStringLiteral("ブロック");
    }
    return QString();
}

// ---- controls -----------------------------------------------------------------------

inline QString TextOf(const QWidget* w)
{
    if (!w) return QString();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<const controls::TextField*>(w)) return t->Text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    return QString();
}

// A control the user types a number into.
inline bool IsNumberControl(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const controls::NumberField*>(w);
}

// A control the user types a text into (a text field as a whole, not its editor).
inline bool IsTextControl(const QWidget* w)
{
    if (qobject_cast<const controls::TextField*>(w)) return true;
    auto* e = qobject_cast<const QLineEdit*>(w);
    if (!e || qobject_cast<const controls::NumberField*>(w)) return false;
    for (QWidget* p = e->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<grid::SpreadGrid*>(p) ||
            qobject_cast<controls::TextField*>(p))
            return false;
    return true;
}

inline bool IsInputControl(const QWidget* w)
{
    return IsNumberControl(w) || IsTextControl(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const grid::SpreadGrid*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

inline bool ReadOnly(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->isReadOnly();
    if (auto* t = qobject_cast<const controls::TextField*>(w)) return !t->lineEdit() || t->lineEdit()->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->isReadOnly();
    return false;
}

// Shows the tab page (and stacked page) holding the control.
inline void ShowPageOf(QWidget* control)
{
    for (QWidget *child = control, *p = control->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(p)) {
            if (stack->indexOf(child) >= 0 && stack->currentWidget() != child) {
                if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(child);
                else stack->setCurrentWidget(child);
            }
        }
    }
    QCoreApplication::processEvents();
}

// Shows the control's page; empty when the user can then reach the control, else why
// not (" (not driven: hidden when the window opens)").
inline QString NotReachedWhenShown(QWidget* control)
{
    ShowPageOf(control);
    if (control->isVisible() && control->isEnabled()) return {};
    return QStringLiteral(" (not driven: ") +
           (control->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden")) +
           QStringLiteral(" when the window opens)");
}

// Every page of every tab is laid out once, so that each label and control has its
// place (a page never shown has none); the pages first shown come back.
inline void LayOutAllPages(QWidget* window)
{
    for (QStackedWidget* stack : window->findChildren<QStackedWidget*>()) {
        const int current = stack->currentIndex();
        auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
        for (int i = 0; i < stack->count(); ++i) {
            if (tabs) tabs->setCurrentIndex(i);
            else stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
        }
        if (tabs) tabs->setCurrentIndex(current);
        else stack->setCurrentIndex(current);
        QCoreApplication::processEvents();
    }
}

inline QRect RectIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The label of a control: a label whose buddy it is, else the nearest label on its
// left on the same line with no other control between, else the label right above it.
inline QString LabelOf(QWidget* control, QWidget* window)
{
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QLabel* l : labels)
        if (l->buddy() == control) return Plain(l->text());
    const QRect c = RectIn(control, window);
    QLabel* left = nullptr;
    int leftGap = 301;
    QLabel* above = nullptr;
    int aboveGap = 31;
    for (QLabel* l : labels) {
        if (Plain(l->text()).isEmpty() || l->window() != control->window()) continue;
        const QRect r = RectIn(l, window);
        if (r.isEmpty()) continue;
        const bool sameLine = r.top() < c.bottom() && r.bottom() > c.top();
        if (sameLine && r.right() <= c.left() + 2 && c.left() - r.right() < leftGap) {
            left = l;
            leftGap = c.left() - r.right();
        }
        const bool overColumn = r.left() < c.right() && r.right() > c.left();
        if (overColumn && r.bottom() <= c.top() + 2 && c.top() - r.bottom() < aboveGap) {
            above = l;
            aboveGap = c.top() - r.bottom();
        }
    }
    if (left) {
        // Another control between the label and this one: the label is that one's.
        const QRect lr = RectIn(left, window);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w == control || !IsInputControl(w) || w->isAncestorOf(control) || control->isAncestorOf(w)) continue;
            const QRect r = RectIn(w, window);
            if (r.isEmpty() || !(r.top() < c.bottom() && r.bottom() > c.top())) continue;
            if (r.left() >= lr.right() - 2 && r.right() <= c.left() + 2) {
                left = nullptr;
                break;
            }
        }
    }
    if (left) return Plain(left->text());
    if (above) return Plain(above->text());
    return QString();
}

// The control right of a number on its line (where its name is shown).
inline QWidget* RightNeighbour(QWidget* control, QWidget* window)
{
    const QRect c = RectIn(control, window);
    QWidget* best = nullptr;
    int gap = 41;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w == control || control->isAncestorOf(w) || w->isAncestorOf(control)) continue;
        if (!IsTextControl(w) && !qobject_cast<QLabel*>(w)) continue;
        const QRect r = RectIn(w, window);
        if (r.isEmpty() || !(r.top() < c.bottom() && r.bottom() > c.top())) continue;
        if (r.left() >= c.right() - 2 && r.left() - c.right() < gap) {
            best = w;
            gap = r.left() - c.right();
        }
    }
    return best;
}

inline double NumberIn(const QWidget* w)
{
    if (auto* s = qobject_cast<const QSpinBox*>(w)) return s->value();
    if (auto* d = qobject_cast<const QDoubleSpinBox*>(w)) return d->value();
    if (auto* n = qobject_cast<const controls::NumberField*>(w)) return n->Value();
    bool ok = false;
    const double v = TextOf(w).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// ---- the explorer -------------------------------------------------------------------

}  // namespace codefields
