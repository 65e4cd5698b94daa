// Hostile and broken inputs through the real program, each in a directory
// batch ahead of a good document: the hostile input gets a report or fails
// with its reason on standard error, the good one after it is still analysed,
// and the child stays within the memory and CPU bounds set on it by rlimits.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <ostream>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

using testing_support::ChildLimits;
using testing_support::LimitedRunResult;
using testing_support::TempDir;
using testing_support::kSanitizerBuild;
using testing_support::readFile;

const char kGood[] = "<?xml version=\"1.0\"?>\n<doc><item id=\"1\">one</item><item id=\"2\">two</item></doc>\n";

// Writes a file from pieces, without holding it in memory.
class Writer {
 public:
  explicit Writer(const std::string& path) : m_file(std::fopen(path.c_str(), "wb")) {}
  ~Writer() {
    if (m_file != nullptr) std::fclose(m_file);
  }
  Writer& operator<<(const std::string& text) {
    if (m_file != nullptr) std::fwrite(text.data(), 1, text.size(), m_file);
    return *this;
  }
  void repeat(const std::string& text, long times) {
    const long perBlock = std::max<long>(1, static_cast<long>((1u << 16) / text.size()));
    std::string block;
    for (long i = 0; i < perBlock; ++i) block += text;
    for (; times >= perBlock; times -= perBlock) *this << block;
    for (; times > 0; --times) *this << text;
  }

 private:
  std::FILE* m_file;
};

// The value cell of the report row whose help block is `id`, or "" when the
// report has no such row.
std::string figure(const std::string& page, const std::string& id) {
  std::size_t at = page.find("showhelper('" + id + "')");
  if (at == std::string::npos) return "";
  for (int cell = 0; cell < 3; ++cell) {
    at = page.find("<td", at + 1);
    if (at == std::string::npos) return "";
  }
  std::size_t start = page.find('>', at) + 1;
  return page.substr(start, page.find("</td>", start) - start);
}

long long leadingNumber(const std::string& text) { return std::atoll(text.c_str()); }

// Waits until the child `pid` has `path` open and has read into it but not
// through it, then stops the child. false when the child ended first.
bool stopWhileReading(int pid, const std::string& path, long long size) {
  const std::string fdDirectory = "/proc/" + std::to_string(pid) + "/fd";
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return false;
    if (DIR* fds = opendir(fdDirectory.c_str())) {
      while (dirent* entry = readdir(fds)) {
        char target[4096];
        ssize_t n = readlink((fdDirectory + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0 || std::string(target, static_cast<size_t>(n)) != path) continue;
        std::string fdinfo = readFile("/proc/" + std::to_string(pid) + "/fdinfo/" + entry->d_name);
        long long position = std::atoll(fdinfo.c_str() + fdinfo.find(':') + 1);
        if (position > 0 && position < size / 2) {
          closedir(fds);
          kill(pid, SIGSTOP);
          return true;
        }
      }
      closedir(fds);
    }
    sched_yield();
  }
}

// Something a case keeps running beside the program, ended after the run.
struct Background {
  pid_t pid = -1;
  ~Background() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

enum class Outcome { Reported, Failed };

struct HostileCase {
  const char* name;
  // Makes the input at `path` (and anything beside it); may return something
  // that must live until the run is over.
  std::function<std::shared_ptr<void>(const std::string& path)> make;
  Outcome outcome;
  // For a failure: the reason on standard error starts with this.
  const char* reason;
  unsigned long memoryMiB;
  unsigned long cpuSeconds;
  // Report rows (help id, value) the report of the input must show.
  std::vector<std::pair<const char*, std::string>> figures = {};
  // Called while the program runs, with its pid and the input's path.
  std::function<void(int pid, const std::string& path)> during = {};
  // Further checks on the report of the input.
  std::function<void(const std::string& page, const std::string& path)> check = {};
};

// Test names show the case, not its bytes.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::shared_ptr<void> writeText(const std::string& path, const std::string& text) {
  Writer(path) << text;
  return nullptr;
}

// An input of kBigInput bytes, read while a test truncates or removes it.
constexpr long kBigElements = 4 << 20;
constexpr long kBigInput = 5 + 8 * kBigElements + 6;

std::shared_ptr<void> makeBigInput(const std::string& path) {
  Writer out(path);
  out << "<log>";
  out.repeat("<e>x</e>", kBigElements);
  out << "</log>";
  return nullptr;
}

std::vector<HostileCase> hostileCases() {
  std::vector<HostileCase> cases;
  cases.push_back({"Nesting1000000Deep",
                   [](const std::string& path) {
                     Writer out(path);
                     out.repeat("<a>", 1000000);
                     out.repeat("</a>", 1000000);
                     return std::shared_ptr<void>();
                   },
                   Outcome::Reported, nullptr, 1536, 120,
                   {{"_NbTotalElements", "1000000"}, {"_DepthMax", "1000000"}}});
  cases.push_back({"DistinctSiblingNames200000",
                   [](const std::string& path) {
                     Writer out(path);
                     out << "<r>";
                     for (int i = 0; i < 200000; ++i) out << "<n" + std::to_string(i) + "/>";
                     out << "</r>";
                     return std::shared_ptr<void>();
                   },
                   Outcome::Reported, nullptr, 384, 60, {{"_NbTotalElements", "200001"}}});
  cases.push_back({"AttributesOnOneElement100000",
                   [](const std::string& path) {
                     Writer out(path);
                     out << "<r";
                     for (int i = 0; i < 100000; ++i) out << " a" + std::to_string(i) + "=\"v\"";
                     out << "/>";
                     return std::shared_ptr<void>();
                   },
                   Outcome::Reported, nullptr, 256, 60, {{"_NbTotalAttributes", "100000"}}});
  cases.push_back({"ElementNameOf1MB",
                   [](const std::string& path) {
                     return writeText(path, "<" + std::string(1000000, 'n') + "/>");
                   },
                   Outcome::Reported, nullptr, 512, 60, {{"_NamingMax", "1000000 bytes"}}});
  cases.push_back({"OneTextOf200MB",
                   [](const std::string& path) {
                     Writer out(path);
                     out << "<r>";
                     out.repeat(std::string(1 << 16, 'x'), 200 * 16);
                     out << "</r>";
                     return std::shared_ptr<void>();
                   },
                   Outcome::Reported, nullptr, 64, 60,
                   {{"_ContentMax", "16384 bytes"}, {"_StreamSize", std::to_string((200L << 20) + 7) + " bytes"}}});
  // A decompression bomb is a large input like any other: 200 MiB decoded
  // from some 200 kB, streamed through the same memory.
  cases.push_back({"GzipBombOf200MB",
                   [](const std::string& path) {
                     {
                       Writer out(path + ".plain");
                       out << "<r>";
                       out.repeat(std::string(1 << 16, 'x'), 200 * 16);
                       out << "</r>";
                     }
                     const std::string command = "gzip -c " + path + ".plain > " + path;
                     EXPECT_EQ(std::system(command.c_str()), 0) << command << " (gzip: scripts/packages-test)";
                     std::remove((path + ".plain").c_str());
                     return std::shared_ptr<void>();
                   },
                   Outcome::Reported, nullptr, 64, 60,
                   {{"_ContentMax", "16384 bytes"}, {"_StreamSize", std::to_string((200L << 20) + 7) + " bytes"}}});
  cases.push_back({"BillionLaughs",
                   [](const std::string& path) {
                     std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
                     for (int i = 1; i < 10; ++i) {
                       std::string body;
                       for (int k = 0; k < 10; ++k) body += "&lol" + std::to_string(i - 1) + ";";
                       doc += "<!ENTITY lol" + std::to_string(i) + " \"" + body + "\">\n";
                     }
                     return writeText(path, doc + "]>\n<lolz>&lol9;</lolz>\n");
                   },
                   Outcome::Failed, "limit on input amplification factor", 64, 20});
  // Were either entity read, the figures would count its three elements.
  cases.push_back({"ExternalEntitiesAreNeverOpened",
                   [](const std::string& path) {
                     const std::string directory = path.substr(0, path.rfind('/'));
                     writeText(directory + "/entity.txt", "<x><y/><y/></x>");
                     writeText(directory + "/entity.dtd", "<!ENTITY e2 '<x><y/><y/></x>'>");
                     return writeText(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n"
                                            "<!ENTITY e SYSTEM \"" + directory + "/entity.txt\">\n"
                                            "<!ENTITY % p SYSTEM \"" + directory + "/entity.dtd\">\n%p;\n"
                                            "]>\n<r>&e;</r>\n");
                   },
                   Outcome::Reported, nullptr, 64, 20, {{"_NbTotalElements", "1"}}});
  cases.push_back({"InvalidUtf8", [](const std::string& path) { return writeText(path, "<r>ab\xff\xfe\xc3</r>"); },
                   Outcome::Failed, "not well-formed (invalid token) at line 1", 64, 20});
  cases.push_back({"NulByte",
                   [](const std::string& path) { return writeText(path, std::string("<r>a\0b</r>", 10)); },
                   Outcome::Failed, "not well-formed (invalid token) at line 1", 64, 20});
  cases.push_back({"Utf16WithByteOrderMark",
                   [](const std::string& path) {
                     const std::string ascii = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r a=\"1\">text</r>";
                     std::string doc = "\xff\xfe";  // little endian
                     for (char c : ascii) doc += c, doc += '\0';
                     return writeText(path, doc);
                   },
                   Outcome::Reported, nullptr, 64, 20, {{"_NbTotalElements", "1"}, {"_NbTotalAttributes", "1"}}});
  cases.push_back({"Iso88591Declared",
                   [](const std::string& path) {
                     return writeText(path, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe9t\xe9\">caf\xe9</r>");
                   },
                   Outcome::Reported, nullptr, 64, 20, {{"_NbTotalElements", "1"}, {"_NbTotalAttributes", "1"}}});
  cases.push_back({"RandomBinary",
                   [](const std::string& path) {
                     std::mt19937 random(20240601);
                     std::string bytes(1 << 20, '\0');
                     for (char& c : bytes) c = static_cast<char>(random() & 0xff);
                     bytes[0] = '\x01';  // no byte-order mark or markup by chance
                     return writeText(path, bytes);
                   },
                   Outcome::Failed, "not well-formed", 64, 20});
  // Not one byte: no report.
  cases.push_back({"EmptyFile", [](const std::string& path) { return writeText(path, ""); }, Outcome::Failed,
                   "no element found at line 1", 64, 20});
  cases.push_back({"DevZero",
                   [](const std::string& path) {
                     EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0);
                     return std::shared_ptr<void>();
                   },
                   Outcome::Failed, "not well-formed (invalid token) at line 1", 64, 20});
  cases.push_back({"Fifo",
                   [](const std::string& path) {
                     EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
                     auto writer = std::make_shared<Background>();
                     writer->pid = fork();
                     if (writer->pid == 0) {
                       // Blocks until the program opens the FIFO to read it.
                       int fd = open(path.c_str(), O_WRONLY);
                       const char doc[] = "<r><a/><a/><b/></r>";
                       if (fd < 0 || write(fd, doc, sizeof doc - 1) < 0) _exit(1);
                       _exit(0);
                     }
                     return std::static_pointer_cast<void>(writer);
                   },
                   Outcome::Reported, nullptr, 64, 20, {{"_NbTotalElements", "4"}}});
  // The document ends where the file was cut: the input fails with expat's
  // message for wherever that fell.
  cases.push_back({"TruncatedWhileRead", makeBigInput, Outcome::Failed, "", 64, 60, {},
                   [](int pid, const std::string& path) {
                     ASSERT_TRUE(stopWhileReading(pid, path, kBigInput)) << "the input was read before it was cut";
                     EXPECT_EQ(truncate(path.c_str(), kBigInput / 4), 0);
                     kill(pid, SIGCONT);
                   },
                   // Stopped before half the input, cut to a quarter: it reads
                   // on to the cut, or stops where it already was past it.
                   [](const std::string& page, const std::string&) {
                     const long long size = leadingNumber(figure(page, "_StreamSize"));
                     EXPECT_GE(size, kBigInput / 4);
                     EXPECT_LE(size, kBigInput / 2);
                   }});
  cases.push_back({"RemovedWhileRead", makeBigInput, Outcome::Reported, nullptr, 64, 60,
                   {{"_StreamSize", std::to_string(kBigInput) + " bytes"}, {"_NbTotalElements", std::to_string(kBigElements + 1)}},
                   [](int pid, const std::string& path) {
                     ASSERT_TRUE(stopWhileReading(pid, path, kBigInput)) << "the input was read before it was removed";
                     EXPECT_EQ(unlink(path.c_str()), 0);
                     kill(pid, SIGCONT);
                   }});
  // A report that cannot be put in place (a directory holds its name) fails
  // the input; the earlier content at that name stays.
  cases.push_back({"ReportCannotBeWritten",
                   [](const std::string& path) {
                     const std::string directory = path.substr(0, path.rfind('/'));
                     EXPECT_EQ(mkdir((directory + "/case.stats.html").c_str(), 0755), 0);
                     return writeText(path, kGood);
                   },
                   Outcome::Failed, "cannot write report ./case.stats.html: Is a directory", 64, 20});
  return cases;
}

class HostileInputs : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInputs, GetsACleanResultAndTheBatchGoesOn) {
  const HostileCase& hostile = GetParam();
  TempDir dir;
  const std::string input = dir.path() + "/case.xml";
  std::shared_ptr<void> keep = hostile.make(input);
  dir.write("zz-next.xml", kGood);

  // Sanitized builds run several times slower and use more memory.
  ChildLimits limits;
  limits.addressSpaceMiB = hostile.memoryMiB * (kSanitizerBuild ? 3 : 1);
  limits.cpuSeconds = hostile.cpuSeconds * (kSanitizerBuild ? 5 : 1);
  std::function<void(int)> during;
  if (hostile.during) during = [&](int pid) { hostile.during(pid, input); };
  // The bounds are those of one analysis: one input at a time.
  LimitedRunResult run = testing_support::runQuarvelLimited({"-j", "1", "-d", "."}, dir.path(), limits, during);
  std::printf("[ measured ] %s: %.2f s CPU, %ld MiB peak resident\n", hostile.name, run.cpuSeconds,
              run.maxResidentKiB / 1024);

  ASSERT_EQ(run.signal, 0) << "ended by signal " << run.signal << " (SIGXCPU " << SIGXCPU << ", SIGKILL " << SIGKILL
                           << ")\n" << run.err;
  const std::string reportPath = dir.path() + "/case.stats.html";
  if (hostile.outcome == Outcome::Reported) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind(std::string("quarvel: ./case.xml: ") + hostile.reason, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("zz-next"), std::string::npos) << run.err;
  }
  // The driver writes a report for every input that gave a byte and that it
  // could name one after.
  std::string page;
  if (std::string(hostile.name) == "EmptyFile") {
    EXPECT_FALSE(testing_support::fileExists(reportPath)) << "a report of an input that gave nothing";
  } else if (std::string(hostile.name) != "ReportCannotBeWritten") {
    page = readFile(reportPath);
    EXPECT_NE(page.find("</html>"), std::string::npos) << "no complete report";
  }
  for (const auto& [id, value] : hostile.figures) EXPECT_EQ(figure(page, id), value) << id;
  if (hostile.check) hostile.check(page, input);

  // The next input of the batch was analysed in full.
  const std::string next = readFile(dir.path() + "/zz-next.stats.html");
  EXPECT_EQ(figure(next, "_NbTotalElements"), "3");
  // No temporary report file is left behind.
  DIR* listing = opendir(dir.path().c_str());
  ASSERT_NE(listing, nullptr);
  while (dirent* entry = readdir(listing)) EXPECT_EQ(std::string(entry->d_name).find(".tmp"), std::string::npos);
  closedir(listing);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInputs, ::testing::ValuesIn(hostileCases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
