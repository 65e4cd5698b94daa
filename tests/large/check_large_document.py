#!/usr/bin/env python3
"""A document of a little over 2 GiB, generated here and fed to the program
on its standard input (nothing is written to disk but the reports): its
stream size, elements, lines and indentation must equal the generator's own
counts, and no number in the HTML report, the JSON figures or the text dump
may be negative.

  check_large_document.py --quarvel PATH [--bytes N]

PATH is the program with its log on (the text dump goes to logfile.log in
the working directory).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time

HEAD = "<root>\n"
TAIL = "</root>\n"
# One element with a one-byte text, then a line of blanks: 128 bytes, of
# which 120 are blank text between the elements.
BLOCK = "<a>x</a>" + " " * 119 + "\n"
NEGATIVE = re.compile(r"(?<![A-Za-z0-9])-[0-9]")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quarvel", required=True)
    parser.add_argument("--bytes", type=int, default=(1 << 31) + (64 << 20))
    args = parser.parse_args()

    blocks = (args.bytes - len(HEAD) - len(TAIL) + len(BLOCK) - 1) // len(BLOCK)
    expected = {
        "size": len(HEAD) + blocks * len(BLOCK) + len(TAIL),
        "elements": 1 + blocks,
        "lines": 1 + HEAD.count("\n") + blocks * BLOCK.count("\n") + TAIL.count("\n"),
        "indentation": 1 + blocks * (len(BLOCK) - len("<a>x</a>")),
    }
    failures = []
    with tempfile.TemporaryDirectory() as work:
        started = time.monotonic()
        errors = open(work + "/stderr.txt", "w+b")
        program = subprocess.Popen([os.path.abspath(args.quarvel), "--json", "-o", work, "-"], cwd=work,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=errors)
        run = (BLOCK * 8192).encode()
        program.stdin.write(HEAD.encode())
        written = 0
        while written + 8192 <= blocks:
            program.stdin.write(run)
            written += 8192
        program.stdin.write((BLOCK * (blocks - written)).encode())
        program.stdin.write(TAIL.encode())
        program.stdin.close()
        status = program.wait()
        errors.seek(0)
        stderr = errors.read().decode(errors="replace")
        errors.close()
        elapsed = time.monotonic() - started
        if status != 0:
            print("exit status %d: %s" % (status, stderr), file=sys.stderr)
            return 1

        with open(work + "/stdin.stats.json", encoding="utf-8") as f:
            figures = json.load(f)
        stream = figures["stream"]
        actual = {
            "size": stream["size"],
            "elements": stream["elements"],
            "lines": stream["lines"],
            "indentation": figures["spacing"]["indentation"],
        }
        for key, value in expected.items():
            if actual[key] != value:
                failures.append("%s: %s, the generator wrote %s" % (key, actual[key], value))

        with open(work + "/stdin.stats.html", encoding="iso-8859-1") as f:
            report = f.read()
        with open(work + "/logfile.log", encoding="iso-8859-1") as f:
            dump = f.read()
        with open(work + "/stdin.stats.json", encoding="utf-8") as f:
            document = f.read()
        shown = {
            "report stream size": (r">Stream Size</td><td[^>]*>(\d+) bytes<", report, expected["size"]),
            "report lines": (r">Nb total lines</td><td[^>]*>(\d+)<", report, expected["lines"]),
            "report elements": (r">Nb total elements</td><td[^>]*>(\d+)<", report, expected["elements"]),
            "dump stream size": (r"\nStream size : (\d+) bytes \(full\)\n", dump, expected["size"]),
            "dump lines": (r"\nNb total lines : (\d+)\n", dump, expected["lines"]),
            "dump elements": (r"\nNb total elements : (\d+)\n", dump, expected["elements"]),
            "dump indentation": (r"\nIndentation size : (\d+) bytes", dump, expected["indentation"]),
        }
        for what, (pattern, where, value) in shown.items():
            found = re.search(pattern, where)
            if found is None or int(found.group(1)) != value:
                failures.append("%s: %s, the generator wrote %d" % (what, found and found.group(1), value))
        for what, text in (("report", report), ("dump", dump), ("JSON figures", document)):
            for match in NEGATIVE.finditer(text):
                failures.append("%s: negative number near %r" % (what, text[max(0, match.start() - 60):match.end() + 20]))

    for failure in failures:
        print(failure, file=sys.stderr)
    print("%d bytes, %d elements, %d lines in %.1f s" % (expected["size"], expected["elements"], expected["lines"],
                                                         elapsed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
