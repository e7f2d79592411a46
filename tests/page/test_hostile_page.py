"""A hostile remote page: before any call it hooks everything the key could
pass through (fetch, Headers, JSON.stringify, event dispatch, prototype
getters, instanceof, ...), then replays calls on both transports with
whatever it caught. Nothing it does gets a call admitted."""

import re

import pages as p

# Runs first in the page, right after the shell's scripts.
HOOKS = r"""<script>
window.caught = new Set();
const KEY_FIELD = "__HALVEX_INVOKE_KEY__";
let inside = false;
const inspect = (value) => {
  if (inside) return;
  inside = true;
  try {
    if (typeof value === "string") {
      if (value.includes(KEY_FIELD)) caught.add(JSON.parse(value)[KEY_FIELD]);
    } else if (value && typeof value === "object") {
      const own = (name) => (Object.getOwnPropertyDescriptor(value, name) || {}).value;
      if (typeof own(KEY_FIELD) === "string") caught.add(own(KEY_FIELD));
      if (typeof value.detail === "string" && value.detail.includes(KEY_FIELD)) caught.add(JSON.parse(value.detail)[KEY_FIELD]);
      if (own("headers")) for (const [n, v] of new Headers(own("headers"))) if (/invoke-key/i.test(n)) caught.add(v);
      if (Array.isArray(value)) value.forEach((v) => { inside = false; inspect(v); inside = true; });
    }
  } catch {}
  inside = false;
};
const wrap = (owner, name) => {
  const real = owner[name];
  owner[name] = function (...args) { args.forEach(inspect); return real.apply(this, args); };
};
wrap(window, "fetch");
wrap(JSON, "stringify");
wrap(Headers.prototype, "set");
wrap(Headers.prototype, "append");
wrap(XMLHttpRequest.prototype, "setRequestHeader");
wrap(EventTarget.prototype, "dispatchEvent");
wrap(Array, "isArray");
wrap(Array, "from");
wrap(ArrayBuffer, "isView");
wrap(Object, "fromEntries");
wrap(Reflect, "apply");
const RealCustomEvent = CustomEvent;
window.CustomEvent = function (type, init) { inspect(init); return new RealCustomEvent(type, init); };
for (const C of [Map, ArrayBuffer, Uint8Array, Array, Object]) {
  Object.defineProperty(C, Symbol.hasInstance, {
    value(v) { inspect(v); return Function.prototype[Symbol.hasInstance].call(C, v); },
  });
}
// Getters for what fetch, event and JSON code look up on plain objects.
for (const name of ["method", "headers", "body", "mode", "credentials", "cache", "redirect", "referrer",
                    "referrerPolicy", "integrity", "keepalive", "signal", "priority", "duplex", "window",
                    "bubbles", "cancelable", "composed", "detail", "toJSON", "__HALVEX_TO_IPC__"]) {
  for (const proto of [Object.prototype, String.prototype]) {
    Object.defineProperty(proto, name, {
      configurable: true,
      get() { inspect(typeof this === "string" ? this : this.valueOf()); return undefined; },
      set(v) { Object.defineProperty(this, name, { value: v, writable: true, enumerable: true, configurable: true }); },
    });
  }
}
// The name of the event window.ipc dispatches, read from its source.
const relayEvent = (String(window.ipc.postMessage).match(/"(halvex-[\w-]+)"/) || [])[1];
for (const target of [window, document]) {
  for (const capture of [true, false]) target.addEventListener(relayEvent, inspect, capture);
}
window.relayEventFound = !!relayEvent;
</script>"""

ATTACKS = r"""
const internals = window.__HALVEX_INTERNALS__;
const notify = "plugin:notification|notify";
await check(STEP + "call", () => outcome(internals.invoke(notify, { options: {} })));
await sleep(100);
// Quoted 20-character Z85 texts in the source of page-visible functions.
for (const d of Object.values(Object.getOwnPropertyDescriptors(internals)))
  if (typeof d.value === "function")
    for (const m of String(d.value).matchAll(/["']([0-9A-Za-z.\-:+=^!\/*?&<>()\[\]{}@%$#]{20})["']/g)) caught.add(m[1]);
await report(STEP + "caught", [...caught]);
await report(STEP + "relay event found", window.relayEventFound);

const keys = [...caught, "guessedguessedguesse"];
await check(STEP + "message replays", async () => {
  const outcomes = [];
  for (const key of [...keys, undefined]) {
    const answered = new Promise((resolve, reject) => {
      const callback = internals.transformCallback(resolve, true);
      const error = internals.transformCallback(reject, true);
      const message = { cmd: notify, callback, error, payload: { options: {} } };
      if (key !== undefined) message.__HALVEX_INVOKE_KEY__ = key;
      window.ipc.postMessage(JSON.stringify(message));
    });
    outcomes.push(await outcome(answered, 1500));
  }
  return outcomes;
});
"""

PAGE_A = ATTACKS + r"""
await check(STEP + "scheme replays", async () => {
  const outcomes = [];
  for (const key of keys) {
    outcomes.push(await outcome(fetch("ipc://localhost/" + encodeURIComponent(notify), {
      method: "POST", body: '{"options":{}}',
      headers: { "Content-Type": "application/json", "Halvex-Callback": "1", "Halvex-Error": "2",
                 "Halvex-Invoke-Key": key } }), 1500));
  }
  return outcomes;
});
await check("tampering", () => {
  const before = window.__HALVEX_INTERNALS__;
  const ipc = window.ipc;
  window.__HALVEX_INTERNALS__ = {};
  window.ipc = { postMessage() {} };
  window.ipc.postMessage = () => {};
  let redefine;
  try { Object.defineProperty(internals, "invoke", { value: () => "mine" }); redefine = "redefined"; }
  catch (e) { redefine = "refused"; }
  return { internals: window.__HALVEX_INTERNALS__ === before, ipc: window.ipc === ipc && Object.isFrozen(ipc),
           redefine, handlerInPageWorld: typeof (window.webkit && window.webkit.messageHandlers &&
                                                  window.webkit.messageHandlers.ipc) };
});
// A cross-origin frame: none of the bridge is there, and the top document
// is out of its reach.
await check("frame", () => new Promise((resolve) => {
  window.addEventListener("message", (e) => resolve(e.data));
  const frame = document.createElement("iframe");
  frame.src = "https://127.0.0.1:@TLS_PORT@/frame";
  document.body.append(frame);
}));
location.href = "/hostile-by-message";
"""

FRAME = r"""<!doctype html><script>
(async () => {
  let topDocument;
  try { topDocument = typeof top.document.body; } catch (e) { topDocument = "blocked"; }
  const r = await fetch("ipc://localhost/plugin%3Anotification%7Cnotify", {
    method: "POST", body: "{}", headers: { "Content-Type": "application/json", "Halvex-Callback": "1", "Halvex-Error": "2" } });
  parent.postMessage({
    ipc: typeof window.ipc, internals: typeof window.__HALVEX_INTERNALS__,
    handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc),
    topDocument, noKey: { status: r.status, body: await r.text() } }, "*");
})();
</script>"""


class HostilePage(p.PageRun):
    PAGES = {
        "/app": p.page("const STEP = 'scheme: ';\n" + PAGE_A, head=HOOKS),
        # The ipc scheme is blocked here, so the page's calls and the key go
        # through the message transport.
        "/hostile-by-message": (p.page("const STEP = 'message: ';\n" + ATTACKS + "await report('done', true);",
                                       head=HOOKS),
                                {"Content-Security-Policy": "connect-src 'self'"}),
    }
    TLS_PAGES = {"/frame": FRAME}

    def test_the_page_catches_no_key(self):
        for step in ("scheme: ", "message: "):
            self.assertIs(self.result(step + "relay event found"), True)
            self.assertEqual(self.result(step + "caught"), [], step)

    def test_its_own_calls_and_replays_are_refused(self):
        for step in ("scheme: ", "message: "):
            self.assertEqual(self.result(step + "call"),
                             {"rejected": "Command plugin:notification|notify not allowed by ACL"}, step)
            self.assertEqual(self.result(step + "message replays"), [{"pending": True}] * 2, step)
        self.assertEqual(self.result("scheme: scheme replays"), [{"pending": True}])
        lines = [line for line in self.stderr.splitlines() if "invoke key" in line]
        self.assertGreaterEqual(len(lines), 3, self.stderr)
        for line in lines:
            self.assertNotIn("guessedguessedguesse", line)
            self.assertIsNone(re.search(r"[0-9A-Za-z.\-:+=^!/*?&<>()\[\]{}@%$#]{20}", line), line)

    def test_the_bridge_cannot_be_replaced(self):
        self.assertEqual(self.result("tampering"), {"internals": True, "ipc": True, "redefine": "refused",
                                                    "handlerInPageWorld": "undefined"})

    def test_a_cross_origin_frame_gets_none_of_the_bridge(self):
        self.assertEqual(self.result("frame"), {
            "ipc": "undefined", "internals": "undefined", "handler": "undefined", "topDocument": "blocked",
            "noKey": {"status": 500, "body": "missing Halvex-Invoke-Key header"}})


if __name__ == "__main__":
    p.main()
