#!/usr/bin/env python3
"""Servers on the loopback address for the tests of web views and downloads.

    loopback_servers.py http ROOT    an HTTP server of the files in ROOT
    loopback_servers.py ftp ROOT     an FTP server of the files in ROOT (anonymous, and the user
                                     "user" with the password "secret"), passive mode

Each prints "port N" on its first line once it listens, then serves until its standard input
closes. The HTTP server also answers paths that misbehave on purpose:

    /stall                 never answers
    /stall-body/NAME       announces NAME's length, sends 10 bytes, then never more
    /redirect/N            302 to /redirect/N+1, forever
    /moved/NAME            301 to /NAME          /found/NAME   302 to /NAME
    /short/NAME            announces 1000 bytes more than NAME has, sends NAME, closes
    /long/NAME             announces 10 bytes fewer than NAME has, sends NAME, closes
    /nolength/NAME         sends NAME without Content-Length and closes
    /auth/NAME             401 unless the request carries user:secret
    /proxy-auth/NAME       407 unless the request carries user:secret as proxy credentials
"""
import base64
import http.server
import os
import socketserver
import sys
import threading

CREDENTIALS = "Basic " + base64.b64encode(b"user:secret").decode()


def serve_http(root):
    class Handler(http.server.SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=root, **kwargs)

        def log_message(self, *args):
            pass

        def file_bytes(self, name):
            try:
                with open(os.path.join(root, name), "rb") as f:
                    return f.read()
            except OSError:
                return None

        def answer(self, status, headers, body=b"", close=False):
            self.send_response(status)
            for key, value in headers:
                self.send_header(key, value)
            if close:
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            if self.command != "HEAD" and body:
                self.wfile.write(body)

        def misbehave(self):
            path = self.path
            if path == "/stall":
                threading.Event().wait()
            if path.startswith("/redirect/"):
                n = int(path.rsplit("/", 1)[1] or 0)
                self.answer(302, [("Location", "/redirect/%d" % (n + 1)), ("Content-Length", "0")])
                return True
            for prefix, status in (("/moved/", 301), ("/found/", 302)):
                if path.startswith(prefix):
                    self.answer(status, [("Location", "/" + path[len(prefix):]), ("Content-Length", "0")])
                    return True
            for prefix, header in (("/auth/", "Authorization"), ("/proxy-auth/", "Proxy-Authorization")):
                if path.startswith(prefix):
                    if self.headers.get(header) != CREDENTIALS:
                        challenge = "WWW-Authenticate" if header == "Authorization" else "Proxy-Authenticate"
                        status = 401 if header == "Authorization" else 407
                        body = b"who are you?"
                        self.answer(status, [(challenge, 'Basic realm="tests"'), ("Content-Length", str(len(body)))],
                                    body)
                        return True
                    self.path = "/" + path[len(prefix):]
                    return False
            for prefix in ("/stall-body/", "/short/", "/long/", "/nolength/"):
                if not path.startswith(prefix):
                    continue
                data = self.file_bytes(path[len(prefix):])
                if data is None:
                    self.answer(404, [("Content-Length", "0")])
                    return True
                if prefix == "/stall-body/":
                    self.answer(200, [("Content-Length", str(len(data)))], data[:10])
                    self.wfile.flush()
                    threading.Event().wait()
                announced = {"/short/": len(data) + 1000, "/long/": len(data) - 10}.get(prefix)
                headers = [("Content-Type", "application/octet-stream")]
                if announced is not None:
                    headers.append(("Content-Length", str(announced)))
                self.answer(200, headers, data, close=True)
                return True
            return False

        def do_GET(self):
            if not self.misbehave():
                super().do_GET()

        def do_HEAD(self):
            if not self.misbehave():
                super().do_HEAD()

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def serve_ftp(root):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.getLogger("pyftpdlib").setLevel(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user("user", "secret", root, perm="elr")
    authorizer.add_anonymous(root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.masquerade_address = "127.0.0.1"
    server = FTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.address[1]


def main():
    kind, root = sys.argv[1], os.path.abspath(sys.argv[2])
    port = serve_http(root) if kind == "http" else serve_ftp(root)
    print("port %d" % port, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
