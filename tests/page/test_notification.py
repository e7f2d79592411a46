"""Notifications from the shell's real web view to a notification server on
the private session bus (python3-dbusmock's notification daemon): what the
server is asked to show, the user's answers travelling back to the page's
onAction callback, and the workbench page refused every call."""

import json
import os
import subprocess
import sys

import dbus

import pages as p
import scenario
from pages import h

BUS_NAME = "org.freedesktop.Notifications"
OBJECT_PATH = "/org/freedesktop/Notifications"
CAPABILITIES = "actions body body-markup sound persistence"
ACL = "Command plugin:notification|{} not allowed by ACL"
BUTTONS = ["default", "", "action-0", "Accept", "action-1", "Decline"]


def plain(value):
    """dbus-python values as plain Python ones."""
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, (dbus.Int32, dbus.UInt32, dbus.Int64, dbus.UInt64, dbus.Byte)):
        return int(value)
    if isinstance(value, dict):
        return {plain(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


class Daemon:
    """The mock notification server, with its recorded Notify calls."""

    def __init__(self):
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", "-m", "dbusmock", "--session", "--template", "notification_daemon",
             "-p", json.dumps({"capabilities": CAPABILITIES})],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=sys.stderr)
        self.bus = dbus.SessionBus()
        h.wait_until(lambda: self.bus.name_has_owner(BUS_NAME), 15, "the mock notification server")
        self.mock = dbus.Interface(self.bus.get_object(BUS_NAME, OBJECT_PATH), "org.freedesktop.DBus.Mock")

    def notify_calls(self):
        """Each Notify call as a dict. The mock numbers notifications from 1
        in call order, so a call's server id is its position + 1."""
        names = ["app_name", "replaces_id", "icon", "summary", "body", "actions", "hints", "timeout"]
        return [dict(zip(names, plain(args))) for _, args in self.mock.GetMethodCalls("Notify")]

    def wait_calls(self, count):
        return h.wait_until(lambda: len(c := self.notify_calls()) >= count and c, 10, f"{count} Notify call(s)")

    def emit(self, signal, signature, args):
        self.mock.EmitSignal(BUS_NAME, signal, signature, args)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def notification_threads(pid):
    """The shell's threads that wait for an answer to a notification."""
    names = []
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return names.count("notification")


def threads_gone(pid, timeout):
    try:
        h.wait_until(lambda: notification_threads(pid) == 0, timeout, "the notification threads to end")
        return True
    except AssertionError:
        return False


# The workbench page: every call refused; the constructor still returns and
# its refusals (and the load-time query's) surface as unhandled rejections.
REMOTE = r"""
const n = window.__HALVEX__.notification;
const returned = typeof new Notification("Hello", { body: "Hi" });
n.sendNotification("Hi");
await check("refusals", async () => ({
  requestPermission: await outcome(Notification.requestPermission()),
  isPermissionGranted: await outcome(n.isPermissionGranted()),
  registerActionTypes: await outcome(n.registerActionTypes([{ id: "pair", actions: [] }])),
  onAction: await outcome(n.onAction(() => {})),
  removeActive: await outcome(n.removeActive()),
  cancelAll: await outcome(n.cancelAll()),
  notify: await outcome(window.__HALVEX_INTERNALS__.invoke("plugin:notification|notify", { options: {} })),
}));
for (let i = 0; i < 30 && unhandled.length < 3; i++) await sleep(100);
await report("unhandled", unhandled.slice().sort());
await report("remote permission", { permission: Notification.permission, returned });
await report("remote-done", true);
while ((await fetch("/go/remote-done", { cache: "no-store" })).status !== 200) await sleep(100);
location.href = "halvex://localhost/notification.html#" + encodeURIComponent(location.origin);
"""
UNHANDLED = "<script>window.unhandled = []; addEventListener('unhandledrejection', (e) => unhandled.push(String(e.reason)));</script>"

NO_DAEMON = "location.href = 'halvex://localhost/notification.html?no-daemon#' + encodeURIComponent(location.origin);"


class Notifications(scenario.Scenario):
    PAGE = REMOTE
    HEAD = UNHANDLED

    @classmethod
    def setUpClass(cls):
        cls.daemon = Daemon()
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.daemon.stop()

    @classmethod
    def run_steps(cls):
        seen, daemon, pid = cls.seen, cls.daemon, cls.shell.pid
        cls.wait("remote-done", 60)
        seen["remote calls"] = daemon.notify_calls()
        cls.go("remote-done")

        cls.wait("fire-and-forget-sent")
        # Two tasks on the pool: their calls may arrive in either order.
        seen["fire and forget"] = {c["summary"]: c for c in daemon.wait_calls(2)}
        cls.go("fire-and-forget-sent")

        cls.wait("buttons-sent")
        seen["buttons"] = daemon.wait_calls(3)[2]
        daemon.emit("ActionInvoked", "us", [dbus.UInt32(3), "action-1"])
        cls.wait("action 1")
        cls.go("buttons-sent")

        cls.wait("tap-sent")
        daemon.wait_calls(4)
        daemon.emit("ActionInvoked", "us", [dbus.UInt32(4), "default"])
        cls.wait("action 2")
        cls.go("tap-sent")

        cls.wait("close-sent")
        daemon.wait_calls(5)
        daemon.emit("NotificationClosed", "uu", [dbus.UInt32(5), dbus.UInt32(2)])
        seen["closed ends the wait"] = threads_gone(pid, 5)
        cls.go("close-sent")

        # Had the close delivered anything, it would come before this answer.
        cls.wait("after-close-sent")
        daemon.wait_calls(6)
        daemon.emit("ActionInvoked", "us", [dbus.UInt32(6), "action-0"])
        cls.wait("action 3")
        cls.go("after-close-sent")

        # The server goes away with a notification up: it will never answer.
        cls.wait("server-gone-sent")
        daemon.wait_calls(7)
        h.wait_until(lambda: notification_threads(pid) == 1, 5, "the waiting delivery's thread")
        daemon.stop()
        seen["server gone ends the wait"] = threads_gone(pid, 5)
        cls.go("server-gone-sent")
        cls.wait("done")

    # The workbench page.

    def test_the_workbench_page_is_refused_every_call_and_shows_nothing(self):
        self.assertEqual(self.result("refusals"), {
            "requestPermission": {"rejected": ACL.format("request_permission")},
            "isPermissionGranted": {"rejected": ACL.format("is_permission_granted")},
            "registerActionTypes": {"rejected": ACL.format("register_action_types")},
            "onAction": {"rejected": ACL.format("registerListener")},
            "removeActive": {"rejected": ACL.format("remove_active")},
            "cancelAll": {"rejected": ACL.format("cancel")},
            "notify": {"rejected": ACL.format("notify")},
        })
        # The load-time query and both constructor calls.
        self.assertEqual(self.result("unhandled"),
                         sorted([ACL.format("is_permission_granted"), ACL.format("notify"), ACL.format("notify")]))
        self.assertEqual(self.result("remote permission"), {"permission": "default", "returned": "object"})
        self.assertEqual(self.result("remote calls"), [])

    # A local page in the main window.

    def test_a_local_page_is_granted_permission(self):
        self.assertEqual(self.result("permission"), {
            "atLoad": "granted", "write": "Error: Readonly property", "afterWrite": "granted",
            "request": "granted", "granted": True})

    def test_commands_the_module_does_not_answer(self):
        missing = "Command {} not found"
        self.assertEqual(self.result("not answered here"), {
            "pending": {"rejected": missing.format("get_pending")},
            "cancel": {"rejected": missing.format("cancel")},
            "cancelAll": {"rejected": missing.format("cancel")},
            "active": {"rejected": missing.format("get_active")},
            "createChannel": {"rejected": missing.format("create_channel")},
            "removeChannel": {"rejected": missing.format("delete_channel")},
            "channels": {"rejected": missing.format("list_channels")},
            "removeActive": {},  # resolved with nothing: JSON drops {resolved: undefined}
        })

    def test_fire_and_forget_shows_the_notification_without_buttons(self):
        self.assertEqual(self.result("fire-and-forget-sent"), {"ownTitle": "Hello", "frozen": True})
        calls = self.result("fire and forget")
        self.assertEqual(sorted(calls), ["Hello", "Pair"])
        hello = calls["Hello"]
        self.assertEqual((hello["app_name"], hello["replaces_id"], hello["body"], hello["actions"]),
                         ("Halvex坐席工作台", 0, "Hi", []))
        self.assertEqual(hello["hints"], {"desktop-entry": "com.tessaly.corvane-seat", "suppress-sound": True})
        # A registered action type does not add buttons without a listener.
        pair = calls["Pair"]
        self.assertEqual((pair["body"], pair["actions"]), ("", []))
        self.assertEqual(pair["hints"], {"desktop-entry": "com.tessaly.corvane-seat", "sound-name": "message-new-instant"})

    def test_a_listener_gets_buttons_and_the_clicked_action(self):
        call = self.result("buttons")
        self.assertEqual((call["summary"], call["actions"]), ("Choose", BUTTONS))
        # The server reads markup: the page's text is escaped.
        self.assertEqual(call["body"], "a &lt; b &amp; c")
        answer = self.result("action 1")
        self.assertEqual((answer["actionId"], answer["inputValue"]), ("a2", None))
        echo = answer["notification"]
        self.assertEqual(len(echo), 23)
        self.assertEqual(list(echo)[:4], ["id", "channelId", "title", "body"])
        self.assertEqual({k: echo[k] for k in ("id", "title", "body", "actionTypeId", "extra", "sound")},
                         {"id": 7, "title": "Choose", "body": "a < b & c", "actionTypeId": "pair",
                          "extra": {"k": [1]}, "sound": None})

    def test_a_click_on_the_body_is_a_tap(self):
        answer = self.result("action 2")
        self.assertEqual((answer["actionId"], answer["notification"]["title"]), ("tap", "Tap me"))

    def test_closing_ends_the_wait_and_sends_nothing(self):
        self.assertTrue(self.result("closed ends the wait"), "the waiting thread is still there after the close")
        answer = self.result("action 3")
        self.assertEqual((answer["actionId"], answer["notification"]["title"]), ("a1", "After close"))

    def test_a_vanished_server_ends_the_wait(self):
        self.assertTrue(self.result("server gone ends the wait"), "a thread still waits for a server that left")
        self.assertNotIn("action 4", self.results)


class NoServer(scenario.Scenario):
    PAGE = NO_DAEMON
    daemon = None

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        if cls.daemon:
            cls.daemon.stop()

    @classmethod
    def run_steps(cls):
        cls.wait("no-server-checked", 60)
        cls.seen["threads gone"] = threads_gone(cls.shell.pid, 3)
        cls.daemon = Daemon()
        cls.go("no-server-checked")

        cls.wait("late-server-sent")
        cls.seen["late call"] = cls.daemon.wait_calls(1)[0]
        cls.daemon.emit("ActionInvoked", "us", [dbus.UInt32(1), "action-0"])
        cls.wait("action 1")
        cls.go("late-server-sent")
        cls.wait("done")

    def test_notify_answers_at_once_and_leaves_no_thread(self):
        self.assertEqual(self.result("fire and forget"), {"resolved": None})
        self.assertEqual(self.result("waiting"), {"resolved": None})
        self.assertTrue(self.result("threads gone"))

    def test_a_server_that_starts_later_gets_buttons_and_markup(self):
        call = self.result("late call")
        self.assertEqual((call["summary"], call["body"], call["actions"]),
                         ("Late", "&lt;b&gt;", ["default", "", "action-0", "OK"]))
        self.assertEqual(self.result("action 1")["actionId"], "ok")


if __name__ == "__main__":
    p.main()
