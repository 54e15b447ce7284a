#!/usr/bin/env python3
"""Sums the JUnit reports of the test layers into one line: "N passed, M failed[, K skipped]".

    test_totals.py <layer>=<report.xml> ...

A layer whose report is missing or unreadable counts as one failure. Exits 1 when anything failed.
"""
import sys
import xml.etree.ElementTree as ET


def count(path):
    passed = failed = skipped = 0
    for case in ET.parse(path).iter("testcase"):
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.find("skipped") is not None or case.get("status") == "notrun":
            skipped += 1
        else:
            passed += 1
    return passed, failed, skipped


def main(args):
    totals = [0, 0, 0]
    for arg in args:
        layer, _, path = arg.partition("=")
        try:
            numbers = count(path)
        except (OSError, ET.ParseError) as e:
            print(f"{layer}: no report ({e})")
            numbers = (0, 1, 0)
        print(f"{layer}: {numbers[0]} passed, {numbers[1]} failed, {numbers[2]} skipped")
        totals = [a + b for a, b in zip(totals, numbers)]
    line = f"{totals[0]} passed, {totals[1]} failed"
    if totals[2]:
        line += f", {totals[2]} skipped"
    print(line)
    return 1 if totals[1] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
