#!/usr/bin/env bash
# Holds every #include "..." of the tree's C++ files to the layers of a table (layers.txt beside
# this script): a file may include only files of its own layer and of the layers the table lets
# it include, and no two files, and no two entries of the table, may include each other. Each
# fault is printed as FILE:LINE with what it includes and the rule it breaks; any fails the check.
#   check_includes.sh [ROOT [TABLE]]    ROOT: the tree (default: this checkout's root);
#                                       TABLE: the layers (default: layers.txt beside this script)
# The files are those git knows in ROOT, or, outside a git checkout, every .cpp and .h under it
# but build directories.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$here/../..}
table=$(cd "$(dirname "${2:-$here/layers.txt}")" && pwd)/$(basename "${2:-$here/layers.txt}")
cd "$root"

list=$(mktemp)
trap 'rm -f "$list"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-prefix)" = "" ]; then
  git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' >"$list"
else
  find . \( -path './build*' -o -path ./.git \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print | sed 's|^\./||' | sort >"$list"
fi
files=()
while IFS= read -r file; do
  [ -f "$file" ] && files+=("$file")
done <"$list"
if [ ${#files[@]} -eq 0 ]; then
  echo "check_includes: no C++ file in $PWD" >&2
  exit 1
fi

awk -v table="$table" -v tableName="${2:-tests/layers/layers.txt}" '
function trim(text) { gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
function directory(path) { return path ~ /\// ? substr(path, 1, match(path, /\/[^\/]*$/) - 1) : "." }
function stem(path) { sub(/\.[^.\/]*$/, "", path); return path }
function fault(text) { print text; faults++ }
# The entry of the table that a file belongs to: its longest, a file or name before a folder.
function entryOf(path,    e, entry, best, bestLength, length_) {
  best = ""; bestLength = -1
  for (e = 1; e <= entries; e++) {
    entry = entryPath[e]
    if (entry ~ /\/$/) {
      length_ = substr(path, 1, length(entry)) == entry ? length(entry) : -1
    } else {
      length_ = (path == entry || substr(path, 1, length(entry) + 1) == entry ".") ? length(entry) + 100000 : -1
    }
    if (length_ > bestLength) { best = e; bestLength = length_ }
  }
  return best
}
BEGIN {
  while ((getline line < table) > 0) {
    tableLine++
    if (line ~ /^[ \t]*(#|$)/) continue
    fields = split(line, field, "|")
    if (fields != 3) { fault(tableName ":" tableLine ": not LAYER | FILES AND FOLDERS | MAY INCLUDE"); continue }
    name = trim(field[1])
    if (!(name in layerIndex)) { layerIndex[name] = ++layers; layerName[layers] = name; layerLine[name] = tableLine }
    n = split(field[2], path, /[ \t]+/)
    for (i = 1; i <= n; i++) if (path[i] != "") { entryPath[++entries] = path[i]; entryLayer[entries] = name }
    n = split(field[3], below, /[ \t]+/)
    for (i = 1; i <= n; i++) {
      if (below[i] == "") continue
      if (!(below[i] in layerIndex) || layerIndex[below[i]] >= layerIndex[name]) {
        fault(tableName ":" tableLine ": layer " name " may include " below[i] ", which is no layer below it")
      }
      allowed[name, below[i]] = 1
      allowedList[name] = allowedList[name] (allowedList[name] == "" ? "" : ", ") below[i]
    }
  }
  close(table)
  for (a = 1; a < ARGC; a++) {
    known[ARGV[a]] = 1
    base = ARGV[a]; sub(/.*\//, "", base)
    byName[base] = (base in byName) ? byName[base] SUBSEP ARGV[a] : ARGV[a]
  }
}
FNR == 1 {
  fileEntry = entryOf(FILENAME)
  fileLayer = fileEntry == "" ? "" : entryLayer[fileEntry]
  if (fileLayer == "") fault(FILENAME ": in no layer of " tableName)
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
  included = $0; sub(/^[^"]*"/, "", included); sub(/".*$/, "", included)
  where = FILENAME ":" FNR
  includes++
  target = directory(FILENAME) "/" included; sub(/^\.\//, "", target)
  if (!(target in known)) {
    base = included; sub(/.*\//, "", base)
    count = (base in byName) ? split(byName[base], candidate, SUBSEP) : 0
    target = ""
    for (c = 1; c <= count; c++) {
      if (candidate[c] == included || substr(candidate[c], length(candidate[c]) - length(included)) == "/" included) {
        if (target != "") { fault(where ": includes \"" included "\", which is both " target " and " candidate[c]); target = "?"; break }
        target = candidate[c]
      }
    }
    if (target == "") { fault(where ": includes \"" included "\", which is no file of the tree"); next }
    if (target == "?") next
  }
  targetEntry = entryOf(target)
  targetLayer = targetEntry == "" ? "" : entryLayer[targetEntry]
  if (fileLayer != "" && targetLayer != "" && fileLayer != targetLayer && !((fileLayer, targetLayer) in allowed)) {
    fault(where ": includes " target ", of layer " targetLayer ", which layer " fileLayer " may not include (it may include " \
          (allowedList[fileLayer] == "" ? "no other layer" : allowedList[fileLayer]) ": " tableName " line " layerLine[fileLayer] ")")
  }
  if (stem(FILENAME) != stem(target) && !((stem(FILENAME), stem(target)) in unitEdge)) {
    unitEdge[stem(FILENAME), stem(target)] = where ": includes " target
    unitFrom[++unitEdges] = stem(FILENAME); unitTo[unitEdges] = stem(target)
  }
  if (fileEntry != "" && targetEntry != "" && fileEntry != targetEntry && !((fileEntry, targetEntry) in entryEdge)) {
    entryEdge[fileEntry, targetEntry] = where ": includes " target
    entryFrom[++entryEdges] = fileEntry; entryTo[entryEdges] = targetEntry
  }
}
END {
  for (e = 1; e <= unitEdges; e++) {
    if (unitFrom[e] < unitTo[e] && ((unitTo[e], unitFrom[e]) in unitEdge)) {
      fault(unitFrom[e] " and " unitTo[e] " include each other:\n  " unitEdge[unitFrom[e], unitTo[e]] "\n  " unitEdge[unitTo[e], unitFrom[e]])
    }
  }
  for (e = 1; e <= entryEdges; e++) {
    a = entryFrom[e]; b = entryTo[e]
    if (entryPath[a] < entryPath[b] && ((b, a) in entryEdge) && (entryPath[a] ~ /\/$/ || entryPath[b] ~ /\/$/)) {
      fault(entryPath[a] " and " entryPath[b] " include each other:\n  " entryEdge[a, b] "\n  " entryEdge[b, a])
    }
  }
  if (faults > 0) {
    print "check_includes: " faults " fault" (faults == 1 ? "" : "s") " against the layers of " tableName > "/dev/stderr"
    exit 1
  }
  print "check_includes: " includes " includes of " ARGC - 1 " files, each within the layers of " tableName
}
' "${files[@]}"
