#pragma once
// Pattern matching of names.

#include <QStringView>

namespace fs {

// The system's pattern rules: "?" one character, "*" any run of characters, "#" one
// digit, "[list]" one character of the list (ranges such as "A-Z" allowed), "[!list]"
// one character not in it; every other character compares exactly (letter case
// included). "[" without its "]" stands for itself.
bool likeMatch(QStringView text, QStringView pattern);

// The file system's wildcards in a file name: "*" any run of characters, "?" one
// character, letter case ignored; "*.*" matches every name.
bool fileWildcardMatch(QStringView name, QStringView pattern);

// True when the text holds "*" or "?".
bool hasWildcard(QStringView text);

}  // namespace fs
