#pragma once
// Which kind of database file a name stands for when old files are brought to the
// current layout: the required layout date of the files of a data file, and the
// creator that rebuilds a file of a given name in a given folder.

#include <QString>

#include <optional>

namespace upgrade {

enum class Kind {
    Unknown,
    FileList,
    Header,
    SiteRecord,
    MemoPrice,
    FreeColumn,
    Ranking,
    CorrectionRate,
    Table05,
    Table07,
    Table072,
    Group,
    Opt1,
    Opt2,
    Opt3,
    BorderAdjustment,
    Prefecture,
    SettingsMaster,
    NumberMaster,
    CodeMaster,
    TextMaster,
};

struct Route {
    Kind kind = Kind::Unknown;
    int codeKind = 0;  // CodeMaster only
};

// Names that begin with "Bak" in any letter case: backups, never upgraded.
bool IsBackupName(const QString& fileName);

// The layout date that the files of a data file must carry, by the end of the
// upper-cased name; nullopt for a name that is not upgraded when a data file opens.
// Prefecture files end in 県, 都, 府 or 道.
std::optional<QString> RequiredDateInDataFile(const QString& fileName);

// The creator for a file: by the end of the upper-cased name first, then by the last
// element of the folder (MST, CODE, BUN); Unknown when neither fits.
Route RouteFor(const QString& fileName, const QString& folder);

// The kind of a code master from its name (CODE_401.MDB gives 4, CODE_001.MDB 1):
// the sixth character when it is 3, 4 or 5; otherwise the number that characters
// six to eight begin with; 0 when the sixth character is not a digit.
int CodeMasterKind(const QString& fileName);

}  // namespace upgrade
