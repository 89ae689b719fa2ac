/*
 * Judges the texts of the profile form and turns the country list into dial-code choices. Text
 * rules that depend on characters go through EveryCodePoint, so a multi-byte character counts as
 * one step and broken UTF-8 becomes U+FFFD. ParseCountryData either returns a complete list or
 * throws, and the choices made from it keep its order, so a choice's index is also its country's
 * index.
 */
#include "profile/form_rules.h"

#include "platform/engine/json_file.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace garden {
namespace {

using engine::Json;
using Pointer = Json::json_pointer;

// Calls `visit` with each code point of a UTF-8 text; an ill-formed sequence is U+FFFD. Stops early
// when `visit` returns false; returns whether it went through.
template <class Visit>
bool EveryCodePoint(std::string_view text, Visit visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        UChar32 c;
        // The macro moves i past the sequence it read, by at least one byte even when that is
        // ill-formed, so the loop ends.
        U8_NEXT_OR_FFFD(bytes, i, text.size(), c);
        if (!visit(c)) {
            return false;
        }
    }
    return true;
}

std::u32string UpperCodePoints(std::string_view text)
{
    std::u32string upper;
    // The byte count is an upper bound for the number of code points, so the string does not grow
    // again.
    upper.reserve(text.size());
    EveryCodePoint(text, [&](UChar32 c) {
        upper.push_back(static_cast<char32_t>(u_toupper(c)));
        return true;
    });
    return upper;
}

bool IsNumber(UChar32 c)
{
    // These categories reach beyond 0 to 9: digits of other scripts, Roman numeral characters and
    // fractions such as one half pass too.
    const int8_t type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string Found(const Json& value)
{
    // A number is shown by its value, such as "found 5"; other kinds are shown by type, such as
    // "found string".
    return value.is_number() ? value.dump() : value.type_name();
}

// Walks the parsed list and stops at the first problem, since Fail throws. It keeps a reference to
// the file, which must outlive it.
class CountryReader
{
public:
    explicit CountryReader(const engine::JsonFile& file) : _file(file) {}

    CountryData Read() const
    {
        const Json& root = _file.json();
        if (!root.is_object()) {
            Fail(Pointer(), fmt::format("a country list must be an object (found {})", Found(root)));
        }
        const Pointer at = Pointer() / "countries";
        const Json& list = Member(root, Pointer(), "countries");
        if (!list.is_array()) {
            Fail(at, fmt::format("\"countries\" must be a list (found {})", Found(list)));
        }
        CountryData data;
        data.countries.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            data.countries.push_back(ReadCountry(list[i], at / i));
        }
        return data;
    }

private:
    Country ReadCountry(const Json& value, const Pointer& at) const
    {
        if (!value.is_object()) {
            Fail(at, fmt::format("a country must be an object (found {})", Found(value)));
        }
        // Braces evaluate from left to right, so when several keys are bad the first in this order
        // is reported.
        return Country{String(value, at, "name"), String(value, at, "dial_code"), String(value, at, "emoji"),
                       String(value, at, "code")};
    }

    const Json& Member(const Json& object, const Pointer& at, const char* key) const
    {
        auto found = object.find(key);
        if (found == object.end()) {
            // A missing key has no place of its own, so the error points at the object, while a
            // value of the wrong type is reported at its own path, such as /countries/3/name.
            Fail(at, fmt::format("missing key \"{}\"", key));
        }
        return *found;
    }

    std::string String(const Json& object, const Pointer& at, const char* key) const
    {
        const Json& value = Member(object, at, key);
        if (!value.is_string()) {
            Fail(at / key, fmt::format("\"{}\" must be a string (found {})", key, Found(value)));
        }
        return value.get<std::string>();
    }

    [[noreturn]] void Fail(const Pointer& at, std::string message) const
    {
        throw CountryDataError(_file.ErrorAt(at, std::move(message)));
    }

    const engine::JsonFile& _file;
};

}  // namespace

bool EmailInvalid(std::string_view text, std::string_view defaultText)
{
    // An empty text needs no test of its own, because it has no "@".
    return text == defaultText || text.find('@') == text.npos || text.find('.') == text.npos;
}

bool TextInvalid(std::string_view text, std::string_view defaultText)
{
    return text.empty() || text == defaultText;
}

bool PhoneInvalid(std::string_view text)
{
    // The empty test is needed because EveryCodePoint returns true when there is nothing to visit.
    // "+47(0)12" passes, while a space or a hyphen fails.
    return text.empty() ||
           !EveryCodePoint(text, [](UChar32 c) { return IsNumber(c) || c == '(' || c == ')' || c == '+'; });
}

bool PasswordInvalid(std::string_view text, std::string_view defaultText, size_t minLength)
{
    // The length counts UTF-16 units, so three emoji outside the basic plane already meet a
    // minimum of 6.
    return text == defaultText || Utf16Length(text) < minLength;
}

size_t Utf16Length(std::string_view text)
{
    size_t length = 0;
    EveryCodePoint(text, [&](UChar32 c) {
        length += U16_LENGTH(c);
        return true;
    });
    return length;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view search)
{
    // The mapping is one code point to one, so a German sharp s does not match "SS".
    return UpperCodePoints(text).find(UpperCodePoints(search)) != std::u32string::npos;
}

CountryData ParseCountryData(std::string_view json, std::string_view source)
{
    auto file = engine::JsonFile::Parse(std::string(source), std::string(json));
    if (!file) {
        // A syntax error leaves as the same exception type as a wrong structure, so callers catch
        // one kind.
        throw CountryDataError(file.error());
    }
    return CountryReader(file.value()).Read();
}

std::vector<std::string> DialCodeChoices(const CountryData& data)
{
    std::vector<std::string> choices;
    choices.reserve(data.countries.size());
    for (const Country& country : data.countries) {
        choices.push_back(country.name + " (" + country.dial_code + ")");
    }
    return choices;
}

int DefaultChoice(const std::vector<std::string>& choices, std::string_view search)
{
    const std::u32string wanted = UpperCodePoints(search);
    auto found = std::find_if(choices.begin(), choices.end(), [&](const std::string& choice) {
        return UpperCodePoints(choice).find(wanted) != std::u32string::npos;
    });
    // With "Denmark (+45)" and "Norway (+47)", a search for "nor" gives 1; "+45" gives 0, since
    // the dial code is part of the choice.
    return found == choices.end() ? -1 : static_cast<int>(found - choices.begin());
}

}  // namespace garden
