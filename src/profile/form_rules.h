#pragma once

#include "platform/engine/result.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace garden {

// The rules of the profile overlay's text fields. Texts are UTF-8; each rule returns true when the
// text is INVALID. A default is the field's placeholder, compared exactly.

// Invalid unless the text differs from its default and holds an "@" and a "." anywhere.
bool EmailInvalid(std::string_view text, std::string_view defaultText);
// Invalid when the text is empty or still its default.
bool TextInvalid(std::string_view text, std::string_view defaultText);
// Invalid when empty or when a character is neither a Unicode number (decimal digit, letter number,
// other number) nor "(", ")" or "+". Judged per code point; ill-formed UTF-8 is invalid.
bool PhoneInvalid(std::string_view text);
// Invalid when the text is its default or shorter than `minLength` UTF-16 code units.
bool PasswordInvalid(std::string_view text, std::string_view defaultText, size_t minLength);

// Length of a UTF-8 text in UTF-16 code units; an ill-formed byte counts as one replacement character.
size_t Utf16Length(std::string_view text);

// Whether `text` contains `search` ignoring case, character by character (simple upper-case
// mapping of each code point, as an ordinal comparison that ignores case does).
bool ContainsIgnoringCase(std::string_view text, std::string_view search);

struct Country
{
    std::string name;       // shown in the dial-code choices
    std::string dial_code;  // put verbatim in front of the phone number
    std::string emoji;      // read, not used
    std::string code;       // ISO country code
};

struct CountryData
{
    std::vector<Country> countries;  // in file order
};

// A country list that cannot be used as written; what() is "source:line:column: message".
class CountryDataError : public std::runtime_error
{
public:
    explicit CountryDataError(engine::Error error)
        : std::runtime_error(error.ToString()), _error(std::move(error))
    {}
    const engine::Error& error() const { return _error; }

private:
    engine::Error _error;
};

// Reads a country list: one object whose "countries" is a list of objects with the string keys
// "name", "dial_code", "emoji" and "code" (other keys are ignored). `source` names the text in
// errors. Throws CountryDataError at the first problem, placed in the text.
CountryData ParseCountryData(std::string_view json, std::string_view source);

// One choice per country, in order: name + " (" + dial_code + ")".
std::vector<std::string> DialCodeChoices(const CountryData& data);

// Index of the first choice that contains `search` ignoring case; -1 when none does.
int DefaultChoice(const std::vector<std::string>& choices, std::string_view search);

}  // namespace garden
