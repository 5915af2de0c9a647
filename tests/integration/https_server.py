#!/usr/bin/env python3
"""Serves the test pages over HTTPS on two loopback ports (two origins) and
appends every POST to /report as one line to the report file.

Usage: https_server.py CERT KEY PAGES_DIR REPORT_FILE
Prints "PORTS <first> <second>" once both listen.
"""
import functools
import http.server
import ssl
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    report_file = None
    lock = threading.Lock()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        if self.path.startswith("/report"):
            with Handler.lock, open(Handler.report_file, "a", encoding="utf-8") as report:
                report.write(body.replace("\n", " ") + "\n")
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    cert, key, pages, report = sys.argv[1:5]
    Handler.report_file = report
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    handler = functools.partial(Handler, directory=pages)
    servers = []
    for _ in range(2):
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        servers.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORTS %d %d" % tuple(s.server_address[1] for s in servers), flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
