// The garden site's answers as the account service reads them: every value read as text, the
// booking search's matching entry, and the 32-bit decimal ids and expiries. The input is an
// answer's body; its own text is also read as a decimal number.
#include "account/quillo_server.h"

#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// The emptiness test is needed because all_of is true for an empty range. CheckDecimals relies on
// this: a lone "-" leaves nothing after its sign and so must not count as a number.
bool Digits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only A to Z change, whatever the locale, so the bytes of UTF-8 letters stay as they are and the
// length never changes.
std::string Lower(std::string text)
{
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    return text;
}

void CheckDecimals(std::string_view text)
{
    if (auto value = garden::ParseUint32(text)) {
        fuzz::Expect(Digits(text), "an unsigned id is digits only");
    }
    // The text must not be empty, since front() is read here; both callers check that first. Only
    // a minus is stripped, so reading "+5" as a number would fail the check.
    if (auto value = garden::ParseInt32(text)) {
        fuzz::Expect(Digits(text.substr(text.front() == '-' ? 1 : 0)),
                     "a signed id is a sign and digits only");
    }
    // A plain decimal in range is always read.
    if (Digits(text) && text.size() < 10) {
        // Nine digits reach at most 999999999, which fits both types (the signed limit is
        // 2147483647), so neither parser may refuse. Ten digits can overflow, as 4294967296 does,
        // and nothing is demanded of them.
        fuzz::Expect(garden::ParseUint32(text).has_value() && garden::ParseInt32(text).has_value(),
                     "a short decimal is read");
    }
}

void CheckText(const engine::Json& value)
{
    const auto text = garden::ReadAsText(&value);
    if (value.is_string()) {
        // The optional is compared with the string itself, so a missing text fails here too, even
        // for an empty string.
        fuzz::Expect(text == value.get<std::string>(), "a text reads unchanged");
    } else if (value.is_number_unsigned() &&
               value.get<std::uint64_t>() <= std::numeric_limits<uint32_t>::max()) {
        // The parser stores a number without a minus as unsigned, so 7 is checked here and -7 in
        // the next branch. That branch must exclude unsigned values because is_number_integer() is
        // true for them as well.
        fuzz::Expect(text && garden::ParseUint32(*text) == value.get<uint32_t>(),
                     "an unsigned number reads back");
    } else if (value.is_number_integer() && !value.is_number_unsigned() &&
               value.get<std::int64_t>() >= std::numeric_limits<int32_t>::min() &&
               value.get<std::int64_t>() <= std::numeric_limits<int32_t>::max()) {
        fuzz::Expect(text && garden::ParseInt32(*text) == value.get<int32_t>(), "a signed number reads back");
    } else if (value.is_array() || value.is_object() || value.is_null()) {
        fuzz::Expect(!text, "lists, objects and null have no text");
    } else {
        // Fractions, booleans and integers beyond 32 bits end up here. 4294967296 must have some
        // text, but it need not read back as an id.
        fuzz::Expect(text && !text->empty(), "numbers and booleans have a text");
    }
    if (text && !text->empty()) {
        CheckDecimals(*text);
    }
}

void CheckMatch(const engine::Json& answer, const std::string& email)
{
    bool shaped = false;
    // MatchingEntry reports through shaped whether the answer holds the list. The path data.users
    // is followed only when it is true, because operator[] on a const Json requires the key to
    // exist.
    const engine::Json* found = garden::MatchingEntry(answer, email, shaped);
    const engine::Json* users = shaped ? &answer["data"]["users"] : nullptr;
    fuzz::Expect(!found || shaped, "an entry comes from a list data.users");
    if (!users) {
        return;
    }
    const engine::Json* first = nullptr;
    // A plain search to compare with. Entries are taken by reference so that their addresses are
    // those inside the answer, and the search stops at the first hit.
    for (const auto& entry : *users) {
        const auto address = garden::ReadAsText(garden::Member(entry, "email"));
        if (address && Lower(*address) == Lower(email) && address->size() == email.size()) {
            first = &entry;
            break;
        }
    }
    // Pointers are compared, not contents: with two entries for one address, returning the second
    // fails even if both are equal. Two null pointers agree that nothing matches.
    fuzz::Expect(found == first, "the entry is the first whose e-mail equals, without case");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::QuietLog();
    const std::string body = fuzz::Text(data, size);
    if (!body.empty()) {
        CheckDecimals(body);
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, which ends the input
    // quietly.
    const auto answer = engine::Json::parse(body, nullptr, false);
    if (answer.is_discarded()) {
        return 0;
    }
    // Every value, without recursion: answers may nest deeply.
    std::vector<const engine::Json*> pending{&answer};
    // One fixed address makes sure the search runs even when the answer contains no e-mail; those
    // found during the walk are added.
    std::vector<std::string> emails{"ann@garden.test"};
    while (!pending.empty()) {
        const engine::Json* value = pending.back();
        pending.pop_back();
        CheckText(*value);
        if (value->is_structured()) {
            for (const auto& child : *value) {
                pending.push_back(&child);
            }
        }
        if (const engine::Json* email = garden::Member(*value, "email"); email && email->is_string()) {
            emails.push_back(email->get<std::string>());
        }
    }
    for (const std::string& email : emails) {
        CheckMatch(answer, email);
        // Searching again in lower case makes an entry written "Ann@X" be looked for as "ann@x"
        // too.
        CheckMatch(answer, Lower(email));
    }
    return 0;
}
