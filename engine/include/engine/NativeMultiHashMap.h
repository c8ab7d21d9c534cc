#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// A one-to-many hash map: a key holds any number of values, read back in the order they were
// added. Values are added on one thread; lookups may then run on many threads at once.
template <class K, class V>
class NativeMultiHashMap {
public:
    // Position of a lookup between TryGetFirstValue and TryGetNextValue.
    struct Iterator {
        K key{};
        int entry = -1;
    };

    NativeMultiHashMap() = default;
    explicit NativeMultiHashMap(int capacity) : created_(true) {
        entries_.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 0);
        Rehash(BucketCountFor(capacity));
    }

    bool IsCreated() const { return created_; }
    int Count() const { return static_cast<int>(entries_.size()); }

    void Add(const K& key, const V& value) {
        created_ = true;
        if (heads_.empty() || entries_.size() + 1 > heads_.size()) Rehash(heads_.size() * 2 + 8);
        entries_.push_back({key, value, -1});
        Link(static_cast<int>(entries_.size()) - 1);
    }

    bool TryGetFirstValue(const K& key, V& item, Iterator& it) const {
        it.key = key;
        if (heads_.empty()) return false;
        it.entry = heads_[Bucket(key)];
        return Advance(item, it);
    }

    bool TryGetNextValue(V& item, Iterator& it) const {
        if (it.entry < 0) return false;
        it.entry = entries_[static_cast<size_t>(it.entry)].next;
        return Advance(item, it);
    }

    // Calls fn(value) for every value under `key`, in the order they were added.
    template <class Fn>
    void ForEachValue(const K& key, Fn&& fn) const {
        V item;
        Iterator it;
        for (bool ok = TryGetFirstValue(key, item, it); ok; ok = TryGetNextValue(item, it)) fn(item);
    }

    int CountValuesForKey(const K& key) const {
        int n = 0;
        ForEachValue(key, [&](const V&) { ++n; });
        return n;
    }

    void Dispose() {
        entries_.clear();
        entries_.shrink_to_fit();
        heads_.clear();
        tails_.clear();
        created_ = false;
    }

private:
    struct Entry {
        K key;
        V value;
        int next;
    };

    static size_t BucketCountFor(int capacity) {
        size_t n = 8;
        while (n < static_cast<size_t>(capacity > 0 ? capacity : 0)) n *= 2;
        return n;
    }

    size_t Bucket(const K& key) const { return std::hash<K>{}(key) & (heads_.size() - 1); }

    // Moves `it` to the first entry at or after it.entry with the key.
    bool Advance(V& item, Iterator& it) const {
        while (it.entry >= 0) {
            const Entry& e = entries_[static_cast<size_t>(it.entry)];
            if (e.key == it.key) {
                item = e.value;
                return true;
            }
            it.entry = e.next;
        }
        return false;
    }

    void Link(int index) {
        Entry& e = entries_[static_cast<size_t>(index)];
        size_t b = Bucket(e.key);
        e.next = -1;
        if (tails_[b] < 0) heads_[b] = index;
        else entries_[static_cast<size_t>(tails_[b])].next = index;
        tails_[b] = index;
    }

    void Rehash(size_t count) {
        size_t n = 8;
        while (n < count) n *= 2;
        heads_.assign(n, -1);
        tails_.assign(n, -1);
        for (int i = 0; i < static_cast<int>(entries_.size()); ++i) Link(i);
    }

    std::vector<Entry> entries_;
    std::vector<int> heads_, tails_;
    bool created_ = false;
};

}  // namespace engine
