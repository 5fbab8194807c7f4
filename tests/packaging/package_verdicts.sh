# Building the Debian package with CPack, and the verdicts of Debian's own tools on it: lintian's
# on the .deb, appstreamcli's on the AppStream metainfo of its files. Sourced by the package
# checks; each verdict shows what the tool said, indented, and fails on an error or a warning
# (information and pedantic notes are shown, not counted).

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
  local deb="$out/tavrilon_${3}_$(dpkg --print-architecture).deb"
  [ -f "$deb" ] || { echo "cpack made no $deb" >&2; return 1; }
  echo "$deb"
}

# lintian_verdict DEB: lintian with every check, the pedantic ones included.
lintian_verdict() {
  local output status=0
  output=$(lintian --fail-on error,warning --display-info --pedantic "$1" 2>&1) || status=$?
  [ -z "$output" ] || sed 's/^/     /' <<<"$output"
  return "$status"
}

# appstream_verdict ROOT: appstreamcli on an installed tree: every metainfo file under
# ROOT/usr/share/metainfo as `appstreamcli validate` checks it, and the desktop entry that each
# names. Offline: the metainfo names no web address, and a build may have no network.
appstream_verdict() {
  local output status=0
  output=$(appstreamcli validate-tree --no-net --pedantic --explain "$1" 2>&1) || status=$?
  [ -z "$output" ] || sed 's/^/     /' <<<"$output"
  return "$status"
}
