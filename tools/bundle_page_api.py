#!/usr/bin/env python3
"""Bundles the global page API (ES modules, one file per module) into the
scripts the bridge injects into every page.

usage: bundle_page_api.py SRC_DIR OUT_DIR --global NAME,NAME,... --member NAME [--member NAME]...

Writes OUT_DIR/page_api.js, the main script: one function run at once, in
strict mode, whose result is the object holding the --global modules in the
order given; it ends with `window.__BRIDGE__=__BRIDGE_IIFE__;`. For each
--member NAME it writes OUT_DIR/page_api_NAME.js, which runs only when
`window.__BRIDGE__` exists and adds the module as a read-only, non-enumerable
member of it; the modules it imports that the main script holds are read from
`window.__BRIDGE__`.

A module is SRC_DIR/NAME.js. Each module becomes a function scope whose result
is a frozen object with a null prototype holding its exports. A module imported
by another but not listed is bundled as a private module: present, not exposed.

The module syntax understood, at the start of a line:
  import { a, b as c } from './other.js';    (may span lines)
  export function f / export async function f / export class C / export const X / export let X
  export { a, b as c };                       (may span lines)
Anything else beginning with `import` or `export` stops the build, as does an
import cycle, an unknown module, or an export named twice.
"""
import argparse
import os
import re
import sys

IDENT = r"[A-Za-z_$][\w$]*"
IMPORT_RE = re.compile(r"^import\s*\{([^}]*)\}\s*from\s*(['\"])\./(" + IDENT + r")\.js\2\s*;?\s*$", re.S)
EXPORT_LIST_RE = re.compile(r"^export\s*\{([^}]*)\}\s*;?\s*$", re.S)
EXPORT_DECL_RE = re.compile(r"^export\s+((?:async\s+)?function\*?|class|const|let)\s+(" + IDENT + r")")
NAME_PAIR_RE = re.compile(r"^(" + IDENT + r")(?:\s+as\s+(" + IDENT + r"))?$")


class BundleError(Exception):
    pass


def parse_names(text, where):
    """`a, b as c` -> [(a, a), (b, c)] as (local or imported name, name it goes by)."""
    pairs = []
    for part in text.split(","):
        part = part.strip()
        if not part:
            continue
        m = NAME_PAIR_RE.match(part)
        if not m:
            raise BundleError(f"{where}: cannot read the name list entry '{part}'")
        pairs.append((m.group(1), m.group(2) or m.group(1)))
    return pairs


def statement_lines(lines, start):
    """The lines of the statement starting at `start`: up to the line that closes its braces."""
    end = start
    text = lines[start]
    while text.count("{") > text.count("}") and end + 1 < len(lines):
        end += 1
        text += "\n" + lines[end]
    return end, text


class Module:
    def __init__(self, name, path):
        self.name = name
        self.path = path
        self.imports = []  # (module name, [(imported name, local name)])
        self.exports = []  # (exported name, local name), in source order
        self.body = []
        self._parse()

    def _parse(self):
        with open(self.path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        i = 0
        while i < len(lines):
            line = lines[i]
            where = f"{self.path}:{i + 1}"
            if line.startswith("import"):
                end, text = statement_lines(lines, i)
                m = IMPORT_RE.match(text)
                if not m:
                    raise BundleError(f"{where}: unsupported import statement")
                self.imports.append((m.group(3), parse_names(m.group(1), where)))
                self.body.extend([""] * (end - i + 1))
                i = end + 1
                continue
            if line.startswith("export"):
                m = EXPORT_DECL_RE.match(line)
                if m:
                    self.exports.append((m.group(2), m.group(2)))
                    self.body.append(line[len("export"):].lstrip())
                    i += 1
                    continue
                end, text = statement_lines(lines, i)
                m = EXPORT_LIST_RE.match(text)
                if not m:
                    raise BundleError(f"{where}: unsupported export statement")
                self.exports.extend((exported, local) for local, exported in parse_names(m.group(1), where))
                self.body.extend([""] * (end - i + 1))
                i = end + 1
                continue
            self.body.append(line)
            i += 1
        seen = set()
        for exported, _ in self.exports:
            if exported in seen:
                raise BundleError(f"{self.path}: '{exported}' is exported twice")
            seen.add(exported)


def load_modules(src_dir, roots):
    """The modules reachable from `roots`, in an order where each comes after its imports."""
    modules = {}
    order = []

    def visit(name, chain):
        if name in chain:
            raise BundleError("import cycle: " + " -> ".join(chain + [name]))
        if name in modules:
            return
        path = os.path.join(src_dir, name + ".js")
        if not os.path.isfile(path):
            raise BundleError(f"unknown module '{name}' (no {path})")
        module = Module(name, path)
        for dependency, _ in module.imports:
            visit(dependency, chain + [name])
        modules[name] = module
        order.append(module)

    for root in roots:
        visit(root, [])
    for module in order:
        for dependency, names in module.imports:
            exported = {e for e, _ in modules[dependency].exports}
            for imported, _ in names:
                if imported not in exported:
                    raise BundleError(f"{module.path}: '{dependency}' does not export '{imported}'")
    return order


def variable(name):
    return "__bridge_module_" + name


def render_module(module):
    out = [f"// {module.name}", f"const {variable(module.name)} = (function () {{"]
    for dependency, names in module.imports:
        bindings = ", ".join(i if i == l else f"{i}: {l}" for i, l in names)
        out.append(f"const {{ {bindings} }} = {variable(dependency)};")
    out.extend(module.body)
    members = ", ".join(e if e == l else f"{e}: {l}" for e, l in module.exports)
    out.append(f"return __bridge_freeze_module({{ {members} }});")
    out.append("})();")
    return out


PRELUDE = [
    "'use strict';",
    "// A module object: its exports on a null prototype, frozen.",
    "const __bridge_freeze_module = (exports) => Object.freeze(Object.assign(Object.create(null), exports));",
]


def main_script(src_dir, names):
    modules = load_modules(src_dir, names)
    out = ["// The global page API. Generated from its modules; do not edit.", "var __BRIDGE_IIFE__ = (function () {"]
    out.extend(PRELUDE)
    for module in modules:
        out.extend(render_module(module))
    out.append("return { " + ", ".join(f"{n}: {variable(n)}" for n in names) + " };")
    out.append("})();")
    out.append("window.__BRIDGE__=__BRIDGE_IIFE__;")
    return "\n".join(out)


def member_script(src_dir, name, global_names):
    modules = load_modules(src_dir, [name])
    out = [f"// The page API module `{name}`. Generated from its module; do not edit.", "(function () {"]
    out.extend(PRELUDE)
    out.append("if (!('__BRIDGE__' in window)) return;")
    for module in modules:
        if module.name in global_names and module.name != name:
            out.append(f"const {variable(module.name)} = window.__BRIDGE__.{module.name};")
        else:
            out.extend(render_module(module))
    out.append(f"Object.defineProperty(window.__BRIDGE__, '{name}', {{ value: {variable(name)} }});")
    out.append("})();")
    return "\n".join(out) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("src_dir")
    parser.add_argument("out_dir")
    parser.add_argument("--global", dest="global_names", required=True)
    parser.add_argument("--member", action="append", default=[])
    args = parser.parse_args()
    global_names = [n for n in args.global_names.split(",") if n]
    try:
        outputs = {"page_api.js": main_script(args.src_dir, global_names)}
        for name in args.member:
            outputs[f"page_api_{name}.js"] = member_script(args.src_dir, name, global_names)
    except (BundleError, OSError) as e:
        print(f"bundle_page_api.py: {e}", file=sys.stderr)
        return 1
    os.makedirs(args.out_dir, exist_ok=True)
    for file_name, text in outputs.items():
        write(os.path.join(args.out_dir, file_name), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
