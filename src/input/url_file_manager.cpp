#include "input/url_file_manager.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "input/curl_library.h"
#include "input/interrupt.h"

namespace {

constexpr int32_t kTransferFailed = 4004;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 10;
constexpr int kWaitMs = 100;
// For the first request and for every redirect: file:// and the like never.
constexpr const char* kAllowedProtocols = "http,https,ftp,ftps";
// Names a file of CA certificates to trust instead of the system's.
constexpr const char* kCaBundleVariable = "QUARVEL_CA_BUNDLE";

// libcurl's functions; only called once Open found them all.
const CCurlFunctions& curl() { return curlLibrary().m_functions; }

// "https" of "HTTPS://host/doc.xml": the scheme, as the messages name it.
std::string schemeOf(const std::string& name) {
  std::string scheme = name.substr(0, name.find(':'));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return scheme;
}

// libcurl's process-wide set-up, done once, on first use, thread-safely.
bool curlReady() {
  static const bool ready = curl().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

size_t writeCallback(char* data, size_t size, size_t nmemb, void* userData) {
  return static_cast<CXmlUrlFileManager*>(userData)->OnDataAvailable(data, size * nmemb);
}

std::string temporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && directory[0] != '\0' ? directory : P_tmpdir;
}

// A new file in directory that has no name there, open for reading and
// writing; -1 with errno set when none can be made.
int openNamelessFile(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without nameless files: a fresh name, removed at once.
  std::string pattern = directory + "/quarvel-download-XXXXXX";
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(pattern.c_str());
  return fd;
}

}  // namespace

CXmlUrlFileManager::~CXmlUrlFileManager() { Close(); }

int CXmlUrlFileManager::Open(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  Close();
  m_nDownloaded = 0;
  m_nReadOffset = 0;
  m_nFileStart = 0;
  m_nExpectedSize = -1;
  m_bFinished = 0;
  m_bFailed = 0;
  m_bPaused = 0;
  m_szFailure.clear();
  m_szWriteFailure.clear();
  m_szCurlError[0] = '\0';
  m_szName = name;

  auto cannotStart = [this](const std::string& reason) {
    Close();
    m_szErrorText = reason;
    setResourceError(kTransferFailed);
    logError(0, "CXmlUrlFileManager::Open", "Transfer not started");
    return 0;
  };

  // The first URL input loads libcurl; without it only URL inputs fail.
  if (!curlLibrary().isUsable())
    return cannotStart(schemeOf(m_szName) + " inputs need libcurl: " + curlLibrary().m_szFailure);
  if (!curlReady()) return cannotStart("transfer failed: libcurl cannot be initialised");
  m_szTempDirectory = temporaryDirectory();
  m_nTempFd = openNamelessFile(m_szTempDirectory);
  if (m_nTempFd < 0)
    return cannotStart("cannot create the temporary download file in " + m_szTempDirectory + ": " +
                       std::strerror(errno));

  m_pEasy = curl().easy_init();
  m_pMulti = curl().multi_init();
  if (m_pEasy == nullptr || m_pMulti == nullptr) return cannotStart("transfer failed: out of memory");

  CURLcode set = CURLE_OK;
  auto option = [&set](CURLcode result) {
    if (set == CURLE_OK) set = result;
  };
  option(curl().easy_setopt(m_pEasy, CURLOPT_URL, m_szName.c_str()));
  option(curl().easy_setopt(m_pEasy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
  option(curl().easy_setopt(m_pEasy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
  option(curl().easy_setopt(m_pEasy, CURLOPT_FOLLOWLOCATION, 1L));
  option(curl().easy_setopt(m_pEasy, CURLOPT_MAXREDIRS, kMaxRedirects));
  option(curl().easy_setopt(m_pEasy, CURLOPT_FAILONERROR, 1L));
  option(curl().easy_setopt(m_pEasy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds));
  option(curl().easy_setopt(m_pEasy, CURLOPT_LOW_SPEED_LIMIT, 1L));
  option(curl().easy_setopt(m_pEasy, CURLOPT_LOW_SPEED_TIME, kStallSeconds));
  // Every encoding libcurl can decode; the parser sees the decoded body.
  option(curl().easy_setopt(m_pEasy, CURLOPT_ACCEPT_ENCODING, ""));
  // Certificates and host names are always verified; the proxy comes from
  // the environment (http_proxy, https_proxy, no_proxy, ...), which libcurl
  // reads as long as CURLOPT_PROXY is left alone.
  option(curl().easy_setopt(m_pEasy, CURLOPT_SSL_VERIFYPEER, 1L));
  option(curl().easy_setopt(m_pEasy, CURLOPT_SSL_VERIFYHOST, 2L));
  option(curl().easy_setopt(m_pEasy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L));
  option(curl().easy_setopt(m_pEasy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L));
  const char* caBundle = std::getenv(kCaBundleVariable);
  if (caBundle != nullptr && caBundle[0] != '\0') {
    option(curl().easy_setopt(m_pEasy, CURLOPT_CAINFO, caBundle));
    option(curl().easy_setopt(m_pEasy, CURLOPT_PROXY_CAINFO, caBundle));
  }
  option(curl().easy_setopt(m_pEasy, CURLOPT_NOSIGNAL, 1L));
  option(curl().easy_setopt(m_pEasy, CURLOPT_USERAGENT, "quarvel/" QUARVEL_VERSION));
  option(curl().easy_setopt(m_pEasy, CURLOPT_ERRORBUFFER, m_szCurlError));
  option(curl().easy_setopt(m_pEasy, CURLOPT_WRITEFUNCTION, writeCallback));
  option(curl().easy_setopt(m_pEasy, CURLOPT_WRITEDATA, this));
  if (set != CURLE_OK) return cannotStart(std::string("transfer failed: ") + curl().easy_strerror(set));

  CURLMcode added = curl().multi_add_handle(m_pMulti, m_pEasy);
  if (added != CURLM_OK) return cannotStart(std::string("transfer failed: ") + curl().multi_strerror(added));

  driveTransfer(0);
  return 1;
}

size_t CXmlUrlFileManager::OnDataAvailable(const char* data, size_t size) {
  if (m_nTempFd < 0) return 0;
  // The final response's headers are in once its body arrives. An encoded
  // body's length is not the length of what the reader gets.
  curl_off_t announced = -1;
  curl_header* encoding = nullptr;
  if (m_nExpectedSize < 0 && m_pEasy != nullptr &&
      curl().easy_getinfo(m_pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0 &&
      curl().easy_header(m_pEasy, "Content-Encoding", 0, CURLH_HEADER, -1, &encoding) != CURLHE_OK)
    m_nExpectedSize = static_cast<int64_t>(announced);

  // The file holds what arrived since it was last emptied, read or not.
  if (m_nDownloaded - m_nFileStart + size > kMaxAhead) {
    m_bPaused = 1;
    return CURL_WRITEFUNC_PAUSE;
  }
  size_t written = 0;
  while (written < size) {
    const off_t at = static_cast<off_t>(m_nDownloaded - m_nFileStart + written);
    const ssize_t n = ::pwrite(m_nTempFd, data + written, size - written, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      m_szWriteFailure = "cannot write the temporary download file in " + m_szTempDirectory + ": " +
                         std::strerror(n < 0 ? errno : ENOSPC);
      break;
    }
    written += static_cast<size_t>(n);
  }
  m_nDownloaded += written;
  return written;
}

void CXmlUrlFileManager::OnStopBinding(CURLcode result) {
  m_bFinished = 1;
  if (result != CURLE_OK) {
    m_bFailed = 1;
    if (!m_szWriteFailure.empty())
      m_szFailure = m_szWriteFailure;
    else
      m_szFailure = std::string("transfer failed: ") +
                    (m_szCurlError[0] != '\0' ? m_szCurlError : curl().easy_strerror(result));
  }
  releaseTransfer();
}

void CXmlUrlFileManager::driveTransfer(int waitMs) {
  if (m_pMulti == nullptr) return;
  CURLMcode code = CURLM_OK;
  if (waitMs > 0) code = curl().multi_poll(m_pMulti, nullptr, 0, waitMs, nullptr);
  int running = 0;
  if (code == CURLM_OK) {
    // A name lookup thread started here inherits the blocked signals.
    CHandledSignalsBlocked blocked;
    code = curl().multi_perform(m_pMulti, &running);
  }
  if (code != CURLM_OK) {
    abandon(std::string("transfer failed: ") + curl().multi_strerror(code));
    return;
  }
  int pending = 0;
  while (CURLMsg* message = curl().multi_info_read(m_pMulti, &pending)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == m_pEasy) {
      OnStopBinding(message->data.result);
      return;
    }
  }
}

int CXmlUrlFileManager::restartTemporaryFile() {
  // What is still unread (less than a chunk) moves to the start of the file.
  const size_t unread = static_cast<size_t>(m_nDownloaded - m_nReadOffset);
  std::vector<char> tail(unread);
  ssize_t got = 0;
  if (unread > 0) {
    do {
      got = ::pread(m_nTempFd, tail.data(), unread, static_cast<off_t>(m_nReadOffset - m_nFileStart));
    } while (got < 0 && errno == EINTR);
    if (got != static_cast<ssize_t>(unread)) {
      abandon(std::string("cannot read the temporary download file: ") + std::strerror(got < 0 ? errno : EIO));
      return 0;
    }
  }
  // Should the space not be given back, the next bytes overwrite the file
  // from its start all the same.
  const int truncated = ::ftruncate(m_nTempFd, 0);
  static_cast<void>(truncated);
  m_nFileStart = m_nReadOffset;
  size_t written = 0;
  while (written < unread) {
    const ssize_t n = ::pwrite(m_nTempFd, tail.data() + written, unread - written, static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      abandon("cannot write the temporary download file in " + m_szTempDirectory + ": " +
              std::strerror(n < 0 ? errno : ENOSPC));
      return 0;
    }
    written += static_cast<size_t>(n);
  }
  return 1;
}

void CXmlUrlFileManager::resumeTransfer() {
  m_bPaused = 0;
  if (m_pEasy == nullptr) return;
  // libcurl may hand over the bytes it held back from within this call.
  CURLcode resumed = curl().easy_pause(m_pEasy, CURLPAUSE_CONT);
  if (resumed != CURLE_OK) abandon(std::string("transfer failed: ") + curl().easy_strerror(resumed));
}

void CXmlUrlFileManager::releaseTransfer() {
  if (m_pMulti != nullptr && m_pEasy != nullptr) curl().multi_remove_handle(m_pMulti, m_pEasy);
  if (m_pEasy != nullptr) curl().easy_cleanup(m_pEasy);
  if (m_pMulti != nullptr) curl().multi_cleanup(m_pMulti);
  m_pEasy = nullptr;
  m_pMulti = nullptr;
}

void CXmlUrlFileManager::abandon(const std::string& reason) {
  releaseTransfer();
  m_bFinished = 1;
  m_bFailed = 1;
  m_szFailure = reason;
}

int CXmlUrlFileManager::failRead(const std::string& reason) {
  m_szErrorText = reason;
  setResourceError(kTransferFailed);
  logError(0, "CXmlUrlFileManager::Read", "Transfer failed");
  return 0;
}

int CXmlUrlFileManager::Read(char* buffer, int capacity, int& count) {
  count = 0;
  if (m_nTempFd < 0) return failRead("read without an open transfer");
  if (buffer == nullptr || capacity < 1) return failRead("read buffer too small");

  // Keep the download going while the analyser works through what arrived.
  if (!m_bFinished) driveTransfer(0);
  const uint64_t wanted = static_cast<uint64_t>(capacity);
  for (;;) {
    pumpMessages();
    // Full chunks only, whatever the rhythm of the network: a shorter one
    // only once the transfer ended, or to hand over what came before a
    // cancel.
    const uint64_t available = m_nDownloaded - m_nReadOffset;
    if (available >= wanted || (available > 0 && (m_bFinished || isCancelled()))) {
      const size_t n = static_cast<size_t>(available < wanted ? available : wanted);
      ssize_t got = 0;
      do {
        got = ::pread(m_nTempFd, buffer, n, static_cast<off_t>(m_nReadOffset - m_nFileStart));
      } while (got < 0 && errno == EINTR);
      if (got != static_cast<ssize_t>(n)) {
        abandon(std::string("cannot read the temporary download file: ") +
                std::strerror(got < 0 ? errno : EIO));
        return failRead(m_szFailure);
      }
      buffer[got] = '\0';
      count = static_cast<int>(got);
      m_nReadOffset += static_cast<uint64_t>(got);
      return 1;
    }
    if (m_bFinished) {
      if (m_bFailed) return failRead(m_szFailure);
      return 1;
    }
    if (isCancelled()) {
      abandon("transfer cancelled");
      return failRead(m_szFailure);
    }
    // Everything was read, or the transfer waits for room while less than a
    // chunk is left: the file starts again from what is still unread.
    if ((available == 0 || m_bPaused) && m_nFileStart != m_nReadOffset && !restartTemporaryFile())
      return failRead(m_szFailure);
    if (m_bPaused) resumeTransfer();
    // Bytes libcurl held back may have come with the resume.
    if (m_nDownloaded - m_nReadOffset < wanted) driveTransfer(kWaitMs);
  }
}

int CXmlUrlFileManager::Close() {
  releaseTransfer();
  if (m_nTempFd >= 0) {
    ::close(m_nTempFd);
    m_nTempFd = -1;
  }
  return 1;
}
