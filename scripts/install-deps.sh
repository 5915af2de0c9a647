#!/usr/bin/env bash
# Installs what building, testing and the demo need on Debian 12.
# Safe to run again: when every package is there it changes nothing.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config clang-format
    # scripts/tidy.sh: clang-tidy 14 cannot parse std::source_location with
    # GCC 12's standard library; 16 is Debian 12's newest
    clang-tidy-16
    libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev
    libbrotli-dev brotli nlohmann-json3-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # TLS for the web engine (reaching the game, and the stand-in site)
    glib-networking
    # run time: a CJK font for the tray menu, the dialogs and the title,
    # which a fresh Debian lacks. WenQuanYi Micro Hei has all 20,932 unified
    # ideographs of Unicode's basic CJK block (every character of GB2312 and
    # GBK) and fullwidth punctuation in 5 MB; fonts-noto-cjk draws more
    # styles and scripts but takes 90 MB.
    fonts-wqy-microhei
    # run time: xdg-open, which opens links in the user's default browser
    xdg-utils
    # the stand-in site's throw-away certificate, the icons' sources
    openssl librsvg2-bin
    # end-to-end tests and the demo: a virtual screen, a window manager,
    # a private session bus, and the X11 tools the tests drive
    xvfb xauth openbox dbus dbus-x11 at-spi2-core xdotool x11-utils wmctrl
    python3 python3-gi python3-xlib gir1.2-glib-2.0
    # end-to-end tests of a Wayland session with Xwayland
    weston xwayland
)

missing=()
for package in "${packages[@]}"; do
    if [[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]]; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    echo "install-deps: everything is installed"
    exit 0
fi

if ((EUID == 0)); then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "install-deps: missing ${missing[*]}; run this as root or install sudo" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
