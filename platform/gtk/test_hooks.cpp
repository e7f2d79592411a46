/*
 * Builds the test-only "echo" bridge module, a permission set that grants its commands to the main
 * window, and trust in the embedded test certificate for 127.0.0.1. echo_module registers four
 * commands whose handlers answer through call.respond. permissions copies the shell's allowed
 * table and gives every echo command the same grant list. trust_test_certificate parses the
 * certificate and hands it to a WebKit context, aborting the process if parsing fails.
 */
#include "platform/gtk/test_hooks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bridge/call.h"

namespace platform::gtk::test_hooks {

namespace embedded {
extern const std::string_view kTestCertificate;
}

namespace {

// permissions grants each of these names as "plugin:echo|<name>", so a command added to
// echo_module needs an entry here as well.
constexpr const char* kEchoCommands[] = {"echo", "stream", "push", "parked"};

// Byte i is i % 251, so the page can tell every byte arrived in its place.
// Built by doubling whole periods: 16 MiB take milliseconds, not a loop.
std::string pattern_bytes(std::size_t size) {
    std::string bytes;
    // Capacity is at least the requested size, so the appends below stay within it. A size under
    // 251 still builds the full period and is cut by the resize, for example size 10 leaves bytes
    // 0 to 9. Size 0 returns an empty string.
    bytes.reserve(std::max<std::size_t>(size, 251));
    for (int i = 0; i < 251; ++i) bytes.push_back(static_cast<char>(i));
    while (bytes.size() < size) bytes.append(bytes, 0, std::min(bytes.size(), size - bytes.size()));
    bytes.resize(size);
    return bytes;
}

}  // namespace

bridge::Module echo_module() {
    bridge::Module m("echo");
    m.command("echo", [](const bridge::Call& call) {
        if (const auto* raw = std::get_if<bridge::RawBytes>(&call.body)) return call.respond.ok_bytes(raw->bytes);
        call.respond.ok(std::get<bridge::json::value>(call.body));
    });
    m.command("stream", [](const bridge::Call& call) {
        bridge::Arguments args(call);
        auto channel = args.channel("channel");
        if (!channel) return call.respond.error(channel.error().message);
        auto items = args.required<bridge::json::array>("items");
        if (!items) return call.respond.error(items.error().message);
        for (const auto& item : items.value()) {
            const auto* object = item.if_object();
            // The first malformed item ends the call with an error. Items before it have already
            // been sent, and the channel is not closed.
            if (!object) return call.respond.error("items are {json: value} or {bytes: size}");
            if (const auto* json = object->if_contains("json")) {
                channel->send(*json);
            } else if (const auto* size = object->if_contains("bytes"); size && size->is_int64()) {
                channel->send_bytes(pattern_bytes(static_cast<std::size_t>(size->as_int64())));
            } else {
                return call.respond.error("items are {json: value} or {bytes: size}");
            }
        }
        channel->close();
        // Read after close, so the count includes whatever this call left queued.
        call.respond.ok(bridge::json::object{{"parked", call.channels->size()}});
    });
    m.command("push", [](const bridge::Call& call) {
        bridge::Arguments args(call);
        auto channel = args.channel("channel");
        if (!channel) return call.respond.error(channel.error().message);
        auto count = args.required<std::uint32_t>("count");
        if (!count) return call.respond.error(count.error().message);
        // Sends 0 to count-1 back to back; count 3 sends 0, 1, 2 and then answers null.
        for (std::uint32_t i = 0; i < count.value(); ++i) channel->send(bridge::json::value(i));
        call.respond.ok(nullptr);
    });
    m.command("parked", [](const bridge::Call& call) { call.respond.ok(call.channels->size()); });
    return m;
}

const bridge::PermissionSet& permissions() {
    // Built once, on the first call, and shared by every later call.
    static const bridge::PermissionSet set = [] {
        const auto& shell = bridge::PermissionSet::shell();
        bridge::CommandTable allowed = shell.allowed();
        // All three grants name the window "main". The two with origins match loopback pages on
        // any port over http and https.
        std::vector<bridge::Grant> grants = {
            {true, {}, {"main"}, {}, {}},
            {false, "http://127.0.0.1:*", {"main"}, {}, {}},
            {false, "https://127.0.0.1:*", {"main"}, {}, {}},
        };
        // Each echo command gets an identical copy of the grants. An existing entry under the same
        // key is replaced.
        for (const char* command : kEchoCommands) allowed[std::string("plugin:echo|") + command] = grants;
        // Denied entries and catalogues are taken unchanged from the shell's set.
        return bridge::PermissionSet(std::move(allowed), shell.denied(), shell.catalogues());
    }();
    return set;
}

void trust_test_certificate(WebKitWebContext* context) {
    // Copied into a std::string so the parser gets a NUL-terminated buffer; the -1 length below
    // relies on it.
    std::string pem(embedded::kTestCertificate);
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
    if (!certificate) {
        std::fprintf(stderr, "test certificate: %s\n", error->message);
        g_error_free(error);
        // A certificate that fails to parse is fatal: the GLib message goes to stderr before the
        // abort.
        std::abort();
    }
    webkit_web_context_allow_tls_certificate_for_host(context, certificate, "127.0.0.1");
    g_object_unref(certificate);
}

}  // namespace platform::gtk::test_hooks
