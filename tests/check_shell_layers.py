#!/usr/bin/env python3
"""Fails when the shell's layers tangle: a feature (shell/page, shell/chrome) that reaches for the
window class, or a circle of includes among the shell's files. A class's header and source count
as one node."""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else "."
shell = os.path.join(root, "PcApp", "shell")
include = re.compile(r'^\s*#\s*include\s*"(shell/[^"]+)\.(?:h|cpp)"', re.M)

edges = {}
window_users = []
for folder, _, files in os.walk(shell):
    for name in files:
        if not name.endswith((".h", ".cpp")):
            continue
        path = os.path.join(folder, name)
        node = os.path.relpath(path, os.path.join(root, "PcApp"))[: -len(name)] + name.rsplit(".", 1)[0]
        with open(path, encoding="utf-8") as source:
            targets = set(include.findall(source.read()))
        if node.startswith(("shell/page/", "shell/chrome/")) and "shell/TFormMain" in targets:
            window_users.append(node)
        edges.setdefault(node, set()).update(t for t in targets if t != node)

# Tarjan's strongly connected components; any of more than one node is a circle.
index, low, stack, on_stack, circles = {}, {}, [], set(), []


def visit(node, counter=[0]):
    index[node] = low[node] = counter[0]
    counter[0] += 1
    stack.append(node)
    on_stack.add(node)
    for target in edges.get(node, ()):
        if target not in edges:
            continue
        if target not in index:
            visit(target)
            low[node] = min(low[node], low[target])
        elif target in on_stack:
            low[node] = min(low[node], index[target])
    if low[node] == index[node]:
        component = []
        while True:
            member = stack.pop()
            on_stack.discard(member)
            component.append(member)
            if member == node:
                break
        if len(component) > 1:
            circles.append(sorted(component))


sys.setrecursionlimit(10000)
for node in sorted(edges):
    if node not in index:
        visit(node)

failed = False
if window_users:
    failed = True
    print("features that include the window's header:")
    for node in sorted(window_users):
        print("  " + node)
for circle in circles:
    failed = True
    print("a circle of includes: " + " <-> ".join(circle))
if failed:
    sys.exit(1)
print("the shell's files form no circle and no feature includes the window")
