// Real servers on the loopback address for the URL input tests: Python's
// http.server, pyftpdlib, and small HTTP servers of our own that misbehave
// on purpose or send slowly. Each runs as a child process and is stopped on
// destruction. Every test that uses one starts with REQUIRE_SERVER.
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
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_support.h"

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

// A server child process; stopped on destruction. One that could not be
// started holds why, with its own output, instead of a process.
class ServerProcess {
 public:
  ServerProcess(pid_t pid, int port, std::string scheme)
      : m_pid(pid), m_port(port), m_scheme(std::move(scheme)) {}
  explicit ServerProcess(std::string failure) : m_pid(-1), m_port(0), m_failure(std::move(failure)) {}
  ~ServerProcess() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool running() const { return m_pid > 0; }
  const std::string& failure() const { return m_failure; }
  std::string url(const std::string& path) const {
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
  }

 private:
  pid_t m_pid;
  int m_port;
  std::string m_scheme;
  std::string m_failure;
};

// Skips the test when QUARVEL_TEST_SKIP names the network group; otherwise
// fails it, with the server's own output, when the server did not start (or
// was never started, as when its certificates could not be made).
#define REQUIRE_SERVER(server)                                                                         \
  do {                                                                                                 \
    if (testing_support::skippedGroup("network")) GTEST_SKIP() << testing_support::skipNote("network"); \
    if (!(server)) FAIL() << "server " #server " was not started (were its certificates made?)";       \
    if (!(server)->running()) FAIL() << "server " #server " did not start: " << (server)->failure();    \
  } while (0)

// Starts argv (with "{port}" replaced by a free port) and waits until it
// accepts connections. Its output is kept only to tell why it did not.
// Nothing is started when QUARVEL_TEST_SKIP names the network group.
inline std::unique_ptr<ServerProcess> startServer(const std::string& scheme,
                                                  std::vector<std::string> argv) {
  auto failed = [](const std::string& why) { return std::make_unique<ServerProcess>(why); };
  if (testing_support::skippedGroup("network")) return failed(testing_support::skipNote("network"));
  if (access(kPython, X_OK) != 0)
    return failed(std::string("no ") + kPython + " (Debian package python3; scripts/install-deps installs it)");
  int port = freePort();
  if (port == 0) return failed("no free port on 127.0.0.1");
  for (auto& arg : argv)
    if (arg == "{port}") arg = std::to_string(port);
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);

  std::string outputPath = (std::filesystem::temp_directory_path() / "quarvel-server-XXXXXX").string();
  int output = mkostemp(outputPath.data(), O_CLOEXEC);
  if (output < 0) return failed("cannot create a file for its output");
  auto outputText = [&] {
    std::ifstream in(outputPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.empty() ? std::string("(no output)") : text;
  };
  struct Cleanup {
    int fd;
    std::string path;
    ~Cleanup() {
      close(fd);
      unlink(path.c_str());
    }
  } cleanup{output, outputPath};

  // The child dies with the test process, even when that one crashes.
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) return failed("fork failed");
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(output, 1);
    dup2(output, 2);
    execv(args[0], args.data());
    _exit(127);
  }

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (accepts(port)) return std::make_unique<ServerProcess>(pid, port, scheme);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {  // it gave up
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return failed(argv[0] + " exited with status " + std::to_string(code) + ":\n" + outputText());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return failed("no connection accepted on port " + std::to_string(port) + " within 20 s:\n" + outputText());
}

inline std::unique_ptr<ServerProcess> startHttpServer(const std::filesystem::path& root) {
  return startServer("http", {kPython, "-m", "http.server", "{port}", "--bind", "127.0.0.1",
                              "--directory", root.string()});
}

inline std::unique_ptr<ServerProcess> startFtpServer(const std::filesystem::path& root) {
  return startServer("ftp", {kPython, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "{port}", "-d",
                             root.string()});
}

// A small HTTP server of our own in Python: `setup` runs once (the port is
// sys.argv[1], `arguments` follow it), `handle` (indented for the handler's
// body) answers each request, with the request's path in `path` and its
// headers already read.
inline std::unique_ptr<ServerProcess> startScriptedHttpServer(const std::string& setup, const std::string& handle,
                                                              const std::vector<std::string>& arguments = {}) {
  const std::string script = "import gzip, socketserver, sys, time\nport = int(sys.argv[1])\n" + setup + R"PY(
class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        words = self.rfile.readline().split()
        while self.rfile.readline() not in (b'\r\n', b'\n', b''):
            pass
        path = words[1].decode() if len(words) > 1 else '/'
)PY" + handle + R"PY(
class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
Server(('127.0.0.1', port), Handler).serve_forever()
)PY";
  std::vector<std::string> argv{kPython, "-c", script, "{port}"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return startServer("http", argv);
}

// GET /cut: announces 3000 bytes, sends the first kOddBodyBytes of the file
// and closes. GET /hold: the same, then keeps the connection open and
// silent. GET /to-file and /to-dict: redirect to schemes that are not
// allowed; GET /to-https: to https://127.0.0.1:httpsPort/doc.xml (nothing
// listens there unless a port is given). GET /loop: redirects to itself,
// endlessly.
inline std::unique_ptr<ServerProcess> startOddHttpServer(const std::filesystem::path& file, int httpsPort = 0) {
  return startScriptedHttpServer(R"PY(
body = open(sys.argv[2], 'rb').read()[:int(sys.argv[3])]
redirects = {'/to-file': 'file:///etc/passwd', '/to-dict': 'dict://127.0.0.1:' + sys.argv[4] + '/d',
             '/to-https': 'https://127.0.0.1:' + sys.argv[4] + '/doc.xml', '/loop': '/loop'}
)PY",
                                 R"PY(
        if path in redirects:
            self.wfile.write(('HTTP/1.1 302 Found\r\nLocation: %s\r\nContent-Length: 0\r\n'
                              'Connection: close\r\n\r\n' % redirects[path]).encode())
            return
        self.wfile.write(b'HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 3000\r\n'
                         b'Connection: close\r\n\r\n' + body)
        self.wfile.flush()
        if path == '/hold':
            time.sleep(300)
)PY",
                                 {file.string(), std::to_string(kOddBodyBytes),
                                  std::to_string(httpsPort != 0 ? httpsPort : freePort())});
}

// GET anything: the file, gzip-compressed, with Content-Encoding: gzip and
// the compressed length, whatever the request accepts.
inline std::unique_ptr<ServerProcess> startGzipHttpServer(const std::filesystem::path& file) {
  return startScriptedHttpServer("body = gzip.compress(open(sys.argv[2], 'rb').read())\n", R"PY(
        self.wfile.write(b'HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: gzip\r\n'
                         b'Content-Length: %d\r\nConnection: close\r\n\r\n' % len(body) + body)
)PY",
                                 {file.string()});
}

// GET anything: an endless well-formed stream, <r> and then <i> elements
// for ever, as fast as the client takes them.
inline std::unique_ptr<ServerProcess> startEndlessHttpServer() {
  return startScriptedHttpServer("piece = b'<i>xxxxxxxxxx</i>\\n' * 65536\n", R"PY(
        self.wfile.write(b'HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<r>\n')
        while True:
            self.wfile.write(piece)
)PY");
}

// Serves every path as the file, announced with its size, in pieces of
// pieceBytes with delayMs between them: the body reaches the client in many
// small deliveries.
inline std::unique_ptr<ServerProcess> startTrickleHttpServer(const std::filesystem::path& file, int pieceBytes,
                                                             int delayMs) {
  return startScriptedHttpServer(R"PY(
import socket
body = open(sys.argv[2], 'rb').read()
piece, delay = int(sys.argv[3]), int(sys.argv[4]) / 1000.0
)PY",
                                 R"PY(
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.wfile.write(b'HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n'
                         b'Connection: close\r\n\r\n' % len(body))
        self.wfile.flush()
        for at in range(0, len(body), piece):
            self.wfile.write(body[at:at + piece])
            self.wfile.flush()
            time.sleep(delay)
)PY",
                                 {file.string(), std::to_string(pieceBytes), std::to_string(delayMs)});
}

// Certificates made for the test with openssl: a CA, a server certificate
// for 127.0.0.1 and one for another name, both signed by that CA.
struct TestCertificates {
  std::filesystem::path ca;            // ca.pem: what QUARVEL_CA_BUNDLE names
  std::filesystem::path server;        // server.pem: certificate and key for 127.0.0.1
  std::filesystem::path wrongName;     // wrong.pem: certificate and key for other.example
};

// Runs argv silenced in directory; true when it exits with 0.
inline bool runQuietly(const std::filesystem::path& directory, std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(devNull, fd);
    if (chdir(directory.c_str()) != 0) _exit(127);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes the certificates in directory; empty paths when openssl fails.
inline TestCertificates makeTestCertificates(const std::filesystem::path& directory) {
  if (!runQuietly(directory, {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=quarvel-test-ca", "-keyout", "ca.key", "-out", "ca.pem"}))
    return {};
  for (auto [file, altName] : {std::pair{"server", "IP:127.0.0.1"}, std::pair{"wrong", "DNS:other.example"}}) {
    const std::string name = file;
    std::ofstream(directory / (name + ".ext")) << "subjectAltName=" << altName << "\n";
    if (!runQuietly(directory, {"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=quarvel-test",
                                "-keyout", name + ".key", "-out", name + ".csr"}) ||
        !runQuietly(directory, {"openssl", "x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".crt"}))
      return {};
    std::ofstream pem(directory / (name + ".pem"));
    pem << std::ifstream(directory / (name + ".crt")).rdbuf() << std::ifstream(directory / (name + ".key")).rdbuf();
  }
  return {directory / "ca.pem", directory / "server.pem", directory / "wrong.pem"};
}

// Python's http.server over TLS with the given certificate and key (one PEM).
inline std::unique_ptr<ServerProcess> startHttpsServer(const std::filesystem::path& root,
                                                       const std::filesystem::path& pem) {
  static const char* script = R"PY(
import functools, http.server, ssl, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[2])
server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
)PY";
  return startServer("https", {kPython, "-c", script, "{port}", root.string(), pem.string()});
}

// A forwarding proxy: CONNECT tunnels (for https) and absolute-form GET
// requests (for http). Every request line it receives is appended to log.
inline std::unique_ptr<ServerProcess> startProxy(const std::filesystem::path& log) {
  static const char* script = R"PY(
import socket, socketserver, sys, threading
log = sys.argv[2]
def pipe(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        try:
            b.shutdown(socket.SHUT_WR)
        except OSError:
            pass
class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        line = self.rfile.readline()
        headers = []
        while True:
            h = self.rfile.readline()
            if h in (b'\r\n', b'\n', b''):
                break
            headers.append(h)
        with open(log, 'a') as f:
            f.write(line.decode('latin-1').strip() + '\n')
        method, target = line.split()[:2]
        if method == b'CONNECT':
            host, port = target.decode().rsplit(':', 1)
            upstream = socket.create_connection((host, int(port)))
            self.wfile.write(b'HTTP/1.1 200 Connection established\r\n\r\n')
            self.wfile.flush()
        else:
            rest = target.decode().split('://', 1)[1]
            hostport, path = (rest.split('/', 1) + [''])[:2]
            host, port = (hostport.rsplit(':', 1) + ['80'])[:2]
            upstream = socket.create_connection((host, int(port)))
            upstream.sendall(method + b' /' + path.encode() + b' HTTP/1.0\r\n' +
                             b''.join(h for h in headers if not h.lower().startswith(b'proxy-')) + b'\r\n')
        t = threading.Thread(target=pipe, args=(upstream, self.connection), daemon=True)
        t.start()
        pipe(self.connection, upstream)
        t.join()
        upstream.close()
class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
Server(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
)PY";
  return startServer("http", {kPython, "-c", script, "{port}", log.string()});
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

}  // namespace quarvel_test
