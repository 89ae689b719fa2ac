/*
 * Turns beacon advertisements into lines of text and back, so that what one radio heard can be
 * played again. Reading splits the text into lines, skips blanks and comments, and stops at the
 * first bad line with its place. Replay hands out at each Pump the entries whose time has come,
 * while recording sits between another radio and its listener, writing each advertisement before
 * passing it on. Both radios count time from a start taken in Pump, which is unset while below
 * zero.
 */
#include "backends/sim/advertisement_log.h"

#include "platform/engine/log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace backends::sim {
namespace {

// The next blank-separated word of `rest`, taken off it.
std::string_view NextWord(std::string_view& rest)
{
    const auto start = rest.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // The last word of a line has no blank after it, so npos is cut down to the length left.
    const auto end = std::min(rest.find_first_of(" \t\r"), rest.size());
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

template <class T>
bool ReadNumber(std::string_view word, T& value)
{
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, since from_chars alone would take "12x" as 12.
    return error == std::errc() && end == word.data() + word.size();
}

// The integer in `word` within lo..hi, or an error message naming `what`.
std::optional<std::string> ReadInteger(std::string_view word, const char* what, long lo, long hi, long& value)
{
    if (!ReadNumber(word, value) || value < lo || value > hi) {
        return fmt::format("{} must be a whole number from {} to {}, not \"{}\"", what, lo, hi, word);
    }
    return std::nullopt;
}

// Fills `entry` and returns nothing, or returns a message without the place, which the caller
// adds. After a failure `entry` may be partly filled.
std::optional<std::string> ParseLine(std::string_view line, LoggedAdvertisement& entry)
{
    std::string_view rest = line;
    std::string_view words[6];
    for (auto& word : words) {
        word = NextWord(rest);
        if (word.empty()) {
            return std::string("expected SECONDS UUID MAJOR MINOR RSSI POWER");
        }
    }
    if (!NextWord(rest).empty()) {
        return std::string("more than SECONDS UUID MAJOR MINOR RSSI POWER on the line");
    }
    // from_chars also accepts "inf" and "nan", and a NaN would pass the test against 0, hence
    // isfinite.
    if (!ReadNumber(words[0], entry.seconds) || !std::isfinite(entry.seconds) || entry.seconds < 0) {
        return fmt::format("seconds must be a number not below 0, not \"{}\"", words[0]);
    }
    auto uuid = devices::ParseBeaconUuid(words[1]);
    if (!uuid) {
        return fmt::format("\"{}\" is no UUID (8-4-4-4-12 hex digits)", words[1]);
    }
    entry.advertisement.uuid = *uuid;
    long major = 0, minor = 0, rssi = 0, power = 0;
    // All four words are read, left to right, before the loop looks at the results, so the
    // leftmost bad one is reported. The ranges let the casts below keep the values unchanged.
    for (auto problem :
         {ReadInteger(words[2], "major", 0, 65535, major), ReadInteger(words[3], "minor", 0, 65535, minor),
          ReadInteger(words[4], "RSSI", -128, 127, rssi), ReadInteger(words[5], "power", -128, 127, power)}) {
        if (problem) {
            return problem;
        }
    }
    entry.advertisement.major = std::uint16_t(major);
    entry.advertisement.minor = std::uint16_t(minor);
    entry.advertisement.rssi = std::int16_t(rssi);
    entry.advertisement.power = std::int8_t(power);
    return std::nullopt;
}

}  // namespace

engine::Result<std::vector<LoggedAdvertisement>> ParseAdvertisementLog(std::string_view text,
                                                                       const std::string& path)
{
    std::vector<LoggedAdvertisement> log;
    int number = 0;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Without a final newline end + 1 would lie past the text: for "ab", end is 2 and only 2
        // characters can go, not 3.
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        LoggedAdvertisement entry;
        if (auto problem = ParseLine(line, entry)) {
            return engine::Error{*problem, fmt::format("{}:{}", path, number)};
        }
        // Equal times are fine, but replay needs the order: it stops at the first entry not yet
        // due.
        if (!log.empty() && entry.seconds < log.back().seconds) {
            return engine::Error{"the time goes back", fmt::format("{}:{}", path, number)};
        }
        log.push_back(entry);
    }
    return log;
}

engine::Result<std::vector<LoggedAdvertisement>> ReadAdvertisementLog(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return engine::Error{"cannot read the advertisement log", path};
    }
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file gives an empty log, not an error.
    return ParseAdvertisementLog(text.str(), path);
}

std::string AdvertisementLogLine(double seconds, const devices::BeaconAdvertisement& advertisement)
{
    return fmt::format("{:.3f} {} {} {} {} {}\n", seconds, devices::BeaconUuidText(advertisement.uuid),
                       advertisement.major, advertisement.minor, advertisement.rssi,
                       int(advertisement.power));
}

void ReplayRadio::Pump(double now, devices::BeaconRadioReports& reports)
{
    // Open can only note that the state is due, as the listener is known here.
    if (_stateToReport) {
        _stateToReport = false;
        if (_start < 0) {  // opened again (the scene came back): the log goes on where it was
            _start = now;
        }
        reports.RadioReady();
    }
    if (_start < 0) {
        return;
    }
    // Entries that fall due while discovery is off are passed over, not kept for later. With
    // _start at 100, an entry at 12.35 goes out in the first pump from 112.35 on.
    for (; _next < _log.size() && _start + _log[_next].seconds <= now; ++_next) {
        if (_discovering) {
            reports.RadioAdvertisement(_log[_next].advertisement);
        }
    }
}

engine::Result<std::unique_ptr<RecordingRadio>> RecordingRadio::Create(
    std::unique_ptr<devices::BeaconRadio> radio, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        return engine::Error{"cannot write the advertisement log", path};
    }
    return std::unique_ptr<RecordingRadio>(new RecordingRadio(std::move(radio), file, path));
}

RecordingRadio::RecordingRadio(std::unique_ptr<devices::BeaconRadio> radio, std::FILE* file, std::string path)
    : _radio(std::move(radio)), _file(file), _path(std::move(path))
{}

RecordingRadio::~RecordingRadio()
{
    std::fclose(_file);
}

void RecordingRadio::Pump(double now, devices::BeaconRadioReports& reports)
{
    if (_start < 0) {
        _start = now;
    }
    _now = now;
    _reports = &reports;
    // The inner radio reports to this object, which forwards to _reports, so that must be set
    // before the call.
    _radio->Pump(now, *this);
    _reports = nullptr;
    // A write that failed shows up here at the latest; the flag keeps it to one message instead of
    // one a frame.
    if (std::fflush(_file) != 0 && !_writeFailed) {
        _writeFailed = true;
        engine::Log::Error("{}: cannot write the advertisement log", _path);
    }
}

void RecordingRadio::RadioAdvertisement(const devices::BeaconAdvertisement& advertisement)
{
    // The time is that of the pump under way, so advertisements delivered in the same pump share
    // it.
    const std::string line = AdvertisementLogLine(_now - _start, advertisement);
    std::fwrite(line.data(), 1, line.size(), _file);
    _reports->RadioAdvertisement(advertisement);
}

}  // namespace backends::sim
