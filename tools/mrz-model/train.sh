#!/usr/bin/env bash
# Trains the machine-readable-zone recognition model (data/tessdata/mrz.traineddata) from
# scratch with Tesseract's own training tools, on zone lines rendered in OCR-B and degraded
# like camera pictures. Deterministic data (fixed seeds); see README.md for the figures.
#
#   tools/mrz-model/train.sh [data|easydata|train|finish|all]      (default: all)
#   tools/mrz-model/train.sh [harddata|retrain|anneal|finish]      (second round, see README.md)
#   tools/mrz-model/train.sh [realdata|finetune|finish]             (third round: real print)
#   tools/mrz-model/train.sh [scandata|scantune|finish]             (fourth round: scanned print)
#
# Settings (environment): WORK (scratch folder, default /tmp/mrz-model-work), JOBS (parallel
# data jobs, 4), THREADS (OpenMP threads of lstmtraining, 1), ZONES (training zones, 5000),
# ITERATIONS (42000), EASY_ZONES (1500) and EASY_ITERATIONS (0: no clean first phase),
# CHECKPOINTS (checkpoint folder), CHECKPOINT (one to convert instead of the best), OUTPUT
# (installed model, data/tessdata/mrz.traineddata).
# Second round: CONFUSABLE_ZONES (2000), FILMED_ZONES (2000), BASE_CHECKPOINT (the checkpoint it
# continues from, default the best of the first round), RETRAIN_ITERATIONS (24000),
# RETRAIN_LEARNING_RATE (empty: the checkpoint's own), ANNEAL_ITERATIONS (2400) and
# ANNEAL_LEARNING_RATE (0.0005) for the last stretch at a lower rate. The second round keeps its
# checkpoints in $WORK/checkpoints-hard and $WORK/checkpoints-anneal unless CHECKPOINTS says
# otherwise; `finish` then wants CHECKPOINT=$WORK/checkpoints-anneal/mrz_checkpoint.
# Third round (real print): WORN_ZONES (2400), WIDE_ZONES (800), REPLAY_ZONES (1200: of each
# earlier training set, fewer of the smaller ones), BASE_MODEL (the int8 model it continues,
# default the installed one), FINETUNE_ITERATIONS (6000), FINETUNE_LEARNING_RATE (0.0005);
# checkpoints in $WORK/checkpoints-real; `finish` then wants
# CHECKPOINT=$WORK/checkpoints-real/mrz_checkpoint.
# Fourth round (scanned print): SCANNED_ZONES (1200), SCAN_REPLAY_ZONES (240: of each earlier
# training set of the model in use, fewer of the smaller ones), BASE_MODEL, SCANTUNE_ITERATIONS
# (3500 lines seen), SCANTUNE_LEARNING_RATE (0.0002); checkpoints in
# $WORK/checkpoints-scan; `finish` then wants CHECKPOINT=$WORK/checkpoints-scan/mrz_checkpoint.
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
WORK="${WORK:-/tmp/mrz-model-work}"
JOBS="${JOBS:-4}"
THREADS="${THREADS:-1}"
ZONES="${ZONES:-5000}"
ITERATIONS="${ITERATIONS:-42000}"
EASY_ZONES="${EASY_ZONES:-1500}"
EASY_ITERATIONS="${EASY_ITERATIONS:-0}"
case "${1:-all}" in
    retrain) CHECKPOINTS="${CHECKPOINTS:-$WORK/checkpoints-hard}" ;;
    anneal) CHECKPOINTS="${CHECKPOINTS:-$WORK/checkpoints-anneal}" ;;
    finetune) CHECKPOINTS="${CHECKPOINTS:-$WORK/checkpoints-real}" ;;
    scantune) CHECKPOINTS="${CHECKPOINTS:-$WORK/checkpoints-scan}" ;;
    *) CHECKPOINTS="${CHECKPOINTS:-$WORK/checkpoints}" ;;
esac
OUTPUT="${OUTPUT:-$ROOT/data/tessdata/mrz.traineddata}"
FONT_DIR=/usr/share/fonts/opentype/ocr-b
# Faces of the rendered pages (zonegen.py's keys): font name for text2image and font file. The
# monospaced faces come from fonts-dejavu-core, fonts-freefont-otf, fonts-liberation2 and
# fonts-noto-mono.
declare -A FACE_NAME=([OCRB]="OCR B" [OCRBS]="OCR B" [OCRBL]="OCR B Oblique"
    [DEJAVUMONO]="DejaVu Sans Mono" [DEJAVUMONOBOLD]="DejaVu Sans Mono Bold"
    [FREEMONO]="FreeMono" [FREEMONOBOLD]="FreeMono Bold"
    [LIBERATIONMONO]="Liberation Mono" [LIBERATIONMONOBOLD]="Liberation Mono Bold" [NOTOMONO]="Noto Mono")
declare -A FACE_FILE=([OCRB]="$FONT_DIR/OCRB.otf" [OCRBS]="$FONT_DIR/OCRBS.otf" [OCRBL]="$FONT_DIR/OCRBL.otf"
    [DEJAVUMONO]=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
    [DEJAVUMONOBOLD]=/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf
    [FREEMONO]=/usr/share/fonts/opentype/freefont/FreeMono.otf
    [FREEMONOBOLD]=/usr/share/fonts/opentype/freefont/FreeMonoBold.otf
    [LIBERATIONMONO]=/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
    [LIBERATIONMONOBOLD]=/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf
    [NOTOMONO]=/usr/share/fonts/truetype/noto/NotoMono-Regular.ttf)
NET_SPEC='[1,36,0,1 Ct3,3,16 Mp3,3 Lfys48 Lfx96 Lrx96 Lfx192 O1c###]'
LEARNING_RATE=0.002

# Seeds of the sets: training, held-out degraded lines, held-out clean lines, clean training
# lines for the first phase.
SEED_TRAIN=1
SEED_HELDOUT=2
SEED_CLEAN=3
SEED_EASY=4
# Second round: confusable zone texts, lines damaged like filmed pages, held-out filmed lines.
SEED_CONFUSABLE=5
SEED_FILMED=6
SEED_HELDOUT_FILMED=7
# Third round: real print in many faces (worn, low resolution, tight crops), the same faces with
# the main set's damage, and held-out worn lines.
SEED_WORN=8
SEED_WIDE=9
SEED_HELDOUT_WORN=10
# Fourth round: zone lines printed by card printers and scanned, and held-out ones.
SEED_SCANNED=11
SEED_HELDOUT_SCANNED=12
SCANNED_ZONES="${SCANNED_ZONES:-1200}"
SCAN_REPLAY_ZONES="${SCAN_REPLAY_ZONES:-240}"
SCANTUNE_ITERATIONS="${SCANTUNE_ITERATIONS:-3500}"
SCANTUNE_LEARNING_RATE="${SCANTUNE_LEARNING_RATE:-0.0002}"
WORN_ZONES="${WORN_ZONES:-2400}"
WIDE_ZONES="${WIDE_ZONES:-800}"
REPLAY_ZONES="${REPLAY_ZONES:-1200}"
BASE_MODEL="${BASE_MODEL:-$ROOT/data/tessdata/mrz.traineddata}"
FINETUNE_ITERATIONS="${FINETUNE_ITERATIONS:-6000}"
FINETUNE_LEARNING_RATE="${FINETUNE_LEARNING_RATE:-0.0005}"
CONFUSABLE_ZONES="${CONFUSABLE_ZONES:-2000}"
FILMED_ZONES="${FILMED_ZONES:-2000}"
RETRAIN_ITERATIONS="${RETRAIN_ITERATIONS:-7600}"
ANNEAL_ITERATIONS="${ANNEAL_ITERATIONS:-2400}"
ANNEAL_LEARNING_RATE="${ANNEAL_LEARNING_RATE:-0.0005}"
RETRAIN_LEARNING_RATE="${RETRAIN_LEARNING_RATE:-}"  # empty: the rate stored in the checkpoint

log() { echo "[$(date +%H:%M:%S)] $*"; }

build_linegen() {
    mkdir -p "$WORK/bin"
    # OpenCV's headers are not warning-clean in C++20: include them as system headers.
    g++ -O2 -std=c++20 -Wall -Wextra -o "$WORK/bin/mrz_linegen" "$HERE/linegen.cpp" \
        $(pkg-config --cflags opencv4 | sed 's/-I/-isystem /g') $(pkg-config --libs opencv4)
}

# text2image must see a single face: the package's six faces all call themselves "OCR B".
prepare_fonts() {
    for face in "${!FACE_FILE[@]}"; do
        if [ ! -f "${FACE_FILE[$face]}" ]; then
            echo "missing font ${FACE_FILE[$face]}: install fonts-freefont-otf fonts-liberation2 fonts-noto-mono" >&2
            exit 1
        fi
        mkdir -p "$WORK/fonts/$face"
        cp "${FACE_FILE[$face]}" "$WORK/fonts/$face/"
        echo "${FACE_NAME[$face]}" > "$WORK/fonts/$face.name"
    done
}

# render_page SET NAME FACE PTSIZE DPI SPACING LEADING SEED MODE [DAMAGE]
# MODE: train (multipage TIFF -> one .lstmf), heldout (PNG lines + .lstmf each), clean (PNG lines)
# DAMAGE: "filmed" damages the lines like zone lines cut from filmed pages, "worn" like real print,
# "scanned" like print scanned from a card (held-out scanned lines are whole lines, as the reader cuts).
render_page() {
    local set=$1 name=$2 face=$3 ptsize=$4 dpi=$5 spacing=$6 leading=$7 seed=$8 mode=$9 damage=${10:-}
    local dir="$WORK/$set" fc
    fc="$(mktemp -d "$WORK/fc.XXXXXX")"
    text2image --text "$dir/pages/$name.txt" --outputbase "$dir/render/$name" --font "$(cat "$WORK/fonts/$face.name")" \
        --fonts_dir "$WORK/fonts/$face" --fontconfig_tmpdir "$fc" --ptsize "$ptsize" --resolution "$dpi" \
        --char_spacing "$spacing" --leading "$leading" --xsize 3200 --ysize 5000 --margin 80 \
        --degrade_image=false --max_pages 1 >/dev/null 2>&1
    rm -rf "$fc"
    local args=(--page "$dir/render/$name.tif" --box "$dir/render/$name.box" --text "$dir/pages/$name.txt"
                --seed "$seed")
    if [ "$damage" = filmed ]; then args+=(--filmed); fi
    if [ "$damage" = worn ]; then args+=(--worn); fi
    if [ "$damage" = scanned ]; then args+=(--scanned); fi
    if [ "$damage" = scanned ] && [ "$mode" = heldout ]; then args+=(--partial 0); fi
    case "$mode" in
        train)
            "$WORK/bin/mrz_linegen" "${args[@]}" --out "$dir/lines/$name" --copies 2 --multipage >/dev/null
            tesseract "$dir/lines/$name.tif" "$dir/lines/$name" --psm 13 lstm.train >/dev/null 2>&1
            rm -f "$dir/lines/$name.tif"
            ;;
        heldout)
            # The same seed gives the same images: PNG lines for the evaluation tool and one
            # .lstmf for lstmtraining's own evaluation.
            "$WORK/bin/mrz_linegen" "${args[@]}" --out "$dir/lines/$name" --copies 1 >/dev/null
            "$WORK/bin/mrz_linegen" "${args[@]}" --out "$dir/lines/$name" --copies 1 --multipage >/dev/null
            tesseract "$dir/lines/$name.tif" "$dir/lines/$name" --psm 13 lstm.train >/dev/null 2>&1
            rm -f "$dir/lines/$name.tif" "$dir/lines/$name.box" "$dir/lines/$name.gt.txt"
            ;;
        clean)
            "$WORK/bin/mrz_linegen" "${args[@]}" --out "$dir/lines/$name" --copies 1 --clean >/dev/null
            ;;
        easy)
            "$WORK/bin/mrz_linegen" "${args[@]}" --out "$dir/lines/$name" --copies 1 --clean --multipage >/dev/null
            tesseract "$dir/lines/$name.tif" "$dir/lines/$name" --psm 13 lstm.train >/dev/null 2>&1
            rm -f "$dir/lines/$name.tif"
            ;;
    esac
    rm -f "$dir/render/$name.tif"
}
export -f render_page
export WORK
export OMP_THREAD_LIMIT=1  # the data jobs run side by side

# make_set SET SEED ZONES MODE [DAMAGE [ZONEGEN OPTIONS...]]
make_set() {
    local set=$1 seed=$2 zones=$3 mode=$4 damage=${5:-plain}
    local texts=("${@:6}")
    log "set $set: $zones zones (seed $seed, $mode, $damage ${texts[*]})"
    rm -rf "$WORK/$set"
    mkdir -p "$WORK/$set/render" "$WORK/$set/lines"
    python3 "$HERE/zonegen.py" --seed "$seed" --zones "$zones" --out "$WORK/$set" "${texts[@]}"
    awk -v set="$set" -v mode="$mode" -v damage="$damage" -F '\t' \
        '{ print set, $1, $2, $3, $4, $5, $6, $7, mode, damage }' \
        "$WORK/$set/pages.tsv" | xargs -P "$JOBS" -L 1 bash -c 'render_page "$@"' _
    log "set $set: $(find "$WORK/$set/lines" -name '*.lstmf' | wc -l) lstmf, $(find "$WORK/$set/lines" -name '*.png' | wc -l) png"
}

stage_data() {
    mkdir -p "$WORK"
    build_linegen
    prepare_fonts
    make_set train "$SEED_TRAIN" "$ZONES" train
    make_set heldout "$SEED_HELDOUT" 300 heldout
    make_set clean "$SEED_CLEAN" 150 clean
    if [ "$EASY_ITERATIONS" -gt 0 ]; then
        make_set easy "$SEED_EASY" "$EASY_ZONES" easy
        find "$WORK/easy/lines" -name '*.lstmf' | sort > "$WORK/list.easy"
    fi
    find "$WORK/train/lines" -name '*.lstmf' | sort > "$WORK/list.train"
    # lstmtraining evaluates in a thread of its own at every new best: keep its list short
    # (the evaluation tool measures the whole held-out set).
    find "$WORK/heldout/lines" -name '*.lstmf' | sort | head -n 5 > "$WORK/list.eval"

    # Starter model: the 37 zone characters, no dictionary.
    cat "$WORK"/train/pages/*.txt > "$WORK/all-lines.txt"
    (cd "$WORK" && unicharset_extractor --norm_mode 1 --output_unicharset unicharset all-lines.txt >/dev/null 2>&1)
    mkdir -p "$WORK/script" "$WORK/starter"
    echo "# no radicals in this script" > "$WORK/script/radical-stroke.txt"
    combine_lang_model --input_unicharset "$WORK/unicharset" --script_dir "$WORK/script" \
        --lang mrz --output_dir "$WORK/starter" >/dev/null 2>&1
    log "unicharset: $(head -n1 "$WORK/unicharset") entries"
}

# train_until LISTFILE ITERATIONS: runs lstmtraining on the list, from the last checkpoint if any.
train_until() {
    local list=$1 iterations=$2
    local network="${NET_SPEC/c###/c$(head -n1 "$WORK/unicharset")}"
    local resume=()
    if [ -f "$CHECKPOINTS/mrz_checkpoint" ]; then
        resume=(--continue_from "$CHECKPOINTS/mrz_checkpoint")
    fi
    log "lstmtraining on $(basename "$list") to $iterations iterations, $THREADS threads"
    # One thread is fastest on a shared machine: the network's small parallel steps spend more
    # time synchronising threads than computing (spinning threads even stall one another), so
    # more threads only pay on otherwise idle cores. Passive waiting keeps extra threads harmless.
    OMP_THREAD_LIMIT="$THREADS" OMP_WAIT_POLICY=PASSIVE lstmtraining \
        --traineddata "$WORK/starter/mrz/mrz.traineddata" \
        --net_spec "$network" --learning_rate "$LEARNING_RATE" \
        "${resume[@]}" \
        --model_output "$CHECKPOINTS/mrz" \
        --train_listfile "$list" --eval_listfile "$WORK/list.eval" \
        --max_iterations "$iterations" --target_error_rate 0.002 --debug_interval 0 \
        2>&1 | tee -a "$CHECKPOINTS/training.log"
}

# From scratch on the damaged lines (the committed model), or, with EASY_ITERATIONS, first on
# clean lines, where the network learns to align characters within a few thousand iterations
# instead of sitting near 80 % errors for twenty thousand, then on damaged and clean lines mixed.
stage_train() {
    mkdir -p "$CHECKPOINTS"
    if [ "$EASY_ITERATIONS" -le 0 ]; then
        train_until "$WORK/list.train" "$ITERATIONS"
        return
    fi
    if [ ! -d "$CHECKPOINTS/easy" ]; then
        train_until "$WORK/list.easy" "$EASY_ITERATIONS"
        # The first phase's best models are best on clean lines only: keep them out of the choice.
        mkdir -p "$CHECKPOINTS/easy"
        mv "$CHECKPOINTS"/mrz_[0-9]*.checkpoint "$CHECKPOINTS/easy/" 2>/dev/null || true
    fi
    cat "$WORK/list.train" "$WORK/list.easy" > "$WORK/list.all"
    train_until "$WORK/list.all" "$ITERATIONS"
}

# Second round, aimed at what the first model gets wrong: zone texts full of O/0, D/0, B/8 and
# names rich in O, D, B, Q (normal damage), and zone lines damaged like lines cut from filmed
# pages (tilt up to 3 degrees, strong perspective, small and blurred lines, uneven light, JPEG).
# A held-out set of filmed confusable lines measures both.
stage_harddata() {
    mkdir -p "$WORK"
    build_linegen
    prepare_fonts
    make_set confusable "$SEED_CONFUSABLE" "$CONFUSABLE_ZONES" train plain --confusable
    make_set filmed "$SEED_FILMED" "$FILMED_ZONES" train filmed
    make_set heldout-filmed "$SEED_HELDOUT_FILMED" 150 heldout filmed --confusable
    # The clean lines are mixed in too: made here unless the first round made them.
    if [ ! -s "$WORK/list.easy" ]; then
        make_set easy "$SEED_EASY" "$EASY_ZONES" easy
        find "$WORK/easy/lines" -name '*.lstmf' | sort > "$WORK/list.easy"
    fi
    find "$WORK/confusable/lines" "$WORK/filmed/lines" -name '*.lstmf' | sort > "$WORK/list.hard"
}

# Continues the first round's best checkpoint (same network; its learning rate) on the new
# lines mixed with all of the first round's, damaged and clean, so that clean lines stay read.
stage_retrain() {
    local base="${BASE_CHECKPOINT:-$(CHECKPOINTS="$WORK/checkpoints" best_checkpoint)}"
    mkdir -p "$CHECKPOINTS"
    cat "$WORK/list.hard" "$WORK/list.train" "$WORK/list.easy" > "$WORK/list.retrain"
    if [ ! -f "$CHECKPOINTS/mrz_checkpoint" ]; then
        log "continuing from $base"
        local rate=()
        if [ -n "$RETRAIN_LEARNING_RATE" ]; then
            rate=(--learning_rate "$RETRAIN_LEARNING_RATE" --reset_learning_rate)
        fi
        OMP_THREAD_LIMIT="$THREADS" OMP_WAIT_POLICY=PASSIVE lstmtraining \
            --traineddata "$WORK/starter/mrz/mrz.traineddata" --continue_from "$base" "${rate[@]}" \
            --model_output "$CHECKPOINTS/mrz" \
            --train_listfile "$WORK/list.retrain" --eval_listfile "$WORK/list.eval" \
            --max_iterations "$RETRAIN_ITERATIONS" --target_error_rate 0.002 --debug_interval 0 \
            2>&1 | grep -v '^Loaded ' | tee -a "$CHECKPOINTS/training.log"
    else
        train_until "$WORK/list.retrain" "$RETRAIN_ITERATIONS"
    fi
}

# The retraining's last state, a while longer at a quarter of the rate: at 0.002 the model
# swings from one checkpoint to the next; the lower rate settles it (the held-out lines gain
# more than in any of the retraining's own checkpoints). Its last state is the one to install.
stage_anneal() {
    local base="$WORK/checkpoints-hard/mrz_checkpoint"
    mkdir -p "$CHECKPOINTS"
    log "annealing from $base at $ANNEAL_LEARNING_RATE"
    OMP_THREAD_LIMIT="$THREADS" OMP_WAIT_POLICY=PASSIVE lstmtraining \
        --traineddata "$WORK/starter/mrz/mrz.traineddata" --continue_from "$base" \
        --learning_rate "$ANNEAL_LEARNING_RATE" --reset_learning_rate \
        --model_output "$CHECKPOINTS/mrz" \
        --train_listfile "$WORK/list.retrain" --eval_listfile "$WORK/list.eval" \
        --max_iterations "$ANNEAL_ITERATIONS" --target_error_rate 0.002 --debug_interval 0 \
        2>&1 | grep -v '^Loaded ' | tee -a "$CHECKPOINTS/training.log"
}

# The best checkpoint (lowest training error in its name), not the last state. After the clean
# first phase the trainer only names a new best once the mixed lines beat the clean lines' best
# error; until then the last state is the one to take.
best_checkpoint() {
    local best
    best="$(ls "$CHECKPOINTS"/mrz_[0-9]*.checkpoint 2>/dev/null | awk -F/ '{ n = $NF; sub(/^mrz_/, "", n);
        split(n, p, "_"); print p[1], $0 }' | sort -n | head -n1 | cut -d' ' -f2)"
    echo "${best:-$CHECKPOINTS/mrz_checkpoint}"
}

stage_finish() {
    local best="${CHECKPOINT:-$(best_checkpoint)}"
    log "converting $best"
    # The fine-tuning round has no starter model of its own: the model it continued serves.
    local starter="$WORK/starter/mrz/mrz.traineddata"
    if [ ! -f "$starter" ]; then starter="$WORK/base/mrz.traineddata"; fi
    lstmtraining --stop_training --convert_to_int --continue_from "$best" \
        --traineddata "$starter" --model_output "$WORK/mrz.traineddata"
    mkdir -p "$(dirname "$OUTPUT")"
    cp "$WORK/mrz.traineddata" "$OUTPUT"
    log "installed $OUTPUT ($(stat -c %s "$OUTPUT") bytes)"
}

# Third round, aimed at real print: zone lines in several OCR-B cuts and monospaced faces, small
# (10-30 px lines), worn, faded, JPEG down to quality 12, on paper grain or a screen's texture,
# cropped from touching the ink to loose; the same faces with the main set's damage; and a share
# of each earlier set replayed (the first zones of the same seeds) so the model keeps what it read.
stage_realdata() {
    mkdir -p "$WORK"
    build_linegen
    prepare_fonts
    make_set heldout-worn "$SEED_HELDOUT_WORN" 150 heldout worn --wide
    make_set worn "$SEED_WORN" "$WORN_ZONES" train worn --wide
    make_set wide "$SEED_WIDE" "$WIDE_ZONES" train plain --wide
    make_set train "$SEED_TRAIN" "$REPLAY_ZONES" train
    make_set confusable "$SEED_CONFUSABLE" $((REPLAY_ZONES / 2)) train plain --confusable
    make_set filmed "$SEED_FILMED" $((REPLAY_ZONES / 2)) train filmed
    make_set easy "$SEED_EASY" $((REPLAY_ZONES / 3)) easy
    # lstmtraining's own evaluation runs on a few held-out worn lines; the earlier held-out sets
    # (made last, only if missing) are for the evaluation tool.
    find "$WORK/heldout-worn/lines" -name '*.lstmf' | sort | head -n 5 > "$WORK/list.eval"
    find "$WORK/worn/lines" "$WORK/wide/lines" -name '*.lstmf' | sort > "$WORK/list.real"
    find "$WORK/train/lines" "$WORK/confusable/lines" "$WORK/filmed/lines" "$WORK/easy/lines" \
        -name '*.lstmf' | sort > "$WORK/list.replay"
    log "training lists written"
    for set in heldout:"$SEED_HELDOUT":300:heldout:plain clean:"$SEED_CLEAN":150:clean:plain \
               heldout-filmed:"$SEED_HELDOUT_FILMED":150:heldout:filmed; do
        IFS=: read -r name seed zones mode damage <<< "$set"
        if [ ! -d "$WORK/$name/lines" ]; then
            if [ "$name" = heldout-filmed ]; then make_set "$name" "$seed" "$zones" "$mode" "$damage" --confusable
            else make_set "$name" "$seed" "$zones" "$mode" "$damage"; fi
        fi
    done
}

# Continues the installed int8 model: lstmtraining continues only float models, so the int8
# weights are turned back into floats first (int2float.py). New and replayed lines alternate
# file by file (about 55 % new lines); the last state is the one to install.
stage_finetune() {
    mkdir -p "$CHECKPOINTS" "$WORK/base"
    cp "$BASE_MODEL" "$WORK/base/mrz.traineddata"
    combine_tessdata -e "$WORK/base/mrz.traineddata" "$WORK/base/mrz-int.lstm" >/dev/null
    python3 "$HERE/int2float.py" "$WORK/base/mrz-int.lstm" "$WORK/base/mrz.lstm"
    paste -d '\n' "$WORK/list.real" <(shuf --random-source=<(yes) "$WORK/list.replay") | grep . \
        > "$WORK/list.finetune"
    local from=(--continue_from "$WORK/base/mrz.lstm" --learning_rate "$FINETUNE_LEARNING_RATE" --reset_learning_rate)
    if [ -f "$CHECKPOINTS/mrz_checkpoint" ]; then from=(--continue_from "$CHECKPOINTS/mrz_checkpoint"); fi
    log "fine-tuning ${from[1]} at $FINETUNE_LEARNING_RATE to $FINETUNE_ITERATIONS iterations"
    OMP_THREAD_LIMIT="$THREADS" OMP_WAIT_POLICY=PASSIVE lstmtraining \
        --traineddata "$WORK/base/mrz.traineddata" "${from[@]}" \
        --model_output "$CHECKPOINTS/mrz" \
        --train_listfile "$WORK/list.finetune" --eval_listfile "$WORK/list.eval" \
        --max_iterations "$FINETUNE_ITERATIONS" --target_error_rate 0.002 --debug_interval 0 \
        2>&1 | grep -v '^Loaded ' | tee -a "$CHECKPOINTS/training.log"
}

# Fourth round, aimed at zone lines cut from scans of real cards: OCR-B as card printers print it
# (bolder or thinner strokes, narrower or wider, laser or halftone dots), over guilloche and tints,
# scanned (0.5-1.5 px blur, JPEG 75-90, 20-35 px capitals, tilt up to 1 degree) and cut with the zone
# reader's crop; each training set of the model in use replayed in part so that it keeps what it
# read (not the third round's: that model was never installed, and replaying its many faces cost
# the held-out degraded lines two points).
stage_scandata() {
    mkdir -p "$WORK"
    build_linegen
    prepare_fonts
    make_set heldout-scanned "$SEED_HELDOUT_SCANNED" 150 heldout scanned --scanned
    make_set scanned "$SEED_SCANNED" "$SCANNED_ZONES" train scanned --scanned
    make_set train "$SEED_TRAIN" "$SCAN_REPLAY_ZONES" train
    make_set confusable "$SEED_CONFUSABLE" $((SCAN_REPLAY_ZONES / 2)) train plain --confusable
    make_set filmed "$SEED_FILMED" $((SCAN_REPLAY_ZONES / 2)) train filmed
    make_set easy "$SEED_EASY" $((SCAN_REPLAY_ZONES / 3)) easy
    find "$WORK/heldout-scanned/lines" -name '*.lstmf' | sort | head -n 5 > "$WORK/list.eval"
    find "$WORK/scanned/lines" -name '*.lstmf' | sort > "$WORK/list.scanned"
    find "$WORK/train/lines" "$WORK/confusable/lines" "$WORK/filmed/lines" "$WORK/easy/lines" \
        -name '*.lstmf' | sort > "$WORK/list.replay"
    log "training lists written"
}

# Continues the installed int8 model (turned back into floats, as in the third round) at a low rate,
# scanned and replayed files in turn. Checkpoints are taken from the running training
# (CHECKPOINT=$WORK/checkpoints-scan/mrz_checkpoint finish) and chosen with evaluate.
stage_scantune() {
    mkdir -p "$CHECKPOINTS" "$WORK/base"
    cp "$BASE_MODEL" "$WORK/base/mrz.traineddata"
    combine_tessdata -e "$WORK/base/mrz.traineddata" "$WORK/base/mrz-int.lstm" >/dev/null
    python3 "$HERE/int2float.py" "$WORK/base/mrz-int.lstm" "$WORK/base/mrz.lstm"
    # Every file is read in turn whatever its place in the list: the replayed files are listed
    # twice, so that about half the lines seen are the earlier rounds'.
    paste -d '\n' "$WORK/list.scanned" <(cat "$WORK/list.replay" "$WORK/list.replay" | shuf --random-source=<(yes)) \
        | grep . > "$WORK/list.scantune"
    local from=(--continue_from "$WORK/base/mrz.lstm" --learning_rate "$SCANTUNE_LEARNING_RATE" --reset_learning_rate)
    if [ -f "$CHECKPOINTS/mrz_checkpoint" ]; then from=(--continue_from "$CHECKPOINTS/mrz_checkpoint"); fi
    log "fine-tuning ${from[1]} at $SCANTUNE_LEARNING_RATE to $SCANTUNE_ITERATIONS iterations"
    OMP_THREAD_LIMIT="$THREADS" OMP_WAIT_POLICY=PASSIVE lstmtraining \
        --traineddata "$WORK/base/mrz.traineddata" "${from[@]}" \
        --model_output "$CHECKPOINTS/mrz" \
        --train_listfile "$WORK/list.scantune" --eval_listfile "$WORK/list.eval" \
        --max_iterations "$SCANTUNE_ITERATIONS" --target_error_rate 0.002 --debug_interval 0 \
        2>&1 | grep -v '^Loaded ' | tee -a "$CHECKPOINTS/training.log"
}

# The held-out sets alone, for the evaluation tool (no training data): degraded, clean, filmed,
# and worn when the extra faces are installed.
stage_heldoutdata() {
    mkdir -p "$WORK"
    build_linegen
    prepare_fonts
    make_set heldout "$SEED_HELDOUT" 300 heldout
    make_set clean "$SEED_CLEAN" 150 clean
    make_set heldout-filmed "$SEED_HELDOUT_FILMED" 150 heldout filmed --confusable
    make_set heldout-worn "$SEED_HELDOUT_WORN" 150 heldout worn --wide
    make_set heldout-scanned "$SEED_HELDOUT_SCANNED" 150 heldout scanned --scanned
}

case "${1:-all}" in
    data) stage_data ;;
    heldoutdata) stage_heldoutdata ;;
    easydata) build_linegen; prepare_fonts; make_set easy "$SEED_EASY" "$EASY_ZONES" easy
              find "$WORK/easy/lines" -name '*.lstmf' | sort > "$WORK/list.easy" ;;  # the clean set alone
    train) stage_train ;;
    harddata) stage_harddata ;;
    retrain) stage_retrain ;;
    anneal) stage_anneal ;;
    realdata) stage_realdata ;;
    finetune) stage_finetune ;;
    scandata) stage_scandata ;;
    scantune) stage_scantune ;;
    finish) stage_finish ;;
    all) stage_data; stage_train; stage_finish ;;
    *) echo "usage: $0 [data|heldoutdata|easydata|train|finish|all|harddata|retrain|anneal|realdata|finetune|scandata|scantune]" >&2; exit 2 ;;
esac
