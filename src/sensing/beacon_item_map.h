#pragma once

#include "data/garden_records.h"

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace garden {

// The beacon key: UUID + ":" + major + ":" + minor, the numbers in plain decimal digits.
std::string BeaconKey(std::string_view uuid, std::int32_t major, std::int32_t minor);
// The same into `key`, reusing its storage.
void BeaconKeyInto(std::string& key, std::string_view uuid, std::int32_t major, std::int32_t minor);

// Latest readings by beacon key, walked in the order the beacons were first stored; a newer
// reading replaces the older one in its place. Entries are never removed.
class BeaconItemMap
{
public:
    struct Entry
    {
        std::string key;
        BeaconItem item;
    };

    BeaconItemMap() = default;
    // The index views the entries' own keys; a copy would view the original's.
    BeaconItemMap(const BeaconItemMap&) = delete;
    BeaconItemMap& operator=(const BeaconItemMap&) = delete;

    // Stores `item` under `key`; true when the key is new.
    bool Store(std::string_view key, BeaconItem item)
    {
        if (auto found = _index.find(key); found != _index.end()) {
            found->second->item = std::move(item);
            return false;
        }
        // A deque keeps its elements in place as it grows, so the views in the index stay valid.
        Entry& entry = _entries.emplace_back(Entry{std::string(key), std::move(item)});
        _index.emplace(entry.key, &entry);
        return true;
    }

    // The reading under `key`, or null; valid while the map lives (a later reading overwrites it).
    const BeaconItem* Find(std::string_view key) const
    {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &found->second->item;
    }
    bool Contains(std::string_view key) const { return _index.count(key) > 0; }

    void Clear()
    {
        _index.clear();
        _entries.clear();
    }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::deque<Entry> _entries;
    std::unordered_map<std::string_view, Entry*> _index;
};

}  // namespace garden
