#!/usr/bin/env python3
"""The JSON files against their schema and against the reports.

Runs quarvel --json on the examples and the report fixtures (each alone and
as one directory batch) and on a few edge documents, validates every JSON
file written against docs/quarvel-stats.schema.json, and checks that every
figure of each NAME.stats.json is the one its NAME.stats.html shows, and
that the index rows are the inputs' own figures; validates the index of an
interrupted run too.

  check_json.py --quarvel PATH

Fails when python3-jsonschema is not installed, as any test whose tool is
missing does.
"""
import argparse
import glob
import html
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    import jsonschema
except ImportError:
    print("FAIL: python3-jsonschema is not installed: scripts/install-deps installs it (Debian package "
          "python3-jsonschema)", file=sys.stderr)
    sys.exit(1)

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCHEMA = os.path.join(TOP, "docs", "quarvel-stats.schema.json")

EDGE_DOCUMENTS = {
    "empty.xml": b"",
    "root-alone.xml": b"<r/>",
    "cut-short.xml": b"<a><b>text</b>",
    "no-attributes.xml": b"<a><b/><b/></a>",
    "latin.xml": '<?xml version="1.0" encoding="ISO-8859-1"?><r><v>caf\u00e9</v><v>caf\u00e9</v><v>x</v></r>'
    .encode("latin-1"),
    "wide.xml": '<\u540d\u524d \u5c5e="\u5024"><v>\u041f\u0440\u0438\u0432\u0435\u0442</v>'
                '<v>\u041f\u0440\u0438\u0432\u0435\u0442</v><v>\u041c\u0438\u0440</v></\u540d\u524d>'.encode("utf-8"),
    "prefixed.xml": b'<p:r xmlns:p="urn:p" xmlns:q="urn:q"><q:i q:a="1"/><q:i/></p:r>',
}
# Inputs that give not one byte: neither a report nor JSON.
NOTHING_READ = {"empty.xml"}

ROW = re.compile(r'<tr><td><a href="javascript:showhelper\(\'(\w+)\'\)" title="[^"]*" class="link">\?</a></td>'
                 r'<td [^>]*>(.*?)</td><td [^>]*>(.*?)</td><td [^>]*>(.*?)</td><td [^>]*>(.*?)</td></tr>')
CHART = re.compile(r'var tabdata=(?:new Array\(1\);tabdata\[0\]=(\d+);|new Array\(([^)]*)\);)'
                   r'var tabtips=new Array\(([^)]*)\);')
DUMP = re.compile(r'class="dump"><tr><td><pre>(.*?)</pre>', re.S)
SPACE = "&nbsp;"


class Mismatch(Exception):
    pass


def f2(x):
    return "%.2f" % x


def expect(what, shown, wanted):
    if shown != wanted:
        raise Mismatch("%s: the report shows %r, the JSON gives %r" % (what, shown, wanted))


def share_comment(share, form="(%s%%)"):
    return SPACE if share is None else form % f2(share)


def check_report(page, data):
    """Every figure of the report against the JSON."""
    rows = ROW.findall(page)
    by_id = {}
    for help_id, _, label, value, comment in rows:
        by_id.setdefault(help_id, []).append((label, value, comment))

    def row(help_id, index=0):
        if help_id not in by_id or len(by_id[help_id]) <= index:
            raise Mismatch("no row %s" % help_id)
        return by_id[help_id][index]

    def value(help_id, wanted, comment=None):
        _, shown, shown_comment = row(help_id)
        expect(help_id, shown, wanted)
        if comment is not None:
            expect(help_id + " comment", shown_comment, comment)

    na = "N/A"
    s = data["stream"]
    value("_StreamSize", "%d bytes" % s["size"], SPACE if s["full"] else "(portion only)")
    value("_NbTotalLines", str(s["lines"]))
    value("_NbTotalElements", str(s["elements"]))
    value("_NbTotalAttributes", str(s["attributes"]))
    value("_NbTotalComments", str(s["comments"]), share_comment(s["commentShare"], "(%s%% of overall stream size)"))
    value("_NbTotalCDATASections", str(s["cdataSections"]),
          share_comment(s["cdataShare"], "(%s%% of overall stream size)"))
    value("_NbTotalPInstructions", str(s["processingInstructions"]))
    value("_NbTotalNamespaces", str(s["namespaces"]))

    p = data["pattern"]
    value("_DistinctPatterns", str(p["distinct"]))
    value("_PatternOccurences", str(p["occurrences"]))
    value("_PatternHeight", "%d lines" % p["height"])
    value("_PatternSize", "%d bytes" % p["size"])
    value("_PatternFlattenSize", "%d bytes" % p["flattenSize"], share_comment(p["flattenSaving"], "(%s%% less)"))
    value("_PatternGain", na if p["gain"] is None else f2(p["gain"]) + "%")
    dump = DUMP.search(page).group(1)
    expect("structure dump", dump, "".join("%s%s\n" % (" " * indent, line.replace("<", "&lt;").replace(">", "&gt;"))
                                           for indent, line in p["dump"]))

    d = data["depth"]
    value("_DepthMax", str(d["max"]))
    value("_DepthMean", f2(d["mean"]))
    value("_DepthStdDev", f2(d["stdDev"]))
    levels = by_id.get("_DepthElement", [])
    expect("depth rows", len(levels), len(d["levels"]))
    listings = iter(by_id.get("_DepthElementListing", []))
    for (label, shown, comment), level in zip(levels, d["levels"]):
        expect(label, label, "Total elements at depth %d" % level["level"])
        expect(label, shown, "%d / %d" % (level["elements"], s["elements"]))
        expect(label + " comment", comment, share_comment(level["share"]))
        if level["listed"]:
            expect(label + " listing", next(listings)[0],
                   SPACE * 2 + "".join("&lt;%s&gt; " % n for n in level["listed"]))

    n = data["naming"]
    value("_NamingMin", "%d bytes" % n["min"])
    value("_NamingMax", "%d bytes" % n["max"])
    value("_NamingMean", f2(n["mean"]) + " bytes")
    value("_NamingStdDev", f2(n["stdDev"]))
    lengths = by_id.get("_NamingElement", [])
    expect("name length rows", len(lengths), len(n["lengths"]))
    listings = iter(by_id.get("_NamingElementListing", []))
    for (label, shown, comment), length in zip(lengths, n["lengths"]):
        expect(label, label, "Occurences of nodenames %d-byte sized" % length["length"])
        expect(label, shown, "%d times" % length["names"])
        expect(label + " comment", comment,
               SPACE if length["share"] is None else "(%d bytes, %s%%)" % (length["bytes"], f2(length["share"])))
        if length["listed"]:
            expect(label + " listing", next(listings)[0],
                   SPACE * 2 + "(" + ", ".join(x for x in length["listed"]) + ")")
    value("_NamingTotalSize", "%d bytes" % n["totalSize"])
    value("_NamingGain", na if n["gain"] is None else f2(n["gain"]) + "%",
          SPACE if n["gain"] is None else "(new structure size is %d bytes)" % n["reducedSize"])

    charts = CHART.findall(page)
    expect("chart calls", len(charts), 2)
    for (single, values, tips), chart in zip(charts, (d["chart"], n["chart"])):
        shown = [int(single)] if single else [int(v) for v in values.split(",") if v]
        expect(chart["title"] + " values", shown, chart["values"])
        expect(chart["title"] + " labels", [t.strip('"') for t in tips.split(",") if t], chart["labels"])
        expect(chart["title"] + " caption", "<p class='m1'>%s</p>" % chart["title"] in page, True)

    a = data["attributes"]
    value("_AttributesMin", na if a["min"] is None else str(a["min"]))
    value("_AttributesMax", str(a["max"]))
    value("_AttributesMean", f2(a["mean"]))
    value("_AttributesStdDev", f2(a["stdDev"]))
    value("_AttributesDisorder", f2(a["disorder"]) + "%")

    ns = data["namespaces"]
    value("_NamespacesRatio", na if ns["ratio"] is None else f2(ns["ratio"]) + "%")
    value("_NamespacesList", na if not ns["prefixes"] else
          SPACE * 2 + ", ".join(x + ":" for x in ns["prefixes"]))

    c = data["content"]
    value("_ContentMin", na if c["min"] is None else "%d bytes" % c["min"])
    value("_ContentMax", "%d bytes" % c["max"])
    value("_ContentMean", f2(c["mean"]) + " bytes")
    value("_ContentEmptyElement", na if c["emptyElementShare"] is None else "%d / %d" % (c["emptyElements"], s["elements"]),
          share_comment(c["emptyElementShare"]))
    value("_ContentEmptyAttribute",
          na if c["emptyAttributeShare"] is None else "%d / %d" % (c["emptyAttributes"], s["attributes"]),
          share_comment(c["emptyAttributeShare"]))
    value("_ContentMultipleParts", f2(c["multipleParts"]) + "%", c["multiplePartsVerdict"] or SPACE)

    r = data["correlation"]
    value("_ContentDuplicationMax", f2(r["duplicationMax"]) + "%")
    value("_ContentDuplicationMean", f2(r["duplicationMean"]) + "%", r["verdict"])
    value("_ContentDuplicationStdDev", f2(r["duplicationStdDev"]))
    if r["duplicationMax"] > 30:
        shown = row("_ContentDuplication")[1]
        expect("_ContentDuplication", shown,
               SPACE if r["topmost"] is None else '"%s"' % html.escape(r["topmost"], quote=True).replace("&#x27;", "'"))
    else:
        expect("_ContentDuplication row", "_ContentDuplication" in by_id, False)

    sp = data["spacing"]
    value("_ContentSpacingIndentation", "%d bytes" % sp["indentation"],
          share_comment(sp["indentationShare"], "(%s%% of overall stream size)"))
    if sp["indentationGain"] is None:
        expect("_ContentSpacingIndentationGain row", "_ContentSpacingIndentationGain" in by_id, False)
    else:
        value("_ContentSpacingIndentationGain", f2(sp["indentationGain"]) + "%")
    value("_ContentSpacingWhites",
          SPACE + ("%d bytes" % sp["attributeSpacing"] if sp["attributeSpacingSignificant"] else "not significant"))


def check_index(index, folder):
    """The rows of an index are the inputs' own figures; the totals add them up."""
    for row in index["inputs"]:
        if row["json"] is None:
            # Only an input that gave not one byte goes without its files.
            if os.path.basename(row["input"]) not in NOTHING_READ:
                raise Mismatch("%s: the index has no JSON for it" % row["input"])
            expect("index row %s report" % row["input"], row["report"], None)
            expect("index row %s status" % row["input"], row["status"].startswith("failed: "), True)
            continue
        with open(os.path.join(folder, row["json"]), encoding="utf-8") as f:
            data = json.load(f)
        if row["report"] is not None and not os.path.isfile(os.path.join(folder, row["report"])):
            raise Mismatch("%s: the index links to a missing report" % row["input"])
        for key, wanted in (("input", data["input"]), ("status", data["status"]),
                            ("streamSize", data["stream"]["size"]), ("elements", data["stream"]["elements"]),
                            ("attributes", data["stream"]["attributes"]), ("depthMax", data["depth"]["max"]),
                            ("patterns", data["pattern"]["distinct"]), ("namingGain", data["naming"]["gain"]),
                            ("cumulatedGain", data["gain"]["percent"]),
                            ("cumulatedSavedBytes", 0 if data["gain"]["percent"] is None else data["gain"]["bytes"])):
            expect("index row %s %s" % (row["input"], key), row[key], wanted)
    totals = index["totals"]
    for key in ("streamSize", "elements", "attributes", "patterns"):
        expect("index total " + key, totals[key], sum(row[key] for row in index["inputs"]))
    expect("index total depthMax", totals["depthMax"], max([row["depthMax"] for row in index["inputs"]] or [0]))


def check_corpus(corpus, folder):
    """The corpus merges the inputs analysed in full: its element occurrences
    are theirs added up, path by path."""
    with open(os.path.join(folder, "quarvel-index.json"), encoding="utf-8") as f:
        index = json.load(f)
    # An input analysed in full whose names break the namespace rules is
    # listed, not merged.
    faulty = set()
    for row in index["inputs"]:
        if row["status"] == "analysed" and row.get("json"):
            with open(os.path.join(folder, row["json"]), encoding="utf-8") as f:
                figures = json.load(f)
            if figures["corpusOmitted"] is not None:
                faulty.add(row["input"])
    merged = [row for row in index["inputs"] if row["status"] == "analysed" and row["input"] not in faulty]
    expect("corpus merged", corpus["summary"]["merged"], len(merged))
    expect("corpus not merged", sorted(e["input"] for e in corpus["notMerged"]),
           sorted(row["input"] for row in index["inputs"] if row["status"] != "analysed" or row["input"] in faulty))

    def occurrences(tree):
        paths, found = [], {}
        for node in tree["nodes"]:
            parent = paths[node["parent"]] if node["parent"] is not None else ""
            path = parent + ("/@" if node["type"] == "attribute" else "/") + node["name"]
            paths.append(path)
            found[path] = node["occurrences"]
        return found

    wanted = {}
    for row in merged:
        with open(os.path.join(folder, row["json"]), encoding="utf-8") as f:
            for path, count in occurrences(json.load(f)["corpus"]).items():
                wanted[path] = wanted.get(path, 0) + count
    expect("corpus occurrences", occurrences(corpus["tree"]), wanted)


def run(quarvel, arguments, cwd):
    done = subprocess.run([quarvel, "--json"] + arguments, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode not in (0, 1):
        raise Mismatch("quarvel %s exited with %d: %s" % (" ".join(arguments), done.returncode, done.stderr))


def check_deep_document(quarvel, validator, work):
    """A document nested 200,000 deep: its JSON, written as it is made,
    stays within 20 times the document's size and leaves out its corpus
    facts (more distinct paths than --corpus-max-paths allows)."""
    depth = 200000
    folder = os.path.join(work, "deep")
    os.makedirs(folder)
    with open(os.path.join(folder, "deep.xml"), "w") as f:
        f.write("<a>" * depth + "</a>" * depth)
    done = subprocess.run([quarvel, "--json=only", "deep.xml"], cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    expect("exit status of the deep document", done.returncode, 0)
    path = os.path.join(folder, "deep.stats.json")
    size = os.path.getsize(path)
    if size > 20 * 7 * depth:
        raise Mismatch("deep document: %d bytes of JSON for %d bytes of XML" % (size, 7 * depth))
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    errors = list(validator.iter_errors(data))
    if errors:
        raise Mismatch("deep document: " + errors[0].message)
    expect("deep document's corpus facts", data["corpus"], None)
    expect("deep document's corpus note", data["corpusOmitted"], "not merged: more than 100000 distinct paths")
    expect("deep document's levels", len(data["depth"]["levels"]), depth)


def interrupted_index(quarvel, folder):
    """The index of a run interrupted while its first input (a FIFO) is read."""
    os.makedirs(folder)
    fifo = os.path.join(folder, "a.xml")
    os.mkfifo(fifo)
    for name in ("b.xml", "c.xml"):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write("<r/>")
    child = subprocess.Popen([quarvel, "--json", "-j", "1", "-d", "."], cwd=folder,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(fifo, "w", encoding="utf-8") as writer:
        writer.write("<a>")
        writer.flush()
        time.sleep(0.3)
        child.send_signal(signal.SIGINT)
        if child.wait(timeout=60) != 130:
            raise Mismatch("the interrupted run exited with %d" % child.returncode)
    with open(os.path.join(folder, "quarvel-index.json"), encoding="utf-8") as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quarvel", required=True)
    args = parser.parse_args()
    quarvel = os.path.abspath(args.quarvel)
    with open(SCHEMA, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    inputs = sorted(glob.glob(os.path.join(TOP, "examples", "*.xml")) +
                    glob.glob(os.path.join(TOP, "tests", "fixtures", "report", "*.xml")))
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quarvel-json-") as work:
        batch = os.path.join(work, "batch")
        alone = os.path.join(work, "alone")
        os.makedirs(batch)
        os.makedirs(alone)
        for path in inputs:
            shutil.copyfile(path, os.path.join(batch, os.path.basename(path)))
        for name, data in EDGE_DOCUMENTS.items():
            with open(os.path.join(batch, name), "wb") as f:
                f.write(data)
        for name in sorted(os.listdir(batch)):
            shutil.copyfile(os.path.join(batch, name), os.path.join(alone, name))
            run(quarvel, [name], alone)
        run(quarvel, ["-d", "batch"], work)

        written = sorted(glob.glob(os.path.join(work, "**", "*.json"), recursive=True))
        # One per input alone and in the batch (but those that gave nothing),
        # the batch's index and its corpus.
        if len(written) != 2 * (len(inputs) + len(EDGE_DOCUMENTS) - len(NOTHING_READ)) + 2:
            print("FAIL: %d JSON files written" % len(written))
            failures += 1
        for path in written:
            name = os.path.relpath(path, work)
            with open(path, "rb") as f:
                raw = f.read()
            try:
                data = json.loads(raw.decode("utf-8"))
                errors = sorted(validator.iter_errors(data), key=lambda e: list(e.path))
                if errors:
                    raise Mismatch("; ".join("%s: %s" % ("/".join(map(str, e.path)), e.message) for e in errors[:5]))
                if data["format"] == "quarvel-index":
                    check_index(data, os.path.dirname(path))
                elif data["format"] == "quarvel-corpus":
                    check_corpus(data, os.path.dirname(path))
                else:
                    with open(path[:-len(".stats.json")] + ".stats.html", "rb") as f:
                        check_report(f.read().decode("utf-8"), data)
                print("ok   %s" % name)
            except (Mismatch, ValueError, KeyError, StopIteration) as error:
                print("FAIL %s: %s" % (name, error))
                failures += 1
        # The comparison of the two runs over the same files.
        try:
            compared = os.path.join(work, "diff")
            os.makedirs(compared)
            status = subprocess.run([quarvel, "--diff", "alone", "batch", "-o", "diff", "--json"], cwd=work,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE).returncode
            if status not in (0, 1):
                raise Mismatch("--diff exited with %d" % status)
            with open(os.path.join(compared, "quarvel-diff.json"), encoding="utf-8") as f:
                errors = list(validator.iter_errors(json.load(f)))
            if errors:
                raise Mismatch("; ".join("%s: %s" % ("/".join(map(str, e.path)), e.message) for e in errors[:5]))
            print("ok   diff of the runs alone and in a batch")
        except (Mismatch, ValueError, KeyError) as error:
            print("FAIL diff: %s" % error)
            failures += 1
        try:
            check_deep_document(quarvel, validator, work)
            print("ok   deep document")
        except (Mismatch, ValueError, KeyError) as error:
            print("FAIL deep document: %s" % error)
            failures += 1
        # The index of an interrupted run, with its rows not started.
        try:
            index = interrupted_index(quarvel, os.path.join(work, "interrupted"))
            errors = list(validator.iter_errors(index))
            if errors:
                raise Mismatch("; ".join(e.message for e in errors[:5]))
            expect("interrupted index", index["interrupted"]["text"], "interrupted: 1 of 3 inputs analysed")
            print("ok   interrupted/quarvel-index.json")
        except (Mismatch, ValueError, KeyError, OSError, subprocess.TimeoutExpired) as error:
            print("FAIL interrupted/quarvel-index.json: %s" % error)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
