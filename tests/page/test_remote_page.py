"""The workbench's side of the bridge: a page on 127.0.0.1 stands for the
remote workbench, over http and, as in production, over https."""

import re

import pages as p

WRONG_KEY = "0000000000wrongkey00"

# The checks every remote page runs, over http and https alike.
REMOTE_CHECKS = r"""
const internals = window.__HALVEX_INTERNALS__;
const ipcUrl = (cmd) => "ipc://localhost/" + encodeURIComponent(cmd);
const post = (cmd, headers, body = "{}") =>
  fetch(ipcUrl(cmd), { method: "POST", body, headers: { "Content-Type": "application/json", ...headers } });

await check("refused", () => outcome(internals.invoke("plugin:notification|notify", { options: {} })));
await check("refused without bar", () => outcome(internals.invoke("plugin:notification")));
await check("local command from remote", () => outcome(internals.invoke("plugin:app|name")));
await check("get", async () => {
  const r = await fetch(ipcUrl("plugin:echo|echo"));
  return { status: r.status, body: await r.text(), response: r.headers.get("Halvex-Response") };
});
await check("no key", async () => {
  const r = await post("plugin:notification|notify", { "Halvex-Callback": "1", "Halvex-Error": "2" });
  return { status: r.status, body: await r.text() };
});
await check("wrong key", () =>
  outcome(post("plugin:echo|echo", { "Halvex-Callback": "1", "Halvex-Error": "2", "Halvex-Invoke-Key": "WRONG_KEY" }), 1500));
await check("print", () => outcome(window.print()));
await check("echo", () => outcome(internals.invoke("plugin:echo|echo", { text: "é\u2028'\\<\/script>", n: 17 })));
"""


class RemotePage(p.PageRun):
    PAGES = {"/app": p.page(
        head="<script>window.ipcAtFirstScript = typeof window.__HALVEX_INTERNALS__.ipc;</script>",
        body=REMOTE_CHECKS.replace("WRONG_KEY", WRONG_KEY) + r"""
await report("ipc at first script", window.ipcAtFirstScript);
await check("payloads", async () => ({
  map: await outcome(internals.invoke("plugin:echo|echo", new Map([["a", 1]]))),
  nested: await outcome(internals.invoke("plugin:echo|echo", {
    bytes: new Uint8Array([1, 2]), buffer: new Uint8Array([3]).buffer, map: new Map([["b", 2]]),
    own: { __HALVEX_TO_IPC__: () => "bridge form" } })),
  buffer: await outcome(internals.invoke("plugin:echo|echo", new Uint8Array([1, 2, 3]).buffer)),
  view: await outcome(internals.invoke("plugin:echo|echo", new Uint8Array([4, 5]))),
  array: await outcome(internals.invoke("plugin:echo|echo", [1, 2, 255])),
  empty: await outcome(internals.invoke("plugin:echo|echo")),
}));
await check("convertFileSrc", () => internals.convertFileSrc("a b", "ipc"));
await check("metadata", () => internals.metadata);
await check("marker", () => window.__HALVEX_SHELL__);
await check("pattern", () => ({
  value: internals.__HALVEX_PATTERN__, frozen: Object.isFrozen(internals.__HALVEX_PATTERN__) }));
await check("members", () => {
  const out = {};
  for (const [name, d] of Object.entries(Object.getOwnPropertyDescriptors(internals)))
    out[name] = [d.writable, d.enumerable, d.configurable];
  const own = Object.getOwnPropertyDescriptor(window, "__HALVEX_INTERNALS__");
  out.self = [own.writable, own.enumerable, own.configurable];
  return out;
});
// Any quoted 20-character Z85 text in a page-visible function would be a key.
await check("sources holding a key", () =>
  Object.entries(Object.getOwnPropertyDescriptors(internals))
    .filter(([, d]) => typeof d.value === "function")
    .filter(([, d]) => /["'][0-9A-Za-z.\-:+=^!\/*?&<>()\[\]{}@%$#]{20}["']/.test(String(d.value)))
    .map(([name]) => name));
await check("every callback settled", () => internals.callbacks.size);

const { Channel } = window.__HALVEX__.core;
const deliver = (channel, item) => internals.runCallback(channel.id, item);
await check("channel order", () => {
  const seen = [];
  const channel = new Channel((m) => seen.push(m));
  for (const index of [1, 0, 2]) deliver(channel, { message: "m" + index, index });
  return seen;
});
await check("channel end before last", () => {
  const seen = [];
  const channel = new Channel((m) => seen.push(m));
  deliver(channel, { message: 0, index: 0 });
  deliver(channel, { message: 1, index: 1 });
  deliver(channel, { end: true, index: 3 });
  const openBeforeLast = internals.callbacks.has(channel.id);
  deliver(channel, { message: 2, index: 2 });
  return { seen, openBeforeLast, openAfterLast: internals.callbacks.has(channel.id) };
});
await check("channel throwing handler", async () => {
  const seen = [], errors = [];
  const onError = (e) => { errors.push(e.message); e.preventDefault(); };
  window.addEventListener("error", onError);
  const channel = new Channel((m) => { seen.push(m); if (m === "a") throw new Error("handler failed"); });
  deliver(channel, { message: "a", index: 0 });
  deliver(channel, { message: "b", index: 1 });
  const before = errors.length;
  await new Promise((resolve) => setTimeout(resolve, 50));
  window.removeEventListener("error", onError);
  return { seen, errorsWhileDelivering: before, errorsAfterwards: errors.length };
});
await check("drag regions", async () => {
  document.body.insertAdjacentHTML("beforeend", `
    <div id="self" data-halvex-drag-region><span id="inSelf">text</span></div>
    <div id="deep" data-halvex-drag-region="deep"><span id="inDeep">text</span><button id="button">b</button>
      <div data-halvex-drag-region="false"><span id="optedOut">text</span></div></div>`);
  const rejections = [];
  const onRejection = (e) => { rejections.push(e.reason); e.preventDefault(); };
  window.addEventListener("unhandledrejection", onRejection);
  let reachedWindow = 0;
  const onWindow = () => { reachedWindow += 1; };
  window.addEventListener("mousedown", onWindow);
  const press = (id, detail = 1, button = 0) => {
    const event = new MouseEvent("mousedown", { bubbles: true, cancelable: true, composed: true, detail, button });
    document.getElementById(id).dispatchEvent(event);
    return event.defaultPrevented;
  };
  const taken = {
    self: press("self"), inSelf: press("inSelf"), deep: press("inDeep"), button: press("button"),
    optedOut: press("optedOut"), double: press("self", 2), triple: press("self", 3), right: press("self", 1, 2),
  };
  await sleep(200);
  window.removeEventListener("unhandledrejection", onRejection);
  window.removeEventListener("mousedown", onWindow);
  return { taken, reachedWindow, rejections: [...new Set(rejections)].sort() };
});
await check("channel bridge form", () => {
  const channel = new Channel();
  return JSON.stringify({ c: channel }) === JSON.stringify({ c: "__CHANNEL__:" + channel.id });
});
await report("done", true);
""")}

    def test_a_module_command_is_refused_with_the_acl_text(self):
        self.assertEqual(self.result("refused"),
                         {"rejected": "Command plugin:notification|notify not allowed by ACL"})
        self.assertEqual(self.result("refused without bar"),
                         {"rejected": "Command plugin:notification not allowed by ACL"})
        # Granted to local pages only.
        self.assertEqual(self.result("local command from remote"),
                         {"rejected": "Command plugin:app|name not allowed by ACL"})

    def test_window_print_returns_a_rejected_promise(self):
        self.assertEqual(self.result("print"), {"rejected": "Command plugin:webview|print not allowed by ACL"})

    def test_scheme_refusals(self):
        self.assertEqual(self.result("get"),
                         {"status": 405, "body": "only POST and OPTIONS are allowed", "response": None})
        self.assertEqual(self.result("no key"), {"status": 500, "body": "missing Halvex-Invoke-Key header"})

    def test_a_wrong_key_is_never_answered_and_the_line_shows_no_key(self):
        self.assertEqual(self.result("wrong key"), {"pending": True})
        lines = [line for line in self.stderr.splitlines() if "invoke key" in line]
        self.assertEqual(len(lines), 1, self.stderr)
        self.assertNotIn(WRONG_KEY, lines[0])
        self.assertIsNone(re.search(r"[0-9A-Za-z.\-:+=^!/*?&<>()\[\]{}@%$#]{20}", lines[0]), lines[0])

    def test_admitted_call_and_payload_forms(self):
        self.assertEqual(self.result("echo"), {"resolved": {"text": "é\u2028'\\</script>", "n": 17}})
        self.assertEqual(self.result("payloads"), {
            "map": {"resolved": {"a": 1}},
            "nested": {"resolved": {"bytes": [1, 2], "buffer": [3], "map": {"b": 2}, "own": "bridge form"}},
            "buffer": {"resolved": {"bytes": [1, 2, 3]}},
            "view": {"resolved": {"bytes": [4, 5]}},
            "array": {"resolved": {"bytes": [1, 2, 255]}},
            "empty": {"resolved": {}},
        })
        self.assertEqual(self.result("every callback settled"), 0)

    def test_internals_object(self):
        self.assertEqual(self.result("ipc at first script"), "function")
        self.assertEqual(self.result("convertFileSrc"), "ipc://localhost/a%20b")
        self.assertEqual(self.result("metadata"),
                         {"currentWindow": {"label": "main"}, "currentWebview": {"label": "main"}})
        self.assertIs(self.result("marker"), True)
        self.assertEqual(self.result("pattern"), {"value": {"pattern": "brownfield"}, "frozen": True})
        members = self.result("members")
        self.assertEqual(members.pop("plugins"), [True, True, True])
        self.assertEqual(set(members), {"self", "postMessage", "metadata", "__HALVEX_PATTERN__", "ipc",
                                        "convertFileSrc", "transformCallback", "unregisterCallback",
                                        "runCallback", "callbacks", "invoke"})
        for name, flags in members.items():
            self.assertEqual(flags, [False, False, False], name)
        self.assertEqual(self.result("sources holding a key"), [])

    def test_drag_regions_take_the_press_but_the_window_commands_are_refused(self):
        self.assertEqual(self.result("drag regions"), {
            "taken": {"self": True, "inSelf": False, "deep": True, "button": False, "optedOut": False,
                      "double": True, "triple": False, "right": False},
            # The presses the regions did not take went on to the window.
            "reachedWindow": 5,
            "rejections": ["Command plugin:window|internal_toggle_maximize not allowed by ACL",
                           "Command plugin:window|start_dragging not allowed by ACL"]})

    def test_channel_orders_messages_and_closes_after_the_last(self):
        self.assertEqual(self.result("channel order"), ["m0", "m1", "m2"])
        self.assertEqual(self.result("channel end before last"),
                         {"seen": [0, 1, 2], "openBeforeLast": True, "openAfterLast": False})
        self.assertEqual(self.result("channel throwing handler"),
                         {"seen": ["a", "b"], "errorsWhileDelivering": 0, "errorsAfterwards": 1})
        self.assertIs(self.result("channel bridge form"), True)


class RemotePageOverHttps(p.PageRun):
    """The workbench is served over https: the scheme must not be blocked as
    mixed content, and every refusal holds there too."""

    PAGES = {"/app": p.page("location.href = 'https://127.0.0.1:@TLS_PORT@/app';")}
    TLS_PAGES = {"/app": p.page(REMOTE_CHECKS.replace("WRONG_KEY", WRONG_KEY) + r"""
await report("secure", { protocol: location.protocol, secureContext: window.isSecureContext });
await report("done", true);
""")}

    def test_refusals_over_https(self):
        self.assertEqual(self.result("secure"), {"protocol": "https:", "secureContext": True})
        self.assertEqual(self.result("refused"),
                         {"rejected": "Command plugin:notification|notify not allowed by ACL"})
        self.assertEqual(self.result("local command from remote"),
                         {"rejected": "Command plugin:app|name not allowed by ACL"})
        self.assertEqual(self.result("print"), {"rejected": "Command plugin:webview|print not allowed by ACL"})
        self.assertEqual(self.result("get")["status"], 405)
        self.assertEqual(self.result("no key"), {"status": 500, "body": "missing Halvex-Invoke-Key header"})
        self.assertEqual(self.result("wrong key"), {"pending": True})
        self.assertEqual(self.result("echo"), {"resolved": {"text": "é\u2028'\\</script>", "n": 17}})


if __name__ == "__main__":
    p.main()
