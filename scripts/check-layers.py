#!/usr/bin/env python3
"""Checks that every project #include follows the layer table of HACKING.md.

The table's rows (| `folder/` | `layer`, `layer`, ... | what it knows |) name each layer and the
layers it links; "all of the above" in the links stands for every layer of the rows before. A file
in a layer's folder may include headers of its own folder and of every layer it links, directly or
through the layers they link. Test folders, named in the table of test folders under it
(| `folder/` | `layer`, ... |), may include what each layer they test may, those layers themselves,
their own folder, tests/common/ and the helpers of those layers' tests (tests/LAYER/); tests/LAYER/ tests LAYER
without a row. tests/common/ holds the fixtures
of every layer's tests, so what it includes is checked in each test that includes it, as part of
that test. A C or C++ file in a folder that neither table names fails the check too: a new layer
needs its row.

Usage: scripts/check-layers.py [TOP]   (TOP: the checkout, by default this script's)
"""

import pathlib
import re
import subprocess
import sys

SOURCE_SUFFIXES = {".c", ".cpp", ".h"}
COMMON = "tests/common"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROW = re.compile(r"^\|\s*`([^`]+)/`\s*\|([^|]*)\|")
NAMED = re.compile(r"`([^`/]+)/?`")


def read_tables(hacking):
    """Returns the layers ({folder: set of folders it links}, in table order) and the test
    folders ({folder: the layers it tests})."""
    layers, tested = {}, {}
    table = None
    for line in hacking.read_text(encoding="utf-8").splitlines():
        header = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if header[:2] == ["layer", "links"]:
            table = layers
            continue
        if header[:2] == ["test folder", "tests"]:
            table = tested
            continue
        if not line.startswith("|"):
            table = None
        row = ROW.match(line)
        if table is None or not row:
            continue
        folder, links = row.group(1), row.group(2)
        named = NAMED.findall(links)
        if table is layers:
            used = set(layers) if "all of the above" in links else set()
            layers[folder] = used | {name for name in named if name != folder}
        else:
            tested[folder] = named
    return layers, tested


def closure(layers, layer):
    """The layer and every layer it uses, directly or through others."""
    seen, todo = set(), [layer]
    while todo:
        name = todo.pop()
        if name not in seen:
            seen.add(name)
            todo.extend(layers.get(name, ()))
    return seen


def allowed_folders(layers, tested, folder):
    """The folders a file in folder may include, or None when no table names folder."""
    if folder in layers:
        return closure(layers, folder)
    tested_layers = tested.get(folder)
    if tested_layers is None and folder.startswith("tests/"):
        tested_layers = [folder[len("tests/"):]]
    if not tested_layers or any(layer not in layers for layer in tested_layers):
        return None
    allowed = {folder, COMMON}
    for layer in tested_layers:
        allowed |= closure(layers, layer) | {f"tests/{layer}"}
    return allowed


def folder_of(path, folders):
    """The longest of folders that holds path."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def project_includes(top, path):
    """(line number, included path) of every #include "dir/..." of path."""
    try:
        text = (top / path).read_text(encoding="utf-8", errors="replace")
    except FileNotFoundError:
        return []
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if match and "/" in match.group(1):
            found.append((number, match.group(1)))
    return found


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    layers, tested = read_tables(top / "HACKING.md")
    if not layers:
        print("check-layers: HACKING.md has no | layer | links | knows | table", file=sys.stderr)
        return 2
    listed = subprocess.run(["git", "-C", str(top), "ls-files", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True, text=True).stdout.split("\n")
    sources = sorted(path for path in listed if pathlib.PurePosixPath(path).suffix in SOURCE_SUFFIXES)
    top_folders = {path.split("/")[0] for path in listed if "/" in path}
    known = set(layers) | set(tested) | {COMMON}
    known |= {folder for path in sources if path.startswith("tests/") for folder in ["/".join(path.split("/")[:2])]}

    faults = []

    def check(path, allowed, folder, chain):
        for number, included in project_includes(top, path):
            if included.split("/")[0] not in top_folders:
                continue  # not a project header: a system one with a folder in its name
            target = folder_of(included, known)
            if target == COMMON:
                # Checked as part of the test that includes it, once on each path to it.
                if included not in chain:
                    check(included, allowed, folder, chain + [f"{path}:{number}"])
                continue
            if target not in allowed:
                names = ", ".join(f"{name}/" for name in sorted(allowed))
                through = f" (included by {' <- '.join(reversed(chain))})" if chain else ""
                faults.append(f'{path}:{number}: includes "{included}"; {folder}/ may include {names}{through}')

    checked = 0
    unnamed = {}
    for path in sources:
        folder = folder_of(path, known)
        if folder == COMMON:
            continue
        allowed = allowed_folders(layers, tested, folder) if folder else None
        if allowed is None:
            unnamed.setdefault(folder or path.split("/")[0], []).append(path)
            continue
        checked += 1
        check(path, allowed, folder, [])
    for folder, paths in sorted(unnamed.items()):
        faults.append(f"{folder}/ ({len(paths)} files, {paths[0]} the first) is in neither table of HACKING.md: "
                      "give it a row")

    for fault in faults:
        print(f"check-layers: {fault}")
    if faults:
        print(f"check-layers: {len(faults)} breaks of HACKING.md's layer table", file=sys.stderr)
        return 1
    print(f"check-layers: {checked} files in {len(layers)} layers and their tests follow HACKING.md's layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
