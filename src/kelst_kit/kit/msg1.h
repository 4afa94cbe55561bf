#pragma once
// The overwrite question of imports that meet a record that exists already:
// overwrite, skip, overwrite all, or cancel. The caller sets OverwriteMessage,
// shows the box and reads OverwriteChoice, which keeps its value until the next
// button press anywhere in the program.

#include <QDialog>

class QLabel;

namespace kelst {
// The question text; set by the caller before the box is shown.
QString& OverwriteMessage();
// 0 "上書き", 1 "無視", 2 "すべて上書き", 3 "ｷｬﾝｾﾙ"; written by the box, never cleared.
qint16& OverwriteChoice();
}  // namespace kelst

class msg1 : public QDialog {
    Q_OBJECT
public:
    explicit msg1(QWidget* parent = nullptr);

    // Modal: the box with OverwriteMessage, centred on the screen; the answer is in
    // OverwriteChoice when it returns.
    static void Open();

    QString Label1() const;
    void Command1_Click(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();
    QLabel* Label1_;
};
