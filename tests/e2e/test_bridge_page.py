"""What a page of the web app sees of the bridge in the real window: the
internals object and its property attributes, the frozen message channel, the
labels, the exact refusals over the ipc scheme, no reply for a wrong invoke key
on either transport (a failed fetch on the ipc scheme, no callback on the message
channel), no bridge in iframes, and the bridge again after a reload."""
from harness import *

PAGE_SCRIPT = r"""
(async function () {
  const report = (value) => fetch('/report', {method: 'POST', body: JSON.stringify(value)});
  const settle = (promise, ms) => Promise.race([promise, new Promise((r) => setTimeout(() => r('pending'), ms))]);
  const loads = Number(sessionStorage.getItem('bridge-loads') || '0') + 1;
  sessionStorage.setItem('bridge-loads', String(loads));
  const internals = window.__BRIDGE_INTERNALS__;
  if (loads > 1) {
    report({reloaded: loads, isBridge: window.isBridge === true, invoke: typeof (internals && internals.invoke),
            refusal: await internals.invoke('hello').then(() => 'resolved', (e) => e)});
    return;
  }
  const out = {page: true};
  out.isBridge = window.isBridge;
  out.keys = Object.keys(internals);
  out.attributes = Object.getOwnPropertyNames(internals).map((name) => {
    const d = Object.getOwnPropertyDescriptor(internals, name);
    return [name, typeof d.value, d.writable, d.enumerable, d.configurable];
  });
  out.extensible = Object.isExtensible(internals);
  const invoke = internals.invoke;
  try { internals.invoke = () => Promise.resolve('replaced'); } catch (e) { out.assignThrew = String(e); }
  out.invokeKept = internals.invoke === invoke;
  out.labels = [internals.metadata.currentWindow.label, internals.metadata.currentWebview.label];
  out.pattern = internals.__BRIDGE_PATTERN__.pattern;
  out.patternFrozen = Object.isFrozen(internals.__BRIDGE_PATTERN__);
  out.internalsIpcFrozen = Object.isFrozen(internals.ipc);
  const ipc = Object.getOwnPropertyDescriptor(window, 'ipc');
  out.ipc = [Object.isFrozen(window.ipc), ipc.writable, ipc.configurable];
  out.convert = internals.convertFileSrc('C:\\Users\\Ana Li\\photo.png');

  out.appCommand = await invoke('hello', {a: 1}).then(() => 'resolved', (e) => e);
  out.pluginCommand = await invoke('plugin:nowhere|thing').then(() => 'resolved', (e) => e);
  const fetchData = (headers) => invoke('plugin:__BRIDGE_CHANNEL__|fetch', null, {headers}).then(() => 'resolved', (e) => e);
  out.channelFetch = [await fetchData({'Bridge-Channel-Id': '41'}), await fetchData(new Headers())];

  const url = 'ipc://localhost/hello';
  const headers = {'Content-Type': 'application/json', 'Bridge-Callback': '1', 'Bridge-Error': '2'};
  const wrong = fetch(url, {method: 'POST', body: '{}', headers: Object.assign({'Bridge-Invoke-Key': '00000000000000000000'}, headers)});
  out.wrongKey = await settle(wrong.then((r) => 'replied ' + r.status, (e) => 'failed ' + e), 2000);
  const missing = await fetch(url, {method: 'POST', body: '{}', headers});
  out.missingKey = [missing.status, missing.headers.get('Content-Type'), await missing.text()];
  const get = await fetch(url);
  out.get = [get.status, await get.text()];
  const options = await fetch('ipc://localhost/any/path', {method: 'OPTIONS'});
  out.options = [options.status, await options.text()];

  const delivered = [];
  const handlerId = internals.transformCallback((e) => delivered.push(e));
  window.__internal_unstable_listeners_object_id__ = {ready: {7: {target: {kind: 'Any'}, handlerId}}};
  window.__internal_unstable_listeners_function_id__({event: 'ready', payload: {n: 1}}, [7, 8]);
  window.__internal_unstable_listeners_function_id__({event: 'other', payload: null}, [7]);
  out.delivered = delivered.slice();
  const warnings = [];
  const consoleWarn = console.warn;
  console.warn = (...args) => { warnings.push(String(args[0])); consoleWarn.apply(console, args); };
  internals.runCallback(handlerId, 'again');
  internals.unregisterCallback(handlerId);
  internals.runCallback(handlerId, 'gone');
  console.warn = consoleWarn;
  out.callbackRuns = [delivered.length, internals.callbacks instanceof Map, warnings, handlerId];

  const errors = [];
  const consoleError = console.error;
  console.error = (...args) => { errors.push(args.map(String).join(' ')); consoleError.apply(console, args); };
  window.ipc.postMessage('{"cmd": ');
  let ran = 'none';
  const callback = internals.transformCallback(() => { ran = 'callback'; }, true);
  const error = internals.transformCallback(() => { ran = 'error'; }, true);
  window.ipc.postMessage(JSON.stringify({cmd: 'hello', callback, error, payload: {}, __BRIDGE_INVOKE_KEY__: 'x'}));
  await new Promise((r) => setTimeout(r, 2000));
  out.messageErrors = errors;
  out.wrongKeyMessage = ran;

  const frame = document.createElement('iframe');
  frame.src = '/frame';
  await new Promise((r) => { frame.onload = r; document.body.appendChild(frame); });
  out.frame = [frame.contentWindow.isBridge, typeof frame.contentWindow.__BRIDGE_INTERNALS__];
  await report(out);
  location.reload();
})();
"""

server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT, pages={"/frame": "<!doctype html><title>frame</title><p>frame</p>"})
app = Orvane()
try:
    r = server.wait_report("page")
    check(r["isBridge"] is True, "window.isBridge is true")
    check(r["keys"] == [], "Object.keys of the internals is empty (got %r)" % r["keys"])
    members = ["plugins", "postMessage", "metadata", "__BRIDGE_PATTERN__", "ipc", "convertFileSrc",
               "transformCallback", "unregisterCallback", "runCallback", "callbacks", "invoke"]
    check([a[0] for a in r["attributes"]] == members, "the internals' members in order (got %r)"
          % [a[0] for a in r["attributes"]])
    check(all(a[2:] == [False, False, False] for a in r["attributes"]),
          "every member is read-only, not enumerable, not configurable (%r)" % r["attributes"])
    check(r["extensible"] is True, "the internals object stays extensible")
    check(r["invokeKept"] is True and "assignThrew" not in r, "assigning invoke has no effect and does not throw")
    check(r["labels"] == ["main", "main"], "metadata names window main and web view main (%r)" % r["labels"])
    check(r["pattern"] == "brownfield" and r["patternFrozen"], "the pattern record is brownfield and frozen")
    check(r["internalsIpcFrozen"] is True, "the internals' ipc is a frozen function")
    check(r["ipc"] == [True, False, False], "window.ipc is frozen and cannot be replaced (%r)" % r["ipc"])
    check(r["convert"] == "asset://localhost/C%3A%5CUsers%5CAna%20Li%5Cphoto.png",
          "convertFileSrc encodes the whole path (%r)" % r["convert"])
    check(r["appCommand"] == "Command hello not found", "an unknown command is not found (%r)" % r["appCommand"])
    check(r["pluginCommand"] == "Command plugin:nowhere|thing not allowed by ACL",
          "an ungranted plugin command is refused by the ACL (%r)" % r["pluginCommand"])
    check(r["channelFetch"] == ["data not found", "missing channel id header"],
          "the channel-data fetch is never refused by the ACL and reads its header option (%r)" % r["channelFetch"])
    check(r["wrongKey"].startswith("failed TypeError"),
          "a request with a wrong key fails as a network error, with no reply to read (%r)" % r["wrongKey"])
    check(r["missingKey"] == [500, "text/plain", "missing Bridge-Invoke-Key header"],
          "a request without the key header gets 500 and the text, readable across origins (%r)" % r["missingKey"])
    check(r["get"] == [405, "only POST and OPTIONS are allowed"], "GET gets 405 (%r)" % r["get"])
    check(r["options"] == [200, ""], "OPTIONS to any path gets an empty 200 (%r)" % r["options"])
    check(r["delivered"] == [{"event": "ready", "payload": {"n": 1}, "id": 7}],
          "event delivery runs the handler of each registered listener id with the envelope (%r)" % r["delivered"])
    runs, is_map, warnings, handler_id = r["callbackRuns"]
    check(runs == 2 and is_map, "a callback runs until it is unregistered; callbacks is a Map")
    check(warnings == ["[BRIDGE] Couldn't find callback id %d. This can happen when the app was reloaded while "
                       "the host was running an asynchronous operation." % handler_id],
          "running a missing callback warns with its id (%r)" % warnings)
    check(r["messageErrors"] == [],
          "a malformed page message without the key is dropped unread, without a word (%r)" % r["messageErrors"])
    check(r["wrongKeyMessage"] == "none", "a page message with a wrong key runs no callback")
    check(r["frame"] == [None, "undefined"], "an iframe gets no bridge scripts (%r)" % r["frame"])

    again = server.wait_report("reloaded")
    check(again["isBridge"] and again["invoke"] == "function", "after a reload the bridge is there again")
    check(again["refusal"] == "Command hello not found", "and invoke works after the reload")

    log = app.output()
    key_lines = [l for l in log.splitlines() if "invoke key" in l]
    # The wrong-key request, and the two page messages without the key (the
    # malformed one and the one with a wrong key), dropped in the web process.
    check(len(key_lines) == 3, "each request or message without the key wrote one line on standard error (%r)"
          % key_lines)
finally:
    app.kill()
    server.stop()
