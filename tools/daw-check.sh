#!/usr/bin/env bash
# Plays the built Thrennox.vst3 in a real DAW, Ardour 7 from Debian, with no
# display and no sound card: a track at the chosen tempo and meter carries the
# demo (or an input file) through the plug-in with a factory preset and Rate
# "2 bars". The track is bounced, the session saved, reopened in a new
# process and bounced again; both bounces are compared with each other and
# with thrennox-render. Prints what it found and exits 1 on a difference.
#
#   tools/daw-check.sh [--bpm N] [--timesig N/D] [--preset NAME] [--input FILE]
#                      [--seconds S] [--bundle PATH] [--keep DIR]
#
# Defaults: 120 BPM, 4/4, "Heavy Quarters", four cycles of the demo, the
# build's bundle; --keep leaves the session and the renders in DIR (a new or
# empty folder). Build first (cmake --build build). Installs Debian's ardour
# package when it is missing. Ardour's settings and plug-in cache go to a
# temporary home, so the user's own stay untouched. A developer's check, not
# part of the tests.
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")/.."
here="$PWD/tools/daw-check"
from_caller() { (cd "$caller" && realpath "$1"); }

bpm=120
timesig=4/4
preset="Heavy Quarters"
input=""
seconds=""
keep=""
bundle="build/Thrennox_artefacts/Release/VST3/Thrennox.vst3"
while [ $# -gt 0 ]; do
    case "$1" in
        --bpm) bpm="$2"; shift 2 ;;
        --timesig) timesig="$2"; shift 2 ;;
        --preset) preset="$2"; shift 2 ;;
        --input) input="$(from_caller "$2")"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --bundle) bundle="$(from_caller "$2")"; shift 2 ;;
        --keep) keep="$(from_caller "$2")"; shift 2 ;;
        -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
        *) echo "daw-check: unknown option $1" >&2; exit 2 ;;
    esac
done

[[ "$bpm" =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "daw-check: --bpm needs a number, not $bpm" >&2; exit 2; }
[[ "$timesig" =~ ^[0-9]+/[0-9]+$ ]] || { echo "daw-check: --timesig needs N/D, not $timesig" >&2; exit 2; }
if [ -n "$keep" ] && [ -e "$keep" ] && [ -n "$(ls -A "$keep")" ]; then
    echo "daw-check: --keep needs a new or empty folder, $keep is not" >&2
    exit 2
fi

render="build/thrennox-render"
preset_file="resources/$preset.thrennox"
for needed in "$bundle" "$render" "$preset_file"; do
    [ -e "$needed" ] || { echo "daw-check: $needed is missing (build first, or check the preset name)" >&2; exit 2; }
done

if ! dpkg-query -W -f='${Status}' ardour 2>/dev/null | grep -q "install ok installed"; then
    run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    echo "daw-check: installing Debian's ardour package"
    run apt-get -o DPkg::Lock::Timeout=900 update -q
    DEBIAN_FRONTEND=noninteractive run apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends ardour
fi

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    work="$keep"
else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
fi
rate=48000
ticks=1920        # Ardour counts musical time in 1920 ticks per quarter note
block=8192        # and bounces in blocks of this many samples

# A home of its own: Ardour finds the bundle in ~/.vst3 through the cache its
# scanner writes (the copy keeps the build's time stamps, which the cache
# must not predate).
export HOME="$work/home"
mkdir -p "$HOME/.vst3"
cp -a "$bundle" "$HOME/.vst3/"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Thrennox.vst3"

# The input as Ardour and thrennox-render both read it: the demo, or the file,
# played through the bypassed plug-in (an exact copy) into a WAV file at 48 kHz.
demo_seconds="${seconds:-$(python3 -c "print(round(4 * 2 * 4 * $timesig * 60 / $bpm + 1, 3))")}"
if [ -n "$input" ]; then
    "$render" "$input" -o "$work/input.wav" --bundle "$bundle" --set bypass=1 --sample-rate "$rate" -q ${seconds:+--seconds "$seconds"}
else
    "$render" -o "$work/input.wav" --bundle "$bundle" --set bypass=1 --seconds "$demo_seconds" -q
fi
read -r channels frames < <(python3 -c "
import wave; w = wave.open('$work/input.wav'); print(w.getnchannels(), w.getnframes())")

# Ardour feeds a mono track to the plug-in's stereo input (both sides the
# same); thrennox-render gets the file made stereo that way.
render_input="$work/input.wav"
if [ "$channels" -eq 1 ]; then
    render_input="$work/input-stereo.wav"
    python3 -c "
import wave
with wave.open('$work/input.wav') as w:
    width, rate, data = w.getsampwidth(), w.getframerate(), w.readframes(w.getnframes())
with wave.open('$render_input', 'wb') as out:
    out.setnchannels(2); out.setsampwidth(width); out.setframerate(rate)
    out.writeframes(b''.join(data[i:i + width] * 2 for i in range(0, len(data), width)))"
fi

"$render" --bundle "$bundle" --list-parameters > "$work/parameters.txt"
parameters="$(python3 "$here/parameters.py" "$preset_file" "$work/parameters.txt" rate_dial=1)"
length_pct="$(python3 -c "
import sys; sys.path.insert(0, '$here'); import parameters
print(parameters.preset_values('$preset_file').get('length_pct', 65.0))")"

ardour() {
    local output
    output="$(DAW_STEP="$1" timeout 600 ardour7-lua "$here/session.lua" 2>&1)" || {
        echo "daw-check: Ardour failed in step $1:" >&2
        echo "$output" | grep -v -E "^\[WARNING\]" >&2
        exit 1
    }
    echo "$output" | sed -n 's/^bounced //p'
}
export DAW_SESSION_DIR="$work/check" DAW_SESSION_NAME=check DAW_SAMPLE_RATE="$rate" DAW_BPM="$bpm"
export DAW_METER="$timesig" DAW_CHANNELS="$channels" DAW_LENGTH="$frames" DAW_PARAMETERS="$parameters"
ardour create >/dev/null
python3 "$here/place-audio.py" "$DAW_SESSION_DIR/check.ardour" Pulse "$work/input.wav" >/dev/null
bounced="$(DAW_BOUNCE_NAME=first ardour bounce-new)"
mapfile -t first <<< "$bounced"
bounced="$(DAW_BOUNCE_NAME=second ardour bounce-saved)"
mapfile -t second <<< "$bounced"

# Ardour keeps a tempo as a whole number of its superclock ticks (282240000 a
# second) per quarter note, and reports the tempo that number gives.
host_bpm="$(python3 -c "import math; t = 282240000 * 60; print(repr(t / math.floor(t / $bpm + 0.5)))")"
common=(--bundle "$bundle" --preset "$preset" --set rate_dial=1 --timesig "$timesig" --bit-depth 32 -q)
"$render" "$render_input" -o "$work/modelled.wav" "${common[@]}" --bpm "$host_bpm" \
    --position-ticks "$ticks" --block-size "$block"
"$render" "$render_input" -o "$work/exact.wav" "${common[@]}" --bpm "$bpm"

version="$(dpkg-query -W -f='${Version}' ardour)"
echo "Ardour $version, $bpm BPM in $timesig, preset \"$preset\" with Rate \"2 bars\", $(python3 -c "print(round($frames / $rate, 2))") s of ${input:-the demo}"
python3 "$here/compare.py" --first "${first[@]}" --second "${second[@]}" --modelled "$work/modelled.wav" \
    --exact "$work/exact.wav" --bpm "$bpm" --timesig "$timesig" --length-pct "$length_pct" --ticks "$ticks" --block-size "$block"
