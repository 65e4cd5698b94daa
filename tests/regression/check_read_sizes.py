#!/usr/bin/env python3
"""No output depends on the size of the pieces an input is read in.

Runs a log-enabled quarvel, with --json, over every case of the regression
guard (check_outputs.py) and over a few hundred generated documents (broken
ones among them: cut short, with a stray byte, a mismatched tag), each at
the read sizes 1024, 4096 and 65536 (QUARVEL_TEST_READ_SIZE, which only the
log-enabled test program reads). The generated documents run once as one
batch (no analysis threads, the index and the corpus view) and one by one
(each input with its threads). Every report, dump, JSON file, index, corpus
output and the exit status with standard error must be byte-identical at
every size.

  check_read_sizes.py --quarvel PATH [--documents N] [--seed S]
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_outputs  # noqa: E402

READ_SIZES = (1024, 4096, 65536)
OUTPUT_ENDINGS = (".stats.html", ".stats.json", ".log", ".rnc", "quarvel-index.html", "quarvel-index.json",
                  "quarvel-corpus.html", "quarvel-corpus.json")


def run(quarvel, inputs, directory_run, size):
    """Runs one quarvel over copies of the inputs; {output name: bytes}."""
    with tempfile.TemporaryDirectory(prefix="quarvel-read-sizes-") as work:
        target = os.path.join(work, "in") if directory_run else work
        os.makedirs(target, exist_ok=True)
        for path in inputs:
            shutil.copyfile(path, os.path.join(target, os.path.basename(path)))
        arguments = ["--json", "-d", "in"] if directory_run else ["--json", os.path.basename(inputs[0])]
        environment = dict(os.environ, QUARVEL_TEST_READ_SIZE=str(size))
        done = subprocess.run([quarvel] + arguments, cwd=work, env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE)
        outputs = {"status": b"exit %d\n%s%s" % (done.returncode, done.stdout, done.stderr)}
        for folder in (work, target):
            for name in sorted(os.listdir(folder)):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and name.endswith(OUTPUT_ENDINGS):
                    with open(path, "rb") as f:
                        outputs[name] = check_outputs.masked(name, f.read())
        return outputs


WORDS = ("alpha", "beta", "12", "3.5", "2002-07-27", "http://example.org/x", "caf\u00e9", "\u20ac5", "x", "Tom")


def text(rng):
    """A text with blanks where chunk boundaries can fall: runs of spaces and
    tabs, line ends with indentation, references, non-ASCII letters."""
    parts = []
    for _ in range(rng.randrange(1, 8)):
        choice = rng.random()
        if choice < 0.45:
            parts.append(rng.choice(WORDS))
        elif choice < 0.65:
            parts.append(" " * rng.randrange(1, 6))
        elif choice < 0.8:
            parts.append("\n" + " " * rng.randrange(0, 9))
        elif choice < 0.9:
            parts.append(rng.choice(("&amp;", "&lt;", "&#32;", "&#10;", "&#x20AC;", "&gt;", "\t", "\r\n")))
        else:
            parts.append("long " * rng.randrange(50, 900))
    return "".join(parts)


def attributes(rng, names):
    out = []
    for name in rng.sample(names, rng.randrange(0, min(4, len(names)) + 1)):
        out.append("%s%s%s=%s\"%s\"" % (" " * rng.choice((1, 1, 2, 3)), name, " " * rng.choice((0, 0, 1, 2)),
                                         " " * rng.choice((0, 0, 2)), rng.choice(WORDS + ("a  b", "v" * 300))))
    return "".join(out)


def element(rng, depth, names, out, budget):
    name = rng.choice(names)
    indent = "\n" + "  " * depth
    out.append("%s<%s%s%s" % (indent, name, attributes(rng, names), " " * rng.choice((0, 0, 0, 1, 3))))
    if depth > 6 or rng.random() < 0.3 or budget[0] <= 0:
        out.append("/>")
        return
    out.append(">")
    for _ in range(rng.randrange(0, 6)):
        budget[0] -= 1
        choice = rng.random()
        if choice < 0.45:
            element(rng, depth + 1, names, out, budget)
        elif choice < 0.8:
            out.append(text(rng).replace("<", "&lt;"))
        elif choice < 0.87:
            out.append("<![CDATA[%s]]>" % text(rng).replace("]]>", ""))
        elif choice < 0.93:
            out.append("<!--  %s  -->" % text(rng).replace("--", ""))
        else:
            out.append("<?pi  %s?>" % rng.choice(WORDS))
    out.append("%s</%s  >" % (indent if rng.random() < 0.7 else "", name))


def document(rng, index):
    names = ["e%d" % rng.randrange(40) for _ in range(rng.randrange(1, 30))] + ["p:q", "xmlns:p"]
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n' if rng.random() < 0.8 else ""]
    if rng.random() < 0.2:
        out.append("<!DOCTYPE r [ <!ENTITY e \"entity  text\"> ]>\n")
    out.append('<r xmlns:p="urn:p">')
    budget = [rng.choice((5, 40, 300, 3000))]
    while budget[0] > 0:
        element(rng, 1, names, out, budget)
        budget[0] -= 1
    out.append("\n</r>\n")
    data = "".join(out).encode("utf-8")
    # Every fifth document is broken somewhere: cut short, a stray byte, a
    # mismatched end tag or a stray "<".
    if index % 5 == 4 and len(data) > 10:
        at = rng.randrange(1, len(data))
        kind = rng.randrange(4)
        if kind == 0:
            data = data[:at]
        elif kind == 1:
            data = data[:at] + rng.choice((b"\x00", b"\xff", b"\x01", b"&")) + data[at:]
        elif kind == 2:
            data = data[:at] + b"</zz>" + data[at:]
        else:
            data = data[:at] + b"<" + data[at:]
    return data


def compare(label, results):
    """Names the outputs that differ between the read sizes; the count."""
    failures = 0
    first = results[READ_SIZES[0]]
    for size in READ_SIZES[1:]:
        other = results[size]
        for name in sorted(set(first) | set(other)):
            if first.get(name) != other.get(name):
                detail = ("missing at one size" if name not in first or name not in other else
                          check_outputs.first_difference(first[name], other[name]))
                print("FAIL %s: %s differs at read size %d against %d: %s" % (label, name, size, READ_SIZES[0],
                                                                             detail))
                failures += 1
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quarvel", required=True, help="a quarvel built with its log switched on")
    parser.add_argument("--documents", type=int, default=300, help="generated documents")
    parser.add_argument("--seed", type=int, default=28)
    args = parser.parse_args()
    args.quarvel = os.path.abspath(args.quarvel)
    rng = random.Random(args.seed)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quarvel-read-sizes-inputs-") as work:
        jobs = [(name, inputs, directory_run) for name, inputs, directory_run in check_outputs.cases(work)]
        generated = os.path.join(work, "generated")
        os.makedirs(generated)
        paths = []
        for i in range(args.documents):
            path = os.path.join(generated, "doc%03d.xml" % i)
            with open(path, "wb") as f:
                f.write(document(rng, i))
            paths.append(path)
        jobs.append(("generated batch", paths, True))
        jobs += [("generated " + os.path.basename(p), [p], False) for p in paths]

        def one(job):
            name, inputs, directory_run = job
            return name, {size: run(args.quarvel, inputs, directory_run, size) for size in READ_SIZES}

        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for name, results in pool.map(one, jobs):
                failures += compare(name, results)
    print("%d case(s), %d difference(s)" % (len(jobs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
