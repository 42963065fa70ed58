#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from this build, its
# contents and declared libraries checked, unpacked into a temporary root, and
# the unpacked thrennox-render run there: its --help, its man page, and a
# render through the unpacked bundle, which it must find by itself.
#
# Arguments: the build folder, the project's version, the build's own
# thrennox-render and Thrennox.vst3 (to compare against).
set -euo pipefail

build="$1" version="$2" built_tool="$3" built_bundle="$4"
work="$(mktemp -d "${TMPDIR:-/tmp}/thrennox-package-test-XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what="$1"; shift; "$@" || fail "$what"; }

# 1. The package.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not make the package" >&2
    exit 1
fi

deb="$work/out/thrennox_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $deb (made: $(ls "$work/out"))" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
check "package name is $(field Package)" test "$(field Package)" = thrennox
check "version is $(field Version), not $version" test "$(field Version)" = "$version"
check "architecture is $(field Architecture)" test "$(field Architecture)" = "$(dpkg --print-architecture)"

# 2. Its contents: the bundle, the program and the man page, nothing else.
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | sort > "$work/contents"
echo "Package contents:"; sed 's/^/  /' "$work/contents"

for path in /usr/bin/thrennox-render \
            /usr/lib/vst3/Thrennox.vst3/Contents/x86_64-linux/Thrennox.so \
            /usr/share/man/man1/thrennox-render.1.gz; do
    grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done

while read -r path; do
    case "$path" in
        /usr|/usr/bin|/usr/lib|/usr/share|/usr/share/man|/usr/share/man/man1) ;;
        /usr/bin/thrennox-render|/usr/share/man/man1/thrennox-render.1.gz) ;;
        /usr/lib/vst3|/usr/lib/vst3/Thrennox.vst3|/usr/lib/vst3/Thrennox.vst3/*) ;;
        *) fail "the package holds $path, which it should not" ;;
    esac
done < "$work/contents"

# 3. Unpacked into a temporary root.
root="$work/root"
dpkg-deb --extract "$deb" "$root"
tool="$root/usr/bin/thrennox-render"

# 4. Every library the program and the plug-in link directly is declared:
# the package that holds it is among the Depends (what those libraries need
# in turn their own packages declare).
depends="$(field Depends)"
echo "Depends: $depends"
declared=" $(sed 's/ ([^)]*)//g; s/ *| */ /g; s/, */ /g' <<< "$depends") "

for elf in "$tool" "$root/usr/lib/vst3/Thrennox.vst3/Contents/x86_64-linux/Thrennox.so"; do
    for soname in $(readelf --dynamic "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # ldd gives "name => path", or the path alone for the dynamic loader.
        library="$(ldd "$elf" | awk -v name="$soname" '$1 == name && $2 == "=>" { print $3 }
                                                       $1 ~ ("/" name "$") { print $1 }')"
        owner=""
        [ -n "$library" ] && for candidate in "$library" "$(readlink -f "$library")" "${library#/usr}" "/usr${library}"; do
            owner="$(dpkg-query --search "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)" && [ -n "$owner" ] && break
        done
        if [ -z "$owner" ]; then
            fail "no Debian package holds $soname ($library, linked by ${elf#"$root"})"
        elif [[ "$declared" != *" $owner "* ]]; then
            fail "${elf#"$root"} links $soname from $owner, which Depends does not name"
        fi
    done
done

# 5. --help is the build's, and the man page carries every option it names.
"$tool" --help > "$work/help-installed" || fail "the installed thrennox-render --help failed"
"$built_tool" --help > "$work/help-built"
cmp -s "$work/help-installed" "$work/help-built" || fail "the installed --help differs from the build's"

zcat "$root/usr/share/man/man1/thrennox-render.1.gz" | sed 's/\\-/-/g' > "$work/man"
grep -q '^\.TH THRENNOX-RENDER "1"' "$work/man" || fail "the man page has no THRENNOX-RENDER(1) title"
grep -q "$version" "$work/man" || fail "the man page does not give the version $version"
for option in $(grep -oE -- '--[a-z][a-z-]+' "$work/help-built" | sort -u); do
    grep -q -- "$option" "$work/man" || fail "the man page lacks $option"
done

# 6. A render through the unpacked bundle, found by the unpacked program in
# ../lib/vst3 (an empty home, so no ~/.vst3 to fall back on). It sounds as the
# build's own bundle does.
mkdir -p "$work/home"
run_installed() { HOME="$work/home" "$tool" "$@"; }

if run_installed --output "$work/installed.wav" --seconds 1 --bit-depth 32 --set depth_pct=80 > "$work/render.log" 2>&1; then
    "$built_tool" --bundle "$built_bundle" --output "$work/built.wav" --seconds 1 --bit-depth 32 --set depth_pct=80 --quiet
    cmp -s "$work/installed.wav" "$work/built.wav" || fail "the render through the installed bundle differs from the build's"
    grep -qF "Wrote $work/installed.wav: 1.000 s, stereo, 48000 Hz" "$work/render.log" || fail "unexpected summary: $(cat "$work/render.log")"
else
    fail "the render through the installed bundle failed: $(cat "$work/render.log")"
fi

# Without the unpacked bundle there is nothing to find: so the render above used it.
rm -rf "$root/usr/lib/vst3/Thrennox.vst3"
set +e
run_installed --output "$work/none.wav" --seconds 1 > "$work/none.log" 2>&1
code=$?
set -e
check "without its bundle the installed program exits with $code, not 3" test "$code" -eq 3
grep -qF "$root/usr/lib/vst3/Thrennox.vst3" "$work/none.log" || fail "the installed program did not look in ../lib/vst3: $(cat "$work/none.log")"
[ ! -e "$work/none.wav" ] || fail "a failed render left $work/none.wav"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "The package $(basename "$deb") installs and runs."
