/*
 * Packs and unpacks zip archives by writing a command line as text and then carrying it out. The
 * two wrappers quote the paths and the password; RunSevenZip splits the line back into words,
 * sorts them into a Command and hands the work to the archive functions. Quoting and splitting
 * must therefore undo each other exactly. A command that fails shows one message box and returns a
 * non-zero code, which the wrappers turn into false.
 */
#include "platform/outside_headers.h"

#include "common/zip_archives.h"

#include "common/app_folder.h"
#include "common/paths.h"
#include "common/settings_files.h"
#include "platform/archive/archive.h"
#include "platform/fs/path.h"
#include "platform/ui/message.h"

#include <QStringList>

namespace DAV_EVI {

namespace {

constexpr int kFatal = 2;
constexpr int kBadCommand = 7;

// The password switch; a password holding a blank or a quote is quoted so that it
// stays one word of the command line.
QString passwordSwitch(const QString& password)
{
    // splitWords undoes this quoting: the password a "b is written as -P"a ""b" and comes back as
    // the single word -Pa "b.
    if (password.contains(u' ') || password.contains(u'"')) return QStringLiteral("-P") + QuoteArgument(password);
    return QStringLiteral("-P") + password;
}

// Splits a command line into words: blanks separate words outside double quotes,
// quotes are dropped, and a doubled quote inside quotes is one quote character.
QStringList splitWords(const QString& line)
{
    QStringList words;
    QString cur;
    bool inWord = false, quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'"') {
            // The look ahead applies only inside quotes, so "" standing alone opens and closes an
            // empty word, while """" gives a word of one quote character. A quote that is never
            // closed takes the rest of the line into one word.
            if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                cur += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            // Set even though the quote itself adds no character, so that an empty quoted argument
            // still counts as a word.
            inWord = true;
        } else if (c == u' ' && !quoted) {
            if (inWord) words << cur;
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (inWord) words << cur;
    return words;
}

// What one command line asks for.
struct Command {
    QString verb;
    QString type;
    QString password;
    QString outFolder;
    QStringList names;  // the archive, then the sources
};

// Sorts the words after the verb: a hyphen followed by at least one character makes a switch,
// anything else is a name, kept in order. A repeated switch keeps its last value, and an unknown
// one rejects the whole line. The verb is not checked here but in RunSevenZip.
bool parse(const QString& line, Command& cmd)
{
    const QStringList words = splitWords(line);
    if (words.isEmpty()) return false;
    cmd.verb = words.first();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (!w.startsWith(u'-') || w.size() < 2) {
            cmd.names << w;
            continue;
        }
        const QString sw = w.mid(1);
        // The hyphen is already gone, so mid(1) skips just the letter: -oC:\out gives C:\out.
        // These tests look at the first letter only, so a new switch beginning with p, o or t has
        // to be tested before them.
        if (sw.startsWith(u'P') || sw.startsWith(u'p')) cmd.password = sw.mid(1);
        else if (sw.startsWith(u'o') || sw.startsWith(u'O')) cmd.outFolder = sw.mid(1);
        else if (sw.startsWith(u't', Qt::CaseInsensitive)) cmd.type = sw.mid(1).toLower();
        else if (sw.startsWith(QStringLiteral("mx"), Qt::CaseInsensitive)) continue;      // always the strongest
        else if (sw.compare(QStringLiteral("hide"), Qt::CaseInsensitive) == 0) continue;  // no window anyway
        else if (sw.compare(QStringLiteral("aoa"), Qt::CaseInsensitive) == 0) continue;   // extraction overwrites
        else return false;
    }
    return true;
}

int report(const QString& text, int code)
{
    ui::MsgBox(text, ui::vbOKOnly);
    return code;
}

// The command line as a message may show it: a password switch keeps its letter and
// loses its value.
QString withoutPassword(const QString& line)
{
    // Works on the split words, so a quoted password with blanks is masked as a whole. The joined
    // text has lost its quotes and is fit for display only.
    QStringList shown;
    for (const QString& w : splitWords(line))
        shown << (w.size() > 1 && (w.startsWith(QStringLiteral("-P")) || w.startsWith(QStringLiteral("-p")))
                      ? w.left(2) + QStringLiteral("***")
                      : w);
    return shown.join(u' ');
}

int badCommand(const QString& commandLine)
{
    return report(QStringLiteral("書庫操作のコマンドを解釈できません。\n%1").arg(withoutPassword(commandLine)),
                  kBadCommand);
}

}  // namespace

QString QuoteArgument(const QString& text)
{
    QString doubled = text;
    doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

int RunSevenZip(const QString& commandLine)
{
    Command cmd;
    // A line without names ends here, which keeps the names.first() below valid.
    if (!parse(commandLine, cmd) || cmd.names.isEmpty()) return badCommand(commandLine);
    const QString archivePath = fs::toNative(cmd.names.first());

    if (cmd.verb == QStringLiteral("a")) {
        if ((!cmd.type.isEmpty() && cmd.type != QStringLiteral("zip")) || cmd.names.size() < 2)
            return badCommand(commandLine);
        std::vector<archive::Item> items;
        for (qsizetype i = 1; i < cmd.names.size(); ++i) {
            // Every source is gathered before writeZip is called, so one that cannot be collected
            // ends the command before any writing.
            const archive::Result found = archive::collectSources(cmd.names[i], items);
            if (!found.ok) return report(QStringLiteral("書庫の作成に失敗しました。\n") + found.report, kFatal);
        }
        const archive::Result r = archive::writeZip(archivePath, items, cmd.password);
        return r.ok ? 0 : report(r.report, kFatal);
    }
    // Matched in either case because ExtractArchive writes X; the verb a is accepted in lower case
    // only.
    if (cmd.verb.compare(QStringLiteral("x"), Qt::CaseInsensitive) == 0) {
        if (cmd.names.size() != 1 || cmd.outFolder.isEmpty()) return badCommand(commandLine);
        const archive::Result r = archive::extract(archivePath, fs::toNative(cmd.outFolder), cmd.password);
        return r.ok ? 0 : report(r.report, kFatal);
    }
    return badCommand(commandLine);
}

bool CreateZipArchive(const QString& sourcePath, const QString& archivePath, const QString& password)
{
    QString line = QStringLiteral("a -tzip -mx9 -hide ");
    if (!password.isEmpty()) line += passwordSwitch(password) + u' ';
    // The archive goes first, because RunSevenZip takes the first name as the archive and the
    // others as sources.
    line += QuoteArgument(archivePath) + u' ' + QuoteArgument(sourcePath);
    return RunSevenZip(line) == 0;
}

bool ExtractArchive(const QString& destFolder, const QString& archivePath, const QString& password)
{
    if (archivePath.isEmpty() || ZkGlobal::FileExists(archivePath) != -1) return false;
    QString line = QStringLiteral("X -hide -aoa ");
    if (!password.isEmpty()) line += passwordSwitch(password) + u' ';
    // No blank may stand between -o and the folder: -o"C:\my data" becomes the one word -oC:\my
    // data, while a blank would leave the switch empty and make the folder a second name.
    line += QuoteArgument(archivePath) + QStringLiteral(" -o") + QuoteArgument(destFolder);
    return RunSevenZip(line) == 0;
}

QString ArchivePassword()
{
    return ZkGlobal::ReadIniString(QStringLiteral("Archive"), QStringLiteral("Password"),
                                   kelst::SystemSettingsFilePath(app::Folder()));
}

}  // namespace DAV_EVI
