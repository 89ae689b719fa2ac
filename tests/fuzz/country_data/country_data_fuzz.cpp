// Country lists: any text gives countries or one error placed in the text; the choices built
// from them and the search over them never crash.
#include "profile/form_rules.h"

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = fuzz::Text(data, size);
    try {
        const garden::CountryData countries = garden::ParseCountryData(text, "fuzz.json");
        const auto choices = garden::DialCodeChoices(countries);
        fuzz::Expect(choices.size() == countries.countries.size(), "one choice per country");
        const int index = garden::DefaultChoice(choices, "Greece");
        fuzz::Expect(index >= -1 && index < static_cast<int>(choices.size()), "the choice is in the list");
        for (const garden::Country& country : countries.countries) {
            garden::PhoneInvalid(country.dial_code);
            garden::Utf16Length(country.name);
        }
    } catch (const garden::CountryDataError& error) {
        fuzz::Expect(error.error().where.rfind("fuzz.json:", 0) == 0, "every error has a position");
    }
    return 0;
}
