#!/usr/bin/env python3
"""Loopback HTTPS stand-in for the Orvane web-app host: the demo host of the
run command and the host of the end-to-end tests.

usage: webapp_server.py [--port N] [--cert PEM --key KEY] [--plain]

Without --cert/--key it uses $ORVANE_TEST_CA_DIR/server.pem and server.key.
--plain serves plain http instead (no certificate); port 0 lets the system pick one.
It prints "ready <port>" on its first line once it listens.

Routes:
  GET  /home                 the web app's home page (demo content, plus the test
                             script set through /__scenario, if any)
  GET  /                     the web app's start page (the same page)
  POST /report               pages post JSON here; kept in order (objects get
                             "received_at", CLOCK_MONOTONIC seconds)
  GET  /api/desktop/update   204 (no update) unless a scenario sets a manifest
  GET  /__requests           JSON list of every request seen (method, path, headers,
                             received_at)
  GET  /__reports            JSON list of the reports posted so far
  DELETE /__reports          forget the reports and requests
  POST /__scenario           JSON object replacing the scenario:
                             {"home_script": "...js run in /home...",
                              "home_status": 500 (answer /home and / with this status),
                              "home_headers": {"Content-Security-Policy": "..."},
                              "pages": {"/frame": "<!doctype html>...",
                                        "/strict": {"body": "<!doctype html>...",
                                                    "headers": {"Content-Security-Policy": "..."}}},
                              "redirects": {"/go": "bridge://localhost/"}
                                        (302 to that address),
                              "update": {"status": 200, "body": {...}}
                                        or {"drop": true} (close without reply)
                                        or {"delay": seconds, ...}
                                        or {"hang": true} (read the request, never answer)
                                        or {"status": 200, "file": "/path/of/body.json"} (that
                                        file's bytes as the body, sent as written),
                              "files": {"/path": "/file/to/serve",
                                        "/stalls": {"file": "/file/to/serve", "hang_after": bytes}
                                                   (the head with the whole length, that many
                                                   bytes of the body, then silence; with "length": N
                                                   instead of "file", N is announced and zeros are
                                                   sent; when the client closes the connection a
                                                   report {"closed": path, "after": seconds} is kept)},
                              "slow": {"/path": {"bytes": N, "seconds": S,
                                                 "headers": {...}}}
                                        (N bytes of "x" with their Content-Length,
                                        sent in 20 parts spread over S seconds)}
The connections of "hang" answers stay open, silent, until the server ends.
"""
import argparse
import json
import os
import select
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DEMO_PAGE = """<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Orvane</title>
<style>
body{margin:0;font-family:system-ui,sans-serif;background:#09090f;color:#d8d8ea}
header{padding:24px 40px;border-bottom:1px solid #22223a;display:flex;align-items:center;gap:14px}
header .mark{width:28px;height:28px;border-radius:50%;border:6px solid #eb5a36;box-sizing:border-box}
h1{font-size:20px;margin:0}
main{padding:24px 40px;max-width:900px}
section{background:#12121d;border:1px solid #22223a;border-radius:10px;padding:16px 20px;margin-bottom:16px}
h2{font-size:14px;text-transform:uppercase;letter-spacing:.08em;color:#8888aa;margin:0 0 10px}
code{color:#eb5a36}
a{color:#7aa2ff}
</style>
</head>
<body>
<header><div class="mark"></div><h1>Orvane &mdash; demo web application</h1></header>
<main>
<section><h2>This window</h2>
<p>User agent: <code id="ua"></code></p>
<p>Visits stored in this profile: <code id="visits"></code> (kept across restarts)</p>
</section>
<section><h2>Links</h2>
<p><a href="https://example.org/" target="_blank">example.org in your browser</a> &middot;
<a href="mailto:hello@orvane.test" target="_blank">mail hello@orvane.test</a> &middot;
<a href="tel:0034900000000" target="_blank">call 0034 900 000 000</a></p>
<p>A link to <a href="bridge://localhost/">the application's own page</a>.</p>
</section>
</main>
<script>
document.getElementById('ua').textContent = navigator.userAgent;
var n = Number(localStorage.getItem('orvane-demo-visits') || '0') + 1;
localStorage.setItem('orvane-demo-visits', String(n));
document.getElementById('visits').textContent = n;
</script>
__SCENARIO__
</body>
</html>
"""


# Never set: silent answers wait on it until the server process ends.
SILENCE = threading.Event()


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.requests = []
        self.reports = []
        self.scenario = {}


STATE = State()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):  # quiet
        pass

    def _record(self):
        with STATE.lock:
            STATE.requests.append({"method": self.command, "path": self.path,
                                   "headers": [[k, v] for k, v in self.headers.items()],
                                   "received_at": time.monotonic()})

    def _send(self, status, body=b"", ctype="text/html; charset=utf-8", extra=None):
        self.send_response(status)
        if status != 204:
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if status != 204 and self.command != "HEAD":
            self.wfile.write(body)

    def _send_slowly(self, slow):
        size = int(slow["bytes"])
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        for k, v in slow.get("headers", {}).items():
            self.send_header(k, v)
        self.end_headers()
        parts = 20
        sent = 0
        try:
            for i in range(parts):
                n = size // parts if i < parts - 1 else size - sent
                self.wfile.write(b"x" * n)
                self.wfile.flush()
                sent += n
                time.sleep(float(slow["seconds"]) / parts)
        except OSError:
            pass  # the client went away (a cancelled download)

    def _send_manifest_file(self, status, name):
        """A manifest body from a file, in 1 MiB writes; a client that stops reading
        and closes is kept as a report {"aborted": path, "sent": bytes}."""
        size = os.path.getsize(name)
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        sent = 0
        try:
            with open(name, "rb") as f:
                while piece := f.read(1 << 20):
                    self.wfile.write(piece)
                    sent += len(piece)
            self.wfile.flush()
        except OSError:
            with STATE.lock:
                STATE.reports.append({"aborted": self.path, "sent": sent, "received_at": time.monotonic()})
            self.close_connection = True

    def _send_and_stall(self, path, served):
        """The head with the whole length, the first `hang_after` bytes, then silence
        until the client closes the connection (kept as a report) or the server ends."""
        if "file" in served:
            data = open(served["file"], "rb").read()
            length = len(data)
            first = data[:served["hang_after"]]
        else:
            length = int(served["length"])
            first = bytes(served["hang_after"])
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(length))
        self.end_headers()
        started = time.monotonic()
        try:
            self.wfile.write(first)
            self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True
        # Wait for the client's end of the connection: EOF or an error.
        while not SILENCE.is_set():
            readable, _, _ = select.select([self.connection], [], [], 0.5)
            if not readable:
                continue
            try:
                if self.connection.recv(4096):
                    continue
            except (OSError, ssl.SSLError):
                pass
            with STATE.lock:
                STATE.reports.append({"closed": path, "after": time.monotonic() - started,
                                      "received_at": time.monotonic()})
            return None
        return None

    def _body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def do_GET(self):
        path = self.path.split("?")[0]
        if path.startswith("/__"):
            with STATE.lock:
                data = STATE.requests if path == "/__requests" else STATE.reports if path == "/__reports" else None
                body = json.dumps(data).encode()
            if data is None:
                return self._send(404, b"not found", "text/plain")
            return self._send(200, body, "application/json")
        self._record()
        if path in ("/home", "/"):
            with STATE.lock:
                script = STATE.scenario.get("home_script", "")
                status = STATE.scenario.get("home_status", 200)
                headers = STATE.scenario.get("home_headers", {})
            if status != 200:
                return self._send(status, b"<h1>Server error</h1>")
            tag = "<script>\n" + script + "\n</script>" if script else ""
            return self._send(200, DEMO_PAGE.replace("__SCENARIO__", tag).encode(), extra=headers)
        with STATE.lock:
            page = STATE.scenario.get("pages", {}).get(path)
        if isinstance(page, dict):
            return self._send(200, page["body"].encode(), extra=page.get("headers", {}))
        if page is not None:
            return self._send(200, page.encode())
        with STATE.lock:
            target = STATE.scenario.get("redirects", {}).get(path)
        if target is not None:
            return self._send(302, b"", "text/plain", {"Location": target})
        if path == "/api/desktop/update":
            with STATE.lock:
                upd = STATE.scenario.get("update")
            if not upd:
                return self._send(204)
            if upd.get("hang"):
                SILENCE.wait()
                return None
            if upd.get("delay"):
                time.sleep(upd["delay"])
            if upd.get("drop"):
                self.close_connection = True
                self.connection.shutdown(2)
                return None
            if upd.get("file"):
                return self._send_manifest_file(upd.get("status", 200), upd["file"])
            return self._send(upd.get("status", 200), json.dumps(upd.get("body")).encode(), "application/json")
        if path == "/favicon.ico":
            return self._send(404, b"", "text/plain")
        with STATE.lock:
            slow = STATE.scenario.get("slow", {}).get(path)
        if slow is not None:
            return self._send_slowly(slow)
        files = STATE.scenario.get("files", {})
        if path in files:
            served = files[path]
            if isinstance(served, dict):
                return self._send_and_stall(path, served)
            return self._send(200, open(served, "rb").read(), "application/octet-stream")
        return self._send(404, b"<h1>Not found</h1>")

    def do_POST(self):
        path = self.path.split("?")[0]
        body = self._body()
        if path == "/__scenario":
            with STATE.lock:
                STATE.scenario = json.loads(body or b"{}")
            return self._send(200, b"{}", "application/json")
        self._record()
        if path == "/report":
            try:
                value = json.loads(body)
            except ValueError:
                value = {"raw": body.decode("utf-8", "replace")}
            if isinstance(value, dict):
                value["received_at"] = time.monotonic()  # same clock as other local processes
            with STATE.lock:
                STATE.reports.append(value)
            return self._send(200, b"{}", "application/json", {"Access-Control-Allow-Origin": "*"})
        return self._send(404, b"not found", "text/plain")

    def do_DELETE(self):
        if self.path == "/__reports":
            with STATE.lock:
                STATE.reports.clear()
                STATE.requests.clear()
            return self._send(200, b"{}", "application/json")
        return self._send(404, b"not found", "text/plain")

    def do_OPTIONS(self):
        self._send(204, extra={"Access-Control-Allow-Origin": "*", "Access-Control-Allow-Methods": "POST, GET",
                               "Access-Control-Allow-Headers": "Content-Type"})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=443)
    ap.add_argument("--bind", default="127.0.0.1")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--plain", action="store_true")
    args = ap.parse_args()
    ca_dir = os.environ.get("ORVANE_TEST_CA_DIR", "")
    cert = args.cert or os.path.join(ca_dir, "server.pem")
    key = args.key or os.path.join(ca_dir, "server.key")
    server = ThreadingHTTPServer((args.bind, args.port), Handler)
    server.daemon_threads = True
    if not args.plain:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(f"ready {server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
