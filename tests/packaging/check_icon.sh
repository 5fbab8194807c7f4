#!/usr/bin/env bash
# Checks the committed icon: a 128 x 128 PNG of the gallery, white on black, that tools/make-icon
# makes from the committed screenshot, so that a new screenshot without a new icon is caught.
#   check_icon.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
icon="$source_dir/packaging/tavrilon.png"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

format=$(identify -format '%m %wx%h' "$icon")
if [ "$format" != "PNG 128x128" ]; then
  echo "FAIL: $icon is '$format', expected 'PNG 128x128'"
  exit 1
fi

# The picture: a black background (the four corners hold nothing) and white filled shapes.
for corner in +0+0 +127+0 +0+127 +127+127; do
  value=$(convert "$icon" -crop "1x1$corner" -format '%[fx:round(255*luminance)]' info:)
  if [ "$value" -gt 16 ]; then
    echo "FAIL: the corner at $corner has brightness $value of 255, expected black"
    exit 1
  fi
done
white=$(convert "$icon" -threshold 90% -format '%[fx:round(100*mean)]' info:)
if [ "$white" -lt 5 ] || [ "$white" -gt 40 ]; then
  echo "FAIL: $white% of the icon is white, expected the gallery's shapes (5% to 40%)"
  exit 1
fi

"$source_dir/tools/make-icon" "$source_dir/docs/screenshot.png" "$work/icon.png" >/dev/null
different=$(compare -metric AE -fuzz 1% "$icon" "$work/icon.png" null: 2>&1 || true)
if [ "$different" != "0" ]; then
  echo "FAIL: $different pixels differ from what tools/make-icon makes of docs/screenshot.png;"
  echo "      run make pictures (tools/remake-pictures), which remakes the screenshot, the labelled
      gallery and the icon in order, and commit them"
  exit 1
fi
echo "PASS: the icon is a 128x128 PNG of the gallery, as tools/make-icon makes it ($white% white)"
