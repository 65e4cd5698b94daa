// The input interface through which the analyser reads a document, whatever
// its source, and the process-wide resource error code.
#pragma once

#include <cstdint>
#include <string>

// Code of the last resource failure on this thread (a resource manager is
// used by one thread): 4000 out of memory, 4001 bad name or unreadable local
// file, 4004 failed URL transfer, 4005 compressed data that cannot be
// decoded. Never cleared.
extern thread_local int32_t g_nResourceError;
void setResourceError(int32_t code);
int32_t getResourceError();

class CXmlFileManager {
 public:
  CXmlFileManager() = default;
  virtual ~CXmlFileManager() = default;
  CXmlFileManager(const CXmlFileManager&) = delete;
  CXmlFileManager& operator=(const CXmlFileManager&) = delete;

  // 1 when the input can be read, 0 otherwise (reason in getErrorText()).
  virtual int Open(const char* name) = 0;
  // Delivers `capacity` bytes into buffer and their number in count; fewer
  // only when the input ended (or failed, or was cancelled) before the
  // chunk was full, so that the same input gives the same chunks whatever
  // its source. 1 on success (count 0: the input is exhausted), 0 when
  // reading failed. The URL manager also writes a 0 byte behind the chunk:
  // its buffer holds capacity + 1 bytes.
  virtual int Read(char* buffer, int capacity, int& count) = 0;
  // Releases the input; 1.
  virtual int Close() = 0;

  void setUserData(int data) { m_nUserData = data; }
  int getUserData() const { return m_nUserData; }

  // Inputs of a known size below `bytes` are read on the caller's thread
  // alone (set before Open; 0, the default: read ahead where it helps).
  void setThreadsFrom(int64_t bytes) { m_nThreadsFrom = bytes; }

  int isCancelled() const { return m_bCancelled; }
  void setCancelled(int flag) { m_bCancelled = flag; }

  // Services the user's cancel request: after Ctrl-C the manager is cancelled.
  void pumpMessages();

  // The input's size in bytes when it is known (a local file, a download
  // whose server announced it), -1 otherwise.
  virtual int64_t getExpectedSize() const { return -1; }
  // How far reading stands against getExpectedSize() when that is not the
  // bytes delivered: for a compressed input, the compressed bytes taken so
  // far. -1 when it is the bytes delivered.
  virtual int64_t getSourceBytesConsumed() const { return -1; }

  // Reads the rest of a compressed input, discarding it, to tell whether
  // its data is damaged: a damaged stream may decode into bytes that the
  // parser refuses before the decoder's checksum tells, and then the damage
  // is the input's failure. 1 when the data is damaged (code and reason set
  // as a failed Read sets them); 0 when the rest decodes cleanly, reading
  // it fails or is cancelled, or the input is not compressed.
  virtual int findDecodingFault() { return 0; }

  // Human-readable reason of the last failed Open or Read, for the user.
  const std::string& getErrorText() const { return m_szErrorText; }

 protected:
  std::string m_szName;
  int m_bCancelled = 0;
  int m_nUserData = 0;
  int64_t m_nThreadsFrom = 0;
  std::string m_szErrorText;
};

// A new manager for the name, owned by the caller; null when out of memory.
// It reads through the decoding layer (CXmlDecodingFileManager) from the
// manager that fits the name: the URL manager for the names isUrlInputName
// takes, the standard input manager for "-", the local file manager
// otherwise.
CXmlFileManager* chooseResourceManager(const char* name);
