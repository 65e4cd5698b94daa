#!/usr/bin/env python3
"""The README's GNU parallel recipe, run on this machine.

A few dozen documents (one of them broken) are analysed as the recipe does
it, with local jobs instead of ssh hosts and 10 files per process instead of
1,000: each quarvel process writes its reports and JSON into a shard
directory of its own, then `quarvel --merge` reads every shard. The merged
index and corpus view must be those of one run over all the inputs (the
index's links aside, which point into the shards: they must name the same
files and resolve), and every report that of the single run.

  check_parallel_recipe.py --quarvel PATH
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS_OUTPUTS = ("quarvel-corpus.html", "quarvel-corpus.rnc", "quarvel-corpus.json")
FILES_PER_PROCESS = 10


class Failure(Exception):
    pass


def read(path):
    with open(path, "rb") as f:
        return f.read()


def documents():
    """Some forty documents: the examples and generated records of varying shape."""
    docs = {}
    for name in sorted(os.listdir(os.path.join(TOP, "examples"))):
        if name.endswith(".xml"):
            docs[name] = read(os.path.join(TOP, "examples", name))
    for n in range(36):
        items = "".join('<item id="%d"%s><name>n%d</name>%s</item>' % (
            i, ' kind="k%d"' % (i % 3) if (n + i) % 2 else "", i, "<note>x</note>" if i % 4 == n % 4 else "")
            for i in range(1 + n % 7))
        docs["doc-%02d.xml" % n] = ('<?xml version="1.0"?>\n<records version="%d">%s</records>\n' % (n, items)).encode()
    docs["doc-broken.xml"] = b"<records><item></records>"
    return docs


def without_links(index_json):
    """The index rows with each link cut to its file name."""
    index = json.loads(index_json)
    for row in index["inputs"]:
        for key in ("report", "json"):
            if row.get(key) is not None:
                row[key] = os.path.basename(row[key])
    return index


def check(quarvel):
    if shutil.which("parallel") is None:
        raise Failure("GNU parallel is not installed: scripts/install-deps installs it (Debian package parallel)")
    with tempfile.TemporaryDirectory(prefix="quarvel-shards-") as work:
        data = os.path.join(work, "data")
        os.makedirs(data)
        for name, text in documents().items():
            with open(os.path.join(data, name), "wb") as f:
                f.write(text)
        inputs = sorted(os.path.join(data, name) for name in os.listdir(data))

        # One run over everything.
        whole = os.path.join(work, "whole")
        os.makedirs(whole)
        done = subprocess.run([quarvel, "--json", "-o", whole] + inputs, capture_output=True)
        if done.returncode != 1:
            raise Failure("the single run: exit %d (the broken input fails it): %s" % (done.returncode, done.stderr))

        # The recipe: the map step over shard directories, then the reduce step.
        env = dict(os.environ, PATH=os.path.dirname(quarvel) + os.pathsep + os.environ["PATH"], HOME=work)
        recipe = ("find %s -name '*.xml' | sort |\n"
                  "  parallel -j 4 -N %d 'd=%s/out/shard-$(printf %%05d {#}); mkdir -p $d && quarvel --json -o $d {}'"
                  % (data, FILES_PER_PROCESS, work))
        mapped = subprocess.run(["bash", "-c", recipe], capture_output=True, env=env)
        # parallel's status is the number of jobs that failed: the broken input's.
        if mapped.returncode != 1:
            raise Failure("the map step: exit %d: %s" % (mapped.returncode, mapped.stderr.decode()))
        shards = sorted(os.listdir(os.path.join(work, "out")))
        expected = (len(inputs) + FILES_PER_PROCESS - 1) // FILES_PER_PROCESS
        if len(shards) != expected:
            raise Failure("%d shard directories, expected %d: %s" % (len(shards), expected, shards))
        merged = os.path.join(work, "all")
        reduced = subprocess.run(["bash", "-c", "mkdir -p %s && quarvel --merge -o %s %s/out" % (merged, merged, work)],
                                 capture_output=True, env=env)
        if reduced.returncode != 0:
            raise Failure("the reduce step: exit %d: %s" % (reduced.returncode, reduced.stderr.decode()))

        for name in CORPUS_OUTPUTS:
            if read(os.path.join(whole, name)) != read(os.path.join(merged, name)):
                raise Failure("%s of the merged shards differs from the single run's" % name)
        if without_links(read(os.path.join(whole, "quarvel-index.json"))) != without_links(
                read(os.path.join(merged, "quarvel-index.json"))):
            raise Failure("quarvel-index.json of the merged shards differs from the single run's")
        page = read(os.path.join(merged, "quarvel-index.html")).decode()
        links = re.findall(r'href="([^"#]+)"', page)
        if len(links) < len(inputs):
            raise Failure("the merged index links %d reports for %d inputs" % (len(links), len(inputs)))
        for link in links:
            if not os.path.exists(os.path.join(merged, link.replace("%20", " "))):
                raise Failure("the merged index links %s, which does not exist" % link)
        # A link and its text, cut to the file name.
        flat = re.sub(r'(href="|>)[^"<>]*/([^"<>/]*\.stats\.(?:html|json))', r"\1\2", page)
        if flat != read(os.path.join(whole, "quarvel-index.html")).decode():
            raise Failure("quarvel-index.html of the merged shards differs from the single run's (links aside)")

        # Every report of a shard is the single run's, byte for byte.
        reports = 0
        for shard in shards:
            folder = os.path.join(work, "out", shard)
            for name in os.listdir(folder):
                if name.endswith(".stats.html"):
                    reports += 1
                    if read(os.path.join(folder, name)) != read(os.path.join(whole, name)):
                        raise Failure("%s/%s differs from the single run's report" % (shard, name))
        if reports != len(inputs):
            raise Failure("%d reports in the shards for %d inputs" % (reports, len(inputs)))
        print("ok   %d inputs in %d shards, merged: the index and corpus view of one run" % (len(inputs), len(shards)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quarvel", required=True)
    args = parser.parse_args()
    try:
        check(os.path.abspath(args.quarvel))
    except Failure as failure:
        print("FAIL " + str(failure))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
