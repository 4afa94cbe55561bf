#pragma once
// The splash window shown while the program starts, and the status window of the
// master installation: a status line, the program's version and a progress meter.

#include <QWidget>

class QLabel;
class QProgressBar;

class kl_st : public QWidget {
    Q_OBJECT
public:
    explicit kl_st(QWidget* parent = nullptr);

    // The one splash of the run; created on first use.
    static kl_st& instance();

    // Replaces the status line and repaints it at once (the steps that report here
    // never yield to the event loop).
    void DispMsg(const QString& szmsg);

    QString StatusText() const;
    QProgressBar* CSMeter1() const { return CSMeter1_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* LblMsg_;
    QLabel* lblVersion_;
    QProgressBar* CSMeter1_;
};
