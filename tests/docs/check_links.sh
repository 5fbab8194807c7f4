#!/usr/bin/env bash
# Checks that every relative link and image in the documentation leads somewhere in the source
# tree: README.md and every docs/*.md of ROOT.
#   check_links.sh ROOT
# A link is [text](target), ![alt](target), a reference definition "[name]: target", or an HTML
# src="target" or href="target". Web and mail links (http:, https:, mailto:) are left alone.
# Targets are taken relative to the page that holds them, or to ROOT when they start with /, and
# must exist inside ROOT. An anchor (page.md#heading, or #heading within the page) must name a
# heading of that Markdown page, as the page's web view spells it: lower case, punctuation but
# - and _ dropped, spaces made -, a repeated heading numbered -1, -2 ... Code (fenced blocks and
# `spans`) is not read. Prints each broken link as FILE:LINE: TARGET: WHY, and fails if any.
set -euo pipefail
# Byte by byte, whatever awk this is: letters beyond ASCII are neither upper case nor punctuation.
export LC_ALL=C
root=$(realpath "${1:?usage: check_links.sh ROOT}")

if [ ! -f "$root/README.md" ]; then
  echo "FAIL: no README.md in $root"
  exit 1
fi
pages=("$root/README.md")
for page in "$root"/docs/*.md; do
  [ -e "$page" ] && pages+=("$page")
done

# links PAGE: each link target of the page as "LINE TARGET", one a line. Fenced code blocks and
# code spans are skipped, so that nothing in code is taken for a link. For inline links and
# images only the "](target" part matters, so link text that runs over several lines is still
# found; a title after the target ends at the first space.
links_of() {
  awk '
    /^[[:space:]]*(```|~~~)/ { fenced = !fenced; next }
    fenced { next }
    {
      text = $0
      gsub(/`[^`]*`/, "", text)
      # A reference definition: [name]: target "title"
      if (match(text, /^ ? ? ?\[[^]]+\]:[[:space:]]*[^[:space:]]+/)) {
        target = substr(text, RSTART, RLENGTH)
        sub(/^[^]]*\]:[[:space:]]*/, "", target)
        print NR, target
        next
      }
      rest = text
      while (match(rest, /\]\([[:space:]]*[^) ]*/)) {
        target = substr(rest, RSTART + 2, RLENGTH - 2)
        sub(/^[[:space:]]*/, "", target)
        if (target != "") print NR, target
        rest = substr(rest, RSTART + RLENGTH)
      }
      rest = text
      while (match(rest, /(src|href)="[^"]*"/)) {
        target = substr(rest, RSTART, RLENGTH)
        sub(/^[a-z]*="/, "", target)
        sub(/"$/, "", target)
        if (target != "") print NR, target
        rest = substr(rest, RSTART + RLENGTH)
      }
    }
  ' "$1"
}

# anchors PAGE: the anchor of each heading of a Markdown page, one a line.
anchors() {
  awk '
    /^[[:space:]]*(```|~~~)/ { fenced = !fenced; next }
    fenced || !/^##?#?#?#?#?[[:space:]]/ { next }
    {
      heading = $0
      sub(/^#+[[:space:]]+/, "", heading)
      sub(/[[:space:]]+#*[[:space:]]*$/, "", heading)
      heading = tolower(heading)
      # ASCII punctuation goes, but for - and _; letters beyond ASCII stay.
      gsub(/-/, "\001", heading)
      gsub(/_/, "\002", heading)
      gsub(/[[:punct:]]/, "", heading)
      gsub(/\001/, "-", heading)
      gsub(/\002/, "_", heading)
      gsub(/[[:space:]]/, "-", heading)
      anchor = heading
      if (heading in seen) anchor = heading "-" seen[heading]
      seen[heading]++
      print anchor
    }
  ' "$1"
}

broken=0
links=0
# report PAGE LINE TARGET WHY: one broken link.
report() {
  echo "${1#"$root"/}:$2: $3: $4"
  broken=$((broken + 1))
}

# check PAGE LINE TARGET: one link target, as written in the page.
check() {
  local page=$1 line=$2 target=$3
  target=${target#<}
  target=${target%>}
  case $target in
    http://* | https://* | mailto:* | '') return ;;
  esac
  links=$((links + 1))
  local path=${target%%#*} anchor=
  [[ $target == *'#'* ]] && anchor=${target#*#}
  path=${path//%20/ }
  local resolved
  if [ -z "$path" ]; then
    resolved=$page
  elif [[ $path == /* ]]; then
    resolved=$(realpath -m "$root$path")
  else
    resolved=$(realpath -m "$(dirname "$page")/$path")
  fi
  if [[ $resolved != "$root" && $resolved != "$root"/* ]]; then
    report "$page" "$line" "$target" "outside the source tree"
  elif [ ! -e "$resolved" ]; then
    report "$page" "$line" "$target" "no such file or directory"
  elif [ -n "$anchor" ] && [[ $resolved == *.md ]]; then
    local headings
    headings=$(anchors "$resolved")
    if ! grep -qxF -- "$anchor" <<<"$headings"; then
      report "$page" "$line" "$target" "no heading with that anchor in ${resolved#"$root"/}"
    fi
  fi
}

for page in "${pages[@]}"; do
  while read -r number target; do
    check "$page" "$number" "$target"
  done < <(links_of "$page")
done

if [ "$broken" -ne 0 ]; then
  echo "FAIL: $broken of $links relative links in ${#pages[@]} pages lead nowhere"
  exit 1
fi
echo "PASS: all $links relative links in ${#pages[@]} pages lead to files in the tree"
