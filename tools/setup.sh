#!/usr/bin/env bash
# Installs what the build needs on Debian 12 (as root, or through sudo) and builds into build/.
# With --packages-only it installs and builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

# libmpv plays the media files; ffmpeg makes the media test's files in each format.
packages=(g++ cmake make pkgconf qt6-base-dev libmpv-dev ffmpeg dbus-daemon dbus-bin libqt6svg6
          clang-format-14 desktop-file-utils uidmap fonts-symbola)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
[ "${1:-}" = --packages-only ] && exit 0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"${JOBS:-$(nproc)}"
