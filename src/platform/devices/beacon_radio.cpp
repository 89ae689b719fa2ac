/*
 * Converts beacon UUIDs between 16 bytes and hyphenated text. Reading and writing share one table
 * of hyphen positions, so the two forms agree.
 */
#include "platform/devices/beacon_radio.h"

#include "platform/engine/hex_digit.h"

namespace devices {
namespace {

constexpr std::array<int, 4> kHyphens = {8, 13, 18, 23};

bool IsHyphenPlace(size_t i)
{
    for (int h : kHyphens) {
        if (i == size_t(h)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<BeaconUuid> ParseBeaconUuid(std::string_view text)
{
    // 36 characters less 4 hyphens leave 32 digits, which fill the 16 bytes exactly and keep the
    // index below in range.
    if (text.size() != 36) {
        return std::nullopt;
    }
    BeaconUuid uuid{};
    size_t nibble = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHyphenPlace(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const int value = engine::HexDigit(text[i]);
        if (value < 0) {
            return std::nullopt;
        }
        // The even digit fills the high half, the odd one the low: "e2" gives 0xe0, then 0xe2.
        uuid[nibble / 2] = std::uint8_t(uuid[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
        ++nibble;
    }
    return uuid;
}

void FormatBeaconUuid(const BeaconUuid& uuid, std::array<char, 36>& out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    size_t at = 0;
    for (size_t byte = 0; byte < uuid.size(); ++byte) {
        // One check per byte is enough, as hyphens fall only between whole bytes.
        if (IsHyphenPlace(at)) {
            out[at++] = '-';
        }
        out[at++] = kDigits[uuid[byte] >> 4];
        out[at++] = kDigits[uuid[byte] & 0xf];
    }
}

std::string BeaconUuidText(const BeaconUuid& uuid)
{
    std::array<char, 36> text;
    FormatBeaconUuid(uuid, text);
    return std::string(text.data(), text.size());
}

}  // namespace devices
