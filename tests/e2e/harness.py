"""Helpers for the shell's end-to-end tests.

Meant to run inside session.sh (private Xvfb + openbox + session bus); main()
re-launches the calling script through it when started outside one. Needs
Debian's /usr/bin/python3 plus xprop, xwininfo and wmctrl.

Environment: SHELL_EXE (path of corvane-seat), WORKBENCH_URL (the URL the
shell was built with; must be http://127.0.0.1:PORT/...).
"""

import http.server
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
from dataclasses import dataclass, field

HERE = os.path.dirname(os.path.abspath(__file__))
SESSION_SH = os.path.join(HERE, "session.sh")
DEFAULT_URL = "http://127.0.0.1:47810/app"


def workbench_url():
    return os.environ.get("WORKBENCH_URL", DEFAULT_URL)


def in_session():
    return "HALVEX_E2E_SESSION" in os.environ and "DISPLAY" in os.environ


def main():
    """unittest.main(), re-run through session.sh when not already inside."""
    if not in_session():
        argv = [SESSION_SH, sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:]
        os.execv(SESSION_SH, argv)
    unittest.main(verbosity=2)


def wait_until(predicate, timeout, what, interval=0.05):
    """Poll predicate until it returns something truthy; return that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:g}s waiting for {what}")
        time.sleep(interval)


# --------------------------------------------------------------------------
# Loopback workbench server

# Stand-in for the workbench: proves the page loaded (/loaded) and that the
# same page instance keeps running (/beat with the id made at load time).
TEST_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>workbench test page</title></head>
<body><h1>Workbench test page</h1><p id="n">0</p>
<script>
const load = Math.random().toString(36).slice(2) + Date.now().toString(36);
let n = 0;
function ping(path) {
  fetch(path + '?load=' + load + '&n=' + n, {cache: 'no-store'}).catch(() => {});
}
addEventListener('load', () => {
  ping('/loaded');
  setInterval(() => { n += 1; document.getElementById('n').textContent = n; ping('/beat'); }, 200);
});
</script></body></html>
"""


@dataclass
class Request:
    path: str
    query: dict
    t: float  # time.monotonic() on arrival
    headers: dict = field(default_factory=dict)

    def get(self, key, default=None):
        return self.query.get(key, default)


class WorkbenchServer:
    """Records every GET; serves the app page at the URL's path.

    app_html: page served at the app path (default TEST_PAGE).
    app_dir:  serve a static directory instead; its index.html at the app
              path, other files below it or at the root.
    inject:   HTML snippet put before </head> of the served index page.
    """

    def __init__(self, url=None, app_html=TEST_PAGE, app_dir=None, inject=""):
        parsed = urllib.parse.urlsplit(url or workbench_url())
        if parsed.scheme != "http" or parsed.hostname != "127.0.0.1" or not parsed.port:
            raise ValueError(f"not a loopback workbench URL: {url or workbench_url()}")
        self.port = parsed.port
        self.app_path = parsed.path or "/"
        self.app_html = app_html
        self.app_dir = app_dir
        self.inject = inject
        self._requests = []
        self._cond = threading.Condition()
        self._httpd = None
        self._thread = None

    # -- lifecycle
    def start(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def do_GET(self):
                split = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(split.query))
                server._record(Request(split.path, query, time.monotonic(), dict(self.headers)))
                status, ctype, body = server._respond(split.path)
                self.send_response(status)
                self.send_header("Content-Type", ctype)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self._httpd = Server(("127.0.0.1", self.port), Handler)
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._httpd:
            self._httpd.shutdown()
            self._httpd.server_close()
            self._httpd = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    # -- serving
    def _index_html(self):
        if self.app_dir:
            with open(os.path.join(self.app_dir, "index.html"), encoding="utf-8") as f:
                html = f.read()
        else:
            html = self.app_html
        if self.inject:
            i = html.lower().find("</head>")
            html = html[:i] + self.inject + html[i:] if i >= 0 else self.inject + html
        return html.encode("utf-8")

    def _respond(self, path):
        if path in (self.app_path, self.app_path.rstrip("/") + "/"):
            return 200, "text/html; charset=utf-8", self._index_html()
        if path in ("/loaded", "/beat"):
            return 204, "text/plain", b""
        if self.app_dir:
            rel = path[len(self.app_path.rstrip("/")) + 1:] if path.startswith(
                self.app_path.rstrip("/") + "/") else path.lstrip("/")
            full = os.path.realpath(os.path.join(self.app_dir, rel))
            if full.startswith(os.path.realpath(self.app_dir) + os.sep) and os.path.isfile(full):
                with open(full, "rb") as f:
                    return 200, _content_type(full), f.read()
        return 404, "text/plain", b"not found"

    # -- observations
    def _record(self, request):
        with self._cond:
            self._requests.append(request)
            self._cond.notify_all()

    def clear(self):
        with self._cond:
            self._requests.clear()

    def requests(self, path=None, since=None):
        with self._cond:
            return [r for r in self._requests
                    if (path is None or r.path == path) and (since is None or r.t >= since)]

    def wait_for(self, path, timeout, predicate=lambda r: True, count=1, since=None):
        """Wait until `count` requests to `path` match; return them."""
        deadline = time.monotonic() + timeout
        with self._cond:
            while True:
                hits = [r for r in self._requests
                        if r.path == path and (since is None or r.t >= since) and predicate(r)]
                if len(hits) >= count:
                    return hits
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(
                        f"timed out after {timeout:g}s waiting for {count} request(s) to {path}; "
                        f"got {len(hits)}; all paths seen: {[r.path for r in self._requests][-20:]}")
                self._cond.wait(left)


def _content_type(path):
    ext = os.path.splitext(path)[1].lower()
    return {
        ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
        ".css": "text/css", ".json": "application/json", ".svg": "image/svg+xml",
        ".png": "image/png", ".jpg": "image/jpeg", ".woff2": "font/woff2", ".ico": "image/x-icon",
    }.get(ext, "application/octet-stream")


# --------------------------------------------------------------------------
# The shell process

class Shell:
    """One run of the shell executable (or any program given as argv)."""

    def __init__(self, argv=None, env=None, unset=()):
        exe = os.environ.get("SHELL_EXE")
        if argv is None:
            if not exe:
                raise AssertionError("SHELL_EXE is not set")
            argv = [exe]
        self.argv = argv
        self.env = dict(os.environ)
        for key in unset:
            self.env.pop(key, None)
        self.env.update(env or {})
        self.proc = None
        self.spawn_time = None
        self._stderr = tempfile.TemporaryFile()

    def start(self):
        self.spawn_time = time.monotonic()
        self.proc = subprocess.Popen(self.argv, env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self._stderr)
        return self

    @property
    def pid(self):
        return self.proc.pid

    def alive(self):
        return self.proc.poll() is None

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.argv[0]} still running after {timeout:g}s") from None

    def signal(self, signum, timeout=15):
        """Send signum and return the exit status (negative: killed by signal)."""
        self.proc.send_signal(signum)
        return self.wait(timeout)

    def stderr(self):
        if self._stderr.closed:
            return ""
        self._stderr.seek(0)
        return self._stderr.read().decode("utf-8", "replace")

    def descendants(self):
        return descendants(self.pid)

    def kill(self):
        """Cleanup: make sure the process and its children are gone."""
        if self.proc is None:
            return
        kids = descendants(self.pid) if self.alive() else []
        if self.alive():
            self.proc.kill()
            self.proc.wait()
        for pid in kids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self._stderr.close()


def _ppids():
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # comm may contain spaces and parentheses; fields resume after the last ')'.
        fields = stat[stat.rfind(")") + 2:].split()
        table[int(name)] = int(fields[1])
    return table


def descendants(pid):
    """All live descendants of pid (children, grandchildren, ...)."""
    table = _ppids()
    result, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        kids = [p for p, pp in table.items() if pp == parent]
        result.extend(kids)
        frontier.extend(kids)
    return result


def pid_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


# --------------------------------------------------------------------------
# X11 / window manager queries

def _run(*argv, check=True):
    out = subprocess.run(argv, capture_output=True, text=True, timeout=10)
    if check and out.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} failed ({out.returncode}): {out.stderr.strip()}")
    return out


def _xprop(wid, prop, fmt=None):
    argv = ["xprop", "-notype"]
    argv += ["-root"] if wid is None else ["-id", str(wid)]
    if fmt:
        argv += ["-f", prop, fmt]
    return _run(*argv, prop, check=False).stdout


def _hex_ids(text):
    return [int(h, 16) for h in re.findall(r"0x[0-9a-fA-F]+", text.split("#", 1)[1])] \
        if "#" in text else []


def client_list():
    """Windows managed by the WM (mapped top-levels), in mapping order."""
    return _hex_ids(_xprop(None, "_NET_CLIENT_LIST"))


def active_window():
    ids = _hex_ids(_xprop(None, "_NET_ACTIVE_WINDOW"))
    return ids[0] if ids else None


def window_pid(wid):
    m = re.search(r"=\s*(\d+)", _xprop(wid, "_NET_WM_PID"))
    return int(m.group(1)) if m else None


def windows_of(pid):
    """Managed top-level windows whose _NET_WM_PID is pid."""
    return [w for w in client_list() if window_pid(w) == pid]


def wait_window(pid, timeout=30):
    """First managed window of pid; fails early if the process dies."""
    def found():
        if not pid_alive(pid):
            raise AssertionError(f"process {pid} exited before showing a window")
        return windows_of(pid)
    return wait_until(found, timeout, f"a window of pid {pid}")[0]


def _cardinals_or_bytes(text):
    return [int(v, 0) for v in re.findall(r"0x[0-9a-fA-F]+|\b\d+\b", text.split("=", 1)[1])] \
        if "=" in text else None


def title(wid):
    """_NET_WM_NAME decoded as UTF-8, independent of xprop's locale handling."""
    raw = _cardinals_or_bytes(_xprop(wid, "_NET_WM_NAME", "8x"))
    return bytes(raw).decode("utf-8") if raw is not None else None


def frame_extents(wid):
    """(left, right, top, bottom) of the WM decoration, zeros if none."""
    values = _cardinals_or_bytes(_xprop(wid, "_NET_FRAME_EXTENTS"))
    return tuple(values) if values and len(values) == 4 else (0, 0, 0, 0)


def allowed_actions(wid):
    text = _xprop(wid, "_NET_WM_ALLOWED_ACTIONS")
    return set(re.findall(r"_NET_WM_ACTION_\w+", text))


@dataclass
class Geometry:
    x: int
    y: int
    width: int
    height: int
    map_state: str  # IsViewable, IsUnMapped or IsUnviewable


def geometry(wid):
    """Client-area position on screen, size and map state, via xwininfo."""
    out = _run("xwininfo", "-id", str(wid)).stdout

    def field_(name):
        m = re.search(rf"^\s*{name}:\s*(\S+)", out, re.M)
        if not m:
            raise AssertionError(f"xwininfo gave no {name!r}:\n{out}")
        return m.group(1)

    return Geometry(int(field_("Absolute upper-left X")), int(field_("Absolute upper-left Y")),
                    int(field_("Width")), int(field_("Height")), field_("Map State"))


def window_exists(wid):
    return _run("xwininfo", "-id", str(wid), check=False).returncode == 0


def is_mapped(wid):
    return geometry(wid).map_state != "IsUnMapped"


def screen_size():
    out = _run("xwininfo", "-root").stdout
    return (int(re.search(r"Width:\s*(\d+)", out).group(1)),
            int(re.search(r"Height:\s*(\d+)", out).group(1)))


def normal_hints(wid):
    """WM_NORMAL_HINTS as a dict, e.g. {'minimum size': (960, 640)}."""
    hints = {}
    for line in _xprop(wid, "WM_NORMAL_HINTS").splitlines()[1:]:
        m = re.match(r"\s*(?:program|user) specified (.+?):\s*(-?\d+)(?: by |, )(-?\d+)", line)
        if m:
            hints[m.group(1)] = (int(m.group(2)), int(m.group(3)))
        elif ":" in line:
            key, value = line.strip().split(":", 1)
            hints[key] = value.strip()
    return hints


def close_via_wm(wid):
    """Ask the WM to close the window (_NET_CLOSE_WINDOW -> WM_DELETE_WINDOW)."""
    _run("wmctrl", "-i", "-c", hex(wid))


# --------------------------------------------------------------------------
# Test base

class ShellTestCase(unittest.TestCase):
    """One loopback server per class; a fresh shell per test via start_shell()."""

    server = None

    @classmethod
    def setUpClass(cls):
        if not in_session():
            raise AssertionError("run through tests/e2e/session.sh")
        missing = [t for t in ("xprop", "xwininfo", "wmctrl") if not shutil.which(t)]
        if missing:
            raise AssertionError(f"missing tools: {' '.join(missing)} (Debian: x11-utils, wmctrl)")
        cls.server = WorkbenchServer().start()

    @classmethod
    def tearDownClass(cls):
        if cls.server:
            cls.server.stop()

    def setUp(self):
        self.server.clear()

    def start_shell(self, **kwargs):
        shell = Shell(**kwargs).start()
        self.addCleanup(shell.kill)
        return shell

    def start_loaded_shell(self, timeout=30):
        """Shell with its window found and the app page loaded; returns (shell, wid, load id)."""
        shell = self.start_shell()
        wid = wait_window(shell.pid, timeout)
        loaded = self.server.wait_for("/loaded", timeout)[0]
        return shell, wid, loaded.get("load")
