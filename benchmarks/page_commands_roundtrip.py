#!/usr/bin/python3
"""Page-command round trips in the client against the web engine's own floors.

    benchmarks/page_commands_roundtrip.py [BUILD_FOLDER] [--rounds 3] [--calls 1000]

On a private Xvfb desktop, with the stand-in site, it starts each window in
turn with a fresh profile on a page of the game's host
(tests/e2e/site/bench/roundtrip.html), the order reversed every other round:
  - raw: a bare WebKitGTK window (bare_webview --echo) whose page sends a
    script message with reply from its own world;
  - relay: the same window, the message going through a relay in a script
    world of its own, built like the shell's page channel (page event ->
    relay -> handler with reply -> event back);
  - client: the client's window.__VEMMEL__.core.invoke("greet", {name}).
Each times CALLS calls awaited one by one, then CALLS sent at once, a few
times after a warm-up. It prints, per way, the median microseconds a call
(with the lowest and highest), the ratio to the relay's, and the median of
that ratio within each round ("paired", which a machine's changing load
moves less), awaited and at once.

BUILD_FOLDER (default build/test) is configured with -DVELSTRAND_STANDIN_SITE=ON
and built. --client NAME=BINARY adds another client binary (e.g. an older
build) to compare; --only NAME,... runs only some of the ways.
"""

import argparse
import itertools
import os
import statistics
import sys
import urllib.parse

from bench_desktop import LOGIN_PATH, REPOSITORY, BenchDesktop, Build, only_named
from standin_site import Response

REFERENCE = "relay"


def ways_to_compare(arguments, build):
    """name -> (page way, how to start the window: ("client", binary) or ("bare",))."""
    ways = {"raw": ("raw", ("bare",)), REFERENCE: ("relay", ("bare",)),
            "client": ("client", ("client", build.client))}
    for text in arguments.client:
        name, equals, binary = text.partition("=")
        if not equals or not os.path.exists(binary) or name in ways:
            raise SystemExit(f"--client {text}: give a new NAME=BINARY of an existing binary")
        ways[name] = ("client", ("client", os.path.abspath(binary)))
    return only_named(ways, arguments.only, "way")


def measure(bench, name, way, how, run, arguments):
    """Starts one window on the round-trip page and answers its report:
    {"awaited": [µs a call, ...], "at_once": [...]}."""
    page = "/bench/roundtrip.html?" + urllib.parse.urlencode(
        {"way": way, "calls": arguments.calls, "repeats": arguments.repeats, "run": run})
    if how[0] == "client":
        bench.site.route(LOGIN_PATH, lambda request: Response(303, headers={"Location": page}))
        window = bench.start_client(name, how[1])
    else:
        window = bench.start_bare(bench.origin + page, "--echo", name=name)
    try:
        report = bench.site.wait_for_report(
            lambda r: isinstance(r, dict) and r.get("page") == "roundtrip" and
            r.get("run") == run, timeout=180)
        if report.get("event") != "measured":
            raise SystemExit(f"{name}: {report.get('error')}")
        if arguments.verbose:
            print(f"  {name}: answer {report['answer']!r}", file=sys.stderr)
        return report
    except AssertionError:
        sys.stderr.write(f"{name} gave no measurement; its standard error:\n{window.stderr()}\n")
        raise
    finally:
        window.stop()


def measure_or_none(bench, name, way, how, runs, arguments):
    """The window's report; a window that a loaded machine stalls gets one more
    start, and after that the round goes without it (None)."""
    for _ in range(2):
        try:
            return measure(bench, name, way, how, f"{next(runs)}", arguments)
        except AssertionError as error:
            print(f"{name}: {str(error)[:200]}", file=sys.stderr)
    return None


def print_table(results, calls):
    """results: name -> one report a round, or None."""
    reference = results.get(REFERENCE)
    rounds = len(next(iter(results.values())))
    print(", ".join(f"{name} missed {missed} rounds" for name, missed in
                    ((name, reports.count(None)) for name, reports in results.items())
                    if missed) or "no window missed a round")
    print(f"\n{calls} calls, µs a call: median (lowest-highest) of every run in {rounds} "
          "rounds; ratio to the relay's median; paired: median of the ratios within a round")
    print(f"{'way':<12} {'awaited':>8} {'(min-max)':>15} {'ratio':>6} {'paired':>6}   "
          f"{'at once':>8} {'(min-max)':>15} {'ratio':>6} {'paired':>6}")
    for name, reports in results.items():
        cells = []
        for key in ("awaited", "at_once"):
            values = [value for report in reports if report for value in report[key]]
            if not values:
                cells.append(f"{'-':>8} {'':>15} {'-':>6} {'-':>6}")
                continue
            median = statistics.median(values)
            ratio = paired = "-"
            floor = [value for report in reference or [] if report for value in report[key]]
            if floor:
                ratio = f"{median / statistics.median(floor):.2f}"
                within = [statistics.median(mine[key]) / statistics.median(theirs[key])
                          for mine, theirs in zip(reports, reference) if mine and theirs]
                paired = f"{statistics.median(within):.2f}" if within else "-"
            cells.append(f"{median:>8.1f} {f'({min(values):.1f}-{max(values):.1f})':>15} "
                         f"{ratio:>6} {paired:>6}")
        print(f"{name:<12} " + "   ".join(cells))


def main(argv=None):
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__)
    parser.add_argument("build", nargs="?", default=os.path.join(REPOSITORY, "build", "test"))
    parser.add_argument("--rounds", type=int, default=3, help="window starts of each way")
    parser.add_argument("--calls", type=int, default=1000)
    parser.add_argument("--repeats", type=int, default=3,
                        help="runs of the calls within a window")
    parser.add_argument("--client", action="append", default=[], metavar="NAME=BINARY")
    parser.add_argument("--only", help="the ways to run, comma-separated")
    parser.add_argument("--keep", metavar="FOLDER",
                        help="keep the logs and profiles in FOLDER")
    parser.add_argument("--verbose", action="store_true")
    arguments = parser.parse_args(argv)

    build = Build.from_folder(arguments.build)
    ways = ways_to_compare(arguments, build)
    runs = itertools.count(1)
    results = {name: [] for name in ways}
    names = list(ways)
    with BenchDesktop(build, keep=arguments.keep) as bench:
        for round_number in range(arguments.rounds):
            order = names if round_number % 2 == 0 else names[::-1]
            for name in order:
                way, how = ways[name]
                results[name].append(measure_or_none(bench, name, way, how, runs, arguments))
            print(f"round {round_number + 1}, awaited: " + ", ".join(
                f"{name} {statistics.median(results[name][-1]['awaited']):.0f}"
                for name in names if results[name][-1] is not None), file=sys.stderr)
    print_table(results, arguments.calls)
    return 0


if __name__ == "__main__":
    sys.exit(main())
