/*
 * Shows a report's pages in a modal window, with buttons to turn, zoom and print them. One window
 * exists at a time: Load makes it, the report is drawn into its VsP, and Open finishes the
 * document, shows the window and destroys it. The buttons and lists lead to small handlers that
 * act on VsP inside guarded, which turns a vb::Error into a message. VsP holds the page and zoom,
 * and the labels and lists are written from it.
 */
#include "platform/outside_headers.h"

#include "print/kl_Preview.h"

#include "kit/field_guard.h"
#include "platform/report/preview_view.h"
#include "platform/ui/message.h"
#include "platform/ui/modal.h"
#include "platform/vb/error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Returns a reference to the pointer itself, so that Load and Unload can replace it.
kl_Preview*& shownPreview()
{
    static kl_Preview* p = nullptr;
    return p;
}

// Reads the number a text starts with and ignores the rest: " 75%" is trimmed, the scan stops at
// the percent sign, and 75 comes back. A text with no leading number, or one such as "1.2.3" that
// does not convert, gives 0.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
    while (end < t.size() && (t[end].isDigit() || t[end] == u'.')) ++end;
    return t.left(end).toDouble();
}

QFont gothic(int points)
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSize(points);
    return f;
}

}  // namespace

kl_Preview& kl_Preview::Load()
{
    if (!shownPreview()) shownPreview() = new kl_Preview();
    return *shownPreview();
}

kl_Preview* kl_Preview::Loaded() { return shownPreview(); }

// Needs a window that Load has made; without one it does nothing. endDoc comes first, so that the
// page count read by Refresh_Botton is that of the finished document. The window is deleted once
// Disp returns, so a reference kept from Load must not be used after this call.
void kl_Preview::Open()
{
    kl_Preview* preview = Loaded();
    if (!preview) return;
    preview->VsP->endDoc();
    preview->Refresh_Botton();
    preview->Disp();
    Unload();
}

void kl_Preview::Unload()
{
    // Deleting nullptr is harmless, so a second Unload does nothing. Clearing the pointer makes
    // the next Load build a new window.
    delete shownPreview();
    shownPreview() = nullptr;
}

kl_Preview::kl_Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kl_Preview"));
    setWindowTitle(QStringLiteral("印刷イメージ"));
    setModal(true);
    resize(900, 700);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The build order is the order from top to bottom. ConnectControls must come last, since it
    // connects widgets that the bars and VsP have to have created.
    BuildTopBar(root);

    VsP = new report::PreviewView(this);
    root->addWidget(VsP, 1);

    BuildPageBar(root);
    ConnectControls();
}

// The print buttons, the zoom and 閉じる.
void kl_Preview::BuildTopBar(QVBoxLayout* root)
{
    picTitle0 = new QWidget(this);
    picTitle0->setFixedHeight(34);
    auto* top = new QHBoxLayout(picTitle0);
    CsCmdPrintAll = new QPushButton(QStringLiteral("全て印刷(&P)"), picTitle0);
    CsCmdPrintSingle = new QPushButton(QStringLiteral("表示ﾍﾟｰｼﾞのみ印刷(&P)"), picTitle0);
    cmbZoomMode = new QComboBox(picTitle0);
    cmbZoom = new QComboBox(picTitle0);
    // The zoom can be typed as well as picked, which is why cmbZoom_Click parses the text instead
    // of using the index.
    cmbZoom->setEditable(true);
    cmdPageSetup = new QPushButton(QStringLiteral("ﾍﾟｰｼﾞ設定"), picTitle0);
    cmdPageSetup->setVisible(false);
    cmdClose = kelst::LeavingButton(new QPushButton(QStringLiteral("閉じる(&C)"), picTitle0));
    top->addWidget(CsCmdPrintAll);
    top->addWidget(CsCmdPrintSingle);
    top->addWidget(cmbZoomMode);
    top->addWidget(cmbZoom);
    top->addWidget(cmdPageSetup);
    top->addStretch();
    top->addWidget(cmdClose);
    root->addWidget(picTitle0);
}

// The page buttons and the page number.
void kl_Preview::BuildPageBar(QVBoxLayout* root)
{
    Picture1 = new QWidget(this);
    Picture1->setFixedHeight(29);
    auto* bottom = new QHBoxLayout(Picture1);
    bottom->setContentsMargins(4, 2, 4, 2);
    auto button = [this](Qt::ArrowType arrow, const QString& tip) {
        auto* b = new QToolButton(Picture1);
        b->setArrowType(arrow);
        b->setToolTip(tip);
        return b;
    };
    // The numbers run against the layout: Command4 goes to the first page and Command1 to the
    // last.
    Command4 = button(Qt::UpArrow, QStringLiteral("先頭ページ"));
    Command3 = button(Qt::LeftArrow, QStringLiteral("前ページ"));
    Command2 = button(Qt::RightArrow, QStringLiteral("次ページ"));
    Command1 = button(Qt::DownArrow, QStringLiteral("最終ページ"));
    lblPage = new QLabel(QStringLiteral("1"), Picture1);
    lblPage->setFont(gothic(12));
    lblPage->setAutoFillBackground(true);
    lblPage->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray;"));
    Label1_2 = new QLabel(QStringLiteral("／"), Picture1);
    lblMaxPage = new QLabel(Picture1);
    lblMaxPage->setFont(gothic(12));
    LblPaperInfo = new QLabel(Picture1);
    LblPaperInfo->setVisible(false);
    bottom->addWidget(Command4);
    bottom->addWidget(Command3);
    bottom->addWidget(lblPage);
    bottom->addWidget(Label1_2);
    bottom->addWidget(lblMaxPage);
    bottom->addWidget(Command2);
    bottom->addWidget(Command1);
    bottom->addWidget(LblPaperInfo);
    bottom->addStretch();
    root->addWidget(Picture1);
}

void kl_Preview::ConnectControls()
{
    connect(Command4, &QToolButton::clicked, this, [this] { Command4_Click(); });
    connect(Command3, &QToolButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QToolButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QToolButton::clicked, this, [this] { Command1_Click(); });
    // activated comes from the user's choice and not from setCurrentIndex or setEditText, so the
    // viewChanged handler below can update both lists without starting another zoom.
    connect(cmbZoomMode, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbZoomMode_Click(); });
    connect(cmbZoom, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbZoom_Click(); });
    connect(CsCmdPrintAll, &QPushButton::clicked, this, [this] { CsCmdPrintAll_Click(); });
    connect(CsCmdPrintSingle, &QPushButton::clicked, this, [this] { CsCmdPrintSingle_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(VsP, &report::PreviewView::viewChanged, this, [this] {
        cmbZoom->setEditText(QString::number(std::lround(VsP->zoom())));
        // The mode list names the way the page is shown now: a zoom set by number
        // is no longer the whole page.
        if (VsP->zoomMode() >= 0 && VsP->zoomMode() < cmbZoomMode->count())
            cmbZoomMode->setCurrentIndex(VsP->zoomMode());
    });
}

template <typename F>
void kl_Preview::guarded(F&& f)
{
    // An error numbered 0 ends the action without a message. The override cursor is taken back
    // first, so that a wait cursor left by the failed action does not stay over the box.
    try {
        f();
    } catch (const vb::Error& e) {
        QApplication::restoreOverrideCursor();
        if (e.number() != 0)
            ui::MsgBox(QStringLiteral("エラー番号：") + QString::number(e.number()) + u' ' + e.description(),
                       ui::vbCritical);
    }
}

void kl_Preview::Disp()
{
    // The window's place on the screen is left to the window system.
    cmbZoomMode->clear();
    // The order matters: an entry's index is passed to VsP as its zoom mode, and VsP's mode is
    // used as an index here.
    cmbZoomMode->addItems({QStringLiteral("表示倍率"), QStringLiteral("画面幅"), QStringLiteral("２ページを横表示"),
                           QStringLiteral("ページ全体"), QStringLiteral("画面幅とページ幅"),
                           QStringLiteral("画面幅に合わせてページを伸張")});
    cmbZoomMode->setCurrentIndex(3);
    // Setting the index in code does not emit activated, so the handler is called by hand to apply
    // the mode.
    cmbZoomMode_Click();
    cmbZoom->clear();
    for (int z = report::PreviewView::kMinZoom; z <= report::PreviewView::kMaxZoom; z += 25)
        cmbZoom->addItem(QString::number(z));
    writePaperText();
    // Comes after the mode, so the window opens with a zoom of 100 as the last setting asked for.
    guarded([this] { VsP->setZoom(100); });
    ui::ShowModal(this);
}

void kl_Preview::Refresh_Botton()
{
    lblPage->setText(QStringLiteral("1"));
    lblMaxPage->setText(QString::number(VsP->pageCount()));
    // With no page or a single one there is nowhere to turn to, so all four buttons are off.
    const bool many = VsP->pageCount() >= 2;
    for (QToolButton* b : {Command4, Command3, Command2, Command1}) b->setEnabled(many);
}

// Reads the page back from VsP, so the label follows the page it really shows and not the one
// asked for.
void kl_Preview::showPage() { lblPage->setText(QString::number(VsP->previewPage())); }

void kl_Preview::Command4_Click()
{
    guarded([this] {
        VsP->setPreviewPage(1);
        showPage();
    });
    // Stands outside guarded, so the paper text is written even when turning the page failed.
    writePaperText();
}

void kl_Preview::Command3_Click()
{
    guarded([this] {
        // Stops at page 1. From page 2 of 3 this goes to page 1, which turns Command3 off and
        // leaves Command2 on.
        if (VsP->previewPage() > 1) VsP->setPreviewPage(VsP->previewPage() - 1);
        showPage();
        Command2->setEnabled(VsP->previewPage() != VsP->pageCount());
        Command3->setEnabled(VsP->previewPage() != 1);
    });
    writePaperText();
}

void kl_Preview::Command2_Click()
{
    guarded([this] {
        // Moves on while a next page exists. From page 2 of 3 this goes to page 3, which turns
        // Command2 off and leaves Command3 on.
        if (VsP->pageCount() >= VsP->previewPage() + 1) VsP->setPreviewPage(VsP->previewPage() + 1);
        showPage();
        Command2->setEnabled(VsP->previewPage() != VsP->pageCount());
        Command3->setEnabled(VsP->previewPage() != 1);
    });
    writePaperText();
}

void kl_Preview::Command1_Click()
{
    guarded([this] {
        VsP->setPreviewPage(VsP->pageCount());
        showPage();
    });
    writePaperText();
}

void kl_Preview::cmbZoomMode_Click()
{
    guarded([this] { VsP->setZoomMode(cmbZoomMode->currentIndex()); });
}

void kl_Preview::cmbZoom_Click()
{
    guarded([this] {
        const QString t = cmbZoom->currentText();
        // An emptied box leaves the zoom as it is, where parsing it would have given 0.
        if (!t.isEmpty()) VsP->setZoom(leadingNumber(t));
    });
}

void kl_Preview::CsCmdPrintAll_Click()
{
    guarded([this] { VsP->printPages(1, VsP->pageCount()); });
}

void kl_Preview::CsCmdPrintSingle_Click()
{
    // The same page as first and last prints that one page.
    guarded([this] { VsP->printPages(VsP->previewPage(), VsP->previewPage()); });
}

void kl_Preview::writePaperText()
{
    // The paper of the page shown.
    int code = VsP->paperSize();
    int orientation = VsP->orientation();
    // A document with pages is described by the page shown, since its pages may differ in paper;
    // without pages VsP's own settings stand. The test also keeps std::clamp valid, whose upper
    // bound must not be below 1.
    if (VsP->pageCount() > 0) {
        const report::PreviewPage& pg = VsP->page(std::clamp(VsP->previewPage(), 1, VsP->pageCount()));
        // Any paper name other than A3 or B4 counts as 9 and so reads as A4.
        code = pg.paper == u"A3" ? 8 : pg.paper == u"B4" ? 12 : 9;
        orientation = pg.orientation == report::Orientation::Landscape ? 1 : 0;
    }
    QString paper;
    switch (code) {
    case 8: paper = QStringLiteral("A3"); break;
    case 9: paper = QStringLiteral("A4"); break;
    case 12: paper = QStringLiteral("B4"); break;
    // Another code, possible when it comes from VsP's own setting, leaves the paper name blank.
    default: break;
    }
    QString orient;
    if (orientation == 0) orient = QStringLiteral("縦");
    else if (orientation == 1) orient = QStringLiteral("横");
    LblPaperInfo->setText(paper + u' ' + orient);
}

void kl_Preview::closeEvent(QCloseEvent* e)
{
    e->accept();
    QDialog::closeEvent(e);
}
