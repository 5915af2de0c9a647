#!/usr/bin/env bash
# Shows the client working without a network: installs what is missing,
# builds against the stand-in game site, serves that site on loopback and
# runs the client on your display. Closing the client stops the site.
#
#   scripts/run-demo.sh          on the current X display ($DISPLAY)
#   scripts/run-demo.sh --xvfb   on a virtual screen; saves a screenshot
#
# Build folder: build/demo (VELSTRAND_BUILD_ROOT moves it).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELSTRAND_BUILD_ROOT:-$root/build}/demo"
port="${VELSTRAND_STANDIN_PORT:-47443}"
python=/usr/bin/python3
export PYTHONDONTWRITEBYTECODE=1  # keep the source tree clean

mode=display
case "${1:-}" in
    "") ;;
    --xvfb) mode=xvfb ;;
    *) echo "usage: $0 [--xvfb]" >&2; exit 2 ;;
esac

if [[ $mode == display && -z "${DISPLAY:-}" ]]; then
    cat >&2 <<MESSAGE
run-demo: there is no X display (\$DISPLAY is empty), so the client has
nowhere to show its window. Run this from a desktop session (X11 or
XWayland), or run it on a virtual screen and get a screenshot:

    $0 --xvfb
MESSAGE
    exit 1
fi

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELSTRAND_STANDIN_SITE=ON -DVELSTRAND_STANDIN_PORT="$port" -DVELSTRAND_TESTS=OFF
cmake --build "$build" -j"$(nproc)" --target velstrand

if [[ $mode == xvfb ]]; then
    # The test harness brings the virtual screen, window manager, bus and site.
    exec "$python" - "$root/tests/e2e" "$build" "$port" <<'PYTHON'
import os, sys, tempfile
sys.path.insert(0, sys.argv[1])
import harness
from standin_site import StandInSite

build, port = sys.argv[2], int(sys.argv[3])
workdir = tempfile.mkdtemp(prefix="velstrand-demo-")
desktop = harness.Desktop(workdir).start()
site = StandInSite(f"{build}/standin-site/cert.pem", f"{build}/standin-site/key.pem", port)
client = None
try:
    site.start()
    client = harness.Client(f"{build}/velstrand", desktop, workdir).start()
    window = desktop.x.wait_for_window(title="Velstrand", pid=client.pid, viewable=True)
    site.wait_for_report(lambda r: r.get("page") == "login")
    shot = os.path.join(build, "demo-screenshot.png")
    # Wait for the login page's background, then take the whole screen.
    desktop.x.wait_for_pixel(window, (5, 5), (0x1D, 0x2A, 0x3A), shot, timeout=30)
    desktop.x.screenshot(shot)
    print(f"run-demo: the client shows {site.paths()[0]} from the stand-in site; "
          f"screenshot: {shot}")
finally:
    if client is not None:
        client.stop(report=False)
    site.stop()
    desktop.stop()
PYTHON
fi

"$python" "$root/tests/e2e/standin_site.py" --quiet \
    --cert "$build/standin-site/cert.pem" --key "$build/standin-site/key.pem" --port "$port" &
site_pid=$!
trap 'kill "$site_pid" 2>/dev/null || true; wait "$site_pid" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
    if ! kill -0 "$site_pid" 2>/dev/null; then
        echo "run-demo: the stand-in site did not start" >&2
        exit 1
    fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        break
    fi
    sleep 0.1
done

echo "run-demo: starting the client; close its window to end the demo"
status=0
"$build/velstrand" || status=$?
echo "run-demo: the client ended with $status"
exit "$status"
