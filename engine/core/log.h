#pragma once
// Info, warning and error lines. They go to stderr unless a sink is installed (tests capture them); stderr
// shows warnings and errors only unless asked for more (a player's terminal is not a debug console), while
// captures and the recent lines of a dump see every line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    // Written by Log::missing(): the scene lacks an object, a slot or a component it was built to have.
    bool missing = false;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);
    // An error about something the scene should hold and does not: an empty reference slot, an object or
    // component that is not there. One form, "<who>: <what> is missing" ("... is empty" for a slot), an
    // optional "; <what was skipped>" after it; the line is marked so tests can fail on it.
    static void missing(std::string_view text, LogLevel level = LogLevel::Error);

    // Replaces the stderr sink; pass nullptr to go back to stderr.
    static void set_sink(Sink sink);
    // The least level that reaches stderr (default Warning).
    static void set_stderr_level(LogLevel level);
    static LogLevel stderr_level();
    // Lines also kept in memory for dumps (bounded).
    static const std::vector<LogLine>& recent();
    static void clear_recent();
};

const char* to_string(LogLevel level);

// Captures every line written while it lives; restores the previous sink after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    int count(std::string_view text) const;

private:
    std::vector<LogLine> lines_;
    Log::Sink previous_;
};

// Drops every line written while it lives: for probing that is expected to fail (looking for an optional
// font), so the failures reach neither stderr, nor captures, nor the recent lines of a dump.
class LogMute {
public:
    LogMute();
    ~LogMute();
    LogMute(const LogMute&) = delete;
    LogMute& operator=(const LogMute&) = delete;
};

}  // namespace engine
