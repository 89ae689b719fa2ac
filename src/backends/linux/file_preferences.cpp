#include "backends/linux/file_preferences.h"

#include "platform/engine/log.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace backends::linux {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporarySuffix = ".tmp-";

// The JSON value as an int, or nothing when it is no integer in the int range.
std::optional<int> AsInt(const engine::Json& value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto number = value.get<uint64_t>();
            return number <= uint64_t(std::numeric_limits<int>::max()) ? std::optional<int>(int(number))
                                                                       : std::nullopt;
        }
        const auto number = value.get<int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            return int(number);
        }
    }
    return std::nullopt;
}

std::string Reason(int error)
{
    return std::strerror(error);
}

// A free name beside `path` for a file moved aside.
fs::path AsideName(const fs::path& path)
{
    fs::path aside = path.string() + ".corrupt";
    std::error_code ignored;
    for (int n = 1; fs::exists(aside, ignored); ++n) {
        aside = path.string() + ".corrupt." + std::to_string(n);
    }
    return aside;
}

// Temporary files a killed flush left behind.
void RemoveLeftovers(const fs::path& path)
{
    std::error_code error;
    const std::string prefix = path.filename().string() + kTemporarySuffix;
    for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            fs::remove(entry.path(), error);
        }
    }
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        done += size_t(wrote);
    }
    return true;
}

}  // namespace

engine::Result<PreferenceValues> ParsePreferences(const std::string& path, std::string_view text)
{
    auto file = engine::JsonFile::Parse(path, std::string(text));
    if (!file) {
        return file.error();
    }
    if (!file->json().is_object()) {
        return file->ErrorAt(engine::Json::json_pointer(), "the preferences must be one JSON object");
    }
    PreferenceValues values;
    values.object = file->json();
    for (const auto& [key, value] : values.object.items()) {
        if (!AsInt(value)) {
            values.warnings.push_back(file->Where(engine::Json::json_pointer() / key) + ": preference '" +
                                      key + "' is no integer and reads as absent");
        }
    }
    return values;
}

std::string FilePreferences::DefaultPath()
{
    fs::path config;
    // The desktop's rule: a relative XDG_CONFIG_HOME is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* user = getpwuid(getuid());
            home = user && user->pw_dir ? user->pw_dir : ".";
        }
        config = fs::path(home) / ".config";
    }
    return (config / "garden-guide" / "preferences.json").string();
}

FilePreferences::FilePreferences(std::string path) : _path(std::move(path))
{
    Load();
}

void FilePreferences::Load()
{
    RemoveLeftovers(_path);
    std::error_code missing;
    if (!fs::exists(_path, missing)) {
        return;
    }
    std::ifstream in(_path, std::ios::binary);
    if (!in) {
        engine::Log::Warning("cannot read the preferences {}: {}; they start empty", _path, Reason(errno));
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    auto parsed = ParsePreferences(_path, text.str());
    if (!parsed) {
        const fs::path aside = AsideName(_path);
        std::error_code error;
        fs::rename(_path, aside, error);
        engine::Log::Warning(
            "{}; {}, and the preferences start empty", parsed.error().ToString(),
            error ? "it cannot be moved aside (" + error.message() + ")" : "it is kept as " + aside.string());
        return;
    }
    for (const std::string& warning : parsed->warnings) {
        engine::Log::Warning("{}", warning);
    }
    _values = std::move(parsed->object);
}

int FilePreferences::GetInt(const std::string& key, int defaultValue) const
{
    auto it = _values.find(key);
    if (it == _values.end()) {
        return defaultValue;
    }
    return AsInt(*it).value_or(defaultValue);
}

void FilePreferences::SetInt(const std::string& key, int value)
{
    _values[key] = value;
}

bool FilePreferences::Flush()
{
    auto written = Write(_values.dump(2) + "\n");
    if (!written) {
        engine::Log::Error("cannot write the preferences {}: {} (the values stay in memory)", _path,
                           written.error().ToString());
        return false;
    }
    return true;
}

// Temporary file, sync, rename over the old one, sync of the folder: the rename is the one
// moment the file changes, and it is atomic.
engine::Result<void> FilePreferences::Write(const std::string& text) const
{
    const fs::path path(_path);
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return engine::Error{error.message(), folder.string()};
    }
    std::string temporary = path.string() + kTemporarySuffix + "XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return engine::Error{Reason(errno), folder.string()};
    }
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return engine::Error{Reason(code), temporary};
    };
    if (!WriteAll(fd, text)) {
        return fail(errno ? errno : EIO);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return engine::Error{Reason(code), temporary};
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return engine::Error{Reason(code), path.string()};
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace backends::linux
