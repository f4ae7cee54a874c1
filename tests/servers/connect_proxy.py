#!/usr/bin/env python3
"""A tiny loopback HTTP proxy for tests: proves that a client went through it.

Start:
    connect_proxy.py [--port N] [--bind ADDR] [--log FILE] [--watch-stdin]

  --port N       port to listen on; 0 (the default) lets the system pick one.
  --bind ADDR    address to listen on (default 127.0.0.1).
  --log FILE     every request appends one line here: "CONNECT host:port" for a tunnel,
                 "<METHOD> <absolute URL>" for a forwarded plain-HTTP request.
  --watch-stdin  exit as soon as standard input reaches its end.

The first line on standard output is the port number, printed once the proxy listens.

It serves
  CONNECT host:port            opens a TCP connection to host:port, answers 200 and relays
                               bytes both ways until either side closes (HTTPS through it);
  <METHOD> http://host[:port]/path
                               forwards the request in origin form (Connection: close)
                               and relays the answer back, then closes.
Anything else is answered 400.
"""

import argparse
import os
import socket
import socketserver
import sys
import threading
import urllib.parse


def relay(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    finally:
        try:
            sink.shutdown(socket.SHUT_WR)
        except OSError:
            pass


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk:
            return None, b""
        data += chunk
        if len(data) > 65536:
            return None, b""
    head, _, rest = data.partition(b"\r\n\r\n")
    return head.decode("latin-1").split("\r\n"), rest


class Handler(socketserver.BaseRequestHandler):
    def log(self, line):
        if self.server.log_path:
            with self.server.log_lock, open(self.server.log_path, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    def handle(self):
        client = self.request
        lines, rest = read_head(client)
        if not lines:
            return
        try:
            method, target, _version = lines[0].split(" ", 2)
        except ValueError:
            client.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            return
        if method == "CONNECT":
            self.log("CONNECT " + target)
            host, _, port = target.rpartition(":")
            try:
                upstream = socket.create_connection((host.strip("[]"), int(port)), timeout=10)
                upstream.settimeout(None)
            except (OSError, ValueError):
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            back = threading.Thread(target=relay, args=(upstream, client), daemon=True)
            back.start()
            relay(client, upstream)
            back.join()
            upstream.close()
            return
        url = urllib.parse.urlsplit(target)
        if url.scheme != "http" or not url.hostname:
            client.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
            return
        self.log("%s %s" % (method, target))
        try:
            upstream = socket.create_connection((url.hostname, url.port or 80), timeout=10)
        except OSError:
            client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        path = url.path or "/"
        if url.query:
            path += "?" + url.query
        out = ["%s %s HTTP/1.1" % (method, path)]
        for line in lines[1:]:
            name = line.split(":", 1)[0].strip().lower()
            if name in ("connection", "proxy-connection", "proxy-authorization", "keep-alive"):
                continue
            out.append(line)
        out.append("Connection: close")
        upstream.sendall(("\r\n".join(out) + "\r\n\r\n").encode("latin-1") + rest)
        relay(upstream, client)
        upstream.close()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def watch_stdin():
    try:
        while sys.stdin.buffer.read(4096):
            pass
    finally:
        os._exit(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--log")
    parser.add_argument("--watch-stdin", action="store_true")
    args = parser.parse_args()
    server = Server((args.bind, args.port), Handler)
    server.log_path = args.log
    server.log_lock = threading.Lock()
    print(server.server_address[1], flush=True)
    if args.watch_stdin:
        threading.Thread(target=watch_stdin, daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
