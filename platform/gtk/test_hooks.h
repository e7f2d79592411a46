#pragma once
// Test and bench builds only (HALVEX_TEST_HOOKS; the shipped build leaves it
// off): an "echo" module granted to the main window, and trust in the test
// certificate for 127.0.0.1 that the https page tests serve with.
#include <webkit2/webkit2.h>

#include "bridge/module.h"
#include "bridge/permission_set.h"

namespace platform::gtk::test_hooks {

// "plugin:echo|echo"   answers its arguments: JSON as JSON, bytes as bytes.
// "plugin:echo|stream" {channel, items: [{json: v} | {bytes: n}]} sends the
//                      items on the channel in order, closes it, and answers
//                      {parked: entries waiting in the channel data queue}.
// "plugin:echo|push"   {channel, count} sends count small messages at once.
// "plugin:echo|parked" answers the number of entries in the channel data queue.
bridge::Module echo_module();

// The shell's set plus the echo commands, for the main window of local pages
// and of loopback pages (the benches run cross-origin isolated http pages).
const bridge::PermissionSet& permissions();

void trust_test_certificate(WebKitWebContext* context);

}  // namespace platform::gtk::test_hooks
