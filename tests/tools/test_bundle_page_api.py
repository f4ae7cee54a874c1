"""The page API bundler (tools/bundle_page_api.py) on small module sets:
what the scripts it writes hold, and the module syntax it refuses."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("ORVANE_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUNDLER = os.path.join(SOURCE_DIR, "tools", "bundle_page_api.py")


class BundlerTest(unittest.TestCase):
    def bundle(self, modules, global_names, members=()):
        """Runs the bundler on `modules` ({name: source}); returns (status, stderr, {file: text})."""
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "src")
            out = os.path.join(tmp, "out")
            os.makedirs(src)
            for name, text in modules.items():
                with open(os.path.join(src, name + ".js"), "w") as f:
                    f.write(text)
            args = [sys.executable, BUNDLER, src, out, "--global", ",".join(global_names)]
            for member in members:
                args += ["--member", member]
            run = subprocess.run(args, capture_output=True, text=True)
            files = {}
            if os.path.isdir(out):
                for name in os.listdir(out):
                    with open(os.path.join(out, name)) as f:
                        files[name] = f.read()
            return run.returncode, run.stderr, files

    def test_main_script_holds_modules_in_dependency_order_and_ends_with_the_assignment(self):
        status, err, files = self.bundle({
            "b": "import { one, two as deux } from './a.js';\nexport const sum = () => one + deux;\n",
            "a": "export const one = 1;\nconst two = 2;\nexport { two };\n",
        }, ["b", "a"])
        self.assertEqual(status, 0, err)
        text = files["page_api.js"]
        self.assertTrue(text.startswith("// "))
        self.assertIn("var __BRIDGE_IIFE__ = (function () {\n'use strict';", text)
        self.assertTrue(text.endswith("window.__BRIDGE__=__BRIDGE_IIFE__;"))
        self.assertLess(text.index("const __bridge_module_a ="), text.index("const __bridge_module_b ="))
        self.assertIn("const { one, two: deux } = __bridge_module_a;", text)
        self.assertIn("return __bridge_freeze_module({ one, two });", text)
        self.assertIn("return { b: __bridge_module_b, a: __bridge_module_a };", text)
        self.assertNotIn("export ", text)
        self.assertNotIn("import ", text)

    def test_a_module_only_imported_is_bundled_but_not_exposed(self):
        status, err, files = self.bundle({
            "shared": "export function helper() { return 1; }\n",
            "a": "import { helper } from './shared.js';\nexport function run() { return helper(); }\n",
        }, ["a"])
        self.assertEqual(status, 0, err)
        text = files["page_api.js"]
        self.assertIn("const __bridge_module_shared =", text)
        self.assertIn("return { a: __bridge_module_a };", text)

    def test_member_script_reads_global_modules_from_the_bridge_and_adds_itself_read_only(self):
        status, err, files = self.bundle({
            "core": "export const invoke = () => 1;\n",
            "extra": "import {\n  invoke\n} from './core.js';\nexport async function go() { return invoke(); }\n",
        }, ["core"], ["extra"])
        self.assertEqual(status, 0, err)
        text = files["page_api_extra.js"]
        self.assertIn("if (!('__BRIDGE__' in window)) return;", text)
        self.assertIn("const __bridge_module_core = window.__BRIDGE__.core;", text)
        self.assertNotIn("const __bridge_module_core = (function", text)
        self.assertIn("Object.defineProperty(window.__BRIDGE__, 'extra', { value: __bridge_module_extra });", text)
        self.assertIn("async function go()", text)

    def test_refusals(self):
        cases = [
            ({"a": "export default 1;\n"}, "unsupported export statement"),
            ({"a": "export * from './b.js';\n", "b": ""}, "unsupported export statement"),
            ({"a": "import b from './b.js';\n", "b": ""}, "unsupported import statement"),
            ({"a": "import { x } from './missing.js';\n"}, "unknown module 'missing'"),
            ({"a": "import { x } from './b.js';\nexport const y = 1;\n", "b": "import { y } from './a.js';\nexport const x = 1;\n"},
             "import cycle: a -> b -> a"),
            ({"a": "import { nope } from './b.js';\n", "b": "export const x = 1;\n"}, "'b' does not export 'nope'"),
            ({"a": "export const x = 1;\nconst y = 2;\nexport { y as x };\n"}, "'x' is exported twice"),
        ]
        for modules, text in cases:
            with self.subTest(text=text):
                status, err, files = self.bundle(modules, ["a"])
                self.assertEqual(status, 1)
                self.assertIn(text, err)
                self.assertEqual(files, {})


if __name__ == "__main__":
    unittest.main()
