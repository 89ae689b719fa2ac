#pragma once

#include "platform/engine/json_file.h"
#include "platform/engine/result.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace devices {

// The record of device actions that a test or a kiosk operator needs to see (a page opened in a
// browser, a vibration, a sound): one JSON object a line, {"device": NAME, ...fields}, appended
// to a file and flushed as it happens, so a killed run keeps every line written before. Backends
// write to it; without a file (GARDEN_RECORD unset) nothing is written. Main thread only.
class ActionRecord
{
public:
    // The environment variable that names the file.
    static constexpr const char* kVariable = "GARDEN_RECORD";

    // A record that writes nothing.
    ActionRecord() = default;
    // Appends to `path` (made when missing); a file that cannot be opened is an error.
    static engine::Result<ActionRecord> Open(const std::string& path);
    // The file GARDEN_RECORD names, or a record that writes nothing when it is unset or empty.
    static engine::Result<ActionRecord> FromEnvironment();

    bool enabled() const { return _file != nullptr; }
    // Writes {"device": device, ...fields} as one line and flushes it. `fields` is an object; a
    // failed write is one warning, and the run goes on.
    void Write(std::string_view device, const engine::Json& fields = engine::Json::object());

private:
    struct Close
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Close> _file;
    std::string _path;
    bool _warned = false;
};

}  // namespace devices
