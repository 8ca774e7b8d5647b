# Sourced by the scripts that run kpxml's tests and benchmarks: the environment they run it in.
# (The widget tests' main does the same for itself when started without these scripts.)

# Points HOME and XDG_* at new folders under ROOT, so that Qt and the program never read or
# write the real home of whoever runs them: settings, the register, caches, the runtime folder.
kpxml_isolate_home() {
    local root=${1:?kpxml_isolate_home ROOT}
    export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
        XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" XDG_STATE_HOME="$root/state"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}

# What the sanitizers of the test build do with a finding: leaks count, the first report ends the
# program with its stack.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
