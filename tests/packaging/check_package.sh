#!/usr/bin/env bash
# Builds the Debian package with CPack into a scratch directory and checks it the way a user's
# system would see it: the files it installs, its control fields, the dependencies that
# dpkg-shlibdeps worked out, lintian's verdict, the changelog, copyright file and manual page,
# the desktop entry, AppStream metainfo and icon, and that the installed program runs. Then the
# files that `cmake --install` puts in place without the package.
#   check_package.sh BUILD_DIR CONFIG VERSION SOURCE_DIR
set -euo pipefail
build_dir=$1
config=$2 # empty in a build without CMAKE_BUILD_TYPE
version=$3
source_dir=$4
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=package_verdicts.sh
. "$here/package_verdicts.sh"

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

deb=$(build_package "$build_dir" "$config" "$version" "$work/out") || { echo "FAIL: no package"; exit 1; }
pass "cpack built $(basename "$deb")"

# The package holds these files and nothing else: no tests, no libraries, no headers.
# Its licence is in the copyright file, as Debian wants it, and not in a LICENSE file too.
expected_files="./usr/bin/tavrilon
./usr/share/applications/org.example.tavrilon.desktop
./usr/share/doc/tavrilon/changelog.gz
./usr/share/doc/tavrilon/copyright
./usr/share/icons/hicolor/128x128/apps/tavrilon.png
./usr/share/man/man1/tavrilon.1.gz
./usr/share/metainfo/org.example.tavrilon.metainfo.xml"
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
expect_equal "the one-line summary" "Gallery of OpenGL's immediate-mode primitives" "$summary"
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

# lintian, Debian's own check of a package, with every check it has.
if lintian_verdict "$deb"; then pass "lintian reports no error and no warning"; else
  fail "lintian reports an error or a warning"; fi
# Strip leaves the compilers' version strings in .comment, which lintian only notes.
if readelf --section-headers --wide "$program" | grep -q ' \.comment '; then
  fail "the program keeps its .comment section"
else
  pass "the program has no .comment section"
fi

# The changelog, in Debian's format, begins with the package's version.
doc="$work/root/usr/share/doc/tavrilon"
changelog_version=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog --file - --show-field Version ||
  true)
expect_equal "the changelog's latest entry: the package's version" "$version" "$changelog_version"

# The copyright file, in Debian's machine-readable format, holds LICENSE's copyright line and
# its text (indented by one space, an empty line as " .", after the last "License:" line).
copyright="$doc/copyright"
expect_equal "the copyright file's format" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
  "$(head -n 1 "$copyright")"
expect_equal "the copyright file's holders: LICENSE's" \
  "$(sed -n 's/^Copyright (c) /Copyright: /p' "$source_dir/LICENSE")" \
  "$(grep '^Copyright: ' "$copyright")"
licence_text=$(awk '/^License: / { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
  "$copyright" | sed 's/^ //; s/^\.$//' || true)
expect_equal "the copyright file's licence: the text of LICENSE" \
  "$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")" "$licence_text"

# The manual page: its version, and a section for each thing a user looks up.
manual_page=$(gzip -dc "$work/root/usr/share/man/man1/tavrilon.1.gz" || true)
expect_equal "the manual page's version" "\"tavrilon $version\"" \
  "$(sed -n 's/^\.TH TAVRILON 1 [^ ]* \("[^"]*"\).*/\1/p' <<<"$manual_page")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS 'EXIT STATUS' ENVIRONMENT FILES; do
  if grep -qx "\.SH $section" <<<"$manual_page"; then pass "the manual page has $section"; else
    fail "the manual page has no section $section"; fi
done

# The AppStream metainfo: appstreamcli's verdict on the installed tree, and the fields that tie
# it to the rest of the package.
if appstream_verdict "$work/root"; then pass "appstreamcli reports no error and no warning"; else
  fail "appstreamcli reports an error or a warning"; fi
metainfo="$work/root/usr/share/metainfo/org.example.tavrilon.metainfo.xml"
metainfo_value() { sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p" "$metainfo"; }
expect_equal "the metainfo's id: the desktop entry's" "org.example.tavrilon" "$(metainfo_value id)"
expect_equal "the metainfo's launchable: the desktop entry" "org.example.tavrilon.desktop" \
  "$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")"
expect_equal "the metainfo's summary: the package's" "$summary" "$(metainfo_value summary)"
expect_equal "the metainfo's project licence" "MIT" "$(metainfo_value project_license)"
expect_equal "the metainfo's latest release: the package's version" "$version" \
  "$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)"
expect_equal "the metainfo's control: the keyboard" "keyboard" "$(metainfo_value control)"

# The desktop entry starts the installed program by name and shows the installed icon.
entry="$work/root/usr/share/applications/org.example.tavrilon.desktop"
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
if bash "$here/../smoke/start_and_quit.sh" "$program" "$build_dir/tools/gallery_screenshot"; then
  pass "the installed program starts, draws its window and quits on q"
else
  fail "the installed program does not run"
fi

# Without the package: what `cmake --install` puts under a prefix, with the LICENSE file in
# place of Debian's copyright file and changelog.
if cmake --install "$build_dir" ${config:+--config "$config"} --prefix "$work/by-hand" \
  >"$work/install.log" 2>&1; then
  expected_by_hand="bin/tavrilon
share/applications/org.example.tavrilon.desktop
share/doc/tavrilon/LICENSE
share/icons/hicolor/128x128/apps/tavrilon.png
share/man/man1/tavrilon.1.gz
share/metainfo/org.example.tavrilon.metainfo.xml"
  expect_equal "the files of cmake --install" "$expected_by_hand" \
    "$(cd "$work/by-hand" && find . ! -type d | sed 's|^\./||' | sort)"
  if cmp -s "$source_dir/LICENSE" "$work/by-hand/share/doc/tavrilon/LICENSE"; then
    pass "cmake --install puts LICENSE in share/doc/tavrilon"
  else
    fail "share/doc/tavrilon/LICENSE is not LICENSE"
  fi
else
  cat "$work/install.log"
  fail "cmake --install failed"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed"
  exit 1
fi
