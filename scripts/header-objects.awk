# The statements of a C++ header that define an object, as "<first line> <last line>":
# at namespace scope, or a static member of a class, and neither constexpr nor
# constinit. Used by startup-order-units.sh on the rows of the start-up code that
# name a header. A light reading: comments, strings and preprocessor lines are left
# out, braces and parentheses counted.
# an object: at namespace scope, or a static member in a class, not constexpr/constinit.
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
# The text after the template head that opens it ("template <typename T, int N = 2>",
# "template <>"), its angle brackets counted; the text as it is without one.
function after_template_head(t,   k, n, c, depth) {
    if (!match(t, /^template[ \t]*</)) return t
    depth = 0; n = length(t)
    for (k = RLENGTH; k <= n; k++) {
        c = substr(t, k, 1)
        if (c == "<") depth++
        else if (c == ">" && --depth == 0) return trim(substr(t, k + 1))
    }
    return t
}
function classify(text, at,   t, p, e, was) {
    t = trim(text)
    while (match(t, /^(public|protected|private)[ \t]*:[ \t]*/)) t = substr(t, RLENGTH + 1)
    # A namespace, or a block of declarations of a language's linkage (extern "C" { … },
    # extern "C++" { … }; its string is blanked by now): what stands in it is read as at
    # namespace scope, and its end ends nothing else.
    if (t ~ /^(inline[ \t]+)?namespace([ \t]|$)/ || (at == "{" && t ~ /^extern[ \t]*""$/)) return "n"
    # A template is what follows its heads: a variable template or an explicit
    # specialisation of one ("template <typename T> inline const std::string k = …;",
    # "template <> inline const std::string k<int> = …;") is an object made at run time
    # like any other; a function template, a class template or an alias is not.
    do { was = t; t = after_template_head(t) } while (t != was)
    if (t ~ /^(class|struct|union|enum)([ \t]|$)/ && t !~ /=/) return "c"
    # What is left beginning "template" is an explicit instantiation, of code already
    # defined; a concept is a constant.
    if (t ~ /^(using|typedef|static_assert|friend|template|concept)([ \t]|$)/) return "x"
    if (t ~ /(^|[ \t])(constexpr|constinit)([ \t]|$)/) return "x"
    if (t ~ /(^|[^A-Za-z0-9_])operator([^A-Za-z0-9_]|$)/) return "x"
    p = index(t, "("); e = index(t, "=")
    # A member function's body ends its statement as any function's does.
    if (inclass && t !~ /^(inline[ \t]+)?static([ \t]|$)/) return (at == "{" && p > 0 && (e == 0 || p < e)) ? "f" : "x"
    if (at == ";" && t ~ /^extern([ \t]|$)/ && t !~ /=/) return "x"
    if (e > 0 && (p == 0 || e < p)) return "o"
    if (p == 0) return (t == "" ? "x" : "o")
    if (at == "{") return "f"   # a function's body
    return "o"                  # "T name(args);": a declaration leaves no code, so a row here is an object
}
{
    line = $0
    gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
    gsub(/'([^'\\]|\\.)*'/, "''", line)
    if (incomment) { if (i = index(line, "*/")) { line = substr(line, i + 2); incomment = 0 } else next }
    while (i = index(line, "/*")) {
        rest = substr(line, i + 2)
        if (j = index(rest, "*/")) line = substr(line, 1, i - 1) " " substr(rest, j + 2)
        else { line = substr(line, 1, i - 1); incomment = 1 }
    }
    sub(/\/\/.*$/, "", line)
    if (inmacro || line ~ /^[ \t]*#/) { inmacro = ($0 ~ /\\$/); next }
    n = length(line)
    for (k = 1; k <= n; k++) {
        c = substr(line, k, 1)
        open = (depth == 0 || stack[depth] == "n" || stack[depth] == "c")
        inclass = (depth > 0 && stack[depth] == "c")
        if (open && !instmt && c !~ /[ \t;{}]/) { instmt = 1; start = NR; text = ""; kind = ""; base = depth; parens = 0 }
        if (instmt && depth == base) { if (c == "(") parens++; else if (c == ")") parens-- }
        if (c == "{") {
            if (open && instmt && kind == "" && parens == 0) {
                kind = classify(text, "{")
                if (kind == "n") { instmt = 0 }
                else if (kind == "c") { instmt = 0; cstart[depth + 1] = start }
            }
            stack[++depth] = (open && (kind == "n" || kind == "c") && !instmt) ? kind : "o"
            if (stack[depth] != "o") kind = ""
        } else if (c == "}") {
            popped = stack[depth]; depth--
            if (instmt && depth == base && kind == "f") { instmt = 0 }
            # "};", or the declarators of the statement the class's body stands in
            # ("} const kName{…};"), read from there on as any statement is.
            if (popped == "c") { instmt = 1; start = cstart[depth + 1]; kind = ""; text = ""; base = depth; parens = 0 }
        } else if (c == ";" && instmt && depth == base) {
            if (kind == "") kind = classify(text, ";")
            if (kind == "o") print start, NR
            instmt = 0
        } else if (instmt && depth == base && kind == "" && parens >= 0) text = text c
    }
    if (instmt && kind == "") text = text " "
}
