"""Helpers for the page tests: pages in the shell's real web view report what
they observed to a loopback server, and the tests compare that with what the
bridge must do.

A test page runs its checks in the page and calls report(name, value) for
each; report("done", true) ends the run. The server serves pages over http on
the WORKBENCH_URL port and, for the https run, over TLS on the next port with
the certificate that only the test build trusts (HALVEX_TEST_TLS_DIR).

Environment: SHELL_EXE (the shell built with the page-test frontend and the
test hooks), WORKBENCH_URL, HALVEX_TEST_TLS_DIR.
"""

import http.server
import json
import os
import ssl
import sys
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import harness as h  # noqa: E402

main = h.main

# Loaded first by every served test page: report(), outcome(), check().
with open(os.path.join(HERE, "frontend", "report.js"), encoding="utf-8") as _f:
    PAGE_LIB = _f.read()


def page(body, head=""):
    """A test page: PAGE_LIB, head, then body (run as an async function)."""
    return ("<!doctype html><html><head><meta charset='utf-8'><script>" + PAGE_LIB + "</script>" + head +
            "</head><body><script>(async () => {\n" +
            body + "\n})().catch((e) => report('page error', String(e)));</script></body></html>")


class Results:
    """What the pages reported, from every server of a run."""

    def __init__(self):
        self.values = {}
        self._cond = threading.Condition()

    def update(self, data):
        with self._cond:
            self.values.update(data)
            self._cond.notify_all()

    def wait_for(self, name, timeout):
        deadline = time.monotonic() + timeout
        with self._cond:
            while name not in self.values:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"the page did not report {name!r} within {timeout:g}s; "
                                         f"it reported: {sorted(self.values)}")
                self._cond.wait(left)
            return self.values[name]


class PageServer:
    """Serves pages by path and collects what they report into results.

    pages: {path: html} or {path: (html, {header: value})}. port 0 picks a
    free one.
    """

    def __init__(self, port, pages, results, tls_dir=None):
        self.port = port
        self.pages = pages
        self.results = results
        self.tls_dir = tls_dir
        self._httpd = None

    def start(self):
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def _send(self, status, body, ctype, headers=()):
                self.send_response(status)
                self.send_header("Content-Type", ctype)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.send_header("Access-Control-Allow-Origin", "*")
                for name, value in headers:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                path = urllib.parse.urlsplit(self.path).path
                entry = server.pages.get(path)
                if entry is None:
                    return self._send(404, b"not found", "text/plain")
                html, headers = entry if isinstance(entry, tuple) else (entry, {})
                self._send(200, html.encode("utf-8"), "text/html; charset=utf-8", headers.items())

            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                server.results.update(json.loads(self.rfile.read(length) or b"{}"))
                self._send(204, b"", "text/plain")

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self._httpd = Server(("127.0.0.1", self.port), Handler)
        self.port = self._httpd.server_address[1]
        if self.tls_dir:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(self.tls_dir, "cert.pem"), os.path.join(self.tls_dir, "key.pem"))
            self._httpd.socket = context.wrap_socket(self._httpd.socket, server_side=True)
        threading.Thread(target=self._httpd.serve_forever, daemon=True).start()
        return self

    def stop(self):
        if self._httpd:
            self._httpd.shutdown()
            self._httpd.server_close()
            self._httpd = None


def fill_tls_port(entry, port):
    if isinstance(entry, tuple):
        return (entry[0].replace("@TLS_PORT@", str(port)), entry[1])
    return entry.replace("@TLS_PORT@", str(port))


def workbench_port():
    return urllib.parse.urlsplit(h.workbench_url()).port


class PageRun(unittest.TestCase):
    """Runs the shell once per class with PAGES served; the test methods then
    read what the pages reported (result()) and the shell's stderr."""

    # path -> html. PAGES are served over http on the workbench port,
    # TLS_PAGES over https on a free port that "@TLS_PORT@" in PAGES names.
    PAGES = {}
    TLS_PAGES = {}
    TIMEOUT = 60
    results = {}
    stderr = ""

    @classmethod
    def setUpClass(cls):
        if not h.in_session():
            raise AssertionError("run through tests/e2e/session.sh")
        results = Results()
        servers = []
        pages = dict(cls.PAGES)
        if cls.TLS_PAGES:
            tls = PageServer(0, cls.TLS_PAGES, results, os.environ["HALVEX_TEST_TLS_DIR"]).start()
            servers.append(tls)
            pages = {path: fill_tls_port(entry, tls.port) for path, entry in pages.items()}
        servers.append(PageServer(workbench_port(), pages, results).start())
        shell = h.Shell().start()
        try:
            try:
                results.wait_for("done", cls.TIMEOUT)
            except AssertionError as e:
                raise AssertionError(f"{e}\nshell stderr:\n{shell.stderr()}") from None
            cls.results = dict(results.values)
        finally:
            cls.stderr = shell.stderr()
            shell.kill()
            for server in servers:
                server.stop()

    def result(self, name):
        self.assertNotIn("page error", self.results, self.results.get("page error"))
        self.assertIn(name, self.results, f"the page reported no {name!r}; stderr:\n{self.stderr}")
        return self.results[name]
