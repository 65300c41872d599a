#!/usr/bin/env python3
"""A local stand-in for the studio's SMS gateway, for trying the SMS windows.

It answers the four form POSTs the program makes under /service.asmx/ and
writes one line per request to standard output (and --log FILE): the method
and every field as received, passwords masked. Nothing is sent anywhere.

    python3 tools/sms_test_gateway.py --port 8765 --user studio --password secret

then in Installation.ini:  [sms] GatewayAddress=http://127.0.0.1:8765  EnterpriseId=1
"""
import argparse
import datetime
import http.server
import sys
import urllib.parse

# The gateway sends the message and the words to check as UTF-8, the rest in GBK.
UTF8_FIELDS = {"Message", "Keywords"}
SECRET_FIELDS = {"Psw", "OldPsw", "NewPsw"}


def decode_form(body):
    fields = []
    for pair in body.split(b"&"):
        if not pair:
            continue
        name, _, value = pair.partition(b"=")
        name = urllib.parse.unquote_to_bytes(name.replace(b"+", b" ")).decode("ascii", "replace")
        raw = urllib.parse.unquote_to_bytes(value.replace(b"+", b" "))
        fields.append((name, raw.decode("utf-8" if name in UTF8_FIELDS else "gbk", "replace")))
    return fields


class Gateway:
    def __init__(self, args):
        self.user = args.user
        self.password = args.password
        self.forbidden = [w for w in args.forbid.split(",") if w]
        self.sent = 0
        self.total = args.balance
        self.log_file = open(args.log, "a", encoding="utf-8") if args.log else None

    def log(self, text):
        line = f"{datetime.datetime.now():%Y-%m-%d %H:%M:%S} {text}"
        print(line, flush=True)
        if self.log_file:
            self.log_file.write(line + "\n")
            self.log_file.flush()

    def signed_in(self, form):
        return form.get("Name") == self.user and form.get("Psw") == self.password

    def answer(self, method, form):
        if method == "SendMessageStr":
            if not self.signed_in(form):
                return "State:-3"
            phones = [p for p in form.get("Phone", "").split(",")]
            self.sent += len(phones)
            return f"State:1,Id:{self.sent},Phones:{len(phones)}"
        if method == "GetBalanceStr":
            if not self.signed_in(form):
                return "-3"
            return f",Balance:{self.total - self.sent},Sended:{self.sent},Totaled:{self.total}"
        if method == "CheckKeywordsStr":
            if not self.signed_in(form):
                return "-3"
            text = form.get("Keywords", "")
            return ",".join(w for w in self.forbidden if w.lower() in text)
        if method == "UpdatePswStr":
            if form.get("Name") != self.user or form.get("OldPsw") != self.password:
                return "0"
            self.password = form.get("NewPsw", "")
            return "1"
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8765)
    parser.add_argument("--user", default="studio", help="the account name the gateway accepts")
    parser.add_argument("--password", default="secret", help="the account password it accepts")
    parser.add_argument("--forbid", default="法轮,赌博", help="words CheckKeywordsStr refuses, comma separated")
    parser.add_argument("--balance", type=int, default=1000, help="messages the account holds")
    parser.add_argument("--log", help="also append the log to this file")
    args = parser.parse_args()
    gateway = Gateway(args)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            method = self.path.rsplit("/", 1)[-1]
            pairs = decode_form(body)
            form = dict(pairs)
            shown = " ".join(f"{k}={'***' if k in SECRET_FIELDS else v!r}" for k, v in pairs)
            gateway.log(f"{method} {shown}")
            reply = gateway.answer(method, form) if "/service.asmx/" in self.path else None
            if reply is None:
                self.send_error(404)
                return
            data = reply.encode("utf-8")
            gateway.log(f"  -> {reply!r}")
            self.send_response(200)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def log_message(self, *_):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    gateway.log(f"SMS test gateway on http://127.0.0.1:{args.port} (account {args.user})")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
