#!/usr/bin/env python3
"""Compares the command tables of the program's modules with the permission manifests.

usage: command_check.py MANIFESTS_DIR LISTING [--stamp FILE]

MANIFESTS_DIR holds the permission manifests (`*.json`, each with `name` and
`commands`; tools/permissions.py reads the rest). LISTING is what the program's
command listing writes:
  {"modules": [{"manifest": "<manifest name>", "commands": ["<command>", ...]}, ...],
   "without_module": ["<manifest name>", ...]}

Each module's commands and its manifest's `commands` must be the same names: a
manifest naming a command the module does not have (its permissions would grant
a call nothing answers), or a module command no manifest names (no permission
could ever grant it), is reported. So is a module without a manifest, a
manifest with commands but no module that is not listed under `without_module`,
and a name given twice. Every finding goes to standard error, one a line; the
exit status is then 1 and the build stops. With --stamp the file is written
when everything agrees, for the build to know the check has run.
"""
import argparse
import glob
import os
import sys

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from permissions import DataError as CheckError, load_json  # noqa: E402  (the permission data's own reader)


def texts(where, value):
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise CheckError(f"{where}: expected a list of texts")
    return value


def read_manifests(folder):
    """manifest name -> (file name, its command names)."""
    manifests = {}
    paths = sorted(glob.glob(os.path.join(folder, "*.json")))
    if not paths:
        raise CheckError(f"{folder}: no manifests")
    for path in paths:
        where = os.path.basename(path)
        data = load_json(path)
        if not isinstance(data, dict) or not isinstance(data.get("name"), str):
            raise CheckError(f"{where}: expected an object with a text `name`")
        name = data["name"]
        if name in manifests:
            raise CheckError(f"{where}: manifest `{name}` is also defined in {manifests[name][0]}")
        manifests[name] = (where, texts(f"{where} `commands`", data.get("commands")))
    return manifests


def read_listing(path):
    """(manifest name -> module command names, manifests without a module)."""
    where = os.path.basename(path)
    data = load_json(path)
    if not isinstance(data, dict) or not isinstance(data.get("modules"), list):
        raise CheckError(f"{where}: expected an object with a list `modules`")
    modules = {}
    for i, entry in enumerate(data["modules"]):
        if not isinstance(entry, dict) or not isinstance(entry.get("manifest"), str):
            raise CheckError(f"{where} module {i}: expected an object with a text `manifest`")
        name = entry["manifest"]
        if name in modules:
            raise CheckError(f"{where}: two command modules claim the manifest `{name}`")
        modules[name] = texts(f"{where} module `{name}` `commands`", entry.get("commands"))
    return modules, texts(f"{where} `without_module`", data.get("without_module", []))


def duplicates(names):
    seen, twice = set(), []
    for n in names:
        if n in seen and n not in twice:
            twice.append(n)
        seen.add(n)
    return twice


def compare(manifests, modules, without_module):
    """The findings, in a stable order; empty when tables and manifests agree."""
    findings = []
    for name in without_module:
        if name in modules:
            findings.append(f"`{name}` is listed as having no command module, but a module answers it")
        elif name not in manifests:
            findings.append(f"`{name}` is listed as having no command module, but there is no such manifest")
    for name in sorted(modules):
        commands = modules[name]
        for c in duplicates(commands):
            findings.append(f"the command module of `{name}` declares `{c}` twice")
        if name not in manifests:
            findings.append(f"the command module of `{name}` has no permission manifest")
            continue
        where, named = manifests[name]
        for c in duplicates(named):
            findings.append(f"{where} ({name}): names `{c}` twice")
        for c in sorted(set(named) - set(commands)):
            findings.append(f"{where} ({name}): names the command `{c}`, which its command module does not have")
        for c in sorted(set(commands) - set(named)):
            findings.append(f"{where} ({name}): does not name the command `{c}`, which its command module has")
    for name in sorted(manifests):
        where, named = manifests[name]
        if named and name not in modules and name not in without_module:
            findings.append(f"{where} ({name}): names commands, but no command module answers them")
    return findings


def main():
    parser = argparse.ArgumentParser(description="Compare the command tables with the permission manifests.")
    parser.add_argument("manifests_dir")
    parser.add_argument("listing")
    parser.add_argument("--stamp")
    args = parser.parse_args()
    try:
        manifests = read_manifests(args.manifests_dir)
        modules, without_module = read_listing(args.listing)
        findings = compare(manifests, modules, without_module)
    except CheckError as e:
        findings = [str(e)]
    if findings:
        if args.stamp and os.path.exists(args.stamp):
            os.remove(args.stamp)
        for f in findings:
            print(f"command check: {f}", file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("the command tables and the permission manifests agree\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
