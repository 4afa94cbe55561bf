#pragma once
// The dialog in which the user builds an ordered list of sort keys from the items
// the caller passes (as a rule the titles of a grid's visible columns). It neither
// sorts nor stores keys: the caller reads them back after OK.

#include "common/dialog_kit.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>
#include <vector>

class QListWidget;
class QTreeWidget;
class QPushButton;
class QLineEdit;
class QRadioButton;

class FrmSort : public QDialog {
    Q_OBJECT
public:
    struct SortKey {
        QString name;
        bool ascending = true;
        bool operator==(const SortKey&) const = default;
    };

    explicit FrmSort(QWidget* parent = nullptr);
    ~FrmSort() override;

    // Modal: the keys built from the items, starting from the current keys, as they
    // stood at OK; nothing when the dialog was closed.
    static std::optional<std::vector<SortKey>> Open(const QStringList& szAllTBL, const QStringList& szSortTBL,
                                                    const QList<bool>& bSortAsc, QWidget* parent = nullptr);

    // The keys a window keeps in a section of an INI file: 項目1 … 項目100 with
    // ソート順1 … ソート順100 ("降順" descending, anything else ascending); empty
    // entries are passed over. Writing puts the keys first and empties the rest.
    static std::vector<SortKey> ReadStoredKeys(const QString& section, const QString& iniPath);
    static void WriteStoredKeys(const QString& section, const QString& iniPath, const std::vector<SortKey>& keys);
    // The keys as the dialog takes them: their names and ascending flags (both lists
    // replaced).
    static void SplitKeys(const std::vector<SortKey>& keys, QStringList& names, QList<bool>& ascending);
    // Shows the dialog from names and ascending; at OK the chosen keys are stored in
    // the section and become names and ascending. False when the dialog was closed.
    static bool ChooseStoredKeys(const QStringList& items, const QString& section, const QString& iniPath,
                                 QStringList& names, QList<bool>& ascending, QWidget* parent);

    // The items, the current keys and their ascending flags (the arrays are read,
    // never changed). Shows the dialog modally: 1 OK, 2 otherwise.
    int Disp(const QStringList& szAllTBL, const QStringList& szSortTBL, const QList<bool>& bSortAsc);

    int SortKomokuCnt() const;
    // i counts from 1.
    QString SortKomoku(int i) const;
    bool SortAsc(int i) const;

    void Unload();

    QListWidget* Lst0;
    QTreeWidget* Lve0;
    QPushButton* CsCmd[5];  // 1 add, 2 remove, 3 up, 4 down
    QLineEdit* ImTxt0;
    QRadioButton* Opt[2];  // ascending, descending
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override {}

private:
    // The constructor's steps.
    void BuildOrderFrame();
    void ConnectControls();

    enum class Mode { AfterAdd, AfterRemove };
    struct Item {
        QString name;
        bool used = false;
    };
    struct Key {
        QString name;
        bool asc = true;
    };
    void AddSelectedKeys();
    void RemoveSelectedKeys();
    void MoveSelectedKey(int direction);
    void StoreSortKeys();
    void RebuildLists(Mode mode, const QStringList& names);
    void markUsed(const QString& name, bool used);
    void keyClicked();
    void optionClicked();

    std::vector<Item> items_;
    std::vector<Key> keys_;
    app::DialogKit kit_;
    bool activated_ = false;
};
