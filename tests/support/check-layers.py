# SPDX-FileCopyrightText: 2026 The Zanomi developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Holds the includes and the README's picture of the layers to the link lines.

    check-layers.py includes <link facts> <source root>
    check-layers.py picture <link facts> <source root>

The link facts are what CMake holds once every folder is read (tests/CMakeLists.txt writes
them): each target of the repository, its folder, its sources, its link line and what it
passes on to those that link it. Nothing here names a layer or a link.

includes: a file of a layer's folder names in its includes ("render/pagesurface.h") only its
own folder and the layers its library's target_link_libraries line names itself, PUBLIC or
PRIVATE; a layer that another one passes on does not count, so every layer a folder uses is on
its own line. A test, fuzz or benchmark program's sources (and the headers of its folders
they include) name only the layers it links and those they pass on (PUBLIC, INTERFACE), as
CMake makes them visible to it: a test of the window reads the layers under the window.

picture: the block in the README's "How it is laid out" draws each layer with the layers its
link line names and the Qt module it links, and every layer links only layers drawn below it.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"')
CONDITION = re.compile(r'^[ \t]*#[ \t]*(ifdef|ifndef|if|elif|else|endif)\b[ \t]*(.*)')
DEFINED = re.compile(r'^(!?)[ \t]*defined[ \t]*\(?[ \t]*(\w+)[ \t]*\)?[ \t]*$')
QT_NAMES = {"Qt6::Core": "Qt Core", "Qt6::Gui": "Qt Gui", "Qt6::Widgets": "Widgets"}


class Target:
    def __init__(self, line):
        name, kind, folder, sources, links, passed, definitions = (line.split("\t") + [""] * 7)[:7]
        self.name = name
        self.kind = kind
        self.folder = Path(folder)
        self.sources = [s for s in sources.split(";") if s and not s.startswith("$<")]
        self.links = [s for s in links.split(";") if s]
        # A static library's PRIVATE links reach those linking it only as $<LINK_ONLY:...>,
        # for the linker: no header of theirs is visible.
        self.passed = [s for s in passed.split(";") if s and not s.startswith("$<")]
        # The macros its sources are compiled with (NAME or NAME=value), for the includes
        # under #ifdef.
        self.defined = {d.split("=", 1)[0] for d in definitions.split(";") if d and not d.startswith("$<")}


def read_facts(path):
    targets = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        if line.strip():
            target = Target(line)
            targets[target.name] = target
    return targets


def layers_of(targets, root):
    """Each layer's folder name and its library: zanomi_<folder>, built from <root>/<folder>."""
    layers = {}
    for target in targets.values():
        folder = target.folder.name
        if target.name == "zanomi_" + folder and target.folder == root / folder:
            layers[folder] = target
    return layers


def layer_names(items, layers):
    return {item[len("zanomi_"):] for item in items if item.startswith("zanomi_") and item[len("zanomi_"):] in layers}


def visible_to(target, targets):
    """The targets whose headers CMake makes visible to <target>: what it links, and what
    those pass on, on and on."""
    seen = set()
    todo = list(target.links)
    while todo:
        name = todo.pop()
        if name in seen or name not in targets:
            continue
        seen.add(name)
        todo.extend(targets[name].passed)
    return seen


def includes_of(path, defined=None):
    """(line number, include) for every quoted include of <path>. Given the macros defined,
    an include under #ifdef, #ifndef or #if defined(...) counts only where the compiler reads
    it; under any other #if it counts."""
    stack = []  # per open conditional: True, False, or None where the condition is not known
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        condition = CONDITION.match(line) if defined is not None else None
        if condition:
            word, rest = condition.group(1), condition.group(2).split("//")[0].strip()
            if word in ("ifdef", "ifndef"):
                stack.append((rest in defined) == (word == "ifdef"))
            elif word == "if":
                known = DEFINED.match(rest)
                stack.append(None if not known else (known.group(2) in defined) != bool(known.group(1)))
            elif word == "elif" and stack:
                stack[-1] = None
            elif word == "else" and stack and stack[-1] is not None:
                stack[-1] = not stack[-1]
            elif word == "endif" and stack:
                stack.pop()
            continue
        include = INCLUDE.match(line)
        if include and False not in stack:
            yield number, include.group(1)


def included_layers(path, layers, search, seen, defined):
    """(file, line, include) for every include naming a layer, in <path> and in the headers of
    the repository it includes without a layer (searched in its own folder, then <search>)."""
    if path in seen or not path.is_file():
        return
    seen.add(path)
    for line, include in includes_of(path, defined):
        head = include.split("/", 1)[0]
        if "/" in include and head in layers:
            yield path, line, include
        elif "/" not in include:
            for folder in [path.parent] + search:
                if (folder / include).is_file():
                    yield from included_layers(folder / include, layers, search, seen, defined)
                    break


def check_includes(targets, root):
    layers = layers_of(targets, root)
    faults = []
    for folder, library in sorted(layers.items()):
        allowed = {folder} | layer_names(library.links, layers)
        for path in sorted((root / folder).glob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for line, include in includes_of(path):
                head = include.split("/", 1)[0]
                if "/" in include and head in layers and head not in allowed:
                    faults.append(f"{path.relative_to(root)}:{line}: includes {include}, but the link line of "
                                  f"{library.name} ({folder}/CMakeLists.txt) names only "
                                  f"{', '.join(sorted(allowed - {folder})) or 'no layer'}")
    def own_code_elsewhere(target):
        # A layer's own sources compiled once more (each file alone, tests/support): the layer's
        # rule above holds them already.
        # (What the build generates, such as compiled-in resources, is no one's code here.)
        paths = [Path(s) if Path(s).is_absolute() else target.folder / s for s in target.sources]
        written = [p for p in paths if p.is_relative_to(root) and p.relative_to(root).parts[0] in
                   set(layers) | {"tests", "fuzz", "bench"}]
        return bool(written) and all(any(p.is_relative_to(root / layer) for layer in layers) for p in written)

    programs = [t for t in targets.values()
                if (t.folder.is_relative_to(root / "tests") or t.folder.is_relative_to(root / "fuzz")
                    or t.folder.is_relative_to(root / "bench")) and not own_code_elsewhere(t)]
    search = [root / "tests" / "support"]
    for program in sorted(programs, key=lambda t: t.name):
        allowed = layer_names(visible_to(program, targets), layers)
        seen = set()
        for source in program.sources:
            path = Path(source) if Path(source).is_absolute() else program.folder / source
            for file, line, include in included_layers(path, layers, search, seen, program.defined):
                if include.split("/", 1)[0] not in allowed:
                    faults.append(f"{file.relative_to(root)}:{line}: includes {include}, but {program.name} "
                                  f"({program.folder.relative_to(root)}/CMakeLists.txt) links only "
                                  f"{', '.join(sorted(allowed)) or 'no layer'}")
    # A fault found twice (a header read by a program through two sources) is told once.
    return list(dict.fromkeys(faults))


def read_picture(readme):
    """{folder: (layers drawn beside its arrow, the modules in its last column)}, top first."""
    text = readme.read_text(encoding="utf-8")
    section = text.split("## How it is laid out", 1)[1]
    block = section.split("```", 2)[1]
    picture = {}
    current = None
    arrow = None
    for line in block.splitlines()[1:]:
        start = re.match(r"^ (\w+)/\s", line)
        if start:
            current = start.group(1)
            arrow = line.index("->")
            columns = re.split(r"\s{2,}", line[arrow + 2:].strip(), maxsplit=1)
            modules = {m.strip() for m in columns[1].split(",")} if len(columns) > 1 else set()
            picture[current] = ([columns[0]], modules)
        elif current and line.strip():
            picture[current][0].append(re.split(r"\s{2,}", line[arrow + 2:].strip(), maxsplit=1)[0])
    result = {}
    for folder, (parts, modules) in picture.items():
        drawn = ",".join(parts)
        links = set() if drawn.strip() == "(Qt only)" else {p.strip() for p in drawn.split(",") if p.strip()}
        # "CUPS*": loaded at run time, linked by nothing (the footnote under the picture).
        result[folder] = (links, {m for m in modules if not m.endswith("*")})
    return result


def check_picture(targets, root):
    layers = layers_of(targets, root)
    picture = read_picture(root / "README.md")
    faults = []
    for folder in sorted(set(layers) - set(picture)):
        faults.append(f"README.md: the picture leaves out {folder}/ (zanomi_{folder})")
    for folder in sorted(set(picture) - set(layers)):
        faults.append(f"README.md: the picture draws {folder}/, which is no library of the build")
    order = list(picture)
    for folder in order:
        if folder not in layers:
            continue
        links = layer_names(layers[folder].links, layers)
        drawn, modules = picture[folder]
        if drawn != links:
            faults.append(f"README.md: the picture draws {folder}/ -> {', '.join(sorted(drawn)) or '(Qt only)'}, "
                          f"but its link line names {', '.join(sorted(links)) or 'no layer'}")
        qt = {QT_NAMES[item] for item in layers[folder].links if item in QT_NAMES}
        if modules != qt:
            faults.append(f"README.md: the picture gives {folder}/ {', '.join(sorted(modules))}, "
                          f"but its link line names {', '.join(sorted(qt))}")
        above = set(order[:order.index(folder) + 1])
        for link in sorted(links & above):
            faults.append(f"{folder}/CMakeLists.txt: {folder} links {link}, which the README's picture draws "
                          f"{'as itself' if link == folder else 'above it'}: dependencies point down")
    return faults


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("includes", "picture"):
        print(__doc__, file=sys.stderr)
        return 2
    targets = read_facts(sys.argv[2])
    root = Path(sys.argv[3]).resolve()
    if not layers_of(targets, root):
        print(f"no layer among the targets of {sys.argv[2]}", file=sys.stderr)
        return 2
    faults = check_includes(targets, root) if sys.argv[1] == "includes" else check_picture(targets, root)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
