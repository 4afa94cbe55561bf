#pragma once
// A code typed into a code field and the name shown beside it, held against the code
// master that names the code. Every municipality and prefecture field follows one rule:
// the moment a typed code is left (Tab, Enter, a click elsewhere, a command), its name
// comes from the master, and a code the master does not hold is said at once; and a
// window reads, prints or saves for a code only when the name beside it is the one the
// master gives, so that the name (part of every site's key) never belongs to another
// municipality than the number.

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace kl_mst {

// What a code field holds: a municipality number, named by the prefecture's
// municipality master (code_3pp.MDB), a prefecture code, named by code_002.MDB, an
// era code, named by code_001.MDB, an appraiser code, named by the prefecture's
// appraiser master (code_4pp.MDB), or a block code, named by its block master
// (code_5pp.MDB).
enum class CodeKind { Municipality, Prefecture, Era, Appraiser, Block };

// The name the master gives the code, trimmed; "" when the master does not hold it.
// No value when the master file is missing.
std::optional<QString> MasterNameOf(const QString& master, double code);

// The box for a code the master does not hold: "市区町村コード「216」は市区町村マスタに
// 登録されていません。" (or 県コード and 県マスタ, 和暦コード and 和暦マスタ, 鑑定評価員コード
// and 鑑定評価員マスタ, ブロックコード and ブロックマスタ).
QString UnknownCodeText(CodeKind kind, double code);
void SayUnknownCode(CodeKind kind, double code);

// The outcome of taking a typed code.
enum class TakenCode {
    Named,     // the master's name is in the name field
    Empty,     // code 0: the name field is emptied
    NoMaster,  // no master to ask: the name typed beside the code stands
    Unknown,   // the master does not hold the code: the name field is emptied
};

// A typed code left: its name from the master goes into the name field. Nothing is said
// here; the caller says an Unknown code (at once, or once the focus has moved on).
TakenCode TakeTypedCode(const QString& master, double code, QLineEdit* name);

// Whether a window may read, print or save for this code and name. True for code 0
// (each window has its own word for a missing code), for a missing master (the window
// reports that when the field is entered) and for a name equal to the master's. A code
// the master does not hold, or another name than the master's, is refused with a box
// naming the code, the name shown and the master's name, and answers false.
bool CodePairAgrees(CodeKind kind, const QString& master, double code, const QString& name);

// A number field of a number master (mst1_*.MDB, its items named by row number), item
// the field's caption without its "№" (標準宅地番号, 用途区分): the box for a number the
// master does not hold, "用途区分№「99」は用途区分マスタに登録されていません。", and the
// check before a window reads or writes with the number: true for 0, for a missing
// master and for a number the master holds; else the box, and false. (The text beside
// such a number is free: a list matches it on its own.)
QString UnknownNumberText(const QString& item, double number);
void SayUnknownNumber(const QString& item, double number);
bool NumberHeld(const QString& item, const QString& master, double number);

// A remembered pair (read back when a window opens): the master's name replaces the
// one remembered; a code the master does not hold is said, and its name emptied.
void CheckRememberedCode(CodeKind kind, const QString& master, double code, QLineEdit* name);
// The same for a name shown by other means: showName gets the master's name.
void CheckRememberedCode(CodeKind kind, const QString& master, double code,
                         const std::function<void(const QString&)>& showName);

// A municipality the master no longer holds (merged away, dropped) whose rows the open
// data file still holds: its number stays the key of those rows, with the name they were
// stored under. A window whose key is a municipality takes such a number with that name,
// nothing said, so the stored rows are reached, shown and saved back under their own key;
// a number neither the master nor the data file knows is refused as before.

// The name the open data file's rows store for the municipality number (its site
// records, else its memo prices; the name most of them carry); "" when it holds none.
// Reads the files without a box: a file that cannot be read gives "".
QString StoredMunicipalityName(double number);

// A file of the window's own that keeps a municipality's rows apart from its sites and
// memo prices (the boundary pairs, the trend, the groups, the side tables): the file for
// the number, and the fields of its main table holding the number and the name. A file
// holding several prefectures' rows names the field of the prefecture and the one whose
// rows count.
struct OwnRowsFile {
    std::function<QString(double number)> path;
    QString numberField;
    QString nameField;
    QString prefectureField;
    std::function<double()> prefecture;
};

// The name most rows of the file store for the number; "" when it holds none or cannot
// be read (read shared and without a box).
QString StoredMunicipalityNameIn(const OwnRowsFile& file, double number);

// The names a key field takes a number the master dropped under (CodeField::
// TakeStoredNames): the one the window's own rows store, else the one its sites or memo
// prices store. A number is reached wherever the window's rows are.
std::function<QString(double)> StoredMunicipalityNames(OwnRowsFile own);

// The check before a window reads or writes a municipality's rows under number and
// name: the master's pair, or, for a number the master does not hold, the name the data
// file stores for it (storedName: the window's own names, by default the sites' and the
// memo prices'). Otherwise as CodePairAgrees: a box naming the code, and false.
bool MunicipalityKeyAgrees(const QString& master, double number, const QString& name,
                           const std::function<QString(double)>& storedName = {});

}  // namespace kl_mst
