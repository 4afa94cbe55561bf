#pragma once
// Turning codes into names and filling pick lists from the masters. Every
// operation opens its master, does its work and closes it again; nothing is
// cached, and no operation creates a missing master.
//
// The look-ups leave what they found in State().LookupCode (a Double) and
// State().LookupName (a text), both reset to 0 and "" first.

#include "masters/code_lists.h"

#include <QString>

#include <cstdint>
#include <optional>

class QListWidget;

namespace kl_mst {

// What the last successful pick-list fill showed: kind 0 a code master, 1 a number
// master; the number master's path and number ("12" for mst1_012.MDB).
struct PickListState {
    std::int32_t PickListKind = 0;
    QString PickListMasterPath;
    QString PickListMasterNumber = QStringLiteral("0");
};
PickListState& PickList();

// LookupCodeName and FillCodeList of the code masters: masters/code_lists.h.

// As LookupCodeName, answering the municipality's designation among published
// land prices: 項目3 for "公示地", 項目4 for "基準地", "" for any other kind (the
// code is still kept in LookupCode then).
QString LookupPointCodeName(const QString& path, double key, const QString& indexName, const QString& pointKind);

// The trimmed 項目 of the number-master item; "" when missing or blank.
QString LookupNumberMasterItem(const QString& path, double itemNumber);

// How a code's name is found: in a code master by コード ("IDX2") or 行番号 ("IDX1"),
// or in a number master by 行番号.
struct NameSource {
    QString path;
    bool codeMaster = false;
    QString indexName = QStringLiteral("IDX2");
};
// The name for a code the user committed where `entered` stood before: the master's
// name ("" when the master has none for it). Nothing when the name beside the code
// is to stay as it stands: the code is the one entered, there is no code (0: the
// name is free text) or the master file is missing (no look-up, no box).
std::optional<QString> NameForChangedCode(const NameSource& source, double entered, double code);

// The name after the first "|" of a pick-list line, trimmed; LookupCode is the
// number before it. No file is read.
QString ParseCodeListItem(const QString& item);

// One pick-list line of a code master: the code right-aligned in five characters,
// "|", the name as stored. Number masters: three characters.
QString CodeListLine(double code, const QString& name);
QString NumberListLine(double itemNumber, const QString& item);

// What the floating pick list offers a number-master fill.
class PickListWindow {
public:
    virtual ~PickListWindow() = default;
    virtual QListWidget* List1() = 0;
    // Empties the list and sets the caption.
    virtual void Clear(const QString& caption) = 0;
    virtual void SetFilterPanelVisible(bool visible) = 0;
    virtual void SetMessageVisible(bool visible) = 0;
    // The kana filter the user typed.
    virtual QString FilterText() const = 0;
    // Enables the button that opens the master's maintenance window.
    virtual void SetMstButtomEnablead() = 0;
    // Hides the pick list (its master file is missing).
    virtual void HideList() = 0;
};

// Fills the list with the number master's items (blank items left out), in item
// order. Into a plain list the whole master goes; into the pick list the kana
// filter applies when the master has a kana field: items whose reading begins
// with the filter text, the text matched literally.
void FillNumberMasterList(QListWidget* list, const QString& path);
void FillNumberMasterList(PickListWindow& window, const QString& path);

// The LIKE pattern that matches texts beginning with the literal text.
QString PrefixPattern(const QString& literal);

// Stores the item text under its number (added or replaced, "" too; the kana
// stays). A missing file or number 0 beeps and writes nothing; a write the database
// refuses shows the fatal-error box and leaves the master as it was.
void WriteNumberMasterItem(const QString& path, double itemNumber, const QString& item);

}  // namespace kl_mst
