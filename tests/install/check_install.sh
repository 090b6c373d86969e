#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop will find there: the
# program, a menu entry that desktop-file-validate accepts, and the icon it names in hicolor.
# Usage: check_install.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build=$2

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

expected=(bin/tavrolin share/applications/tavrolin.desktop
          share/icons/hicolor/scalable/apps/tavrolin.svg)
installed=$(cd "$prefix" && find . -type f -printf '%P\n' | sort)
[ "$installed" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
    fail "installed files differ from ${expected[*]}:"$'\n'"$installed"
[ -x "$prefix/bin/tavrolin" ] || fail "bin/tavrolin is not executable"

entry=$prefix/share/applications/tavrolin.desktop
command -v desktop-file-validate >/dev/null ||
    fail "desktop-file-validate is missing (package desktop-file-utils; tools/setup.sh installs it)"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry:"$'\n'"$report"
[ -z "$report" ] || fail "desktop-file-validate has remarks:"$'\n'"$report"

value() { sed -n "s/^$1=//p" "$entry"; }
exec_line=$(value Exec)
[ "${exec_line%% *}" = tavrolin ] || fail "Exec=$exec_line does not start the installed program"
icon=$(value Icon)
icon_file=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
[ -f "$icon_file" ] || fail "Icon=$icon has no scalable icon in hicolor"
tr '\n' ' ' <"$icon_file" | grep -q '<svg[^>]*viewBox=' || fail "$icon_file is not a scalable SVG"
echo "installed: ${expected[*]}"
