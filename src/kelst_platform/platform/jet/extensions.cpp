// What SQLite lacks of the old dialect: the JAPANESE collation and the functions
// that queries of the system call (Val, Nz, Left, Right, StrConv, Format, First,
// and LIKE with its own wildcards), and the comparison keys of that collation for
// matching rows in memory.

#include "platform/outside_headers.h"

#include "platform/jet/jet_internal.h"
#include "platform/jet/text_key.h"

#include "platform/text/strconv.h"
#include "platform/vb/conversion.h"

#include <QRegularExpression>

#include <unicode/ucol.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace jet {

// Gives an SQLite connection a collation and a set of SQL functions, and gives C++ code the same
// text rules outside SQL. registerExtensions binds the callbacks to a connection; SQLite then
// calls them with raw values, which argText turns into QString and resultText hands back. Two
// kinds of sameness live here side by side: FoldName maps character by character and serves LIKE,
// while one shared ICU collator serves compareJapanese, CompareText and AppendTextKey. Because
// those three use the same collator, a sort in SQL, a comparison in memory and a binary key agree
// on which texts are equal.
QString LikeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // A wildcard in brackets is a set of one character, which likeMatch compares literally:
        // "5*" becomes "5[*]". A "]" needs no brackets, since outside a set it is matched as
        // itself.
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[') {
            out += u'[';
            out += c;
            out += u']';
        } else {
            out += c;
        }
    }
    return out;
}

QString FoldName(const QString& name)
{
    // Each UTF-16 unit maps to exactly one unit, so the result can be sized up front and filled in
    // place.
    QString r(name.size(), Qt::Uninitialized);
    QChar* out = r.data();
    for (QChar ch : name) {
        char16_t u = ch.unicode();
        // Full-width digits and letters land on their ASCII forms, letters in lower case: U+FF21
        // (full-width A) becomes 'a', U+FF15 becomes '5'. Other characters stay as they are, so a
        // full-width asterisk does not turn into a wildcard.
        if (u >= 'A' && u <= 'Z')
            u = char16_t(u + 32);
        else if (u >= 0xFF10 && u <= 0xFF19)
            u = char16_t(u - 0xFF10 + '0');
        else if (u >= 0xFF21 && u <= 0xFF3A)
            u = char16_t(u - 0xFF21 + 'a');
        else if (u >= 0xFF41 && u <= 0xFF5A)
            u = char16_t(u - 0xFF41 + 'a');
        *out++ = QChar(u);
    }
    return r;
}

namespace {

// Opened once, on first use, and kept for the life of the process. A failed open is remembered
// too: callers then get null each time and must take their fallback.
UCollator* japaneseCollator()
{
    static UCollator* coll = [] {
        UErrorCode st = U_ZERO_ERROR;
        UCollator* c = ucol_open("ja", &st);
        if (U_FAILURE(st))
            return static_cast<UCollator*>(nullptr);
        // Secondary strength leaves out the tertiary differences, among them letter case and
        // character width, but still tells accents apart.
        ucol_setStrength(c, UCOL_SECONDARY);
        return c;
    }();
    return coll;
}

// Compares the UTF-8 the files store as it stands: no conversion of either text and
// no allocation per comparison, which index seeks and sorts make by the thousand.
int compareJapanese(void*, int n1, const void* s1, int n2, const void* s2)
{
    const auto* a = static_cast<const char*>(s1);
    const auto* b = static_cast<const char*>(s2);
    // The same bytes are the same text under any strength.
    if (n1 == n2 && std::memcmp(a, b, static_cast<size_t>(n1)) == 0)
        return 0;
    UCollator* c = japaneseCollator();
    if (!c) {
        // Without ICU the order is Qt's case-insensitive one. AppendTextKey has a matching
        // fallback that also ignores case.
        return QString::fromUtf8(a, n1).compare(QString::fromUtf8(b, n2), Qt::CaseInsensitive);
    }
    UErrorCode st = U_ZERO_ERROR;
    switch (ucol_strcollUTF8(c, a, n1, b, n2, &st)) {
    case UCOL_LESS: return -1;
    case UCOL_GREATER: return 1;
    default: return 0;
    }
}

// The order of the two calls matters: text16 may convert the value to UTF-16, and bytes16 then
// gives the size of that converted text in bytes, hence the division by 2. The QString is a copy,
// so it outlives SQLite's buffer.
QString argText(sqlite3_value* v)
{
    const void* p = sqlite3_value_text16(v);
    int n = sqlite3_value_bytes16(v);
    return QString(reinterpret_cast<const QChar*>(p), n / 2);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    // The size is in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the text
    // before returning, which is needed because callers pass temporaries.
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A number is passed on as a double without a detour through text.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    // A C++ exception must not travel through SQLite's C frames, so it ends here and becomes an
    // error of the statement.
    try {
        sqlite3_result_double(ctx, vb::Val(argText(argv[0])));
    } catch (const vb::Error& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Serves both registered forms: Nz(x) gives the integer 0 for Null, Nz(x, y) gives y with its own
// type.
void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    // QString::left takes a negative count as "the whole string", so it is raised to 0 and gives
    // an empty text. A count beyond the end gives the whole text.
    const int n = std::max(0, sqlite3_value_int(argv[1]));
    resultText(ctx, s.left(n));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    const int n = std::max(0, sqlite3_value_int(argv[1]));
    resultText(ctx, s.right(n));
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argText(argv[0]);
    // Positions count from 1 in SQL and from 0 in QString: Mid('abcdef', 2, 3) becomes mid(1, 3),
    // "bcd". A start below 1 is taken as 1. The length is held at 0 or more because QString::mid
    // reads -1 as "up to the end".
    const int start = std::max(1, sqlite3_value_int(argv[1]));
    resultText(ctx, argc > 2 ? s.mid(start - 1, std::max(0, sqlite3_value_int(argv[2]))) : s.mid(start - 1));
}

void fnStrConv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        resultText(ctx, text::StrConv(argText(argv[0]), sqlite3_value_int(argv[1])));
    } catch (const vb::Error& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    vb::Variant v;
    // Both numeric types reach vb::Format as a double, so a numeric pattern sees a number;
    // anything else but Null goes in as text.
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: v = sqlite3_value_double(argv[0]); break;
    default: v = argText(argv[0]);
    }
    try {
        resultText(ctx, vb::Format(v, argc > 1 ? argText(argv[1]) : QString()));
    } catch (const vb::Error& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Joins its arguments as text and skips Nulls: ('a', NULL, 5) gives "a5". The result is Null when
// there was no argument other than Null.
void fnCat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QString r;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        // This continue belongs to the for loop, so a Null passes by the line that sets any.
        case SQLITE_NULL: continue;
        case SQLITE_INTEGER: r += QString::number(sqlite3_value_int64(argv[i])); break;
        case SQLITE_FLOAT: r += vb::Variant(sqlite3_value_double(argv[i])).toText(); break;
        default: r += argText(argv[i]);
        }
        any = true;
    }
    if (any)
        resultText(ctx, r);
    else
        sqlite3_result_null(ctx);
}

// Lives in memory that SQLite allocates for each group and fills with zeros, with no constructor
// run. Its fields must therefore stay plain, with zero meaning "no row yet". value is an owned
// copy that firstFinal frees.
struct FirstState {
    bool seen;
    sqlite3_value* value;
};

void firstStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* st = static_cast<FirstState*>(sqlite3_aggregate_context(ctx, sizeof(FirstState)));
    if (st && !st->seen) {
        // seen is kept apart from the value so that a Null in the first row counts as the first
        // value and later rows do not replace it.
        st->seen = true;
        // The argument is valid just for this call, so a copy has to be kept.
        st->value = sqlite3_value_dup(argv[0]);
    }
}

void lastStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* st = static_cast<FirstState*>(sqlite3_aggregate_context(ctx, sizeof(FirstState)));
    if (st) {
        // The copy from the row before is released first; at the end the last row's copy remains,
        // and firstFinal returns it for both aggregates.
        if (st->value)
            sqlite3_value_free(st->value);
        st->seen = true;
        st->value = sqlite3_value_dup(argv[0]);
    }
}

void firstFinal(sqlite3_context* ctx)
{
    // Size 0 asks for the existing state without creating one: it is null when no row was stepped,
    // and the result is then Null.
    auto* st = static_cast<FirstState*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the value into the result, so the kept copy can be freed right after.
    sqlite3_result_value(ctx, st->value);
    sqlite3_value_free(st->value);
    st->value = nullptr;
}

// LIKE with the old wildcards: * any run, ? one character, # one digit,
// [abc], [!abc], [a-z]. Letter case and the width of Latin letters and digits
// are ignored.
bool likeMatch(const QString& p, qsizetype pi, const QString& s, qsizetype si)
{
    while (pi < p.size()) {
        const QChar c = p[pi];
        if (c == '*') {
            // A run of stars means the same as one; skipping it here saves a level of recursion
            // for each extra star.
            while (pi < p.size() && p[pi] == '*')
                ++pi;
            if (pi == p.size())
                return true;
            // Tries the rest of the pattern at each later position. With "a*c" on "abcc" the first
            // c matches but leaves text over, so the search goes on and succeeds at the second.
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeMatch(p, pi, s, k))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        if (c == '?') {
            ++pi, ++si;
            continue;
        }
        if (c == '#') {
            if (!s[si].isDigit())
                return false;
            ++pi, ++si;
            continue;
        }
        if (c == '[') {
            qsizetype close = p.indexOf(']', pi + 1);
            // With no closing bracket the "[" falls through to the literal comparison below.
            if (close > pi) {
                QString set = p.mid(pi + 1, close - pi - 1);
                bool negate = set.startsWith('!');
                if (negate)
                    set.remove(0, 1);
                bool in = false;
                for (qsizetype k = 0; k < set.size(); ++k) {
                    // A "-" makes a range when it has a character on both sides; at either end of
                    // the set it stands for itself. For "a-c" all three characters are used up at
                    // once, by k += 2 and the loop's own step.
                    if (k + 2 < set.size() && set[k + 1] == '-') {
                        if (s[si] >= set[k] && s[si] <= set[k + 2])
                            in = true;
                        k += 2;
                    } else if (set[k] == s[si]) {
                        in = true;
                    }
                }
                // Fails both when a plain set lacks the character and when a negated one holds it.
                if (in == negate)
                    return false;
                pi = close + 1;
                ++si;
                continue;
            }
        }
        if (c != s[si])
            return false;
        ++pi, ++si;
    }
    // The pattern must cover the whole text: "ab" does not match "abc".
    return si == s.size();
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite turns "x LIKE p" into like(p, x), so the pattern comes first. likeMatch compares
    // exactly; folding both sides beforehand is what makes case and width not count, also inside
    // sets such as [A-Z].
    const QString pattern = FoldName(argText(argv[0]));
    const QString value = FoldName(argText(argv[1]));
    sqlite3_result_int(ctx, likeMatch(pattern, 0, value, 0) ? 1 : 0);
}

}  // namespace

// Goes through the collation callback itself, so rows compared in memory order as they do under
// JAPANESE in SQL.
int CompareText(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return compareJapanese(nullptr, int(x.size()), x.constData(), int(y.size()), y.constData());
}

// Appends to what the key already holds, so that several columns can form one key. The zero byte
// at the end of each text keeps ("ab", "c") and ("a", "bc") apart.
void AppendTextKey(QByteArray& key, const QString& text)
{
    const qsizetype at = key.size();
    UCollator* c = japaneseCollator();
    if (!c) {
        key += text.toCaseFolded().toUtf8();
        key += '\0';
        return;
    }
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Most keys are short: one call into a room that fits them, a second only for a long text.
    int32_t room = 16 + 4 * length;
    key.resize(at + room);
    // ICU returns the full size needed even when the room is too small. A text of 5 units gets 16
    // + 20 = 36 bytes; if 60 are needed, the key grows and the call is repeated.
    int32_t needed = ucol_getSortKey(c, chars, length, reinterpret_cast<uint8_t*>(key.data() + at), room);
    if (needed > room) {
        key.resize(at + needed);
        // key.data() is fetched anew, since the resize may have moved the buffer.
        needed = ucol_getSortKey(c, chars, length, reinterpret_cast<uint8_t*>(key.data() + at), needed);
    }
    // The length counts the key's closing zero byte, which stays as the part's end.
    key.resize(at + needed);
}

void AppendNumberKey(QByteArray& key, double number)
{
    // -0 is the same key as 0.
    if (number == 0)
        number = 0;
    // The raw bytes have a fixed width and need no end mark. They serve equality; their byte order
    // is not the numeric order.
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key.append(bytes, sizeof bytes);
}

QByteArray TextKey(const QString& text)
{
    QByteArray key;
    AppendTextKey(key, text);
    return key;
}

// Must run on each connection before statements that use these names, as SQLite keeps functions
// and collations per connection. The argument counts given here are what lets the callbacks read
// argv without checking it.
void registerExtensions(sqlite3* db)
{
    // "x" is a name, never a text that SQLite guesses when no such name exists.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_create_collation_v2(db, "JAPANESE", SQLITE_UTF8, nullptr, compareJapanese, nullptr);
    // Deterministic tells SQLite that equal arguments give equal results, so it may reuse a result
    // and allow the function in indexes.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "kelst_val", 1, det, nullptr, fnVal, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_nz", 1, det, nullptr, fnNz, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_nz", 2, det, nullptr, fnNz, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_left", 2, det, nullptr, fnLeft, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_right", 2, det, nullptr, fnRight, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_mid", 2, det, nullptr, fnMid, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_mid", 3, det, nullptr, fnMid, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_strconv", 2, det, nullptr, fnStrConv, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_format", 1, det, nullptr, fnFormat, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_format", 2, det, nullptr, fnFormat, nullptr, nullptr);
    sqlite3_create_function(db, "kelst_cat", -1, det, nullptr, fnCat, nullptr, nullptr);
    // Aggregates pass a step and a final function in place of the scalar one.
    sqlite3_create_function(db, "kelst_first", 1, SQLITE_UTF8, nullptr, nullptr, firstStep, firstFinal);
    sqlite3_create_function(db, "kelst_last", 1, SQLITE_UTF8, nullptr, nullptr, lastStep, firstFinal);
    // Replaces the two-argument function behind the LIKE operator; the form with ESCAPE has three
    // arguments and is not replaced.
    sqlite3_create_function(db, "like", 2, det, nullptr, fnLike, nullptr, nullptr);
}

}  // namespace jet
