#pragma once

#include "platform/devices/preference_store.h"

#include <map>
#include <string>

namespace backends::sim {

// Preferences in memory only, for tests and runs that must leave nothing behind. Counts the
// flushes, so a test can see that a change was flushed.
class MemoryPreferences : public devices::PreferenceStore
{
public:
    int GetInt(const std::string& key, int defaultValue) const override
    {
        auto it = _values.find(key);
        return it == _values.end() ? defaultValue : it->second;
    }
    void SetInt(const std::string& key, int value) override
    {
        _values[key] = value;
        ++_unflushed;
    }
    bool Flush() override
    {
        ++_flushes;
        _unflushed = 0;
        return true;
    }

    const std::map<std::string, int>& values() const { return _values; }
    int flushes() const { return _flushes; }
    // Writes since the last flush.
    int unflushed() const { return _unflushed; }

private:
    std::map<std::string, int> _values;
    int _flushes = 0;
    int _unflushed = 0;
};

}  // namespace backends::sim
