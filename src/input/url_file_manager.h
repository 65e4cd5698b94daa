// Reads an http://, https://, ftp:// or ftps:// document while it downloads.
//
// Open starts a libcurl transfer (multi interface) and returns at once. The
// received bytes go to a self-deleting temporary file; Read hands them out in
// order, at most capacity - 1 bytes a call with a zero byte behind them, and
// drives the transfer while it waits for more. Read returns count 0 only once
// the transfer ended successfully and every byte was delivered.
//
// Failures (code 4004 in the resource error, reason in getErrorText()):
// - Open returns 0 for a null or empty name (nothing set), and when the
//   transfer cannot be started (4004, "transfer failed: ...").
// - A transfer that ends in error (host not found, connection refused or
//   timed out after 30 s, no byte for 60 s, HTTP status 400 or more, an FTP
//   error, a body cut short, a write error on the temporary file) is not a
//   complete document: the bytes that arrived are delivered, then the next
//   Read returns 0 with "transfer failed: " and libcurl's reason.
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
#pragma once

#include <cstdint>
#include <cstdio>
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
  // started to arrive; -1 before that and when none was announced.
  int64_t getExpectedSize() const override { return m_nExpectedSize; }

  // libcurl's write callback: appends the received bytes to the temporary
  // file. Returns the number written; fewer than size makes libcurl end the
  // transfer with a write error.
  size_t OnDataAvailable(const char* data, size_t size);
  // End of the transfer, whatever its outcome: records the outcome and
  // releases the transfer's handles.
  void OnStopBinding(CURLcode result);

 private:
  // One pass of the transfer: optionally waits up to waitMs for activity,
  // then lets libcurl do what it can without blocking.
  void driveTransfer(int waitMs);
  void releaseTransfer();
  // Ends the transfer as failed with that reason; later reads fail with it.
  void abandon(const std::string& reason);
  int failRead(const std::string& reason);

  FILE* m_pTempFile = nullptr;
  int m_bFinished = 0;
  int m_bFailed = 0;
  std::string m_szFailure;
  uint64_t m_nDownloaded = 0;
  uint64_t m_nReadOffset = 0;
  int64_t m_nExpectedSize = -1;
  CURLM* m_pMulti = nullptr;
  CURL* m_pEasy = nullptr;
  char m_szCurlError[CURL_ERROR_SIZE] = {};
};
