/*
 * Converts browser options to JSON and back, masks a token in addresses meant for records and
 * logs, and passes only https addresses on to the browser. Both conversions walk the same tables
 * of keys and member pointers, and the overloads of Take and KindOf pick the check and its wording
 * from the member's type. Open tests the address first, then calls Show, which the concrete
 * browser supplies.
 */
#include "platform/devices/in_app_browser.h"

#include "platform/engine/log.h"

#include <cctype>
#include <iterator>
#include <utility>

namespace devices {
namespace {

// Every option by its key, so that the JSON form is written and read from one list.
template <class T>
struct Field
{
    const char* key;
    T BrowserOptions::*member;
};

constexpr Field<std::string> kTexts[] = {
    {"title", &BrowserOptions::title},
    {"backButtonText", &BrowserOptions::backButtonText},
    {"textColor", &BrowserOptions::textColor},
    {"backButtonMargin", &BrowserOptions::backButtonMargin},
};
constexpr Field<bool> kSwitches[] = {
    {"portraitLock", &BrowserOptions::portraitLock},
    {"landscapeLock", &BrowserOptions::landscapeLock},
    {"hideHistoryButtons", &BrowserOptions::hideHistoryButtons},
    {"hideTopBar", &BrowserOptions::hideTopBar},
    {"urlAsTitle", &BrowserOptions::urlAsTitle},
    {"pinchZoom", &BrowserOptions::pinchZoom},
    {"playbackAudio", &BrowserOptions::playbackAudio},
    {"customBackButton", &BrowserOptions::customBackButton},
    {"mixedContent", &BrowserOptions::mixedContent},
    {"webContentsDebugging", &BrowserOptions::webContentsDebugging},
    {"wideViewport", &BrowserOptions::wideViewport},
    {"hideSpinner", &BrowserOptions::hideSpinner},
    {"overviewMode", &BrowserOptions::overviewMode},
};
constexpr Field<std::optional<std::string>> kColors[] = {
    {"barColor", &BrowserOptions::barColor},
    {"backgroundColor", &BrowserOptions::backgroundColor},
    {"loadingIndicatorColor", &BrowserOptions::loadingIndicatorColor},
};
constexpr Field<std::optional<int>> kSizes[] = {
    {"historyButtonsFontSize", &BrowserOptions::historyButtonsFontSize},
    {"titleFontSize", &BrowserOptions::titleFontSize},
    {"titlePadding", &BrowserOptions::titlePadding},
    {"backButtonFontSize", &BrowserOptions::backButtonFontSize},
    {"historyButtonsSpacing", &BrowserOptions::historyButtonsSpacing},
};
constexpr std::pair<const char*, int BrowserOptions::Insets::*> kSides[] = {
    {"top", &BrowserOptions::Insets::top},
    {"left", &BrowserOptions::Insets::left},
    {"right", &BrowserOptions::Insets::right},
    {"bottom", &BrowserOptions::Insets::bottom},
};

engine::Error Wrong(const std::string& key, const char* kind)
{
    return engine::Error{"browser option '" + key + "' must be " + kind, ""};
}

// Reads `value` into `out` when it has the kind of T.
bool Take(const engine::Json& value, std::string& out)
{
    // The comma expression assigns only once the kind check has passed, so a refused value leaves
    // `out` as it was.
    return value.is_string() && (out = value.get<std::string>(), true);
}
bool Take(const engine::Json& value, bool& out)
{
    return value.is_boolean() && (out = value.get<bool>(), true);
}
bool Take(const engine::Json& value, int& out)
{
    // The bounds are inclusive: 100000 is taken, 100001 refused. A number written as 12.0 is
    // floating point to the JSON library and is refused too.
    return value.is_number_integer() && value.get<int64_t>() >= -100000 && value.get<int64_t>() <= 100000 &&
           (out = value.get<int>(), true);
}
template <class T>
bool Take(const engine::Json& value, std::optional<T>& out)
{
    // Reads into a plain T first, so a refused value leaves the optional unset. JSON null is
    // refused as well: an option stays unset by leaving its key out.
    T taken{};
    return Take(value, taken) && (out = taken, true);
}

const char* KindOf(const std::string&)
{
    return "a text";
}
const char* KindOf(bool)
{
    return "true or false";
}
const char* KindOf(int)
{
    return "a whole number";
}
template <class T>
const char* KindOf(const std::optional<T>&)
{
    // The argument only selects an overload; the optional itself may hold nothing to pass on.
    return KindOf(T{});
}

}  // namespace

engine::Json ToJson(const BrowserOptions& o)
{
    engine::Json json = engine::Json::object();
    auto put = [&](const auto& fields) {
        for (const auto& field : fields) {
            const auto& value = o.*field.member;
            // Decided at compile time for each table, as `*value` would not compile for a bool.
            // Plain fields are written even at their defaults, so an untouched title appears as an
            // empty text.
            if constexpr (requires { value.has_value(); }) {
                if (value) {
                    json[field.key] = *value;
                }
            } else {
                json[field.key] = value;
            }
        }
    };
    put(kTexts);
    put(kSwitches);
    put(kColors);
    put(kSizes);
    engine::Json insets = engine::Json::object();
    for (const auto& [side, member] : kSides) {
        insets[side] = o.insets.*member;
    }
    json["insets"] = insets;
    return json;
}

engine::Result<BrowserOptions> BrowserOptionsFromJson(const engine::Json& json)
{
    if (!json.is_object()) {
        return engine::Error{"browser options must be an object", ""};
    }
    BrowserOptions options;
    // Named, not bound: clang before 16 lets no lambda capture a structured binding.
    for (const auto& item : json.items()) {
        const std::string& key = item.key();
        const engine::Json& value = item.value();
        bool known = false, taken = false;
        const char* kind = "";
        auto take = [&](const auto& fields) {
            for (const auto& field : fields) {
                if (!known && key == field.key) {
                    known = true;
                    taken = Take(value, options.*field.member);
                    kind = KindOf(options.*field.member);
                }
            }
        };
        take(kTexts);
        take(kSwitches);
        take(kColors);
        take(kSizes);
        if (key == "insets") {
            known = true;
            kind = "an object of top, left, right and bottom whole numbers";
            taken = value.is_object();
            // Counting the sides found exposes stray names: {"top": 4, "up": 1} has two entries
            // but one named side and is refused. {"top": 4} passes, and the other sides keep 0.
            size_t named = 0;
            for (const auto& [side, member] : kSides) {
                if (taken && value.contains(side)) {
                    ++named;
                    taken = Take(value.at(side), options.insets.*member);
                }
            }
            taken = taken && named == value.size();
        }
        // Tested before `taken`, which is false for an unknown key as well; `kind` would still be
        // empty then and the message would lack its ending.
        if (!known) {
            return engine::Error{"unknown browser option '" + key + "'", ""};
        }
        if (!taken) {
            return Wrong(key, kind);
        }
    }
    return options;
}

// Walks the query with `at` on the '?' or '&' before each parameter. In
// "?x=1&mo_jwt_token=abc&y=2" the first pass skips x, the second replaces abc, and the third finds
// nothing after y and ends. Without a '?' the address comes back unchanged.
std::string WithoutToken(const std::string& url)
{
    static constexpr std::string_view kParameter = "mo_jwt_token=";
    std::string masked = url;
    const size_t query = masked.find('?');
    for (size_t at = query; at != std::string::npos && at < masked.size();) {
        const size_t start = at + 1;
        // npos is the largest size_t, so the minimum is the nearer delimiter, and npos only when
        // neither follows.
        const size_t end = std::min(masked.find('&', start), masked.find('#', start));
        if (std::string_view(masked).substr(start).starts_with(kParameter)) {
            const size_t value = start + kParameter.size();
            masked.replace(value, (end == std::string::npos ? masked.size() : end) - value, "<token>");
            // The replacement may have changed the length, so `end` no longer fits the text and
            // the search restarts from the value.
            at = masked.find('&', value);
        } else {
            at = end == std::string::npos || masked[end] == '#' ? std::string::npos : end;
        }
    }
    return masked;
}

void RecordOpening(ActionRecord& record, const std::string& url, const BrowserOptions& options)
{
    record.Write(InAppBrowser::kRecordName,
                 {{"action", "open"}, {"url", WithoutToken(url)}, {"options", ToJson(options)}});
}

void RecordCacheClearing(ActionRecord& record)
{
    record.Write(InAppBrowser::kRecordName, {{"action", "clear-cache"}});
}

bool IsHttpsAddress(std::string_view url)
{
    static constexpr std::string_view kScheme = "https://";
    if (url.size() < kScheme.size()) {
        return false;
    }
    for (size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) {
            return false;
        }
    }
    return true;
}

void InAppBrowser::Open(const std::string& url, const BrowserOptions& options)
{
    if (!IsHttpsAddress(url)) {
        // A refused address may carry a token too, so the warning masks it; Show gets the address
        // unchanged.
        engine::Log::Warning("In-app browser: refused {}: only https addresses are opened",
                             WithoutToken(url));
        return;
    }
    Show(url, options);
}

}  // namespace devices
