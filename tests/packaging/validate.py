#!/usr/bin/env python3
"""Runs Debian's validator for a desktop file and fails on any error it reports; its warnings
are printed. Usage: validate.py desktop FILE | validate.py metainfo FILE"""
import subprocess
import sys

kind, path = sys.argv[1:]
if kind == "desktop":
    result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    report = result.stdout + result.stderr
    failed = result.returncode != 0 or "error:" in report
else:
    result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", path],
                            capture_output=True, text=True)
    report = result.stdout + result.stderr
    issues = [line.strip() for line in report.splitlines() if line.strip()[:2] in ("E:", "W:")]
    # appstreamcli ends with status 3 for warnings too; only errors fail here.
    failed = (any(line.startswith("E:") for line in issues)
              or (result.returncode != 0 and "Validation failed: " not in report)
              or ("errors:" in report))
print(report or f"{path}: no issues")
sys.exit(1 if failed else 0)
