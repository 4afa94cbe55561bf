// The old SQL dialect, translated once before SQLite sees it: names take their
// stored spelling, "…" and #date# literals, & , TOP n with ties, DISTINCTROW,
// DELETE t.* and the functions SQLite names otherwise.

#include "platform/outside_headers.h"

#include "platform/jet/jet_internal.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <vector>

namespace jet {

namespace {

// Ident and Quoted are kept apart because keywords and function names are recognised on Ident
// alone: a bare ORDER can open a clause, while [Order] is a name.
enum class Tok { Space, Ident, Quoted, String, Number, Date, Op };

// The delimiters are gone from text and no source offset is kept, so code that writes a String or
// Quoted token back has to quote it again.
struct Token {
    Tok kind;
    QString text;  // Ident/Quoted: the name; String: the value; others: as written
};

bool isIdentChar(QChar c)
{
    // A $ counts as part of a name so that mid$ arrives as one token and can be found in
    // functionNames.
    if (c.isLetterOrNumber() || c == '_' || c == '$')
        return true;
    // From 0x80 up, whatever is not a space belongs to a name, full-width punctuation included.
    // U+3000 stays out because tokenize treats it as a blank.
    const char16_t u = c.unicode();
    // Signs that appear inside the system's names (№, ①, full-width signs, marks).
    return u >= 0x80 && !c.isSpace() && u != 0x3000;
}

std::vector<Token> tokenize(const QString& sql)
{
    // One pass: each branch stores one token and moves i past it. A quote, bracket, backtick or #
    // that is never closed raises a syntax error.
    std::vector<Token> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto unterminated = [&]() {
        raise(err::SyntaxError, QStringLiteral("クエリ式 '%1' の文字列の構文エラーです。").arg(sql));
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace() || c.unicode() == 0x3000) {
            qsizetype j = i;
            while (j < n && (sql[j].isSpace() || sql[j].unicode() == 0x3000))
                ++j;
            // A run of blanks becomes one space. translateSql counts on that when it skips exactly
            // eight characters for "ORDER BY".
            out.push_back({Tok::Space, " "});
            i = j;
        } else if (c == '\'' || c == '"') {
            // Either quote opens a string and only the same one closes it; doubled, it stands for
            // itself. 'it''s' and "it's" therefore give the same text.
            QString v;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                v += sql[j++];
            }
            if (!closed)
                unterminated();
            out.push_back({Tok::String, v});
            i = j;
        } else if (c == '[') {
            // The name runs to the first ], with no escape for that sign; blanks and operators in
            // between stay part of the name.
            qsizetype j = sql.indexOf(']', i + 1);
            if (j < 0)
                unterminated();
            out.push_back({Tok::Quoted, sql.mid(i + 1, j - i - 1)});
            i = j + 1;
        } else if (c == '`') {
            qsizetype j = sql.indexOf('`', i + 1);
            if (j < 0)
                unterminated();
            out.push_back({Tok::Quoted, sql.mid(i + 1, j - i - 1)});
            i = j + 1;
        } else if (c == '#') {
            qsizetype j = sql.indexOf('#', i + 1);
            if (j < 0)
                unterminated();
            out.push_back({Tok::Date, sql.mid(i + 1, j - i - 1).trimmed()});
            i = j + 1;
        } else if ((c.isDigit() && c.unicode() < 128) || (c == '.' && i + 1 < n && sql[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && ((sql[j].isDigit() && sql[j].unicode() < 128) || sql[j] == '.'))
                ++j;
            // An e belongs to the number only when a digit or a sign follows: 1e5 and 1.5e-3 are
            // single numbers, while 1em falls through to the name test below.
            if (j < n && (sql[j] == 'e' || sql[j] == 'E') && j + 1 < n &&
                (sql[j + 1].isDigit() || sql[j + 1] == '-' || sql[j + 1] == '+')) {
                j += 2;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            // A number glued to letters is a name (主テーブル1 starts with letters; 1st is not ours).
            if (j < n && isIdentChar(sql[j]) && !sql[j].isDigit()) {
                // The name is cut from i, not j, so the digits already passed stay in it: 2024年度
                // is one Ident, not a number and a name.
                qsizetype k = j;
                while (k < n && isIdentChar(sql[k]))
                    ++k;
                out.push_back({Tok::Ident, sql.mid(i, k - i)});
                i = k;
            } else {
                out.push_back({Tok::Number, sql.mid(i, j - i)});
                i = j;
            }
        } else if (isIdentChar(c)) {
            qsizetype j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.push_back({Tok::Ident, sql.mid(i, j - i)});
            i = j;
        } else {
            // A sign pair from this table makes one token; any other sign, dots and parentheses
            // included, stands alone. op.size() then moves i by 2 or 1 to match.
            static const char* two[] = {"<>", "<=", ">=", "!=", "==", "||"};
            QString op(c);
            for (const char* t : two)
                if (sql.mid(i, 2) == QLatin1String(t))
                    op = QString::fromLatin1(t);
            out.push_back({Tok::Op, op});
            i += op.size();
        }
    }
    return out;
}

bool is(const Token& t, const char* word)
{
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Index of the next token that is not a space, from i on.
size_t nextSolid(const std::vector<Token>& v, size_t i)
{
    // Gives v.size() when only spaces are left, so callers check the index before they use it.
    while (i < v.size() && v[i].kind == Tok::Space)
        ++i;
    return i;
}

// A date literal as a day number (days since 1899-12-30, the fraction the time).
QString dateSerial(const QString& text)
{
    // Counting from this day, 1900/1/1 is 2 and 2000/1/1 is 36526.
    static const QDate epoch(1899, 12, 30);
    const QString d = text.section(' ', 0, 0);
    const QString tm = text.section(' ', 1);
    QDate date;
    const QStringList parts = d.split(QRegularExpression("[/-]"));
    if (parts.size() == 3) {
        // Four characters in front mean year/month/day, otherwise month/day/year: 3/4/2000 is 4
        // March. Unless there are exactly three parts, date stays invalid and the check below
        // raises.
        if (parts[0].size() == 4)
            date = QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        else
            date = QDate(parts[2].toInt(), parts[0].toInt(), parts[1].toInt());
    }
    if (!date.isValid())
        raise(err::SyntaxError, QStringLiteral("クエリ式の日付 '#%1#' の構文エラーです。").arg(text));
    double serial = double(epoch.daysTo(date));
    if (!tm.isEmpty()) {
        QTime t = QTime::fromString(tm.trimmed(), "H:m:s");
        if (!t.isValid())
            t = QTime::fromString(tm.trimmed(), "H:m");
        // The time is added as a share of the day's 86400000 ms: noon is 43200000, or 0.5, so
        // 2000/1/1 12:00:00 becomes 36526.5.
        if (t.isValid())
            serial += t.msecsSinceStartOfDay() / 86400000.0;
    }
    // Seventeen significant digits bring the same double back when the text is read. The default
    // of six would turn 36526.75 into 36526.8 and shift the time.
    return QString::number(serial, 'g', 17);
}

const QHash<QString, QString>& functionNames()
{
    // Keys must be lower case, since translateSql lowers the name before it looks here. The kelst_
    // targets are not built into SQLite, so they have to be registered on the connection before a
    // translated statement is prepared.
    static const QHash<QString, QString> m = {
        {"iif", "iif"},
        {"val", "kelst_val"},
        {"nz", "kelst_nz"},
        {"mid", "kelst_mid"},
        {"mid$", "kelst_mid"},
        {"left", "kelst_left"},
        {"left$", "kelst_left"},
        {"right", "kelst_right"},
        {"right$", "kelst_right"},
        {"strconv", "kelst_strconv"},
        {"format", "kelst_format"},
        {"format$", "kelst_format"},
        {"first", "kelst_first"},
        {"last", "kelst_last"},
        {"len", "length"},
        {"ucase", "upper"},
        {"lcase", "lower"},
        {"trim$", "trim"},
        {"ltrim$", "ltrim"},
        {"rtrim$", "rtrim"},
    };
    return m;
}

// Words that are never names of ours.
bool isKeyword(const QString& w)
{
    static const QSet<QString> k = {
        "select",  "from",   "where", "and",    "or",    "not",      "order", "by",          "group",
        "having",  "as",     "on",    "inner",  "left",  "right",    "join",  "outer",       "delete",
        "update",  "insert", "into",  "values", "set",   "distinct", "is",    "null",        "like",
        "between", "in",     "asc",   "desc",   "union", "all",      "top",   "case",        "when",
        "then",    "else",   "end",   "exists", "mod",   "true",     "false", "distinctrow",
    };
    return k.contains(w.toLower());
}

QString stringLiteral(const QString& v)
{
    // SQLite takes double quotes for an identifier, so text that came in between them has to leave
    // between single ones, with inner single quotes doubled: it's becomes 'it''s'.
    return "'" + QString(v).replace("'", "''") + "'";
}

// Stored spelling of a name, with the table before a dot as the tie-breaker.
QString storedName(const Connection& c, const QString& name, const QString& qualifier)
{
    // The catalogue is keyed by folded name and may hold several spellings. The qualifying table's
    // own field then decides; if the table or the field is not found, the first spelling is used.
    // An empty result means the name is unknown.
    const QString f = FoldName(name);
    auto it = c.names.find(f);
    if (it == c.names.end())
        return QString();
    if (it->size() > 1 && !qualifier.isEmpty()) {
        if (const TableInfo* t = c.table(qualifier)) {
            int k = t->fieldIndex(name);
            if (k >= 0)
                return t->fields[size_t(k)].Name;
        }
    }
    return it->first();
}

// Where an operand of & ends: a comparison, a comma, another &, or a word that
// starts a new clause or condition.
bool endsOperand(const Token& t)
{
    if (t.kind == Tok::Op) {
        // Arithmetic signs do not end an operand, so a + b & c joins the sum with c. Callers ask
        // only at parenthesis depth 0, which keeps the commas of a nested call inside its operand.
        static const QSet<QString> ops = {",", "=", "<", ">", "<=", ">=", "<>", "!=", "==", "&", ";"};
        return ops.contains(t.text);
    }
    if (t.kind != Tok::Ident)
        return false;
    static const QSet<QString> words = {
        "and",  "or",    "not",   "like",     "is",          "between", "in",   "select", "where", "then",
        "else", "when",  "as",    "on",       "having",      "by",      "set",  "values", "case",  "end",
        "from", "order", "group", "distinct", "distinctrow", "top",     "into", "xor",    "eqv",   "imp"};
    return words.contains(t.text.toLower());
}

// a & b & c becomes kelst_cat(a, b, c): Null counts as "" and numbers are written
// in their shortest form, as the old dialect joins texts.
void rewriteConcatenation(std::vector<Token>& v)
{
    for (size_t i = 0; i < v.size(); ++i) {
        if (!(v[i].kind == Tok::Op && v[i].text == "&"))
            continue;
        // Walking backwards, a ) goes deeper and a ( comes back out. A ( met at depth 0 opens the
        // group that holds this &, so in (x & y) the left operand is x alone.
        size_t left = i;
        int depth = 0;
        while (left > 0) {
            const Token& t = v[left - 1];
            if (t.kind == Tok::Op && t.text == ")")
                ++depth;
            else if (t.kind == Tok::Op && t.text == "(") {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && endsOperand(t))
                break;
            --left;
        }
        // The blank before the first operand stays outside the call; otherwise "SELECT a & b"
        // would come out as "SELECTkelst_cat( a".
        while (left < i && v[left].kind == Tok::Space)
            ++left;
        std::vector<std::vector<Token>> parts;
        parts.emplace_back(v.begin() + long(left), v.begin() + long(i));
        size_t amp = i;
        size_t right = i + 1;
        for (;;) {
            // Each turn collects one operand. Stopping at another & extends the same call, so a &
            // b & c gives three arguments instead of nested calls.
            right = amp + 1;
            depth = 0;
            while (right < v.size()) {
                const Token& t = v[right];
                if (t.kind == Tok::Op && t.text == "(")
                    ++depth;
                else if (t.kind == Tok::Op && t.text == ")") {
                    if (depth == 0)
                        break;
                    --depth;
                } else if (depth == 0 && endsOperand(t))
                    break;
                ++right;
            }
            parts.emplace_back(v.begin() + long(amp + 1), v.begin() + long(right));
            if (right < v.size() && v[right].kind == Tok::Op && v[right].text == "&") {
                amp = right;
                continue;
            }
            break;
        }
        std::vector<Token> call = {{Tok::Ident, "kelst_cat"}, {Tok::Op, "("}};
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k)
                call.push_back({Tok::Op, ","});
            call.insert(call.end(), parts[k].begin(), parts[k].end());
        }
        call.push_back({Tok::Op, ")"});
        // The last operand took the blank that followed it into the call, so a new one is needed
        // to keep a following FROM apart from the parenthesis.
        call.push_back({Tok::Space, " "});
        v.erase(v.begin() + long(left), v.begin() + long(right));
        v.insert(v.begin() + long(left), call.begin(), call.end());
        i = left + call.size() - 1;
    }
}

}  // namespace

QString translateSql(const Connection& c, const QString& sqlIn)
{
    // Works on tokens first (trimming, DELETE, &) and then writes them out one by one, spelling
    // names as the catalogue does. TOP is settled last because it needs the finished text. Empty
    // input gives empty output.
    std::vector<Token> v = tokenize(sqlIn);
    // Trailing semicolons and spaces.
    while (!v.empty() && (v.back().kind == Tok::Space || (v.back().kind == Tok::Op && v.back().text == ";")))
        v.pop_back();
    // Leading blanks must go because the DELETE test looks at v[0] only.
    while (!v.empty() && v.front().kind == Tok::Space)
        v.erase(v.begin());

    // DELETE t.* FROM / DELETE * FROM -> DELETE FROM.
    if (!v.empty() && is(v[0], "DELETE")) {
        size_t k = nextSolid(v, 1);
        size_t from = k;
        while (from < v.size() && !is(v[from], "FROM"))
            ++from;
        // Nothing is erased when FROM follows DELETE directly or is not there.
        if (from < v.size() && from > k)
            v.erase(v.begin() + long(k), v.begin() + long(from));
    }

    // This runs before any text is written, so the operands inside the new calls still get their
    // names and literals translated by the loop below.
    rewriteConcatenation(v);

    QString out;
    // -1 means no TOP was seen, which keeps TOP 0 a real count that returns no rows. The offsets
    // below index out and stay valid because the loop only appends to it.
    int topCount = -1;
    qsizetype topAt = -1;  // where in out the select list begins
    int depth = 0;
    qsizetype orderAt = -1;  // top-level ORDER BY in out
    qsizetype fromAt = -1;   // top-level FROM in out
    QString lastIdentOut;
    for (size_t i = 0; i < v.size(); ++i) {
        const Token& t = v[i];
        switch (t.kind) {
        case Tok::Space: out += ' '; break;
        case Tok::String: out += stringLiteral(t.text); break;
        case Tok::Date: out += dateSerial(t.text); break;
        case Tok::Number: out += t.text; break;
        case Tok::Op:
            if (t.text == "(")
                ++depth;
            else if (t.text == ")")
                --depth;
            out += t.text;
            break;
        case Tok::Quoted:
        case Tok::Ident: {
            const size_t nx = nextSolid(v, i + 1);
            const bool call = t.kind == Tok::Ident && nx < v.size() && v[nx].kind == Tok::Op && v[nx].text == "(";
            // The neighbours are taken directly, without skipping blanks: in t.f the dot and t are
            // the two tokens just before f.
            const bool qualified = i >= 1 && v[i - 1].kind == Tok::Op && v[i - 1].text == ".";
            QString qualifier;
            if (qualified && i >= 2 && (v[i - 2].kind == Tok::Ident || v[i - 2].kind == Tok::Quoted))
                qualifier = v[i - 2].text;
            // Names after a dot or in brackets skip this block, so t.Order and [Order] are looked
            // up as names and not read as clauses.
            if (t.kind == Tok::Ident && !qualified) {
                if (call) {
                    const QString fn = functionNames().value(t.text.toLower());
                    if (!fn.isEmpty()) {
                        out += fn;
                        break;
                    }
                    // Words before a parenthesis that the catalogue does not know pass unchanged,
                    // as in IN ( or VALUES (. A known one goes on, since in INSERT INTO t (a) the
                    // t is a table and needs its stored spelling.
                    if (c.names.contains(FoldName(t.text)) == false) {
                        out += t.text;
                        break;
                    }
                }
                if (depth == 0 && is(t, "DISTINCTROW")) {
                    // Same rows as a plain select over the tables named.
                    if (nx < v.size())
                        i = nx - 1;
                    break;
                }
                // Word and number are left out of the text here; the count returns at the end as a
                // rank filter or a LIMIT.
                if (is(t, "TOP") && nx < v.size() && v[nx].kind == Tok::Number && topCount < 0) {
                    topCount = v[nx].text.toInt();
                    i = nx;
                    size_t after = nextSolid(v, i + 1);
                    // Without this check PERCENT would be written into the select list like a
                    // column.
                    if (after < v.size() && is(v[after], "PERCENT"))
                        raise(err::SyntaxError, QStringLiteral("TOP n PERCENT には対応していません。"));
                    topAt = out.size();
                    break;
                }
                // Taken before ORDER is written, so out.left(orderAt) ends just ahead of the
                // clause.
                if (depth == 0 && is(t, "ORDER") && nx < v.size() && is(v[nx], "BY"))
                    orderAt = out.size();
                if (depth == 0 && is(t, "FROM") && fromAt < 0)
                    fromAt = out.size();
                const QString stored = storedName(c, t.text, QString());
                // For words the catalogue does not hold, TRUE becomes -1, the old dialect's value,
                // where SQLite's own TRUE is 1.
                if (stored.isEmpty() || (isKeyword(t.text) && !c.names.contains(FoldName(t.text)))) {
                    if (is(t, "TRUE"))
                        out += "-1";
                    else if (is(t, "FALSE"))
                        out += "0";
                    else if (is(t, "MOD"))
                        out += "%";
                    else
                        out += t.text;
                    break;
                }
                // A bare keyword keeps its SQL meaning even when a table or field has the same
                // name; such a name needs brackets or a qualifier.
                if (isKeyword(t.text)) {
                    out += t.text;
                    break;
                }
                out += quoteIdent(stored);
                break;
            }
            // A name the catalogue does not know, such as an alias, keeps its spelling but is
            // still quoted.
            const QString stored = storedName(c, t.text, qualifier);
            out += quoteIdent(stored.isEmpty() ? t.text : stored);
            break;
        }
        }
    }

    // The rest is built by concatenation: an arg() chain over the text would also
    // fill a "%1" that stands inside one of its literals.
    if (topCount >= 0) {
        // rank() gives equal rows the same number: for TOP 2 over 1, 2, 2, 3 the ranks are 1, 2,
        // 2, 4, so "<= 2" keeps three rows where LIMIT 2 would cut one of the ties. If the offsets
        // are not in this order, LIMIT is used.
        if (orderAt >= 0 && fromAt > topAt && fromAt < orderAt) {
            // Keep every row that ties with the last one taken.
            const QString orderBy = out.mid(orderAt + 8).trimmed();  // after "ORDER BY"
            QString head = out.left(orderAt);
            // Inserting at FROM puts both window columns at the end of the select list, which is
            // why the text starts with a comma and ends with a blank.
            head.insert(fromAt, QStringLiteral(", rank() OVER (ORDER BY ") + orderBy +
                                    QStringLiteral(") AS kelst_rank__, row_number() OVER (ORDER BY ") + orderBy +
                                    QStringLiteral(") AS kelst_row__ "));
            // The row number restores the sort order outside the subquery. SELECT * also returns
            // kelst_rank__ and kelst_row__, after the query's own columns.
            out = QStringLiteral("SELECT * FROM (") + head + QStringLiteral(") WHERE kelst_rank__ <= ") +
                  QString::number(topCount) + QStringLiteral(" ORDER BY kelst_row__");
        } else {
            out += QStringLiteral(" LIMIT ") + QString::number(topCount);
        }
    }
    return out;
}

SimpleSelect simpleSelect(const Connection& c, const QString& translated)
{
    // table is filled only at the very end, so an empty one means the query did not qualify; alias
    // may already be set by then and proves nothing.
    SimpleSelect r;
    std::vector<Token> v = tokenize(translated);
    size_t i = nextSolid(v, 0);
    if (i >= v.size() || !is(v[i], "SELECT"))
        return r;
    const size_t selectEnd = i + 1;
    int depth = 0;
    size_t from = v.size();
    // These words break the match of one result row to one table row or cut the result short.
    // DISTINCT, UNION, GROUP and LIMIT count at depth 0 only, kelst_first and kelst_last at any
    // depth.
    for (size_t k = i + 1; k < v.size(); ++k) {
        const Token& t = v[k];
        if (t.kind == Tok::Op && t.text == "(")
            ++depth;
        else if (t.kind == Tok::Op && t.text == ")")
            --depth;
        else if (depth == 0 && (is(t, "DISTINCT") || is(t, "UNION") || is(t, "GROUP") || is(t, "LIMIT")))
            return r;
        else if (t.kind == Tok::Ident && (t.text.startsWith("kelst_first") || t.text.startsWith("kelst_last")))
            return r;
        else if (depth == 0 && is(t, "FROM") && from == v.size())
            from = k;
    }
    if (from == v.size())
        return r;
    size_t k = nextSolid(v, from + 1);
    // tokenize returns a double-quoted identifier as a String, so that kind has to pass as a name
    // too. A parenthesis does not, which rules out subqueries and the ranked form of TOP.
    auto nameTok = [&](size_t x) {
        return x < v.size() && (v[x].kind == Tok::Quoted || v[x].kind == Tok::Ident || v[x].kind == Tok::String);
    };
    if (!nameTok(k))
        return r;
    const TableInfo* t = c.table(v[k].text);
    if (!t || t->linked)
        return r;
    r.alias = t->name;
    size_t a = nextSolid(v, k + 1);
    if (a < v.size() && is(v[a], "AS"))
        a = nextSolid(v, a + 1);
    // Any other word is taken as the alias at first. In "a INNER JOIN b" that is INNER, and the
    // JOIN left over makes the next test return.
    if (nameTok(a) && !is(v[a], "WHERE") && !is(v[a], "ORDER")) {
        r.alias = v[a].text;
        a = nextSolid(v, a + 1);
    }
    if (a < v.size() && !is(v[a], "WHERE") && !is(v[a], "ORDER"))
        return r;  // joins, several tables
    // Aggregates make one row of many.
    for (size_t m = selectEnd; m < from; ++m) {
        // The word alone is enough, with no look for a parenthesis; double-quoted column names are
        // String tokens and do not match.
        if (v[m].kind == Tok::Ident) {
            const QString w = v[m].text.toLower();
            if (w == "count" || w == "sum" || w == "avg" || w == "max" || w == "min")
                return r;
        }
    }
    r.table = t->name;
    // Position right after the SELECT keyword in the text.
    qsizetype pos = translated.indexOf(QRegularExpression("\\bSELECT\\b", QRegularExpression::CaseInsensitiveOption));
    // Tokens carry no offsets, so the text is searched again. SELECT is the first token, hence the
    // first match: in "SELECT a FROM t" it is at 0 and the result is 6.
    r.insertPos = int(pos + 6);
    return r;
}

}  // namespace jet
