/*
 * Builds the file names and wildcards of the master databases from fixed prefixes, a padded number
 * and one extension. The path functions put a folder before the name and do not check that the
 * file exists.
 */
#include "platform/outside_headers.h"

#include "common/master_file_names.h"

#include "common/paths.h"

namespace kelst {

namespace {

// Constant text, whole before any code runs (common/stored_name.h).
constexpr StoredName kCodePrefix = u"code_";
constexpr StoredName kNumberPrefix = u"mst1_";
constexpr StoredName kSentencePrefix = u"BUN_";
constexpr StoredName kExtension = u".MDB";

// Three is a minimum width: 7 gives "007", while 1234 keeps its four digits.
QString threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

}  // namespace

QString CodeMasterFileName(int kind, int prefectureCode)
{
    // Kind 3 with prefecture 5 gives "code_305.MDB"; kind 12 gives "code_012.MDB" and ignores the
    // prefecture. An omitted prefecture counts as 0, giving "code_300.MDB".
    if (kind >= 3 && kind <= 5)
        return kCodePrefix + QString::number(kind) + QStringLiteral("%1").arg(prefectureCode, 2, 10, QLatin1Char('0')) +
               kExtension;
    return kCodePrefix + threeDigits(kind) + kExtension;
}

QString CodeMasterFilePath(const QString& codeFolder, int kind, int prefectureCode)
{
    return ZkGlobal::AddTrailingBackslash(codeFolder) + CodeMasterFileName(kind, prefectureCode);
}

QString CodeMasterPattern(int kind)
{
    // A kind outside 3 to 5 does not narrow the pattern: kind 1 gives "code_*.MDB", just as 0
    // does.
    return kCodePrefix + (kind >= 3 && kind <= 5 ? QString::number(kind) : QString()) + QStringLiteral("*") +
           kExtension;
}

QString NumberMasterFileName(int masterNumber) { return kNumberPrefix + threeDigits(masterNumber) + kExtension; }

QString NumberMasterFilePath(const QString& masterFolder, int masterNumber)
{
    return ZkGlobal::AddTrailingBackslash(masterFolder) + NumberMasterFileName(masterNumber);
}

QString NumberMasterPattern() { return kNumberPrefix + QStringLiteral("*") + kExtension; }

QString SentenceMasterName(int number) { return kSentencePrefix + threeDigits(number); }

QString SentenceMasterFileName(int number) { return SentenceMasterName(number) + kExtension; }

QString SentenceMasterPattern() { return kSentencePrefix + QStringLiteral("*") + kExtension; }

}  // namespace kelst
