"""A local page (halvex://localhost/..., from the test build's frontend) in
the main window: its admitted calls reach their modules, and channel
messages arrive in order, small ones pushed and large ones fetched."""

import pages as p


class LocalPage(p.PageRun):
    PAGES = {"/app": p.page(
        "location.href = 'halvex://localhost/local.html#' + encodeURIComponent(location.origin);")}

    def test_admitted_commands_reach_their_modules(self):
        self.assertEqual(self.result("page"), "halvex://localhost/local.html#" + f"http%3A%2F%2F127.0.0.1%3A{p.workbench_port()}")
        self.assertEqual(self.result("admitted"), {"resolved": {"from": "local"}})
        self.assertEqual(self.result("bytes"), {"resolved": {"bytes": [9, 8, 7]}})
        # Granted to local pages only (the remote page is refused it).
        self.assertEqual(self.result("local only command"), {"resolved": "Halvex坐席工作台"})
        self.assertEqual(self.result("not granted"), {"rejected": "Command plugin:window|close not allowed by ACL"})

    def test_channel_pushes_small_messages_and_parks_large_ones(self):
        self.assertEqual(self.result("thresholds"), {"json8191": 0, "json8192": 1, "raw1023": 0, "raw1024": 1})

    def test_large_channel_messages_arrive_through_the_fetch_path_in_order(self):
        stream = self.result("large messages in order")
        self.assertEqual(stream["parked"], 2, "the 20000-byte text and the 16 MiB are parked")
        self.assertEqual(stream["seen"], [
            {"n": 0},
            {"text": 20000},
            {"n": 2},
            {"bytes": 500, "pattern": True},
            {"bytes": 16 * 1024 * 1024, "pattern": True},
            {"n": 5},
        ])
        self.assertTrue(stream["closed"], "the end item drops the channel's callback")
        self.assertEqual(self.result("parked after delivery"), 0, "each parked entry was fetched once")


if __name__ == "__main__":
    p.main()
