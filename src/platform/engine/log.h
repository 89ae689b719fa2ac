#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel
{
    Info,
    Warning,
    Error
};

const char* LogLevelName(LogLevel level);

// Receives every log line after redaction. Sinks are called on the main thread only.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// The engine's log: information, warning and error lines to every registered sink.
// With no sink registered, lines go to stderr.
class Log
{
public:
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    template <class... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args)
    {
        if (Shows(LogLevel::Info)) {
            Info(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
        }
    }
    template <class... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args)
    {
        if (Shows(LogLevel::Warning)) {
            Warning(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
        }
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args)
    {
        if (Shows(LogLevel::Error)) {
            Error(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
        }
    }

    // Sinks are not owned; a sink stays registered until removed.
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);

    // Lines below this level are dropped before they reach any sink, and before they are formatted.
    static void SetMinimumLevel(LogLevel level);
    static bool Shows(LogLevel level);

    // Secret values (passwords, tokens, authorization values) are replaced by "***" in every
    // line from now on. Values shorter than 3 characters are ignored: they would mask plain text.
    static void AddSecret(std::string_view value);
    static void RemoveSecret(std::string_view value);
    static std::string Redact(std::string_view line);
};

// Writes lines to stderr with their time and level.
class StderrLogSink : public LogSink
{
public:
    StderrLogSink();
    ~StderrLogSink() override;
    void Write(LogLevel level, std::string_view line) override;

private:
    struct Impl;
    Impl* _impl;
};

// Keeps every line in memory while it lives (registered on construction, removed on destruction).
// Tests assert on the app's exact messages through it.
class CaptureLog : public LogSink
{
public:
    struct Line
    {
        LogLevel level;
        std::string text;
    };

    CaptureLog();
    ~CaptureLog() override;
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;

    void Write(LogLevel level, std::string_view line) override;

    const std::vector<Line>& lines() const { return _lines; }
    // How many lines equal `text` exactly (at `level`, when given).
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    bool Has(std::string_view text) const { return Count(text) > 0; }
    // How many lines contain `part`.
    int CountContaining(std::string_view part) const;
    int CountLevel(LogLevel level) const;
    void Clear() { _lines.clear(); }
    // Every line, one per row, for test failure messages.
    std::string Dump() const;

private:
    std::vector<Line> _lines;
};

}  // namespace engine
