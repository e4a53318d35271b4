#!/usr/bin/env python3
"""Checks the layers of the source tree.

1. A folder of src includes only folders below it, in this order (lowest first):
   help, platform, foundation, programs, maintenance, sysinfo, setup, addressbook, bar,
   and main.cpp at the top. Inside platform, forms/ and linux/ do not include each other.
2. The logic library (its sources are listed in the file given) includes only Qt Core, the
   standard library, other logic files and the platform's QtCore-only headers.

Usage: check_layers.py SRC_DIR LOGIC_SOURCES_FILE QTCORE_INCLUDE_DIR...
"""
import os
import re
import sys

ORDER = ["help", "platform", "foundation", "programs", "maintenance", "sysinfo", "setup",
         "addressbook", "bar"]
# Platform headers that need nothing but QtCore, so plain logic may use them.
CORE_PLATFORM_HEADERS = {"platform/PlatformTypes.h", "platform/ClockService.h",
                         "platform/FileService.h", "platform/MessageService.h",
                         "platform/SystemInfoService.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def rank(path):
    top = path.split("/")[0]
    if top == "main.cpp":
        return len(ORDER)
    return ORDER.index(top) if top in ORDER else None


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return INCLUDE.findall(f.read())


def main():
    src, logic_list, *core_dirs = sys.argv[1:]
    src = os.path.abspath(src)
    errors = []
    files = []
    for root, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                files.append(os.path.relpath(os.path.join(root, name), src))

    for rel in sorted(files):
        own = rank(rel)
        if own is None:
            errors.append(f"{rel}: the folder is not in the layer order of {__file__}")
            continue
        for kind, target in includes(os.path.join(src, rel)):
            if kind != '"' or not os.path.exists(os.path.join(src, target)):
                continue
            other = rank(target)
            if other is None or other > own:
                errors.append(f"{rel} includes {target}, which lies in a folder above it")
            parts, tparts = rel.split("/"), target.split("/")
            if (parts[0] == "platform" and tparts[0] == "platform" and len(parts) > 2
                    and len(tparts) > 2 and parts[1] != tparts[1]):
                errors.append(f"{rel} includes {target}: forms and linux stay apart")

    with open(logic_list) as f:
        logic = {os.path.relpath(line.strip(), src) for line in f if line.strip()}
    for rel in sorted(logic):
        for kind, target in includes(os.path.join(src, rel)):
            if kind == '"':
                if target not in logic and target not in CORE_PLATFORM_HEADERS:
                    errors.append(f"{rel} (logic) includes {target}, which is not logic")
            elif target.startswith("Qt") and "/" in target:
                if not target.startswith("QtCore/"):
                    errors.append(f"{rel} (logic) includes <{target}>: QtCore only")
            elif target.startswith("Q"):
                if not any(os.path.exists(os.path.join(d, target)) for d in core_dirs):
                    errors.append(f"{rel} (logic) includes <{target}>, which is not QtCore")

    for e in errors:
        print(e)
    if errors:
        return 1
    print(f"{len(files)} files in their layers, {len(logic)} of them logic")
    return 0


if __name__ == "__main__":
    sys.exit(main())
