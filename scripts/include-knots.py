#!/usr/bin/env python3
"""The knots of the program's include graph, module by module.

    scripts/include-knots.py [--max N] [root ...]
    scripts/include-knots.py --folders [root ...]

A module is a header with its code: the sources that include it first, or whose name
starts with its name (sites/kl_02.h with kl_02.cpp, kl_02_0.cpp, kl_02_0_geocode.cpp).
A module reaches the modules whose headers any of its files includes, and a header
reaches the modules of other sources that define a function it declares
(shell/kl_main.cpp defining a function declared under common/): whoever includes the
header depends on that source. A knot is a set of modules that reach each other (a
strongly connected part of that graph) from two folders or more. Prints each knot,
largest first, with its count of modules and files; with --max N, fails when one has
more than N files. Roots default to the folders of kelst_base, kelst_kit and
kelst_app; includes are spelt from a library's folder ("sites/kl_02.h").

With --folders it prints the knots of the application's folders instead (as the
module_index test's known_knots names them), each with the files that tie it: those
whose includes go from one of its folders to another, and the headers they include.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# A function declared in a header: a name before "(" on a line that ends a declaration.
DECLARED = re.compile(r'\b([A-Za-z_]\w{3,})\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?;', re.M)
# A function defined in a source, at the start of a line: "type Scope::Name(" or, in a
# "namespace Scope {" block, "type Name(".
DEFINED = re.compile(r'^(?![\s#/}])[^;(){}=]*?\b((?:\w+::)*)([A-Za-z_]\w{3,})\s*\([^;]*$', re.M)
NAMESPACE = re.compile(r'^namespace\s+(\w+(?:::\w+)*)\s*\{|^\}\s*//\s*namespace\s+(\w+(?:::\w+)*)', re.M)
SCOPES = re.compile(r'^\s*(?:namespace|class|struct)\s+(\w+(?:::\w+)*)[^;]*$', re.M)
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return COMMENT.sub('', f.read())


def graph(roots):
    files = {}  # path spelt from its library's folder -> text
    for root in roots:
        for folder, _, names in os.walk(root):
            for n in names:
                if n.endswith(('.h', '.cpp')):
                    path = os.path.join(folder, n)
                    files[os.path.relpath(path, root)] = read(path)
    headers = {f for f in files if f.endswith('.h')}
    module_of = {h: h[:-2] for h in headers}
    for f, text in files.items():
        if not f.endswith('.cpp'):
            continue
        stem = f[:-4]
        own = [h for h in headers if os.path.dirname(h) == os.path.dirname(f) and
               (stem == h[:-2] or stem.startswith(h[:-2] + '_'))]
        first = INCLUDE.findall(text)[:1]
        if own:
            module_of[f] = max(own, key=len)[:-2]
        elif first and first[0] in headers and os.path.dirname(first[0]) == os.path.dirname(f):
            module_of[f] = first[0][:-2]
        else:
            module_of[f] = stem
    edges = {m: set() for m in module_of.values()}
    # A header's functions as scope and name: the last scope word opened above them.
    declared = {}
    for h in headers:
        text = files[h]
        scopes = [(m.start(), m.group(1).split('::')[-1]) for m in SCOPES.finditer(text)]
        names = set()
        for m in DECLARED.finditer(text):
            above = [sc for at, sc in scopes if at < m.start()]
            names.update((sc, m.group(1)) for sc in above)
        declared[h] = names
    for f, text in files.items():
        m = module_of[f]
        uses = [i for i in INCLUDE.findall(text) if i in headers]
        edges[m].update(module_of[i] for i in uses)
        if f.endswith('.cpp'):
            # The namespace each point of the file stands in, by its opening and
            # closing lines.
            marks, stack = [], []
            for n in NAMESPACE.finditer(text):
                if n.group(1):
                    stack.append(n.group(1))
                elif stack:
                    stack.pop()
                marks.append((n.start(), stack[-1] if stack else ''))
            defined = set()
            for d in DEFINED.finditer(text):
                scope = d.group(1).rstrip(':').split('::')[-1]
                if not scope:
                    inside = [n for at, n in marks if at < d.start()]
                    scope = inside[-1].split('::')[-1] if inside else ''
                if scope:
                    defined.add((scope, d.group(2)))
            for h in uses:
                if module_of[h] != m and defined & declared[h]:
                    edges[module_of[h]].add(m)
    members = {}
    for f, m in module_of.items():
        members.setdefault(m, set()).add(f)
    return {m: e - {m} for m, e in edges.items()}, members


def knots(edges):
    index, low, stack, on, out = {}, {}, [], set(), []
    sys.setrecursionlimit(100000)

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(sorted(part))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return out


def folder_knots(roots):
    """The knots of folders (the application's folders that reach each other through
    their files' includes), each with the files that tie it: the files whose includes
    go from one of its folders to another, and the headers they include."""
    uses = {}
    for root in roots:
        for folder, _, names in os.walk(root):
            for n in names:
                if n.endswith(('.h', '.cpp')):
                    path = os.path.join(folder, n)
                    uses[os.path.relpath(path, root)] = INCLUDE.findall(read(path))
    edges = {}
    for f, included in uses.items():
        a = os.path.dirname(f)
        edges.setdefault(a, set())
        for i in included:
            b = os.path.dirname(i)
            if i in uses and b != a:
                edges[a].add(b)
                edges.setdefault(b, set())
    out = []
    for k in knots(edges):
        inside = set(k)
        files = set()
        for f, included in uses.items():
            a = os.path.dirname(f)
            if a not in inside:
                continue
            for i in included:
                if i in uses and os.path.dirname(i) in inside and os.path.dirname(i) != a:
                    files.update((f, i))
        out.append((k, sorted(files)))
    return out


def main(argv):
    limit = None
    if argv[:1] == ['--folders']:
        roots = argv[1:] or ['src/kelst_app']
        found = folder_knots(roots)
        for k, files in sorted(found, key=lambda x: -len(x[1])):
            print('folders %s tied by %d files: %s' % (' '.join(k), len(files), ' '.join(files)))
        if not found:
            print('no folders reach each other')
        return 0
    if argv[:1] == ['--max']:
        limit, argv = int(argv[1]), argv[2:]
    roots = argv or ['src/kelst_base', 'src/kelst_kit', 'src/kelst_app']
    edges, members = graph(roots)
    found = [k for k in knots(edges) if len({os.path.dirname(m) for m in k}) > 1]
    found.sort(key=lambda k: -sum(len(members[m]) for m in k))
    largest = 0
    for k in found:
        n = sum(len(members[m]) for m in k)
        largest = max(largest, n)
        print('%d files in %d modules, folders %s: %s' %
              (n, len(k), ' '.join(sorted({os.path.dirname(m) for m in k})), ' '.join(k)))
    if not found:
        print('no knot spans two folders')
    if limit is not None and largest > limit:
        print('the largest knot holds %d files, more than %d' % (largest, limit), file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
