#!/usr/bin/env bash
# Checks the program through AT-SPI under a virtual X server: tools/atspi-check.sh EDITION FOLDER
# (EDITION 0 for the list edition, 1 for the grid edition). Screenshots go to /tmp/tavrolin-*.png.
# Needs xvfb, openbox, imagemagick, at-spi2-core and python3-pyatspi, and a build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != --inside ]; then
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$@"
fi
edition=$2
folder=$3
program=$(pwd)/build/app/tavrolin
/usr/libexec/at-spi-bus-launcher --launch-immediately &
openbox >/dev/null 2>&1 &
sleep 1
(cd "$folder" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program") &
app=$!
trap 'kill $app' EXIT
/usr/bin/python3 tools/atspi-check.py "$edition" "/tmp/tavrolin-$edition"
