#pragma once
// The window that shows which file the upgrade is converting: the data-file list
// window implements it with its message panel SSMsg, which carries the two fixed
// texts "ただ今、旧バージョンのデータをコンバート中です。" and
// "しばらくこのままでお待ちください・・・・" and the label LabelfileName.

#include <QString>

namespace kelst {

class UpgradeProgressWindow {
public:
    virtual ~UpgradeProgressWindow() = default;

    // Size of the window's client area and of its message panel, in pixels.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual int PanelWidth() const = 0;
    virtual int PanelHeight() const = 0;

    virtual void SetPanelPosition(int left, int top) = 0;
    virtual void SetFileNameLabel(const QString& fileName) = 0;
    virtual void SetPanelVisible(bool visible) = 0;
    // Paints the window now, so the panel shows while the file is converted.
    virtual void Repaint() = 0;
};

// How far above the vertical centre the panel sits: 1000 twips at 96 dots per inch.
inline constexpr int kUpgradePanelRaise = 67;

}  // namespace kelst
