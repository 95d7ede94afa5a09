#!/usr/bin/env python3
"""Include arrows between the folders of src/ and the layering rule.

Reads every #include "..." under src/ (paths are rooted at src/), counts the
arrows from one folder to another (include lines per folder pair), and flags
the arrows that cross a layer the wrong way:

  core/        includes nothing of src/ outside core/
  platform/    includes only core/ and platform/ (an adapter knows no subsystem)
  subsystems   (shell, hostdb, link, ...) include core/, platform/ and each other
  app/         the composition root: nobody includes app/ except app/ itself

  arrows.py [--src DIR] [--check] [--by-file]

Without --check it prints the table (for the notes). With --check it prints
only the wrong arrows, one include line each, and exits 1 when there is any.
"""
import argparse
import os
import re
import sys
from collections import Counter, defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc')
# Order of the subsystem folders by subsystem number (informational only).
SUBSYSTEM_ORDER = ['shell', 'hostdb', 'link', 'terminal', 'screen', 'render',
                   'commands', 'interaction', 'commandbar', 'dashboard', 'lookups']


def folder_of(path):
    """Top folder of a path rooted at src/ ("link/senddata.h" -> "link")."""
    parts = path.split('/')
    return parts[0] if len(parts) > 1 else ''


def wrong(src, dst):
    """Why the arrow src -> dst breaks the layering rule, or None."""
    if src == dst:
        return None
    if dst == 'app':
        return 'nothing includes app/'
    if src == 'core':
        return 'core/ includes nothing outside itself'
    if src == 'platform' and dst != 'core':
        return 'platform/ includes only core/ and platform/'
    return None


def scan(src_root):
    """Yields (including file, line number, included path) for includes that name src/ files."""
    folders = {d for d in os.listdir(src_root) if os.path.isdir(os.path.join(src_root, d))}
    for dirpath, dirs, files in os.walk(src_root):
        dirs.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_EXT):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, src_root).replace(os.sep, '/')
            with open(full, encoding='utf-8', errors='replace') as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m and folder_of(m.group(1)) in folders:
                        yield rel, n, m.group(1)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--src', default=os.path.join(here, '..', '..', 'src'))
    ap.add_argument('--check', action='store_true', help='list wrong includes; exit 1 if any')
    args = ap.parse_args()
    src_root = os.path.abspath(args.src)

    lines = Counter()          # (from, to) -> include lines
    files = defaultdict(set)   # (from, to) -> including files
    bad = []
    for rel, n, inc in scan(src_root):
        a, b = folder_of(rel), folder_of(inc)
        if a == b:
            continue
        lines[(a, b)] += 1
        files[(a, b)].add(rel)
        why = wrong(a, b)
        if why:
            bad.append((rel, n, inc, why))

    if args.check:
        for rel, n, inc, why in bad:
            print(f'src/{rel}:{n}: includes "{inc}": {why}')
        print(f'{len(bad)} wrong include(s)' if bad else 'layering: no wrong include')
        return 1 if bad else 0

    rank = {f: i for i, f in enumerate(['core', 'platform'] + SUBSYSTEM_ORDER + ['app'])}
    print(f'# include arrows between folders of {src_root}')
    print('# from -> to: include lines (including files)  [WRONG: rule broken]')
    for (a, b) in sorted(lines):
        why = wrong(a, b)
        mark = f'  WRONG: {why}' if why else ''
        print(f'{a:>12} -> {b:<12} {lines[(a, b)]:5d} ({len(files[(a, b)])}){mark}')
    pairs = len(lines)
    wrong_pairs = sum(1 for p in lines if wrong(*p))
    wrong_lines = sum(c for p, c in lines.items() if wrong(*p))
    upward = sum(1 for (a, b) in lines if rank.get(a, 99) < rank.get(b, 99))
    print()
    print(f'folder pairs with arrows: {pairs}')
    print(f'include lines between folders: {sum(lines.values())}')
    print(f'pairs against the layering rule: {wrong_pairs} ({wrong_lines} include lines)')
    print(f'pairs upward by layer and subsystem number (core, platform, shell .. lookups, app; '
          f'informational): {upward}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
