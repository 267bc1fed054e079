#!/usr/bin/env python3
"""Prints the memory of one process by mapping group (from /proc/PID/smaps): what its own code,
the Qt libraries, the engine's core library, fonts, heap and anonymous memory each hold.

    python3 bench/smaps_groups.py PID [label]
"""
import os
import re
import sys

GROUPS = [
    ("Qt WebEngine core", re.compile(r"libQt5WebEngineCore")),
    ("Qt WebKit", re.compile(r"libQt5WebKit")),
    ("other Qt libraries", re.compile(r"/libQt5|/qt5/plugins/")),
    ("ICU", re.compile(r"/libicu")),
    ("fonts", re.compile(r"\.(ttf|ttc|otf|pcf)(\.gz)?$", re.I)),
    ("GL and X libraries", re.compile(r"/(libGL|libEGL|libgallium|libLLVM|dri/|libX|libxcb|libdrm)")),
    ("other libraries", re.compile(r"\.so(\.[0-9.]+)?$")),
    ("heap", re.compile(r"^\[heap\]$")),
    ("stacks", re.compile(r"^\[stack")),
    ("shared memory", re.compile(r"^/(dev/shm|memfd:)|^/SYSV")),
]


def group_of(path, executable):
    if not path:
        return "anonymous"
    if path == executable:
        return "the program"
    for name, pattern in GROUPS:
        if pattern.search(path):
            return name
    return "other files" if path.startswith("/") else "other"


def main():
    pid = sys.argv[1]
    label = sys.argv[2] if len(sys.argv) > 2 else pid
    try:
        executable = os.path.realpath(f"/proc/{pid}/exe")
        with open(f"/proc/{pid}/smaps") as f:
            lines = f.read().splitlines()
    except OSError as error:
        print(f"{label}: cannot read /proc/{pid}: {error}")
        return 1
    pss, rss = {}, {}
    group = None
    header = re.compile(r"^[0-9a-f]+-[0-9a-f]+ ")
    for line in lines:
        if header.match(line):
            fields = line.split(None, 5)
            group = group_of(fields[5].strip() if len(fields) > 5 else "", executable)
        elif line.startswith("Pss:"):
            pss[group] = pss.get(group, 0) + int(line.split()[1])
        elif line.startswith("Rss:"):
            rss[group] = rss.get(group, 0) + int(line.split()[1])
    total = sum(pss.values())
    print(f"{label}: PSS {total / 1024:.1f} MiB by mapping group (PSS / RSS, MiB)")
    for name in sorted(pss, key=lambda g: -pss[g]):
        print(f"  {name:<22} {pss[name] / 1024:7.1f} {rss.get(name, 0) / 1024:7.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
