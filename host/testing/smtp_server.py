"""A mail server on loopback for the tests (aiosmtpd): plain, STARTTLS or implicit TLS, with a
login of one user; each accepted mail is stored as N.eml beside N.json (envelope and login).
A recipient whose local part is "abgelehnt" is refused with 550."""
import argparse
import asyncio
import json
import os
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument("--port", type=int, required=True)
p.add_argument("--mode", choices=["plain", "starttls", "implicit"], required=True)
p.add_argument("--cert")
p.add_argument("--key")
p.add_argument("--user", required=True)
p.add_argument("--password", required=True)
p.add_argument("--out", required=True)
a = p.parse_args()

count = 0
lock = threading.Lock()


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@")[0] == "abgelehnt":
            return "550 5.1.1 recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        global count
        with lock:
            count += 1
            n = count
        base = os.path.join(a.out, str(n))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                       "authenticated": bool(session.authenticated)}, f)
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    if (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == a.user
            and auth_data.password.decode() == a.password):
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


context = None
if a.mode != "plain":
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(a.cert, a.key)

kwargs = dict(authenticator=authenticator, auth_required=True, decode_data=False)
if a.mode == "plain":
    controller = Controller(Handler(), hostname="127.0.0.1", port=a.port,
                            auth_require_tls=False, **kwargs)
elif a.mode == "starttls":
    controller = Controller(Handler(), hostname="127.0.0.1", port=a.port, tls_context=context,
                            require_starttls=True, **kwargs)
else:
    controller = Controller(Handler(), hostname="127.0.0.1", port=a.port, ssl_context=context,
                            auth_require_tls=False, **kwargs)
controller.start()
print("READY", flush=True)
try:
    threading.Event().wait()
finally:
    controller.stop()
