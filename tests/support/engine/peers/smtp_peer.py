"""A mail server on 127.0.0.1 for the tests; SMTPPeer.h tells how it behaves.

Arguments: its folder, its mode and a certificate. Prints its port, then serves until its input ends.
"""

import asyncio
import hmac
import logging
import pathlib
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult

folder, mode = pathlib.Path(sys.argv[1]), sys.argv[2]
USER, PASSWORD = b"ann", "pässword".encode()


def log(*words):
    with open(folder / "log", "a") as file:
        print(*words, file=file)


def verdict(mechanism, accepted):
    log("AUTH", mechanism, "accepted" if accepted else "refused")
    return AuthResult(success=accepted, handled=False)


def authenticator(server, session, envelope, mechanism, credentials):
    return verdict(mechanism, (credentials.login, credentials.password) == (USER, PASSWORD))


class Handler:
    messages = 0

    async def auth_CRAM__MD5(self, server, arguments):
        challenge = b"<1.2@peer.test>"
        answer = await server.challenge_auth(challenge)
        return verdict("CRAM-MD5", answer == USER + b" " + hmac.new(PASSWORD, challenge, "md5").hexdigest().encode())

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.startswith("nobody@"):
            return "550 No such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(address.startswith("hangup@") for address in envelope.rcpt_tos):
            server.transport.abort()
            return "451 Gone"
        self.messages += 1
        (folder / f"{self.messages}.eml").write_bytes(envelope.original_content)
        log("DATA", "secure" if server.transport.get_extra_info("ssl_object") else "clear")
        if mode == "slow":
            await asyncio.sleep(1)
        for _ in range(3000 if mode == "gated" else 0):
            if (folder / "open").exists():
                break
            await asyncio.sleep(0.01)
        return "250 OK"


class Server(SMTP):
    async def smtp_HELO(self, host):
        log("HELO")
        await super().smtp_HELO(host)

    async def smtp_EHLO(self, host):
        log("EHLO")
        await (self.push("504 Not implemented") if mode == "old" else super().smtp_EHLO(host))

    async def smtp_MAIL(self, argument):
        log("MAIL", argument)
        await super().smtp_MAIL(argument)

    async def smtp_RCPT(self, argument):
        log("RCPT", argument)
        await super().smtp_RCPT(argument)


async def talk_without_end(reader, writer):
    """Greets with "220-" lines as fast as they go, or answers the first command with a "250-" line every 50 ms."""
    try:
        if mode == "flood":
            line = b"220-" + b"x" * 1000 + b"\r\n"
            while True:
                writer.write(line * 64)
                await writer.drain()
        writer.write(b"220 peer.test\r\n")
        log((await reader.readline()).decode().split()[0])
        while True:
            writer.write(b"250-more\r\n")
            await writer.drain()
            await asyncio.sleep(0.05)
    except (ConnectionError, OSError):
        writer.close()


async def main():
    if mode in ("flood", "drip"):
        server = await asyncio.start_server(talk_without_end, "127.0.0.1", 0)
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.get_running_loop().run_in_executor(None, sys.stdin.read)
        return
    context = None
    if mode in ("starttls", "tls"):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3])
    handler = Handler()
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: Server(
            handler,
            hostname="peer.test",
            tls_context=context if mode == "starttls" else None,
            authenticator=authenticator,
            auth_require_tls=False,
            auth_required=mode == "private",
        ),
        "127.0.0.1",
        0,
        ssl=context if mode == "tls" else None,
    )
    print(server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)


logging.disable()
warnings.simplefilter("ignore")
asyncio.run(main())
