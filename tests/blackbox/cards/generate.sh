#!/bin/sh
# Rebuilds the card sample set from the card layouts of tools/docgen/layouts.
#   tests/blackbox/cards/generate.sh BUILD_DIR [OUT_DIR]
# BUILD_DIR must hold the built orvid-docgen (bin/) and card_blackbox_jpeg.
# Per side: two clean pages (the layout and a variant holder), one page filmed cleanly, and two
# degraded clips of five frames. Each but the first clean page is another drawing of the layout
# (docgen --variant: shifted, in another font, scaled), so no reader is tried on one drawing alone.
# Every random choice is seeded, so a run gives the same files.
set -eu
jpeg_tool=card_blackbox_jpeg
. "$(dirname "$0")/../common/generate-setup.sh"

# holder SIDE OUT [HOLDERS INDEX]: the layout with another holder's values, those of variants.json
# or the INDEX-th holder of HOLDERS. A change names its line by field or by printed text (match)
# and gives its text, value or font.
holder() {
    python3 - "$root/tools/docgen/layouts/$1.json" "${3:-$here/variants.json}" "$1" "$2" "${4:-}" <<'PY'
import json, sys
layout, holders, side, out, index = sys.argv[1:6]
L = json.load(open(layout))
changes = json.load(open(holders))[side]
if index:
    changes = changes[int(index)]
for change in changes:
    for item in L["items"]:
        if item.get("type") != "text":
            continue
        if ("field" in change and item.get("field") == change["field"]) or item.get("text") == change.get("match"):
            if "text" in change:
                item["text"] = change["text"]
                if "field" in item:
                    item["value"] = change.get("value", change["text"])
            if "font" in change:
                item["font"] = change["font"]
L["name"] += " (variant)" if not index else " (holder %d of %s)" % (int(index) + 1, holders.split("/")[-1])
json.dump(L, open(out, "w"), ensure_ascii=False)
PY
}

# The variant layout: the layout with the holder's values of variants.json.
variant() { holder "$1" "$2"; }

# tidy OUT_DIR SIDE: the records name the files as they are kept, relative to the source tree.
tidy() {
    python3 - "$1" "$2" "$root" "$work" <<'PY'
import json, pathlib, re, sys
out, side, root, work = sys.argv[1:5]
def clean(value):
    if isinstance(value, dict):
        return {k: clean(v) for k, v in value.items()}
    if isinstance(value, list):
        return [clean(v) for v in value]
    if isinstance(value, str):
        value = value.replace(work + "/" + side + "-variant.json",
                              "tools/docgen/layouts/" + side + ".json with tests/blackbox/cards/variants.json")
        value = re.sub(re.escape(work + "/" + side) + r"-(compound|blurred|tilted)-\d+\.json",
                       "tools/docgen/layouts/" + side + ".json with tests/blackbox/cards/compound-names.json", value)
        value = value.replace(root + "/", "").replace(work + "/", "")
        if value.endswith(".png"):
            value = value[:-4] + ".jpg"
    return value
for record in pathlib.Path(out).glob("*.json"):
    record.write_text(json.dumps(clean(json.loads(record.read_text())), indent=2, ensure_ascii=False) + "\n")
PY
}

# page NAME LAYOUT OUT_DIR VARIANT: a page picture and its expected fields.
page() {
    "$docgen" render "$2" -o "$work/$1.png" --expected "$3/$1.json" --variant "$4" > /dev/null
    "$jpeg" 92 "$work/$1.png"
    mv "$work/$1.jpg" "$3/$1.jpg"
}

# clip NAME LAYOUT OUT_DIR OPTIONS...: frames of the page filmed, and their expected fields.
clip() {
    name=$1 layout=$2 out=$3
    shift 3
    rm -rf "$out/$name" "$work/$name"
    "$docgen" clip --layout "$layout" -o "$work/$name/" --expected "$out/$name.json" "$@" > /dev/null
    "$jpeg" 80 "$work/$name"/*.png
    mkdir -p "$out/$name"
    mv "$work/$name"/*.jpg "$out/$name/"
}

# compound_clips KIND "HOLDER:VARIANT:SEED..." SIDE OUT_DIR OPTIONS...: the holders filmed, each
# clip degraded-KIND-N with docgen's OPTIONS (the rest of the camera as docgen's defaults).
compound_clips() {
    kind=$1 clips=$2 side=$3 into=$4
    shift 4
    n=0
    for clip in $clips; do
        n=$((n + 1))
        run=${clip#*:}
        holder "$side" "$work/$side-$kind-$n.json" "$names" "${clip%%:*}"
        clip "degraded-$kind-$n" "$work/$side-$kind-$n.json" "$into" --variant "${run%%:*}" --frames 5 \
            --seed "${run##*:}" --fill "$near" "$@"
    done
}

# compound SIDE OUT_DIR: the fronts that print a holder's names again with compound names
# (compound-names.json: a hyphen, an apostrophe, several words), each holder (its index) on a
# clean page in its own print run (variants 6 to 10 cycle through the three type families) and
# filmed out of focus (HOLDER:VARIANT:SEED; see README.md for how often such clips read).
compound() {
    names="$here/compound-names.json"
    tilted=""
    case $1 in
        mar-id-front) pages="0:6 0:7 1:9" blurred="0:8:21" ;;
        mar-residence-front) pages="0:6 1:7 2:8" blurred="0:9:21 2:10:22" tilted="1:3:52" ;;
        civ-id-front) pages="0:6 0:7 1:9" blurred="0:8:23 1:6:23" ;;
        *) return 0 ;;
    esac
    case $1 in civ-id-front) near=0.9 ;; *) near=0.85 ;; esac
    n=0
    for page in $pages; do
        n=$((n + 1))
        holder "$1" "$work/$1-compound-$n.json" "$names" "${page%%:*}"
        page "clean-compound-$n" "$work/$1-compound-$n.json" "$2" "${page##*:}"
    done
    compound_clips blurred "$blurred" "$1" "$2" --blur 1.6
    # Out of focus and tilted further: the title lines' boxes grow to twice their text's height.
    compound_clips tilted "$tilted" "$1" "$2" --blur 1.8 --perspective 0.09 --rotation 6
}

for side in mar-id-front mar-id-back mar-residence-front mar-residence-back civ-id-front civ-id-back; do
    out="$sets/$side"
    rm -rf "$out"
    mkdir -p "$out"
    layout="$root/tools/docgen/layouts/$side.json"
    other="$work/$side-variant.json"
    variant "$side" "$other"
    # The Ivorian front's labels are small: it is filmed closer.
    case $side in civ-id-front) near=0.9 far=0.85 ;; *) near=0.85 far=0.7 ;; esac
    page clean-page "$layout" "$out" 0
    page clean-variant "$other" "$out" 1
    clip clean-filmed "$layout" "$out" --variant 2 --frames 1 --seed 3 --fill "$near" --perspective 0.01 \
        --rotation 0.5 --blur 0.4 --noise 1.5 --light 0.1 --motion 0
    clip degraded-camera "$layout" "$out" --variant 3 --frames 5 --seed 11 --fill "$near"
    clip degraded-harsh "$other" "$out" --variant 4 --frames 5 --seed 12 --fill "$far" --perspective 0.08 \
        --rotation 5 --blur 1.5 --noise 7 --light 0.45 --motion 3
    compound "$side" "$out"
    tidy "$out" "$side"
    echo "$side: $(find "$out" -type f | wc -l) files"
done
