#pragma once
// A fixed table of name pairs that keeps its order: key → value, looked up by key.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Figura::Rendo3D {

class BoneNameTable {
public:
    using Entry = std::pair<std::string, std::string>;
    BoneNameTable(std::initializer_list<Entry> entries) : entries_(entries) {
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }
    explicit BoneNameTable(std::vector<Entry> entries) : entries_(std::move(entries)) {
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }

    // The value of `key`, or nullptr when the table has no such key.
    const std::string* Find(const std::string& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool ContainsKey(const std::string& key) const { return index_.count(key) > 0; }
    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace Figura::Rendo3D
