"""What the benchmarks that run windows share: a build's programs, a private
desktop (Xvfb, openbox, a D-Bus session bus, from the end-to-end harness)
with the stand-in game site, programs started on it with fresh profiles, and
the memory of a program with the web engine's processes.

    with BenchDesktop(Build.from_folder("build/test")) as bench:
        window = bench.start_client()            # or bench.start_bare(url, "--dark"),
                                                 # bench.start_chromium(url, binary, size)
        bench.site.wait_for_report(...)
        print(bench.first_request_delay(window, LOGIN_PATH), pss_kib(window))
        window.stop()
"""

import base64
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "e2e"))
import harness  # noqa: E402
import Xlib.error  # noqa: E402
from standin_site import LOGIN_PATH, StandInSite  # noqa: E402,F401 (LOGIN_PATH for the benchmarks)


class Build:
    """The programs and the stand-in site's settings of a build folder
    configured with -DVELSTRAND_STANDIN_SITE=ON."""

    def __init__(self, folder, client, bare, cert, key, port):
        self.folder = folder
        self.client = client
        self.bare = bare
        self.cert = cert
        self.key = key
        self.port = port

    @classmethod
    def from_folder(cls, folder):
        folder = os.path.abspath(folder)
        cache = _cmake_cache(os.path.join(folder, "CMakeCache.txt"))
        if cache.get("VELSTRAND_STANDIN_SITE", "OFF").upper() not in ("ON", "TRUE", "1"):
            raise SystemExit(f"{folder} is not a stand-in site build: configure it with "
                             "-DVELSTRAND_STANDIN_SITE=ON")
        build = cls(folder, os.path.join(folder, "velstrand"),
                    os.path.join(folder, "benchmarks", "bare_webview"),
                    os.path.join(folder, "standin-site", "cert.pem"),
                    os.path.join(folder, "standin-site", "key.pem"),
                    int(cache.get("VELSTRAND_STANDIN_PORT", "47443")))
        for path in (build.client, build.bare, build.cert, build.key):
            if not os.path.exists(path):
                raise SystemExit(f"{path} is missing: build {folder} first")
        return build


def _cmake_cache(path):
    """NAME -> value of a CMakeCache.txt."""
    if not os.path.exists(path):
        raise SystemExit(f"{path} is missing: configure the build folder first")
    values = {}
    with open(path, encoding="utf-8") as cache:
        for line in cache:
            name, colon, rest = line.partition(":")
            if colon and "=" in rest and not line.startswith(("#", "//")):
                values[name] = rest.split("=", 1)[1].strip()
    return values


def only_named(named, only, what):
    """The entries of `named` whose names the comma-separated `only` lists
    (all when it is empty), in its order; `what` names them in the error."""
    if not only:
        return named
    names = only.split(",")
    unknown = [name for name in names if name not in named]
    if unknown:
        raise SystemExit(f"--only: no {what} named {', '.join(unknown)}")
    return {name: named[name] for name in names}


class Window:
    """A program showing one window, started at `started` (time.monotonic())."""

    def __init__(self, name, process, workdir, stderr_path, started):
        self.name = name
        self.process = process
        self.workdir = workdir
        self.stderr_path = stderr_path
        self.started = started

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.running()

    def stop(self):
        return self.process.stop()

    def stderr(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as err:
            return err.read()


# Programs in a network namespace of their own reach an X server started
# outside it only through its socket file, which an X server that another
# namespace starts on the same display number replaces. So the desktop's X
# server starts inside the namespace (its clients connect to its abstract
# socket there first), on a number far above those that servers picking the
# first free one take.
FIRST_OWN_DISPLAY = 64


def _free_display_number():
    for number in range(FIRST_OWN_DISPLAY, FIRST_OWN_DISPLAY + 100):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return number
    raise RuntimeError("no free X display number")


class _NamespaceDesktop(harness.Desktop):
    """The harness's desktop with its X server on a display number of its own."""

    def _start_x(self):
        number = _free_display_number()
        with self._log("xvfb") as log:
            self.processes.append(harness.Process(
                "Xvfb", ["Xvfb", f":{number}", "-screen", "0",
                         f"{harness.SCREEN_SIZE[0]}x{harness.SCREEN_SIZE[1]}x24",
                         "-nolisten", "tcp", "-noreset"],
                stdout=log, stderr=subprocess.STDOUT))
        self.display_name = f":{number}"

        def connected():
            if not self.processes[-1].running():
                raise RuntimeError(f"Xvfb ended at start; see xvfb.log in {self.workdir}")
            try:
                return harness.X(self.display_name)
            except Xlib.error.DisplayError:
                return None
        self.x = harness.wait_for(connected, timeout=20, message="Xvfb to take connections")


class BenchDesktop:
    """The private desktop and the stand-in site, for as long as the `with`
    block runs. In a network namespace of its own where this process may
    make one (root), so that the site's port and the X server are its own."""

    def __init__(self, build, keep=None):
        self.build = build
        self.keep = keep
        self.workdir = None
        self.desktop = None
        self.site = None
        self._count = 0

    def __enter__(self):
        self.workdir = self.keep or tempfile.mkdtemp(prefix="velstrand-bench-")
        os.makedirs(self.workdir, exist_ok=True)
        try:
            try:
                harness.enter_private_network()
                self.desktop = _NamespaceDesktop(self.workdir).start()
            except OSError as error:
                print(f"note: {error}; the site shares this machine's loopback",
                      file=sys.stderr)
                self.desktop = harness.Desktop(self.workdir).start()
            self.site = StandInSite(self.build.cert, self.build.key, self.build.port,
                                    log_path=os.path.join(self.workdir, "site.log")).start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.site is not None:
            self.site.stop()
        if self.desktop is not None:
            self.desktop.stop()
        if self.keep is None and self.workdir is not None:
            shutil.rmtree(self.workdir, ignore_errors=True)

    @property
    def origin(self):
        return self.site.origin

    def _fresh_folder(self, name):
        self._count += 1
        folder = os.path.join(self.workdir, f"{self._count:03d}-{name}")
        os.makedirs(folder)
        return folder

    def start_client(self, name="client", binary=None, env=None):
        """The client (the build's, or `binary`) with a fresh home; `env`
        adds to its environment."""
        workdir = self._fresh_folder(name)
        client = harness.Client(binary or self.build.client, self.desktop, workdir,
                                extra_env=env)
        started = time.monotonic()
        client.start()
        return Window(name, client.process, workdir, client.stderr_path, started)

    def start_bare(self, url, *options, name="bare", env=None):
        """The bare WebKitGTK window on `url` with a fresh home, trusting the
        site's certificate; `options` go to bare_webview, `env` adds to its
        environment."""
        return self._start_program(
            name, [self.build.bare, "--trust-certificate", self.build.cert, *options, url], env)

    def start_chromium(self, url, binary, size, name="chromium"):
        """Chromium showing `url` in an application window whose page view
        has `size` (width, height), with a fresh profile, drawing without a
        GPU, trusting the site's certificate and reaching nothing of the
        network but the site."""
        workdir = self._fresh_folder(name)
        profile = os.path.join(workdir, "profile")
        argv = [binary, f"--app={url}", f"--user-data-dir={profile}",
                f"--window-size={size[0]},{size[1] + CHROMIUM_TITLE_BAR}", "--disable-gpu",
                # Honoured only with a profile folder of its own, as here.
                f"--ignore-certificate-errors-spki-list={spki_sha256(self.build.cert)}",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-first-run", "--disable-quic",
                "--no-default-browser-check", "--password-store=basic"]
        if os.geteuid() == 0:
            argv.append("--no-sandbox")  # its sandbox refuses to run as root
        return self._start_program(name, argv, None, workdir)

    def _start_program(self, name, argv, env, workdir=None):
        workdir = workdir or self._fresh_folder(name)
        full_env = harness.program_env(self.desktop, os.path.join(workdir, "home"))
        full_env.update(env or {})
        stderr_path = os.path.join(workdir, "stderr")
        with open(os.path.join(workdir, "stdout"), "wb") as out, open(stderr_path, "wb") as err:
            started = time.monotonic()
            process = harness.Process(name, argv, env=full_env, stdout=out, stderr=err)
        return Window(name, process, workdir, stderr_path, started)

    @property
    def x_server_pid(self):
        """The Xvfb that draws every window of the desktop."""
        return self.desktop.processes[0].pid

    def first_request_delay(self, window, path):
        """Seconds from the window's start to the site's first request for
        `path` after it, or None."""
        times = [request.time for request in self.site.requests()
                 if request.path == path and request.time >= window.started]
        return min(times) - window.started if times else None


# The title bar that Chromium draws itself in an application window, inside
# the size it is given (the benchmarks print the size of the view they got).
CHROMIUM_TITLE_BAR = 56


def spki_sha256(pem_path):
    """The base64 SHA-256 of the certificate's public key (its
    SubjectPublicKeyInfo), as Chromium names a certificate to trust."""
    key = subprocess.run(["openssl", "x509", "-in", pem_path, "-noout", "-pubkey"],
                         check=True, capture_output=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "DER"], input=key,
                         check=True, capture_output=True).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the name, and the name; or None."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as stat:
            text = stat.read()
    except OSError:
        return None
    return text[text.rindex(")") + 2:].split(), text[text.index("(") + 1:text.rindex(")")]


def session_processes(session):
    """(pid, name) of every process in the session `session`: a program that
    the harness started leads its own, and the web engine's processes are in
    it too."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        stat = _stat_fields(entry)
        if stat is not None and int(stat[0][3]) == session:  # field 6 of stat: the session
            found.append((int(entry), stat[1]))
    return found


def pss_kib(window):
    """The proportional set size (KiB) of the window's program and every
    process of its session, from /proc/PID/smaps_rollup; and their names."""
    total = 0
    names = []
    for pid, name in session_processes(window.pid):
        try:
            with open(f"/proc/{pid}/smaps_rollup", encoding="utf-8") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        names.append(name)
                        break
        except OSError:
            continue
    return total, names


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """The processor time (user and system, all threads) the processes have
    used so far, in seconds."""
    ticks = 0
    for pid in pids:
        stat = _stat_fields(pid)
        if stat is not None:
            ticks += int(stat[0][11]) + int(stat[0][12])  # fields 14 and 15: utime, stime
    return ticks / CLOCK_TICKS
