#pragma once
// The site-group record of a municipality: the four classes and their marks, the
// group codes counted down the list, and the group file kl_<ccc>_8.MDB that keeps
// one row per listed site (its class and code) beside the site records and memo
// prices the list is drawn from.

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace groups {

// 群区分: 0 none, 1 key site, 2 large representative, 3 representative, 4 member site.
enum GroupClass : int {
    kNoGroup = 0,
    kGroupKeySite = 1,
    kLargeRepresentativeSite = 2,
    kRepresentativeSite = 3,
    kGroupMemberSite = 4,
};

// "★", "●", "◎", "○" for classes 1 to 4; "" for any other value.
QString MarkOf(int groupClass);

// The four mark columns of one list row, as the grid holds them.
using Marks = std::array<QString, 4>;

// The class a row's marks give when it is saved: the rightmost column holding its
// own mark, 0 when none does.
int ClassOfMarks(const Marks& marks);

// The group code of every row, in list order: key-site, large-representative,
// representative and member ordinals of three digits or more each, the levels below
// a row's own written "000"; "" for a row without a mark. The leftmost mark of a row
// decides its level.
std::vector<QString> AssignGroupCodes(const std::vector<Marks>& rows);

// One row of the group record list as the load reads it.
struct GroupListRow {
    Marks marks;                  // columns 1–4
    QString useClass;             // 5 用途区分
    QString siteNumber;           // 6 標準宅地番号
    double siteNumber1 = 0;       // 7 (blank when 0)
    double siteNumber2 = 0;       // 8 (blank when 0)
    QString location;             // 9 所在地番
    QString appraiser;            // 10 担当鑑定士
    std::optional<double> price;  // 11 今回標準価格A; none without a memo-price row
    QString code;                 // 12 群区分コード1
    double useClassNumber = 0;    // 13 用途区分№
    QString orderKey;             // 14 整理番号 and site number as shown (kelst::ShownSiteOrderText)
};

enum class ListOutcome {
    Listed,
    NoSiteRecords,  // kl_<ccc>_h.MDB missing
    Failed,         // a file could not be read (already reported)
};

// The list of the municipality: every site of its site-record file in key order,
// with the current price of its memo-price row and the class and code of its group
// row, both looked up under the municipality number and name given (exactly).
ListOutcome ReadGroupList(const QString& dataFileFolder, double number, const QString& name,
                          std::vector<GroupListRow>& rows);

// One row as the save writes it.
struct GroupSaveRow {
    QString siteNumber;
    double siteNumber1 = 0;
    double siteNumber2 = 0;
    int groupClass = 0;
    QString code;
};

// Rewrites the group file of the municipality with one row per listed site
// (行番号 1 … n in list order; a later row of the same site replaces the earlier
// one), in one transaction: a failure leaves the rows stored before (reported in
// the fatal-error box) and answers false. A file that did not exist is created and,
// when the save fails, removed again.
bool WriteGroupFile(const QString& dataFileFolder, int dataFileNumber, double number, const QString& name,
                    const std::vector<GroupSaveRow>& rows);

// kl_<ccc>_8.MDB of the municipality in the folder (resolved regardless of case).
QString GroupFilePath(const QString& dataFileFolder, double number);

}  // namespace groups
