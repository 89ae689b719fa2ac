#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace garden {

// Records by a text key, walked in the order they were added, found in constant time. Holds
// observer pointers: each record must outlive the map and stay where it is.
template <class T>
class RecordMap
{
public:
    struct Entry
    {
        std::string key;
        const T* record;
    };

    RecordMap() = default;
    // Entries are indexed by views of their own keys; a copy would view the original's.
    RecordMap(const RecordMap&) = delete;
    RecordMap& operator=(const RecordMap&) = delete;

    // Adds `record` under `key` unless the key is taken; false (nothing changed) when it was.
    bool TryAdd(std::string key, const T& record)
    {
        if (_index.count(key)) {
            return false;
        }
        // A deque keeps its elements in place as it grows, so the views in the index stay valid.
        const Entry& entry = _entries.emplace_back(Entry{std::move(key), &record});
        _index.emplace(entry.key, &entry);
        return true;
    }

    // The record under `key`, or null.
    const T* Find(std::string_view key) const
    {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : found->second->record;
    }
    bool Contains(std::string_view key) const { return _index.count(key) > 0; }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::deque<Entry> _entries;
    std::unordered_map<std::string_view, const Entry*> _index;
};

}  // namespace garden
