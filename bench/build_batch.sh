# Sourced by the benchmark scripts: builds the release plinthor-batch when
# it is missing or stale (Ninja rebuilds only what changed, so a current
# build costs a second; its output matters only when it fails). Needs
# `root`, `batch` and `die` from the caller.
build_release_batch() {
    local log status=0
    log=$(mktemp)
    {
        [ -f "$root/build/release/build.ninja" ] || (cd "$root" && cmake --preset release)
        (cd "$root" && cmake --build --preset release --target plinthor-batch)
    } >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { cat "$log" >&2; rm -f "$log"; die "the release build failed"; }
    rm -f "$log"
    [ -x "$batch" ] || die "no $batch after the build"
}
