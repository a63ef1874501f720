# Shared by the sanitizer scripts (sourced): which builds to make, their folders, the suppressions and the
# sanitizer options. Run from the repository's root.

# sanitizer_kinds SCRIPT WHICH: sets kinds to address, thread or both, or ends the script with a usage error.
sanitizer_kinds() {
    case "$2" in
        address | thread) kinds=("$2") ;;
        both) kinds=(address thread) ;;
        *)
            echo "$1: the first argument is address, thread or both, not '$2'" >&2
            exit 2
            ;;
    esac
}

# sanitizer_build KIND [TARGET...]: configures and builds the kind's tree, writes its suppressions and
# exports the sanitizer options; sets folder.
sanitizer_build() {
    local kind="$1"
    shift
    case "$kind" in
        address) folder=build-asan ;;
        thread) folder=build-tsan ;;
    esac
    echo "== $kind: configuring and building $folder"
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKARN_SANITIZE="$kind" \
        -DSKARN_BENCH=OFF >/dev/null
    if [ "$#" -gt 0 ]; then
        cmake --build "$folder" --target "$@"
    else
        cmake --build "$folder"
    fi
    write_suppressions "$folder"
    local here
    here="$(pwd)/$folder"
    export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export TSAN_OPTIONS="suppressions=$here/tsan.supp:halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0"
    export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
}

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
