#include "common/window_positions.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "platform/vb/conversion.h"
#include "platform/vb/error.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <cmath>

namespace MduWnd {

namespace {

double number(const QString& text)
{
    try {
        return vb::Val(text);
    } catch (const vb::Error&) {
        return 0;
    }
}

long roundHalfEven(double v) { return std::lrint(v); }

QScreen* screenOf(QWidget* form)
{
    QScreen* s = form->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

double twipsPerPixelX(QWidget* form) { return 1440.0 / std::max(1, form->logicalDpiX()); }
double twipsPerPixelY(QWidget* form) { return 1440.0 / std::max(1, form->logicalDpiY()); }

bool sizable(QWidget* form) { return form->minimumSize() != form->maximumSize(); }

QString num(double v) { return QString::number(v, 'g', 15); }

}  // namespace

QString WindowPosFile() { return kelst::WindowPositionsFilePath(app::Folder()); }

void SaveFormPosition(QWidget* form)
{
    if (!form) return;
    const QString file = WindowPosFile();
    const QString section = form->objectName();
    const double tx = twipsPerPixelX(form), ty = twipsPerPixelY(form);
    const QRect g = form->isWindow() ? QRect(form->pos(), form->size()) : form->geometry();
    WriteIniString(section, QStringLiteral("FormTop"), file, num(g.y() * ty));
    WriteIniString(section, QStringLiteral("FormLeft"), file, num(g.x() * tx));
    if (sizable(form)) {
        WriteIniString(section, QStringLiteral("FormWidth"), file, num(g.width() * tx));
        WriteIniString(section, QStringLiteral("FormHeight"), file, num(g.height() * ty));
    }
    const Qt::WindowStates st = form->windowState();
    const int state = (st & Qt::WindowMinimized) ? 1 : ((st & Qt::WindowMaximized) ? 2 : 0);
    WriteIniString(section, QStringLiteral("FormState"), file, QString::number(state));
}

void RestoreFormPosition(QWidget* form)
{
    if (!form) return;
    const QString file = WindowPosFile();
    const QString section = form->objectName();
    const int mode = static_cast<int>(roundHalfEven(number(ReadIniString(section, QStringLiteral("FormState"), file))));
    const QString topText = ReadIniString(section, QStringLiteral("FormTop"), file);
    const bool noPlace = topText.isEmpty();
    const long top = roundHalfEven(number(topText));
    const long left = roundHalfEven(number(ReadIniString(section, QStringLiteral("FormLeft"), file)));

    const double tx = twipsPerPixelX(form), ty = twipsPerPixelY(form);
    QScreen* screen = screenOf(form);
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const long screenW = std::lround(area.width() * tx);
    const long screenH = std::lround(area.height() * ty);
    const long currentW = std::lround(form->width() * tx);
    const long currentH = std::lround(form->height() * ty);

    long w = currentW, h = currentH;
    if (sizable(form) && !noPlace) {
        const QString wt = ReadIniString(section, QStringLiteral("FormWidth"), file);
        const QString ht = ReadIniString(section, QStringLiteral("FormHeight"), file);
        // A size that was never stored keeps the designed size.
        if (!wt.isEmpty()) w = roundHalfEven(number(wt));
        if (!ht.isEmpty()) h = roundHalfEven(number(ht));
    }

    if (mode == 0) {
        long newTop = 0, newLeft = 0;
        auto place = [&](bool centred) {
            newTop = h < screenH ? (centred ? (screenH - h) / 2 : top) : 0;  // h is the current height when nothing is saved
            newLeft = w < screenW ? (centred ? (screenW - w) / 2 : left) : 0;
        };
        place(noPlace);
        const long newW = w < screenW ? w : screenW;
        const long newH = h < screenH ? h : screenH;
        // Centred places are measured from the screen's corner; stored ones are where
        // the window was.
        QRect target(static_cast<int>(std::lround(newLeft / tx)), static_cast<int>(std::lround(newTop / ty)),
                     static_cast<int>(std::lround(newW / tx)), static_cast<int>(std::lround(newH / ty)));
        bool centred = noPlace;
        if (!noPlace) {
            bool onScreen = false;
            for (QScreen* s : QGuiApplication::screens())
                if (s->geometry().intersects(target)) onScreen = true;
            if (!onScreen) {
                place(true);
                centred = true;
                target.moveTo(static_cast<int>(std::lround(newLeft / tx)), static_cast<int>(std::lround(newTop / ty)));
            }
        }
        if (centred || h >= screenH || w >= screenW) {
            // Positions computed against the screen are relative to its corner.
            if (centred || h >= screenH) target.moveTop(target.top() + area.top());
            if (centred || w >= screenW) target.moveLeft(target.left() + area.left());
        }
        form->resize(target.size());
        form->move(target.topLeft());
    } else if (mode == 1) {
        form->move(area.topLeft());
    }
    if (mode == 2) form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    else form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

namespace {
QString paneKey(QSplitter* splitter, int kind, int paneIndex)
{
    if (kind == 1) return QStringLiteral("PanWidth:") + splitter->objectName();
    return QStringLiteral("SptPanesWidth:%1:%2").arg(splitter->objectName()).arg(paneIndex);
}
}  // namespace

void SavePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section)
{
    if (!form || !splitter || (kind != 1 && kind != 2)) return;
    const QString sec = section.isEmpty() ? form->objectName() : section;
    const double tx = twipsPerPixelX(form);
    double width = 0;
    if (kind == 1) width = splitter->width() * tx;
    else {
        const QList<int> sizes = splitter->sizes();
        if (paneIndex < 0 || paneIndex >= sizes.size()) return;
        width = sizes[paneIndex] * tx;
    }
    WriteIniString(sec, paneKey(splitter, kind, paneIndex), WindowPosFile(), num(width));
}

void RestorePaneWidths(QWidget* form, QSplitter* splitter, int kind, int paneIndex, const QString& section)
{
    if (!form || !splitter || (kind != 1 && kind != 2)) return;
    const QString sec = section.isEmpty() ? form->objectName() : section;
    const QString text = ReadIniString(sec, paneKey(splitter, kind, paneIndex), WindowPosFile());
    if (text.isEmpty()) return;
    const int px = static_cast<int>(std::lround(number(text) / twipsPerPixelX(form)));
    if (kind == 1) {
        splitter->resize(px, splitter->height());
        return;
    }
    QList<int> sizes = splitter->sizes();
    if (paneIndex < 0 || paneIndex >= sizes.size()) return;
    int total = 0;
    for (int s : sizes) total += s;
    const int delta = px - sizes[paneIndex];
    sizes[paneIndex] = px;
    // The neighbour gives or takes the difference, so the splitter keeps its width.
    const int other = paneIndex + 1 < sizes.size() ? paneIndex + 1 : paneIndex - 1;
    if (other >= 0 && total > 0) sizes[other] = std::max(0, sizes[other] - delta);
    splitter->setSizes(sizes);
}

}  // namespace MduWnd
