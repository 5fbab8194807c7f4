# Building the Debian package with CPack, and the verdicts of Debian's own tools on it: lintian's
# on the .deb, appstreamcli's on the AppStream metainfo of its files. Sourced by the package
# checks; each verdict shows what the tool said, indented, and fails on an error or a warning
# (information and pedantic notes are shown, not counted).
# shellcheck shell=bash

# build_package BUILD_DIR CONFIG VERSION OUT_DIR: runs CPack's DEB generator on the build
# (CONFIG may be empty), with its output in OUT_DIR, and prints the path of the .deb.
build_package() {
  local out=$4
  mkdir -p "$out"
  if ! cpack --config "$1/CPackConfig.cmake" ${2:+-C "$2"} -G DEB -B "$out" >"$out/cpack.log" 2>&1
  then
    cat "$out/cpack.log" >&2
    echo "cpack could not build the package" >&2
    return 1
  fi
  local deb
  deb="$out/tavrilon_${3}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || { echo "cpack made no $deb" >&2; return 1; }
  echo "$deb"
}

# The one warning accepted, by name, until the project has a homepage: appstreamcli 1.0 and
# later (Debian 13) ask for a <url type="homepage">, and none is better than an invented one.
# Debian 12's appstreamcli 0.16 does not ask.
accepted_appstream_warning=url-homepage-missing

# lintian_verdict DEB: lintian with every check, the pedantic ones included. Debian 13's lintian
# runs `appstreamcli validate-tree --no-net` too and reports any complaint as
# appstream-metadata-validation-failed; that tag is left to appstream_verdict, which runs the
# same command and names what it found. (Debian 12's lintian has no such tag, and stops on
# the name of a tag it does not know.)
lintian_verdict() {
  local output status=0 left_out=()
  if lintian-explain-tags appstream-metadata-validation-failed >/dev/null 2>&1; then
    left_out=(--suppress-tags appstream-metadata-validation-failed)
  fi
  output=$(lintian --fail-on error,warning --display-info --pedantic "${left_out[@]}" "$1" 2>&1) ||
    status=$?
  [ -z "$output" ] || sed 's/^/     /' <<<"$output"
  return "$status"
}

# appstream_verdict ROOT: appstreamcli on an installed tree: every metainfo file under
# ROOT/usr/share/metainfo as `appstreamcli validate` checks it, and the desktop entry that each
# names. Offline: the metainfo names no web address, and a build may have no network.
appstream_verdict() {
  local output status=0 others
  output=$(appstreamcli validate-tree --no-net --pedantic --explain "$1" 2>&1) || status=$?
  [ -z "$output" ] || sed 's/^/     /' <<<"$output"
  [ "$status" -eq 0 ] && return 0
  # A failure passes only when the accepted warning is all that appstreamcli found.
  others=$(grep -E '^ *[EW]: ' <<<"$output" | grep -Ev "^ *W: .* $accepted_appstream_warning\$" ||
    true)
  if [ -z "$others" ] && grep -Eq "^ *W: .* $accepted_appstream_warning\$" <<<"$output"; then
    echo "     (accepted: $accepted_appstream_warning, until the project has a homepage)"
    return 0
  fi
  return "$status"
}
