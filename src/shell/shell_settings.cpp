#include "shell/shell_settings.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>

namespace garden {
namespace {

constexpr const char* kShopHostKey = "shop_host";
constexpr const char* kShopHostVariable = "GARDEN_SHOP_HOST";

bool IsLabel(std::string_view label)
{
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
        return false;
    }
    for (char c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
            return false;
        }
    }
    return true;
}

bool IsPort(std::string_view text)
{
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return !text.empty() && text.front() != '+' && error == std::errc() && end == text.data() + text.size() &&
           port >= 1 && port <= 65535;
}

}  // namespace

bool IsBareHost(std::string_view text)
{
    const size_t colon = text.find(':');
    std::string_view host = text.substr(0, colon);
    if (colon != std::string_view::npos && !IsPort(text.substr(colon + 1))) {
        return false;
    }
    if (host.empty() || host.size() > 253) {
        return false;
    }
    while (true) {
        const size_t dot = host.find('.');
        if (!IsLabel(host.substr(0, dot))) {
            return false;
        }
        if (dot == std::string_view::npos) {
            return true;
        }
        host = host.substr(dot + 1);
    }
}

engine::Result<std::optional<std::string>> ShopHost(const engine::Configuration& configuration)
{
    auto setting = configuration.Text(kShopHostKey, kShopHostVariable);
    if (!setting) {
        return setting.error();
    }
    if (!*setting) {
        return std::optional<std::string>();
    }
    const std::string& host = (*setting)->value;
    if (!IsBareHost(host)) {
        return engine::Error{fmt::format("setting '{}' ({}) must be a bare host name with an optional port, "
                                         "like shop.example.org or shop.example.org:8443, not \"{}\"",
                                         kShopHostKey, kShopHostVariable, host),
                             (*setting)->where};
    }
    return std::optional<std::string>(host);
}

engine::Result<void> CheckShellSettings(const engine::Configuration& configuration)
{
    if (auto host = ShopHost(configuration); !host) {
        return host.error();
    }
    return {};
}

}  // namespace garden
