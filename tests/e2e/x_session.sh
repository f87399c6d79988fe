# Sourced by the end-to-end scripts: a scratch folder `work`, a display of
# our own (Xvfb picks a free number and tells it on fd 3), settings kept in
# the scratch folder, and the window's rows dumped to $work/rows.txt. Every
# process added to `pids` is stopped on exit, and the scratch folder goes.
# The server does not reset when its last client leaves, so a script may
# close one window and start the next without the display going away.
#
#   . x_session.sh NAME      (NAME labels the scratch folder)
work=$(mktemp -d -t "$1-XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
export PLINTHOR_TEST_DUMP_RESULTS="$work/rows.txt"
