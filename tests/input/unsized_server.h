// An HTTP/1.0 server on the loopback address that sends a file without
// announcing its size: no Content-Length, the end of the body is the end of
// the connection.
#pragma once

#include <filesystem>
#include <memory>

#include "input/url_test_servers.h"

namespace quarvel_test {

inline std::unique_ptr<ServerProcess> startUnsizedHttpServer(const std::filesystem::path& file) {
  return startScriptedHttpServer("", R"PY(
        self.wfile.write(b'HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n')
        with open(sys.argv[2], 'rb') as body:
            while True:
                piece = body.read(65536)
                if not piece:
                    break
                self.wfile.write(piece)
)PY",
                                 {file.string()});
}

}  // namespace quarvel_test
