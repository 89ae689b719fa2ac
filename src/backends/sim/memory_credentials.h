#pragma once

#include "platform/devices/credential_store.h"

#include <map>
#include <string>

namespace backends::sim {

// Credentials in memory only, for tests and runs that must leave nothing behind. Counts the
// commits, so a test can see that a change was committed.
class MemoryCredentials : public devices::CredentialStore
{
public:
    std::string Get(const std::string& key) const override
    {
        auto it = _values.find(key);
        return it == _values.end() ? std::string() : it->second;
    }
    bool Store(const Entries& entries) override
    {
        for (const auto& [key, value] : entries) {
            _values[key] = value;
        }
        ++_commits;
        return true;
    }

    const std::map<std::string, std::string>& values() const { return _values; }
    int commits() const { return _commits; }

private:
    std::map<std::string, std::string> _values;
    int _commits = 0;
};

}  // namespace backends::sim
