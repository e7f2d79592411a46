"""Page tests that go step by step: the page reports a step and waits until
the test, having looked at the outside world (a D-Bus server, files), serves
/go/<step>."""

import traceback
import unittest

import pages as p
from pages import h


class Scenario(unittest.TestCase):
    """One run of the shell: PAGE is the workbench page, run_steps() follows
    the pages' steps (wait(), go()) and keeps what it saw in `seen`."""

    PAGE = ""
    HEAD = ""
    seen = {}
    failure = None

    @classmethod
    def setUpClass(cls):
        if not h.in_session():
            raise AssertionError("run through tests/e2e/session.sh")
        cls.reported = p.Results()
        cls.server = p.PageServer(p.workbench_port(), {"/app": p.page(cls.PAGE, cls.HEAD)}, cls.reported).start()
        cls.seen = {}
        cls.shell = h.Shell().start()
        try:
            cls.run_steps()
        except Exception:  # kept for the tests' messages: the later steps never ran
            cls.failure = traceback.format_exc()
        cls.results = dict(cls.reported.values)
        cls.stderr = cls.shell.stderr()

    @classmethod
    def tearDownClass(cls):
        cls.shell.kill()
        cls.server.stop()

    @classmethod
    def wait(cls, name, timeout=30):
        return cls.reported.wait_for(name, timeout)

    @classmethod
    def go(cls, name):
        cls.server.pages["/go/" + name] = "go on"

    def result(self, name):
        self.assertNotIn("page error", self.results, self.results.get("page error"))
        where = f"\nscenario stopped: {self.failure}" if self.failure else ""
        if name in self.seen:
            return self.seen[name]
        self.assertIn(name, self.results, f"nothing seen for {name!r}{where}\nstderr:\n{self.stderr}")
        return self.results[name]
