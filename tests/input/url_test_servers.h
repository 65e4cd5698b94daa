// Real servers on the loopback address for the URL input tests: Python's
// http.server, pyftpdlib, and a small HTTP server of our own that misbehaves
// on purpose. Each runs as a child process and is stopped on destruction.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quarvel_test {

// Python from the system, with the Debian packages the install step adds.
inline constexpr const char* kPython = "/usr/bin/python3";
// The odd server's body: the first bytes of the sample document.
inline constexpr size_t kOddBodyBytes = 1200;

// A well-formed catalogue of exactly 3000 bytes. Its texts hold no blanks, so
// that no figure but the raw scanner's depends on where the pieces end.
inline std::string sampleDocument() {
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalogue>\n";
  const std::string closing = "</catalogue>\n";
  for (int i = 1;; ++i) {
    std::string n = std::to_string(i);
    std::string item = "  <book id=\"b" + n + "\"  lang=\"en\">\n    <title>Title-" + n +
                       "</title>\n    <price>" + n + ".50</price>\n  </book>\n";
    if (doc.size() + item.size() + closing.size() + 8 > 3000) break;
    doc += item;
  }
  doc += "<!--" + std::string(3000 - doc.size() - closing.size() - 8, 'x') + "-->\n" + closing;
  return doc;
}

// A fresh directory holding doc.xml and sub/index.html, both the document.
inline std::filesystem::path serveDirectory(const std::string& document) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-url-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  std::filesystem::path root = pattern;
  std::filesystem::create_directory(root / "sub");
  for (auto path : {root / "doc.xml", root / "sub" / "index.html"})
    std::ofstream(path, std::ios::binary) << document;
  return root;
}

// A loopback port that nothing listens on (bound, then released).
inline int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}
inline int refusedPort() { return freePort(); }

inline bool accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

class ServerProcess {
 public:
  ServerProcess(pid_t pid, int port, std::string scheme)
      : m_pid(pid), m_port(port), m_scheme(std::move(scheme)) {}
  ~ServerProcess() {
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::string url(const std::string& path) const {
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
  }

 private:
  pid_t m_pid;
  int m_port;
  std::string m_scheme;
};

// Starts argv (with "{port}" replaced by a free port), silenced, and waits
// until it accepts connections; null when it cannot be started.
inline std::unique_ptr<ServerProcess> startServer(const std::string& scheme,
                                                  std::vector<std::string> argv) {
  if (access(kPython, X_OK) != 0) return nullptr;
  int port = freePort();
  if (port == 0) return nullptr;
  for (auto& arg : argv)
    if (arg == "{port}") arg = std::to_string(port);
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);

  // The child dies with the test process, even when that one crashes.
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return nullptr;
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int devNull = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(devNull, fd);
    execv(args[0], args.data());
    _exit(127);
  }

  auto server = std::make_unique<ServerProcess>(pid, port, scheme);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (accepts(port)) return server;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {  // it gave up
      server.release();
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

inline std::unique_ptr<ServerProcess> startHttpServer(const std::filesystem::path& root) {
  return startServer("http", {kPython, "-m", "http.server", "{port}", "--bind", "127.0.0.1",
                              "--directory", root.string()});
}

inline std::unique_ptr<ServerProcess> startFtpServer(const std::filesystem::path& root) {
  return startServer("ftp", {kPython, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "{port}", "-d",
                             root.string()});
}

// GET /cut: announces 3000 bytes, sends the first kOddBodyBytes of the file
// and closes. GET /hold: the same, then keeps the connection open and
// silent. GET /to-file and /to-dict: redirect to schemes that are not
// allowed; GET /to-https: to https://127.0.0.1:httpsPort/doc.xml (nothing
// listens there unless a port is given). GET /loop: redirects to itself,
// endlessly.
inline std::unique_ptr<ServerProcess> startOddHttpServer(const std::filesystem::path& file, int httpsPort = 0) {
  static const char* script = R"PY(
import socketserver, sys, time
port, body = int(sys.argv[1]), open(sys.argv[2], 'rb').read()[:int(sys.argv[3])]
redirects = {'/to-file': 'file:///etc/passwd', '/to-dict': 'dict://127.0.0.1:' + sys.argv[4] + '/d',
             '/to-https': 'https://127.0.0.1:' + sys.argv[4] + '/doc.xml', '/loop': '/loop'}
class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        words = self.rfile.readline().split()
        while self.rfile.readline() not in (b'\r\n', b'\n', b''):
            pass
        path = words[1].decode() if len(words) > 1 else '/'
        if path in redirects:
            self.wfile.write(('HTTP/1.1 302 Found\r\nLocation: %s\r\nContent-Length: 0\r\n'
                              'Connection: close\r\n\r\n' % redirects[path]).encode())
            return
        self.wfile.write(b'HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 3000\r\n'
                         b'Connection: close\r\n\r\n' + body)
        self.wfile.flush()
        if path == '/hold':
            time.sleep(300)
class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
Server(('127.0.0.1', port), Handler).serve_forever()
)PY";
  return startServer("http", {kPython, "-c", script, "{port}", file.string(),
                              std::to_string(kOddBodyBytes), std::to_string(httpsPort != 0 ? httpsPort : freePort())});
}

// File descriptors of this process that refer to deleted files, such as
// the URL manager's temporary file.
inline std::set<std::string> deletedFiles() {
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.string().find("(deleted)") != std::string::npos)
      found.insert(entry.path().filename().string() + " " + target.string());
  }
  return found;
}

inline std::string serverSkipReason(const std::string& which) {
  return "cannot start the test server " + which + " on 127.0.0.1 (needs " + kPython +
         " with python3-pyftpdlib; scripts/install-deps installs them)";
}

}  // namespace quarvel_test
