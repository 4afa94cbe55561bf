#pragma once
// The reader of the ministry's code CD ("ＦＤ読込"): reads the municipality,
// assessor or subcommittee list of the prefecture shown in the code table window
// from a copy of the CD's prefecture folder into that window's code grid. The list
// lies there as a zip archive with a password (H23 format) or an LHA archive (H22
// format, after the user has deciphered it). Only the list itself is taken out of
// the archive; the grid is replaced only when the whole list was read.

#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace grid {
class SpreadGrid;
}

// What the reader needs of the window that opens it.
class CdReaderOwner {
public:
    virtual ~CdReaderOwner() = default;
    virtual double PrefectureCode() const = 0;
    virtual QString PrefectureName() const = 0;
    // The nationwide import walks the prefectures through the owner's fields.
    virtual void SetPrefecture(double code, const QString& name) = 0;
    virtual grid::SpreadGrid& CodeGrid() = 0;
    // Writes the grid into the code table of kind for the prefecture; the grid holds
    // that table from then on.
    virtual void SaveGridAs(int kind, int prefectureCode) = 0;
    virtual QWidget* OwnerWindow() = 0;
};

class kl_code0 : public QDialog {
    Q_OBJECT
public:
    explicit kl_code0(QWidget* parent = nullptr);

    // The list to read: 3 municipalities, 4 assessors, 5 subcommittees.
    int CdReadKind = 0;

    // Modal: the reader of the list of kind (3, 4 or 5) over the owner's code grid;
    // returns when it has closed.
    static void Open(CdReaderOwner& owner, int kind);

    // Keeps the owner, sets the instructions and shows the window modally.
    void Disp(CdReaderOwner* owner);

    // The button 読込開始: the list of CdReadKind into the owner's grid.
    void cnv_main();
    // The nationwide import (the hidden button 全国一括取込): every prefecture folder
    // DATAnn under the source folder, each list read saved to its prefecture's table.
    void cnv_main2();

    // Readers; bulk not 0 asks no question. True when the grid was replaced.
    bool TXT_SIKUCHOU(int bulk);
    bool TXT_HYOKAIN(int bulk);
    bool TXT_BUNKAKAI(int bulk);

    // 0 読込開始, 1 キャンセル, 2 全国一括取込.
    void CSCmdBtn1_Click(int index);
    void BrowseFolder();
    void ShowSourceFileName();

    // The archive of the kind in the chosen format ("" for another kind).
    QString ArchiveName() const;
    // The list the archive holds ("" for another kind).
    QString ListName() const;

    QLineEdit* ImTxtPath = nullptr;
    QLineEdit* imTextPass = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QLabel*, 7> Label1{};
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 3> CSCmdBtn1{};

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The constructor's steps.
    void BuildSourceBox(QVBoxLayout* outer);
    void BuildFormatBox(QVBoxLayout* outer);
    void BuildButtons(QVBoxLayout* outer);

    bool readList(int bulk);
    bool ExtractSourceArchive(const QString& archivePath, const QString& listPath);
    void setStatus(const QString& text);

    CdReaderOwner* owner_ = nullptr;
    bool activated_ = false;
    // The nationwide import asks once, at its first list, whether an earlier list no
    // trash can take goes for good; the later lists replace what it read itself.
    bool bulkAgreed_ = false;
    // The user kept the earlier list: the nationwide import stops.
    bool declined_ = false;
};
