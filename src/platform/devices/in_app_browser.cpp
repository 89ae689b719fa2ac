#include "platform/devices/in_app_browser.h"

namespace devices {
namespace {

template <class T>
void SetIfAny(engine::Json& json, const char* key, const std::optional<T>& value)
{
    if (value) {
        json[key] = *value;
    }
}

}  // namespace

engine::Json ToJson(const BrowserOptions& o)
{
    engine::Json json = {
        {"title", o.title},
        {"backButtonText", o.backButtonText},
        {"textColor", o.textColor},
        {"backButtonMargin", o.backButtonMargin},
        {"portraitLock", o.portraitLock},
        {"landscapeLock", o.landscapeLock},
        {"hideHistoryButtons", o.hideHistoryButtons},
        {"insets",
         {{"top", o.insets.top},
          {"left", o.insets.left},
          {"right", o.insets.right},
          {"bottom", o.insets.bottom}}},
        {"hideTopBar", o.hideTopBar},
        {"urlAsTitle", o.urlAsTitle},
        {"pinchZoom", o.pinchZoom},
        {"playbackAudio", o.playbackAudio},
        {"customBackButton", o.customBackButton},
        {"mixedContent", o.mixedContent},
        {"webContentsDebugging", o.webContentsDebugging},
        {"wideViewport", o.wideViewport},
        {"hideSpinner", o.hideSpinner},
        {"overviewMode", o.overviewMode},
    };
    SetIfAny(json, "barColor", o.barColor);
    SetIfAny(json, "backgroundColor", o.backgroundColor);
    SetIfAny(json, "loadingIndicatorColor", o.loadingIndicatorColor);
    SetIfAny(json, "historyButtonsFontSize", o.historyButtonsFontSize);
    SetIfAny(json, "titleFontSize", o.titleFontSize);
    SetIfAny(json, "titlePadding", o.titlePadding);
    SetIfAny(json, "backButtonFontSize", o.backButtonFontSize);
    SetIfAny(json, "historyButtonsSpacing", o.historyButtonsSpacing);
    return json;
}

std::string WithoutToken(const std::string& url)
{
    static constexpr std::string_view kParameter = "mo_jwt_token=";
    std::string masked = url;
    const size_t query = masked.find('?');
    for (size_t at = query; at != std::string::npos && at < masked.size();) {
        const size_t start = at + 1;
        const size_t end = std::min(masked.find('&', start), masked.find('#', start));
        if (std::string_view(masked).substr(start).starts_with(kParameter)) {
            const size_t value = start + kParameter.size();
            masked.replace(value, (end == std::string::npos ? masked.size() : end) - value, "<token>");
            at = masked.find('&', value);
        } else {
            at = end == std::string::npos || masked[end] == '#' ? std::string::npos : end;
        }
    }
    return masked;
}

}  // namespace devices
