#pragma once

#include <cstddef>
#include <functional>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace garden {

// Records by a key (a text by default), walked in the order they were added, found in constant
// time. Holds observer pointers and views: each record, and the text its key views (normally the
// record's own key field), must outlive the map and stay where it is.
template <class T, class Key = std::string_view, class Hash = std::hash<Key>>
class RecordMap
{
public:
    struct Entry
    {
        Key key;
        const T* record;
    };

    // Room for `expected` records, so that adding that many never moves or rehashes anything.
    explicit RecordMap(std::size_t expected = 0)
    {
        _entries.reserve(expected);
        _index.reserve(expected);
    }
    // The index's nodes live in this map's own arena.
    RecordMap(const RecordMap&) = delete;
    RecordMap& operator=(const RecordMap&) = delete;

    // Adds `record` under `key` unless the key is taken; false (nothing changed) when it was.
    bool TryAdd(const Key& key, const T& record)
    {
        if (!_index.try_emplace(key, _entries.size()).second) {
            return false;
        }
        _entries.push_back(Entry{key, &record});
        return true;
    }

    // The record under `key`, or null.
    const T* Find(const Key& key) const
    {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : _entries[found->second].record;
    }
    bool Contains(const Key& key) const { return _index.count(key) > 0; }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
    // The index's nodes, allocated one after the other and freed at once with the map.
    std::pmr::monotonic_buffer_resource _nodes;
    std::pmr::unordered_map<Key, std::size_t, Hash> _index{&_nodes};  // key -> its entry
};

}  // namespace garden
