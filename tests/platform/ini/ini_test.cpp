/*
 * Checks INI settings reading and writing through real files in a temporary folder, comparing both
 * the values returned and the exact bytes left on disk. File content is laid down as code page 932
 * bytes or by the writer itself, then read back by key or by whole section. A parsed copy is
 * cached between calls, so several tests rewrite a file behind the cache or clear it to compare a
 * cached answer with a fresh parse. The temporary file behind a write is followed through hooks
 * and a record folder, which are process settings and have to be reset once a test is done with
 * them.
 */
#include "test_support.h"

#include "platform/fs/files.h"
#include "platform/ini/ini.h"
#include "platform/text/cp932.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace ini_test {

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with an empty folder of
// its own, and QTemporaryDir deletes that folder when the object goes.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
        // path.
        ASSERT_TRUE(dir_.isValid());
        // The cache is not part of the fixture and outlives it, so entries from an earlier test
        // are dropped here.
        ini::clearCache();
    }
    QString path(const QString& name) const { return dir_.path() + u'/' + name; }
    // Hidden is needed because the writer's temporary names start with a dot and would otherwise
    // go unseen. Folders are not listed. QDir sorts by name by default, which the multi-name
    // comparisons rely on.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
};

// Joins n copies of unit, and gives an empty string for n of zero or less. The size in bytes
// depends on the unit: 127 copies of a kanji are 254 bytes in code page 932 but 127 QChars.
QString repeat(const QString& unit, int n)
{
    QString s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// One row of the reading table: a whole file, one lookup in it and the answer wanted. The texts
// are UTF-8 and are decoded in the loop that runs the rows.
struct ReadCase {
    const char* name;
    const char* fileUtf8;  // converted to code page 932
    const char* section;
    const char* key;
    const char* expected;
    // Separates two cases that read alike: "k=" and a missing k both give an empty string, but
    // only the first is stored.
    bool stored;  // whether find() reports the key as stored
};

// A write goes through a temporary file beside the settings file whose name is
// written down before it is made: a cut that leaves it (the file made, the rename
// not done) leaves a name the start finds, and a file that only looks like one stays.
TEST_F(IniTest, AWritesTemporaryFileIsWrittenDownBeforeItIsMade)
{
    // The records get a folder of their own so that files() lists just what the write leaves
    // beside the settings file.
    QTemporaryDir records;
    ASSERT_TRUE(records.isValid());
    // The callback holds records by reference, so it has to be taken out again before that folder
    // object is destroyed.
    fs::setTemporaryRecordFolder([&records] { return records.path(); });
    const QString file = path(QStringLiteral("ZkKelst.ini"));
    ASSERT_TRUE(testsupport::writeBytes(path(QStringLiteral(".ZkKelst.ini.backup")), "the user's"));
    // The record as it stands at the rename, as a cut there leaves it: the write that
    // goes on forgets the name once the file has the settings file's name.
    std::vector<std::pair<QString, QByteArray>> atCut;
    // The lists are copied on the call made with done false, when the temporary file still has its
    // own name. The copy is needed because the record is blank again by the time writeString
    // returns.
    fs::setRenameHook([&](const QString&, const QString&, bool done) {
        if (done) return;
        for (const QString& name : QDir(records.path()).entryList(QDir::Files))
            atCut.emplace_back(records.path() + u'/' + name, testsupport::readBytes(records.path() + u'/' + name));
    });
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    // The hook refers to local variables of this test, so it must not stay installed after them.
    fs::setRenameHook({});
    // The record names nothing: a list whose name was taken out holds blanks only.
    EXPECT_TRUE(fs::writtenDownNames().isEmpty());
    // A list file may remain after the write, but without any name in it.
    for (const QString& name : QDir(records.path()).entryList(QDir::Files))
        EXPECT_TRUE(testsupport::readBytes(records.path() + u'/' + name).trimmed().isEmpty()) << name.toStdString();
    // Puts the lists back as they stood before the rename, which is the state a process stopped at
    // that moment would leave.
    for (const auto& [list, bytes] : atCut) ASSERT_TRUE(testsupport::writeBytes(list, bytes));
    fs::setTemporaryRecordFolder({});
    // The write itself ran to its end, so its temporary file has already become ZkKelst.ini. The
    // file is made again by hand further down.
    EXPECT_EQ(files(), (QStringList{QStringLiteral(".ZkKelst.ini.backup"), QStringLiteral("ZkKelst.ini")}));
    const QStringList lists = QDir(records.path()).entryList(QDir::Files);
    ASSERT_EQ(lists.size(), 1);
    // The text "name\n" splits into the name and an empty tail, hence two parts for one recorded
    // name.
    const QList<QByteArray> names = testsupport::readBytes(records.path() + u'/' + lists[0]).split('\n');
    ASSERT_EQ(names.size(), 2);  // one name and its line end
    const QString temporary = QString::fromUtf8(names[0]);
    EXPECT_EQ(QFileInfo(temporary).absolutePath(), QFileInfo(file).absolutePath());
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".ZkKelst.ini.")));
    // Six characters follow the prefix, 19 in all. ".ZkKelst.ini.backup" has exactly the same
    // shape, so a cleanup that went by the look of the name would delete the user's file.
    EXPECT_EQ(QFileInfo(temporary).fileName().size(), QStringLiteral(".ZkKelst.ini.").size() + 6);
    // The cut: the temporary file there, half written.
    ASSERT_TRUE(testsupport::writeBytes(temporary, "[A]\r\nk="));
    // Plays the next start: the folder is set again, and the cleanup has nothing but the restored
    // list to go by.
    fs::setTemporaryRecordFolder([&records] { return records.path(); });
    fs::removeRecordedTemporaries();
    fs::setTemporaryRecordFolder({});
    // The half-written file is gone and the backup stays, because the list names the one and not
    // the other.
    EXPECT_EQ(files(), (QStringList{QStringLiteral(".ZkKelst.ini.backup"), QStringLiteral("ZkKelst.ini")}));
    EXPECT_TRUE(QDir(records.path()).entryList(QDir::Files).isEmpty());
}

// Runs each row through both readString and find, since an empty string alone cannot tell an empty
// value from a missing key.
TEST_F(IniTest, ReadsByTheProfileRules)
{
    // The harder rows turn on order and bytes. With "[A] k=1" and then "[a] k=2 j=3", looking up j
    // finds nothing, because the search stays in the first matching section. The character ゾ is
    // 0x83 0x5D, and 0x5D is also "]", so a parser that ignores double-byte characters would end
    // the section name too early. A bare "k" line counts as the first k, so the "k=2" after it is
    // not reached.
    const ReadCase cases[] = {
        {"plain", "[A]\r\nk=v\r\n", "A", "k", "v", true},
        {"section and key without regard to ASCII case", "[Print]\r\nPaperSize=9\r\n", "PRINT", "papersize", "9", true},
        {"blanks around key and value trimmed", "[A]\r\n  k \t=  v w \t\r\n", "A", "k", "v w", true},
        {"value wholly in double quotes", "[A]\r\nk=\" v \"\r\n", "A", "k", " v ", true},
        {"value wholly in single quotes", "[A]\r\nk='x'\r\n", "A", "k", "x", true},
        {"quote on one side only is kept", "[A]\r\nk=\"x\r\n", "A", "k", "\"x", true},
        {"empty value", "[A]\r\nk=\r\n", "A", "k", "", true},
        {"missing key", "[A]\r\nk=v\r\n", "A", "other", "", false},
        {"missing section", "[A]\r\nk=v\r\n", "B", "k", "", false},
        {"empty key name", "[Paper]\r\n=12,34\r\n", "Paper", "", "12,34", true},
        {"first of duplicate sections wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "j", "", false},
        {"first of duplicate keys wins", "[A]\r\nK=1\r\nk=2\r\n", "A", "k", "1", true},
        {"Japanese section and key", "[設定]\r\n用紙=Ａ４\r\n", "設定", "用紙", "Ａ４", true},
        {"full-width letters are not folded", "[Ａ]\r\nk=1\r\n", "ａ", "k", "", false},
        {"LF-only and lone CR line ends", "[A]\nx=1\rk=2\n", "A", "k", "2", true},
        {"keys before any section belong to none", "k=0\r\n[A]\r\n", "A", "k", "", false},
        {"comment lines are no keys", "[A]\r\n;k=1\r\n", "A", ";k", "", false},
        {"bracket as second byte of a kanji", "[ゾ]\r\nk=1\r\n", "ゾ", "k", "1", true},
        {"line without equals is no key", "[A]\r\nk\r\nj=1\r\n", "A", "k", "", false},
        {"it hides a later key of its name", "[A]\r\nk\r\nk=2\r\n", "A", "k", "", false},
    };
    for (const auto& c : cases) {
        // All rows share one path and the cache is not cleared between them, so each answer also
        // depends on the replaced file being noticed.
        const QString file = path(QStringLiteral("t.ini"));
        QFile::remove(file);
        ASSERT_TRUE(testsupport::writeBytes(file, text::toCp932(QString::fromUtf8(c.fileUtf8)))) << c.name;
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(ini::readString(file, section, key), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(ini::find(file, section, key).has_value(), c.stored) << c.name;
    }
    // A missing file reads like a missing key. QString compares null and empty as equal, so this
    // check does not tell the two apart.
    EXPECT_EQ(ini::readString(path(QStringLiteral("missing.ini")), QStringLiteral("A"), QStringLiteral("k")),
              QString());
    EXPECT_FALSE(ini::find(path(QStringLiteral("missing.ini")), QStringLiteral("A"), QStringLiteral("k")).has_value());
}

// The limit applies to reading and counts code page 932 bytes, not characters. The file keeps the
// full value.
TEST_F(IniTest, ValuesReadBackCutTo254BytesWithoutHalfACharacter)
{
    struct Case {
        QString value;
        QString expected;
    };
    const QString ascii300 = repeat(QStringLiteral("0123456789"), 30);
    // In the fourth row "a" and 127 kanji make 1 + 254 = 255 bytes. Cutting at 254 would split the
    // last kanji, so 126 are kept and the result is 253 bytes long.
    const Case cases[] = {
        {ascii300, ascii300.left(254)},
        {ascii300.left(254), ascii300.left(254)},
        {repeat(QStringLiteral("漢"), 127), repeat(QStringLiteral("漢"), 127)},                // exactly 254 bytes
        {u'a' + repeat(QStringLiteral("漢"), 127), u'a' + repeat(QStringLiteral("漢"), 126)},  // 255: no half kanji
        {repeat(QStringLiteral("ｱ"), 300), repeat(QStringLiteral("ｱ"), 254)},  // half-width katakana: 1 byte
    };
    const QString file = path(QStringLiteral("long.ini"));
    for (const auto& c : cases) {
        ASSERT_TRUE(ini::writeString(file, QStringLiteral("S"), QStringLiteral("v"), c.value));
        EXPECT_EQ(ini::readString(file, QStringLiteral("S"), QStringLiteral("v")), c.expected) << c.value.size();
        // The file itself holds the whole value.
        EXPECT_TRUE(testsupport::readBytes(file).contains(text::toCp932(c.value)));
    }
}

// Five writes to one awkward file, compared as a whole so that any change to an untouched line
// shows. The file mixes CRLF and LF, has two sections whose names differ only in case, and ends
// without a line break.
TEST_F(IniTest, WriteKeepsEveryOtherLineByteForByte)
{
    const QString file = path(QStringLiteral("Kelst.ini"));
    const QByteArray before =
        text::toCp932(QStringLiteral("; 設定ファイル\r\n"
                                     "[kl_01.MDB]\r\n"
                                     "Ver = 20240101\r\n"
                                     "   odd line without equals\r\n"
                                     "\r\n"
                                     "[画面]\n"
                                     "幅=100\n"
                                     "[KL_01.mdb]\r\n"
                                     "Ver=19990101\r\n"
                                     "[last]\r\n"
                                     "k=v"));
    ASSERT_TRUE(testsupport::writeBytes(file, before));

    // Changes the first of the two matching sections and leaves 19990101 in the second. The line
    // keeps the file's spelling "Ver" but loses the blanks around "=".
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("KL_01.MDB"), QStringLiteral("VER"), QStringLiteral("20251101")));
    // A new key goes after the section's last entry and ends in CRLF even though its neighbours
    // end in LF.
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("画面"), QStringLiteral("高さ"), QStringLiteral("50")));
    // An empty key name is written as "=0,0". It goes before the blank line that closes the
    // section, not after it.
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("kl_01.mdb"), QString(), QStringLiteral("0,0")));
    // The last line, "k=v", has no line end yet, so one has to be added before the new section
    // head. Otherwise the head would run on from the value.
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("新規"), QStringLiteral("キー"), QStringLiteral("値")));
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("last"), QStringLiteral("k"), QStringLiteral("w")));

    const QByteArray expected =
        text::toCp932(QStringLiteral("; 設定ファイル\r\n"
                                     "[kl_01.MDB]\r\n"
                                     "Ver=20251101\r\n"
                                     "   odd line without equals\r\n"
                                     "=0,0\r\n"
                                     "\r\n"
                                     "[画面]\n"
                                     "幅=100\n"
                                     "高さ=50\r\n"
                                     "[KL_01.mdb]\r\n"
                                     "Ver=19990101\r\n"
                                     "[last]\r\n"
                                     "k=w\r\n"
                                     "[新規]\r\n"
                                     "キー=値\r\n"));
    EXPECT_EQ(testsupport::readBytes(file), expected);
    // Only the settings file is left in the folder: no temporary file behind.
    EXPECT_EQ(files(), QStringList{QStringLiteral("Kelst.ini")});
    // What the writes left cached reads as a fresh parse of the file does.
    const QString firstSection = QStringLiteral("Ver=20251101") + QChar(u'\0') +
                                 QStringLiteral("odd line without equals") + QChar(u'\0') + QStringLiteral("=0,0");
    // The first pass reads what the five writes left in the cache. The second comes after
    // clearCache and has to parse the file again.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(ini::readString(file, QStringLiteral("kl_01.mdb"), QStringLiteral("ver")), QStringLiteral("20251101"))
            << pass;
        EXPECT_EQ(ini::readString(file, QStringLiteral("last"), QStringLiteral("K")), QStringLiteral("w")) << pass;
        // The section text holds the line without "=" with its leading blanks trimmed, and leaves
        // out the blank line.
        EXPECT_EQ(ini::readSection(file, QStringLiteral("KL_01.MDB")), firstSection) << pass;
        ini::clearCache();
    }
}

// The first write creates the file and its section, the second adds to them. Comparing from the
// first byte shows that no byte order mark comes before the section head.
TEST_F(IniTest, NewFileIsCodePage932WithCrLfAndNoBom)
{
    const QString file = path(QStringLiteral("new.ini"));
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("KAN_SETFOLDER"), QStringLiteral("データパス"),
                                 QStringLiteral("/data/〜")));
    ASSERT_TRUE(
        ini::writeString(file, QStringLiteral("KAN_SETFOLDER"), QStringLiteral("マスタパス"), QStringLiteral("/m")));
    EXPECT_EQ(
        testsupport::readBytes(file),
        QByteArray("[KAN_SETFOLDER]\r\n") + text::toCp932(QStringLiteral("データパス=/data/～\r\nマスタパス=/m\r\n")));
    // The wave dash that was written comes back as a full-width tilde: both encode to the same
    // code page 932 character, which decodes to the tilde. Such a value does not read back equal
    // to what was passed in.
    EXPECT_EQ(ini::readString(file, QStringLiteral("kan_setfolder"), QStringLiteral("データパス")),
              QStringLiteral("/data/～"));
}

TEST_F(IniTest, FileNameIsFoundRegardlessOfCase)
{
    ASSERT_TRUE(ini::writeString(path(QStringLiteral("Kelst.ini")), QStringLiteral("A"), QStringLiteral("x"),
                                 QStringLiteral("1")));
    EXPECT_EQ(ini::readString(path(QStringLiteral("kelst.INI")), QStringLiteral("a"), QStringLiteral("X")),
              QStringLiteral("1"));
    // The third spelling must land in the existing Kelst.ini. On a case-sensitive file system a
    // plain open would create a second file beside it.
    ASSERT_TRUE(ini::writeString(path(QStringLiteral("KELST.ini")), QStringLiteral("A"), QStringLiteral("y"),
                                 QStringLiteral("2")));
    EXPECT_EQ(files(), QStringList{QStringLiteral("Kelst.ini")});
    EXPECT_EQ(testsupport::readBytes(path(QStringLiteral("Kelst.ini"))), QByteArray("[A]\r\nx=1\r\ny=2\r\n"));
}

// A section travels as one string of "key=value" entries with a NUL between them and none at the
// end.
TEST_F(IniTest, SectionReadsAndWrites)
{
    const QString file = path(QStringLiteral("s.ini"));
    ASSERT_TRUE(testsupport::writeBytes(file, "[S]\r\n a = 1 \r\nb=2\r\n\r\n[T]\r\nc=3\r\n"));
    const QString two = QStringLiteral("a=1") + QChar(u'\0') + QStringLiteral("b=2");
    EXPECT_EQ(ini::readSection(file, QStringLiteral("s")), two);
    // Three characters, one NUL and three characters. The length proves that the separator really
    // is in the string being compared.
    EXPECT_EQ(two.size(), 7);
    EXPECT_EQ(ini::readSection(file, QStringLiteral("missing")), QString());

    const QString replacement = QStringLiteral("x=9") + QChar(u'\0') + QStringLiteral("名前=値");
    // Replaces all entries of the section, so a and b disappear, while the blank line before [T]
    // and everything after it stay.
    ASSERT_TRUE(ini::writeSection(file, QStringLiteral("S"), replacement));
    EXPECT_EQ(testsupport::readBytes(file),
              QByteArray("[S]\r\nx=9\r\n") + text::toCp932(QStringLiteral("名前=値\r\n")) + "\r\n[T]\r\nc=3\r\n");
    EXPECT_EQ(ini::readSection(file, QStringLiteral("S")), replacement);
    EXPECT_EQ(ini::readString(file, QStringLiteral("S"), QStringLiteral("a")), QString());

    // A section that does not exist yet is appended at the end of the file.
    ASSERT_TRUE(ini::writeSection(file, QStringLiteral("U"), QStringLiteral("k=v")));
    EXPECT_TRUE(testsupport::readBytes(file).endsWith("c=3\r\n[U]\r\nk=v\r\n"));
}

// Writing a key that stands on a line without "=" gives that line its value.
TEST_F(IniTest, WritingAKeyWithoutEqualsGivesItAValue)
{
    const QString file = path(QStringLiteral("k.ini"));
    ASSERT_TRUE(testsupport::writeBytes(file, "[A]\r\nk\r\nj=1\r\n"));
    // The lookup ignores case, and the line keeps the "k" of the file rather than the "K" passed
    // in.
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(testsupport::readBytes(file), QByteArray("[A]\r\nk=v\r\nj=1\r\n"));
    EXPECT_EQ(ini::find(file, QStringLiteral("A"), QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
}

// A NUL byte in a value (a damaged file) ends the value; it neither splits the entry
// nor plants a section head when the section is read and written back.
TEST_F(IniTest, NulInAValueSurvivesASectionRoundTrip)
{
    const QByteArray nul(1, '\0');
    const QString file = path(QStringLiteral("g.ini"));
    // Three lines carry a NUL: after the 2 of b, at the very start of the "junk" line, and after
    // 値. The text "[X]" stands behind the first of them, on the same line as b.
    ASSERT_TRUE(testsupport::writeBytes(file, "[Grid]\r\na=1\r\nb=2" + nul + "[X]\r\n" + nul + "junk\r\n" +
                                                  text::toCp932(u"名=値") + nul + "z\r\nc=3\r\n[H]\r\nd=4\r\n"));
    const QString expected = QStringLiteral("a=1") + QChar(u'\0') + QStringLiteral("b=2") + QChar(u'\0') +
                             QStringLiteral("名=値") + QChar(u'\0') + QStringLiteral("c=3");
    // Each value stops at its NUL. The line that starts with one has nothing before it and yields
    // no entry.
    EXPECT_EQ(ini::readSection(file, QStringLiteral("Grid")), expected);
    EXPECT_EQ(ini::readString(file, QStringLiteral("Grid"), QStringLiteral("b")), QStringLiteral("2"));

    // Had "[X]" come through as an entry of its own, writing it back would make it a section head
    // and move c=3 out of Grid. The reads of X and c below check for that.
    ASSERT_TRUE(ini::writeSection(file, QStringLiteral("Grid"), ini::readSection(file, QStringLiteral("Grid"))));
    EXPECT_EQ(ini::readSection(file, QStringLiteral("Grid")), expected);
    EXPECT_EQ(ini::readSection(file, QStringLiteral("X")), QString());
    EXPECT_EQ(ini::readString(file, QStringLiteral("Grid"), QStringLiteral("c")), QStringLiteral("3"));
    EXPECT_EQ(ini::readSection(file, QStringLiteral("H")), QStringLiteral("d=4"));
    EXPECT_FALSE(testsupport::readBytes(file).contains('\0'));
}

// Reads a section larger than the limit and checks that the cut comes close to the limit without
// breaking a character.
TEST_F(IniTest, SectionReadIsCutWithoutHalfACharacter)
{
    // 2,000 entries of "kNNNN=" and six kanji: 18 bytes each, 36,000 in all.
    QByteArray content("[Big]\r\n");
    // The number is padded to four digits so that all entries have the same length, which the
    // bounds below count on.
    for (int i = 0; i < 2000; ++i)
        content += text::toCp932(QStringLiteral("k%1=漢字漢字漢字\r\n").arg(i, 4, 10, QChar(u'0')));
    const QString file = path(QStringLiteral("big.ini"));
    ASSERT_TRUE(testsupport::writeBytes(file, content));
    const QString read = ini::readSection(file, QStringLiteral("Big"));
    const QByteArray bytes = text::toCp932(read);
    // The text stays at least two bytes under the limit.
    EXPECT_LE(bytes.size() + 2, ini::kSectionLimit);
    // An entry and its separator take 18 + 1 = 19 bytes, so the cut may give up less than about
    // one entry.
    EXPECT_GT(bytes.size(), ini::kSectionLimit - 20);
    // Half a character would decode to U+FFFD, the replacement character.
    EXPECT_FALSE(read.contains(QChar(0xFFFD)));
    EXPECT_TRUE(read.startsWith(QStringLiteral("k0000=漢字漢字漢字") + QChar(u'\0') + QStringLiteral("k0001=")));
    EXPECT_FALSE(read.endsWith(QChar(u'\0')));
}

// Covers the signs that a cached parse is out of date, modification time and size, one at a time,
// and then writes made through the layer itself.
TEST_F(IniTest, CacheFollowsChangesOnDisk)
{
    const QString file = path(QStringLiteral("c.ini"));
    ASSERT_TRUE(testsupport::writeBytes(file, "[A]\r\nk=1\r\n"));
    // This read fills the cache. Without it the later reads would prove nothing about noticing a
    // change.
    EXPECT_EQ(ini::readString(file, QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("1"));

    // Another writer, same size: the changed modification time is seen.
    ASSERT_TRUE(testsupport::writeBytes(file, "[A]\r\nk=2\r\n"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Set five seconds ahead because two writes in quick succession can get the same time on a
    // coarse clock, and the size, 10 bytes, is equal too. setFileTime needs the file open, and
    // ReadWrite opens it without truncating.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(ini::readString(file, QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("2"));

    // Another writer, same time, other size.
    const QDateTime stamp = QFileInfo(file).lastModified();
    ASSERT_TRUE(testsupport::writeBytes(file, "[A]\r\nk=33\r\n"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Gives the file back the time it had at the last read, so that only the size, now 11 bytes
    // instead of 10, shows the change.
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(ini::readString(file, QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("33"));

    // Writes through this layer are read back at once, twice in a row.
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("4")));
    EXPECT_EQ(ini::readString(file, QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("4"));
    // The values 4 and 5 give files of equal size, perhaps within one clock tick, so the write has
    // to bring the cache up to date itself.
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("5")));
    EXPECT_EQ(ini::readString(file, QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("5"));
    ASSERT_TRUE(ini::writeSection(file, QStringLiteral("A"), QStringLiteral("k=6")));
    EXPECT_EQ(ini::readString(file, QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("6"));
}

TEST_F(IniTest, WriteFailsCleanlyWhereTheFileCannotBeWritten)
{
    // Missing parent folders are not created; the write reports failure.
    EXPECT_FALSE(ini::writeString(path(QStringLiteral("no/such/folder/x.ini")), QStringLiteral("A"),
                                  QStringLiteral("k"), QStringLiteral("v")));
    // A folder now holds the name the settings file would need, so the write cannot put a file
    // there.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub.ini")));
    EXPECT_FALSE(ini::writeString(path(QStringLiteral("sub.ini")), QStringLiteral("A"), QStringLiteral("k"),
                                  QStringLiteral("v")));
    // The folder sub.ini is not counted because files() lists files alone. A temporary file left
    // by the failed write would appear here, hidden or not.
    EXPECT_EQ(files(), QStringList());
}

// CR and LF are each replaced by a blank when written, so "x\r\n[B]" becomes "x", two blanks and
// "[B]" on one line. No section B arises, and the value reads back changed but whole.
TEST_F(IniTest, LineBreaksInAValueCannotPlantOtherKeys)
{
    const QString file = path(QStringLiteral("n.ini"));
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("x\r\n[B]\r\nj=1")));
    EXPECT_EQ(ini::readString(file, QStringLiteral("B"), QStringLiteral("j")), QString());
    EXPECT_EQ(ini::readString(file, QStringLiteral("A"), QStringLiteral("k")), QStringLiteral("x  [B]  j=1"));
}

// Settings may hold passwords: a new file is its owner's alone; a file whose owner
// chose other rights keeps them through a write.
TEST_F(IniTest, ANewFileIsReadableByItsOwnerOnlyAndAnOldOneKeepsItsRights)
{
    const QString file = path(QStringLiteral("ZkSystem.ini"));
    ASSERT_TRUE(
        ini::writeString(file, QStringLiteral("Database"), QStringLiteral("Password"), QStringLiteral("secret")));
    // Qt reports rights for the owner and for the current user separately, so both pairs have to
    // be in the value for an exact comparison.
    const auto ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFile::permissions(file), ownerOnly);
    // A write puts a new file in place of the old one, so the rights have to hold on the second
    // write as well as at creation.
    ASSERT_TRUE(ini::writeString(file, QStringLiteral("Archive"), QStringLiteral("Password"), QStringLiteral("x")));
    EXPECT_EQ(QFile::permissions(file), ownerOnly);

    const QString shared = path(QStringLiteral("shared.ini"));
    ASSERT_TRUE(testsupport::writeBytes(shared, "[a]\r\n"));
    const auto readable = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Set explicitly so that the starting rights do not depend on the umask of the process running
    // the test.
    ASSERT_TRUE(QFile::setPermissions(shared, readable));
    ASSERT_TRUE(ini::writeString(shared, QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("v")));
    // The file has been replaced by now, so group and others can still read it only if the write
    // carried the old rights over.
    EXPECT_EQ(QFile::permissions(shared), readable);
}

}  // namespace

}  // namespace ini_test
