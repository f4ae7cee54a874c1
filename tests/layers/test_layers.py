"""The floors of the source tree, checked on every #include.

Each top-level source folder is a floor. A file may include headers of its own
floor and of the floors the table below allows, nothing else; the run lists
every other include with its file and line. It also keeps GTK and WebKit in
the files named for them: a .cpp that includes a GTK, GDK, GLib or WebKit
header is named *_gtk.cpp or *_webkit.cpp (or is a web process module under
webext/), and a header that includes one is included only by such files.
Names follow the floors too: a file opens the namespace of its own floor
(`orvane::<floor>`, or `orvane` and its subject namespaces on the ground),
and another floor's only to declare a name of a floor it may include.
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
    "links": {"app", "families", "host", "bridge", "engine", "config", "platform", "support"},
    "updater": {"app", "families", "host", "bridge", "engine", "config", "platform", "support"},
    "program": {"links", "updater", "app", "families", "host", "bridge", "engine", "config", "platform", "support"},
    "tools": {"support"},
}

LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
NAMESPACE_OPEN = re.compile(r"^\s*namespace\s+(orvane(?:::\w+)*)\s*\{")
DESKTOP_INCLUDE = re.compile(r"^\s*#\s*include\s+<(gtk|gdk|glib|gio|webkit2|JavaScriptCore|jsc)[/-]")


def source_files():
    for floor in sorted(ALLOWED):
        for folder, _, names in os.walk(os.path.join(ROOT, floor)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    path = os.path.join(folder, name)
                    yield floor, os.path.relpath(path, ROOT).replace(os.sep, "/"), path


def lines_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().split("\n")


def is_desktop_file(rel):
    name = os.path.basename(rel)
    return name.endswith(("_gtk.cpp", "_webkit.cpp")) or "/webext/" in rel


class LayersTest(unittest.TestCase):
    def test_no_include_reaches_a_floor_that_is_not_allowed(self):
        wrong = []
        for floor, rel, path in source_files():
            for number, line in enumerate(lines_of(path), 1):
                m = LOCAL_INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1).split("/")[0]
                if target == floor or target not in ALLOWED:
                    continue
                if target not in ALLOWED[floor]:
                    wrong.append(f"{rel}:{number}: {floor}/ may not include {m.group(1)}")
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
                    ok = named not in ALLOWED or named == "support"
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
        desktop_headers, wrong = set(), []
        for _, rel, path in source_files():
            uses = any(DESKTOP_INCLUDE.match(line) for line in lines_of(path))
            if uses and rel.endswith(".h"):
                desktop_headers.add(rel)
            elif uses and not is_desktop_file(rel):
                wrong.append(f"{rel}: includes GTK or WebKit but is not named *_gtk.cpp or *_webkit.cpp")
        for _, rel, path in source_files():
            if is_desktop_file(rel) or rel in desktop_headers:
                continue
            for number, line in enumerate(lines_of(path), 1):
                m = LOCAL_INCLUDE.match(line)
                if m and m.group(1) in desktop_headers:
                    wrong.append(f"{rel}:{number}: includes {m.group(1)}, which includes GTK or WebKit")
        self.assertEqual(wrong, [], "\n" + "\n".join(wrong))


if __name__ == "__main__":
    unittest.main()
