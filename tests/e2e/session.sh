#!/bin/bash
# Usage: session.sh CMD [ARG...]
#
# Runs CMD inside a throw-away desktop session: its own Xvfb display
# (1920x1080x24, no TCP), openbox as window manager, a private D-Bus session
# bus, and a temporary HOME/XDG tree, so end-to-end tests never see the
# developer's display, bus or data. Everything started here, including
# anything CMD leaves behind, is stopped when CMD ends or when this script is
# interrupted. Exits with CMD's status, or 125 if the session could not be
# set up.
set -u

if [ $# -eq 0 ]; then
    echo "usage: $0 CMD [ARG...]" >&2
    exit 2
fi

STARTUP_TIMEOUT=${E2E_STARTUP_TIMEOUT:-15}   # seconds, per component
GRACE=3                                      # seconds between TERM and KILL

die() {
    echo "session.sh: $*" >&2
    exit 125
}

for tool in Xvfb openbox xprop xauth mcookie dbus-run-session; do
    command -v "$tool" >/dev/null || die "missing tool: $tool"
done

# A session killed outright (e.g. by a CTest timeout) cannot clean up after
# itself; drop its directory once nothing of it runs any more.
for dir in "${TMPDIR:-/tmp}"/halvex-e2e.*; do
    [ -d "$dir" ] && [ -n "$(find "$dir" -maxdepth 0 -mmin +5)" ] || continue
    grep -qlzx "HALVEX_E2E_SESSION=$dir" /proc/[0-9]*/environ 2>/dev/null || rm -rf "$dir"
done

SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/halvex-e2e.XXXXXX") || die "mktemp failed"

# Every process started from here on inherits this marker, even ones that
# detach or get reparented, which lets teardown find them all in /proc.
export HALVEX_E2E_SESSION="$SESSION_DIR"

xvfb_pid=
wm_pid=
cmd_pid=

# PIDs of this session's processes (other than this script), read from the
# environment each process started with.
session_pids() {
    local f pid
    for f in $(grep -lzx "HALVEX_E2E_SESSION=$SESSION_DIR" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${f#/proc/}
        pid=${pid%/environ}
        [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] || echo "$pid"
    done
}

alive() {
    local pid
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null && return 0
    done
    return 1
}

# stop_pids PID...: TERM, give them GRACE seconds, then KILL what is left.
stop_pids() {
    [ $# -gt 0 ] || return 0
    kill -TERM "$@" 2>/dev/null
    local i
    for ((i = 0; i < GRACE * 20; i++)); do
        alive "$@" || return 0
        sleep 0.05
    done
    kill -KILL "$@" 2>/dev/null
}

cleaned=
cleanup() {
    [ -n "$cleaned" ] && return
    cleaned=1
    trap '' INT TERM HUP
    # Clients first so they do not die on a vanished display, then the WM
    # and the X server.
    local pids=() pid
    for pid in $(session_pids); do
        [ "$pid" = "$xvfb_pid" ] || [ "$pid" = "$wm_pid" ] || pids+=("$pid")
    done
    stop_pids "${pids[@]}"
    # shellcheck disable=SC2046
    stop_pids $wm_pid
    # shellcheck disable=SC2046
    stop_pids $xvfb_pid
    # Anything that slipped through (started during teardown).
    # shellcheck disable=SC2046
    stop_pids $(session_pids)
    wait 2>/dev/null
    rm -rf "$SESSION_DIR"
}

on_signal() {
    local status=$1
    cleanup
    exit "$status"
}
trap cleanup EXIT
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

# Private home and XDG tree; system XDG_*_DIRS are kept so themes, icons and
# openbox's default rc.xml are found.
export HOME="$SESSION_DIR/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$SESSION_DIR/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
    "$XDG_RUNTIME_DIR" || die "cannot create the private home"
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP \
    XDG_SESSION_DESKTOP DESKTOP_SESSION SESSION_MANAGER
export GDK_BACKEND=x11
export WEBKIT_DISABLE_COMPOSITING_MODE=1

# X authority with a wildcard cookie: the display number is only known once
# Xvfb has picked it.
export XAUTHORITY="$SESSION_DIR/Xauthority"
: >"$XAUTHORITY"
echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $(mcookie)" |
    xauth -q -f "$XAUTHORITY" nmerge - || die "xauth failed"

displayfile="$SESSION_DIR/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
    -auth "$XAUTHORITY" 3>"$displayfile" >"$SESSION_DIR/xvfb.log" 2>&1 &
xvfb_pid=$!

# wait_for SECONDS DESCRIPTION COMMAND...: poll COMMAND until it succeeds.
wait_for() {
    local seconds=$1 what=$2 i
    shift 2
    for ((i = 0; i < seconds * 20; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    die "$what within ${seconds}s"
}

display_ready() {
    alive "$xvfb_pid" || { cat "$SESSION_DIR/xvfb.log" >&2; die "Xvfb exited"; }
    grep -qx '[0-9]\+' "$displayfile" 2>/dev/null
}
wait_for "$STARTUP_TIMEOUT" "Xvfb did not report a display" display_ready
DISPLAY=":$(head -n1 "$displayfile")"
export DISPLAY

# Openbox's stock placement centres new windows by itself, which would hide a
# program that fails to centre its own window; have it place top-left.
mkdir -p "$XDG_CONFIG_HOME/openbox"
sed 's|<center>yes</center>|<center>no</center>|' /etc/xdg/openbox/rc.xml \
    >"$XDG_CONFIG_HOME/openbox/rc.xml" 2>/dev/null || die "cannot read openbox's rc.xml"
openbox --sm-disable >"$SESSION_DIR/openbox.log" 2>&1 &
wm_pid=$!

wm_ready() {
    alive "$wm_pid" || { cat "$SESSION_DIR/openbox.log" >&2; die "openbox exited"; }
    xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id #'
}
wait_for "$STARTUP_TIMEOUT" "openbox did not take the window manager role" wm_ready

# Run in the background so our traps fire while it runs.
dbus-run-session -- "$@" &
cmd_pid=$!
wait "$cmd_pid"
status=$?
exit "$status"
