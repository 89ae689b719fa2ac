#pragma once

#include "platform/devices/device.h"

#include <string>
#include <utility>
#include <vector>

namespace devices {

// The platform's protected store of secret texts by key (the stored sign-in's "email" and
// "password"). Main thread only.
class CredentialStore : public Device
{
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // The text stored under `key`; an empty text when there is none.
    virtual std::string Get(const std::string& key) const = 0;
    // Stores every entry, in order, and commits them at once. False when that failed (an error
    // line is logged): the entries stay in memory for this run.
    virtual bool Store(const Entries& entries) = 0;
};

}  // namespace devices
