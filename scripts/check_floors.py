#!/usr/bin/env python3
"""Checks the house of floors from the sources themselves (docs/architecture.md).

Every `#include "folder/..."` of every source and header is held against the floors each floor may
see, as the top CMakeLists.txt gives them in its qv_floor(... SEES ...) calls (content/ sees what the
image floor sees and itself; tests/, bench/ and fuzz/ may include anything). Then the includes must
form no cycle, neither between files, nor between modules (a header and its source, named alike in
one folder, count as one), nor between folders. Unlike the compiler, this reads every file,
also those the build at hand does not compile (platform/none/ on Linux, the fuzz targets).

Usage: check_floors.py [SOURCE_DIR]. Prints each fault and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
# Beside the floors: folders that see everything, and content/, which links the image floor.
SEE_ALL = {"tests", "bench", "fuzz"}


def floor_sight(root):
    """floor folder -> the set of top folders its files may include, from the qv_floor calls."""
    text = open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read()
    text = re.sub(r"#[^\n]*", "", text)
    sight = {}
    for call in re.finditer(r"qv_floor\(\s*qv_(\w+)\s+SEES\s+([\w\s]+?)\s+(?:SOURCES|HEADERS|LINK)\b", text):
        sight[call.group(1)] = set(call.group(2).split())
    if not sight:
        sys.exit("check_floors: no qv_floor(... SEES ...) call found in CMakeLists.txt")
    for floor, seen in sight.items():
        if floor not in seen:
            sys.exit(f"check_floors: the floor {floor} does not see itself in CMakeLists.txt")
    sight["content"] = sight["image"] | {"content"}
    return sight


def source_files(root):
    for top in sorted(os.listdir(root)):
        folder = os.path.join(root, top)
        if top.startswith(".") or top == "build" or not os.path.isdir(folder):
            continue
        for here, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "build")
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    path = os.path.join(here, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def module_of(path):
    """A header and its source are one module: the path without its ending."""
    return path.rsplit(".", 1)[0]


def find_cycle(graph):
    """One cycle of the directed graph (a list of nodes, first repeated last), or None."""
    state = {}  # 1 on the current path, 2 finished
    for start in sorted(graph):
        if state.get(start):
            continue
        path, stack = [start], [iter(sorted(graph.get(start, ())))]
        state[start] = 1
        while stack:
            step = next(stack[-1], None)
            if step is None:
                state[path.pop()] = 2
                stack.pop()
            elif state.get(step) == 1:
                return path[path.index(step):] + [step]
            elif not state.get(step):
                state[step] = 1
                path.append(step)
                stack.append(iter(sorted(graph.get(step, ()))))
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    sight = floor_sight(root)
    files = list(source_files(root))
    known = set(files)
    faults = []
    file_graph, module_graph, folder_graph = {}, {}, {}
    for path in files:
        top = path.split("/", 1)[0]
        text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            if ".." in target.split("/"):
                faults.append(f"{path}:{line}: includes {target}: name it from the top folder instead")
                continue
            if "/" not in target:
                continue  # a file of the same folder
            if target not in known:
                # Not one of ours: a generated header or a library's own quoted include.
                continue
            target_top = target.split("/", 1)[0]
            if top in sight and target_top not in sight[top]:
                faults.append(f"{path}:{line}: includes {target}, but {top}/ sees only "
                              f"{', '.join(sorted(sight[top]))}")
            elif top not in sight and top not in SEE_ALL:
                faults.append(f"{path}:{line}: {top}/ is neither a floor nor beside them, yet includes {target}")
            file_graph.setdefault(path, set()).add(target)
            if module_of(path) != module_of(target):
                module_graph.setdefault(module_of(path), set()).add(module_of(target))
            here, there = path.rsplit("/", 1)[0], target.rsplit("/", 1)[0]
            if here != there:
                folder_graph.setdefault(here, set()).add(there)
    cycle = find_cycle(file_graph)
    if cycle:
        faults.append("files include each other in a cycle: " + " -> ".join(cycle))
    cycle = find_cycle(module_graph)
    if cycle:
        faults.append("modules include each other in a cycle: " + " -> ".join(cycle))
    cycle = find_cycle(folder_graph)
    if cycle:
        faults.append("folders include each other in a cycle: " + " -> ".join(cycle))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"floors: {len(files)} files, {sum(len(t) for t in file_graph.values())} includes, "
          f"no include from a higher floor, no cycle between files, modules or folders")
    return 0


if __name__ == "__main__":
    sys.exit(main())
