#!/usr/bin/env bash
# Builds the shell with the bundled demo workbench (demo/, served on
# 127.0.0.1:8765) and runs it. On a desktop the window opens there; without a
# display it runs on a private Xvfb display, saves a screenshot once the page
# has loaded, and quits through the tray menu's "退出".
set -euo pipefail
cd "$(dirname "$0")/.."
port=8765
build=build/demo

if [ -z "${DEMO_INNER:-}" ]; then
  scripts/deps.sh
  cmake -S . -B "$build" -DWORKBENCH_URL=http://127.0.0.1:$port/app -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target corvane-seat
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "no display: running on a private Xvfb display" >&2
    DEMO_INNER=headless exec tests/e2e/session.sh "$0"
  fi
  export DEMO_INNER=desktop
fi

log=$(mktemp)
/usr/bin/python3 demo/serve.py --port $port >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 50); do grep -q 127.0.0.1 "$log" && break; sleep 0.1; done

if [ "$DEMO_INNER" = desktop ]; then
  exec_status=0
  "$build/corvane-seat" || exec_status=$?
  exit $exec_status
fi

# A stand-in panel, so that the tray icon has a host and its menu can be used.
watcher_log=$(mktemp)
/usr/bin/python3 tests/e2e/sni_watcher.py >"$watcher_log" &
for _ in $(seq 100); do grep -q ready "$watcher_log" && break; sleep 0.1; done

"$build/corvane-seat" &
shell=$!
# The page is in when its script has been fetched; give it a moment to paint.
for _ in $(seq 300); do grep -q 'GET /app/app.js' "$log" && break; sleep 0.1; done
sleep 3
shot="$PWD/$build/screenshot.png"
import -window root "$shot"
echo "screenshot: $shot" >&2
/usr/bin/python3 - <<'PY'
import sys, time
sys.path.insert(0, "tests/e2e")
import desktop
watcher = ("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher")
for _ in range(100):
    items = desktop.get_property(*watcher, "RegisteredStatusNotifierItems")
    if items:
        break
    time.sleep(0.1)
item = desktop.Item(items[0])
item.event(item.number_of("退出"), "clicked")
print("chose 退出 in the tray menu", file=sys.stderr)
PY
status=0
wait $shell || status=$?
echo "shell ended with status $status" >&2
exit $status
