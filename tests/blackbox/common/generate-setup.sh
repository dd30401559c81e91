# Sourced by a sample set's generate.sh, with jpeg_tool naming the set's JPEG writer target and
# the build folder as the script's first argument. Sets here (the set's folder), root, build,
# docgen, jpeg and work (a scratch folder removed on exit).
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=$(cd "${1:?usage: generate.sh BUILD_DIR [OUT_DIR]}" && pwd)
mkdir -p "${2:-$here}"
sets=$(cd "${2:-$here}" && pwd)
docgen="$build/bin/orvid-docgen"
jpeg=$(find "$build" -name "$jpeg_tool" -type f | head -n 1)
[ -x "$docgen" ] && [ -n "$jpeg" ] || { echo "build orvid_docgen and $jpeg_tool in $build first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
