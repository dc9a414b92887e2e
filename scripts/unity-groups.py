#!/usr/bin/env python3
"""Sorts the sources of each target into batches that compile as one unit.

A batch is one translation unit that includes several .cpp files in turn, so
the headers they share are read once. A name a file keeps to itself (in an
anonymous namespace, static, or const at namespace scope, a class or a macro
of the .cpp) is then seen by the files after it. Where another file of the
batch names the same thing, the batch either fails to compile or, worse,
compiles into a call of the other file's function (an overload that fits
better). Files go into one batch only when neither names what the other keeps
to itself, so every batch compiles to what the files compile to alone:

- a file's own names: declarators at namespace scope that have internal
  linkage or are classes, enumerators of unscoped enums, aliases, macros;
- a file's words: every identifier it spells (comments and literals aside);
- a file may follow another in a batch when what it adds to the unit (itself
  and the project headers the other did not include) spells none of the
  other's own names, nor any name declared in a project header that the
  other includes and it does not (system headers are left aside);
- a file with `using namespace` at namespace scope closes its batch (the
  files before it cannot see what it opens), and one that defines a macro
  before its last #include, or changes a #pragma state, stays alone.

Usage: unity-groups.py <manifest> <batch size> <source root>
The manifest holds lines "target<TAB>source"; the answer, on standard output,
holds lines "target<TAB>batch<TAB>source" for the sources that go into a batch.
"""

import collections
import pathlib
import re
import sys

IDENT = re.compile(r"(?<!\w)[A-Za-z_]\w*")
KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class co_await co_return
co_yield concept const consteval constexpr constinit const_cast continue decltype default delete do double
dynamic_cast else enum explicit export extern false final float for friend goto if inline int long mutable
namespace new noexcept not nullptr operator or override private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
""".split())


def strip_code(text):
    """The text with comments and string and character literals blanked out."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j) or " ")
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            if m and end >= 0:
                end += len(m.group(1)) + 2
                out.append('""')
                i = end
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def split_directives(code):
    """The code without preprocessor lines, and those lines apart."""
    lines, directives = [], []
    joined = code.replace("\\\n", " ")
    for line in joined.split("\n"):
        if line.lstrip().startswith("#"):
            directives.append(line.strip())
            lines.append("")
        else:
            lines.append(line)
    return "\n".join(lines), directives


def declared_names(statement):
    """Names a namespace-scope declaration (or a definition's head) declares."""
    s = statement.strip()
    s = re.sub(r"^template\s*<.*?>\s*", "", s, flags=re.S)   # a simple template head
    names = set()
    m = re.match(r"(?:\[\[.*?\]\]\s*)?(struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[.*?\]\]\s*)?([A-Za-z_]\w*)", s)
    if m and "(" not in s:
        return {m.group(2)}   # a class head: its bases are no names of its own
    if m:
        names.add(m.group(2))
    m = re.match(r"using\s+([A-Za-z_]\w*)\s*=", s)
    if m:
        names.add(m.group(1))
    m = re.match(r"namespace\s+([A-Za-z_]\w*)\s*=", s)
    if m:
        names.add(m.group(1))
    m = re.match(r"using\s+(?:typename\s+)?[\w:]*::([A-Za-z_]\w*)\s*$", s)
    if m:
        names.add(m.group(1))
    if s.startswith("typedef"):
        pointer = re.search(r"\(\s*\*\s*([A-Za-z_]\w*)\s*\)", s)
        ids = IDENT.findall(s)
        if pointer:
            names.add(pointer.group(1))
        elif ids:
            names.add(ids[-1])
    # Declarators: names at the top level of the statement followed by one of
    # ( = ; [ { , : and not qualified (a member's definition is not local);
    # after a top-level comma, the next declarator of the same statement.
    # Template arguments count as brackets ('<' right after a name).
    flat = []
    stack = []
    for k, ch in enumerate(s):
        if ch in "([{" or (ch == "<" and k > 0 and (s[k - 1].isalnum() or s[k - 1] == "_")):
            stack.append(ch)
            flat.append(ch if len(stack) == 1 else " ")
        elif stack and ch in ")]}>" and "([{<"[")]}>".index(ch)] == stack[-1]:
            stack.pop()
            flat.append(ch if not stack else " ")
        else:
            flat.append(ch if not stack else " ")
    flat = "".join(flat)
    parts = flat.split(",")
    for index, part in enumerate(parts):
        init = re.search(r"(?<![=<>!])=(?!=)", part)
        if init:
            part = part[:init.start()] + "="
        if index > 0:
            m = re.match(r"[\s*&]*([A-Za-z_]\w*)\s*(?=[=\[;({]|$)", part)
            if m and m.group(1) not in KEYWORDS:
                names.add(m.group(1))
            continue
        for m in re.finditer(r"(?<!\w)([A-Za-z_]\w*)\s*(?=[(=;\[{:]|$)", part):
            name = m.group(1)
            before = part[:m.start()].rstrip()
            # A name with nothing before it is no declarator: a macro such as a
            # test's head, or a statement of another kind.
            if not before or name in KEYWORDS or before.endswith(("::", ".", "->")):
                continue
            if part[m.end():m.end() + 2] == "::":
                continue
            names.add(name)
    return names - KEYWORDS


class FileFacts:
    """What one source or header declares, spells and includes."""

    def __init__(self, path):
        text = pathlib.Path(path).read_text(encoding="utf-8", errors="replace")
        code, directives = split_directives(strip_code(text))
        self.words = set(IDENT.findall(code)) | set(IDENT.findall(" ".join(directives)))
        self.own = set()        # names a .cpp keeps to itself (its classes and macros too)
        self.declared = set()   # every name declared at namespace scope (for headers)
        self.includes = re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, re.M)
        self.alone = False
        self.closes = False
        last_include = max((k for k, d in enumerate(directives) if re.match(r"#\s*include\b", d)), default=-1)
        for k, d in enumerate(directives):
            m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", d)
            if m:
                self.own.add(m.group(1))
                self.declared.add(m.group(1))
                if k < last_include:
                    self.alone = True
            if re.match(r"#\s*pragma\b", d) and not re.match(r"#\s*pragma\s+(once|omp)\b", d):
                if not re.match(r"#\s*pragma\s+pack\s*\(\s*(push|pop)", d):
                    self.alone = True
        self._scan(code)

    def _scan(self, code):
        # Scopes: 'anon', 'ns' (named namespace, extern "C", the file), 'enum',
        # 'class' and 'block' (function bodies and initialisers).
        stack = ["ns"]
        start = 0
        for m in re.finditer(r"[{};]", code):
            ch = m.group(0)
            head = code[start:m.start()]
            scope = stack[-1]
            at_namespace = scope in ("anon", "ns")
            if ch == "{":
                h = head.strip()
                if re.search(r"(^|\s)namespace$", h) or h == "namespace":
                    stack.append("anon")
                elif re.match(r"(inline\s+)?namespace\s+[\w:]+$", h) or re.match(r'extern\s+"C"$', h):
                    stack.append("ns")
                elif at_namespace and re.match(r"(template\s*<.*?>\s*)?enum\b(?!\s+(class|struct)\b)", h, re.S):
                    self._note(h, scope)
                    stack.append("enum")
                elif at_namespace and re.match(r"(template\s*<.*?>\s*)?(struct|class|union|enum)\b", h, re.S):
                    self._note(h, scope)
                    stack.append("class")
                else:
                    if at_namespace and h:
                        self._note(h, scope)
                    stack.append("block")
                start = m.end()
            elif ch == "}":
                if scope == "enum" and head.strip():
                    self._enumerators(head)
                if len(stack) > 1:
                    stack.pop()
                start = m.end()
            else:
                if scope == "enum":
                    continue
                if at_namespace and head.strip():
                    h = head.strip()
                    if re.match(r"using\s+namespace\b", h):
                        self.closes = True
                    else:
                        self._note(h, scope, ends_statement=True)
                start = m.end()

    def _enumerators(self, body):
        for part in body.split(","):
            m = re.match(r"\s*([A-Za-z_]\w*)", part)
            if m:
                self.own.add(m.group(1))
                self.declared.add(m.group(1))

    def _note(self, head, scope, ends_statement=False):
        # A class declared ahead of its definition is the same class wherever
        # it is declared again.
        if ends_statement and re.fullmatch(r"(template\s*<.*?>\s*)?(struct|class|union|enum(\s+class|\s+struct)?)\s+\w+(\s*:\s*[\w:]+)?", head, re.S):
            return
        names = declared_names(head)
        if not names:
            return
        self.declared |= names
        first = head.split("=")[0]
        internal = scope == "anon" or re.search(r"\b(static|const|constexpr)\b", first)
        kinds = re.match(r"(template\s*<.*?>\s*)?(struct|class|union|enum)\b", head, re.S)
        if internal or kinds:
            self.own |= names


class Sources:
    """Facts of files, and the project headers each reaches."""

    def __init__(self, root):
        self.root = pathlib.Path(root)
        self.facts = {}
        self.reach = {}

    def of(self, path):
        if path not in self.facts:
            self.facts[path] = FileFacts(path)
        return self.facts[path]

    def resolve(self, including, name):
        for base in (pathlib.Path(including).parent, self.root):
            candidate = (base / name).resolve()
            if candidate.is_file():
                return str(candidate)
        return None   # a system or generated header

    def headers(self, path):
        """The project headers a file includes, directly or through others."""
        if path in self.reach:
            return self.reach[path]
        self.reach[path] = frozenset()   # an include cycle ends here
        found = set()
        for name in self.of(path).includes:
            header = self.resolve(path, name)
            if header and header not in found:
                found.add(header)
                found |= self.headers(header)
        self.reach[path] = frozenset(found)
        return self.reach[path]

    def declared(self, headers):
        names = set()
        for h in headers:
            names |= self.of(h).declared
        return names

    def may_follow(self, later, earlier):
        """Whether `later` compiles to the same code after `earlier` in one unit:
        what it adds to the unit (itself and the headers `earlier` did not
        include) spells nothing that `earlier` keeps to itself or declares in
        headers `later` does not include itself."""
        before = self.headers(earlier)
        after = self.headers(later)
        words = set(self.of(later).words)
        for header in after - before:
            words |= self.of(header).words
        if words & self.of(earlier).own:
            return False
        return not (words & self.declared(before - after - {later}))


def main():
    manifest, size, root = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    targets = collections.OrderedDict()
    for line in pathlib.Path(manifest).read_text().splitlines():
        if "\t" in line:
            target, source = line.split("\t", 1)
            targets.setdefault(target, []).append(source)
    sources = Sources(root)
    for target, files in targets.items():
        batches = []   # [members in source order, closed]
        for source in files:
            if not source.endswith(".cpp") or not pathlib.Path(source).exists():
                continue
            f = sources.of(source)
            if f.alone:
                continue
            for batch in batches:
                if not batch[1] and len(batch[0]) < size and all(sources.may_follow(source, e) for e in batch[0]):
                    batch[0].append(source)
                    batch[1] = f.closes
                    break
            else:
                batches.append([[source], f.closes])
        for k, (members, _) in enumerate(batches):
            if len(members) > 1:
                for source in members:
                    print(f"{target}\t{target}_{k}\t{source}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
