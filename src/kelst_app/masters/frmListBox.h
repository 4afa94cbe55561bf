#pragma once
// The floating pick list ("リスト"): a small frameless panel that an entry window lays
// over itself beside the field being filled, listing a master's codes and names or
// a number master's items. It never takes the focus: the user goes on typing in the
// field, and a click, a double click or Enter on a line picks it (ListEnter). A right
// click only hides it. Below the list: a button that opens the number master for
// editing and, for number masters with kana readings, a kana filter.
//
// Each owner creates its own instance over its top-level window and deletes it with
// itself. Sizes and positions are worked out in twips, as the masters' layouts give
// them, against the owner's top-level window as the "screen".

#include "masters/kl_mst.h"

#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace controls {
class TextField;
}

namespace grid {
class SpreadGrid;
}

namespace pick_list {

// Where the list goes: the inputs of the placement, all in twips.
struct PlaceRequest {
    // The point 0,0 of the anchoring control in screen twips.
    int originLeft = 0;
    int originTop = 0;
    // A grid anchors on a cell: its offset and size within the grid.
    bool grid = false;
    int cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    // Any other control anchors on itself.
    int controlWidth = 0, controlHeight = 0;
    bool right = false;    // beside the anchor rather than below it
    int wantedWidth = 0;   // 0: from the anchor
    int wantedHeight = 0;  // 0: the standard height
    bool topLeftOnly = false;
    // The list's size as it stands (kept when topLeftOnly).
    int currentWidth = 0, currentHeight = 0;
    int screenWidth = 0, screenHeight = 0;
};

struct Place {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// Beside or below the anchor, at least 2500 × 2500, flipped above the anchor when it
// would run past the foot of the screen and moved left to end at the screen's right
// edge.
Place PlaceBeside(const PlaceRequest& r);

// The list's width for a list area w wide, and its height for a list area h high
// above a bottom strip of the given height.
int WidthFor(int w);
int HeightFor(int h, int bottomStripHeight);

}  // namespace pick_list

class frmListBox : public QFrame, public kl_mst::PickListWindow {
    Q_OBJECT
public:
    // Laid over the top-level window of owner, hidden.
    explicit frmListBox(QWidget* owner);
    ~frmListBox() override;

    // ---- the list fills' view (kl_mst::PickListWindow) ----
    QListWidget* List1() override { return list_; }
    void Clear(const QString& szCaption) override;
    void SetFilterPanelVisible(bool visible) override;
    void SetMessageVisible(bool visible) override;
    QString FilterText() const override;
    void SetMstButtomEnablead() override;
    void HideList() override { hide(); }

    // ---- operations ----
    void AddItem(const QString& szText);
    // Places the list beside ctl and, unless bTopLeftOnly, sizes it. For a grid, Col
    // and Row at or below 0 become its active cell and are written back.
    void SetPos(QWidget* ctl, bool blnRight, int& Col, int& Row, int& wd, int& hi, bool bTopLeftOnly);
    // Records the master, styles the list for it, fills it and shows it.
    void GET_MST(const QString& DBNAME, std::int16_t LISTTYPE, std::int16_t LISTBYTE);
    // Shows the list without taking the focus, beside the focused control when bSetPos.
    void ShowForm(bool bSetPos);
    void ScreenLeft(QWidget* window, int x);
    void ScreenTop(QWidget* window, int y);
    void ScreenWidth(int w);
    void ScreenHeight(int h);

    // The caption shown in the list's title strip.
    QString Caption() const;
    // The list's colours (0x00BBGGRR).
    std::uint32_t ListBackColor() const { return listBack_; }
    void SetListBackColor(std::uint32_t bgr);
    void SetListForeColor(std::uint32_t bgr);

    // Picks the selected line (the first when none is): hides the list and raises
    // ListEnter; what a click, a double click and Enter in the list do.
    void Pick();
    // The filter buttons: 0 empties the filter text first, 1 keeps it; both refill.
    void cmdFillter_Click(int index);
    // The master button: edits the number master shown, then refills.
    void cmdShowMst_Click();

    // Size and place in twips (the screen is the owner's top-level window).
    int WidthTwips() const;
    int HeightTwips() const;
    int LeftTwips() const;
    int TopTwips() const;
    double TwipsPerPixel() const;

    std::int32_t MasterClass = 0;
    std::int32_t MasterNo = 0;
    std::int32_t MasterSubNo = 0;

    // Controls.
    QListWidget* list_ = nullptr;
    QFrame* picBottom = nullptr;
    QToolButton* cmdShowMst = nullptr;
    QFrame* panFillter = nullptr;
    controls::TextField* ImText1_0 = nullptr;
    QToolButton* cmdFillter[2] = {nullptr, nullptr};
    QLabel* LblMsg = nullptr;
    QLabel* title_ = nullptr;

signals:
    void ListEnter(const QString& line);

protected:
    void resizeEvent(class QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Refill();
    void StyleFor();
    void ApplyListColors();
    QWidget* screen() const;
    void SetSizeTwips(int width, int height);
    // The smallest the list may be cut to where there is less room than asked for.
    QSize LeastSize() const;
    void MoveTwips(int left, int top);

    // Lays the list over the owner's top-level window as it stands now (the owner
    // may have moved into a frame since the list was made).
    void FollowOwner();
    // Hides the list; a focus the user had put into it (the kana filter) goes back to
    // the field the list was shown for, not to whatever control comes next.
    void HideReturningFocus();
    void ReturnFocus(QWidget* part);

    // Keeps the list beside the control it was placed for: a move or resize of that
    // control or of any widget between it and the screen (a scrolled page) places
    // the list again.
    void FollowAnchor(QWidget* ctl, bool right, int col, int row);
    bool InAnchorChain(const QObject* watched) const;

    QPointer<QWidget> owner_;
    QPointer<QWidget> field_;  // focused when the list was last shown
    QPointer<QWidget> anchor_;
    std::vector<QPointer<QWidget>> anchorChain_;
    bool anchorRight_ = false;
    int anchorCol_ = 0, anchorRow_ = 0;
    bool replacing_ = false;
    // The size asked for by the last sizing (SetPos, ScreenWidth, ScreenHeight).
    QSize wanted_;
    QString ListDbName;
    std::int16_t ListType = 0;
    std::int16_t ListByte = 0;
    std::uint32_t listBack_ = 0x00404000u;  // dark teal (0, 64, 64)
    std::uint32_t listFore_ = 0x00FFFFFFu;
};
