#!/usr/bin/env python3
"""Rewrites #include "..." paths after files moved between the folders of src/.

  rewrite_includes.py [--git-mv] [--sort] [paths...]

MOVES maps each old path (rooted at src/) to its new one. Every source file under
src/, tests/, bench/, fuzz/ and tools/ (or the paths given) gets its includes of an
old path replaced by the new one; in a file it changed, each run of adjacent
#include "..." lines is put back in alphabetical order. --sort orders the runs of
every file it reads, changed or not. With --git-mv the files that still sit at an old
path are first moved with git mv (so history follows). Running it again changes
nothing; run it after a rebase brings files that still include the old paths.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))

CORE_FROM_APP = ['apperror', 'base64', 'controls', 'debuglog', 'emulmain', 'errors',
                 'folders', 'prompter', 'settings', 'text8bit', 'timinglog', 'ui', 'vb']
STATE_BLOCKS = ['commandbar', 'commands', 'dashboard', 'hostdb', 'interaction', 'link',
                'lookups', 'render', 'screen', 'shell', 'terminal']

MOVES = {}
for name in CORE_FROM_APP:
    for ext in ('.h', '.cpp'):
        MOVES[f'app/{name}{ext}'] = f'core/{name}{ext}'
MOVES['app/appstate.h'] = 'core/state/appstate.h'
for folder in STATE_BLOCKS:
    MOVES[f'{folder}/{folder}state.h'] = f'core/state/{folder}state.h'

# Headers split by the move: a file that uses what moved out gets its new header beside
# the old one (the timing log's pane left core/timinglog.h for shell/sqllogpane.h).
SPLITS = [(re.compile(r'SqlLogPane|\bsqllog\b'), 'core/timinglog.h', 'shell/sqllogpane.h')]

INCLUDE = re.compile(r'^(\s*#\s*include\s+")([^"]+)(")', re.M)
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc', '.h.in')


def git_mv():
    for old, new in sorted(MOVES.items()):
        src = os.path.join(ROOT, 'src', old)
        dst = os.path.join(ROOT, 'src', new)
        if os.path.exists(src) and not os.path.exists(dst):
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            subprocess.run(['git', 'mv', src, dst], cwd=ROOT, check=True)


def sort_runs(text):
    out, run = [], []
    for line in text.split('\n'):
        if line.startswith('#include "'):
            run.append(line)
            continue
        out.extend(sorted(run))
        run = []
        out.append(line)
    out.extend(sorted(run))
    return '\n'.join(out)


def rewrite(path, always_sort=False):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    new = INCLUDE.sub(lambda m: m.group(1) + MOVES.get(m.group(2), m.group(2)) + m.group(3), text)
    for used, old, added in SPLITS:
        if (used.search(new) and f'#include "{old}"' in new and f'#include "{added}"' not in new
                and not path.replace(os.sep, '/').endswith(('src/' + added, 'src/' + added[:-2] + '.cpp'))):
            new = new.replace(f'#include "{old}"', f'#include "{old}"\n#include "{added}"', 1)
    if new != text or always_sort:
        new = sort_runs(new)
    if new != text:
        with open(path, 'w', encoding='utf-8') as f:
            f.write(new)
        return True
    return False


def files(paths):
    for p in paths:
        if os.path.isfile(p):
            yield p
            continue
        for dirpath, dirs, names in os.walk(p):
            dirs[:] = [d for d in dirs if d not in ('build', '.git', 'corpus', 'regressions')]
            for n in names:
                if n.endswith(SOURCE_EXT):
                    yield os.path.join(dirpath, n)


def main(argv):
    if '--git-mv' in argv:
        git_mv()
    always_sort = '--sort' in argv
    argv = [a for a in argv if a not in ('--git-mv', '--sort')]
    paths = argv or [os.path.join(ROOT, d) for d in ('src', 'tests', 'bench', 'fuzz', 'tools')]
    changed = [p for p in files(paths) if rewrite(p, always_sort)]
    for p in changed:
        print(os.path.relpath(p, ROOT))
    print(f'{len(changed)} file(s) rewritten', file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
