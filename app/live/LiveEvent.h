#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Cantrel::Runtime {

// A multicast list of handlers. Adding and removing replace the whole list with a
// compare-and-swap loop, so handlers may be added or removed from any thread; Invoke runs the
// handlers of the list as it was when the call began.
template <class... Args>
class LiveEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    LiveEvent() : list_(std::make_shared<const List>()) {}
    LiveEvent(const LiveEvent&) = delete;
    LiveEvent& operator=(const LiveEvent&) = delete;

    Id Add(Handler handler) {
        const Id id = nextId_.fetch_add(1) + 1;
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            next->push_back({id, handler});
            if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return id;
        }
    }

    void Remove(Id id) {
        auto current = list_.load();
        for (;;) {
            auto next = std::make_shared<List>(*current);
            std::erase_if(*next, [id](const Entry& e) { return e.id == id; });
            if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
        }
    }

    void Clear() { list_.store(std::make_shared<const List>()); }

    bool empty() const { return list_.load()->empty(); }
    std::size_t size() const { return list_.load()->size(); }

    void Invoke(Args... args) const {
        const auto snapshot = list_.load();
        for (const Entry& e : *snapshot) e.handler(args...);
    }

private:
    struct Entry {
        Id id;
        Handler handler;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list_;
    static inline std::atomic<Id> nextId_{0};
};

}  // namespace Cantrel::Runtime
