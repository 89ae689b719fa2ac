/*
 * Finds a key code by name in two steps: a single letter or digit is computed from its character,
 * and other names are looked up in a small table, ignoring case.
 */
#include "platform/ui/keys.h"

#include <algorithm>
#include <cctype>

namespace ui {
namespace {

struct NamedKey
{
    std::string_view name;
    KeyCode code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Return", KeyCode::Return},  {"Enter", KeyCode::Return},   {"Keypad Enter", KeyCode::KeypadEnter},
    {"Escape", KeyCode::Escape},  {"Space", KeyCode::Space},    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},        {"Delete", KeyCode::Delete},  {"Up", KeyCode::UpArrow},
    {"Down", KeyCode::DownArrow}, {"Left", KeyCode::LeftArrow}, {"Right", KeyCode::RightArrow},
    {"Home", KeyCode::Home},      {"End", KeyCode::End},
};

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    // Comparing sizes first keeps std::equal from reading past the end of b. The casts matter
    // because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

KeyCode KeyCodeFromName(std::string_view name)
{
    if (name.size() == 1) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z') {
            // Relies on the letter codes being consecutive from A, as the digits are from Digit0:
            // "c" gives A + 2.
            return KeyCode(static_cast<int>(KeyCode::A) + (c - 'a'));
        }
        if (c >= '0' && c <= '9') {
            return KeyCode(static_cast<int>(KeyCode::Digit0) + (c - '0'));
        }
    }
    for (const NamedKey& key : kNamedKeys) {
        if (SameIgnoringCase(key.name, name)) {
            return key.code;
        }
    }
    // Reached by an empty name too, and by a lone sign such as "-", since no table name is that
    // short.
    return KeyCode::None;
}

}  // namespace ui
