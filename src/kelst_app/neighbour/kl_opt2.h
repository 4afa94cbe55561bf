#pragma once
// The base-site registration "基準宅地登録": one line per municipality of the data
// file's prefecture, from its municipality code master, with the number of the
// standard site that stands for it; closing stores every line once one was changed.

#include <QStringList>
#include <QWidget>

#include <array>

class QSpinBox;

namespace grid {
class SpreadGrid;
}

class kl_opt2 : public QWidget {
    Q_OBJECT
public:
    explicit kl_opt2(QWidget* parent = nullptr);
    ~kl_opt2() override;

    static void Open();

    void Disp();
    void load_kl_01();
    void load_code03();
    void LoadOpt2Table();
    bool SaveOpt2Table();
    void HandleToolbarCommand(const QString& toolId);

    std::array<QSpinBox*, 1> ImNumber1{};
    grid::SpreadGrid* vaSpread1 = nullptr;

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    QString dataFileFolder() const;
    bool closed_ = false;
    // The lines as the window loaded them: left so, they are not stored again.
    QStringList loadedLines_;
};
