#!/usr/bin/env python3
"""A small calendar server for the sync tests, whose answers a test can bend.

One calendar at /cal/ with the events in memory: PROPFIND (Depth 1) lists them with their
ETags, REPORT calendar-multiget gives them, PUT and DELETE honour If-Match and If-None-Match.
sync-collection is refused (403), so clients list by ETags. Any user and password pass; every
request is logged with whether it carried credentials.

Started as `calendarserver.py HOST`: listens on HOST at a free port and prints "port N" once it
takes connections. Stopped by its PID.

Control, without credentials:
  POST /_bend   a JSON object whose keys replace the current bends (see BENDS)
  GET  /_log    the requests so far, as JSON [{"method", "path", "authorization"}]
  PUT  /_event/NAME   stores an event as a phone would (no conditions)
  GET  /_events       the events as JSON {path: data}
  POST /_events       stores many events at once: a JSON object {NAME: data}
  DELETE /_events     deletes every event, as another client would
"""

import hashlib
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote
from xml.etree import ElementTree

CALENDAR = "/cal/"
BENDS = {
    "hrefPrefix": "",      # written before every listed href, e.g. "http://127.0.0.1:80"
    "noEtag": [],          # paths listed with getetag in a 404 propstat
    "multiget404": [],     # paths the multiget answers 404 for
    "emptyListing": False,  # the listing names no event
    "redirect": "",        # every calendar request answered 307 to this origin
    "hugeListing": 0,      # bytes of padding in the listing
    "hangPut": False,      # PUT never answers
}

events = {}  # path -> (etag, data)
bends = dict(BENDS)
log = []
lock = threading.Lock()


def etag_of(data):
    return '"%s"' % hashlib.sha1(data).hexdigest()[:16]


def response(href, props, status="200 OK"):
    return ("<d:response><d:href>%s</d:href><d:propstat><d:prop>%s</d:prop>"
            "<d:status>HTTP/1.1 %s</d:status></d:propstat></d:response>" % (href, props, status))


def multistatus(parts):
    return ('<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:" '
            'xmlns:c="urn:ietf:params:xml:ns:caldav">%s</d:multistatus>' % "".join(parts)).encode()


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\r", "&#13;")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def body(self):
        return self.rfile.read(int(self.headers.get("Content-Length") or 0))

    def control(self):
        if self.path == "/_bend":
            bends.update(json.loads(self.body()))
            self.answer(204)
        elif self.path == "/_log":
            self.answer(200, json.dumps(log).encode())
        elif self.path == "/_events" and self.command == "POST":
            for name, data in json.loads(self.body()).items():
                events[CALENDAR + name] = (etag_of(data.encode()), data.encode())
            self.answer(204)
        elif self.path == "/_events" and self.command == "DELETE":
            events.clear()
            self.answer(204)
        elif self.path == "/_events":
            self.answer(200, json.dumps({p: d.decode() for p, (e, d) in events.items()}).encode())
        elif self.path.startswith("/_event/"):
            data = self.body()
            events[CALENDAR + self.path[len("/_event/"):]] = (etag_of(data), data)
            self.answer(201)
        else:
            self.answer(404)

    def handle_one(self):
        if self.path.startswith("/_"):
            with lock:
                self.control()
            return
        with lock:
            log.append({"method": self.command, "path": self.path,
                        "authorization": "Authorization" in self.headers})
            redirect = bends["redirect"]
        if redirect:
            self.body()
            self.answer(307, headers=[("Location", redirect + self.path)])
            return
        if self.command == "PUT" and bends["hangPut"]:
            time.sleep(3600)
            return
        with lock:
            getattr(self, "do_" + self.command.lower(), lambda: self.answer(405))()

    def do_propfind(self):
        self.body()
        path = unquote(self.path)
        if path.rstrip("/") + "/" != CALENDAR:
            self.answer(404)
            return
        parts = [response(CALENDAR, "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>"
                          "<d:displayname>Cal</d:displayname>")]
        if self.headers.get("Depth") == "1" and not bends["emptyListing"]:
            for href, (etag, _) in sorted(events.items()):
                listed = bends["hrefPrefix"] + href
                if href in bends["noEtag"]:
                    parts.append(response(listed, "<d:resourcetype/>").replace(
                        "</d:response>", "<d:propstat><d:prop><d:getetag/></d:prop>"
                        "<d:status>HTTP/1.1 404 Not Found</d:status></d:propstat></d:response>"))
                else:
                    parts.append(response(listed, "<d:getetag>%s</d:getetag><d:resourcetype/>" % escape(etag)))
        if bends["hugeListing"]:
            parts.append("<!--" + "x" * bends["hugeListing"] + "-->")
        self.answer(207, multistatus(parts), [("Content-Type", "application/xml; charset=utf-8")])

    def do_report(self):
        request = ElementTree.fromstring(self.body())
        if request.tag != "{urn:ietf:params:xml:ns:caldav}calendar-multiget":
            self.answer(403)
            return
        parts = []
        for element in request.iter("{DAV:}href"):
            path = unquote(element.text)
            if path in events and path not in bends["multiget404"]:
                etag, data = events[path]
                parts.append(response(bends["hrefPrefix"] + path, "<d:getetag>%s</d:getetag><c:calendar-data>%s"
                                      "</c:calendar-data>" % (escape(etag), escape(data.decode()))))
            else:
                parts.append("<d:response><d:href>%s</d:href><d:status>HTTP/1.1 404 Not Found</d:status>"
                             "</d:response>" % (bends["hrefPrefix"] + path))
        self.answer(207, multistatus(parts), [("Content-Type", "application/xml; charset=utf-8")])

    def conditions_hold(self, path):
        match, none_match = self.headers.get("If-Match"), self.headers.get("If-None-Match")
        if match is not None and (path not in events or events[path][0] != match):
            return False
        return not (none_match == "*" and path in events)

    def do_put(self):
        data = self.body()
        path = unquote(self.path)
        if not self.conditions_hold(path):
            self.answer(412)
            return
        created = path not in events
        events[path] = (etag_of(data), data)
        self.answer(201 if created else 204, headers=[("ETag", events[path][0])])

    def do_delete(self):
        path = unquote(self.path)
        if path not in events:
            self.answer(404)
        elif not self.conditions_hold(path):
            self.answer(412)
        else:
            del events[path]
            self.answer(204)

    def do_get(self):
        path = unquote(self.path)
        if path not in events:
            self.answer(404)
            return
        etag, data = events[path]
        self.answer(200, data, [("ETag", etag), ("Content-Type", "text/calendar")])

    do_GET = do_POST = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = handle_one


def main():
    server = ThreadingHTTPServer((sys.argv[1], 0), Handler)
    server.daemon_threads = True
    print("port", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
