/*
 * Checks how command lines are parsed and what the whole program makes of them: the inputs it
 * analyses, where reports, JSON, index and log land, what standard error says and the exit status.
 * The first test calls the parser directly; the Program tests run the binary through runQuarvel in
 * a fresh TempDir, against which relative paths resolve. Listings and messages are mostly compared
 * whole, so an extra file or line fails as surely as a missing one. Status 0 goes with success, 1
 * with a failed input or nothing found, 2 with a usage error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/command_line.h"
#include "support/test_support.h"

using testing_support::fileExists;
using testing_support::readFile;
using testing_support::RunSetup;
using testing_support::runQuarvel;
using testing_support::TempDir;

namespace {

// The sources of a line as one text: "op:a.xml dir:data list:l.txt".
std::string sourcesOf(const CommandLine& line) {
  // Indexed by the numeric value of s.kind, so these names must stay in the order of those values;
  // a new kind needs its name here, or the lookup runs past the end.
  static const char* const kinds[] = {"op", "dir", "list"};
  std::string text;
  for (const InputSource& s : line.sources) text += std::string(text.empty() ? "" : " ") + kinds[s.kind] + ":" + s.value;
  return text;
}

// The order matters beyond parsing: inputs are analysed in it, and when two want the same report
// name, the later one gets the "-2".
TEST(CommandLine, SourcesKeepTheirOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string sources;
  };
  // Options may stand before, between or after operands, and a value may follow its option or be
  // joined to it. A lone "-" is an operand, not an option.
  const Case cases[] = {
      {{"a.xml", "b.xml"}, "op:a.xml op:b.xml"},
      {{"b.xml", "-d", "data", "a.xml"}, "op:b.xml dir:data op:a.xml"},
      {{"--directory=one", "-dtwo", "--files-from=l.txt", "-"}, "dir:one dir:two list:l.txt op:-"},
      // The old switch: "d" or "/d" followed by an operand.
      {{"d", "data", "/d", "more"}, "dir:data dir:more"},
      {{"a.xml", "d"}, "op:a.xml op:d"},          // nothing follows: a name
      {{"d", "-v", "x"}, "op:d op:x"},            // an option follows: a name
      {{"/tmp/x.xml"}, "op:/tmp/x.xml"},          // absolute paths are plain operands
      {{"--", "-v", "d", "x"}, "op:-v op:d op:x"},  // after "--" only operands
      {{"-rv", "-j", "1", "-d", "/abs"}, "dir:/abs"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(sourcesOf(parseCommandLine(c.args)), c.sources) << shown;
  }
  // "-rv" is two flags in one argument, and the "." after -o is its value, not an input.
  CommandLine flags = parseCommandLine({"-rv", "-o", ".", "x"});
  EXPECT_TRUE(flags.recursive);
  EXPECT_TRUE(flags.verbose);
  EXPECT_EQ(flags.outputDirectory, ".");
  EXPECT_TRUE(parseCommandLine({"-h"}).help);
  EXPECT_TRUE(parseCommandLine({"--version"}).version);
  EXPECT_EQ(parseCommandLine({"a.xml"}).json, JsonOutput::kNone);
  // The value of --json is optional and comes only after "=", so the word behind a bare --json is
  // still an input.
  EXPECT_EQ(parseCommandLine({"--json", "a.xml"}).json, JsonOutput::kBeside);
  EXPECT_EQ(parseCommandLine({"a.xml", "--json=only"}).json, JsonOutput::kOnly);
  EXPECT_FALSE(parseCommandLine({"a.xml"}).schemaByPath);
  EXPECT_TRUE(parseCommandLine({"--schema=paths", "a.xml"}).schemaByPath);
  // When --schema is given twice, the later one wins.
  EXPECT_FALSE(parseCommandLine({"--schema=paths", "--schema=elements", "a.xml"}).schemaByPath);
  // The parser returns a bad value as text in usageError. That text has neither the "quarvel: " in
  // front nor the "Try" line behind, which appear in the program's own output.
  EXPECT_EQ(parseCommandLine({"--schema=path", "a.xml"}).usageError,
            "invalid argument 'path' for '--schema' (elements or paths)");
  // 12 is the default, and 0 and 1000 are the two ends of the accepted range. The value may be
  // joined by "=" or be the next argument.
  EXPECT_EQ(parseCommandLine({"a.xml"}).enumerations, 12);
  EXPECT_EQ(parseCommandLine({"--enumerations=0", "a.xml"}).enumerations, 0);
  EXPECT_EQ(parseCommandLine({"--enumerations", "1000", "a.xml"}).enumerations, 1000);
  // One step outside each end of the range, and a number with a letter behind it: "3x" must be
  // refused, not read as 3.
  for (const char* bad : {"--enumerations=-1", "--enumerations=1001", "--enumerations=3x"})
    EXPECT_NE(parseCommandLine({bad, "a.xml"}).usageError.find("for '--enumerations' (0 to 1000)"), std::string::npos)
        << bad;
}

// Every *.stats.html below the directory, relative to it, sorted.
std::vector<std::string> reportsBelow(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // ".stats.html" has 11 characters. Asking for more than 11 leaves out a file with just that
    // name and keeps size() - 11 from wrapping below zero; ".xml.stats.html", with 15, is found.
    if (name.size() > 11 && name.compare(name.size() - 11, 11, ".stats.html") == 0)
      found.push_back(std::filesystem::relative(e.path(), dir).string());
  }
  // Directory iteration has no defined order. Sorted by bytes, data/sub/three.stats.html comes
  // between data/one.stats.html and data/two.stats.html, and the tables must list their reports
  // that way.
  std::sort(found.begin(), found.end());
  return found;
}

// The grammar through the program: what is analysed, where the reports go,
// what standard error says and the exit status.
TEST(Program, Grammar) {
  // Closes the message of every usage error in the table. Messages about failed inputs go without
  // it, so the two kinds cannot be mixed up unnoticed.
  const std::string kTry = "Try 'quarvel --help' for more information.\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> reports;
    std::string err;
  };
  const std::vector<std::string> data = {"data/one.stats.html", "data/two.stats.html"};
  // The reports column is the full list for the run. An empty list beside status 2 thus proves
  // that nothing was analysed, even where the row names a.xml, which exists and would have given a
  // report.
  const Case cases[] = {
      {{"a.xml", "b.xml"}, 0, {"a.stats.html", "b.stats.html"}, ""},
      {{"-d", "data"}, 0, data, ""},
      {{"d", "data"}, 0, data, ""},
      {{"/d", "data"}, 0, data, ""},
      {{"--directory=data/"}, 0, data, ""},
      {{"-r", "-d", "data"}, 0, {"data/one.stats.html", "data/sub/three.stats.html", "data/two.stats.html"}, ""},
      // -r walks a directory operand as -r -d does.
      {{"-r", "data"}, 0, {"data/one.stats.html", "data/sub/three.stats.html", "data/two.stats.html"}, ""},
      // A directory without XML files says so; with nothing found at all
      // the run fails.
      {{"-d", "empty", "a.xml"}, 0, {"a.stats.html"}, "quarvel: empty: no XML files (*.xml, *.xml.gz, ...)\n"},
      {{"-d", "empty"}, 1, {}, "quarvel: empty: no XML files (*.xml, *.xml.gz, ...)\n"},
      {{"-r", "-d", "empty"}, 1, {}, "quarvel: empty: no XML files (*.xml, *.xml.gz, ...)\n"},
      {{"-d", "data/sub", "-d", "empty"}, 0, {"data/sub/three.stats.html"},
       "quarvel: empty: no XML files (*.xml, *.xml.gz, ...)\n"},
      {{"--files-from=blank.txt"}, 1, {}, "quarvel: no input found\n"},
      {{"-o", "out", "a.xml", "-d", "data"}, 0, {"out/a.stats.html", "out/one.stats.html", "out/two.stats.html"}, ""},
      {{"-j", "1", "a.xml"}, 0, {"a.stats.html"}, ""},
      {{"-j", "1024", "a.xml", "b.xml"}, 0, {"a.stats.html", "b.stats.html"}, ""},
      // A file named just ".xml" is one of the directory's *.xml files.
      {{"-d", "hidden"}, 0, {"hidden/.xml.stats.html"}, ""},
      {{"--jobs=3", "-d", "data", "a.xml"}, 0, {"a.stats.html", "data/one.stats.html", "data/two.stats.html"}, ""},
      {{"--corpus-max-paths=1", "a.xml"}, 0, {"a.stats.html"}, ""},
      // Command-line order, each directory's files at its place.
      {{"-v", "b.xml", "-d", "data", "a.xml"},
       0,
       {"a.stats.html", "b.stats.html", "data/one.stats.html", "data/two.stats.html"},
       "quarvel: b.xml: wrote b.stats.html\nquarvel: data/one.xml: wrote data/one.stats.html\n"
       "quarvel: data/two.XML: wrote data/two.stats.html\nquarvel: a.xml: wrote a.stats.html\n"},
      // Failed inputs do not stop the others; one that gave no byte gets no
      // report.
      {{"--", "-v", "a.xml"}, 1, {"a.stats.html"},
       "quarvel: -v: cannot open file: No such file or directory\n"},
      {{"data"}, 1, {},
       "quarvel: data: cannot open file: Is a directory (use -d DIR, or -r for its subdirectories)\n"},
      {{"-d", "nowhere", "a.xml"}, 1, {"a.stats.html"},
       "quarvel: nowhere: cannot read directory: No such file or directory\n"},
      // Usage errors: nothing is analysed.
      {{}, 2, {}, "quarvel: no input given\n" + kTry},
      {{"-v"}, 2, {}, "quarvel: no input given\n" + kTry},
      {{"-x", "a.xml"}, 2, {}, "quarvel: invalid option -- 'x'\n" + kTry},
      {{"--bogus", "a.xml"}, 2, {}, "quarvel: unrecognized option '--bogus'\n" + kTry},
      {{"--ver", "a.xml"}, 2, {}, "quarvel: option '--ver' is ambiguous\n" + kTry},
      {{"--help=x"}, 2, {}, "quarvel: option '--help' doesn't allow an argument\n" + kTry},
      {{"a.xml", "-d"}, 2, {}, "quarvel: option requires an argument -- 'd'\n" + kTry},
      {{"a.xml", "--output-dir"}, 2, {}, "quarvel: option '--output-dir' requires an argument\n" + kTry},
      {{"-o", "missing", "a.xml"}, 2, {}, "quarvel: output directory 'missing': No such file or directory\n" + kTry},
      {{"-o", "b.xml", "a.xml"}, 2, {}, "quarvel: output directory 'b.xml' is not a directory\n" + kTry},
      {{"-j", "0", "a.xml"}, 2, {}, "quarvel: invalid number of jobs '0' (1 to 1024)\n" + kTry},
      {{"--jobs=2x", "a.xml"}, 2, {}, "quarvel: invalid number of jobs '2x' (1 to 1024)\n" + kTry},
      {{"-j", "1025", "a.xml"}, 2, {}, "quarvel: invalid number of jobs '1025' (1 to 1024)\n" + kTry},
      {{"--json=html", "a.xml"}, 2, {}, "quarvel: invalid argument 'html' for '--json' (only --json=only)\n" + kTry},
      {{"--corpus-max-paths=0", "a.xml"}, 2, {},
       "quarvel: invalid number of paths '0' for '--corpus-max-paths'\n" + kTry},
      {{"--corpus-max-paths=1e3", "a.xml"}, 2, {},
       "quarvel: invalid number of paths '1e3' for '--corpus-max-paths'\n" + kTry},
      {{"--files-from=-", "-"}, 2, {},
       "quarvel: standard input cannot be both the list of inputs and an input\n" + kTry},
      {{"--merge"}, 2, {}, "quarvel: no directory given to --merge\n" + kTry},
      {{"--merge", "-d", "data"}, 2, {}, "quarvel: --merge takes directories as operands only\n" + kTry},
      {{"--keep-going", "a.xml"}, 2, {}, "quarvel: --keep-going goes with --merge only\n" + kTry},
      // A merge of nothing, or of what is no directory, says so.
      {{"--merge", "-o", "out", "empty"}, 1, {}, "quarvel: empty: no NAME.stats.json files found\n"},
      {{"--merge", "-o", "out", "a.xml"}, 1, {}, "quarvel: a.xml: not a directory\n"},
  };
  // Each row gets its own copy of the same tree, so reports written by one row cannot turn up in
  // the listing of the next.
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("a.xml", "<a/>");
    dir.write("b.xml", "<b/>");
    dir.write("data/one.xml", "<a/>");
    dir.write("data/two.XML", "<a><b/></a>");
    dir.write("data/notes.txt", "not xml");
    dir.write("data/sub/three.xml", "<c/>");
    dir.write("hidden/.xml", "<d/>");
    // The directory has to exist beforehand: -o with a missing one is a usage error, as the row
    // with "missing" shows.
    std::filesystem::create_directory(dir.path() + "/out");
    std::filesystem::create_directory(dir.path() + "/empty");
    // The directory called empty does hold a file, so its rows test for the lack of XML files and
    // not for the lack of entries.
    dir.write("empty/notes.txt", "not xml");
    // Two blank lines name no input. The list opens without trouble, and the run still ends with
    // "no input found" and status 1.
    dir.write("blank.txt", "\n\n");
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    auto result = runQuarvel(c.args, dir.path());
    EXPECT_EQ(result.status, c.status) << shown << result.err;
    EXPECT_EQ(result.err, c.err) << shown;
    EXPECT_EQ(reportsBelow(dir.path()), c.reports) << shown;
    // Reports go to files and messages to standard error, even with -v, so nothing may reach
    // standard output.
    EXPECT_EQ(result.out, "") << shown;
  }
}

// Depth first, entries in byte order; a link to a directory is not followed.
// The entries of a directory, sorted.
std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  // Unlike reportsBelow, this lists one level only but takes every entry, inputs and
  // subdirectories included. A stray file of any kind therefore breaks the comparison.
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Reports and JSON beside the inputs or in -o; the index and the corpus view
// of a run of more than one input in -o, else in the working directory; none
// for one input.
TEST(Program, JsonOutputsAndTheIndex) {
  // Each row gives the options and then the complete listings of the working directory, data and
  // out. Only the last row has -o: there data keeps nothing but its inputs, and everything written
  // is in out. The .rnc file is expected in every row, with or without JSON, while --json=only
  // drops each HTML file.
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> top;
    std::vector<std::string> data;
    std::vector<std::string> out;
  } cases[] = {
      {{},
       {"data", "out", "quarvel-corpus.html", "quarvel-corpus.rnc", "quarvel-index.html"},
       {"bad.stats.html", "bad.xml", "one.stats.html", "one.xml"},
       {}},
      {{"--json"},
       {"data", "out", "quarvel-corpus.html", "quarvel-corpus.json", "quarvel-corpus.rnc", "quarvel-index.html",
        "quarvel-index.json"},
       {"bad.stats.html", "bad.stats.json", "bad.xml", "one.stats.html", "one.stats.json", "one.xml"},
       {}},
      {{"--json=only"},
       {"data", "out", "quarvel-corpus.json", "quarvel-corpus.rnc", "quarvel-index.json"},
       {"bad.stats.json", "bad.xml", "one.stats.json", "one.xml"},
       {}},
      {{"--json", "-o", "out"},
       {"data", "out"},
       {"bad.xml", "one.xml"},
       {"bad.stats.html", "bad.stats.json", "one.stats.html", "one.stats.json", "quarvel-corpus.html",
        "quarvel-corpus.json", "quarvel-corpus.rnc", "quarvel-index.html", "quarvel-index.json"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("data/one.xml", "<a/>");
    // The end tag does not match, so this input fails and every row expects status 1. It has been
    // read by then, so it still gets its report and JSON.
    dir.write("data/bad.xml", "<a></b>");
    std::filesystem::create_directory(dir.path() + "/out");
    std::vector<std::string> arguments = c.options;
    // Two files are found through the one -d, and it is the number of inputs, not of arguments,
    // that brings the index and the corpus files.
    arguments.insert(arguments.end(), {"-d", "data"});
    auto result = runQuarvel(arguments, dir.path());
    std::string shown;
    for (const auto& a : arguments) shown += a + " ";
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(entries(dir.path()), c.top) << shown;
    EXPECT_EQ(entries(dir.path() + "/data"), c.data) << shown;
    EXPECT_EQ(entries(dir.path() + "/out"), c.out) << shown;
  }
  // The index links resolve from where the index is.
  TempDir dir;
  dir.write("data/one.xml", "<a/>");
  dir.write("two.xml", "<b/>");
  std::filesystem::create_directory(dir.path() + "/out");
  // With -o the reports of data/one.xml and two.xml both land directly in out, beside the index.
  // Its links must therefore be bare names, without "data/" or "out/" in front. A failed run would
  // leave no index worth reading, hence the ASSERT.
  ASSERT_EQ(runQuarvel({"--json", "-o", "out", "-d", "data", "two.xml"}, dir.path()).status, 0);
  const std::string index = readFile(dir.path() + "/out/quarvel-index.json");
  EXPECT_NE(index.find("\"one.stats.html\""), std::string::npos) << index;
  EXPECT_NE(index.find("\"two.stats.json\""), std::string::npos) << index;

  TempDir single;
  single.write("one.xml", "<a/>");
  // One input gives its report and JSON but neither index nor corpus files, although --json is on.
  EXPECT_EQ(runQuarvel({"--json", "one.xml"}, single.path()).status, 0);
  EXPECT_EQ(entries(single.path()), (std::vector<std::string>{"one.stats.html", "one.stats.json", "one.xml"}));
}

// With -o, a file found through -d (or a relative list line) keeps its
// place below the output directory; the index links and the JSON follow.
TEST(Program, OutputMirrorsTheInputTree) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> reports;
    std::string err;
  };
  const std::vector<std::string> tree = {"tree/a/doc.stats.html", "tree/b/doc.stats.html", "tree/doc.stats.html"};
  // The place below out is counted from the directory given: tree/a/doc.xml becomes
  // out/a/doc.stats.html through "-d tree", but out/doc.stats.html through "-d tree/a". Two
  // directories can thus lead to the same name, and then the later input gets "-2" before
  // ".stats.html", in the same directory.
  const Case cases[] = {
      {{"-r", "-d", "tree", "-o", "out"}, {"out/a/doc.stats.html", "out/b/doc.stats.html", "out/doc.stats.html"}, ""},
      {{"-r", "tree/", "-o", "out"}, {"out/a/doc.stats.html", "out/b/doc.stats.html", "out/doc.stats.html"}, ""},
      {{"-r", "-d", "tree"}, tree, ""},
      {{"-d", "tree/a", "-d", "other/a", "-o", "out"},
       {"out/doc-2.stats.html", "out/doc.stats.html"},
       "quarvel: other/a/doc.xml: report renamed to out/doc-2.stats.html\n"},
      {{"-r", "-d", "tree", "-d", "other", "-o", "out"},
       {"out/a/doc-2.stats.html", "out/a/doc.stats.html", "out/b/doc.stats.html", "out/doc.stats.html"},
       "quarvel: other/a/doc.xml: report renamed to out/a/doc-2.stats.html\n"},
      {{"--files-from=list.txt", "-o", "out"},
       {"out/doc.stats.html", "out/tree/a/doc.stats.html", "out/tree/b/doc.stats.html"}, ""},
      // Operands keep their last segment.
      {{"tree/a/doc.xml", "-o", "out"}, {"out/doc.stats.html"}, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("tree/a/doc.xml", "<a/>");
    dir.write("tree/b/doc.xml", "<b/>");
    dir.write("tree/doc.xml", "<c/>");
    dir.write("other/a/doc.xml", "<d/>");
    // The three lines cover a plain relative path, one with "./" and a doubled slash, and an
    // absolute one. The first two keep tree/a and tree/b below out, the second after tidying; the
    // absolute one keeps its last segment only and becomes out/doc.stats.html.
    dir.write("list.txt", "tree/a/doc.xml\n./tree//b/doc.xml\n" + dir.path() + "/tree/doc.xml\n");
    std::filesystem::create_directory(dir.path() + "/out");
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    const auto result = runQuarvel(c.args, dir.path());
    // A renamed report is announced but is no failure, so rows with a message expect 0 as well.
    EXPECT_EQ(result.status, 0) << shown << result.err;
    EXPECT_EQ(result.err, c.err) << shown;
    EXPECT_EQ(reportsBelow(dir.path()), c.reports) << shown;
  }

  TempDir dir;
  dir.write("tree/a/doc.xml", "<a/>");
  dir.write("tree/b/deeper/doc.xml", "<b/>");
  std::filesystem::create_directory(dir.path() + "/out");
  // tree/a/doc.xml goes in twice, through -d and as an operand. The first lands in out/a and the
  // second directly in out, so the names do not clash and both JSON files can be checked below.
  ASSERT_EQ(runQuarvel({"--json", "-r", "-d", "tree", "-o", "out", "tree/a/doc.xml"}, dir.path()).status, 0);
  // The mask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() + "/out/b/deeper").c_str(), &info), 0);
  // 07777 removes the file type and keeps the permission and special bits. With a mask of 022 the
  // directory must have 0755: the program has to create it with the ordinary mode, not a narrower
  // one.
  EXPECT_EQ(info.st_mode & 07777, 0777 & ~mask);
  EXPECT_NE(readFile(dir.path() + "/out/b/deeper/doc.stats.json").find("\"relativePath\": \"b/deeper/doc.xml\""),
            std::string::npos);
  // This is the operand's JSON: an input that was not found through a directory has no relative
  // path, and the field is null instead of missing.
  EXPECT_NE(readFile(dir.path() + "/out/doc.stats.json").find("\"relativePath\": null"), std::string::npos);
  const std::string index = readFile(dir.path() + "/out/quarvel-index.html");
  // The link is relative to out, where the index is, and keeps the subdirectories.
  EXPECT_NE(index.find("href=\"b/deeper/doc.stats.html\""), std::string::npos) << index;

  // A directory that cannot be made fails its input alone.
  TempDir blocked;
  blocked.write("tree/a/doc.xml", "<a/>");
  blocked.write("tree/b.xml", "<b/>");
  // A plain file takes the place of the directory that tree/a/doc.xml needs, so creating out/a
  // must fail. The report of tree/b.xml goes straight into out and is not affected.
  blocked.write("out/a", "a file where the directory would go");
  const auto result = runQuarvel({"-r", "-d", "tree", "-o", "out"}, blocked.path());
  EXPECT_EQ(result.status, 1);
  // rfind from position 0 only tests how the text begins. The reason after the colon is left open.
  EXPECT_EQ(result.err.rfind("quarvel: tree/a/doc.xml: cannot create directory out/a: ", 0), 0u) << result.err;
  EXPECT_TRUE(fileExists(blocked.path() + "/out/b.stats.html"));
}

TEST(Program, RecursiveDirectoryOrder) {
  TempDir dir;
  dir.write("tree/a.xml", "<a/>");
  dir.write("tree/b/c.xml", "<c/>");
  dir.write("tree/b.xml", "<b/>");
  dir.write("tree/b/deeper/d.XML", "<d/>");
  // The link has a name ending in .xml but leads to a directory. If it were followed, c.xml and
  // d.XML would be reported a second time; if it were taken for a file, there would be another
  // message.
  std::filesystem::create_directory_symlink(dir.path() + "/tree/b", dir.path() + "/tree/link.xml");
  auto result = runQuarvel({"-v", "-r", "-d", "tree"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  // Names are compared one level at a time: "b" sorts before "b.xml", so all of tree/b comes
  // first. Sorting whole paths would turn this round, as "." comes before "/" in ASCII.
  EXPECT_EQ(result.err,
            "quarvel: tree/a.xml: wrote tree/a.stats.html\n"
            "quarvel: tree/b/c.xml: wrote tree/b/c.stats.html\n"
            "quarvel: tree/b/deeper/d.XML: wrote tree/b/deeper/d.stats.html\n"
            "quarvel: tree/b.xml: wrote tree/b.stats.html\n");
}

TEST(Program, InputsFromAList) {
  for (bool fromStandardInput : {false, true}) {
    TempDir dir;
    dir.write("a.xml", "<a/>");
    dir.write("sub dir/b.xml", "<b/>");
    // The blank line between the names is skipped, and the space in "sub dir/b.xml" belongs to the
    // name: only a line end separates entries.
    const std::string list = "a.xml\n\nsub dir/b.xml\n";
    dir.write("list.txt", list);
    RunSetup setup;
    if (fromStandardInput) setup.standardInput = list;
    // The same list comes once from a file and once from standard input, and both must give the
    // same messages. a.xml is in the list and an operand too; the rename is announced before the
    // first report is written.
    auto result = runQuarvel({"-v", fromStandardInput ? "--files-from=-" : "--files-from=list.txt", "a.xml"},
                             dir.path(), setup);
    EXPECT_EQ(result.status, 0) << result.err;
    // The list's lines come at its place; a.xml twice keeps both reports.
    EXPECT_EQ(result.err,
              "quarvel: a.xml: report renamed to a-2.stats.html\n"
              "quarvel: a.xml: wrote a.stats.html\n"
              "quarvel: sub dir/b.xml: wrote sub dir/b.stats.html\n"
              "quarvel: a.xml: wrote a-2.stats.html\n");
  }
  TempDir dir;
  auto missing = runQuarvel({"--files-from=none.txt"}, dir.path());
  // A list that cannot be opened counts as a failed input with status 1, not as a usage error with
  // 2.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "quarvel: none.txt: cannot open list of inputs: No such file or directory\n");
}

// CR LF lines lose the CR; a line holding a NUL byte names no file (cut
// there, it would open another); -0 takes names ended by NUL, as they are.
TEST(Program, ListLineEndsAndNulBytes) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string list;
    int status;
    std::string err;
  };
  // A list with a NUL byte needs its length, because a string built from the literal alone would
  // end at the first NUL: "NUL in a line" has 5 + 1 + 5 + 1 + 5 + 1 = 18 bytes. In the messages
  // such bytes appear escaped, as \x00, \r or \n. With --null the last name has no NUL behind it
  // and still counts.
  const Case cases[] = {
      {"CR LF", {}, "a.xml\r\nb.xml\r\n\r\n", 0,
       "quarvel: a.xml: wrote a.stats.html\nquarvel: b.xml: wrote b.stats.html\n"},
      {"NUL in a line", {}, std::string("a.xml\0b.xml\nb.xml\n", 18), 1,
       "quarvel: a.xml\\x00b.xml: cannot open file: the name holds a NUL byte\n"
       "quarvel: b.xml: wrote b.stats.html\n"},
      {"-0", {"-0"}, std::string("a.xml\0\0b.xml\r\0", 15), 1,
       "quarvel: a.xml: wrote a.stats.html\nquarvel: b.xml\\r: cannot open file: No such file or directory\n"},
      {"--null, line feeds in names", {"--null"}, std::string("a.xml\0b.xml\n", 12), 1,
       "quarvel: a.xml: wrote a.stats.html\nquarvel: b.xml\\n: cannot open file: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    // The label names the row in a failure, since the lists themselves hold control bytes.
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("a.xml", "<a/>");
    dir.write("b.xml", "<b/>");
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-v", "--files-from=-"});
    RunSetup setup;
    setup.standardInput = c.list;
    auto result = runQuarvel(arguments, dir.path(), setup);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    // A row with a bad name still has two inputs and so gets an index, which must show the failure
    // as well.
    if (c.status == 1) {
      EXPECT_NE(readFile(dir.path() + "/quarvel-index.html").find("failed: "), std::string::npos);
    }
  }
}

// Standard input is read as it comes, reported as stdin.stats.html in the
// working or output directory, and named "standard input".
TEST(Program, StandardInput) {
  const std::string doc = "<a><b>1</b><b>2</b></a>";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-"}, {"-o", "out", "-"}}) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/out");
    RunSetup setup;
    setup.standardInput = doc;
    auto result = runQuarvel(args, dir.path(), setup);
    EXPECT_EQ(result.status, 0) << result.err;
    // One argument means no -o, so the report is in the working directory; three mean that it is
    // in out.
    const std::string report = dir.path() + (args.size() == 1 ? "/stdin.stats.html" : "/out/stdin.stats.html");
    const std::string html = readFile(report);
    EXPECT_NE(html.find("Statistical report for <b>standard input</b>"), std::string::npos) << report;
    // The figures are those of the same document read from a file.
    dir.write("same.xml", doc);
    ASSERT_EQ(runQuarvel({"same.xml"}, dir.path()).status, 0);
    std::string fromFile = readFile(dir.path() + "/same.stats.html");
    // The heading holds the input's name and differs between the two reports, so the comparison
    // starts at the tags that close it. If these were not found, substr would throw and the test
    // would fail.
    EXPECT_EQ(html.substr(html.find("</b></p>")), fromFile.substr(fromFile.find("</b></p>")));
  }
  TempDir dir;
  auto broken = runQuarvel({"-"}, dir.path(), RunSetup{"<a></b>", {}});
  EXPECT_EQ(broken.status, 1);
  // Columns count from 0 and point at the name in the end tag: the b is the sixth character, so
  // column 5.
  EXPECT_EQ(broken.err, "quarvel: standard input: mismatched tag at line 1, column 5\n");
}

// The log goes to the output directory, else the working directory, never
// into an analysed directory.
TEST(Program, LogPlace) {
  RunSetup logged;
  // These runs use a binary of their own, named by this macro, in place of the one the other tests
  // run.
  logged.binary = QUARVEL_LOGGED_BINARY;
  struct Case {
    std::vector<std::string> args;
    std::string log;
  } cases[] = {
      {{"-d", "data"}, "logfile.log"},
      {{"-o", "out", "-d", "data"}, "out/logfile.log"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("data/one.xml", "<a/>");
    std::filesystem::create_directory(dir.path() + "/out");
    ASSERT_EQ(runQuarvel(c.args, dir.path(), logged).status, 0);
    // Every logfile.log in the whole tree is counted, so a second one inside data would give 2.
    // The check after it makes sure that the only one is in the expected place.
    int logs = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      logs += e.path().filename() == "logfile.log";
    EXPECT_EQ(logs, 1) << c.log;
    EXPECT_NE(readFile(dir.path() + "/" + c.log).find("Finished processing of 1 files"), std::string::npos) << c.log;
  }
}

// A report depends on its document alone: the value kinds drawn at random
// are the same whether the document comes first or after others.
TEST(Program, ReportDoesNotDependOnEarlierInputs) {
  // One record pattern whose fields hold 20 numbers, then 20 mail
  // addresses: the random draws decide each field's kind, which the
  // pattern dump shows.
  std::string doc = "<r>";
  // Each of the 30 fields gets 40 values, the numbers 0 to 19 and then twenty addresses. Neither
  // kind prevails, so the kind shown depends on the draws, and with this many fields a different
  // random sequence would hardly give the same dump.
  for (int i = 0; i < 40; ++i) {
    doc += "<rec>";
    for (int field = 0; field < 30; ++field) {
      const std::string tag = testing_support::numbered("f", field);
      doc += "<" + tag + ">" + (i >= 20 ? "x@y.z" : std::to_string(i)) + "</" + tag + ">";
    }
    doc += "</rec>";
  }
  doc += "</r>";
  TempDir alone;
  alone.write("doc.xml", doc);
  ASSERT_EQ(runQuarvel({"doc.xml"}, alone.path()).status, 0);
  TempDir third;
  // The earlier inputs contain mixed values too, so they use up draws. If the random state carried
  // over, doc.xml would start from another point than when it is analysed alone.
  third.write("first.xml", doc);
  third.write("second.xml", "<r><v>1</v><v>a@b.c</v><v>2</v></r>");
  third.write("doc.xml", doc);
  ASSERT_EQ(runQuarvel({"first.xml", "second.xml", "doc.xml"}, third.path()).status, 0);
  auto afterTitle = [](const std::string& html) { return html.substr(html.find("</b></p>")); };
  EXPECT_EQ(afterTitle(readFile(third.path() + "/doc.stats.html")), afterTitle(readFile(alone.path() + "/doc.stats.html")));
}

TEST(Program, HelpAndVersion) {
  TempDir dir;
  for (const char* help : {"--help", "-h"}) {
    auto result = runQuarvel({help}, dir.path());
    EXPECT_EQ(result.status, 0);
    // Only the first line is fixed; the options listed below it can change without touching this
    // test. Help goes to standard output, and standard error stays empty.
    EXPECT_EQ(result.out.rfind("Usage: quarvel [OPTION]... [INPUT]...\n", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
  for (const char* option : {"--version", "-V"}) {
    auto version = runQuarvel({option}, dir.path());
    EXPECT_EQ(version.status, 0);
    // GNU's form: name and version, the copyright, the licence; a line each.
    std::vector<std::string> lines;
    std::istringstream text(version.out);
    // getline drops the line feeds and gives three lines whether or not the last one is ended,
    // which is why the final byte is checked separately below.
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << version.out;
    EXPECT_EQ(lines[0], std::string("quarvel ") + QUARVEL_VERSION);
    EXPECT_EQ(lines[1], "Copyright (c) 2026 The Quarvel developers");
    EXPECT_EQ(lines[2].rfind("License MIT ", 0), 0u) << lines[2];
    EXPECT_EQ(version.out.back(), '\n');
  }
}

}  // namespace
