#!/usr/bin/env python3
"""Lists the classes and structs the project defines: name, file, line.

Usage: list-classes.py [ROOT] [--name NAME ...]
ROOT is the source tree (the repository by default). Only definitions are
listed (a body or a base list follows the name), not declarations. Output is
one "name<TAB>file<TAB>line" per definition, files relative to ROOT, sorted by
file and line; with --name only those names, and the exit status is 1 when one
of them is defined nowhere.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.cxx')
SKIPPED_DIRS = {'.git', 'build'}

# class|struct, an optional export macro in capitals, the (possibly qualified)
# name, optional "final", then a base list or the body. "enum class" is left out
# by the look-behind; template heads need nothing: the keyword follows them.
DEFINITION = re.compile(
    r'(?<![\w])(?<!enum )(?<!enum  )(class|struct)\s+'
    r'(?:[A-Z][A-Z0-9_]*\s+)?'
    r'((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s*'
    r'(?:final\s*)?'
    r'(?=:(?!:)|\{)')
# Comments and literals become blanks of the same length, so positions and
# line numbers stay; a class named in a comment or a string is not a definition.
MASKED = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def blank(match):
    return re.sub(r'[^\n]', ' ', match.group(0))


def definitions(text):
    code = MASKED.sub(blank, text)
    for m in DEFINITION.finditer(code):
        yield m.group(2), code.count('\n', 0, m.start()) + 1


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith('build'))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def main(argv):
    parser = argparse.ArgumentParser(description='List the classes the project defines.')
    parser.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    parser.add_argument('--name', action='append', default=[], help='list only this class (repeatable)')
    args = parser.parse_args(argv)
    args.root = os.path.normpath(args.root)
    if not os.path.isdir(args.root):
        print(f'list-classes: {args.root} is not a folder; give the source tree to list', file=sys.stderr)
        return 2

    wanted = set(args.name)
    found = set()
    for path in source_files(args.root):
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        rel = os.path.relpath(path, args.root)
        for name, line in definitions(text):
            if wanted and name.split('::')[-1] not in wanted and name not in wanted:
                continue
            found.add(name.split('::')[-1])
            found.add(name)
            print(f'{name}\t{rel}\t{line}')
    missing = sorted(wanted - found)
    for name in missing:
        print(f'list-classes: {name} is defined nowhere under {args.root}', file=sys.stderr)
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
