#!/usr/bin/env python3
"""Runs Debian's validator for a desktop file and fails on any error it reports; its warnings
are printed. AppStream metadata is validated with the check of its addresses on: an image or
page that cannot be fetched fails too (offline every address fails, so the metadata names none
it cannot stand behind). Usage: validate.py desktop FILE | validate.py metainfo FILE"""
import subprocess
import sys

kind, path = sys.argv[1:]
if kind == "desktop":
    result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    report = result.stdout + result.stderr
    failed = result.returncode != 0 or "error:" in report
else:
    result = subprocess.run(["appstreamcli", "validate", "--pedantic", path],
                            capture_output=True, text=True, timeout=100)
    report = result.stdout + result.stderr
    issues = [line.strip() for line in report.splitlines() if line.strip()[:2] in ("E:", "W:")]
    tags = [issue.split()[2] for issue in issues if len(issue.split()) > 2]
    # appstreamcli ends with status 3 for warnings too; errors fail here, and the warnings of an
    # address that does not answer ("screenshot-image-not-found", "url-not-reachable").
    failed = (any(line.startswith("E:") for line in issues)
              or any(tag.endswith(("-not-found", "-not-reachable")) for tag in tags)
              or (result.returncode != 0 and "Validation failed: " not in report)
              or ("errors:" in report))
print(report or f"{path}: no issues")
sys.exit(1 if failed else 0)
