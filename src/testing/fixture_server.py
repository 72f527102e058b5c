#!/usr/bin/python3
"""A local HTTP and HTTPS server for tests, on 127.0.0.1.

  fixture_server.py ROUTES LOG CERT KEY HTTPS-PORT HTTP-PORT

A port of 0 is picked by the system. ROUTES is a JSON list of routes whose
strings (target, body, header names and values) are base64. Both ports are
printed as one JSON line on standard output once the server listens. Every
request is appended to LOG as one JSON line of base64 strings before it is
answered: {"tls", "connection", "resumed", "host", "target", "headers"}, where
"connection" numbers the connections in the order they were accepted and
"resumed" tells whether the TLS handshake resumed an earlier session. The server ends when its
standard input reaches end of file (the test that started it closed it, or
died).
"""

import base64
import itertools
import json
import select
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

NOT_FOUND = (b"<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
             b"<body><h1>404 Not Found</h1></body></html>\n")
HANDLER_TIMEOUT_S = 300
# A stalled route sends its body after all when the client has not given up
# by then, so a client without a stall limit is seen to succeed.
STALL_S = 20


def unb64(text):
    return base64.b64decode(text)


def b64(data):
    return base64.b64encode(data).decode("ascii")


def load_routes(path):
    with open(path, encoding="ascii") as f:
        routes = {}
        for r in json.load(f):
            route = {
                "status": r["status"],
                "body": unb64(r["body"]),
                "headers": [(unb64(k).decode("latin-1"), unb64(v).decode("latin-1"))
                            for k, v in r["headers"]],
                "delay_s": r["delay_ms"] / 1000,
                "stall": r["stall"],
                "trickle_s": r["trickle_ms"] / 1000,
            }
            routes[unb64(r["target"])] = route
        return routes


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = HANDLER_TIMEOUT_S

    def setup(self):
        super().setup()
        self.connection_number = next(self.server.connections)
        # Headers and body go out in separate writes: without this, Nagle's
        # algorithm holds the body of a kept-alive connection for the
        # client's delayed acknowledgement.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if self.server.tls:
            self.request.do_handshake()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.record()
        route = self.server.routes.get(self.path.encode("latin-1"))
        if route is None:
            route = {"status": 404, "body": NOT_FOUND, "delay_s": 0, "stall": False, "trickle_s": 0,
                     "headers": [("Content-Type", "text/html; charset=utf-8")]}
        if route["delay_s"] > 0:
            time.sleep(route["delay_s"])
        self.answer(route)

    def record(self):
        line = json.dumps({
            "tls": self.server.tls,
            "connection": self.connection_number,
            "resumed": self.server.tls and self.request.session_reused,
            "host": b64(self.headers.get("Host", "").encode("latin-1")),
            "target": b64(self.path.encode("latin-1")),
            "headers": [[b64(k.encode("latin-1")), b64(v.encode("latin-1"))]
                        for k, v in self.headers.items()],
        })
        with self.server.log_lock:
            self.server.log.write(line + "\n")
            self.server.log.flush()

    def answer(self, route):
        body = route["body"]
        names = {k.lower() for k, _ in route["headers"]}
        chunked = "transfer-encoding" in names or (route["stall"] and not body)
        self.send_response(route["status"])
        for k, v in route["headers"]:
            self.send_header(k, v)
        if chunked and "transfer-encoding" not in names:
            self.send_header("Transfer-Encoding", "chunked")
        elif not chunked and "content-length" not in names:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if route["stall"] and self.client_closed_within(STALL_S):
            self.close_connection = True
            return
        if route["trickle_s"] > 0:
            self.send_trickling(body, route["trickle_s"], chunked)
        elif chunked:
            self.send_chunked(body)
        else:
            self.wfile.write(body)
        if "content-length" in names:
            self.close_connection = True  # the given length may not match the body

    def send_chunked(self, body):
        step = 16384
        for i in range(0, len(body), step):
            part = body[i:i + step]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
        self.wfile.write(b"0\r\n\r\n")

    def send_trickling(self, body, pause_s, chunked):
        for i in range(len(body)):
            part = body[i:i + 1]
            self.wfile.write(b"1\r\n%s\r\n" % part if chunked else part)
            self.wfile.flush()
            time.sleep(pause_s)
        if chunked:
            self.wfile.write(b"0\r\n\r\n")

    def client_closed_within(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            readable, _, _ = select.select([self.connection], [], [], 0.5)
            if readable:
                try:
                    if not self.connection.recv(4096):
                        return True
                except OSError:  # ssl.SSLError included
                    return True
        return False


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, port, routes, log, log_lock, connections, tls_context=None):
        super().__init__(("127.0.0.1", port), Handler)
        self.connections = connections
        self.routes = routes
        self.log = log
        self.log_lock = log_lock
        self.tls = tls_context is not None
        if self.tls:
            self.socket = tls_context.wrap_socket(self.socket, server_side=True,
                                                  do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        pass  # clients that give up or refuse the certificate are expected


def main():
    routes_path, log_path, cert, key, https_port, http_port = sys.argv[1:7]
    routes = load_routes(routes_path)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    log = open(log_path, "a", encoding="ascii")
    lock = threading.Lock()
    connections = itertools.count(1)
    servers = [Server(int(https_port), routes, log, lock, connections, context),
               Server(int(http_port), routes, log, lock, connections)]
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    ports = {"https": servers[0].server_address[1], "http": servers[1].server_address[1]}
    sys.stdout.write(json.dumps(ports) + "\n")
    sys.stdout.flush()
    sys.stdin.buffer.read()


if __name__ == "__main__":
    main()
