#!/usr/bin/env python3
"""A WebDAV server that misbehaves on purpose, for the component's bad-input
tests: it answers PROPFIND with the listing it is given and GET with the
bodies it is given, a body may be cut short. Loopback only.

    fake_dav.py PORT SCRIPT.json
SCRIPT: {"listing": "<multistatus .../>", "files": {"/path": {"body": "...", "cut": true, "slow": true,
         "unframed": true or "whole"}}, "puts": ["/path"], "lookups": {"/path": "<multistatus .../>"}}
Asked as a proxy, OPTIONS wants proxy credentials.
"""
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port = int(sys.argv[1])
script = json.load(open(sys.argv[2], encoding="utf-8"))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def answer(self, status, data=b"", headers=None, length=None):
        self.send_response(status)
        for k, v in (headers or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(data) if length is None else length))
        self.end_headers()
        self.wfile.write(data)
        if length is not None and length != len(data):
            self.close_connection = True

    def do_PROPFIND(self):
        self.body()
        if self.headers.get("Depth") == "0":
            looked = script.get("lookups", {}).get(self.path)
            if looked is not None:
                return self.answer(207, looked.encode("utf-8"), {"Content-Type": "application/xml"})
            return self.answer(207, b'<?xml version="1.0"?><D:multistatus xmlns:D="DAV:"/>')
        self.answer(207, script["listing"].encode("utf-8"), {"Content-Type": "application/xml"})

    def do_GET(self):
        if self.path.endswith("/.nimbrel-group"):
            return self.answer(200, b"mail=a@example.jp\n")
        f = script["files"].get(self.path)
        if f is None:
            return self.answer(404)
        data = f["body"].encode("utf-8")
        if f.get("slow"):
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            for i in range(0, len(data), 1000):
                self.wfile.write(data[i:i + 1000])
                self.wfile.flush()
                time.sleep(0.2)
            return
        if f.get("unframed"):
            # Neither a length nor chunks: the body ends where the connection
            # does, half way unless the whole body is asked for.
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data if f["unframed"] == "whole" else data[: len(data) // 2])
            self.close_connection = True
            return
        if f.get("cut"):
            return self.answer(200, data[: len(data) // 2], {"ETag": '"cut"'}, length=len(data))
        self.answer(200, data, {"ETag": f.get("etag", '"e"')})

    def do_OPTIONS(self):
        # Asked as a proxy (an absolute address): credentials first.
        if self.path.startswith("http") and "Proxy-Authorization" not in self.headers:
            return self.answer(407, b"", {"Proxy-Authenticate": 'Basic realm="proxy"'})
        self.answer(200)

    def do_MKCOL(self):
        self.answer(405)

    def do_PUT(self):
        self.body()
        # Taken without an ETag in the answer, as Apache's mod_dav does.
        self.answer(201 if self.path in script.get("puts", []) else 403)


ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
