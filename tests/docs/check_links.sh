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
root=$(realpath "${1:?usage: check_links.sh ROOT}")

if [ ! -f "$root/README.md" ]; then
  echo "FAIL: no README.md in $root"
  exit 1
fi
pages=("$root/README.md")
for page in "$root"/docs/*.md; do
  [ -e "$page" ] && pages+=("$page")
done

# prose PAGE: the page's lines with fenced code blocks blanked and code spans removed, so that
# line numbers stay true and nothing in code is taken for a link or a heading.
prose() {
  awk '
    /^[[:space:]]*(```|~~~)/ { fenced = !fenced; print ""; next }
    fenced { print ""; next }
    { gsub(/`[^`]*`/, ""); print }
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
  elif [ -n "$anchor" ] && [[ $resolved == *.md ]] && ! anchors "$resolved" | grep -qxF -- "$anchor"; then
    report "$page" "$line" "$target" "no heading with that anchor in ${resolved#"$root"/}"
  fi
}

for page in "${pages[@]}"; do
  number=0
  while IFS= read -r text || [ -n "$text" ]; do
    number=$((number + 1))
    # A reference definition: [name]: target "title"
    if [[ $text =~ ^\ {0,3}\[[^]]+\]:[[:space:]]*([^[:space:]]+) ]]; then
      check "$page" "$number" "${BASH_REMATCH[1]}"
      continue
    fi
    # Inline links and images: only the "](target" part matters, so link text that runs over
    # several lines is still found. A title after the target ends at the first space. Then the
    # targets of HTML images and links.
    while IFS= read -r target; do
      [ -n "$target" ] && check "$page" "$number" "$target"
    done < <(
      { grep -o '](\s*[^) ]*' <<<"$text" || true; } | sed 's/^](\s*//'
      { grep -oE '(src|href)="[^"]*"' <<<"$text" || true; } | sed -E 's/^(src|href)="//; s/"$//'
    )
  done < <(prose "$page")
done

if [ "$broken" -ne 0 ]; then
  echo "FAIL: $broken of $links relative links in ${#pages[@]} pages lead nowhere"
  exit 1
fi
echo "PASS: all $links relative links in ${#pages[@]} pages lead to files in the tree"
