#include "report/report_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kTempSuffix = ".tmpXXXXXX";

// The mkstemp template of the temporary file: NAME.tmpXXXXXX in the target's
// directory, or a short fixed name there when that would be too long a name.
std::string tempTemplateFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t baseLength = slash == std::string::npos ? path.size() : path.size() - slash - 1;
  if (baseLength + kTempSuffix.size() <= NAME_MAX) return path + std::string(kTempSuffix);
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return directory + ".quarvel-report" + std::string(kTempSuffix);
}

// The permissions that fopen would give a new file: 0666 less the umask.
// The umask can only be read by setting it, so it is read once, while the
// program starts and no other thread runs: a file another thread created
// between the two calls would get the momentary mask's mode.
const mode_t kNewFileMode = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

// Moves the complete file at `from` to `to`; 0, or errno. Where a regular
// file stands at `to`, the two are exchanged and the old one, now at `from`,
// removed: `to` names a whole file at every moment, as with a rename over it,
// but ext4 writes a file renamed over another out at once (against a crash
// before its blocks are allocated), which was a tenth of a run over one small
// document. A report is made again by running again, so it is treated like
// a new one. Filesystems without the exchange get the rename.
int moveIntoPlace(const std::string& from, const std::string& to) {
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    if (::unlink(from.c_str()) == 0) return 0;
    // Something other than a file was swapped in meanwhile: put it back.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) return errno;
  }
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

CReportTarget::CReportTarget(std::string path) : m_szPath(std::move(path)) {
  std::string pattern = tempTemplateFor(m_szPath);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    m_nError = errno;
    return;
  }
  m_szTempPath = name.data();
  ::fchmod(fd, kNewFileMode);
  std::FILE* stream = ::fdopen(fd, "w+");
  if (stream == nullptr) {
    m_nError = errno;
    ::close(fd);
    discard();
    return;
  }
  m_pFile = std::make_unique<CReportFile>(stream);
}

CReportTarget::~CReportTarget() { discard(); }

bool CReportTarget::commit() {
  if (!isOpen()) return false;
  const bool written = m_pFile->close();
  if (!written) {
    m_nError = m_pFile->error();
  } else if (const int error = moveIntoPlace(m_szTempPath, m_szPath); error != 0) {
    m_nError = error;
  } else {
    m_szTempPath.clear();
  }
  m_pFile.reset();
  discard();
  return m_nError == 0;
}

void CReportTarget::discard() {
  m_pFile.reset();
  if (!m_szTempPath.empty()) {
    std::remove(m_szTempPath.c_str());
    m_szTempPath.clear();
  }
}

std::string writeErrorText(int error) { return error != 0 ? std::strerror(error) : "write error"; }

int writeFileFrom(const std::string& path, const std::function<void(const CTextSink&)>& content,
                  std::string& failure) {
  CReportTarget target(path);
  if (target.isOpen()) {
    const CTextSink sink = [&target](std::string_view piece) { target.file().writeString(piece); };
    content(sink);
    if (target.commit()) return 1;
  }
  failure = "cannot write " + path + ": " + writeErrorText(target.error());
  return 0;
}

int writeWholeFile(const std::string& path, std::string_view text, std::string& failure) {
  return writeFileFrom(path, [text](const CTextSink& sink) { sink(text); }, failure);
}

std::string pathInDirectory(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  return directory + (directory.back() == '/' ? "" : "/") + std::string(name);
}
