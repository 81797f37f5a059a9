#!/usr/bin/env python3
"""Runs list-classes.py on a tiny tree and checks what it lists."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', 'list-classes.py')
FIXTURE = os.path.join(HERE, 'list-classes-fixture')


def run(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)


class ListClassesTest(unittest.TestCase):
    def test_lists_definitions_only_with_file_and_line(self):
        # Forward declarations, enum classes, template parameters, names in
        # comments and strings, and non-source files are not definitions.
        result = run(FIXTURE)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            'TShape::Extent2\tapp/main.cpp\t5',
            'Local\tapp/main.cpp\t8',
            'TPair\tlib/shapes.h\t9',
            'TShape\tlib/shapes.h\t13',
            'Extent\tlib/shapes.h\t15',
            'TCircle\tlib/shapes.h\t21',
        ])

    def test_named_classes_and_the_missing_ones(self):
        cases = [
            (['--name', 'TCircle'], 0, ['TCircle\tlib/shapes.h\t21'], ''),
            (['--name', 'Extent2'], 0, ['TShape::Extent2\tapp/main.cpp\t5'], ''),
            (['--name', 'TShape', '--name', 'Canvas'], 1, ['TShape\tlib/shapes.h\t13'],
             'Canvas is defined nowhere'),
        ]
        for args, status, lines, error in cases:
            with self.subTest(args=args):
                result = run(FIXTURE, *args)
                self.assertEqual(result.returncode, status)
                self.assertEqual(result.stdout.splitlines(), lines)
                self.assertIn(error, result.stderr)

    def test_a_root_that_is_no_folder_is_refused(self):
        result = run(os.path.join(FIXTURE, 'absent'))
        self.assertEqual(result.returncode, 2)
        self.assertIn('is not a folder', result.stderr)


if __name__ == '__main__':
    unittest.main()
