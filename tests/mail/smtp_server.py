#!/usr/bin/python3
"""Loopback SMTP server for the mail tests.

Listens on 127.0.0.1 on a port chosen by the system, prints "PORT <n>" and serves until its
standard input closes or its lifetime ends, whichever comes first, so it never outlives the
test that started it. Everything it sees is written to --dir:

  events.jsonl   one JSON object per line: ehlo, starttls, auth, rcpt, data (with tls flags)
  msg-N.eml      each message as received
  msg-N.json     the same message decoded by Python's email package: envelope, headers,
                 body lines, attachments (base64)

Modes: starttls (STARTTLS offered, AUTH only after it), implicit (TLS from the first byte),
plain (no TLS at all, AUTH in the clear), silent (accepts connections and never answers),
closed (prints a port that nothing listens on, then exits).

The accepted login comes from the environment (SMTP_TEST_USER, SMTP_TEST_PASSWORD) and is
never written anywhere. Recipients whose local part is "rifiutato" are refused with 550.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def is_tls(server):
    if server._tls_protocol is not None:
        return True
    transport = server.transport
    return transport is not None and transport.get_extra_info("sslcontext") is not None


def mailboxes(header):
    if header is None:
        return []
    return [{"name": a.display_name, "address": a.addr_spec} for a in header.addresses]


class Recorder:
    def __init__(self, out, user, password):
        self.out = out
        self.user = user.encode()
        self.password = password.encode()
        self.count = 0

    def event(self, **fields):
        with open(os.path.join(self.out, "events.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(fields) + "\n")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        self.event(ev="ehlo", tls=is_tls(server))
        return responses

    def handle_STARTTLS(self, server, session, envelope):
        self.event(ev="starttls")
        return True

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == self.user and auth_data.password == self.password
        self.event(ev="auth", mechanism=mechanism, login=auth_data.login.decode("utf-8", "replace"),
                   tls=is_tls(server), ok=ok)
        return AuthResult(success=ok, handled=False)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        refused = address.split("@")[0] == "rifiutato"
        self.event(ev="rcpt", address=address, refused=refused)
        if refused:
            return "550 5.1.1 Destinatario sconosciuto"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        raw = envelope.original_content or envelope.content
        base = os.path.join(self.out, "msg-%d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": is_tls(server),
            "authenticated": bool(session.authenticated),
            "from": mailboxes(msg["From"]),
            "to": mailboxes(msg["To"]),
            "subject": str(msg["Subject"]),
            "date": str(msg["Date"]) if msg["Date"] is not None else None,
            "date_valid": msg["Date"] is not None and msg["Date"].datetime is not None,
            "message_id": msg["Message-ID"],
            "mime_version": msg["MIME-Version"],
            "content_type": msg.get_content_type(),
            "body_type": body.get_content_type() if body else None,
            "body_charset": body.get_content_charset() if body else None,
            "body_lines": body.get_content().splitlines() if body else None,
            "attachments": [
                {
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "data": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
                }
                for part in msg.iter_attachments()
            ],
        }
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        self.event(ev="data", tls=is_tls(server))
        return "250 OK"


def tls_context(args):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    return context


async def silent_client(reader, writer):
    try:
        while await reader.read(1024):
            pass
    finally:
        writer.close()


async def serve(args):
    loop = asyncio.get_running_loop()
    stop = asyncio.Event()
    try:
        loop.add_reader(sys.stdin.fileno(), lambda: (sys.stdin.buffer.read1(4096) or stop.set()))
    except OSError:
        pass  # input is not a pipe (a file, /dev/null): the lifetime alone bounds the server
    loop.call_later(args.lifetime, stop.set)

    if args.mode == "silent":
        server = await asyncio.start_server(silent_client, "127.0.0.1", 0)
    else:
        recorder = Recorder(args.dir, os.environ.get("SMTP_TEST_USER", ""),
                            os.environ.get("SMTP_TEST_PASSWORD", ""))
        context = tls_context(args) if args.mode in ("starttls", "implicit") else None
        options = {
            "hostname": "smtp.test",
            "authenticator": recorder.authenticate,
            "auth_require_tls": args.mode == "starttls",
            "loop": loop,
        }
        if args.mode == "starttls":
            options["tls_context"] = context
        server = await loop.create_server(lambda: SMTP(recorder, **options), "127.0.0.1", 0,
                                          ssl=context if args.mode == "implicit" else None)
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)
    await stop.wait()
    server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--mode", choices=["starttls", "implicit", "plain", "silent", "closed"],
                        default="starttls")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    if args.mode == "closed":
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        print("PORT %d" % port, flush=True)
        return
    asyncio.run(serve(args))


if __name__ == "__main__":
    main()
