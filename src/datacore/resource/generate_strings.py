"""Turns the string tables of resources/strings/ into C++.

    generate_strings.py OUTPUT_FOLDER AREA_FILE...

Writes strings/<area>.h with the constants of each area, and datacore/resource/StringEntries.inc with all texts. A file
whose content is unchanged is not touched, so that only the users of an edited area are recompiled.
"""

import collections
import json
import pathlib
import re
import sys

Entry = collections.namedtuple("Entry", "table id name variants place")

QUOTED = r'"(?:[^"\\]|\\.)*"'
LINE = re.compile(rf"(\d+)\s+(\d+)\s+(-|k\w+)((?:\s+{QUOTED})+)\s*(?:#.*)?")


def read_area(path):
    entries = []
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        place = f"{path}:{number}"
        match = LINE.fullmatch(line)
        if not match:
            sys.exit(f'{place}: error: expected TABLE ID NAME "text"')
        try:
            variants = [json.loads(text) for text in re.findall(QUOTED, match[4])]
        except ValueError as problem:
            sys.exit(f"{place}: error: {problem}")
        entries.append(Entry(int(match[1]), int(match[2]), None if match[3] == "-" else match[3], variants, place))
    return entries


def duplicates(entries):
    seen = {}
    for entry in entries:
        for label in filter(None, (f"string {entry.id} of table {entry.table}", entry.name)):
            if label in seen:
                yield f"{entry.place}: error: {label} is already defined at {seen[label]}"
            seen.setdefault(label, entry.place)


def literal(text):
    escaped = "".join(c if " " <= c <= "~" and c not in '"\\?' else
                      f"\\{ord(c):03o}" if ord(c) < 0xA0 else f"\\U{ord(c):08X}" for c in text)
    return f'u"{escaped}"'


def header(path, entries):
    constants = "".join(f"inline constexpr ResourceId {e.name}{{{e.table}, {e.id}}};\n" for e in entries if e.name)
    return (f"// Generated from resources/strings/{path.name}.\n#pragma once\n\n"
            '#include "datacore/resource/DBResource.h"\n\n'
            f"namespace Zelto::StringId {{\n\n{constants}\n}}  // namespace Zelto::StringId\n")


def rows(entries):
    return "".join(f"{{{e.table}, {e.id}, {variant}, {literal(text)}}},\n"
                   for e in sorted(entries, key=lambda e: (e.table, e.id))
                   for variant, text in enumerate(e.variants, 1))


def write_if_changed(path, content):
    if not path.exists() or path.read_text(encoding="utf-8") != content:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(content, encoding="utf-8")


def main():
    output, *paths = map(pathlib.Path, sys.argv[1:])
    areas = {path: read_area(path) for path in paths}
    entries = [entry for area in areas.values() for entry in area]
    if problems := list(duplicates(entries)):
        sys.exit("\n".join(problems))
    for path, area in areas.items():
        write_if_changed(output / "strings" / f"{path.stem}.h", header(path, area))
    write_if_changed(output / "datacore/resource/StringEntries.inc", rows(entries))


if __name__ == "__main__":
    main()
