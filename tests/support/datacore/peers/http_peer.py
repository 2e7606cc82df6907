"""A web server on 127.0.0.1 for the tests; HTTPPeer.h lists its paths.

Arguments: its folder, the service account's key, and perhaps a certificate. Prints its port, then serves until its
input ends.
"""

import base64
import http.server
import json
import mimetypes
import pathlib
import ssl
import sys
import threading
import time
import urllib.parse
import zlib

folder = pathlib.Path(sys.argv[1])
account_key = pathlib.Path(sys.argv[2])
TOKEN = "granted-token"


def decode_base64url(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def verified_claims(jwt):
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import padding

    header, claims, signature = jwt.split(".")
    assert json.loads(decode_base64url(header)) == {"alg": "RS256", "typ": "JWT"}
    key = serialization.load_pem_private_key(account_key.read_bytes(), None).public_key()
    key.verify(decode_base64url(signature), f"{header}.{claims}".encode(), padding.PKCS1v15(), hashes.SHA256())
    return json.loads(decode_base64url(claims))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def serve(self):
        self.body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        url = urllib.parse.urlsplit(self.path)
        self.query = dict(urllib.parse.parse_qsl(url.query))
        self.levels = urllib.parse.unquote(url.path).split("/")[1:]
        with open(folder / "log", "a") as log:
            print(self.command, self.path, file=log)
        getattr(self, "serve_" + self.levels[0])()

    do_GET = do_HEAD = do_POST = do_PUT = do_PATCH = do_DELETE = serve

    def answer(self, status, body, headers=None):
        self.send_response(status)
        for name, value in {"Content-Length": len(body), "Connection": "close", **(headers or {})}.items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def answer_json(self, status, value):
        self.answer(status, json.dumps(value).encode(), {"Content-Type": "application/json"})

    def serve_echo(self):
        lines = [f"{self.command} {self.path}"] + [f"{name}: {value}" for name, value in self.headers.items()]
        self.answer(200, "\n".join(lines).encode() + b"\n\n" + self.body, {"Content-Type": "text/plain"})

    def serve_answer(self):
        status, body = int(self.query.pop("status", 200)), self.query.pop("body", "")
        self.answer(status, body.encode(self.query.pop("encoding", "utf-8")), self.query)

    def serve_files(self):
        path = folder / self.levels[1]
        if not path.is_file():
            return self.answer(404, b"no such file")
        self.answer(200, path.read_bytes(), {"Content-Type": mimetypes.guess_type(path)[0] or "application/octet-stream"})

    def serve_endless(self):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = b"x" * 65536
        while True:
            self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))

    def serve_inflating(self):
        packer = zlib.compressobj(9, zlib.DEFLATED, 31)
        body = packer.compress(b"\0" * int(self.query["bytes"])) + packer.flush()
        encoding = self.query.get("encoding", "gzip")
        self.answer(200, body, {"Content-Encoding": encoding, "Content-Type": "text/plain"})

    def serve_silence(self):
        time.sleep(30)

    def serve_gate(self):
        for _ in range(3000):
            if (folder / "open").exists():
                break
            time.sleep(0.01)
        self.serve_answer()

    def serve_token(self):
        form = dict(urllib.parse.parse_qsl(self.body.decode()))
        try:
            if self.levels[1] == "google":
                assert form["grant_type"] == "urn:ietf:params:oauth:grant-type:jwt-bearer"
                claims = verified_claims(form["assertion"])
                assert claims["aud"].endswith(self.path) and claims["scope"] == "mail"
                assert claims["iat"] - 60 < time.time() < claims["exp"] <= claims["iat"] + 3600
                assert claims["iss"] == "robot@example.test" and "@" in claims["sub"]
            else:
                assert self.levels[1] == "tenant"
                assert form == dict(grant_type="client_credentials", client_id="client", client_secret="s&cret", scope="mail")
        except Exception:
            reason = f"refused {form.get('client_secret', 'the assertion')}"
            return self.answer_json(400, {"error": "invalid_grant", "error_description": reason})
        self.answer_json(200, {"access_token": TOKEN, "expires_in": 3599})

    def serve_mail(self):
        if self.headers.get("Authorization") != "Bearer " + TOKEN:
            return self.answer_json(401, {"error": {"message": "the token is not valid"}})
        if self.levels[1] == "google":
            raw = json.loads(self.body)["raw"]
            assert "+" not in raw and "/" not in raw
            message = decode_base64url(raw)
        else:
            message = base64.b64decode(self.body, validate=True)
        (folder / "message.eml").write_bytes(message)
        if (folder / "slow").exists():
            time.sleep(1)
        self.answer(202, b"")


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, *arguments):
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(*arguments)


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_port, flush=True)
sys.stdin.read()
