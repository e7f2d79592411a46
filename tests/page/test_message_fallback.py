"""A page whose content security policy blocks the ipc scheme: the first call
falls back to the message handler, is answered once, and every later call of
that page goes by message. Answers come back as evaluated scripts, so large
ones and ones the script-literal form would misread are checked here."""

import pages as p

# Runs before anything else of the page, while the calls the page scripts
# make at load are still on their way: this call, too, goes by the scheme
# first, fails, and is sent again by message.
FIRST = r"""<script>
window.violations = 0;
document.addEventListener("securitypolicyviolation", (e) => {
  if (e.blockedURI.startsWith("ipc:")) window.violations += 1;
});
window.warnings = [];
const warn = console.warn;
console.warn = (...args) => { window.warnings.push(args.join(" ")); warn(...args); };
window.firstCall = outcome(window.__HALVEX_INTERNALS__.invoke("plugin:echo|echo", { first: true }));
</script>"""

CHECKS = r"""
const internals = window.__HALVEX_INTERNALS__;
await check("first call", () => window.firstCall);
await sleep(200);
await check("violations after the first call", () => window.violations);
await check("second call", () => outcome(internals.invoke("plugin:echo|echo", { second: true })));
await sleep(200);
await check("violations after the second call", () => window.violations);
await check("refused", () => outcome(internals.invoke("plugin:notification|notify", { options: {} })));

// A JSON array text of exactly n bytes.
const textOf = (n) => '["' + "x".repeat(n - 4) + '"]';
await check("answer sizes", async () => {
  const same = {};
  for (const n of [10240, 10241, 300000]) {
    const answer = await internals.invoke("plugin:echo|echo", JSON.parse(textOf(n)));
    same[n] = JSON.stringify(answer) === textOf(n);
  }
  return same;
});
await check("awkward members", async () => {
  const sent = JSON.parse('{"__proto__": {"polluted": true}, "quote": "it\'s \\\\ \\u2028 <\\/script>"}');
  const answer = await internals.invoke("plugin:echo|echo", sent);
  return { keys: Object.keys(answer), own: answer.__proto__, polluted: answer.polluted === true, quote: answer.quote };
});
await check("bytes as numbers", () => outcome(internals.invoke("plugin:echo|echo", new Uint8Array([1, 2, 3]).buffer)));
await sleep(300);
await check("warnings", () => window.warnings);
await check("pending callbacks", () => internals.callbacks.size);
await report("done", true);
"""


class MessageFallback(p.PageRun):
    PAGES = {"/app": (p.page(CHECKS, head=FIRST), {"Content-Security-Policy": "connect-src 'self'"})}

    def test_first_failure_switches_the_page_to_messages(self):
        self.assertEqual(self.result("first call"), {"resolved": {"first": True}})
        # The calls in flight when the scheme first failed: the page's own
        # load-time calls and the first call above.
        failed = self.result("violations after the first call")
        self.assertGreaterEqual(failed, 2)
        self.assertEqual(self.result("second call"), {"resolved": {"second": True}})
        self.assertEqual(self.result("violations after the second call"), failed, "the scheme is not tried again")
        self.assertEqual(self.result("refused"),
                         {"rejected": "Command plugin:notification|notify not allowed by ACL"})
        self.assertEqual(self.result("bytes as numbers"), {"resolved": [1, 2, 3]})

    def test_every_call_is_answered_once(self):
        # One fallback warning per failed fetch, each resent once; no answer
        # came for a callback that was already gone.
        warnings = self.result("warnings")
        self.assertEqual(len(warnings), self.result("violations after the second call"), warnings)
        self.assertTrue(all("ipc scheme failed" in w for w in warnings), warnings)
        self.assertEqual(self.result("pending callbacks"), 0)

    def test_evaluated_answers_equal_what_json_parse_gives(self):
        self.assertEqual(self.result("answer sizes"), {"10240": True, "10241": True, "300000": True})
        self.assertEqual(self.result("awkward members"), {
            "keys": ["__proto__", "quote"], "own": {"polluted": True}, "polluted": False,
            "quote": "it's \\ \u2028 </script>"})


if __name__ == "__main__":
    p.main()
