#!/usr/bin/python3
"""Static server for the demo workbench.

Serves this folder on 127.0.0.1 only. `/app` and `/app/` both return
app/index.html (no redirect, so the shell can load either form), `/`
redirects to `/app`. Each request is logged to stdout and flushed at once so
a parent process can follow along; SIGTERM and SIGINT stop it cleanly.
"""

import argparse
import functools
import http.server
import os
import signal
import sys
import urllib.parse

ROOT = os.path.dirname(os.path.abspath(__file__))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".html": "text/html; charset=utf-8",
        ".css": "text/css; charset=utf-8",
        ".js": "text/javascript; charset=utf-8",
        ".json": "application/json; charset=utf-8",
        ".svg": "image/svg+xml",
    }

    def _route(self):
        parts = urllib.parse.urlsplit(self.path)
        if parts.path == "/":
            self.send_response(302)
            self.send_header("Location", "/app")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return False
        if parts.path in ("/app", "/app/"):
            self.path = urllib.parse.urlunsplit(
                parts._replace(path="/app/index.html"))
        return True

    def do_GET(self):
        if self._route():
            super().do_GET()

    def do_HEAD(self):
        if self._route():
            super().do_HEAD()

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def end_headers(self):
        # The demo is edited live; never let the web view cache it.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, fmt, *args):
        sys.stdout.write("%s - [%s] %s\n" % (
            self.address_string(), self.log_date_time_string(), fmt % args))
        sys.stdout.flush()


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def _stop(signum, frame):
    raise KeyboardInterrupt


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8765,
                        help="TCP port on 127.0.0.1 (0 picks a free one)")
    args = parser.parse_args(argv)

    handler = functools.partial(Handler, directory=ROOT)
    try:
        httpd = Server(("127.0.0.1", args.port), handler)
    except OSError as e:
        print(f"serve.py: cannot bind 127.0.0.1:{args.port}: {e}",
              file=sys.stderr, flush=True)
        return 1

    signal.signal(signal.SIGTERM, _stop)
    signal.signal(signal.SIGINT, _stop)
    port = httpd.server_address[1]
    print(f"serving {ROOT} at http://127.0.0.1:{port}/app", flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        httpd.server_close()
    print("stopped", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
