#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A widget event (click, value changed...). Listeners run in the order they were added.
// Listeners added or removed while the event runs take effect from the next Invoke.
template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::size_t;

    ListenerId AddListener(Listener listener) {
        ListenerId id = ++lastId_;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }

    void RemoveListener(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }

    void RemoveAllListeners() { listeners_.clear(); }

    std::size_t GetListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        auto snapshot = listeners_;
        for (const Entry& e : snapshot)
            if (e.listener) e.listener(args...);
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> listeners_;
    ListenerId lastId_ = 0;
};

}  // namespace engine
