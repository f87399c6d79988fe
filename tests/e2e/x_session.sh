# Sourced by the end-to-end scripts: a scratch folder `work`, a display of
# our own (Xvfb picks a free number and tells it on fd 3), settings kept in
# the scratch folder, and the window's rows dumped to $work/rows.txt. Every
# process added to `pids` is stopped on exit, and the scratch folder goes.
# The server does not reset when its last client leaves, so a script may
# close one window and start the next without the display going away.
#
#   . x_session.sh NAME      (NAME labels the scratch folder)
#
# X_SCREEN (default 1280x1024x24) sizes the screen. With X_WINDOW_MANAGER set
# (openbox), that window manager runs on it, as on a user's desktop: windows
# get frames and are placed by it; the script goes on once it is managing.
work=$(mktemp -d -t "$1-XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${X_SCREEN:-1280x1024x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
export PLINTHOR_TEST_DUMP_RESULTS="$work/rows.txt"
if [ -n "${X_WINDOW_MANAGER:-}" ]; then
    "$X_WINDOW_MANAGER" >"$work/window-manager.log" 2>&1 &
    pids+=($!)
    # A managing window manager names its check window on the root window.
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
fi
