"""Reads a stored mail with Python's email package and prints what the tests compare, as JSON:
the headers From, To, Subject, whether Date and Message-ID are there, the text, and each
attachment's file name, transfer encoding and decoded content (in hexadecimal)."""
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    m = email.message_from_binary_file(f, policy=email.policy.default)
out = {"from": str(m["From"]), "to": str(m["To"]), "subject": str(m["Subject"]),
       "date": m["Date"] is not None and m["Date"].datetime is not None,
       "message_id": str(m["Message-ID"] or ""), "text": "", "attachments": [],
       "crlf": b"\r\n" in open(sys.argv[1], "rb").read(200)}
for part in m.walk():
    if part.is_multipart():
        continue
    if part.get_filename():
        out["attachments"].append({"name": part.get_filename(),
                                   "encoding": part["Content-Transfer-Encoding"],
                                   "content_hex": part.get_payload(decode=True).hex()})
    elif part.get_content_type() == "text/plain":
        out["text"] = part.get_content()
print(json.dumps(out))
