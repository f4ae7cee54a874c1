#!/usr/bin/env python3
"""Resolves the permission data into the constant tables the program carries.

usage: permissions.py DATA_DIR OUT_CPP --webapp-host HOST [--json OUT_JSON]

DATA_DIR holds `manifests/*.json` (one permission manifest per command family)
and `capabilities.json` (the grants of this build). The output is a C++ source
defining the permission catalog (`orvane::app::PermissionCatalog`) and the
resolved table (`orvane::app::ResolvedPermissionSource`); with --json the
resolved table is also written as JSON, for inspection and for tests.

Manifest file:
  name         "core:<family>", "<plugin>" or "core"
  commands     command names; each gets the permissions allow-<c> and deny-<c>
               (`_` written as `-`), allowing or denying that one command
  default      members of the manifest's default set: local names of its own
               permissions or sets, or full identifiers of sets of any manifest
  default_description  (optional) description of the default set, empty when absent
  permissions  (optional) further permissions: identifier, description,
               commands {allow, deny}, scope {allow, deny}, platforms, version
  sets         (optional) further named sets: identifier, description, permissions
  application  (optional) true when the commands are the application's own
               (their key is the bare name instead of plugin:<plugin>|<command>)

capabilities.json: {"capabilities": [ {identifier, description, windows, webviews,
  local, remote, permissions} ]}, in the order their grants are added. Texts in
`remote` may use ${webAppHost}.

Resolution: each capability's permission list is expanded (sets replaced by
their members, recursively); every command a permission allows gets one entry
per context of the capability (Local first when `local` is set, then one Remote
per URL pattern in order), denied commands the same in the denied map. Entries
keep the order they were added in; keys are ordered byte-wise. A permission
with scope values gets a scope id; one with scope values and no command adds
them to the global scope of its plugin.

Any inconsistency (unknown or duplicate names, cycles, bad types, unknown
fields, a permission granted twice by one capability) is reported on standard
error with the file it was found in, and the exit status is 1: the build stops.
"""
import argparse
import glob
import json
import os
import re
import sys

APP_SCOPE_KEY = "__app-acl__"
COMMAND_RE = re.compile(r"^[a-z][a-z0-9_]*$")
MANIFEST_RE = re.compile(r"^(core|core:[a-z][a-z0-9_-]*|[a-z][a-z0-9_-]*)$")
PERMISSION_RE = re.compile(r"^(allow|deny)-[a-z0-9][a-z0-9-]*$")
SET_RE = re.compile(r"^[a-z][a-z0-9-]*$")
PLACEHOLDER_RE = re.compile(r"\$\{([^}]*)\}")


class DataError(Exception):
    pass


def fail(where, text):
    raise DataError(f"{where}: {text}")


def check_fields(where, obj, required, optional=()):
    if not isinstance(obj, dict):
        fail(where, "expected a JSON object")
    for key in required:
        if key not in obj:
            fail(where, f"missing field `{key}`")
    for key in obj:
        if key not in required and key not in optional:
            fail(where, f"unknown field `{key}`")


def text_list(where, value, field, allow_empty=True):
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        fail(where, f"`{field}` must be a list of texts")
    if not allow_empty and not value:
        fail(where, f"`{field}` must not be empty")
    seen = set()
    for v in value:
        if v in seen:
            fail(where, f"`{field}` lists `{v}` twice")
        seen.add(v)
    return value


def check_wildcard(where, pattern):
    """Rejects label patterns that cannot compile: an empty text or an unclosed set."""
    if not pattern:
        fail(where, "empty label pattern")
    i = 0
    while i < len(pattern):
        if pattern[i] == "[":
            j = i + 1
            if j < len(pattern) and pattern[j] == "!":
                j += 1
            first = j
            while j < len(pattern) and not (pattern[j] == "]" and j != first):
                j += 1
            if j >= len(pattern):
                fail(where, f"label pattern `{pattern}` has an unclosed [")
            i = j
        i += 1


class Permission:
    def __init__(self, manifest, identifier, allow, deny, description=None, scope=None, platforms=None,
                 version=None):
        self.manifest = manifest
        self.identifier = identifier
        self.allow = allow
        self.deny = deny
        self.description = description
        self.scope = scope  # {"allow": [...], "deny": [...]} or None
        self.platforms = platforms
        self.version = version

    @property
    def full_id(self):
        return f"{self.manifest.name}:{self.identifier}"


class Manifest:
    def __init__(self, path, data):
        where = os.path.basename(path)
        check_fields(where, data, ("name", "commands", "default"),
                     ("permissions", "sets", "application", "default_description"))
        name = data["name"]
        if not isinstance(name, str) or not MANIFEST_RE.match(name):
            fail(where, f"invalid manifest name {json.dumps(name)}")
        self.where = f"{where} ({name})"
        self.name = name
        self.application = data.get("application", False)
        if not isinstance(self.application, bool):
            fail(self.where, "`application` must be true or false")
        self.plugin = APP_SCOPE_KEY if self.application else (name[5:] if name.startswith("core:") else name)
        self.commands = text_list(self.where, data["commands"], "commands")
        for c in self.commands:
            if not COMMAND_RE.match(c):
                fail(self.where, f"invalid command name `{c}`")
        self.permissions = {}
        for c in self.commands:
            local = c.replace("_", "-")
            self.add_permission(Permission(self, f"allow-{local}", [c], []))
            self.add_permission(Permission(self, f"deny-{local}", [], [c]))
        for i, p in enumerate(data.get("permissions", [])):
            self.add_permission(self.explicit_permission(f"{self.where} permission {i}", p))
        description = data.get("default_description", "")
        if not isinstance(description, str):
            fail(self.where, "`default_description` must be a text")
        self.sets = {"default": (description, text_list(self.where, data["default"], "default"))}
        for i, s in enumerate(data.get("sets", [])):
            w = f"{self.where} set {i}"
            check_fields(w, s, ("identifier", "permissions"), ("description",))
            ident = s["identifier"]
            if not isinstance(ident, str) or not SET_RE.match(ident) or PERMISSION_RE.match(ident):
                fail(w, f"invalid set identifier {json.dumps(ident)}")
            if ident in self.sets or ident in self.permissions:
                fail(self.where, f"duplicate identifier `{ident}`")
            desc = s.get("description", "")
            if not isinstance(desc, str):
                fail(w, "`description` must be a text")
            self.sets[ident] = (desc, text_list(w, s["permissions"], "permissions"))

    def add_permission(self, permission):
        if permission.identifier in self.permissions:
            fail(self.where, f"duplicate permission `{permission.identifier}`")
        self.permissions[permission.identifier] = permission

    def explicit_permission(self, where, p):
        check_fields(where, p, ("identifier",), ("description", "commands", "scope", "platforms", "version"))
        ident = p["identifier"]
        if not isinstance(ident, str) or not PERMISSION_RE.match(ident):
            fail(where, f"invalid permission identifier {json.dumps(ident)}")
        where = f"{self.where} permission `{ident}`"
        commands = p.get("commands", {})
        check_fields(where, commands, (), ("allow", "deny"))
        allow = text_list(where, commands.get("allow", []), "commands.allow")
        deny = text_list(where, commands.get("deny", []), "commands.deny")
        for c in allow + deny:
            if c not in self.commands:
                fail(where, f"names the command `{c}`, which the manifest does not have")
        scope = p.get("scope")
        if scope is not None:
            check_fields(where, scope, (), ("allow", "deny"))
            for field in ("allow", "deny"):
                if field in scope and not isinstance(scope[field], list):
                    fail(where, f"`scope.{field}` must be a list of JSON values")
        if not allow and not deny and scope is None:
            fail(where, "allows, denies and scopes nothing")
        description = p.get("description")
        if description is not None and not isinstance(description, str):
            fail(where, "`description` must be a text")
        platforms = p.get("platforms")
        if platforms is not None:
            text_list(where, platforms, "platforms")
        version = p.get("version")
        if version is not None and (not isinstance(version, int) or isinstance(version, bool) or version < 1):
            fail(where, "`version` must be a positive integer")
        return Permission(self, ident, allow, deny, description, scope, platforms, version)

    def command_key(self, command):
        return command if self.application else f"plugin:{self.plugin}|{command}"


class Catalog:
    def __init__(self, manifests):
        self.manifests = {}
        for m in manifests:
            if m.name in self.manifests:
                fail(m.where, f"manifest `{m.name}` is defined twice")
            self.manifests[m.name] = m
        # Every set member must resolve, and no set may contain itself.
        for m in self.manifests.values():
            for ident in m.sets:
                self.expand(f"{m.name}:{ident}", m.where)

    def split(self, full_id, where):
        if ":" not in full_id:
            fail(where, f"`{full_id}` is not a full permission identifier")
        name, local = full_id.rsplit(":", 1)
        manifest = self.manifests.get(name)
        if manifest is None:
            fail(where, f"unknown permission `{full_id}`: no manifest `{name}`")
        return manifest, local

    def expand(self, full_id, where, trail=()):
        """The permissions a full identifier stands for, in member order."""
        if full_id in trail:
            fail(where, "permission sets form a cycle: " + " -> ".join(trail + (full_id,)))
        manifest, local = self.split(full_id, where)
        if local in manifest.permissions:
            return [manifest.permissions[local]]
        if local not in manifest.sets:
            fail(where, f"unknown permission `{full_id}`")
        result = []
        for member in manifest.sets[local][1]:
            if ":" in member:
                _, member_local = self.split(member, where)
                if member_local not in self.manifests[member.rsplit(":", 1)[0]].sets:
                    fail(manifest.where, f"set `{local}` lists `{member}`, which is not a permission set")
                target = member
            else:
                if member not in manifest.permissions and member not in manifest.sets:
                    fail(manifest.where, f"set `{local}` lists unknown permission `{member}`")
                target = f"{manifest.name}:{member}"
            result.extend(self.expand(target, manifest.where, trail + (full_id,)))
        return result


def substitute(where, text, values):
    def repl(match):
        name = match.group(1)
        if name not in values:
            fail(where, f"unknown placeholder ${{{name}}}")
        return values[name]

    return PLACEHOLDER_RE.sub(repl, text)


def resolve(catalog, capabilities_path, values):
    where = os.path.basename(capabilities_path)
    data = load_json(capabilities_path)
    check_fields(where, data, ("capabilities",))
    if not isinstance(data["capabilities"], list):
        fail(where, "`capabilities` must be a list")
    allowed, denied = {}, {}
    command_scopes, global_scopes = {}, {}
    scope_ids = {}
    global_merged = set()
    seen_ids = set()
    app_commands = False

    def scope_id_of(permission):
        if permission.scope is None:
            return None
        if permission.full_id not in scope_ids:
            scope_ids[permission.full_id] = len(scope_ids) + 1
            command_scopes[scope_ids[permission.full_id]] = permission.scope
        return scope_ids[permission.full_id]

    for i, cap in enumerate(data["capabilities"]):
        w = f"{where} capability {i}"
        check_fields(w, cap, ("identifier", "windows", "local", "permissions"),
                     ("description", "webviews", "remote"))
        ident = cap["identifier"]
        if not isinstance(ident, str) or not ident:
            fail(w, "`identifier` must be a non-empty text")
        w = f"{where} capability `{ident}`"
        if ident in seen_ids:
            fail(w, "capability identifier used twice")
        seen_ids.add(ident)
        windows = text_list(w, cap["windows"], "windows")
        webviews = text_list(w, cap.get("webviews", []), "webviews")
        for pattern in windows + webviews:
            check_wildcard(w, pattern)
        if not windows and not webviews:
            fail(w, "names no window and no web view, so it grants nothing")
        if not isinstance(cap["local"], bool):
            fail(w, "`local` must be true or false")
        remote = [substitute(w, u, values) for u in text_list(w, cap.get("remote", []), "remote")]
        for u in remote:
            if not u:
                fail(w, "empty remote URL pattern")
        if len(set(remote)) != len(remote):
            fail(w, "`remote` lists a URL pattern twice")
        contexts = ([None] if cap["local"] else []) + remote
        if not contexts:
            fail(w, "is neither local nor remote, so it grants nothing")
        names = text_list(w, cap["permissions"], "permissions", allow_empty=False)
        granted = {}
        for name in names:
            for permission in catalog.expand(name, w):
                if permission.full_id in granted:
                    fail(w, f"grants `{permission.full_id}` twice (through `{granted[permission.full_id]}` "
                            f"and `{name}`)")
                granted[permission.full_id] = name
                if permission.scope is not None and not permission.allow and not permission.deny:
                    # Scope values with no command apply to every command of the plugin.
                    if permission.full_id not in global_merged:
                        global_merged.add(permission.full_id)
                        target = global_scopes.setdefault(permission.manifest.plugin, {"allow": [], "deny": []})
                        target["allow"].extend(permission.scope.get("allow", []))
                        target["deny"].extend(permission.scope.get("deny", []))
                    continue
                scope = scope_id_of(permission)
                for commands, table in ((permission.allow, allowed), (permission.deny, denied)):
                    for command in commands:
                        key = permission.manifest.command_key(command)
                        app_commands = app_commands or permission.manifest.application
                        for context in contexts:
                            table.setdefault(key, []).append({
                                "remote": context,
                                "windows": windows,
                                "webviews": webviews,
                                "scope": scope,
                            })
    order = lambda table: dict(sorted(table.items(), key=lambda kv: kv[0].encode()))
    return {
        "allowed": order(allowed),
        "denied": order(denied),
        "command_scopes": dict(sorted(command_scopes.items())),
        "global_scopes": dict(sorted(global_scopes.items(), key=lambda kv: kv[0].encode())),
        "app_commands": app_commands,
    }


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        raise DataError(f"{path}: {e.strerror}")
    except ValueError as e:
        raise DataError(f"{os.path.basename(path)}: not valid JSON: {e}")


def cpp_string(text):
    out = []
    for b in text.encode("utf-8"):
        c = chr(b)
        if c in '"\\' or b < 0x20 or b >= 0x7f or c == "?":
            out.append(f"\\{b:03o}")
        else:
            out.append(c)
    return '"' + "".join(out) + '"'


class Writer:
    """Emits constant arrays; every list gets its own named array so spans can point at it."""

    def __init__(self):
        self.lines = []
        self.count = 0
        self.text_arrays = {}  # identical lists share one array

    def name(self, prefix):
        self.count += 1
        return f"k{prefix}{self.count}"

    def texts(self, values):
        if not values:
            return "{}"
        key = tuple(values)
        if key not in self.text_arrays:
            n = self.name("Text")
            self.lines.append(f"constexpr std::string_view {n}[] = {{{', '.join(cpp_string(v) for v in values)}}};")
            self.text_arrays[key] = n
        return self.text_arrays[key]

    def array(self, type_name, prefix, items):
        if not items:
            return "{}"
        n = self.name(prefix)
        self.lines.append(f"constexpr {type_name} {n}[] = {{")
        self.lines.extend(f"    {item}," for item in items)
        self.lines.append("};")
        return n


def optional_text(value):
    return "std::nullopt" if value is None else cpp_string(value)


def json_text(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"), sort_keys=False)


def write_cpp(catalog, table, path):
    w = Writer()
    manifests = []
    for m in sorted(catalog.manifests.values(), key=lambda m: m.name.encode()):
        perms = []
        for ident in sorted(m.permissions, key=lambda s: s.encode()):
            p = m.permissions[ident]
            scope = p.scope or {}
            platforms = "std::nullopt" if p.platforms is None else w.texts(p.platforms)
            if p.platforms is not None and not p.platforms:
                platforms = "std::span<const std::string_view>{}"
            perms.append("{" + ", ".join([
                cpp_string(p.identifier),
                optional_text(p.description),
                w.texts(p.allow),
                w.texts(p.deny),
                optional_text(json_text(scope["allow"]) if "allow" in scope else None),
                optional_text(json_text(scope["deny"]) if "deny" in scope else None),
                platforms,
                "std::nullopt" if p.version is None else f"{p.version}u",
            ]) + "}")
        sets = {}
        for ident in sorted(m.sets, key=lambda s: s.encode()):
            desc, members = m.sets[ident]
            sets[ident] = "{" + f"{cpp_string(ident)}, {cpp_string(desc)}, {w.texts(members)}" + "}"
        default = sets.pop("default")
        manifests.append("{" + ", ".join([
            cpp_string(m.name),
            default,
            w.array("Permission", "Permissions", perms),
            w.array("PermissionSet", "Sets", list(sets.values())),
            "std::nullopt",
        ]) + "}")
    catalog_name = w.array("Manifest", "Manifests", manifests)

    def commands(table_part, prefix):
        items = []
        for key, entries in table_part.items():
            rows = []
            for e in entries:
                rows.append("{" + ", ".join([
                    "std::nullopt" if e["remote"] is None else cpp_string(e["remote"]),
                    w.texts(e["windows"]),
                    w.texts(e["webviews"]),
                    "std::nullopt" if e["scope"] is None else f"{e['scope']}u",
                ]) + "}")
            items.append("{" + f"{cpp_string(key)}, {w.array('bridge::EntrySource', 'Entries', rows)}" + "}")
        return w.array("bridge::CommandSource", prefix, items)

    allowed = commands(table["allowed"], "Allowed")
    denied = commands(table["denied"], "Denied")
    scopes = w.array("bridge::ScopeSource", "Scopes", [
        "{" + f"{sid}u, {cpp_string(json_text(s.get('allow', [])))}, {cpp_string(json_text(s.get('deny', [])))}" + "}"
        for sid, s in table["command_scopes"].items()])
    global_scopes = w.array("bridge::GlobalScopeSource", "GlobalScopes", [
        "{" + f"{cpp_string(plugin)}, {cpp_string(json_text(s['allow']))}, {cpp_string(json_text(s['deny']))}" + "}"
        for plugin, s in table["global_scopes"].items()])

    lines = [
        "// Generated from the permission data (app/permissions); do not edit.",
        '#include "app/permission_data.h"',
        "",
        "namespace orvane::app {",
        "namespace {",
        "",
        *w.lines,
        "",
        f"constexpr bridge::PermissionTableSource kResolved{{{allowed}, {denied}, {scopes}, {global_scopes}, "
        f"{'true' if table['app_commands'] else 'false'}}};",
        "",
        "}  // namespace",
        "",
        f"std::span<const Manifest> PermissionCatalog() {{ return {catalog_name if manifests else '{}'}; }}",
        "",
        "const bridge::PermissionTableSource& ResolvedPermissionSource() { return kResolved; }",
        "",
        "}  // namespace orvane::app",
    ]
    write_if_changed(path, "\n".join(lines) + "\n")


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description="Resolve the permission data at build time.")
    parser.add_argument("data_dir")
    parser.add_argument("out_cpp")
    parser.add_argument("--webapp-host", required=True)
    parser.add_argument("--json", dest="out_json")
    args = parser.parse_args()
    try:
        if not re.match(r"^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$", args.webapp_host):
            raise DataError(f"invalid web-app host {json.dumps(args.webapp_host)}")
        paths = sorted(glob.glob(os.path.join(args.data_dir, "manifests", "*.json")))
        if not paths:
            raise DataError(f"{args.data_dir}: no manifests under manifests/")
        catalog = Catalog([Manifest(p, load_json(p)) for p in paths])
        table = resolve(catalog, os.path.join(args.data_dir, "capabilities.json"),
                        {"webAppHost": args.webapp_host})
        if not table["allowed"]:
            raise DataError("capabilities.json: the capabilities grant no command")
    except DataError as e:
        print(f"permission data: {e}", file=sys.stderr)
        return 1
    write_cpp(catalog, table, args.out_cpp)
    if args.out_json:
        write_if_changed(args.out_json, json.dumps(table, indent=1) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
