/*
 * Looks up typed settings in an optional JSON file, with environment variables taking precedence
 * over it. Each getter tries its variable, then the key in the file, and gives an empty optional
 * when neither is there; a value of the wrong form is an error that carries its source. Host
 * builds on Text and adds the check of IsBareHost. Without a file the variables alone still work.
 */
#include "platform/engine/configuration.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace engine {
namespace {

const char* Variable(const char* variable)
{
    const char* set = variable ? std::getenv(variable) : nullptr;
    // A variable set to an empty text counts as not set, so the file's value applies. The pointer
    // belongs to the environment and may not outlast a change to it.
    return set && *set ? set : nullptr;
}

Json::json_pointer PointerOf(std::string_view key)
{
    // Appending the key as one token keeps a '/' or '~' in it literal; parsing it as a pointer
    // would not.
    return Json::json_pointer() / std::string(key);
}

bool IsLabel(std::string_view label)
{
    // The empty check must come first, since front() and back() need a character. It also refuses
    // "a..b", whose middle label is empty.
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
    // The whole text must be consumed, so "80a" fails although 80 was parsed; "65536" parses but
    // is out of range.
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

Result<Configuration> Configuration::Read(const std::string& path)
{
    Configuration configuration;
    if (path.empty()) {
        return configuration;
    }
    auto file = JsonFile::Read(path);
    if (!file) {
        return file.error();
    }
    // Finding a key in an array or a plain value yields nothing, so without this check such a file
    // would look like one with no settings.
    if (!file->json().is_object()) {
        return file->ErrorAt(Json::json_pointer(), "the configuration must be a JSON object");
    }
    configuration._file.emplace(std::move(file.value()));
    return configuration;
}

const Json* Configuration::Find(std::string_view key) const
{
    if (!_file) {
        return nullptr;
    }
    auto it = _file->json().find(key);
    // A key holding JSON null is still found, so the getters report it as a wrong kind instead of
    // treating it as absent.
    return it == _file->json().end() ? nullptr : &*it;
}

std::string Configuration::Where(std::string_view key) const
{
    return _file ? _file->Where(Find(key) ? PointerOf(key) : Json::json_pointer()) : std::string();
}

Result<std::optional<Setting>> Configuration::Text(std::string_view key, const char* variable) const
{
    if (const char* set = Variable(variable)) {
        return std::optional<Setting>(Setting{set, variable});
    }
    const Json* value = Find(key);
    if (!value) {
        return std::optional<Setting>();
    }
    if (!value->is_string()) {
        return Error{fmt::format("setting '{}' must be a text", key), Where(key)};
    }
    // An empty text in the file counts as a setting, unlike an empty variable.
    return std::optional<Setting>(Setting{value->get<std::string>(), Where(key)});
}

Result<std::optional<bool>> Configuration::Flag(std::string_view key, const char* variable) const
{
    if (const char* set = Variable(variable)) {
        const std::string text = set;
        if (text == "1" || text == "true" || text == "yes") {
            return std::optional<bool>(true);
        }
        if (text == "0" || text == "false" || text == "no") {
            return std::optional<bool>(false);
        }
        // The words are case-sensitive, and "TRUE" is an error; it does not fall back to the file.
        return Error{"must be true or false, not \"" + text + "\"", variable};
    }
    const Json* value = Find(key);
    if (!value) {
        return std::optional<bool>();
    }
    if (!value->is_boolean()) {
        return Error{fmt::format("setting '{}' must be true or false", key), Where(key)};
    }
    return std::optional<bool>(value->get<bool>());
}

Result<std::optional<std::string>> Configuration::Host(std::string_view key, const char* variable,
                                                       std::string_view what, std::string_view examples) const
{
    auto setting = Text(key, variable);
    if (!setting) {
        return setting.error();
    }
    // The outer Result held no error; this tests the inner optional, which is empty when nothing
    // was set.
    if (!*setting) {
        return std::optional<std::string>();
    }
    const std::string& host = (*setting)->value;
    if (!IsBareHost(host)) {
        return Error{fmt::format("setting '{}' ({}) must be {} with an optional port, like {}, not \"{}\"",
                                 key, variable, what, examples, host),
                     (*setting)->where};
    }
    return std::optional<std::string>(host);
}

Result<std::optional<std::int64_t>> Configuration::Count(std::string_view key, const char* variable) const
{
    if (const char* set = Variable(variable)) {
        const std::string_view text = set;
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // from_chars stops at the first character that does not fit, so "12k" is caught by `end`,
        // and a number too large for 64 bits by `error`.
        if (error != std::errc() || end != text.data() + text.size() || number <= 0) {
            return Error{fmt::format("must be a whole number above 0, not \"{}\"", text), variable};
        }
        return std::optional<std::int64_t>(number);
    }
    const Json* value = Find(key);
    if (!value) {
        return std::optional<std::int64_t>();
    }
    // The kind is tested first because get would throw on a text and cut 2.5 down to 2.
    if (!value->is_number_integer() || value->get<std::int64_t>() <= 0) {
        return Error{fmt::format("setting '{}' must be a whole number above 0", key), Where(key)};
    }
    return std::optional<std::int64_t>(value->get<std::int64_t>());
}

}  // namespace engine
