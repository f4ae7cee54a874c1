"""The floors of the source tree, checked on every #include.

Each top-level source folder is a floor. A file may include headers of its own
floor and of the floors the table below allows, nothing else; the run lists
every other include with its file and line. It also keeps GTK and WebKit in
the files named for them: a .cpp that includes a GTK, GDK, GLib or WebKit
header is named *_gtk.cpp or *_webkit.cpp (or is a web process module under
webext/), and a header that includes one is included only by such files.
Windows headers stay the same way in *_win.cpp files, and a platform
difference is a pair of files behind one header: no file but those named for
a platform (*_linux.cpp, *_win.cpp, *_gtk.cpp, *_webkit.cpp, and the tests
of the Windows files, *_win_test.cpp) tests which platform it is compiled for.
Names follow the floors too: a file opens the namespace of its own floor
(`orvane::<floor>`, or on the ground its topic's subject namespace, plain
`orvane` only in the vocabulary headers every floor speaks),
and another floor's only to declare a name of a floor it may include.
Generated headers (`*.h.in`) belong to the floor of their folder. In
engine/, the WebKitGTK side keeps to engine/webkit/ and one namespace, and
the interfaces and the decisions every engine shares do not include it.

The tests stand on the same floors. A unit test in tests/<floor>/ sits on
that floor: it includes that floor, the floors below and the test support of
those floors, and opens its floor's namespace only. The test support in
tests/testing/<floor>/ sits on that floor (tests/testing/ itself on the
ground) and opens its floor's namespace or `orvane::testing`. A program that
is no unit test (a fuzz target, a benchmark, a probe or another test program
under tests/) sits on the lowest floor that holds everything it includes,
its own headers' floors among them; the run lists a program whose includes
fit no floor. Only display tests (`*_display_test.cpp`) include GTK or WebKit.
"""
import os
import re
import sys
import unittest

ROOT = os.environ.get("ORVANE_SOURCE_DIR") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Floor -> the floors it may include besides itself, from the ground up.
ALLOWED = {
    "support": set(),
    "platform": {"support"},
    "config": {"platform", "support"},
    "engine": {"config", "platform", "support"},
    "bridge": {"engine", "config", "platform", "support"},
    "host": {"bridge", "engine", "config", "platform", "support"},
    "families": {"host", "bridge", "engine", "config", "platform", "support"},
    "app": {"families", "host", "bridge", "engine", "config", "platform", "support"},
    "shell": {"app", "families", "host", "bridge", "engine", "config", "platform", "support"},
    "updater": {"app", "families", "host", "bridge", "engine", "config", "platform", "support"},
    "program": {"shell", "updater", "app", "families", "host", "bridge", "engine", "config", "platform", "support"},
    "tools": {"support"},
}

LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
NAMESPACE_OPEN = re.compile(r"^\s*namespace\s+(orvane(?:::\w+)*)\s*\{")
DESKTOP_INCLUDE = re.compile(r"^\s*#\s*include\s+<(gtk|gdk|glib|gio|webkit2|JavaScriptCore|jsc)[/-]")
WINDOWS_INCLUDE = re.compile(
    r"^\s*#\s*include\s+<(windows|winhttp|winbase|winreg|winuser|winerror|shlobj|shobjidl|shellapi|shlwapi|"
    r"knownfolders|bcrypt|ntstatus|commctrl|objbase|combaseapi|wincrypt|winsock2|ws2tcpip|processthreadsapi|"
    r"io|direct|process)\.h>", re.IGNORECASE)
PLATFORM_TEST = re.compile(
    r"^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__MINGW32__|__MINGW64__|_MSC_VER|__linux__|__unix__|__APPLE__)\b")
PLATFORM_SUFFIXES = ("_linux.cpp", "_win.cpp", "_gtk.cpp", "_webkit.cpp", "_win_test.cpp")
# The files that may include Windows headers: the Windows files and their tests.
WINDOWS_SUFFIXES = ("_win.cpp", "_win_test.cpp")


# The ground's vocabulary every floor speaks, the only files there in plain
# `orvane`: the error values and results.
GROUND_VOCABULARY = {"support/result.h"}

SOURCE_SUFFIXES = (".h", ".cpp", ".h.in")
# The engine's WebKitGTK side and the one namespace it opens.
WEBKIT_SIDE = "engine/webkit/"
WEBKIT_NAMESPACE = "orvane::engine::webkit"
# Folders of programs that sit on the floor of what they include.
PROGRAM_FOLDERS = ("fuzz", "bench", "tests/probes", "tests/keyholder", "tests/recorder", "tests/insecure_updater")
# The floor a program folder may reach at most.
PROGRAM_CEILING = {"fuzz": "program", "bench": "program"}


def walk(top):
    for folder, dirs, names in os.walk(os.path.join(ROOT, top)):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, ROOT).replace(os.sep, "/"), path


def source_files():
    for floor in sorted(ALLOWED):
        for rel, path in walk(floor):
            yield floor, rel, path


def test_floor_of(rel):
    """The floor of a unit test or test support file by its folder, or None."""
    parts = rel.split("/")
    if parts[0] != "tests" or len(parts) < 3:
        return None
    if parts[1] == "testing":
        return parts[2] if len(parts) > 3 and parts[2] in ALLOWED else "support"
    return parts[1] if parts[1] in ALLOWED else None


def test_files():
    """(floor, rel, path) of every unit test and test support file."""
    for rel, path in walk("tests"):
        floor = test_floor_of(rel)
        if floor is not None:
            yield floor, rel, path


def program_files():
    """(rel, path) of the programs and their own headers in fuzz/, bench/ and tests/."""
    for top in PROGRAM_FOLDERS:
        for rel, path in walk(top):
            yield rel, path


def floors_covering(needed):
    """The floors that may include every floor of `needed`, lowest first."""
    order = sorted(ALLOWED, key=lambda f: len(ALLOWED[f]))
    return [f for f in order if needed <= ALLOWED[f] | {f}]


def program_floors():
    """rel -> (floor or None, the floors it reaches) of every program file."""
    files = dict(program_files())
    reached, memo = {}, {}

    def reach(rel, trail=()):
        if rel in memo:
            return memo[rel]
        needed = set()
        for line in lines_of(files[rel]):
            m = LOCAL_INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            top = target.split("/")[0]
            if top in ALLOWED:
                needed.add(top)
            elif target in files and target not in trail:
                needed |= reach(target, trail + (rel,))
            elif test_floor_of(target):
                needed.add(test_floor_of(target))
        memo[rel] = needed
        return needed

    for rel in files:
        needed = reach(rel)
        fits = floors_covering(needed)
        reached[rel] = (fits[0] if fits else None, needed)
    return reached


def lines_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().split("\n")


def is_desktop_file(rel):
    name = os.path.basename(rel)
    return name.endswith(("_gtk.cpp", "_webkit.cpp")) or "/webext/" in rel


def headers_outside_their_files(files, pattern, named_for_them, what, names):
    """Files that include `what` (a system header `pattern` matches) but are not
    `named_for_them`, directly or through a header of ours that includes one."""
    headers, wrong = set(), []
    for _, rel, path in files:
        uses = any(pattern.match(line) for line in lines_of(path))
        if uses and rel.endswith(".h"):
            headers.add(rel)
        elif uses and not named_for_them(rel):
            wrong.append(f"{rel}: includes {what} but is not named {names}")
    for _, rel, path in files:
        if named_for_them(rel) or rel in headers:
            continue
        for number, line in enumerate(lines_of(path), 1):
            m = LOCAL_INCLUDE.match(line)
            if m and m.group(1) in headers:
                wrong.append(f"{rel}:{number}: includes {m.group(1)}, which includes {what}")
    return wrong


def include_floor(target):
    """The floor an include names: a floor's header, a test support header, or None."""
    top = target.split("/")[0]
    if top in ALLOWED:
        return top
    return test_floor_of(target) if target.startswith("tests/testing/") else None


def wrong_includes(files):
    wrong = []
    for floor, rel, path in files:
        for number, line in enumerate(lines_of(path), 1):
            m = LOCAL_INCLUDE.match(line)
            if not m:
                continue
            target = include_floor(m.group(1))
            if target is None or target == floor:
                continue
            if target not in ALLOWED[floor]:
                wrong.append(f"{rel}:{number}: {floor}/ may not include {m.group(1)}")
    return wrong


class LayersTest(unittest.TestCase):
    def test_no_include_reaches_a_floor_that_is_not_allowed(self):
        wrong = wrong_includes(source_files())
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_no_test_includes_a_floor_above_its_own(self):
        wrong = wrong_includes(test_files())
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_each_program_fits_a_floor(self):
        wrong = []
        for rel, (floor, needed) in sorted(program_floors().items()):
            ceiling = PROGRAM_CEILING.get(rel.split("/")[0])
            if floor is None:
                wrong.append(f"{rel}: includes {', '.join(sorted(needed))}, which no floor may hold together")
            elif ceiling and floor != ceiling and floor not in ALLOWED[ceiling]:
                wrong.append(f"{rel}: sits on {floor}/, above {ceiling}/")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_each_test_names_its_floors_namespace(self):
        wrong = []
        for floor, rel, path in test_files():
            support = rel.startswith("tests/testing/")
            for number, line in enumerate(lines_of(path), 1):
                m = NAMESPACE_OPEN.match(line)
                if not m:
                    continue
                parts = m.group(1).split("::")
                named = parts[1] if len(parts) > 1 else None
                if support and named == "testing":
                    continue
                if floor == "support":
                    ok = named not in ALLOWED or named == "support"
                else:
                    ok = named == floor
                if not ok:
                    wrong.append(f"{rel}:{number}: a test on {floor}/ opens namespace {m.group(1)}")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_each_floor_names_its_own_namespace(self):
        wrong = []
        for floor, rel, path in source_files():
            for number, line in enumerate(lines_of(path), 1):
                m = NAMESPACE_OPEN.match(line)
                if not m:
                    continue
                parts = m.group(1).split("::")
                named = parts[1] if len(parts) > 1 else None
                if floor == "support":
                    ok = (named not in ALLOWED or named == "support") and (named or rel in GROUND_VOCABULARY)
                else:
                    ok = named == floor or named in ALLOWED[floor]
                if not ok:
                    wrong.append(f"{rel}:{number}: {floor}/ opens namespace {m.group(1)}")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_the_allowed_table_has_no_cycle(self):
        seen, done = set(), set()

        def visit(floor, trail):
            self.assertNotIn(floor, seen - done, f"cycle: {' -> '.join(trail + [floor])}")
            if floor in done:
                return
            seen.add(floor)
            for lower in sorted(ALLOWED[floor]):
                visit(lower, trail + [floor])
            done.add(floor)

        for floor in sorted(ALLOWED):
            visit(floor, [])

    def test_gtk_and_webkit_stay_in_the_files_named_for_them(self):
        wrong = headers_outside_their_files(
            list(source_files()), DESKTOP_INCLUDE, is_desktop_file, "GTK or WebKit", "*_gtk.cpp or *_webkit.cpp")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_windows_headers_stay_in_the_files_named_for_them(self):
        wrong = headers_outside_their_files(
            list(source_files()) + list(test_files()), WINDOWS_INCLUDE,
            lambda rel: rel.endswith(WINDOWS_SUFFIXES), "a Windows header", "*_win.cpp")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_only_files_named_for_a_platform_test_the_platform(self):
        # The build picks a platform's files by name; a condition on the
        # platform anywhere else is a difference the build cannot see.
        wrong = []
        for _, rel, path in list(source_files()) + list(test_files()):
            if rel.endswith(PLATFORM_SUFFIXES):
                continue
            for number, line in enumerate(lines_of(path), 1):
                if PLATFORM_TEST.match(line):
                    wrong.append(f"{rel}:{number}: tests the platform: {line.strip()}")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_the_engine_keeps_its_webkit_side_apart(self):
        # engine/ holds the interfaces every engine implements and the
        # decisions they share (engine/policy/); the WebKitGTK side is
        # engine/webkit/, under one namespace, and nothing else in engine/
        # includes it or GTK and WebKit.
        wrong = []
        for floor, rel, path in source_files():
            if floor != "engine":
                continue
            webkit_side = rel.startswith(WEBKIT_SIDE)
            if is_desktop_file(rel) and not webkit_side:
                wrong.append(f"{rel}: a GTK or WebKit file outside {WEBKIT_SIDE}")
            for number, line in enumerate(lines_of(path), 1):
                m = NAMESPACE_OPEN.match(line)
                if m and webkit_side and m.group(1) != WEBKIT_NAMESPACE:
                    wrong.append(f"{rel}:{number}: opens namespace {m.group(1)}, not {WEBKIT_NAMESPACE}")
                m = LOCAL_INCLUDE.match(line)
                if m and not webkit_side and m.group(1).startswith(WEBKIT_SIDE):
                    wrong.append(f"{rel}:{number}: includes {m.group(1)} of the WebKitGTK side")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))

    def test_only_display_tests_use_gtk_and_webkit(self):
        # The unit tests run without a display and without the desktop libraries.
        wrong = []
        for _, rel, path in test_files():
            if rel.endswith("_display_test.cpp") or is_desktop_file(rel):
                continue
            if any(DESKTOP_INCLUDE.match(line) for line in lines_of(path)):
                wrong.append(f"{rel}: includes GTK or WebKit but is not named *_display_test.cpp")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))


if __name__ == "__main__":
    unittest.main()
