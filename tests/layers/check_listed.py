#!/usr/bin/env python3
"""Every source file of src/ and tests/ is named in a CMakeLists.txt of its folder or a folder
above it, so a file added without being listed (and a test that would silently never run) is
caught. Usage: check_listed.py PROJECT_DIR"""
import os
import sys


def main():
    project = os.path.abspath(sys.argv[1])
    missing = []
    for top in ("src", "tests"):
        for root, _, names in os.walk(os.path.join(project, top)):
            for name in names:
                if not name.endswith((".cpp", ".c", ".h")):
                    continue
                folder, listed = root, False
                while folder.startswith(os.path.join(project, top)) and not listed:
                    lists = os.path.join(folder, "CMakeLists.txt")
                    if os.path.exists(lists):
                        with open(lists) as f:
                            text = f.read()
                        rel = os.path.relpath(os.path.join(root, name), folder)
                        listed = rel in text or (folder == root and name in text)
                    folder = os.path.dirname(folder)
                if not listed:
                    missing.append(os.path.relpath(os.path.join(root, name), project))
    for m in sorted(missing):
        print(f"{m} is not named in any CMakeLists.txt")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
