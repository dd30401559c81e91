#!/bin/sh
# Rebuilds the clean pages of the zone sample set from the holders of tools/docgen/mrz-holders.json.
#   tests/blackbox/mrz/generate.sh BUILD_DIR [SET_DIR]
# BUILD_DIR must hold the built orvid-docgen (bin/) and mrz_blackbox. Each page gets a folder
# set/<id>/ with clean.jpg and clean.json (docgen's expected fields, plus the type code the side is
# read with, whether a side accepts the zone, the kind of zone and a note on a page the zone reader
# cannot read by design). The filmed clips are made from
# these pages when the driver runs (clips.json). Each page is its own drawing of the layout
# (docgen --variant with the page's number: shifted, in another font, scaled). SET_DIR (set/ by
# default) lets a set be drawn apart while others read the one kept here.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:?usage: generate.sh BUILD_DIR [SET_DIR]}" && pwd)
set_dir=${2:-$here/set}
docgen="$build/bin/orvid-docgen"
driver=$(find "$build" -name mrz_blackbox -type f -perm -u+x | head -n 1)
[ -x "$docgen" ] && [ -n "$driver" ] || { echo "build orvid_docgen and mrz_blackbox in $build first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

python3 "$root/tools/docgen/mrz-layouts.py" > /dev/null
rm -rf "$set_dir"
mkdir -p "$set_dir"
python3 - "$root/tools/docgen/mrz-holders.json" > "$set_dir/.pages" <<'PY'
import json, sys
kinds = {"passport": "TD3", "td2": "TD2", "td1": "TD1", "fra1995": "FRA"}
for doc in json.load(open(sys.argv[1]))["documents"]:
    print(doc["id"], doc["type"], "true" if doc["accepted"] else "false", kinds[doc["template"]], doc.get("note", ""))
PY
variant=0
while read -r id type accepted kind note; do
    variant=$((variant + 1))
    out="$set_dir/$id"
    mkdir -p "$out"
    "$docgen" render "$root/tools/docgen/layouts/mrz-$id.json" -o "$out/clean.png" --expected "$out/page.json" \
        --variant "$variant" > /dev/null
    "$driver" --jpeg 92 "$out/clean.png"
    rm "$out/clean.png"
    python3 - "$out/page.json" "$out/clean.json" "$type" "$accepted" "$kind" "$note" <<'PY'
import json, sys
page, out, doc_type, accepted, kind, note = sys.argv[1:7]
expected = json.load(open(page))
keep = {key: expected[key] for key in ("name", "size", "variant", "fields", "mrz") if key in expected}
keep.update({"image": "clean.jpg", "layout": "tools/docgen/layouts/" + expected["layout"].rsplit("/", 1)[-1],
             "document_type": doc_type, "accepted": accepted == "true", "kind": kind})
if note:
    keep["note"] = note
json.dump(keep, open(out, "w"), ensure_ascii=False, indent=1)
open(out, "a").write("\n")
PY
    rm "$out/page.json"
    echo "$id: $type $kind $(du -k "$out/clean.jpg" | cut -f1) KB"
done < "$set_dir/.pages"
rm "$set_dir/.pages"
