#pragma once
// Objects a page holds by resource id ("rid"): images, menus, status-bar
// icons made by page code. One table per application, under its own lock.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace bridge {

class ResourceTable {
public:
    std::uint32_t add(std::shared_ptr<void> resource) {
        std::lock_guard lock(mutex_);
        std::uint32_t rid = next_++;
        entries_.emplace(rid, std::move(resource));
        return rid;
    }
    // Whether the id named a resource; it is gone afterwards.
    bool close(std::uint32_t rid) {
        std::lock_guard lock(mutex_);
        return entries_.erase(rid) > 0;
    }

private:
    std::mutex mutex_;
    std::map<std::uint32_t, std::shared_ptr<void>> entries_;
    std::uint32_t next_ = 1;
};

}  // namespace bridge
