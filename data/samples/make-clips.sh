#!/bin/sh
# Films the bundled sample pages as a hand-held phone camera would, for the demo:
#   data/samples/make-clips.sh BUILD_DIR      (BUILD_DIR holds bin/orvid-docgen)
# Every random choice is seeded, so a run gives the same clips.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
docgen="$1/bin/orvid-docgen"
for page in mar-id-front:11 mar-id-back:12 passport-mar:13; do
  name=${page%%:*}
  seed=${page##*:}
  "$docgen" clip --image "$here/$name.jpg" -o "$here/$name.mp4" --frames 40 --fps 4 --seed "$seed" \
    --expected /dev/null > /dev/null
done
