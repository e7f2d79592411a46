#!/usr/bin/python3
"""Start-up time and memory of the whole shell, against a bare WebKitGTK window.

    bench/startup_memory.py SHELL_EXE BARE_WINDOW_EXE [--rounds 5] [--compositing off|on|both]

SHELL_EXE must have been built with WORKBENCH_URL=http://127.0.0.1:47810/app
(or pass --url with the URL it was built with); bare-window gets the same URL
as its argument. Runs itself inside tests/e2e/session.sh (private Xvfb,
openbox and session bus) unless already there.

Per round each program is started once (the order alternates between
rounds) and measured for:
  start-up  time from spawn until the server receives the page's /loaded
            beacon, sent from its load event;
  PSS       after the page has settled, summed over the program and all its
            descendants (WebKitWebProcess, WebKitNetworkProcess, ...), from
            /proc/PID/smaps_rollup.
Prints per-run figures, the medians and the shell/bare ratios. The aim is
for the shell to stay within 5% of the bare window; nothing is asserted.
"""

import argparse
import json
import os
import signal
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness as h  # noqa: E402

DEMO_APP = os.path.join(HERE, "..", "demo", "app")
BEACON = ("<script>addEventListener('load', () => "
          "fetch('/loaded', {cache: 'no-store'}).catch(() => {}));</script>")
TARGET_RATIO = 1.05

# Stand-in for the workbench when demo/app is absent: an agent console with a
# queue, a conversation and a customer card, built by script like the real
# single-page app, so layout, style and JS costs are in the picture.
BUILTIN_PAGE = """<!doctype html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>Halvex 坐席工作台</title>
<style>
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.45 sans-serif; color: #1d2733; background: #eef1f5;
       display: grid; grid-template: 52px 1fr / 300px 1fr 320px; height: 100vh; }
header { grid-column: 1 / 4; display: flex; align-items: center; gap: 16px; padding: 0 18px;
         background: linear-gradient(90deg, #1f4e8c, #2b6cb0); color: #fff;
         box-shadow: 0 2px 6px rgba(0,0,0,.2); }
header .status { margin-left: auto; padding: 4px 10px; border-radius: 12px; background: #38a169; }
aside, main, section { overflow: auto; }
aside { background: #fff; border-right: 1px solid #d5dbe3; }
.conv { display: flex; gap: 10px; padding: 10px 12px; border-bottom: 1px solid #edf0f4; cursor: pointer; }
.conv:hover { background: #f3f7fc; }
.avatar { flex: none; width: 36px; height: 36px; border-radius: 50%; display: grid;
          place-items: center; color: #fff; font-weight: 600; }
.conv .meta { min-width: 0; flex: 1; }
.conv .line { white-space: nowrap; overflow: hidden; text-overflow: ellipsis; color: #5b6776; }
.badge { background: #e53e3e; color: #fff; border-radius: 9px; padding: 0 6px; font-size: 12px; height: 18px; }
main { display: flex; flex-direction: column; }
#log { flex: 1; overflow: auto; padding: 16px 20px; }
.msg { max-width: 70%; margin: 8px 0; padding: 8px 12px; border-radius: 10px;
       background: #fff; box-shadow: 0 1px 2px rgba(0,0,0,.08); }
.msg.agent { margin-left: auto; background: #d9ecff; }
.msg time { display: block; font-size: 11px; color: #8793a3; }
form { display: flex; gap: 8px; padding: 12px; border-top: 1px solid #d5dbe3; background: #fff; }
textarea { flex: 1; height: 72px; resize: none; border: 1px solid #c3ccd8; border-radius: 6px; padding: 8px; }
button { padding: 0 18px; border: 0; border-radius: 6px; background: #2b6cb0; color: #fff; }
section { background: #fff; border-left: 1px solid #d5dbe3; padding: 14px; }
dl { display: grid; grid-template-columns: 90px 1fr; gap: 6px 10px; }
dt { color: #8793a3; }
table { width: 100%; border-collapse: collapse; margin-top: 12px; font-size: 13px; }
td, th { border-bottom: 1px solid #edf0f4; padding: 5px 4px; text-align: left; }
</style></head>
<body>
<header><svg width="24" height="24" viewBox="0 0 24 24"><circle cx="12" cy="12" r="10"
 fill="none" stroke="#fff" stroke-width="2"/><path d="M7 12h10M12 7v10" stroke="#fff" stroke-width="2"/></svg>
<strong>Halvex 坐席工作台</strong><span id="clock"></span><span class="status">在线</span></header>
<aside id="queue"></aside>
<main><div id="log"></div>
<form onsubmit="return false"><textarea placeholder="输入回复…"></textarea><button>发送</button></form></main>
<section><h3>客户信息</h3><dl id="card"></dl><table id="orders"><tr><th>订单</th><th>状态</th><th>金额</th></tr></table></section>
<script>
const names = ['王芳', '李伟', '张敏', '刘洋', '陈静', '杨磊', '赵丽', '黄强', '周杰', '吴霞'];
const lines = ['您好，我的订单还没有发货', '请问可以修改收货地址吗？', '退款什么时候到账',
               '商品有质量问题，需要换货', '发票怎么开', '谢谢，问题已经解决了'];
const colours = ['#e53e3e', '#dd6b20', '#38a169', '#3182ce', '#805ad5', '#d53f8c'];
const queue = document.getElementById('queue');
for (let i = 0; i < 60; i++) {
  const c = document.createElement('div');
  c.className = 'conv';
  const name = names[i % names.length];
  c.innerHTML = `<div class="avatar" style="background:${colours[i % colours.length]}">${name[0]}</div>
    <div class="meta"><b>${name}</b> <small>#${10240 + i}</small>
    <div class="line">${lines[i % lines.length]}</div></div>` +
    (i % 4 === 0 ? `<span class="badge">${1 + i % 5}</span>` : '');
  queue.appendChild(c);
}
const log = document.getElementById('log');
for (let i = 0; i < 40; i++) {
  const m = document.createElement('div');
  m.className = 'msg' + (i % 2 ? ' agent' : '');
  m.innerHTML = `${lines[(i * 7) % lines.length]}。${'详细说明'.repeat(1 + i % 4)}<time>10:${String(i).padStart(2, '0')}</time>`;
  log.appendChild(m);
}
log.scrollTop = log.scrollHeight;
const card = document.getElementById('card');
for (const [k, v] of [['姓名', '王芳'], ['会员', '金卡'], ['电话', '138****5678'], ['城市', '杭州'],
                      ['累计订单', '27'], ['上次联系', '3 天前']]) {
  card.insertAdjacentHTML('beforeend', `<dt>${k}</dt><dd>${v}</dd>`);
}
const orders = document.getElementById('orders');
for (let i = 0; i < 12; i++) {
  orders.insertAdjacentHTML('beforeend',
    `<tr><td>SO${88000 + i}</td><td>${['已发货', '待付款', '已完成'][i % 3]}</td><td>¥${(i * 37.5 + 19).toFixed(2)}</td></tr>`);
}
setInterval(() => { document.getElementById('clock').textContent = new Date().toLocaleTimeString(); }, 1000);
</script>
</body></html>
"""


def memory_kib(pid):
    """{'pss', 'uss', 'rss'} of one process in KiB (zeros if it is gone).

    PSS shares each mapped page among the processes using it, so other
    WebKit programs on the machine lower it; USS (private pages) does not
    move with them and is printed alongside as a cross-check.
    """
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3 and parts[2] == "kB":
                    fields[parts[0].rstrip(":")] = int(parts[1])
    except (OSError, ValueError):
        pass
    return {"pss": fields.get("Pss", 0), "rss": fields.get("Rss", 0),
            "uss": fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0)}


def comm(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return "?"


def measure(server, name, argv, env, unset, timeout, settle):
    server.clear()
    proc = h.Shell(argv=argv, env=env, unset=unset).start()
    try:
        loaded = server.wait_for("/loaded", timeout)[0]
        startup_ms = (loaded.t - proc.spawn_time) * 1000
        time.sleep(settle)
        tree = [proc.pid] + proc.descendants()
        per_process = {f"{comm(p)}[{p}]": memory_kib(p) for p in tree}
        total = {k: sum(m[k] for m in per_process.values()) for k in ("pss", "uss", "rss")}
        helpers = proc.descendants()
        proc.proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(15)
        except AssertionError:
            print(f"  {name}: did not exit on SIGTERM, killed", file=sys.stderr)
        # Let helpers go before the next run so runs do not overlap.
        deadline = time.monotonic() + 10
        while any(h.pid_alive(p) for p in helpers) and time.monotonic() < deadline:
            time.sleep(0.05)
        return {"startup_ms": startup_ms, "pss_kib": total["pss"], "uss_kib": total["uss"],
                "rss_kib": total["rss"], "processes": per_process}
    except AssertionError as e:
        print(f"  {name}: failed: {e}\n{proc.stderr()[-2000:]}", file=sys.stderr)
        return None
    finally:
        proc.kill()


def median(values):
    return statistics.median(values) if values else float("nan")


def run_config(args, server, compositing):
    unset = () if compositing == "off" else ("WEBKIT_DISABLE_COMPOSITING_MODE",)
    env = {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"} if compositing == "off" else {}
    programs = {"shell": [args.shell], "bare": [args.bare, args.url]}
    results = {"shell": [], "bare": []}
    label = ("compositing off (WEBKIT_DISABLE_COMPOSITING_MODE=1)" if compositing == "off"
             else "compositing on (WEBKIT_DISABLE_COMPOSITING_MODE unset)")
    print(f"\n== {label}: {args.warmup} warm-up + {args.rounds} rounds, settle {args.settle:g}s")
    for i in range(args.warmup + args.rounds):
        order = ("shell", "bare") if i % 2 == 0 else ("bare", "shell")
        for name in order:
            r = measure(server, name, programs[name], env, unset, args.timeout, args.settle)
            tag = "warm-up" if i < args.warmup else f"round {i - args.warmup + 1}"
            if r is None:
                continue
            print(f"  {tag:8} {name:5} start-up {r['startup_ms']:7.0f} ms   "
                  f"PSS {r['pss_kib'] / 1024:7.1f} MiB   USS {r['uss_kib'] / 1024:7.1f} MiB   "
                  f"({len(r['processes'])} processes)")
            if args.verbose:
                for proc_name, m in sorted(r["processes"].items()):
                    print(f"           {proc_name:28} PSS {m['pss'] / 1024:7.1f}   "
                          f"USS {m['uss'] / 1024:7.1f}   RSS {m['rss'] / 1024:7.1f} MiB")
            if i >= args.warmup:
                results[name].append(r)

    summary = {}
    for name in ("shell", "bare"):
        summary[name] = {
            "runs": len(results[name]),
            "startup_ms": median([r["startup_ms"] for r in results[name]]),
            "pss_mib": median([r["pss_kib"] for r in results[name]]) / 1024,
            "uss_mib": median([r["uss_kib"] for r in results[name]]) / 1024,
        }
    s, b = summary["shell"], summary["bare"]
    summary["ratio"] = {key: s[field] / b[field] if b[field] else float("nan")
                        for key, field in (("startup", "startup_ms"), ("pss", "pss_mib"),
                                           ("uss", "uss_mib"))}
    print(f"\n  {'median':12} {'start-up ms':>12} {'PSS MiB':>10} {'USS MiB':>10} {'runs':>5}")
    for name, row in (("shell", s), ("bare-window", b)):
        print(f"  {name:12} {row['startup_ms']:12.0f} {row['pss_mib']:10.1f} "
              f"{row['uss_mib']:10.1f} {row['runs']:5}")
    for key, value in summary["ratio"].items():
        verdict = "within" if value <= TARGET_RATIO else "over"
        print(f"  shell/bare {key:8} {value:6.3f}  ({verdict} the {TARGET_RATIO:.2f} aim)")
    return {"compositing": compositing, "summary": summary, "runs": results}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("shell", help="corvane-seat executable")
    parser.add_argument("bare", help="bare-window executable")
    parser.add_argument("--url", default=h.workbench_url(),
                        help="workbench URL the shell was built with (default %(default)s)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--warmup", type=int, default=1, help="unrecorded rounds first (default 1)")
    parser.add_argument("--settle", type=float, default=3.0,
                        help="seconds after /loaded before reading memory (default 3)")
    parser.add_argument("--timeout", type=float, default=60.0, help="per-run start-up deadline")
    parser.add_argument("--compositing", choices=("off", "on", "both"), default="off",
                        help="off: WEBKIT_DISABLE_COMPOSITING_MODE=1 (default); on: unset")
    parser.add_argument("--app-dir", default=DEMO_APP if os.path.isdir(DEMO_APP) else None,
                        help="serve this directory as the app (default: demo/app if present, "
                             "else a built-in page)")
    parser.add_argument("--json", help="also write all figures to this file")
    parser.add_argument("-v", "--verbose", action="store_true", help="PSS per process")
    args = parser.parse_args()

    if not h.in_session():
        argv = [h.SESSION_SH, sys.executable, os.path.abspath(__file__)] + sys.argv[1:]
        os.execv(h.SESSION_SH, argv)

    args.shell = os.path.abspath(args.shell)
    args.bare = os.path.abspath(args.bare)
    page = f"{os.path.abspath(args.app_dir)}/index.html" if args.app_dir else "built-in page"
    print(f"shell {args.shell}\nbare  {args.bare}\nurl   {args.url} serving {page}")

    if args.app_dir:
        server = h.WorkbenchServer(args.url, app_dir=args.app_dir, inject=BEACON)
    else:
        server = h.WorkbenchServer(args.url, app_html=BUILTIN_PAGE, inject=BEACON)
    configs = ("off", "on") if args.compositing == "both" else (args.compositing,)
    with server:
        report = [run_config(args, server, c) for c in configs]
    if args.json:
        with open(args.json, "w") as f:
            json.dump(report, f, indent=2, ensure_ascii=False)
    failed = any(row["runs"] == 0 for r in report for row in
                 (r["summary"]["shell"], r["summary"]["bare"]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
