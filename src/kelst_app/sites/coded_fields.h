#pragma once
// The coded items of the site-record window: a number field that holds a code and
// the text field beside it that shows the code's name, and the master that lists
// the codes (a code master of the prefecture or a numbered choice list).

#include <QString>

#include <optional>
#include <vector>

namespace sites {

struct CodedField {
    int number;        // ImNumber1 index of the code
    int text;          // ImText1 index of its name
    int codeKind;      // code master kind 3, 4 or 5 (code_<k><pp>.MDB); 0 when none
    int numberMaster;  // number master n (mst1_<nnn>.MDB); 0 when none
};

// The window's coded fields in the order of the window's table.
const std::vector<CodedField>& CodedFields();

// The coded field whose code is ImNumber1(numberIndex); nullptr when none.
const CodedField* CodedFieldOf(int numberIndex);

// The ImText1 index that shows the name of the code in ImNumber1(numberIndex);
// nothing when the field is not coded.
std::optional<int> NameFieldOf(int numberIndex);

// The master file of a coded field, built from the configured folders and the
// prefecture of the open data file whether or not the file exists; "" for a field
// without a master.
QString MasterPathOf(int numberIndex);

// How a field's pick list is filled and what a picked line writes.
enum class PickGroup { None, CodeMaster, UseClass, NumberLookedUp, NumberParsed };
PickGroup PickGroupOf(int numberIndex);

}  // namespace sites
