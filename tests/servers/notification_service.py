#!/usr/bin/python3
"""A recording desktop notification service for the end-to-end tests: owns
org.freedesktop.Notifications on the session bus (DBUS_SESSION_BUS_ADDRESS)
and prints one JSON line per call on standard output:
  {"call": "Notify", "app_name", "summary", "body", "body_length", "id", "sender"}
  {"call": "GetCapabilities", "sender"}
  {"call": "CloseNotification", "id"}
A body longer than 4096 characters is recorded cut to that length
(body_length is the full length), so a flood of large bodies cannot fill the
test's own memory. It prints "ready" once it owns the name.

--capabilities CAPS   the comma-separated capabilities it advertises
                      (default "body,actions": a server that shows plain text)
--notify-delay SECS   answers every Notify only after SECS seconds (a slow
                      or stalled service)

Runs on Debian's own Python (python3-dbus, python3-gi), whatever Python runs
the test."""
import argparse
import json
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
RECORDED_BODY = 4096


def record(**fields):
    print(json.dumps(fields), flush=True)


class Notifications(dbus.service.Object):
    def __init__(self, bus, capabilities, notify_delay):
        super().__init__(bus, PATH)
        self.next_id = 1
        self.capabilities = capabilities
        self.notify_delay = notify_delay

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, sender=None,
               reply=None, error=None):
        nid = int(replaces_id) or self.next_id
        self.next_id += 1
        record(call="Notify", app_name=str(app_name), summary=str(summary), body=str(body)[:RECORDED_BODY],
               body_length=len(body), id=nid, sender=str(sender))
        if self.notify_delay > 0:
            GLib.timeout_add(int(self.notify_delay * 1000), lambda: reply(dbus.UInt32(nid)) and False)
        else:
            reply(dbus.UInt32(nid))

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        record(call="CloseNotification", id=int(nid))
        self.NotificationClosed(nid, 3)

    @dbus.service.method(NAME, in_signature="", out_signature="as", sender_keyword="sender")
    def GetCapabilities(self, sender=None):
        record(call="GetCapabilities", sender=str(sender))
        return dbus.Array(self.capabilities, signature="s")

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("orvane-test-notifications", "orvane", "1", "1.2")

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, nid, action):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--capabilities", default="body,actions")
    parser.add_argument("--notify-delay", type=float, default=0)
    args = parser.parse_args()
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    service = Notifications(bus, [c for c in args.capabilities.split(",") if c], args.notify_delay)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del name, service


if __name__ == "__main__":
    sys.exit(main())
