#!/usr/bin/python3
"""A stand-in for a SOAP web service, for tests: a few lines of http.server on loopback.

    soap_fake.py FOLDER PORT [CERT KEY]

Every request is appended to FOLDER/requests.jsonl as one JSON object (method, path, soapaction,
content_type, body) before it is answered. How it is answered comes from FOLDER/script.json, read
anew for every request, so a test changes the answers without restarting the server. The script
maps a rule name to a rule; a POST takes the rule whose name the request's action (the SOAPAction
header, or the action parameter of a SOAP 1.2 content type) ends with, a GET the rule "GET", and
anything else the rule "default". A rule holds:

    status     the HTTP status (200)
    file       the body: a file in FOLDER, sent as it is
    text       the body as text (UTF-8)
    delay      seconds to wait before the answer
    redirect   a Location for a 302 answer
    truncate   send only the first half of the body, announce all of it, then close
    stream     send this many bytes (an element full of "x") with their Content-Length
    type       the Content-Type ("text/xml; charset=utf-8")

With CERT and KEY it speaks HTTPS. It ends on SIGTERM.
"""
import json
import os
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

FOLDER = sys.argv[1]
PORT = int(sys.argv[2])


def script():
    try:
        with open(os.path.join(FOLDER, 'script.json'), encoding='utf-8') as f:
            return json.load(f)
    except FileNotFoundError:
        return {}


def record(entry):
    with open(os.path.join(FOLDER, 'requests.jsonl'), 'a', encoding='utf-8') as f:
        f.write(json.dumps(entry) + '\n')


class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, fmt, *args):
        sys.stderr.write('soap_fake: ' + (fmt % args) + '\n')

    def action(self):
        action = self.headers.get('SOAPAction')
        if action is None:
            for part in (self.headers.get('Content-Type') or '').split(';'):
                part = part.strip()
                if part.startswith('action='):
                    action = part[len('action='):]
        return (action or '').strip('"')

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        action = self.action()
        record({'method': 'POST', 'path': self.path, 'soapaction': self.headers.get('SOAPAction'),
                'content_type': self.headers.get('Content-Type'),
                'body': body.decode('utf-8', 'replace')})
        rules = script()
        rule = next((r for name, r in rules.items() if name not in ('GET', 'default') and
                     action.endswith(name)), rules.get('default', {'status': 404}))
        self.answer(rule)

    def do_GET(self):
        record({'method': 'GET', 'path': self.path, 'soapaction': None,
                'content_type': None, 'body': ''})
        rules = script()
        self.answer(rules.get('GET', rules.get('default', {'status': 404})))

    def answer(self, rule):
        time.sleep(rule.get('delay', 0))
        if 'redirect' in rule:
            self.send_response(302)
            self.send_header('Location', rule['redirect'])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        status = rule.get('status', 200)
        kind = rule.get('type', 'text/xml; charset=utf-8')
        if 'stream' in rule:
            size = int(rule['stream'])
            head = b'<?xml version="1.0"?><Envelope><Body><x>'
            self.send_response(status)
            self.send_header('Content-Type', kind)
            self.send_header('Content-Length', str(size))
            self.end_headers()
            try:
                self.wfile.write(head)
                left = size - len(head)
                block = b'x' * (1 << 20)
                while left > 0:
                    self.wfile.write(block[:min(left, len(block))])
                    left -= len(block)
            except OSError:
                pass
            self.close_connection = True
            return
        if 'file' in rule:
            with open(os.path.join(FOLDER, rule['file']), 'rb') as f:
                body = f.read()
        else:
            body = rule.get('text', '').encode('utf-8')
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        try:
            if rule.get('truncate'):
                self.wfile.write(body[:len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
            else:
                self.wfile.write(body)
        except OSError:
            self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(('127.0.0.1', PORT), Handler)
if len(sys.argv) > 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
