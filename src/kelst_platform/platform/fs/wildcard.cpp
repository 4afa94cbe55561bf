/*
 * Matches a text against a pattern in two steps: the pattern is cut into tokens, then text and
 * tokens are walked side by side. The system's rules and the file system's share this path and
 * differ in two flags, whether "#" and "[list]" are special and whether letter case counts.
 * Nothing is kept between calls, so each match cuts its pattern anew.
 */
#include "platform/outside_headers.h"

#include "platform/fs/wildcard.h"

#include <QString>

#include <vector>

namespace fs {

namespace {

struct Token {
    enum Kind { Star, AnyOne, Digit, Set, Literal } kind = Literal;
    QChar ch;
    std::vector<std::pair<QChar, QChar>> ranges;  // Set
    bool negate = false;                          // Set
};

std::vector<Token> tokenize(QStringView pattern, bool withLikeClasses)
{
    std::vector<Token> out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        Token t;
        if (c == u'*') {
            if (!out.empty() && out.back().kind == Token::Star) continue;
            t.kind = Token::Star;
        } else if (c == u'?') {
            t.kind = Token::AnyOne;
        } else if (withLikeClasses && c == u'#') {
            t.kind = Token::Digit;
        } else if (withLikeClasses && c == u'[' && pattern.indexOf(u']', i + 1) > i) {
            // The search starts right behind the "[", so "[]" is an empty set that matches no
            // character, and "[!]" matches any one.
            const qsizetype close = pattern.indexOf(u']', i + 1);
            qsizetype j = i + 1;
            t.kind = Token::Set;
            if (j < close && pattern[j] == u'!') {
                t.negate = true;
                ++j;
            }
            while (j < close) {
                // A "-" just before the "]" stands for itself: "[a-]" gives the pairs a to a and
                // "-" to "-".
                if (j + 2 < close && pattern[j + 1] == u'-') {
                    t.ranges.emplace_back(pattern[j], pattern[j + 2]);
                    j += 3;
                } else {
                    t.ranges.emplace_back(pattern[j], pattern[j]);
                    ++j;
                }
            }
            i = close;
        } else {
            t.ch = c;
        }
        out.push_back(std::move(t));
    }
    return out;
}

bool matchOne(const Token& t, QChar c, bool ignoreCase)
{
    switch (t.kind) {
    case Token::AnyOne: return true;
    case Token::Digit: return c >= u'0' && c <= u'9';
    case Token::Set: {
        bool in = false;
        for (const auto& [lo, hi] : t.ranges)
            if (c >= lo && c <= hi) in = true;
        return in != t.negate;
    }
    case Token::Literal: return ignoreCase ? QString(t.ch).compare(QString(c), Qt::CaseInsensitive) == 0 : t.ch == c;
    // match handles stars itself before it asks here.
    case Token::Star: break;
    }
    return false;
}

// Greedy match with backtracking to the last star: each token other than the star
// takes exactly one character.
bool match(QStringView text, const std::vector<Token>& tokens, bool ignoreCase)
{
    size_t p = 0;
    qsizetype s = 0;
    size_t starP = size_t(-1);
    qsizetype starS = 0;
    while (s < text.size()) {
        if (p < tokens.size() && tokens[p].kind == Token::Star) {
            starP = p++;
            starS = s;
        } else if (p < tokens.size() && matchOne(tokens[p], text[s], ignoreCase)) {
            ++p;
            ++s;
        } else if (starP != size_t(-1)) {
            // The last star takes one more character and the tokens behind it start over: "*ab" on
            // "aab" fails at the second "a", then matches from index 1.
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < tokens.size() && tokens[p].kind == Token::Star) ++p;
    // A token left over needs a character the text no longer has.
    return p == tokens.size();
}

}  // namespace

bool likeMatch(QStringView text, QStringView pattern) { return match(text, tokenize(pattern, true), false); }

bool fileWildcardMatch(QStringView name, QStringView pattern)
{
    // As tokens, "*.*" would demand a dot and miss "README".
    if (pattern == u"*.*") return true;
    return match(name, tokenize(pattern, false), true);
}

bool hasWildcard(QStringView text) { return text.contains(u'*') || text.contains(u'?'); }

}  // namespace fs
