// Reads an http://, https://, ftp:// or ftps:// document while it downloads.
//
// Open starts a libcurl transfer (multi interface) and returns at once. The
// received bytes go to a temporary file in $TMPDIR (the system's temporary
// directory when that is unset), removed from its directory at once so that
// it goes with the process whatever happens; Read hands them out in order,
// in chunks of exactly capacity bytes with a zero byte behind them (the
// buffer holds capacity + 1 bytes), and drives the transfer while it waits
// until a chunk is complete: only the last chunk is shorter, so the chunks
// never depend on how the bytes came over the network. Read returns count 0
// only once the transfer ended successfully and every byte was delivered.
// Bodies the server compressed (Content-Encoding) are delivered decoded.
//
// The download never runs more than kMaxAhead bytes ahead of the reader:
// the temporary file starts again from the unread bytes whenever the reader
// has taken everything in it or the transfer waits for room, and when the
// next bytes would make it larger than kMaxAhead the transfer is paused
// until the reader has drained it. So the file never grows beyond
// kMaxAhead, however long the stream.
//
// Failures (code 4004 in the resource error, reason in getErrorText()):
// - Open returns 0 for a null or empty name (nothing set), when libcurl
//   cannot be loaded (4004, "SCHEME inputs need libcurl: " and the dynamic
//   linker's reason; see curl_library.h), and when the transfer cannot be
//   started (4004, "transfer failed: ...", or "cannot create the temporary
//   download file in DIR: ...").
// - A transfer that ends in error (host not found, connection refused or
//   timed out after 30 s, no byte for 60 s, HTTP status 400 or more, an FTP
//   error, a body cut short) is not a complete document: the bytes that
//   arrived are delivered, then the next Read returns 0 with "transfer
//   failed: " and libcurl's reason. A write to the temporary file that fails
//   (a full disk) ends the transfer the same way, the reason being "cannot
//   write the temporary download file in DIR: " and the system's reason.
// - Ctrl-C while Read waits with nothing to deliver: the transfer is
//   aborted and Read returns 0 with 4004 and "transfer cancelled". Returning
//   count 0 with success would claim a complete document, and the analyser
//   only checks the cancel flag after a read that delivered bytes, so a
//   failed read is the only honest way to end there. Bytes already in the
//   temporary file are still delivered first, after which the analyser sees
//   the cancel flag and stops as after any cancel.
//
// Only http, https, ftp and ftps are allowed, for the first request and for
// every redirect (at most 10 followed). TLS certificates and host names are
// always verified, against the system's CA store or, when the environment
// variable QUARVEL_CA_BUNDLE names a file, against the CAs in that file
// (a certificate error fails the transfer with libcurl's reason). Proxies
// are taken from the environment as libcurl reads it (http_proxy,
// https_proxy, ftp_proxy, all_proxy, no_proxy and their upper-case forms).
// libcurl runs on the calling thread; any thread it starts (name lookups)
// never takes the handled signals (interrupt.h).
#pragma once

#include <cstdint>
#include <string>

#include <curl/curl.h>

#include "input/file_manager.h"

class CXmlUrlFileManager : public CXmlFileManager {
 public:
  CXmlUrlFileManager() = default;
  // Aborts a transfer still running and removes the temporary file.
  ~CXmlUrlFileManager() override;

  int Open(const char* name) override;
  int Read(char* buffer, int capacity, int& count) override;
  // Aborts a running transfer, closes (and so removes) the temporary file; 1.
  int Close() override;
  // The size the server announced (Content-Length, FTP SIZE) once the body
  // started to arrive; -1 before that, when none was announced, and for an
  // encoded body (its announced size is not the decoded one).
  int64_t getExpectedSize() const override { return m_nExpectedSize; }

  // The most bytes the temporary file ever holds (and so the most it holds
  // that Read has not delivered).
  static constexpr uint64_t kMaxAhead = uint64_t{64} << 20;

  // libcurl's write callback: appends the received bytes to the temporary
  // file. Returns the number written; fewer than size makes libcurl end the
  // transfer with a write error. CURL_WRITEFUNC_PAUSE (nothing taken, the
  // transfer paused) when the bytes would put the file over kMaxAhead.
  size_t OnDataAvailable(const char* data, size_t size);
  // End of the transfer, whatever its outcome: records the outcome and
  // releases the transfer's handles.
  void OnStopBinding(CURLcode result);

 private:
  // One pass of the transfer: optionally waits up to waitMs for activity,
  // then lets libcurl do what it can without blocking.
  void driveTransfer(int waitMs);
  // Drops what was read from the temporary file, keeping the unread bytes
  // (less than a chunk) at its start; 0 with the transfer abandoned when the
  // file fails.
  int restartTemporaryFile();
  // Lets a paused transfer go on.
  void resumeTransfer();
  void releaseTransfer();
  // Ends the transfer as failed with that reason; later reads fail with it.
  void abandon(const std::string& reason);
  int failRead(const std::string& reason);

  int m_nTempFd = -1;
  std::string m_szTempDirectory;
  int m_bFinished = 0;
  int m_bFailed = 0;
  int m_bPaused = 0;
  std::string m_szFailure;
  std::string m_szWriteFailure;  // why the last write to the temporary file failed
  // Positions in the downloaded stream: bytes received, bytes delivered, and
  // the stream position of the temporary file's first byte.
  uint64_t m_nDownloaded = 0;
  uint64_t m_nReadOffset = 0;
  uint64_t m_nFileStart = 0;
  int64_t m_nExpectedSize = -1;
  CURLM* m_pMulti = nullptr;
  CURL* m_pEasy = nullptr;
  char m_szCurlError[CURL_ERROR_SIZE] = {};
};
