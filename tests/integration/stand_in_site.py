"""A stand-in game site over HTTPS on loopback: a login page, a game page and
an endpoint where the pages report what they saw."""

import http.server
import queue
import ssl
import threading
import urllib.parse

GAME_PATH = "/vost/game.php?a=1&is_client=1&domain=s12"

# Both pages dispatch a cancelable contextmenu event once they have loaded and
# report whether something prevented it. Then they wait for the test's word:
# the login page to log in, the game page to reload.
LOGIN_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>login</title></head>
<body><form method="post" action="/vost/client/login.php">
<input name="user" value="player"></form>
<script>
window.addEventListener("load", () => setTimeout(() => {
  const e = new MouseEvent("contextmenu", {bubbles: true, cancelable: true});
  document.body.dispatchEvent(e);
  fetch("/report?page=login&prevented=" + e.defaultPrevented);
  const poll = () => fetch("/next").then(r => r.text()).then(t => {
    if (t === "login") { document.forms[0].submit(); } else { setTimeout(poll, 200); }
  });
  poll();
}, 500));
</script></body></html>
"""

GAME_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>game</title></head>
<body><p>game</p>
<script>
window.addEventListener("load", () => setTimeout(() => {
  const e = new MouseEvent("contextmenu", {bubbles: true, cancelable: true});
  document.body.dispatchEvent(e);
  fetch("/report?page=game&prevented=" + e.defaultPrevented);
  const poll = () => fetch("/next").then(r => r.text()).then(t => {
    if (t === "reload") { location.reload(); } else { setTimeout(poll, 200); }
  });
  poll();
}, 500));
</script></body></html>
"""


class StandInSite:
    def __init__(self, port, cert, key):
        self.reports = queue.Queue()
        self.next_step = "wait"
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def answer(self, body, content_type="text/html; charset=utf-8", status=200):
                data = body.encode()
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(data)

            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                if url.path == "/vost/client/login.php":
                    self.answer(LOGIN_PAGE)
                elif url.path == "/vost/game.php":
                    self.answer(GAME_PAGE)
                elif url.path == "/report":
                    site.reports.put(dict(urllib.parse.parse_qsl(url.query)))
                    self.answer("ok", "text/plain")
                elif url.path == "/next":
                    step = site.next_step
                    if step == "reload":
                        site.next_step = "wait"  # once
                    self.answer(step, "text/plain")
                else:
                    self.answer("not found", "text/plain", 404)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                self.rfile.read(length)
                self.send_response(303)
                self.send_header("Location", GAME_PATH)
                self.send_header("Content-Length", "0")
                self.end_headers()

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def start(self):
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def report(self, page, timeout=30):
        """The next report of this page."""
        while True:
            entry = self.reports.get(timeout=timeout)
            if entry.get("page") == page:
                return entry
