#!/usr/bin/python3
"""The game's frame rate in the client against bare WebKitGTK windows and Chromium.

    benchmarks/frame_rate.py [BUILD_FOLDER] [--rounds 4] [--loads 2000,20000]
                             [--pages fits,overflows]

On a private Xvfb desktop, with the stand-in site, it starts each window in
turn with a fresh profile (the client; the bare window, with the dark theme
preference, with its 2D canvas on the processor, and with all its drawing on
the processor; Chromium --app when it is installed), the order reversed every
other round. Each window opens the login address, which the site sends on to
a canvas page
(tests/e2e/site/bench/canvas.html) that redraws 600 x 400 pixels every
animation frame with N rectangles and reports how many frames it drew. The
page either fits the window ("fits") or keeps the body's default margins and
overflows it, so that a scroll bar shows ("overflows").

For every page and load it prints, per window, medians over the rounds of:
  - the frames per second (with the lowest and highest);
  - their ratio to the best bare window's (the bare row with the highest
    median), and the median of that ratio within each round ("paired", which
    a machine's changing load moves less); the same against Chromium;
  - the processor time a frame of the program's own process, of its helper
    processes (the web engine's) and of the X server (milliseconds; these also
    show a cost where the frame rate is held at the screen's 60 a second);
  - the time from the start to the site's first request for the page;
  - the memory (PSS of the program and its helper processes) while it draws;
and whether the page saw prefers-color-scheme: dark, whether it overflowed,
and the size of its view with, in brackets, what scroll bars leave of it. The
machine's load averages go with the tables.

BUILD_FOLDER (default build/test) is configured with -DVELSTRAND_STANDIN_SITE=ON
and built. --client NAME="[VAR=VALUE...] BINARY" adds another client binary
(e.g. an older build) to compare, --bare NAME="[VAR=VALUE...] OPTIONS" another
bare window (e.g. --bare widgets-only="--dark-widgets"; see bare_webview
--help); the VAR=VALUE words go to the program's environment. --chromium
BINARY picks Chromium (default: chromium on the PATH; "none" leaves it out),
and --only NAME,... runs only some of the windows.
"""

import argparse
import itertools
import os
import shutil
import statistics
import sys
import time
import urllib.parse

from bench_desktop import (LOGIN_PATH, REPOSITORY, BenchDesktop, Build, cpu_seconds, only_named,
                           pss_kib, session_processes)
from standin_site import Response

PAGES = {"fits": {}, "overflows": {"overflow": "1"}}
# The inside of the client's window.
WINDOW_SIZE = (600, 430)


def environment_and_words(text):
    """The VAR=VALUE words that lead `text`, as a dict, and the other words."""
    words = text.split()
    env = {}
    while words and "=" in words[0] and not words[0].startswith("-"):
        name, _, value = words.pop(0).partition("=")
        env[name] = value
    return env, words


def windows_to_compare(arguments, build):
    """name -> how to start it: ("client", binary, env), ("bare", options,
    env) or ("chromium", binary, None)."""
    windows = {"client": ("client", build.client, {}), "bare": ("bare", (), {}),
               "bare-dark": ("bare", ("--dark",), {}),
               "bare-cpu": ("bare", ("--canvas-on-cpu",), {}),
               "bare-all-cpu": ("bare", ("--canvas-on-cpu", "--processor-rendering"), {})}
    chromium = shutil.which(arguments.chromium) if arguments.chromium != "none" else None
    if chromium:
        windows["chromium"] = ("chromium", chromium, None)
    elif arguments.chromium not in ("none", "chromium"):
        raise SystemExit(f"--chromium {arguments.chromium}: no such program")
    for text in arguments.bare:
        name, equals, options = text.partition("=")
        if not equals:
            raise SystemExit(f"--bare {text}: give NAME=OPTIONS")
        env, words = environment_and_words(options)
        windows[name] = ("bare", tuple(words), env)
    for text in arguments.client:
        name, equals, binary = text.partition("=")
        env, words = environment_and_words(binary)
        if not equals or len(words) != 1 or not os.path.exists(words[0]):
            raise SystemExit(f"--client {text}: give NAME=BINARY of an existing binary")
        windows[name] = ("client", os.path.abspath(words[0]), env)
    return only_named(windows, arguments.only, "window")


def start_window(bench, name, how):
    kind, what, env = how
    if kind == "client":
        return bench.start_client(name, what, env=env)
    if kind == "chromium":
        return bench.start_chromium(bench.origin + LOGIN_PATH, what, WINDOW_SIZE, name=name)
    return bench.start_bare(bench.origin + LOGIN_PATH, *what, name=name, env=env)


def measure(bench, name, how, page, load, run, arguments):
    """Starts one window on the canvas page and answers its measurement:
    {"fps", "ui", "engine", "x", "startup", "pss", "dark", "overflows",
    "view"}; ui, engine and x are the processor milliseconds a frame of the
    program's own process, of its helpers and of the X server."""
    canvas = "/bench/canvas.html?" + urllib.parse.urlencode(
        {"rects": load, "seconds": arguments.seconds, "warmup": arguments.warmup, "run": run,
         **PAGES[page]})
    bench.site.route(LOGIN_PATH, lambda request: Response(303, headers={"Location": canvas}))
    window = start_window(bench, name, how)

    def wait_for(event, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                return bench.site.wait_for_report(
                    lambda r: isinstance(r, dict) and r.get("run") == run
                    and r.get("event") == event, timeout=1)
            except AssertionError:
                if not window.running() or time.monotonic() >= deadline:
                    raise
    try:
        wait_for("counting", arguments.warmup + 60)
        parts = [[window.pid],
                 [pid for pid, _ in session_processes(window.pid) if pid != window.pid],
                 [bench.x_server_pid]]
        before = [cpu_seconds(pids) for pids in parts]
        report = wait_for("measured", arguments.seconds + 30)
        after = [cpu_seconds(pids) for pids in parts]
        pss, processes = pss_kib(window)
        if arguments.verbose:
            print(f"  {name}: {report['fps']:.1f} fps, processes {processes}", file=sys.stderr)
        ui, engine, x = [(end - start) * 1000 / report["frames"]
                         for start, end in zip(before, after)]
        return {"fps": report["fps"], "ui": ui, "engine": engine, "x": x,
                "dark": report["dark"], "overflows": report.get("overflows"),
                "view": f"{report.get('view', '?')}({report.get('layout', '?')})", "pss": pss,
                "startup": bench.first_request_delay(window, LOGIN_PATH)}
    except AssertionError:
        sys.stderr.write(f"{name} drew no measurement; its standard error:\n{window.stderr()}\n")
        return None
    finally:
        window.stop()


def measure_again_once(bench, name, how, page, load, runs, arguments):
    """A measurement of the window; a window that drew none (a busy machine
    can make one miss its display) gets a second start."""
    for _ in range(2):
        measurement = measure(bench, name, how, page, load, f"{next(runs)}", arguments)
        if measurement is not None:
            return measurement
    raise SystemExit(f"{name} drew no measurement twice; see its standard error above")


def run_rounds(bench, windows, page, load, arguments, runs):
    """name -> the measurements of its rounds on this page at this load."""
    results = {name: [] for name in windows}
    names = list(windows)
    for round_number in range(arguments.rounds):
        order = names if round_number % 2 == 0 else names[::-1]
        for name in order:
            results[name].append(
                measure_again_once(bench, name, windows[name], page, load, runs, arguments))
        print(f"{page} page, load {load}, round {round_number + 1}: " + ", ".join(
            f"{name} {results[name][-1]['fps']:.1f}" for name in names), file=sys.stderr)
    return results


def median_of(measurements, key, scale=1):
    values = [m[key] for m in measurements if m[key] is not None]
    return statistics.median(values) * scale if values else float("nan")


def best_bare(windows, results):
    """The name of the bare window with the highest median frame rate."""
    bare = [name for name in results if windows[name][0] == "bare"]
    return max(bare, key=lambda name: median_of(results[name], "fps")) if bare else None


def ratios(measurements, reference):
    """The ratio of the medians, and the median of the ratios within each
    round, of the frame rates against `reference`'s; "-" without one."""
    if reference is None:
        return "-", "-"
    ratio = median_of(measurements, "fps") / median_of(reference, "fps")
    paired = statistics.median(m["fps"] / r["fps"] for m, r in zip(measurements, reference))
    return f"{ratio:.3f}", f"{paired:.3f}"


def print_table(page, load, windows, results, load_average):
    best = best_bare(windows, results)
    chromium = next((name for name in results if windows[name][0] == "chromium"), None)
    rounds = len(next(iter(results.values())))
    print(f"\n{page} page, {load} rectangles a frame, {rounds} rounds; best bare window: "
          f"{best or '-'}; load average {load_average}")
    print(f"{'window':<14} {'fps median':>10} {'(min-max)':>13} {'/bare':>6} {'paired':>6} "
          f"{'/chrom':>6} {'paired':>6} {'ui ms/f':>7} {'web ms/f':>8} {'X ms/f':>6} "
          f"{'start ms':>8} {'PSS MiB':>7}  dark overflows view")
    for name, measurements in results.items():
        fps = [m["fps"] for m in measurements]
        to_bare = ratios(measurements, results.get(best))
        to_chromium = ratios(measurements, results.get(chromium))

        def seen(key, show=lambda value: "yes" if value else "no"):
            return ",".join(sorted({show(m[key]) for m in measurements}))
        print(f"{name:<14} {median_of(measurements, 'fps'):>10.1f} "
              f"{f'({min(fps):.1f}-{max(fps):.1f})':>13} {to_bare[0]:>6} {to_bare[1]:>6} "
              f"{to_chromium[0]:>6} {to_chromium[1]:>6} {median_of(measurements, 'ui'):>7.2f} "
              f"{median_of(measurements, 'engine'):>8.2f} {median_of(measurements, 'x'):>6.2f} "
              f"{median_of(measurements, 'startup', 1000):>8.0f} "
              f"{median_of(measurements, 'pss', 1 / 1024):>7.0f}  {seen('dark'):<4} "
              f"{seen('overflows'):<9} {seen('view', str)}")


def load_average_text():
    return " ".join(f"{value:.1f}" for value in os.getloadavg())


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("build", nargs="?", default=os.path.join(REPOSITORY, "build", "test"))
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--loads", default="2000,20000",
                        help="rectangles a frame, comma-separated")
    parser.add_argument("--pages", default="fits,overflows",
                        help="the canvas pages, comma-separated: " + ", ".join(PAGES))
    parser.add_argument("--seconds", type=float, default=5, help="how long a window is measured")
    parser.add_argument("--warmup", type=float, default=2,
                        help="seconds of drawing before the count starts")
    parser.add_argument("--client", action="append", default=[],
                        metavar="NAME=[VAR=VALUE...] BINARY")
    parser.add_argument("--bare", action="append", default=[],
                        metavar="NAME=[VAR=VALUE...] OPTIONS",
                        help="another bare window, with these bare_webview options")
    parser.add_argument("--chromium", default="chromium",
                        help="the Chromium to compare with, or none")
    parser.add_argument("--only", help="the windows to run, comma-separated")
    parser.add_argument("--keep", metavar="FOLDER",
                        help="keep the logs and profiles in FOLDER")
    parser.add_argument("--verbose", action="store_true")
    arguments = parser.parse_args(argv)

    build = Build.from_folder(arguments.build)
    windows = windows_to_compare(arguments, build)
    pages = arguments.pages.split(",")
    unknown = [page for page in pages if page not in PAGES]
    if unknown:
        raise SystemExit(f"--pages: no page named {', '.join(unknown)}")
    loads = [int(load) for load in arguments.loads.split(",")]
    runs = itertools.count(1)
    tables = []
    print(f"load average at the start: {load_average_text()}", file=sys.stderr)
    with BenchDesktop(build, keep=arguments.keep) as bench:
        for page, load in itertools.product(pages, loads):
            results = run_rounds(bench, windows, page, load, arguments, runs)
            tables.append((page, load, results, load_average_text()))
    for page, load, results, load_average in tables:
        print_table(page, load, windows, results, load_average)
    return 0


if __name__ == "__main__":
    sys.exit(main())
