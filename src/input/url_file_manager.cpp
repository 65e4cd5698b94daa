#include "input/url_file_manager.h"

#include <cerrno>
#include <cstring>
#include <sys/types.h>

#include "base/log.h"

namespace {

constexpr int32_t kTransferFailed = 4004;
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 10;
constexpr int kWaitMs = 100;
constexpr const char* kAllowedProtocols = "http,ftp";

// libcurl's process-wide set-up, done once, on first use, thread-safely.
bool curlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

size_t writeCallback(char* data, size_t size, size_t nmemb, void* userData) {
  return static_cast<CXmlUrlFileManager*>(userData)->OnDataAvailable(data, size * nmemb);
}

}  // namespace

CXmlUrlFileManager::~CXmlUrlFileManager() { Close(); }

int CXmlUrlFileManager::Open(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  Close();
  m_nDownloaded = 0;
  m_nReadOffset = 0;
  m_nExpectedSize = -1;
  m_bFinished = 0;
  m_bFailed = 0;
  m_szFailure.clear();
  m_szCurlError[0] = '\0';
  m_szName = name;

  auto cannotStart = [this](const std::string& reason) {
    Close();
    m_szErrorText = "transfer failed: " + reason;
    setResourceError(kTransferFailed);
    logError(0, "CXmlUrlFileManager::Open", "Transfer not started");
    return 0;
  };

  if (!curlReady()) return cannotStart("libcurl cannot be initialised");
  m_pTempFile = std::tmpfile();
  if (m_pTempFile == nullptr)
    return cannotStart(std::string("cannot create temporary file: ") + std::strerror(errno));

  m_pEasy = curl_easy_init();
  m_pMulti = curl_multi_init();
  if (m_pEasy == nullptr || m_pMulti == nullptr) return cannotStart("out of memory");

  CURLcode set = CURLE_OK;
  auto option = [&set](CURLcode result) {
    if (set == CURLE_OK) set = result;
  };
  option(curl_easy_setopt(m_pEasy, CURLOPT_URL, m_szName.c_str()));
  option(curl_easy_setopt(m_pEasy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols));
  option(curl_easy_setopt(m_pEasy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols));
  option(curl_easy_setopt(m_pEasy, CURLOPT_FOLLOWLOCATION, 1L));
  option(curl_easy_setopt(m_pEasy, CURLOPT_MAXREDIRS, kMaxRedirects));
  option(curl_easy_setopt(m_pEasy, CURLOPT_FAILONERROR, 1L));
  option(curl_easy_setopt(m_pEasy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds));
  option(curl_easy_setopt(m_pEasy, CURLOPT_LOW_SPEED_LIMIT, 1L));
  option(curl_easy_setopt(m_pEasy, CURLOPT_LOW_SPEED_TIME, kStallSeconds));
  option(curl_easy_setopt(m_pEasy, CURLOPT_PROXY, ""));
  option(curl_easy_setopt(m_pEasy, CURLOPT_NOSIGNAL, 1L));
  option(curl_easy_setopt(m_pEasy, CURLOPT_USERAGENT, "quarvel/" QUARVEL_VERSION));
  option(curl_easy_setopt(m_pEasy, CURLOPT_ERRORBUFFER, m_szCurlError));
  option(curl_easy_setopt(m_pEasy, CURLOPT_WRITEFUNCTION, writeCallback));
  option(curl_easy_setopt(m_pEasy, CURLOPT_WRITEDATA, this));
  if (set != CURLE_OK) return cannotStart(curl_easy_strerror(set));

  CURLMcode added = curl_multi_add_handle(m_pMulti, m_pEasy);
  if (added != CURLM_OK) return cannotStart(curl_multi_strerror(added));

  driveTransfer(0);
  return 1;
}

size_t CXmlUrlFileManager::OnDataAvailable(const char* data, size_t size) {
  if (m_pTempFile == nullptr || fseeko(m_pTempFile, 0, SEEK_END) != 0) return 0;
  // The final response's headers are in once its body arrives.
  curl_off_t announced = -1;
  if (m_nExpectedSize < 0 && m_pEasy != nullptr &&
      curl_easy_getinfo(m_pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0)
    m_nExpectedSize = static_cast<int64_t>(announced);
  size_t written = std::fwrite(data, 1, size, m_pTempFile);
  m_nDownloaded += written;
  return written;
}

void CXmlUrlFileManager::OnStopBinding(CURLcode result) {
  m_bFinished = 1;
  if (result != CURLE_OK) {
    m_bFailed = 1;
    m_szFailure = std::string("transfer failed: ") +
                  (m_szCurlError[0] != '\0' ? m_szCurlError : curl_easy_strerror(result));
  }
  releaseTransfer();
}

void CXmlUrlFileManager::driveTransfer(int waitMs) {
  if (m_pMulti == nullptr) return;
  CURLMcode code = CURLM_OK;
  if (waitMs > 0) code = curl_multi_poll(m_pMulti, nullptr, 0, waitMs, nullptr);
  int running = 0;
  if (code == CURLM_OK) code = curl_multi_perform(m_pMulti, &running);
  if (code != CURLM_OK) {
    abandon(std::string("transfer failed: ") + curl_multi_strerror(code));
    return;
  }
  int pending = 0;
  while (CURLMsg* message = curl_multi_info_read(m_pMulti, &pending)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == m_pEasy) {
      OnStopBinding(message->data.result);
      return;
    }
  }
}

void CXmlUrlFileManager::releaseTransfer() {
  if (m_pMulti != nullptr && m_pEasy != nullptr) curl_multi_remove_handle(m_pMulti, m_pEasy);
  if (m_pEasy != nullptr) curl_easy_cleanup(m_pEasy);
  if (m_pMulti != nullptr) curl_multi_cleanup(m_pMulti);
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
  if (m_pTempFile == nullptr) return failRead("read without an open transfer");
  if (buffer == nullptr || capacity < 2) return failRead("read buffer too small");

  // Keep the download going while the analyser works through what arrived.
  if (!m_bFinished) driveTransfer(0);
  for (;;) {
    pumpMessages();
    if (m_nReadOffset < m_nDownloaded) {
      uint64_t wanted = m_nDownloaded - m_nReadOffset;
      size_t n = wanted < static_cast<uint64_t>(capacity - 1) ? static_cast<size_t>(wanted)
                                                              : static_cast<size_t>(capacity - 1);
      size_t got = 0;
      errno = 0;
      if (fseeko(m_pTempFile, static_cast<off_t>(m_nReadOffset), SEEK_SET) == 0)
        got = std::fread(buffer, 1, n, m_pTempFile);
      if (got == 0) {
        abandon(std::string("cannot read the temporary file: ") + std::strerror(errno));
        return failRead(m_szFailure);
      }
      buffer[got] = '\0';
      count = static_cast<int>(got);
      m_nReadOffset += got;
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
    driveTransfer(kWaitMs);
  }
}

int CXmlUrlFileManager::Close() {
  releaseTransfer();
  if (m_pTempFile != nullptr) {
    std::fclose(m_pTempFile);
    m_pTempFile = nullptr;
  }
  return 1;
}
