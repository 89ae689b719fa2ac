/*
 * Builds beacon keys, the returning form through the in-place one so both agree: UUID "ab", major
 * 1, minor 20 give "ab:1:20".
 */
#include "sensing/beacon_item_map.h"

#include <fmt/format.h>

#include <iterator>

namespace garden {

std::string BeaconKey(std::string_view uuid, std::int32_t major, std::int32_t minor)
{
    std::string key;
    BeaconKeyInto(key, uuid, major, minor);
    return key;
}

void BeaconKeyInto(std::string& key, std::string_view uuid, std::int32_t major, std::int32_t minor)
{
    key.assign(uuid);
    fmt::format_to(std::back_inserter(key), ":{}:{}", major, minor);
}

}  // namespace garden
