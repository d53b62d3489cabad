#include "common/missing_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <set>

#include "engine/core/log.h"

namespace missing_lines {
namespace {

// The test program's own bookkeeping: one running test at a time.
struct State {
    std::mutex mutex;
    Expected* expected = nullptr;
    std::set<std::string> reported;  // per test: each distinct line fails it once
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void keep(const std::string& text) { state().expected->lines_.push_back(text); }

namespace {

// Stands in for the stderr sink: prints as it would, and fails the test on a missing line.
void sink(const engine::LogLine& line) {
    if (line.level >= engine::Log::stderr_level())
        std::fprintf(stderr, "[%s] %s\n", engine::to_string(line.level), line.text.c_str());
    if (!line.missing) return;
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (s.expected) {
        keep(line.text);
        return;
    }
    if (!s.reported.insert(line.text).second) return;
    lock.unlock();
    ADD_FAILURE() << "missing-object line in the log: " << line.text
                  << "\n(a test that provokes it on purpose holds a missing_lines::Expected and asserts it)";
}

class Listener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        {
            std::lock_guard lock(state().mutex);
            state().reported.clear();
        }
        // A capture left over from an earlier test may have put back another sink.
        engine::Log::set_sink(sink);
    }
};

}  // namespace

Expected::Expected() {
    std::lock_guard lock(state().mutex);
    outer_ = state().expected;
    state().expected = this;
}

Expected::~Expected() {
    std::lock_guard lock(state().mutex);
    state().expected = outer_;
}

bool Expected::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void install() {
    engine::Log::set_sink(sink);
    // The listener list owns what it is given.
    ::testing::UnitTest::GetInstance()->listeners().Append(new Listener);
}

}  // namespace missing_lines
