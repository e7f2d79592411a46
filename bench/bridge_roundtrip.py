#!/usr/bin/python3
"""Round trips through the whole shell against the bare WebKitGTK mechanisms.

    bench/bridge_roundtrip.py SHELL_EXE BARE_BRIDGE_EXE [--rounds 3] [--calls 300]

SHELL_EXE must be a test build (HALVEX_TEST_HOOKS=ON: the echo module) with
WORKBENCH_URL=http://127.0.0.1:47810/app; BARE_BRIDGE_EXE is bench/bare_bridge.
Runs itself inside tests/e2e/session.sh unless already there. Both programs
load a page from a loopback server, served cross-origin isolated so that
performance.now() has better than 1 ms resolution; the page measures and
reports. The programs take turns, round after round, in one run.

Per program:
  small        invoke round trip (shell: refused "notify", admitted echo of a
               small object) / a POST of the same body to an echo scheme
               handler, read as JSON (bare)
  16 MiB       raw-bytes round trip: echo of an ArrayBuffer / POST to the
               echo handler, read as an ArrayBuffer
  parked       a 16 MiB channel message, parked and fetched by the page /
               a 16 MiB GET from the scheme handler
  pushes       20000 small channel messages pushed at once / 20000 separate
               evaluate_javascript calls
Prints medians and p99 with the shell/bare ratios; nothing is asserted.
Goals: refused round trip within 1.15 x bare, 16 MiB within 1.2 x, pushes
at least as fast as bare evaluations.
"""

import argparse
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "page"))
import pages as p  # noqa: E402
import harness as h  # noqa: E402

ISOLATED = {"Cross-Origin-Opener-Policy": "same-origin", "Cross-Origin-Embedder-Policy": "require-corp"}
BIG = 16 * 1024 * 1024
PUSHES = 20000

# Shared by both pages: timing helpers. `calls` and `big` are filled in.
TIMING = r"""
const CALLS = @CALLS@, BIG_ROUNDS = @BIG_ROUNDS@, BIG = @BIG@, PUSHES = @PUSHES@;
await report("isolated", self.crossOriginIsolated);
const time = async (n, step) => {
  for (let i = 0; i < Math.min(20, n); i++) await step();  // warm-up
  const out = [];
  for (let i = 0; i < n; i++) {
    const t0 = performance.now();
    await step();
    out.push(performance.now() - t0);
  }
  return out;
};
const big = new Uint8Array(BIG).fill(7).buffer;
"""

SHELL_PAGE = TIMING + r"""
const internals = window.__HALVEX_INTERNALS__;
const { Channel } = window.__HALVEX__.core;
await report("small refused", await time(CALLS, () =>
  internals.invoke("plugin:notification|notify", { options: {} }).catch(() => {})));
await report("small admitted", await time(CALLS, () => internals.invoke("plugin:echo|echo", { a: 1, b: "two" })));
await report("16 MiB", await time(BIG_ROUNDS, async () => {
  const back = await internals.invoke("plugin:echo|echo", big);
  if (back.byteLength !== BIG) throw new Error("short echo");
}));
await report("parked", await time(BIG_ROUNDS, () => new Promise((resolve) => {
  const channel = new Channel((message) => { if (message.byteLength === BIG) resolve(); });
  internals.invoke("plugin:echo|stream", { channel, items: [{ bytes: BIG }] });
})));
await report("pushes", await time(3, () => new Promise((resolve) => {
  let n = 0;
  const channel = new Channel(() => { if (++n === PUSHES) resolve(); });
  internals.invoke("plugin:echo|push", { channel, count: PUSHES });
})));
await report("done", true);
"""

BARE_PAGE = TIMING + r"""
const post = (body) => fetch("bench-echo://localhost/echo", {
  method: "POST", body, headers: { "Content-Type": "application/octet-stream" } });
const small = JSON.stringify({ a: 1, b: "two" });
const echoSmall = async () => (await post(small)).json();
await report("small refused", await time(CALLS, echoSmall));
await report("small admitted", await time(CALLS, echoSmall));
await report("16 MiB", await time(BIG_ROUNDS, async () => {
  const back = await (await post(big)).arrayBuffer();
  if (back.byteLength !== BIG) throw new Error("short echo");
}));
await report("parked", await time(BIG_ROUNDS, async () => {
  const back = await (await fetch("bench-echo://localhost/bytes/" + BIG)).arrayBuffer();
  if (back.byteLength !== BIG) throw new Error("short answer");
}));
await report("pushes", await time(3, () => new Promise((resolve) => {
  let n = 0;
  window.benchPush = () => { if (++n === PUSHES) resolve(); };
  window.webkit.messageHandlers.bench.postMessage(PUSHES);
})));
await report("done", true);
"""

MEASURES = ["small refused", "small admitted", "16 MiB", "parked", "pushes"]


def run_once(argv, page, timeout=300):
    results = p.Results()
    server = p.PageServer(p.workbench_port(), {"/app": (page, ISOLATED), "/bare": (page, ISOLATED)}, results)
    server.start()
    program = h.Shell(argv=argv).start()
    try:
        results.wait_for("done", timeout)
    except AssertionError as e:
        raise SystemExit(f"{argv[0]}: {e}\n{program.stderr()}")
    finally:
        program.kill()
        server.stop()
    if "page error" in results.values:
        raise SystemExit(f"{argv[0]}: {results.values['page error']}")
    return results.values


def p99(samples):
    ordered = sorted(samples)
    return ordered[min(len(ordered) - 1, int(0.99 * len(ordered)))]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("shell")
    ap.add_argument("bare")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--calls", type=int, default=300)
    ap.add_argument("--big-rounds", type=int, default=10)
    args = ap.parse_args()
    if not h.in_session():
        os.execv(h.SESSION_SH, [h.SESSION_SH, sys.executable, os.path.abspath(sys.argv[0])] + sys.argv[1:])

    fill = {"@CALLS@": str(args.calls), "@BIG_ROUNDS@": str(args.big_rounds), "@BIG@": str(BIG),
            "@PUSHES@": str(PUSHES)}

    def page(body):
        for k, v in fill.items():
            body = body.replace(k, v)
        return p.page(body)

    url = f"http://127.0.0.1:{p.workbench_port()}"
    programs = {"shell": ([os.path.abspath(args.shell)], page(SHELL_PAGE)),
                "bare": ([os.path.abspath(args.bare), url + "/bare"], page(BARE_PAGE))}
    samples = {name: {m: [] for m in MEASURES} for name in programs}
    for r in range(args.rounds):
        order = ["shell", "bare"] if r % 2 == 0 else ["bare", "shell"]
        for name in order:
            argv, html = programs[name]
            values = run_once(argv, html)
            if not values.get("isolated"):
                print(f"warning: {name} page is not cross-origin isolated; timer resolution is 1 ms")
            for m in MEASURES:
                samples[name][m].extend(values[m])
            print(f"round {r + 1}: {name} done", flush=True)

    print()
    print(f"{'measure':<16}{'shell median':>14}{'bare median':>13}{'ratio':>8}{'shell p99':>12}{'bare p99':>11}")
    for m in MEASURES:
        s, b = samples["shell"][m], samples["bare"][m]
        if m == "pushes":
            rate = lambda xs: PUSHES / (statistics.median(xs) / 1000)  # noqa: E731
            print(f"{m:<16}{rate(s):>11.0f}/s{rate(b):>10.0f}/s{rate(s) / rate(b):>8.2f}"
                  f"{statistics.median(s):>10.1f}ms{statistics.median(b):>9.1f}ms")
            continue
        ms, mb = statistics.median(s), statistics.median(b)
        print(f"{m:<16}{ms:>12.3f}ms{mb:>11.3f}ms{ms / mb:>8.2f}{p99(s):>10.3f}ms{p99(b):>9.3f}ms")
    print("\npushes: messages per second over the whole burst (higher is better), then its median duration.")
    print("goals: small refused <= 1.15 x bare, 16 MiB <= 1.2 x, pushes >= bare.")


if __name__ == "__main__":
    main()
