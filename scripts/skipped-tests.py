#!/usr/bin/env python3
"""Says how many tests a ctest run skipped, and which, so that no skip hides.

  skipped-tests.py <suite> <junit file>   from ctest --output-junit <file>
  skipped-tests.py --self-test            checks the reading on a made-up run

Two kinds are counted: a ctest entry that did not run (a script's skip code,
a program that was not built), and a GoogleTest test that skipped itself
inside a test program (--gtest_brief prints "<file>:<line>: Skipped", the
reason on the next lines, and "[  SKIPPED ] <n> tests." at the end). Each is
listed with its program, its place in the source and its reason."""
import re
import sys
import xml.etree.ElementTree as ET

SKIP_PLACE = re.compile(r'^(.*):(\d+): Skipped$')
SKIP_COUNT = re.compile(r'^\[  SKIPPED \] (\d+) tests?\.$')


def skips_in_output(text):
    """The skips a brief GoogleTest run printed: (count, [(place, reason)])."""
    lines = (text or '').splitlines()
    found = []
    count = 0
    for i, line in enumerate(lines):
        place = SKIP_PLACE.match(line)
        if place:
            reason = lines[i + 1].strip() if i + 1 < len(lines) else ''
            found.append((f'{place.group(1)}:{place.group(2)}', reason))
        total = SKIP_COUNT.match(line)
        if total:
            count += int(total.group(1))
    # A skip in a suite's set-up skips each of its tests but is printed once.
    return max(count, len(found)), found


def skipped(junit_text):
    """[(program, place, reason)] and the number of tests skipped."""
    root = ET.fromstring(junit_text)
    listed = []
    total = 0
    for case in root.iter('testcase'):
        name = case.get('name', '?')
        if case.get('status') in ('notrun', 'disabled') or case.find('skipped') is not None:
            message = case.find('skipped')
            reason = message.get('message', '') if message is not None else ''
            out = case.find('system-out')
            said = (out.text or '').strip().splitlines() if out is not None else []
            listed.append((name, '', said[-1] if said else reason or 'did not run'))
            total += 1
            continue
        out = case.find('system-out')
        count, found = skips_in_output(out.text if out is not None else '')
        total += count
        listed.extend((name, place, reason) for place, reason in found)
        if count > len(found):
            listed.append((name, '', f'{count - len(found)} more skipped without a place printed'))
    return total, listed


def report(suite, total, listed):
    lines = [f'== {suite} suite: {total} test{"" if total == 1 else "s"} skipped']
    for program, place, reason in listed:
        where = f' {place}' if place else ''
        lines.append(f'   {program}{where}: {reason}')
    return '\n'.join(lines)


SELF_TEST_RUN = '''<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="t" tests="4" failures="0" disabled="0" skipped="1">
  <testcase name="tin" classname="tin" status="run"><system-out>Note: Google Test filter = *
/src/tests/tin/BreaklinesTest.cpp:98: Skipped
the temporary folder&apos;s disk is more than nine tenths full

[==========] 40 tests from 9 test suites ran. (5 ms total)
[  PASSED  ] 39 tests.
[  SKIPPED ] 1 test.
</system-out></testcase>
  <testcase name="x11_smoke" classname="x11_smoke" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/>
    <system-out>smoke: xdotool is not installed</system-out></testcase>
  <testcase name="frame" classname="frame" status="run"><system-out>[==========] 9 tests ran.
[  PASSED  ] 7 tests.
[  SKIPPED ] 2 tests.
</system-out></testcase>
  <testcase name="xml" classname="xml" status="run"><system-out>[  PASSED  ] 12 tests.
</system-out></testcase>
</testsuite>
'''


def self_test():
    total, listed = skipped(SELF_TEST_RUN)
    want = [('tin', '/src/tests/tin/BreaklinesTest.cpp:98', "the temporary folder's disk is more than nine tenths full"),
            ('x11_smoke', '', 'smoke: xdotool is not installed'),
            ('frame', '', '2 more skipped without a place printed')]
    if total != 4 or listed != want:
        print(f'self-test: read {total} skipped: {listed}')
        return 1
    return 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    suite, path = sys.argv[1:]
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            total, listed = skipped(f.read())
    except (OSError, ET.ParseError) as e:
        print(f'== {suite} suite: the skipped tests are not known: {path}: {e}')
        return 1
    print(report(suite, total, listed))
    return 0


if __name__ == '__main__':
    sys.exit(main())
