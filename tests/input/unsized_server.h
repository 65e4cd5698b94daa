// An HTTP/1.0 server on the loopback address that sends a file without
// announcing its size: no Content-Length, the end of the body is the end of
// the connection.
#pragma once

#include <filesystem>
#include <memory>

#include "input/url_test_servers.h"

namespace quarvel_test {

inline std::unique_ptr<ServerProcess> startUnsizedHttpServer(const std::filesystem::path& file) {
  static const char* script = R"PY(
import socketserver, sys
port, path = int(sys.argv[1]), sys.argv[2]
class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        while self.rfile.readline() not in (b'\r\n', b'\n', b''):
            pass
        self.wfile.write(b'HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n')
        with open(path, 'rb') as body:
            while True:
                piece = body.read(65536)
                if not piece:
                    break
                self.wfile.write(piece)
class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
Server(('127.0.0.1', port), Handler).serve_forever()
)PY";
  return startServer("http", {kPython, "-c", script, "{port}", file.string()});
}

}  // namespace quarvel_test
