#!/bin/sh
# Rebuilds the bill and free-document sample set from the layouts of tools/docgen/layouts.
#   tests/blackbox/bills/generate.sh BUILD_DIR [OUT_DIR]
# BUILD_DIR must hold the built orvid-docgen (bin/) and bill_blackbox_jpeg.
# Per document: the clean page, the page filmed with a steady hand and good light, and the page
# filmed degraded twice (blur, noise, uneven light, tilt): as a phone camera usually films it, and
# harshly; four frames each. Each clip films another drawing of the layout (docgen --variant:
# shifted, in another font, scaled), so no reader is tried on one drawing alone. Every random
# choice is seeded, so a run gives the same files.
set -eu
jpeg_tool=bill_blackbox_jpeg
. "$(dirname "$0")/../common/generate-setup.sh"

# document FOLDER LAYOUT FRAME_SIZE FILL SEED
document() {
    out="$sets/$1" layout="$root/tools/docgen/layouts/$2.json" size=$3 fill=$4 seed=$5
    rm -rf "$out"
    mkdir -p "$out"
    "$docgen" render "$layout" -o "$work/clean.png" --expected "$out/clean.json" > /dev/null
    tidy "$out/clean.json"
    "$jpeg" 92 "$work/clean.png"
    mv "$work/clean.jpg" "$out/clean.jpg"
    clip "$out" filmed "$layout" --variant 1 --frames 4 --size "$size" --fill "$fill" --seed "$seed" \
        --blur 0.8 --noise 3 --light 0.2 --rotation 2 --perspective 0.03
    clip "$out" degraded-camera "$layout" --variant 2 --frames 4 --size "$size" --fill "$fill" --seed "$((seed + 200))"
    clip "$out" degraded-harsh "$layout" --variant 3 --frames 4 --size "$size" --fill "$fill" --seed "$((seed + 100))" \
        --blur 1.6 --noise 9 --light 0.45 --rotation 4 --perspective 0.07 --motion 4
}

# tidy JSON: the kept files are JPEG, and paths are relative to the project's root.
tidy() {
    sed -i -e 's/\.png"/.jpg"/g' -e "s|\"$root/|\"|g" "$1"
}

# clip OUT_DIR NAME LAYOUT OPTIONS...: frames of the page filmed, and their expected fields.
clip() {
    out=$1 name=$2 layout=$3
    shift 3
    rm -rf "$work/$name"
    "$docgen" clip --layout "$layout" -o "$work/$name/" --expected "$out/$name.json" "$@" > /dev/null
    tidy "$out/$name.json"
    "$jpeg" 80 "$work/$name"/*.png
    mkdir -p "$out/$name"
    mv "$work/$name"/*.jpg "$out/$name/"
}

document lydec bill-lydec-mar 1440x1920 0.92 31
document redal bill-redal-mar 1440x1920 0.92 32
document onee bill-onee-mar 1440x1920 0.92 33
document iam bill-iam-mar 1440x1920 0.92 34
document deu-id-front deu-idcard-front 1280x720 0.7 41
document bel-id-front bel-idcard-front 1280x720 0.7 42
document esp-id-front esp-idcard-front 1280x720 0.7 43
du -sh "$sets"
