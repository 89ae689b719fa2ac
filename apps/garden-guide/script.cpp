/*
 * Turns script text into a list of typed commands and runs none of them. ReadScript loads a file
 * and hands its text to ParseScript, which cuts it into lines, drops blanks and comments, and
 * passes the first word and the trimmed rest of a line to ParseLine. That picks the command and
 * checks its arguments through Words, Number and Numbers, which work on views into the caller's
 * text. The first failure ends the parse, and ParseScript adds its position.
 */
#include "garden-guide/script.h"

#include "platform/devices/beacon_radio.h"
#include "platform/ui/keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace garden {
namespace {

// The result is a view into `text`, empty when there are only blanks. Carriage returns count as
// blanks, so lines ending in CR LF parse like others.
std::string_view Trim(std::string_view text)
{
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The words are views into `text`, not copies; callers subtract data pointers to find where the
// rest of a line begins.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    while (!(text = Trim(text)).empty()) {
        size_t end = std::min(text.find_first_of(" \t"), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

// A number that a float holds too (positions and distances become floats).
std::optional<double> Number(std::string_view word)
{
    double value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars stops at the first character it cannot use, so the end check refuses "12px"; it
    // also accepts "inf" and "nan", which isfinite refuses.
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value) ||
        std::abs(value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return value;
}

// `count` numbers and nothing else, or none.
std::optional<std::vector<double>> Numbers(std::string_view arguments, size_t count)
{
    auto words = Words(arguments);
    if (words.size() != count) {
        return std::nullopt;
    }
    std::vector<double> values;
    for (auto word : words) {
        auto value = Number(word);
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

using LineResult = engine::Result<ScriptCommand>;

// Leaves the location empty, because ParseLine does not know its line number; ParseScript keeps
// the message and supplies path and line.
engine::Error Bad(std::string message)
{
    return engine::Error{std::move(message), ""};
}

LineResult ParseBeacon(std::string_view arguments)
{
    auto words = Words(arguments);
    const auto bad = Bad(
        "beacon takes UUID MAJOR MINOR RSSI POWER (major and minor 0 to 65535, RSSI and power -128 to 127)");
    if (words.size() != 5) {
        return bad;
    }
    auto uuid = devices::ParseBeaconUuid(words[0]);
    // Parses from the second word to the end; the count check above guarantees that this word
    // exists.
    auto numbers = Numbers(arguments.substr(words[1].data() - arguments.data()), 4);
    if (!uuid || !numbers) {
        return bad;
    }
    const auto& n = *numbers;
    // Wholeness and range are tested on the doubles, before the casts to int below: a major of
    // 70000 or 1.5 is refused, not converted.
    const auto whole = [](double v, double lo, double hi) {
        return v == std::floor(v) && v >= lo && v <= hi;
    };
    if (!whole(n[0], 0, 65535) || !whole(n[1], 0, 65535) || !whole(n[2], -128, 127) ||
        !whole(n[3], -128, 127)) {
        return bad;
    }
    return ScriptCommand(
        script::Beacon{devices::BeaconUuidText(*uuid), int(n[0]), int(n[1]), int(n[2]), int(n[3])});
}

// `arguments` must come trimmed: the checks for empty text and the names taken to the end of the
// line depend on it.
LineResult ParseLine(std::string_view command, std::string_view arguments)
{
    using namespace script;
    if (command == "wait") {
        auto n = Numbers(arguments, 1);
        if (!n || (*n)[0] < 0) {
            return Bad("wait takes SECONDS (a number, 0 or more)");
        }
        return ScriptCommand(Wait{(*n)[0]});
    }
    if (command == "frames") {
        auto n = Numbers(arguments, 1);
        // The limit of 1e9 keeps the cast to int in range; "3e2" is accepted as 300.
        if (!n || (*n)[0] < 0 || (*n)[0] != std::floor((*n)[0]) || (*n)[0] > 1e9) {
            return Bad("frames takes N (a whole number, 0 or more)");
        }
        return ScriptCommand(Frames{int((*n)[0])});
    }
    if (command == "await" || command == "until") {
        const auto words = Words(arguments);
        auto n = words.empty() ? std::nullopt : Numbers(words[0], 1);
        if (!n || (*n)[0] < 0 || words.size() < 2) {
            return Bad(fmt::format("{} takes SECONDS (a number, 0 or more) and an element NAME", command));
        }
        // The name runs to the end of the line, so it may contain spaces: "await 5 Main Menu"
        // gives 5 seconds and "Main Menu".
        std::string name(arguments.substr(words[1].data() - arguments.data()));
        return command == "await" ? ScriptCommand(Await{(*n)[0], std::move(name)})
                                  : ScriptCommand(Until{(*n)[0], std::move(name)});
    }
    if (command == "type-reset-code") {
        const auto words = Words(arguments);
        if (words.size() < 2) {
            return Bad("type-reset-code takes an EMAIL and a field NAME");
        }
        return ScriptCommand(TypeResetCode{
            std::string(words[0]), std::string(arguments.substr(words[1].data() - arguments.data()))});
    }
    if (command == "tap") {
        // Two numbers win over a name: "tap 10 20" is a point, while "tap 10" and "tap 10 20 30"
        // name elements.
        if (auto n = Numbers(arguments, 2)) {
            return ScriptCommand(TapPoint{float((*n)[0]), float((*n)[1])});
        }
        if (arguments.empty()) {
            return Bad("tap takes an element NAME or X Y");
        }
        return ScriptCommand(TapElement{std::string(arguments)});
    }
    if (command == "drag") {
        auto n = Numbers(arguments, 5);
        if (!n || (*n)[4] < 0) {
            return Bad("drag takes X1 Y1 X2 Y2 SECONDS");
        }
        auto& v = *n;
        return ScriptCommand(Drag{float(v[0]), float(v[1]), float(v[2]), float(v[3]), v[4]});
    }
    if (command == "pinch") {
        auto n = Numbers(arguments, 5);
        if (!n || (*n)[4] < 0) {
            return Bad("pinch takes X Y FROM TO SECONDS");
        }
        auto& v = *n;
        // Two fingers on one spot have no distance to scale by.
        if (v[2] <= 0 || v[3] <= 0) {
            return Bad("pinch distances FROM and TO must be more than 0");
        }
        return ScriptCommand(Pinch{float(v[0]), float(v[1]), float(v[2]), float(v[3]), v[4]});
    }
    if (command == "key") {
        std::string name(arguments);
        const ui::KeyCode code = ui::KeyCodeFromName(name);
        if (code == ui::KeyCode::None) {
            return Bad(name.empty() ? "key takes a key NAME" : fmt::format("unknown key \"{}\"", name));
        }
        return ScriptCommand(Key{name, code});
    }
    if (command == "beacon") {
        return ParseBeacon(arguments);
    }
    if (command == "bluetooth") {
        if (arguments == "on" || arguments == "off" || arguments == "absent") {
            using State = Bluetooth::State;
            return ScriptCommand(Bluetooth{arguments == "on"    ? State::On
                                           : arguments == "off" ? State::Off
                                                                : State::Absent});
        }
        return Bad("bluetooth takes on, off or absent");
    }
    if (command == "preference") {
        const auto words = Words(arguments);
        auto n = words.size() == 2 ? Numbers(words[1], 1) : std::nullopt;
        // Comparing the absolute value with the largest int keeps the cast in range; it also
        // refuses -2147483648, although a 32-bit int can hold it.
        if (!n || (*n)[0] != std::floor((*n)[0]) || std::abs((*n)[0]) > std::numeric_limits<int>::max()) {
            return Bad("preference takes a KEY and a whole NUMBER");
        }
        return ScriptCommand(Preference{std::string(words[0]), int((*n)[0])});
    }
    if (command == "gps") {
        if (Trim(arguments) == "fail") {
            return ScriptCommand(Gps{Gps::Kind::Fail});
        }
        if (Trim(arguments) == "initializing") {
            return ScriptCommand(Gps{Gps::Kind::Initializing});
        }
        auto n = Numbers(arguments, 2);
        if (!n) {
            // Numbers wants an exact count, so the form with an accuracy needs its own try: "gps
            // 47.5 8.25 12" fails with 2 and passes with 3.
            n = Numbers(arguments, 3);
        }
        const bool valid =
            n && std::abs((*n)[0]) <= 90 && std::abs((*n)[1]) <= 180 && (n->size() < 3 || (*n)[2] >= 0);
        if (!valid) {
            return Bad(
                "gps takes LAT LON [ACCURACY] (degrees, -90..90 and -180..180; metres, 0 or more), fail or "
                "initializing");
        }
        Gps gps{Gps::Kind::Fix, float((*n)[0]), float((*n)[1])};
        // Without a third number the accuracy stays unset, which is distinct from an accuracy of
        // 0.
        if (n->size() == 3) {
            gps.accuracy = float((*n)[2]);
        }
        return ScriptCommand(gps);
    }
    // A word listed here needs its own branch below, because whatever reaches the last return
    // becomes a Dump.
    const bool takesText = command == "walk" || command == "type" || command == "scene" ||
                           command == "screenshot" || command == "dump" || command == "camera";
    if (!takesText) {
        return Bad(fmt::format("unknown command \"{}\"", command));
    }
    if (arguments.empty()) {
        const char* what = command == "type"     ? "TEXT"
                           : command == "scene"  ? "a scene NAME"
                           : command == "camera" ? "a picture FILE, a folder DIR or none"
                                                 : "a FILE";
        return Bad(fmt::format("{} takes {}", command, what));
    }
    std::string text(arguments);
    if (command == "type") {
        return ScriptCommand(Type{text});
    }
    if (command == "scene") {
        return ScriptCommand(Scene{text});
    }
    if (command == "camera") {
        return ScriptCommand(Camera{text});
    }
    if (command == "screenshot") {
        return ScriptCommand(Screenshot{text});
    }
    if (command == "walk") {
        return ScriptCommand(Walk{text});
    }
    return ScriptCommand(Dump{text});
}

}  // namespace

engine::Result<Script> ParseScript(std::string_view text, std::string path)
{
    Script script;
    script.path = std::move(path);
    int number = 0;
    // `number` counts from 0 and advances on skipped lines too, so number + 1 is the line in the
    // file. For "wait 1\n", 7 characters long, a second pass starts at 7, finds an empty line and
    // moves start to 8, which ends the loop.
    for (size_t start = 0; start <= text.size(); ++number) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        // A '#' starts a comment only at the front of a line; in "type #1" it belongs to the text.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // For a command without arguments split is the line's length, so the second substr is
        // empty and does not throw.
        size_t split = std::min(line.find_first_of(" \t"), line.size());
        auto command = ParseLine(line.substr(0, split), Trim(line.substr(split)));
        if (!command) {
            return engine::Error{command.error().message, script.Where(number + 1)};
        }
        script.lines.push_back({number + 1, std::move(command.value())});
    }
    return script;
}

// A new command that drives the simulated radio must be added to this list, or a script using only
// that one yields false.
bool Script::UsesSimulatedBluetooth() const
{
    return std::any_of(lines.begin(), lines.end(), [](const ScriptLine& line) {
        return std::holds_alternative<script::Beacon>(line.command) ||
               std::holds_alternative<script::Walk>(line.command) ||
               std::holds_alternative<script::Bluetooth>(line.command);
    });
}

// Only a failure to open is reported here; an empty file gives a script without lines.
engine::Result<Script> ReadScript(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return engine::Error{"cannot read the script", path};
    }
    std::stringstream text;
    text << file.rdbuf();
    return ParseScript(text.str(), path);
}

std::string ScriptFilePath(const std::string& file, const std::string& assetsRoot)
{
    // With an error_code exists does not throw on a filesystem error; such a path counts as
    // missing and falls to the assets root. The path built there is returned without a check.
    std::error_code ignored;
    return std::filesystem::exists(file, ignored) ? file
                                                  : (std::filesystem::path(assetsRoot) / file).string();
}

}  // namespace garden
