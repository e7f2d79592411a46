"""Launch at login from the shell's real web view: a local page switches the
XDG autostart entry on and off in the session's private home; the workbench
page is refused every call and the entry stays untouched."""

import os
import subprocess

import pages as p
import scenario

ACL = "Command plugin:autostart|{} not allowed by ACL"
# outcome() gives {resolved: undefined}, and JSON drops the member.
NOTHING = {}

REMOTE = r"""
const autostart = window.__HALVEX__.autostart;
await check("refusals", async () => ({
  enable: await outcome(autostart.enable()),
  disable: await outcome(autostart.disable()),
  isEnabled: await outcome(autostart.isEnabled()),
}));
await report("remote-done", true);
while ((await fetch("/go/remote-done", { cache: "no-store" })).status !== 200) await sleep(100);
location.href = "halvex://localhost/autostart.html#" + encodeURIComponent(location.origin);
"""

# Something the module would replace on enable and delete on disable.
FOREIGN = "[Desktop Entry]\nType=Application\nName=not ours\nExec=/bin/false\n"


def entry_path():
    return os.path.join(os.environ["XDG_CONFIG_HOME"], "autostart", "com.tessaly.corvane-seat.desktop")


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Autostart(scenario.Scenario):
    PAGE = REMOTE

    @classmethod
    def setUpClass(cls):
        os.makedirs(os.path.dirname(entry_path()), exist_ok=True)
        with open(entry_path(), "w", encoding="utf-8") as f:
            f.write(FOREIGN)
        super().setUpClass()

    @classmethod
    def run_steps(cls):
        seen, path = cls.seen, entry_path()
        cls.wait("remote-done", 60)
        seen["after remote"] = read(path)
        os.unlink(path)
        os.rmdir(os.path.dirname(path))  # the local page's enable creates it again
        cls.go("remote-done")

        cls.wait("enabled")
        seen["entry"] = read(path)
        seen["entries"] = sorted(os.listdir(os.path.dirname(path)))
        seen["validate"] = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
        cls.go("enabled")

        cls.wait("disabled")
        seen["entries after disable"] = sorted(os.listdir(os.path.dirname(path)))
        cls.go("disabled")
        cls.wait("done")

    def test_the_workbench_page_is_refused_and_the_entry_untouched(self):
        self.assertEqual(self.result("refusals"), {
            "enable": {"rejected": ACL.format("enable")},
            "disable": {"rejected": ACL.format("disable")},
            "isEnabled": {"rejected": ACL.format("is_enabled")},
        })
        self.assertEqual(self.result("after remote"), FOREIGN)

    def test_a_local_page_enables_the_entry(self):
        self.assertEqual(self.result("enabled"), {
            "before": {"resolved": False}, "enable": NOTHING, "after": {"resolved": True}})
        exe = os.path.realpath(os.environ["SHELL_EXE"])
        self.assertEqual(self.result("entry"), "[Desktop Entry]\nType=Application\nName=Halvex坐席工作台\n"
                         f"Exec={exe}\nX-GNOME-Autostart-enabled=true\n")
        self.assertEqual(self.result("entries"), ["com.tessaly.corvane-seat.desktop"], "no temporary file is left")
        validate = self.result("validate")
        self.assertEqual((validate.returncode, validate.stdout + validate.stderr), (0, ""))

    def test_a_local_page_disables_the_entry(self):
        self.assertEqual(self.result("disabled"), {
            "disable": NOTHING, "after": {"resolved": False}, "again": NOTHING})
        self.assertEqual(self.result("entries after disable"), [])


if __name__ == "__main__":
    p.main()
