"""The stand-in game site: a small HTTPS server on loopback.

It serves the files under tests/e2e/site/ (the query string does not pick the
file, so "/vost/game.php?is_client=1&domain=s12" serves site/vost/game.php),
logs every request, and takes reports from the test pages:

  POST /report          the body (JSON if it parses, else text) is kept;
  GET  /report?k=v&...  the query is kept (a beacon for pages that cannot POST).

Logging in (a POST to the login page) leads to the game page (GAME_PATH).
The pages ask GET /next what to do: "wait" (the default), or the step a test
set with StandInSite.set_next_step() ("login", "reload"), which is handed out
once.

Tests can add routes of their own with StandInSite.route().

Run on its own (the demo does): python3 standin_site.py --cert C --key K --port P
"""

import argparse
import http.server
import json
import mimetypes
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

SITE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "site")
LOGIN_PATH = "/vost/client/login.php"
GAME_PATH = "/vost/game.php?a=1&is_client=1&domain=s12"

# The ".php" pages are static stand-ins.
CONTENT_TYPES = {".php": "text/html; charset=utf-8", ".html": "text/html; charset=utf-8",
                 ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
                 ".json": "application/json", ".svg": "image/svg+xml", ".png": "image/png"}


class Request:
    """One request as the site saw it."""

    def __init__(self, method, target, headers, body):
        self.method = method
        self.target = target  # path with query, as sent
        parsed = urllib.parse.urlsplit(target)
        self.path = parsed.path
        self.query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        self.headers = headers
        self.body = body
        self.time = time.monotonic()

    def __repr__(self):
        return f"{self.method} {self.target}"


class Response:
    def __init__(self, status=200, body=b"", content_type="text/plain; charset=utf-8",
                 headers=None):
        self.status = status
        self.body = body.encode() if isinstance(body, str) else body
        self.content_type = content_type
        self.headers = headers or {}


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "StandInGameSite/1"

    def do_GET(self):
        self._handle()

    def do_HEAD(self):
        self._handle(send_body=False)

    def do_POST(self):
        self._handle()

    def _handle(self, send_body=True):
        site = self.server.site
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        request = Request(self.command, self.path, dict(self.headers.items()), body)
        site._record(request)
        try:
            response = site._respond(request)
        except Exception as error:  # a broken test route must not stop the site
            response = Response(500, f"route failed: {error!r}\n")
        self.send_response(response.status)
        self.send_header("Content-Type", response.content_type)
        self.send_header("Content-Length", str(len(response.body)))
        self.send_header("Cache-Control", "no-store")
        for name, value in response.headers.items():
            self.send_header(name, value)
        self.end_headers()
        if send_body:
            self.wfile.write(response.body)

    def log_message(self, format, *args):
        if self.server.site.verbose:
            sys.stderr.write("stand-in site: " + (format % args) + "\n")


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, family, site, context):
        self.address_family = family
        self.site = site
        self.context = context
        super().__init__(address, _Handler)

    def server_bind(self):
        if self.address_family == socket.AF_INET6:
            self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
        super().server_bind()

    def get_request(self):
        sock, address = super().get_request()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def finish_request(self, request, client_address):
        try:
            request.do_handshake()
        except (ssl.SSLError, OSError):
            return  # e.g. a client that does not trust the certificate
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        if self.site.verbose:
            super().handle_error(request, client_address)


class StandInSite:
    """The site on 127.0.0.1 (and ::1 where the machine has it), on one port;
    port 0 takes a free one (see `port` once started)."""

    def __init__(self, cert, key, port, root=SITE_ROOT, log_path=None, verbose=False):
        self.cert = cert
        self.key = key
        self.port = int(port)
        self.root = os.path.abspath(root)
        self.log_path = log_path
        self.verbose = verbose
        self._lock = threading.Condition()
        self._requests = []
        self._reports = []
        self._routes = {}
        self._next_step = "wait"
        self._servers = []
        self._threads = []

    # -- life -----------------------------------------------------------------
    def start(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, self.key)
        try:
            self._servers.append(_Server(("127.0.0.1", self.port), socket.AF_INET, self, context))
        except OSError as error:
            raise RuntimeError(f"the stand-in site cannot listen on 127.0.0.1:{self.port} "
                               f"({error.strerror}); is another one running?") from error
        self.port = self._servers[0].server_address[1]
        # "localhost" may resolve to ::1 first; answer there too when possible.
        if socket.has_ipv6:
            try:
                self._servers.append(_Server(("::1", self.port), socket.AF_INET6, self, context))
            except OSError:
                pass
        for server in self._servers:
            thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1},
                                      name=f"stand-in site {server.server_address[0]}",
                                      daemon=True)
            thread.start()
            self._threads.append(thread)
        return self

    def stop(self):
        for server in self._servers:
            server.shutdown()
            server.server_close()
        for thread in self._threads:
            thread.join(5)
        self._servers.clear()
        self._threads.clear()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    @property
    def origin(self):
        return f"https://localhost:{self.port}"

    # -- what tests use -------------------------------------------------------
    def route(self, path, handler):
        """Answer `path` (without query) with handler(request) -> Response | str | bytes."""
        with self._lock:
            self._routes[path] = handler

    def requests(self):
        with self._lock:
            return list(self._requests)

    def paths(self):
        """Every request target (path with query) in arrival order."""
        return [request.target for request in self.requests()]

    def reports(self):
        with self._lock:
            return list(self._reports)

    def clear(self):
        with self._lock:
            self._requests.clear()
            self._reports.clear()
            self._next_step = "wait"

    def set_next_step(self, step):
        """What the next page that asks /next is told to do (once)."""
        with self._lock:
            self._next_step = step

    def count(self, path):
        """How many requests for this path (without query) came so far."""
        return sum(1 for request in self.requests() if request.path == path)

    def wait_for_request(self, predicate, timeout=30):
        """The first request for which predicate(request) holds (a path string matches
        the request's path exactly)."""
        if isinstance(predicate, str):
            wanted = predicate
            predicate = lambda request: request.path == wanted
        return self._wait(lambda: next((r for r in self._requests if predicate(r)), None),
                          timeout, lambda: f"no such request; seen: {self._targets()}")

    def wait_for_report(self, predicate=lambda report: True, timeout=30, since=0):
        """The first report for which predicate(report) holds, among those that
        came after the first `since` (len(reports()) before an action waits
        for a report the action caused)."""
        return self._wait(lambda: next((r for r in self._reports[since:] if predicate(r)), None),
                          timeout, lambda: f"no such report; seen: {self._reports!r}")

    # -- inside ---------------------------------------------------------------
    def _targets(self):
        return [request.target for request in self._requests]

    def _wait(self, find, timeout, describe):
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                found = find()
                if found is not None:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"stand-in site, after {timeout} s: {describe()}")
                self._lock.wait(left)

    def _record(self, request):
        with self._lock:
            self._requests.append(request)
            if request.path == "/report":
                self._reports.append(_report_of(request))
            self._lock.notify_all()
        if self.log_path:
            with open(self.log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps({"method": request.method, "target": request.target}) + "\n")
        if self.verbose:
            sys.stderr.write(f"stand-in site: {request.method} {request.target}\n")

    def _respond(self, request):
        with self._lock:
            handler = self._routes.get(request.path)
        if handler is not None:
            answer = handler(request)
            return answer if isinstance(answer, Response) else Response(200, answer, "text/html; charset=utf-8")
        if request.path == "/report":
            return Response(204)
        if request.path == "/next":
            with self._lock:
                step, self._next_step = self._next_step, "wait"
            return Response(200, step)
        if request.method == "POST" and request.path == LOGIN_PATH:
            return Response(303, b"", headers={"Location": GAME_PATH})
        return self._file(request.path)

    def _file(self, path):
        relative = os.path.normpath(urllib.parse.unquote(path)).lstrip("/")
        full = os.path.realpath(os.path.join(self.root, relative))
        if full != self.root and not full.startswith(self.root + os.sep):
            return Response(404, "not found\n")
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        if not os.path.isfile(full):
            return Response(404, "not found\n")
        with open(full, "rb") as page:
            body = page.read()
        extension = os.path.splitext(full)[1]
        content_type = CONTENT_TYPES.get(extension) or mimetypes.guess_type(full)[0] or "application/octet-stream"
        return Response(200, body, content_type)


def _report_of(request):
    if request.method == "POST":
        text = request.body.decode("utf-8", "replace")
        try:
            return json.loads(text)
        except ValueError:
            return text
    return {name: values[-1] for name, values in request.query.items()}


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve the stand-in game site on loopback.")
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--root", default=SITE_ROOT)
    parser.add_argument("--log", help="append every request to this file (JSON lines)")
    parser.add_argument("--quiet", action="store_true")
    args = parser.parse_args(argv)
    site = StandInSite(args.cert, args.key, args.port, args.root, args.log, verbose=not args.quiet)
    try:
        site.start()
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 1
    print(f"stand-in game site on {site.origin}/ (Ctrl+C stops it)", file=sys.stderr, flush=True)
    stop = threading.Event()
    import signal
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    try:
        while not stop.wait(0.5):
            pass
    except KeyboardInterrupt:
        pass
    site.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
