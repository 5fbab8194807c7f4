#!/usr/bin/env bash
# Shows that the package's verdicts (package_verdicts.sh) catch what they should: each case
# puts one fault into a copy of the real .deb and expects lintian or appstreamcli to fail on it
# with the tag that names the fault; the copy without a fault must pass both.
#   check_verdicts_catch_faults.sh BUILD_DIR CONFIG VERSION
set -euo pipefail
build_dir=$1
config=$2 # empty in a build without CMAKE_BUILD_TYPE
version=$3
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=package_verdicts.sh
. "$here/package_verdicts.sh"

deb=$(build_package "$build_dir" "$config" "$version" "$work/out") || { echo "FAIL: no package"; exit 1; }
dpkg-deb --raw-extract "$deb" "$work/package"

# The faults, each run inside a copy of the unpacked package (its files and DEBIAN/).
doc=usr/share/doc/tavrilon
metainfo=usr/share/metainfo/org.example.tavrilon.metainfo.xml
no_fault() { :; }
no_copyright_file() { rm "$doc/copyright"; }
synopsis_with_an_article() { sed -i 's/^Description: /Description: A /' DEBIAN/control; }
no_manual_page() { rm usr/share/man/man1/tavrilon.1.gz; }
# gzip without -n keeps the file's name and time in the header, so no two builds are alike.
# lintian names a time after the changelog's latest entry (one before it may be an old file's).
changelog_with_a_time_stamp() {
  gzip -dc "$doc/changelog.gz" >"$doc/changelog"
  rm "$doc/changelog.gz"
  local released
  released=$(dpkg-parsechangelog --file "$doc/changelog" --show-field Timestamp)
  touch --date="@$((released + 24 * 60 * 60))" "$doc/changelog"
  gzip -9 "$doc/changelog"
}
manual_page_with_an_unknown_macro() {
  local page=usr/share/man/man1/tavrilon.1
  gzip -d "$page.gz"
  echo ".NOSUCHMACRO" >>"$page"
  gzip -9n "$page"
}
id_without_a_domain() { sed -i 's:<id>org.example.tavrilon</id>:<id>tavrilon</id>:' "$metainfo"; }
launchable_without_its_entry() { rm usr/share/applications/org.example.tavrilon.desktop; }
no_metadata_licence() { sed -i '/<metadata_license>/d' "$metainfo"; }

# fault, the tool whose verdict must fail ("none": both must pass), the tag it must name.
cases="no_fault                           none
no_copyright_file                  lintian    no-copyright-file
synopsis_with_an_article           lintian    description-synopsis-starts-with-article
no_manual_page                     lintian    no-manual-page
changelog_with_a_time_stamp        lintian    package-contains-timestamped-gzip
manual_page_with_an_unknown_macro  lintian    groff-message
id_without_a_domain                appstream  cid-desktopapp-is-not-rdns
launchable_without_its_entry       appstream  desktop-file-not-found
no_metadata_licence                appstream  metadata-license-missing"

# verdict TOOL COPY: that tool's verdict on the copy, as debian_package asks for it.
verdict() {
  case $1 in
  lintian)
    # The md5sums as dpkg-deb would have them, so that the fault is the only thing wrong.
    (cd "$2" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
    dpkg-deb --root-owner-group --build "$2" "$2.deb" >/dev/null
    lintian_verdict "$2.deb"
    ;;
  appstream) appstream_verdict "$2" ;;
  esac
}

# check_case FAULT TOOL TAG: one case, in a copy of its own; says PASS or FAIL and fails with it.
check_case() {
  local fault=$1 tool=$2 tag=$3 copy="$work/$1" said status=0
  cp -a "$work/package" "$copy"
  (cd "$copy" && "$fault")
  if [ "$tool" = none ]; then
    if said=$(verdict lintian "$copy" && verdict appstream "$copy"); then
      echo "PASS: $fault: lintian and appstreamcli accept the package"
      return 0
    fi
    printf '%s\n' "$said"
    echo "FAIL: $fault: the package without a fault is rejected"
    return 1
  fi
  said=$(verdict "$tool" "$copy") || status=$?
  if [ "$status" -ne 0 ] && grep -Eq "[: ]$tag( |$)" <<<"$said"; then
    echo "PASS: $fault: $tool rejects the package with $tag"
    return 0
  fi
  printf '%s\n' "$said"
  echo "FAIL: $fault: expected $tool to fail with $tag (status $status)"
  return 1
}

# The cases run side by side (lintian takes a few seconds each); their reports follow in order.
faults=()
pids=()
while read -r fault tool tag <&3; do
  check_case "$fault" "$tool" "$tag" >"$work/$fault.report" 2>&1 &
  faults+=("$fault")
  pids+=($!)
done 3<<<"$cases"
failures=0
for i in "${!faults[@]}"; do
  wait "${pids[$i]}" || failures=$((failures + 1))
  cat "$work/${faults[$i]}.report"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) not caught as expected"
  exit 1
fi
