#pragma once
// The sentence master window ("文章メンテナンス"): the stock sentences of one long text
// field of the site record (one master BUN_<nnn>.MDB per field), in their stored
// order. The user registers a sentence under a title (new ones go on top), replaces
// the sentence of a title, deletes the ticked ones, moves one up or down, and on
// closing may hand the sentence of the sentence box back to the field that asked.
//
// It opens beside the asking window and leaves it usable. It holds the asking window
// weakly: a window closed meanwhile gets nothing. A second request while it is open
// keeps the order of the master shown and turns the window to the new request.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QPushButton;
class QVBoxLayout;

namespace controls {
class TextField;
}

namespace grid {
class SpreadGrid;
}

// What the asking window hands over.
struct SentencePick {
    QString MasterName;          // the master's file name without ".MDB"
    std::int16_t MaxLength = 0;  // the longest sentence the field takes (bytes)
    // The asking window: its invokable SetFieldText(int, QString) takes the sentence.
    QPointer<QWidget> Caller;
    std::int16_t FieldIndex = 0;
    QString CurrentText;    // the field's text when asking
    double FieldWidth = 0;  // twips
    double FieldHeight = 0;
};

class kl_bun : public QWidget {
    Q_OBJECT
public:
    explicit kl_bun(QWidget* parent = nullptr);
    ~kl_bun() override;

    // Opens the window on the request beside the asking window, or turns the open one
    // to it.
    static void Open(const SentencePick& pick);
    // The open window; nullptr when none.
    static kl_bun* Loaded();

    // Takes the request: creates a missing master, fills the sentence box, lists the
    // master.
    void Disp(const SentencePick& pick);
    const SentencePick& Pick() const { return pick_; }
    QString MasterPath() const;

    void BUN_LOAD();
    void BUN_SAVE();
    void BUN_DEL();
    void ROW_SAVE();
    void SPREAD_INIT();
    void MoveRowUp();
    void MoveRowDown();

    // Buttons: 2 閉じる, 3 文章登録, 4 文章削除; 0 全ON, 1 全Off, 7 上へ, 8 下へ.
    void CSCmdBtn1_Click(int index);
    void SSCommand1_Click(int index);
    // Recalls the sentence of the row into the two boxes.
    void vaSpread1_DblClick(int col, int row);
    void ImText1_KeyPress(int index, int& keyAscii);

    // A grid cell's text.
    QString Cell(int col, int row) const;

    std::array<controls::TextField*, 2> ImText1{};
    grid::SpreadGrid* vaSpread1 = nullptr;
    std::array<QPushButton*, 5> CSCmdBtn1{};
    std::array<QPushButton*, 9> SSCommand1{};

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    // The constructor's steps.
    void BuildHead(QWidget* main_, QVBoxLayout* v);
    void BuildSentenceBoxes(QWidget* main_, QVBoxLayout* v);
    void BuildButtons(QVBoxLayout* outer);

    void exchangeRows(int a, int b);
    int activeRow() const;

    SentencePick pick_;
    bool closed_ = false;
};
