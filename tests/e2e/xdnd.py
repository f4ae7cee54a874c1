"""A file drag from another X client, speaking the XDND protocol (version 5)
directly through Xlib: it offers `text/uri-list`, answers the target's data
request, and reports the target's status and finish messages. Enough to drive
a GTK drop target the way a file manager would."""
import ctypes
import ctypes.util
import time

_x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XCreateSimpleWindow.restype = ctypes.c_ulong
_x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XPending.argtypes = [ctypes.c_void_p]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                               ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
_x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE = 33
SELECTION_REQUEST = 30
SELECTION_NOTIFY = 31
PROP_MODE_REPLACE = 0


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage), ("xselectionrequest", _SelectionRequest),
                ("xselection", _Selection), ("pad", ctypes.c_long * 24)]


class FileDrag:
    """One drag of `uris` (a list of file:// addresses) onto the X window `target`."""

    def __init__(self, target, uris):
        self.d = _x.XOpenDisplay(None)
        if not self.d:
            raise RuntimeError("cannot open the X display")
        self.target = int(target)
        self.data = "".join(u + "\r\n" for u in uris).encode()
        self.source = _x.XCreateSimpleWindow(self.d, _x.XDefaultRootWindow(self.d), 0, 0, 1, 1, 0, 0, 0)
        atom = lambda name: _x.XInternAtom(self.d, name.encode(), 0)
        self.a = {n: atom(n) for n in ["XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                                       "XdndFinished", "XdndSelection", "XdndActionCopy", "text/uri-list"]}
        _x.XSetSelectionOwner(self.d, self.a["XdndSelection"], self.source, 0)
        self.statuses = []   # (accepted, action) per XdndStatus
        self.finished = None  # (accepted, action) of XdndFinished
        self.data_requests = 0

    def _send(self, kind, l1=0, l2=0, l3=0, l4=0):
        ev = _Event()
        ev.xclient.type = CLIENT_MESSAGE
        ev.xclient.window = self.target
        ev.xclient.message_type = self.a[kind]
        ev.xclient.format = 32
        ev.xclient.data[0] = self.source
        ev.xclient.data[1] = l1
        ev.xclient.data[2] = l2
        ev.xclient.data[3] = l3
        ev.xclient.data[4] = l4
        _x.XSendEvent(self.d, self.target, 0, 0, ctypes.byref(ev))
        _x.XFlush(self.d)

    def pump(self, seconds):
        """Answers data requests and collects the target's messages for `seconds`."""
        end = time.monotonic() + seconds
        ev = _Event()
        while time.monotonic() < end:
            if not _x.XPending(self.d):
                time.sleep(0.02)
                continue
            _x.XNextEvent(self.d, ctypes.byref(ev))
            if ev.type == CLIENT_MESSAGE:
                kind = ev.xclient.message_type
                flags, action = ev.xclient.data[1], ev.xclient.data[4]
                if kind == self.a["XdndStatus"]:
                    self.statuses.append((bool(flags & 1), action))
                elif kind == self.a["XdndFinished"]:
                    self.finished = (bool(flags & 1), ev.xclient.data[2])
            elif ev.type == SELECTION_REQUEST:
                req = ev.xselectionrequest
                self.data_requests += 1
                reply = _Event()
                reply.xselection.type = SELECTION_NOTIFY
                reply.xselection.requestor = req.requestor
                reply.xselection.selection = req.selection
                reply.xselection.target = req.target
                reply.xselection.time = req.time
                reply.xselection.property = 0
                if req.target == self.a["text/uri-list"]:
                    _x.XChangeProperty(self.d, req.requestor, req.property, req.target, 8, PROP_MODE_REPLACE,
                                       self.data, len(self.data))
                    reply.xselection.property = req.property
                _x.XSendEvent(self.d, req.requestor, 0, 0, ctypes.byref(reply))
                _x.XFlush(self.d)

    def enter(self):
        self._send("XdndEnter", 5 << 24, self.a["text/uri-list"])

    def position(self, root_x, root_y):
        self._send("XdndPosition", 0, (root_x << 16) | root_y, 0, self.a["XdndActionCopy"])

    def leave(self):
        self._send("XdndLeave")

    def drop(self):
        self._send("XdndDrop", 0, 0)

    def close(self):
        _x.XDestroyWindow(self.d, self.source)
        _x.XCloseDisplay(self.d)
