#!/usr/bin/python3
"""The game's frame rate in the client against a bare WebKitGTK window.

    benchmarks/frame_rate.py [BUILD_FOLDER] [--rounds 4] [--loads 2000,20000]

On a private Xvfb desktop, with the stand-in site, it starts each window in
turn with a fresh profile (the client, the bare window, the bare window with
the dark theme preference), the order reversed every other round. Each window
opens the login address, which the site sends on to a canvas page
(tests/e2e/site/bench/canvas.html) that redraws 600 x 400 pixels every
animation frame with N rectangles and reports how many frames it drew. For
every load it prints, per window, medians over the rounds of:
  - the frames per second (with the lowest and highest), their ratio to the
    bare light window's, and the median of that ratio within each round
    ("paired", which a machine's changing load moves less);
  - the processor time a frame of the program's own process, of the web
    engine's processes and of the X server (milliseconds; these also show a
    cost where the frame rate is held at the screen's 60 a second);
  - the time from the start to the site's first request for the page;
  - the memory (PSS of the program and the engine's processes) while it draws;
and whether the page saw prefers-color-scheme: dark.

BUILD_FOLDER (default build/test) is configured with -DVELSTRAND_STANDIN_SITE=ON
and built. --client NAME=BINARY adds another client binary (e.g. an older
build) to compare, --bare NAME="OPTIONS" another bare window (e.g.
--bare widgets-only="--dark-widgets"; see bare_webview --help), and --only
NAME,... runs only some of the windows.
"""

import argparse
import itertools
import os
import statistics
import sys
import urllib.parse

from bench_desktop import (LOGIN_PATH, REPOSITORY, BenchDesktop, Build, cpu_seconds, pss_kib,
                           session_processes)
from standin_site import Response

REFERENCE = "bare"


def windows_to_compare(arguments, build):
    """name -> how to start it: ("client", binary) or ("bare", options)."""
    windows = {"client": ("client", build.client), REFERENCE: ("bare", ()),
               "bare-dark": ("bare", ("--dark",))}
    for text in arguments.bare:
        name, equals, options = text.partition("=")
        if not equals:
            raise SystemExit(f"--bare {text}: give NAME=OPTIONS")
        windows[name] = ("bare", tuple(options.split()))
    for text in arguments.client:
        name, equals, binary = text.partition("=")
        if not equals or not os.path.exists(binary):
            raise SystemExit(f"--client {text}: give NAME=BINARY of an existing binary")
        windows[name] = ("client", os.path.abspath(binary))
    if arguments.only:
        names = arguments.only.split(",")
        unknown = [name for name in names if name not in windows]
        if unknown:
            raise SystemExit(f"--only: no window named {', '.join(unknown)}")
        windows = {name: windows[name] for name in names}
    return windows


def measure(bench, name, how, load, run, arguments):
    """Starts one window on the canvas page and answers its measurement:
    {"fps", "ui", "engine", "x", "startup", "pss", "dark"}; ui, engine and x
    are the processor milliseconds a frame of the program's own process, of
    the web engine's processes and of the X server."""
    canvas = "/bench/canvas.html?" + urllib.parse.urlencode(
        {"rects": load, "seconds": arguments.seconds, "warmup": arguments.warmup, "run": run})
    bench.site.route(LOGIN_PATH, lambda request: Response(303, headers={"Location": canvas}))
    kind, what = how
    if kind == "client":
        window = bench.start_client(name, what)
    else:
        window = bench.start_bare(bench.origin + LOGIN_PATH, *what, name=name)

    def wait_for(event, timeout):
        return bench.site.wait_for_report(
            lambda r: isinstance(r, dict) and r.get("run") == run and r.get("event") == event,
            timeout=timeout)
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
                "dark": report["dark"], "pss": pss,
                "startup": bench.first_request_delay(window, LOGIN_PATH)}
    except AssertionError:
        sys.stderr.write(f"{name} drew no measurement; its standard error:\n{window.stderr()}\n")
        raise
    finally:
        window.stop()


def run_rounds(bench, windows, load, arguments, runs):
    """name -> the measurements of its rounds at this load."""
    results = {name: [] for name in windows}
    names = list(windows)
    for round_number in range(arguments.rounds):
        order = names if round_number % 2 == 0 else names[::-1]
        for name in order:
            results[name].append(
                measure(bench, name, windows[name], load, f"{next(runs)}", arguments))
        print(f"load {load}, round {round_number + 1}: " + ", ".join(
            f"{name} {results[name][-1]['fps']:.1f}" for name in names), file=sys.stderr)
    return results


def print_table(load, results):
    reference = results.get(REFERENCE)
    print(f"\n{load} rectangles a frame, {len(next(iter(results.values())))} rounds")
    print(f"{'window':<14} {'fps median':>10} {'(min-max)':>13} {'ratio':>6} {'paired':>6} "
          f"{'ui ms/f':>7} {'web ms/f':>8} {'X ms/f':>6} {'start ms':>8} {'PSS MiB':>7}"
          "  page dark")
    for name, measurements in results.items():
        def median(key, scale=1, of=measurements):
            values = [m[key] for m in of if m[key] is not None]
            return statistics.median(values) * scale if values else float("nan")
        fps = [m["fps"] for m in measurements]
        ratio = paired = "-"
        if reference:
            ratio = f"{median('fps') / median('fps', of=reference):.3f}"
            within = [m["fps"] / r["fps"] for m, r in zip(measurements, reference)]
            paired = f"{statistics.median(within):.3f}"
        dark = ",".join(sorted({"yes" if m["dark"] else "no" for m in measurements}))
        print(f"{name:<14} {median('fps'):>10.1f} {f'({min(fps):.1f}-{max(fps):.1f})':>13} "
              f"{ratio:>6} {paired:>6} {median('ui'):>7.2f} {median('engine'):>8.2f} "
              f"{median('x'):>6.2f} {median('startup', 1000):>8.0f} "
              f"{median('pss', 1 / 1024):>7.0f}  {dark}")


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("build", nargs="?", default=os.path.join(REPOSITORY, "build", "test"))
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--loads", default="2000,20000",
                        help="rectangles a frame, comma-separated")
    parser.add_argument("--seconds", type=float, default=5, help="how long a window is measured")
    parser.add_argument("--warmup", type=float, default=2,
                        help="seconds of drawing before the count starts")
    parser.add_argument("--client", action="append", default=[], metavar="NAME=BINARY")
    parser.add_argument("--bare", action="append", default=[], metavar="NAME=OPTIONS",
                        help="another bare window, with these bare_webview options")
    parser.add_argument("--only", help="the windows to run, comma-separated")
    parser.add_argument("--keep", metavar="FOLDER",
                        help="keep the logs and profiles in FOLDER")
    parser.add_argument("--verbose", action="store_true")
    arguments = parser.parse_args(argv)

    build = Build.from_folder(arguments.build)
    windows = windows_to_compare(arguments, build)
    loads = [int(load) for load in arguments.loads.split(",")]
    runs = itertools.count(1)
    with BenchDesktop(build, keep=arguments.keep) as bench:
        tables = [(load, run_rounds(bench, windows, load, arguments, runs)) for load in loads]
    for load, results in tables:
        print_table(load, results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
