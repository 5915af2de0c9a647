"""The steps page (site/vost/client/plugins.html): a page of the stand-in site
that runs what a test hands it, step by step, in the real client.

Each step is the body of an async function; the page asks "/plugins/step"
for the next one and reports its outcome to the site: {step, ok: true, value}
or {step, ok: false, error}. StepsPageTestCase serves the page at the login
address, so that the client opens it.
"""

import itertools
import json
import os
import threading

from harness import ClientTestCase
from standin_site import LOGIN_PATH, SITE_ROOT, Response

PLUGIN_PAGE = os.path.join(SITE_ROOT, "vost", "client", "plugins.html")


def steps_page():
    with open(PLUGIN_PAGE, encoding="utf-8") as page:
        return page.read()


class PageSteps:
    """Hands steps (bodies of async functions) to the plug-in page, which
    polls for them, and waits for the page's report of each."""

    def __init__(self, site):
        self.site = site
        self.lock = threading.Lock()
        self.steps = []
        self.ids = itertools.count(1)

    def answer(self, request):
        after = int(request.query.get("after", ["0"])[0])
        with self.lock:
            step = next((s for s in self.steps if s["id"] > after), None)
        if step is None:
            return Response(204)
        return Response(200, json.dumps(step), "application/json")

    def send(self, code):
        with self.lock:
            step = {"id": next(self.ids), "code": code}
            self.steps.append(step)
        return step["id"]

    def result(self, step, timeout=30):
        return self.site.wait_for_report(
            lambda r: isinstance(r, dict) and r.get("step") == step, timeout=timeout)

    def run(self, code, timeout=30):
        return self.result(self.send(code), timeout)

    def go_to_game_page(self, timeout=60, wait=True):
        """Takes the page to a game page of the site (its query holds
        is_client=1) that is the steps page again and goes on after the steps
        run so far; answers once it has loaded (at once without `wait`: steps
        sent next run as soon as it has)."""
        body = steps_page()
        navigate = self.send("location.href = '/vost/game-steps.php?is_client=1&domain=s7';")
        self.site.route("/vost/game-steps.php",
                        lambda request: body.replace("let done = 0;", f"let done = {navigate};"))
        if not wait:
            return
        self.site.wait_for_report(
            lambda r: r.get("page") == "plugins" and "is_client=1" in r.get("href", ""),
            timeout=timeout)


class StepsPageTestCase(ClientTestCase):
    """Tests whose client opens the steps page at the login address; each
    starts the client itself (and waits with wait_for_steps_page())."""

    start_client = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        body = steps_page()
        cls.site.route(LOGIN_PATH, lambda request: body)

    def setUp(self):
        super().setUp()
        self.steps = PageSteps(self.site)
        self.site.route("/plugins/step", self.steps.answer)

    def wait_for_steps_page(self):
        """The page's report that it has loaded."""
        return self.site.wait_for_report(lambda r: r.get("page") == "plugins", timeout=30)

    def run_step(self, code, timeout=30):
        result = self.steps.run(code, timeout)
        self.assertTrue(result["ok"], f"the step failed: {result}")
        return result["value"]

    def failed_step(self, code, timeout=30):
        result = self.steps.run(code, timeout)
        self.assertFalse(result["ok"], f"the step succeeded: {result}")
        return result["error"]
