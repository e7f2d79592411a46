#pragma once
// Decides every page call the same way whichever transport brought it:
// invoke key, origin class, permission set, then the module that owns it.
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/answer.h"
#include "bridge/call.h"
#include "bridge/headers.h"
#include "bridge/invoke_key.h"
#include "bridge/origin.h"
#include "bridge/pages.h"
#include "bridge/permission_set.h"

namespace bridge {

// One call as the transports hand it over; the arguments travel apart so
// that the scheme transport can leave a refused call's body unread.
struct CallHead {
    std::string command;
    std::uint32_t callback = 0;
    std::uint32_t error = 0;
    Origin origin;
    Headers headers;
    std::string invoke_key;  // as sent by the page
    PageRef page;
    std::string window;
};

class ModuleRegistry {
public:
    void install(Module module);
    // Runs fn with the module of that name under the registry's lock, for the
    // handler's synchronous part; false when no module has that name.
    bool with(std::string_view name, const std::function<void(const Module&)>& fn) const;
    // Runs fn with every module, in installation order, under the lock.
    void each(const std::function<void(const Module&)>& fn) const;

private:
    mutable std::shared_mutex mutex_;
    std::vector<Module> modules_;
};

// Receives one line for standard error. The line never holds a key.
using Diagnostics = std::function<void(std::string_view line)>;
void write_to_stderr(std::string_view line);

struct Admission {
    enum class Kind { Drop, Refuse, Admit };
    Kind kind = Kind::Drop;
    std::string refusal;  // Refuse: the message the page rejects with
    std::vector<const Grant*> grants;
};

class Dispatcher {
public:
    Dispatcher(InvokeKey key, const PermissionSet& permissions, std::shared_ptr<ModuleRegistry> modules,
               std::shared_ptr<Pages> pages, std::shared_ptr<ChannelQueue> channels,
               Diagnostics diagnostics = write_to_stderr);

    // Key, origin class and permission; reads nothing of the arguments. A
    // dropped call is never answered.
    Admission admit(const CallHead& head) const;
    // Hands an admitted call to its module; the answer goes to respond.
    void route(const CallHead& head, const Admission& admission, const Body& body, Responder respond) const;
    // admit, then route or answer the refusal.
    void dispatch(const CallHead& head, const Body& body, Responder respond) const;

private:
    InvokeKey key_;
    const PermissionSet& permissions_;
    std::shared_ptr<ModuleRegistry> modules_;
    std::shared_ptr<Pages> pages_;
    std::shared_ptr<ChannelQueue> channels_;
    Diagnostics diagnostics_;
};

std::string not_allowed_message(std::string_view command);

}  // namespace bridge
