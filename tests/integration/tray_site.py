"""A stand-in game site over HTTPS on loopback that counts the requests it
sees per path."""

import collections
import http.server
import ssl
import threading


class StandInSite:
    def __init__(self, port, certificate, key):
        self.requests = collections.Counter()
        self._lock = threading.Lock()
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                path = self.path.split("?", 1)[0]
                with site._lock:
                    site.requests[path] += 1
                body = ("<!doctype html><html><head><meta charset='utf-8'>"
                        "<title>login</title></head><body>login</body></html>").encode()
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        self._server.socket = context.wrap_socket(self._server.socket, server_side=True)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    def start(self):
        self._thread.start()

    def stop(self):
        self._server.shutdown()
        self._server.server_close()

    def count(self, path):
        with self._lock:
            return self.requests[path]
