#!/usr/bin/env bash
# Builds the sanitizer trees and runs the integration, end-to-end and load tests in them:
# build-asan (-DSKARN_SANITIZE=address: ASan + UBSan) and build-tsan (-DSKARN_SANITIZE=thread).
# Usage: scripts/sanitize.sh [address|thread|both] [ctest label regex]
# Any sanitizer report fails the test that produced it; the script exits non-zero if any test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-both}"
labels="${2:-server_tests|client_tests|e2e|load}"
case "$which" in
    address | thread) kinds=("$which") ;;
    both) kinds=(address thread) ;;
    *)
        echo "sanitize.sh: the first argument is address, thread or both, not '$which'" >&2
        exit 2
        ;;
esac

# Reports from libraries that are not built with the sanitizer are not ours to fix and would drown ours:
# the SDL, mixer, fontconfig and ALSA threads (called_from_lib: each name must match one library that
# stays loaded), and Mesa's llvmpipe, which is loaded and unloaded with each GL context (so only by the
# module in the report), with the unwinder lock its JIT takes inside every draw.
write_suppressions() {
    local folder="$1"
    cat >"$folder/tsan.supp" <<'EOF'
called_from_lib:libSDL2-2.0.so
called_from_lib:libSDL2_mixer-2.0.so
called_from_lib:libfontconfig.so
called_from_lib:libasound.so
race:swrast_dri.so
race:libgallium
race:libLLVM
race:libGLX_mesa
race:libEGL_mesa
deadlock:__register_frame_info_bases
deadlock:__deregister_frame_info_bases
EOF
    cat >"$folder/lsan.supp" <<'EOF'
leak:libfontconfig
leak:libLLVM
leak:libgallium
leak:swrast_dri.so
leak:libSDL2
leak:libdbus
leak:libEGL
leak:libGLX
EOF
}

# Runs the tests of the labels in a sanitizer tree; a failure sets status.
status=0
run_tests() {
    local folder="$1" pattern="$2"
    echo "== $folder: tests labelled '$pattern'"
    if ! (cd "$folder" && ctest -L "$pattern" --output-on-failure --timeout 900 -j "$jobs"); then
        status=1
    fi
}

jobs="$(($(nproc) > 4 ? 4 : $(nproc)))"
for kind in "${kinds[@]}"; do
    case "$kind" in
        address) folder=build-asan ;;
        thread) folder=build-tsan ;;
    esac
    echo "== $kind: configuring and building $folder"
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARN_SANITIZE="$kind" \
        -DSKARN_BENCH=OFF >/dev/null
    cmake --build "$folder"
    write_suppressions "$folder"
    here="$(pwd)/$folder"
    export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export TSAN_OPTIONS="suppressions=$here/tsan.supp:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
    asan="abort_on_error=1:detect_stack_use_after_return=1"
    if [ "$kind" = address ]; then
        # Leaks are checked where all the code is ours. The client programs load Mesa and GLib, whose
        # allocations show up unnamed once their modules are unloaded, and the client tests never start
        # the music worker that owns the scenes' tracks; there only memory errors and UB count.
        server_labels="$(echo "$labels" | tr '|' '\n' | grep -E '^(server_tests|load)$' | paste -sd '|' || true)"
        client_labels="$(echo "$labels" | tr '|' '\n' | grep -vE '^(server_tests|load)$' | paste -sd '|' || true)"
        if [ -n "$server_labels" ]; then
            ASAN_OPTIONS="detect_leaks=1:$asan" run_tests "$folder" "$server_labels"
        fi
        if [ -n "$client_labels" ]; then
            ASAN_OPTIONS="detect_leaks=0:$asan" run_tests "$folder" "$client_labels"
        fi
    else
        run_tests "$folder" "$labels"
    fi
done
exit "$status"
