/*
 * Takes lines through a level check and the masking of secrets, then hands them to the registered
 * sinks, or to a stderr sink when there are none. The static calls share one state that holds
 * sinks, secrets and the minimum level without a lock. A secret has to be added before a line that
 * holds it is written, since text already handed on is not masked again. CaptureLog adds itself as
 * a sink, so the lines it gets through Log are the masked ones.
 */
#include "platform/engine/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {
namespace {

struct LogState
{
    std::vector<LogSink*> sinks;
    std::vector<std::string> secrets;
    LogLevel minimum = LogLevel::Info;
};

LogState& State()
{
    // Built at first use, so logging also works from a static constructor in another source file.
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level)
{
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view line)
{
    auto& state = State();
    if (!Shows(level)) {
        return;
    }
    std::string redacted = Redact(line);
    if (state.sinks.empty()) {
        static StderrLogSink fallback;
        fallback.Write(level, redacted);
        return;
    }
    // A sink may remove itself while writing; walk a copy.
    auto sinks = state.sinks;
    for (LogSink* sink : sinks) {
        sink->Write(level, redacted);
    }
}

void Log::AddSink(LogSink* sink)
{
    auto& sinks = State().sinks;
    if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) {
        sinks.push_back(sink);
    }
}

void Log::RemoveSink(LogSink* sink)
{
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetMinimumLevel(LogLevel level)
{
    State().minimum = level;
}

bool Log::Shows(LogLevel level)
{
    // Relies on LogLevel being declared from least to most severe: with minimum Warning, Info is
    // dropped while Warning and Error pass.
    return level >= State().minimum;
}

void Log::AddSecret(std::string_view value)
{
    // The limit also keeps out an empty value, which Redact would find at each position.
    if (value.size() < 3) {
        return;
    }
    auto& secrets = State().secrets;
    if (std::find(secrets.begin(), secrets.end(), value) == secrets.end()) {
        secrets.emplace_back(value);
        // Longest first, so a secret that contains another is masked whole.
        std::sort(secrets.begin(), secrets.end(),
                  [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    }
}

void Log::RemoveSecret(std::string_view value)
{
    // A value is held once however often it was added, so one removal ends its masking.
    auto& secrets = State().secrets;
    secrets.erase(std::remove(secrets.begin(), secrets.end(), value), secrets.end());
}

std::string Log::Redact(std::string_view line)
{
    std::string text(line);
    for (const auto& secret : State().secrets) {
        // The search goes on behind the three characters of the mask: with secret "abcd", "x abcd
        // y" becomes "x *** y" and the next search starts at 5. Without that step a secret of
        // "***" would be found in its own mask for ever.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
            text.replace(at, secret.size(), "***");
        }
    }
    return text;
}

struct StderrLogSink::Impl
{
    std::shared_ptr<spdlog::logger> logger = spdlog::stderr_color_st("garden");
};

StderrLogSink::StderrLogSink() : _impl(new Impl)
{
    _impl->logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    // Lets everything through spdlog, as Log::Write has already applied the minimum level.
    _impl->logger->set_level(spdlog::level::trace);
}

StderrLogSink::~StderrLogSink()
{
    // spdlog refuses a second logger of the same name, so the name is given back here for a later
    // sink.
    spdlog::drop("garden");
    delete _impl;
}

void StderrLogSink::Write(LogLevel level, std::string_view line)
{
    switch (level) {
        case LogLevel::Info:
            // The line is an argument and not the format, so braces in it are printed as they are.
            _impl->logger->info("{}", line);
            break;
        case LogLevel::Warning:
            _impl->logger->warn("{}", line);
            break;
        case LogLevel::Error:
            _impl->logger->error("{}", line);
            break;
    }
}

CaptureLog::CaptureLog()
{
    Log::AddSink(this);
}
CaptureLog::~CaptureLog()
{
    Log::RemoveSink(this);
}

void CaptureLog::Write(LogLevel level, std::string_view line)
{
    _lines.push_back({level, std::string(line)});
}

int CaptureLog::Count(std::string_view text) const
{
    return static_cast<int>(
        std::count_if(_lines.begin(), _lines.end(), [&](const Line& l) { return l.text == text; }));
}

int CaptureLog::Count(LogLevel level, std::string_view text) const
{
    return static_cast<int>(std::count_if(_lines.begin(), _lines.end(),
                                          [&](const Line& l) { return l.level == level && l.text == text; }));
}

int CaptureLog::CountContaining(std::string_view part) const
{
    return static_cast<int>(std::count_if(
        _lines.begin(), _lines.end(), [&](const Line& l) { return l.text.find(part) != std::string::npos; }));
}

int CaptureLog::CountLevel(LogLevel level) const
{
    return static_cast<int>(
        std::count_if(_lines.begin(), _lines.end(), [&](const Line& l) { return l.level == level; }));
}

std::string CaptureLog::Dump() const
{
    std::string out;
    for (const auto& line : _lines) {
        out += std::string(LogLevelName(line.level)) + ": " + line.text + "\n";
    }
    return out;
}

}  // namespace engine
