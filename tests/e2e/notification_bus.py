"""A private session bus with the recording desktop notification service
(tests/servers/notification_service.py) for the tests that show notifications."""
import json
import os
import subprocess
import threading

from harness import SOURCE_DIR, fail


class PrivateBus:
    """A dbus-daemon of its own; `address` goes into DBUS_SESSION_BUS_ADDRESS."""

    def __init__(self):
        self.proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                     stdout=subprocess.PIPE, text=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            fail("the private session bus did not start")
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)


class NotificationService:
    """The recording service on `bus`; `seen` holds every call it recorded, in order."""

    def __init__(self, bus, *args):
        self.proc = subprocess.Popen(["/usr/bin/python3", os.path.join(SOURCE_DIR, "tests/servers/notification_service.py"),
                                      *args], stdout=subprocess.PIPE, text=True, env=bus.env)
        if self.proc.stdout.readline().strip() != "ready":
            fail("the notification service did not start")
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.seen.append(json.loads(line))

    def calls(self, name):
        return [c for c in list(self.seen) if c["call"] == name]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
