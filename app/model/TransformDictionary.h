#pragma once
// A dictionary keyed by scene objects that keeps the order of insertion. Keys are held as handles:
// an entry whose object is gone no longer matches, and adding the key again replaces it.
#include <cstddef>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Transform.h"

namespace Figura::Rendo3D {

template <class V>
class TransformDictionary {
public:
    struct Entry {
        engine::Ref<engine::Transform> key;
        V value;
    };

    // Adds (key → value); a live key that is already there throws std::invalid_argument.
    void Add(engine::Transform* key, V value) {
        if (!TryAdd(key, std::move(value)))
            throw std::invalid_argument("An item with the same key has already been added.");
    }
    // Adds unless the key is already there; false when it is.
    bool TryAdd(engine::Transform* key, V value) {
        if (!key) throw std::invalid_argument("key is null");
        auto it = index_.find(key);
        if (it != index_.end()) {
            Entry& e = entries_[it->second];
            if (e.key.get() == key) return false;
            e = Entry{engine::Ref<engine::Transform>(key), std::move(value)};  // a dead object's slot
            return true;
        }
        index_.emplace(key, entries_.size());
        entries_.push_back(Entry{engine::Ref<engine::Transform>(key), std::move(value)});
        return true;
    }
    const V* Find(const engine::Transform* key) const {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        const Entry& e = entries_[it->second];
        return e.key.get() == key ? &e.value : nullptr;
    }
    bool ContainsKey(const engine::Transform* key) const { return Find(key) != nullptr; }
    bool TryGetValue(const engine::Transform* key, V& out) const {
        const V* v = Find(key);
        if (v) out = *v;
        return v != nullptr;
    }
    // Entries in insertion order (an entry's key reads as null once its object is destroyed).
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    void Clear() {
        entries_.clear();
        index_.clear();
    }

private:
    std::vector<Entry> entries_;
    std::unordered_map<const engine::Transform*, std::size_t> index_;
};

}  // namespace Figura::Rendo3D
