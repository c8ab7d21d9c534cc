#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The hub's debug dialogue log: the latest question and answer pairs, kept in memory only and
// bounded, so a long live show does not grow it without end.
class DialogueLogger {
public:
    static constexpr std::size_t kMaxEntries = 200;

    static void AddDialogue(const std::string& ask, const std::string& answer) {
        std::lock_guard lock(mutex_);
        entries_.push_back(ask + "/" + answer);
        while (entries_.size() > kMaxEntries) entries_.pop_front();
    }
    static std::vector<std::string> Entries() {
        std::lock_guard lock(mutex_);
        return {entries_.begin(), entries_.end()};
    }
    static void Clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

private:
    static inline std::mutex mutex_;
    static inline std::deque<std::string> entries_;
};
