/*
 * Sends each log line through put(), which stores it in a bounded history and hands it to the
 * installed sink, or to stderr when there is none. LogCapture and LogMute change the one shared
 * LogState while they live. Captures must end in reverse order of creation, since each destructor
 * puts back the sink it found.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
    Log::Sink sink;
    std::vector<LogLine> recent;
    // A depth rather than a flag, so the end of an inner mute leaves the outer one in force.
    int muted = 0;
    LogLevel stderr_level = LogLevel::Warning;
};

LogState& state() {
    // Built on first use, so static initialisers elsewhere can already log.
    static LogState s;
    return s;
}

constexpr std::size_t kRecentMax = 2000;

void put(LogLine line) {
    auto& s = state();
    if (s.muted > 0) return;
    const LogLevel level = line.level;
    // At 2000 lines the oldest 1000 go in one block, so the costly shift comes once per 1000 lines
    // rather than on each.
    if (s.recent.size() >= kRecentMax) s.recent.erase(s.recent.begin(), s.recent.begin() + kRecentMax / 2);
    s.recent.push_back(line);
    if (s.sink) {
        s.sink(line);
    } else if (level >= s.stderr_level) {
        std::fprintf(stderr, "[%s] %s\n", to_string(level), line.text.c_str());
    }
}

}  // namespace

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::missing(std::string_view text, LogLevel level) { put({level, std::string(text), true}); }

void Log::write(LogLevel level, std::string_view text) { put({level, std::string(text)}); }

void Log::set_sink(Sink sink) { state().sink = std::move(sink); }
void Log::set_stderr_level(LogLevel level) { state().stderr_level = level; }
LogLevel Log::stderr_level() { return state().stderr_level; }
const std::vector<LogLine>& Log::recent() { return state().recent; }
void Log::clear_recent() { state().recent.clear(); }

// The installed sink holds `this`, so the capture must stay at one address while it lives.
LogCapture::LogCapture() : previous_(state().sink) {
    // Nested captures all see the line; an outer capture is not starved by an inner one.
    Log::set_sink([this, outer = previous_](const LogLine& l) {
        lines_.push_back(l);
        if (outer) outer(l);
    });
}

LogCapture::~LogCapture() { Log::set_sink(previous_); }

LogMute::LogMute() { ++state().muted; }
LogMute::~LogMute() { --state().muted; }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

// Counts lines, not occurrences: text found twice in one line adds one.
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
