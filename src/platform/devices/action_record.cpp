/*
 * Turns each device action into one JSON line appended to a file; the open file handle doubles as
 * the on/off switch, so a record without one ignores writes.
 */
#include "platform/devices/action_record.h"

#include "platform/engine/log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace devices {

engine::Result<ActionRecord> ActionRecord::Open(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        return engine::Error{std::string("cannot open the record of device actions: ") + std::strerror(errno),
                             path};
    }
    ActionRecord record;
    record._file.reset(file);
    record._path = path;
    return record;
}

engine::Result<ActionRecord> ActionRecord::FromEnvironment()
{
    const char* path = std::getenv(kVariable);
    if (!path || !*path) {
        return ActionRecord();
    }
    return Open(path);
}

void ActionRecord::Write(std::string_view device, const engine::Json& fields)
{
    if (!_file) {
        return;
    }
    // "device" first, whatever the fields' names sort after.
    std::string text = "{\"device\":" + engine::Json(device).dump();
    // Anything but an object adds no fields, and the line holds the device alone.
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            // A second "device" key would make the object ambiguous, so the argument wins: "sound"
            // with {"clip":"a","device":"x"} gives {"device":"sound","clip":"a"}.
            if (key != "device") {
                text += "," + engine::Json(key).dump() + ":" + value.dump();
            }
        }
    }
    text += "}\n";
    // One write of the whole line, so that a reader never sees half of one.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), _file.get()) == text.size() && std::fflush(_file.get()) == 0;
    // _warned is never reset, so a lasting failure such as a full disk logs once per record, while
    // later writes are still tried.
    if (!written && !_warned) {
        _warned = true;
        engine::Log::Warning("cannot write the record of device actions {}: {}", _path, std::strerror(errno));
    }
}

}  // namespace devices
