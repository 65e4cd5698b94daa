#!/usr/bin/env python3
"""The corpus view against jing and trang and against a corpus written out
by hand.

  - every input merged into the corpus (the examples, the fixtures, and a
    generated corpus of some hundreds of documents mixing optional and
    repeated elements, attributes, value forms, mixed content, child orders,
    names that are keywords or hold '-', '.' or non-ASCII letters, quotes
    in namespace URIs, and namespaces) is valid against quarvel-corpus.rnc,
    in both forms (by element name and by path), and trang converts that
    schema to RELAX NG's XML syntax without an error or a warning; no line
    of it is longer than 100 characters;
  - documents missing a required attribute, holding an element the corpus
    never had, or a value outside a datatype are invalid against it;
  - a small corpus gives the schema and the counts written out below;
  - the same inputs in another order give byte-identical corpus outputs;
  - --merge over the JSON figures of a run gives its outputs, and over two
    halves the index and the corpus view of one run over all of it;
  - a document past --corpus-max-paths is listed, not merged, in the run
    and in the merge of its JSON.

  check_corpus.py --quarvel PATH
"""
import argparse
import glob
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUTPUTS = ("quarvel-corpus.html", "quarvel-corpus.rnc", "quarvel-corpus.json")

HAND_MADE = {
    "a.xml": '<lib version="2"><book id="1" lang="en"><title>A</title><year>1999</year></book>'
             '<book id="2"><title>B</title><note/></book></lib>',
    "b.xml": '<lib version=" 3.5 "><book id="3"><title>C</title><year>2001</year><year>2002</year></book>'
             '<shelf/></lib>',
    "c.xml": '<lib>\n  <book id="x4">\n    <year>2003</year>\n    <title>D</title>\n  </book>\n</lib>\n',
}
HAND_MADE_SCHEMA = """\
# The schema of 3 documents (hand/a.xml, hand/b.xml, hand/c.xml), inferred by quarvel: one pattern
# per element name.

start = lib
lib = element lib {
  attribute version { xsd:decimal }?,
  element book {
    attribute id { xsd:token },
    attribute lang { xsd:NCName }?,
    (element title { xsd:NCName } & element note { empty }? & element year { xsd:integer }*)
  }+,
  element shelf { empty }?
}
"""
# path: (documents, occurrences, fewest per parent, most per parent)
HAND_MADE_COUNTS = {
    "/lib": (3, 3, 1, 1),
    "/lib/@version": (2, 2, 0, 1),
    "/lib/book": (3, 4, 1, 2),
    "/lib/book/@id": (3, 4, 1, 1),
    "/lib/book/@lang": (1, 1, 0, 1),
    "/lib/book/title": (3, 4, 1, 1),
    "/lib/book/year": (3, 4, 0, 2),
    "/lib/book/note": (1, 1, 0, 1),
    "/lib/shelf": (1, 1, 0, 1),
}
# (name, document, valid against the hand-made corpus's schema)
AGAINST_HAND_MADE = [
    ("new combination", '<lib version="1.0"><book id="9"><year>1</year><title>T</title></book></lib>', True),
    ("missing required attribute", "<lib><book><title>E</title></book></lib>", False),
    ("element never seen", '<lib><book id="5"><title>E</title><isbn/></book></lib>', False),
    ("value outside the datatype", '<lib><book id="5"><title>E</title><year>soon</year></book></lib>', False),
    ("attribute outside the datatype", '<lib version="two"><book id="5"><title>E</title></book></lib>', False),
]

# A corpus that meets every naming rule: one URI under two prefixes and as
# the default namespace, one prefix bound to two URIs, one local name in
# two namespaces with different content, a default namespace declared on
# some documents only, quotes and a backslash in a namespace URI, keyword,
# '-', '.' and non-ASCII names, and a value list.
NAMESPACED = {
    "n1.xml": '<r xmlns="urn:a" xmlns:b="urn:b" status="open"><x k="1"/><b:x><b:y/></b:x></r>',
    "n2.xml": '<a:r xmlns:a="urn:a" xmlns:bb="urn:b" status="paid"><a:x k="2"/><bb:x><bb:y/></bb:x></a:r>',
    "n3.xml": '<r xmlns="urn:a" status="shipped"><x k="3" xmlns:p="urn:p1" p:q="1"/></r>',
    "n4.xml": '<r xmlns="urn:a" xmlns:p="urn:p2" status="open"><x k="4" p:q="2"/></r>',
    "n5.xml": '<r xmlns="urn:a" status="paid"><x k="5"/></r>',
    "n6.xml": '<r xmlns="urn:a" status="shipped" xmlns:q=\'urn:q&quot;x&apos;y\\z\'><x k="6"/><q:z/></r>',
    "n7.xml": '<r xmlns="urn:a" status="open"><x k="7"/><element><text/></element></r>',
    "n8.xml": '<r xmlns="urn:a" status="paid"><x k="8"/><a-b.c \u00e9t\u00e9="1"/></r>',
    "n9.xml": '<r xmlns="urn:a" status="shipped"><x k="9"/></r>',
    "s1.xml": '<s><t/></s>',
    "s2.xml": '<s xmlns="urn:s"><t/></s>',
}
# (name, document, valid against the schema of NAMESPACED by element name)
AGAINST_NAMESPACED = [
    ("a new combination", '<r xmlns="urn:a" xmlns:p="urn:p2" status="paid"><x k="10" p:q="3"/><element><text/>'
                          '</element><q:z xmlns:q=\'urn:q"x&apos;y\\z\'/></r>', True),
    ("a document without the default namespace", '<s><t/></s>', True),
    ("two same-named elements with their content swapped",
     '<r xmlns="urn:a" xmlns:b="urn:b" status="open"><x><b:y/></x><b:x k="1"/></r>', False),
    ("a missing required attribute", '<r xmlns="urn:a" status="open"><x/></r>', False),
    ("a value outside the value list", '<r xmlns="urn:a" status="lost"><x k="1"/></r>', False),
    ("an element never seen", '<r xmlns="urn:a" status="open"><x k="1"/><never/></r>', False),
    ("an element in another namespace", '<r xmlns="urn:a" status="open"><x xmlns="urn:c" k="1"/></r>', False),
]


class Failure(Exception):
    pass


def quarvel_run(quarvel, arguments, cwd):
    done = subprocess.run([quarvel] + arguments, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode not in (0, 1):
        raise Failure("quarvel %s exited with %d: %s" % (" ".join(arguments), done.returncode, done.stderr.decode()))
    return done


def jing(schema, documents):
    """{document: error text} for the documents jing finds invalid."""
    done = subprocess.run(["jing", "-c", schema] + documents, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    errors = {}
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        for document in [schema] + documents:
            if line.startswith(document + ":"):
                errors.setdefault(document, []).append(line)
    if done.returncode != 0 and not errors:
        raise Failure("jing failed: " + done.stdout.decode("utf-8", "replace"))
    return errors


def trang(schema):
    """Fails unless trang converts the schema without a word."""
    with tempfile.TemporaryDirectory(prefix="quarvel-trang-") as scratch:
        done = subprocess.run(["trang", "-I", "rnc", "-O", "rng", schema, os.path.join(scratch, "schema.rng")],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    said = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0 or said.strip():
        raise Failure("trang on %s: exit %d: %s" % (schema, done.returncode, said))


def check_lines(schema):
    """No line longer than 100 characters, but one that holds a single name."""
    with open(schema, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if len(line) > 100 and len(line.split()) > 3:
                raise Failure("%s:%d: %d characters: %s" % (schema, number, len(line), line[:120]))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def generated_corpus(count, seed=22):
    """Documents of one made-up vocabulary: each field may be left out,
    repeated, reordered or typed differently, so that the corpus meets every
    rule of the schema."""
    rng = random.Random(seed)
    forms = {
        "integer": lambda: str(rng.randint(-99, 99999)),
        "decimal": lambda: "%d.%02d" % (rng.randint(0, 999), rng.randint(0, 99)),
        "double": lambda: rng.choice(["1e3", "-2.5E-2", "INF", "NaN", "7", "0.5"]),
        "date": lambda: "20%02d-%02d-%02d" % (rng.randint(0, 30), rng.randint(1, 12), rng.randint(1, 28)),
        "dateTime": lambda: "2024-02-29T%02d:%02d:%02dZ" % (rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)),
        "time": lambda: "%02d:%02d:%02d.5+01:00" % (rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)),
        "uri": lambda: rng.choice(["https://example.org/a?b=c#d", "urn:isbn:0451450523", "mailto:a@b.c"]),
        "loose": lambda: rng.choice(["10:30", "2024-13-01", "12 ", "", "x y", "1,5", "caf\u00e9"]),
    }
    documents = []
    for n in range(count):
        atom = rng.random() < 0.3
        ns = ' xmlns="http://www.w3.org/2005/Atom"' if atom else ""
        root = "feed" if atom else "records"
        parts = ['<%s%s xmlns:x="urn:x"%s>' % (root, ns, ' x:rev="%d"' % n if rng.random() < 0.5 else "")]
        for _ in range(rng.randint(0, 4)):
            fields = []
            for name, form in (("id", "integer"), ("price", "decimal"), ("ratio", "double"), ("day", "date"),
                               ("at", "dateTime"), ("clock", "time"), ("link", "uri"), ("note", "loose")):
                if rng.random() < 0.8:
                    for _ in range(rng.choice([1, 1, 1, 2])):
                        fields.append("<%s>%s</%s>" % (name, forms[form](), name))
            if atom and rng.random() < 0.1:
                rng.shuffle(fields)
            if rng.random() < 0.3:
                fields.append("<x:tag>%s</x:tag>" % forms["uri"]())
            if rng.random() < 0.3:
                fields.append("<para>Some <em>mixed</em> text<br/> and more</para>")
            attributes = ' kind="%s"' % rng.choice(["a", "b"])
            if rng.random() < 0.5:
                attributes += ' seq="%s"' % forms["integer"]()
            if rng.random() < 0.2:
                attributes += ' empty=""'
            parts.append("<item%s>%s</item>" % (attributes, "".join(fields)))
        if rng.random() < 0.1:
            parts.append("<!-- a comment --><?pi data?><![CDATA[ ]]>")
        if n % 50 == 7:
            # More distinct children than their order is kept for: the
            # element's attributes and declarations still count.
            children = "".join("<f%d/>" % k for k in rng.sample(range(80), 70))
            parts.append('<bag xmlns:w="urn:w" size="%d">%s<w:f/></bag>' % (n, children))
        parts.append("</%s>" % root)
        documents.append("".join(parts))
    return documents


def check_valid(quarvel, inputs, work, label, options=()):
    """Every input merged into the corpus is valid against its schema, which
    trang converts."""
    out = os.path.join(work, "out-" + label + "".join(options))
    os.makedirs(out)
    quarvel_run(quarvel, ["--json=only", "-o", out] + list(options) + inputs, work)
    with open(os.path.join(out, "quarvel-index.json"), encoding="utf-8") as f:
        index = json.load(f)
    merged = [inputs[i] for i, row in enumerate(index["inputs"]) if row["status"] == "analysed"]
    if len(merged) < len(inputs) // 2:
        raise Failure("%s: only %d of %d inputs merged" % (label, len(merged), len(inputs)))
    schema = os.path.join(out, "quarvel-corpus.rnc")
    trang(schema)
    check_lines(schema)
    errors = jing(schema, [os.path.join(work, m) for m in merged])
    # A document with an undeclared prefix is no namespace-well-formed XML:
    # a namespace-aware validator cannot read it, whatever the schema.
    # (The corpus lists such a document without merging it.)
    unreadable = [d for d, lines in errors.items() if any("is not bound" in line for line in lines)]
    for document in unreadable:
        print("note %s: not namespace-well-formed, not validated" % os.path.relpath(document, work))
        del errors[document]
    if errors:
        raise Failure("%s: %d inputs invalid against their corpus schema, e.g. %s" % (
            label, len(errors), next(iter(errors.values()))[:3]))
    print("ok   %s%s: %d inputs valid against quarvel-corpus.rnc, which trang converts" % (
        label, " " + " ".join(options) if options else "", len(merged) - len(unreadable)))

    # --merge takes back everything the run wrote and gives its outputs.
    names = ("quarvel-index.json", "quarvel-corpus.json", "quarvel-corpus.rnc")
    before = [read(os.path.join(out, name)) for name in names]
    done = quarvel_run(quarvel, ["--merge", "-o", out] + list(options) + [out], work)
    if done.returncode != 0:
        raise Failure("%s: --merge: exit %d: %s" % (label, done.returncode, done.stderr.decode()))
    for name, text in zip(names, before):
        if read(os.path.join(out, name)) != text:
            raise Failure("%s: --merge over the run: %s differs from the run's" % (label, name))
    print("ok   %s: --merge over the run gives its outputs" % label)


def check_against(schema, cases, work, label):
    """Each (name, document, valid) of `cases` is valid, or not, against the schema."""
    documents = []
    for n, (name, text, _) in enumerate(cases):
        path = os.path.join(work, "against-%s-%d.xml" % (label, n))
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        documents.append(path)
    errors = jing(schema, documents)
    for (name, _, valid), path in zip(cases, documents):
        if valid == (path in errors):
            raise Failure("%s: %s against\n%s" % (name, "invalid" if valid else "valid", read(schema).decode("utf-8")))
        print("ok   %s: %s" % (name, "valid" if valid else "invalid"))


def check_hand_made(quarvel, work):
    folder = os.path.join(work, "hand")
    os.makedirs(folder)
    for name, text in HAND_MADE.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    out = os.path.join(work, "out-hand")
    os.makedirs(out)
    quarvel_run(quarvel, ["--json", "-o", out, "hand/a.xml", "hand/b.xml", "hand/c.xml"], work)
    schema = read(os.path.join(out, "quarvel-corpus.rnc")).decode("utf-8")
    if schema != HAND_MADE_SCHEMA:
        raise Failure("hand-made corpus: schema\n%s\nwanted\n%s" % (schema, HAND_MADE_SCHEMA))
    with open(os.path.join(out, "quarvel-corpus.json"), encoding="utf-8") as f:
        tree = json.load(f)["tree"]["nodes"]
    paths, counts = [], {}
    for node in tree:
        parent = paths[node["parent"]] if node["parent"] is not None else ""
        paths.append(parent + ("/@" if node["type"] == "attribute" else "/") + node["name"])
        counts[paths[-1]] = (node["documents"], node["occurrences"], node["minPerParent"], node["maxPerParent"])
    if counts != HAND_MADE_COUNTS:
        raise Failure("hand-made corpus: counts %s, wanted %s" % (counts, HAND_MADE_COUNTS))
    print("ok   hand-made corpus: schema and counts")

    check_against(os.path.join(out, "quarvel-corpus.rnc"), AGAINST_HAND_MADE, work, "hand")

    # Another order gives the same corpus, byte for byte.
    again = os.path.join(work, "out-hand-again")
    os.makedirs(again)
    quarvel_run(quarvel, ["--json", "-o", again, "hand/c.xml", "hand/a.xml", "hand/b.xml"], work)
    for name in OUTPUTS:
        if read(os.path.join(out, name)) != read(os.path.join(again, name)):
            raise Failure("hand-made corpus: %s depends on the order of the inputs" % name)
    print("ok   hand-made corpus: the same outputs in another order")


def check_namespaced(quarvel, work):
    folder = os.path.join(work, "ns")
    os.makedirs(folder)
    names = []
    for name, text in NAMESPACED.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
        names.append(os.path.join("ns", name))
    for options in ((), ("--schema=paths",)):
        check_valid(quarvel, names, work, "names and namespaces", options)
    check_against(os.path.join(work, "out-names and namespaces", "quarvel-corpus.rnc"), AGAINST_NAMESPACED, work,
                  "ns")


def check_order_and_merge(quarvel, inputs, work):
    whole = os.path.join(work, "whole")
    os.makedirs(whole)
    quarvel_run(quarvel, ["--json", "-o", whole] + inputs, work)

    shuffled = list(inputs)
    random.Random(5).shuffle(shuffled)
    other = os.path.join(work, "shuffled")
    os.makedirs(other)
    quarvel_run(quarvel, ["--json", "-o", other] + shuffled, work)
    for name in OUTPUTS:
        if read(os.path.join(whole, name)) != read(os.path.join(other, name)):
            raise Failure("generated corpus: %s depends on the order of the inputs" % name)
    print("ok   generated corpus: the same outputs in another order")

    # Two runs into one directory, as two machines writing to a shared one,
    # then the merge over it; and the halves in directories of their own.
    split = os.path.join(work, "split")
    os.makedirs(split)
    half = len(inputs) // 2
    quarvel_run(quarvel, ["--json", "-o", split] + inputs[:half], work)
    quarvel_run(quarvel, ["--json", "-o", split] + inputs[half:], work)
    done = quarvel_run(quarvel, ["--merge", "-o", split, split], work)
    if done.returncode != 0:
        raise Failure("--merge: exit %d: %s" % (done.returncode, done.stderr.decode()))
    for name in OUTPUTS + ("quarvel-index.html", "quarvel-index.json"):
        if read(os.path.join(whole, name)) != read(os.path.join(split, name)):
            raise Failure("--merge over two halves: %s differs from one run" % name)
    print("ok   --merge over two halves: the index and the corpus view of one run")

    parts = os.path.join(work, "parts")
    for n, chunk in enumerate((inputs[:half], inputs[half:])):
        os.makedirs(os.path.join(parts, str(n)))
        quarvel_run(quarvel, ["--json=only", "-o", os.path.join(parts, str(n))] + chunk, work)
    merged = os.path.join(work, "merged")
    os.makedirs(merged)
    quarvel_run(quarvel, ["--merge", "-o", merged, os.path.join(parts, "1"), os.path.join(parts, "0")], work)
    for name in OUTPUTS:
        if read(os.path.join(whole, name)) != read(os.path.join(merged, name)):
            raise Failure("--merge over two directories: %s differs from one run" % name)
    print("ok   --merge over two directories: the corpus view of one run")

    # Figures of an older layout are refused by name, the others merged.
    old = sorted(f for f in os.listdir(os.path.join(parts, "0")) if f.endswith(".stats.json"))[0]
    path = os.path.join(parts, "0", old)
    with open(path, encoding="utf-8") as f:
        figures = json.load(f)
    figures["version"] = 1
    with open(path, "w", encoding="utf-8") as f:
        json.dump(figures, f)
    again = os.path.join(work, "merged-old")
    os.makedirs(again)
    done = quarvel_run(quarvel, ["--merge", "-o", again, parts], work)
    wanted = "quarvel: %s: written by an older quarvel: run it again with --json\n" % path
    if done.returncode != 1 or done.stderr.decode() != wanted:
        raise Failure("--merge over a version 1 file: exit %d, %r" % (done.returncode, done.stderr.decode()))
    print("ok   --merge refuses the figures of an older layout by name")


def check_path_cap(quarvel, work):
    """--corpus-max-paths: a document with more distinct paths is listed with
    the reason, its JSON carries no corpus facts but that reason, and a
    merge of the JSON gives the same corpus view."""
    folder = os.path.join(work, "capped")
    os.makedirs(folder)
    for name, text in HAND_MADE.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    out = os.path.join(work, "capped-out")
    os.makedirs(out)
    quarvel_run(quarvel, ["--json", "--corpus-max-paths=7", "-o", out, "-d", folder], work)
    reason = "not merged: more than 7 distinct paths"
    with open(os.path.join(out, "quarvel-corpus.json")) as f:
        corpus = json.load(f)
    listed = [(row["input"], row["status"]) for row in corpus["notMerged"]]
    if listed != [(os.path.join(folder, "a.xml"), reason)] or corpus["summary"]["merged"] != 2:
        raise Failure("--corpus-max-paths: listed %r, %d merged" % (listed, corpus["summary"]["merged"]))
    with open(os.path.join(out, "a.stats.json")) as f:
        figures = json.load(f)
    if figures["corpus"] is not None or figures["corpusOmitted"] != reason or figures["status"] != "analysed":
        raise Failure("--corpus-max-paths: the JSON of the listed input has %r" % figures["corpusOmitted"])
    merged = os.path.join(work, "capped-merged")
    os.makedirs(merged)
    quarvel_run(quarvel, ["--merge", "-o", merged, out], work)
    for name in OUTPUTS:
        if read(os.path.join(out, name)) != read(os.path.join(merged, name)):
            raise Failure("--corpus-max-paths: the merge's %s differs from the run's" % name)
    print("ok   --corpus-max-paths: the input listed with its reason, also by --merge")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quarvel", required=True)
    args = parser.parse_args()
    quarvel = os.path.abspath(args.quarvel)
    for tool in ("jing", "trang"):
        if shutil.which(tool) is None:
            print("FAIL: %s is not installed (scripts/install-deps test installs it)" % tool)
            return 1
    with tempfile.TemporaryDirectory(prefix="quarvel-corpus-") as work:
        try:
            fixtures = sorted(glob.glob(os.path.join(TOP, "examples", "*.xml")) +
                              glob.glob(os.path.join(TOP, "tests", "fixtures", "**", "*.xml"), recursive=True))
            os.makedirs(os.path.join(work, "fixtures"))
            names = []
            for n, path in enumerate(fixtures):
                name = os.path.join("fixtures", "%03d-%s" % (n, os.path.basename(path)))
                shutil.copyfile(path, os.path.join(work, name))
                names.append(name)
            for options in ((), ("--schema=paths",)):
                check_valid(quarvel, names, work, "examples and fixtures", options)

            os.makedirs(os.path.join(work, "gen"))
            generated = []
            for n, text in enumerate(generated_corpus(300)):
                name = os.path.join("gen", "doc-%03d.xml" % n)
                with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                    f.write(text)
                generated.append(name)
            with open(os.path.join(work, "gen", "doc-broken.xml"), "w") as f:
                f.write("<records><item></records>")
            generated.append(os.path.join("gen", "doc-broken.xml"))
            for options in ((), ("--schema=paths",)):
                check_valid(quarvel, generated, work, "generated corpus", options)

            check_hand_made(quarvel, work)
            check_path_cap(quarvel, work)
            check_namespaced(quarvel, work)
            check_order_and_merge(quarvel, generated, work)
        except Failure as failure:
            print("FAIL " + str(failure))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
