#!/usr/bin/env bash
# Builds the Debian package with CPack into a scratch directory and checks it the way a user's
# system would see it: the files it installs, its control fields, the dependencies that
# dpkg-shlibdeps worked out, the desktop entry and icon, and that the installed program runs.
#   check_package.sh BUILD_DIR CONFIG VERSION
set -euo pipefail
build_dir=$1
config=$2 # empty in a build without CMAKE_BUILD_TYPE
version=$3
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
pass() { echo "PASS: $1"; }
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
expect_equal() {
  # expect_equal DESCRIPTION EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected '$2', got '$3'"; fi
}

if ! cpack --config "$build_dir/CPackConfig.cmake" ${config:+-C "$config"} -G DEB -B "$work/out" \
  >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
fi
deb="$work/out/tavrilon_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL: no $deb"; exit 1; }
pass "cpack built $(basename "$deb")"

# The package holds these files and nothing else: no tests, no libraries, no headers.
expected_files="./usr/bin/tavrilon
./usr/share/applications/tavrilon.desktop
./usr/share/icons/hicolor/128x128/apps/tavrilon.png"
actual_files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expect_equal "the files in the package" "$expected_files" "$actual_files"
program_mode=$(dpkg-deb --contents "$deb" | awk '$6 == "./usr/bin/tavrilon" { print $1 }')
expect_equal "the program is executable by everyone" "-rwxr-xr-x" "$program_mode"

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
expect_equal "Package" "tavrilon" "$(field Package)"
expect_equal "Version" "$version" "$(field Version)"
expect_equal "Architecture" "$(dpkg --print-architecture)" "$(field Architecture)"
summary=$(dpkg-deb --info "$deb" | sed -n 's/^ Description: //p')
expect_equal "the one-line summary" "A gallery of OpenGL's immediate-mode primitives" "$summary"
long_lines=$(dpkg-deb --info "$deb" | sed -n '/^ Description:/,$p' | grep -c '^  ' || true)
if [ "$long_lines" -ge 3 ]; then pass "a long description ($long_lines lines)"; else
  fail "the long description has $long_lines lines"; fi

# Dependencies: the packages that ship the libraries the program needs, as this machine's
# package database names them (libglut3.12 and libglu1-mesa on Debian 12).
depends=$(field Depends)
echo "     Depends: $depends"
dpkg-deb --extract "$deb" "$work/root"
program="$work/root/usr/bin/tavrilon"
needed=$(readelf --dynamic --wide "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in 'libglut\.so\.3' 'libGLU\.so\.1' 'libc\.so\.6'; do
  soname=$(grep -E "^${library}(\.|$)" <<<"$needed" | head -n 1 || true)
  if [ -z "$soname" ]; then
    fail "the program needs a library matching $library"
    continue
  fi
  owner=$(dpkg-query --search "*/$soname" | sed -n '1s/:.*//p')
  if grep -Eq "(^|, )${owner}( |,|$)" <<<"$depends"; then
    pass "Depends names $owner, which ships $soname"
  else
    fail "Depends does not name $owner, which ships $soname"
  fi
done
for name in libglut libglu; do
  if grep -Eqi "(^|, )${name}" <<<"$depends"; then pass "Depends has a $name package"; else
    fail "Depends has no $name package"; fi
done

# The desktop entry starts the installed program by name and shows the installed icon.
entry="$work/root/usr/share/applications/tavrilon.desktop"
if desktop-file-validate "$entry"; then pass "desktop-file-validate accepts the entry"; else
  fail "desktop-file-validate rejects the entry"; fi
entry_value() { sed -n "s/^$1=//p" "$entry"; }
expect_equal "the entry's Type" "Application" "$(entry_value Type)"
expect_equal "the entry's Exec: the installed program" "tavrilon" "$(entry_value Exec)"
expect_equal "the entry's Icon: the installed icon's name" "tavrilon" "$(entry_value Icon)"
expect_equal "the entry opens no terminal" "false" "$(entry_value Terminal)"
icon="$work/root/usr/share/icons/hicolor/128x128/apps/tavrilon.png"
expect_equal "the icon: a 128 x 128 PNG" "PNG 128x128" "$(identify -format '%m %wx%h' "$icon")"

# The installed program itself: hardened, and it runs from where the package put it.
if bash "$here/check_hardening.sh" "$program" >"$work/hardening.log"; then
  pass "the installed program carries the hardening"
else
  cat "$work/hardening.log"
  fail "the installed program lacks some hardening"
fi
if bash "$here/../smoke/start_and_quit.sh" "$program"; then
  pass "the installed program starts, draws its window and quits on q"
else
  fail "the installed program does not run"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed"
  exit 1
fi
