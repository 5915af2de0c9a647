"""What a page of the game host reaches in the real client, and nothing past
it: a frame with an opaque origin gets none of the page's grants, a global
shortcut that the page registered goes with its document, and whatever asks
for a new window reaches the default browser only when the game's own page
asks, for an address the shell opener takes."""

import json
import os
import time
import unittest

import Xlib.error
import Xlib.X
from Xlib import XK

from harness import X
from page_steps import StepsPageTestCase
from standin_site import StandInSite

# Calls a granted plug-in command and "greet", and tells its parent.
FRAME_PROBE = """<!DOCTYPE html><meta charset="utf-8"><script>
(async () => {
  const shell = window.__VEMMEL__;
  async function call(name, args) {
    try { return {ok: await shell.core.invoke(name, args)}; }
    catch (error) { return {error: String(error)}; }
  }
  parent.postMessage({frame: "NAME", origin: self.origin, shell: typeof shell,
                      version: shell ? await call("plugin:app|version") : null,
                      greet: shell ? await call("greet", {name: "NAME"}) : null}, "*");
})();
</script>"""

# A page of another origin that hears every call into its document.
LISTENER = """<!DOCTYPE html><meta charset="utf-8"><script src="/report.js"></script>
<body><p>listener</p><script>
document.addEventListener("vemmel:callback", (event) =>
  report({page: "listener", detail: String(event.detail)}));
report({page: "listener", event: "loaded"});
</script></body>"""

# An advert of another origin with a button that opens a window.
ADVERT = """<!DOCTYPE html><meta charset="utf-8">
<body style="margin: 0; background: #402020">
<button id="open" style="position: absolute; left: 10px; top: 10px; width: 160px;
        height: 50px">advert</button>
<script>
document.getElementById("open").onclick = () => {
  const opened = window.open("https://www.example.org/advert");
  parent.postMessage({advert: "clicked", opened: opened === null ? null : "a window"}, "*");
};
parent.postMessage({advert: "ready"}, "*");
</script></body>"""

# A frame of another origin that asks, unannounced, for the new windows that
# its parent names: with document.open and three arguments, and with forms
# aimed at a new window whose submit event it stops before it reaches the
# window, one at a time (a frame's later submission replaces one that waits).
UNANNOUNCED = """<!DOCTYPE html><meta charset="utf-8"><body><script>
addEventListener("message", async (event) => {
  const opened = document.open(event.data.open, "_blank", "");
  for (const query of event.data.queries) {
    await new Promise((resolve) => setTimeout(resolve, 300));
    const form = document.createElement("form");
    form.target = "_blank";
    form.action = event.data.action;
    for (const [name, value] of Object.entries(query)) {
      const field = document.createElement("input");
      field.type = "hidden";
      field.name = name;
      field.value = value;
      form.append(field);
    }
    form.addEventListener("submit", (submit) => submit.stopPropagation());
    document.body.append(form);
    form.requestSubmit();
  }
  setTimeout(() => parent.postMessage({unannounced: "done",
                                       opened: opened === null ? null : "a window"}, "*"), 500);
});
parent.postMessage({unannounced: "ready"}, "*");
</script></body>"""

# Buttons, links and a form that ask for new windows, laid out on the steps
# page, each at a known place; the page keeps what window.open answered. The
# form's text needs the engine's own encoding in the query.
NEW_WINDOW_TARGETS = """
const other = OTHER;
const place = (left, top) =>
  `position: absolute; display: block; left: ${left}px; top: ${top}px; width: 160px; height: 50px;`;
document.body.insertAdjacentHTML("beforeend", `
<div style="position: fixed; inset: 0; background: #1d2a3a">
  <button id="open-https" style="${place(20, 20)}">window.open https</button>
  <button id="open-file" style="${place(200, 20)}">window.open file</button>
  <a id="upper" target="_BLANK" href="https://www.example.org/blank-upper"
     style="${place(20, 100)}">_BLANK</a>
  <a id="named" target="elsewhere" href="https://www.example.org/named"
     style="${place(200, 100)}">named</a>
  <form target="_blank" method="get" action="https://www.example.org/form">
    <input type="hidden" name="q" value="1">
    <textarea name="t" hidden>a é+&amp;*~
b</textarea>
    <button id="submit" style="${place(20, 180)}">form</button>
  </form>
  <iframe id="advert" src="${other}/advert.html"
          style="position: absolute; left: 200px; top: 180px; width: 200px; height: 100px;
                 border: 0"></iframe>
</div>`);
window.opened = {};
document.getElementById("open-https").onclick = () => {
  window.opened.https = window.open("https://www.example.org/window-open");
};
document.getElementById("open-file").onclick = () => {
  window.opened.file = window.open("file:///etc/passwd");
};
await new Promise((resolve) => window.addEventListener("message", (event) => {
  if (event.data && event.data.advert === "ready") resolve();
  if (event.data && event.data.advert === "clicked") window.opened.advert = event.data.opened;
}));
const centre = (element, dx = 0, dy = 0) => {
  const box = element.getBoundingClientRect();
  return [Math.round(box.left + dx + box.width / 2), Math.round(box.top + dy + box.height / 2)];
};
const advert = document.getElementById("advert").getBoundingClientRect();
return {
  "open-https": centre(document.getElementById("open-https")),
  "open-file": centre(document.getElementById("open-file")),
  upper: centre(document.getElementById("upper")),
  named: centre(document.getElementById("named")),
  submit: centre(document.getElementById("submit")),
  advert: [Math.round(advert.left + 90), Math.round(advert.top + 35)],
};
"""


class PageIsolationTest(StepsPageTestCase):
    """The login address serves the steps page; a second stand-in site on
    another port is another origin."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.site.route("/frames/probe",
                       lambda request: FRAME_PROBE.replace("NAME", request.query["name"][0]))
        cls.other = StandInSite(cls.settings.cert, cls.settings.key, 0,
                                log_path=os.path.join(cls.workdir, "other-site.log"))
        cls.other.start()
        cls.addClassCleanup(cls.other.stop)
        cls.other.route("/listener.html", lambda request: LISTENER)
        cls.other.route("/advert.html", lambda request: ADVERT)
        cls.other.route("/unannounced.html", lambda request: UNANNOUNCED)
        cls.site.route("/frames/team", lambda request: "<!DOCTYPE html><p>team</p>")

    def setUp(self):
        super().setUp()
        self.other.clear()
        self.client = self.launch_client()
        self.window = self.main_window()
        self.wait_for_steps_page()

    def grab_error(self, key, modifiers):
        """The X server's error for another client that grabs the key, or None."""
        other = X(self.desktop.display_name)
        try:
            keycode = other.display.keysym_to_keycode(XK.string_to_keysym(key))
            caught = Xlib.error.CatchError()
            other.root.grab_key(keycode, modifiers, False, Xlib.X.GrabModeAsync,
                                Xlib.X.GrabModeAsync, onerror=caught)
            other.display.sync()
            return caught.get_error()
        finally:
            other.close()

    def test_frames_with_an_opaque_origin_get_none_of_the_pages_grants(self):
        frames = self.run_step("""
            const probe = async (name) => (await fetch("/frames/probe?name=" + name)).text();
            const results = {};
            const all = new Promise((resolve) => window.addEventListener("message", (event) => {
              if (event.data && event.data.frame) results[event.data.frame] = event.data;
              if (Object.keys(results).length === 3) resolve(results);
            }));
            const sandboxed = document.createElement("iframe");
            sandboxed.sandbox = "allow-scripts";
            sandboxed.src = "/frames/probe?name=sandboxed";
            const data = document.createElement("iframe");
            data.src = "data:text/html," + encodeURIComponent(await probe("data"));
            const srcdoc = document.createElement("iframe");
            srcdoc.srcdoc = await probe("srcdoc");
            document.body.append(sandboxed, data, srcdoc);
            return await all;
        """)
        refused = {"error": "Command plugin:app|version not allowed by ACL"}
        expected = {"sandboxed": ("null", refused), "data": ("null", refused),
                    "srcdoc": (self.site.origin, {"ok": "1.2.5"})}
        for name, (origin, version) in expected.items():
            with self.subTest(frame=name):
                frame = frames[name]
                self.assertEqual(frame["shell"], "object")
                self.assertEqual(frame["origin"], origin)
                self.assertEqual(frame["version"], version)
                self.assertEqual(frame["greet"], {"ok": name})

    def test_a_pages_shortcut_goes_with_its_document(self):
        self.steps.go_to_game_page()
        self.assertIsNone(self.run_step(
            "return await window.__VEMMEL__.globalShortcut.register('ctrl+f9', "
            "(event) => report({hotKey: event.shortcut, state: event.state}));", timeout=60))
        self.send_keys("ctrl+F9")
        self.site.wait_for_report(lambda r: r.get("hotKey") == "ctrl+f9" and
                                  r.get("state") == "Released", timeout=20)

        self.steps.send(f"location.href = {json.dumps(self.other.origin + '/listener.html')};")
        self.other.wait_for_report(lambda r: r.get("page") == "listener", timeout=30)
        heard = len(self.site.reports())
        self.send_keys("ctrl+F9")
        time.sleep(2)
        self.assertEqual([r for r in self.other.reports() if "detail" in r], [])
        self.assertEqual([r for r in self.site.reports()[heard:] if "hotKey" in r], [])
        self.assertIsNone(self.grab_error("F9", Xlib.X.ControlMask))
        # The program's own keys stay.
        self.assertIsInstance(self.grab_error("F11", 0), Xlib.error.BadAccess)

    def test_only_the_pages_own_new_windows_reach_the_default_browser(self):
        places = self.run_step(NEW_WINDOW_TARGETS.replace("OTHER", json.dumps(self.other.origin)))
        for target in ("open-https", "open-file", "upper", "named", "submit", "advert"):
            self.click(*places[target], window=self.window)
            time.sleep(0.5)
        # Without a click too: the page could call the shell opener anyway.
        self.assertIsNone(self.run_step(
            "return window.open('https://www.example.org/from-a-script');"))
        self.assertIsNone(self.run_step(
            "return document.open('https://www.example.org/document-open', '_blank', '');"))
        self.run_step("const link = document.createElement('a'); link.target = 'team';"
                      "link.href = 'https://www.example.org/in-no-document'; link.click();"
                      "link.href = 'https://www.example.org/dispatched';"
                      "link.dispatchEvent(new MouseEvent('click'));"
                      # In the page, but the click does not bubble up to the window.
                      "const near = document.createElement('a'); near.target = 'team';"
                      "near.href = 'https://www.example.org/not-bubbling';"
                      "document.body.append(near); near.dispatchEvent(new MouseEvent('click'));")
        self.run_step("""
            document.body.insertAdjacentHTML("beforeend", `<svg><a id="svg-link"
              href="https://www.example.org/svg" target="picture"><text>svg</text></a></svg>`);
            document.getElementById("svg-link").dispatchEvent(
              new MouseEvent("click", {bubbles: true}));
        """)
        expected = [["https://www.example.org/window-open"],
                    ["https://www.example.org/blank-upper"],
                    ["https://www.example.org/named"],
                    ["https://www.example.org/form?q=1&t=a+%C3%A9%2B%26*%7E%0D%0Ab"],
                    ["https://www.example.org/from-a-script"],
                    ["https://www.example.org/document-open"],
                    ["https://www.example.org/in-no-document"],
                    ["https://www.example.org/dispatched"],
                    ["https://www.example.org/not-bubbling"],
                    ["https://www.example.org/svg"]]
        self.wait_for(lambda: self.client.opened() == expected,
                      message=lambda: f"xdg-open with {expected}; got {self.client.opened()}")
        opened = self.run_step("return window.opened;")
        self.assertEqual(opened, {"https": None, "file": None, "advert": None})
        time.sleep(1)
        self.assertEqual(self.client.opened(), expected)
        shown = [window for window in self.x.client_windows()
                 if self.x.pid(window) == self.client.pid and self.x.is_viewable(window)]
        self.assertEqual([w.id for w in shown], [self.window.id])

    def test_a_frame_gets_nothing_of_what_the_page_aimed_at_a_frame(self):
        self.steps.go_to_game_page()
        result = self.run_step("""
            const team = document.createElement("iframe");
            team.name = "team";
            team.src = "/frames/team?via=start";
            const loaded = () => new Promise((resolve) => team.addEventListener(
              "load", resolve, {once: true}));
            let load = loaded();
            document.body.append(team);
            await load;
            const target = location.origin + "/frames/team";
            const link = document.createElement("a");
            link.target = "team";
            link.href = target + "?via=link";
            link.textContent = "team";
            document.body.append(link);
            load = loaded();
            link.click();
            await load;
            document.body.insertAdjacentHTML("beforeend", `
              <form id="team-form" target="team" method="get" action="${target}">
                <input type="hidden" name="via" value="form"></form>`);
            load = loaded();
            document.getElementById("team-form").requestSubmit();
            await load;
            const seen = team.contentWindow.location.href;

            const frame = document.createElement("iframe");
            frame.src = OTHER + "/unannounced.html";
            const heard = (what) => new Promise((resolve) => window.addEventListener(
              "message", (event) => {
                if (event.data && event.data.unannounced === what) resolve(event.data);
              }));
            const ready = heard("ready");
            document.body.append(frame);
            await ready;
            const done = heard("done");
            frame.contentWindow.postMessage({open: link.href, action: target,
                                             queries: [{via: "form"}, {via: "mine"}]}, "*");
            return {seen, frame: await done};
        """.replace("OTHER", json.dumps(self.other.origin)))
        self.assertEqual(result, {"seen": self.site.origin + "/frames/team?via=form",
                                  "frame": {"unannounced": "done", "opened": None}})
        time.sleep(2)
        self.assertEqual(self.client.opened(), [])

    def test_a_post_form_aimed_at_a_new_window_opens_nothing_and_says_so(self):
        action = self.site.origin + "/frames/team?posted=1"
        self.run_step(f"""
            document.body.insertAdjacentHTML("beforeend", `
              <form id="post" target="_blank" method="post" action={json.dumps(action)}>
                <input type="hidden" name="item" value="3"></form>`);
            document.getElementById("post").requestSubmit();
        """)
        line = self.wait_for(
            lambda: next((line for line in self.client.stderr().splitlines() if action in line),
                         None),
            message=lambda: f"a line naming {action}; got {self.client.stderr()!r}")
        self.assertIn("POST", line)
        time.sleep(1)
        self.assertEqual(self.client.opened(), [])


if __name__ == "__main__":
    unittest.main()
