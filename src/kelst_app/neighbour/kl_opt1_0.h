#pragma once
// The comparison site list "比較検討標準宅地一覧表": the pairs neighbouring
// municipalities recorded against a site of the municipality the contact-point
// window shows, mirrored into its columns; marked rows are taken over into its
// pair grid.

#include <QDialog>

#include <array>

class QPushButton;
class kl_opt1;

namespace grid {
class SpreadGrid;
}

class kl_opt1_0 : public QDialog {
    Q_OBJECT
public:
    explicit kl_opt1_0(kl_opt1* owner);
    ~kl_opt1_0() override;

    // Searches, then shows the list modally unless the search closed it.
    static void Open(kl_opt1* owner);

    // False when the list closed itself (no pair file, nothing found).
    bool Kensaku();
    void CSCmdBtn1_Click(int index);

    grid::SpreadGrid* vaSpread1 = nullptr;
    std::array<QPushButton*, 4> CSCmdBtn1{};

private:
    kl_opt1* owner_;
};
