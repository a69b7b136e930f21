#!/bin/sh
# Installs what a fresh Debian 12 machine lacks for building, playing,
# packaging and testing; packages named as arguments are checked instead
# (make fuzz). "windows" names the Windows set: the mingw-w64 cross compilers
# (their -posix variants carry std::thread and std::mutex), Wine to run and
# test the Windows build (32-bit Wine needs the i386 architecture) and NSIS
# for the installer. "web" names the web build's set: Debian's Emscripten (no
# network, so none of its downloaded ports), Chromium to run the page's
# tests headless, and the pinned npm packages that drive it (tests/web).
set -e
need=""
web=false
if [ "$*" = windows ]; then
  packages="g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386 nsis"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    if [ "$(id -u)" != 0 ]; then
      echo "The Windows build's tests need the i386 architecture."
      echo "Run as root:  sudo sh -c 'dpkg --add-architecture i386 && sh tools/install-deps.sh windows'"
      exit 1
    fi
    dpkg --add-architecture i386
  fi
elif [ "$*" = web ]; then
  web=true
  packages="emscripten chromium"
  # Any Node.js with npm will do; Debian's npm package is only for a machine
  # that has neither (another Node.js build brings its own npm).
  command -v npm >/dev/null 2>&1 || packages="$packages nodejs npm"
else
  # openbox is the window manager the real-window tests run the game under, and
  # libxfixes-dev lets them read the pointer's image as the screen shows it; the
  # sound and Wayland headers are only to quiet what those libraries print;
  # clang-format-14 is the layout make test holds every C++ file to;
  # x11-xserver-utils (xrandr, xset) poses a screen that changes size and one
  # without fonts.
  packages=${*:-g++ cmake make pkg-config libsdl2-dev libx11-dev libasound2-dev libwayland-dev libgtest-dev libbenchmark-dev
    xvfb x11-utils x11-xserver-utils xdotool imagemagick openbox libxfixes-dev
    dpkg-dev file lintian desktop-file-utils appstream clang-format-14}
fi
for pkg in $packages; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need="$need $pkg"
done
if [ -n "$need" ]; then
  cmd="apt-get update && apt-get install -y$need"
  if [ "$(id -u)" = 0 ]; then
    echo "Installing:$need"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need >/dev/null
  else
    echo "Missing packages:$need"
    echo "Run as root:  sudo sh -c '$cmd'"
    exit 1
  fi
fi
if $web; then
  # The browser tests' packages, exactly as locked; they drive the Chromium
  # installed above and never download a browser of their own.
  dir="$(dirname "$0")/../tests/web"
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "Installing the browser tests' npm packages (tests/web)"
    (cd "$dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  fi
fi
