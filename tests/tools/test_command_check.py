"""The comparison of the command tables with the permission manifests
(tools/command_check.py) on small fixtures: what agrees passes and writes the
stamp, and each kind of disagreement stops the build with a message naming it."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("ORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
CHECKER = os.path.join(SOURCE_DIR, "tools", "command_check.py")

# Two manifests with a module each, one that groups sets (no commands, no
# module), and the tray's, whose commands no module answers.
MANIFESTS = {
    "core-image.json": {"name": "core:image", "commands": ["new", "rgba", "size"], "default": []},
    "shell.json": {"name": "shell", "commands": ["execute", "open"], "default": []},
    "core.json": {"name": "core", "commands": [], "default": []},
    "core-tray.json": {"name": "core:tray", "commands": ["new", "set_icon"], "default": []},
}
MODULES = [
    {"manifest": "shell", "commands": ["execute", "open"]},
    {"manifest": "core:image", "commands": ["new", "rgba", "size"]},
]
WITHOUT_MODULE = ["core:tray"]


class CommandCheckTest(unittest.TestCase):
    def check(self, manifests=None, modules=None, without_module=None):
        """Runs the checker on the fixture as changed; returns (status, findings, stamp written)."""
        manifests = MANIFESTS if manifests is None else manifests
        listing = {"modules": MODULES if modules is None else modules,
                   "without_module": WITHOUT_MODULE if without_module is None else without_module}
        with tempfile.TemporaryDirectory() as tmp:
            folder = os.path.join(tmp, "manifests")
            os.makedirs(folder)
            for name, data in manifests.items():
                with open(os.path.join(folder, name), "w") as f:
                    json.dump(data, f)
            listing_path = os.path.join(tmp, "listing.json")
            with open(listing_path, "w") as f:
                json.dump(listing, f)
            stamp = os.path.join(tmp, "check.stamp")
            run = subprocess.run([sys.executable, CHECKER, folder, listing_path, "--stamp", stamp],
                                 capture_output=True, text=True)
            return run.returncode, run.stderr.splitlines(), os.path.exists(stamp)

    @staticmethod
    def with_manifest(name, **changes):
        manifests = {k: dict(v) for k, v in MANIFESTS.items()}
        manifests[name].update(changes)
        return manifests

    @staticmethod
    def with_module(manifest, commands):
        return [{"manifest": m["manifest"], "commands": commands if m["manifest"] == manifest else m["commands"]}
                for m in MODULES]

    def test_agreeing_tables_and_manifests_pass_and_write_the_stamp(self):
        status, findings, stamped = self.check()
        self.assertEqual((status, findings, stamped), (0, [], True))

    def test_each_disagreement_stops_the_build_with_its_message(self):
        cases = [
            ("a manifest names a command the module does not have",
             dict(manifests=self.with_manifest("core-image.json", commands=["new", "rgba", "size", "from_path"])),
             "core-image.json (core:image): names the command `from_path`, which its command module does not have"),
            ("a module command no manifest names",
             dict(modules=self.with_module("shell", ["execute", "open", "kill"])),
             "shell.json (shell): does not name the command `kill`, which its command module has"),
            ("a module without a manifest",
             dict(modules=MODULES + [{"manifest": "core:path", "commands": ["join"]}]),
             "the command module of `core:path` has no permission manifest"),
            ("a manifest with commands but no module",
             dict(without_module=[]),
             "core-tray.json (core:tray): names commands, but no command module answers them"),
            ("a manifest said to have no module has one",
             dict(without_module=["core:tray", "shell"]),
             "`shell` is listed as having no command module, but a module answers it"),
            ("a manifest said to have no module does not exist",
             dict(without_module=["core:tray", "core:dock"]),
             "`core:dock` is listed as having no command module, but there is no such manifest"),
            ("a module declares a command twice",
             dict(modules=self.with_module("core:image", ["new", "rgba", "size", "new"])),
             "the command module of `core:image` declares `new` twice"),
            ("two modules claim one manifest",
             dict(modules=MODULES + [{"manifest": "shell", "commands": ["open"]}]),
             "listing.json: two command modules claim the manifest `shell`"),
        ]
        for what, change, message in cases:
            with self.subTest(what):
                status, findings, stamped = self.check(**change)
                self.assertEqual(status, 1)
                self.assertFalse(stamped)
                self.assertEqual(findings, ["command check: " + message])

    def test_every_finding_is_reported_not_only_the_first(self):
        manifests = self.with_manifest("core-image.json", commands=["new", "size", "from_bytes"])
        status, findings, _ = self.check(manifests=manifests)
        self.assertEqual(status, 1)
        self.assertEqual(findings, [
            "command check: core-image.json (core:image): names the command `from_bytes`, "
            "which its command module does not have",
            "command check: core-image.json (core:image): does not name the command `rgba`, "
            "which its command module has",
        ])

    def test_a_damaged_listing_is_refused_with_its_reason(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = os.path.join(tmp, "manifests")
            os.makedirs(folder)
            with open(os.path.join(folder, "shell.json"), "w") as f:
                json.dump(MANIFESTS["shell.json"], f)
            listing = os.path.join(tmp, "listing.json")
            with open(listing, "w") as f:
                f.write('{"modules": [')
            run = subprocess.run([sys.executable, CHECKER, folder, listing], capture_output=True, text=True)
            self.assertEqual(run.returncode, 1)
            self.assertTrue(run.stderr.startswith("command check: listing.json: not valid JSON"), run.stderr)


if __name__ == "__main__":
    unittest.main()
