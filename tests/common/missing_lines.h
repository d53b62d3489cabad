#pragma once
// A line logged through engine::Log::missing() (an empty slot, an object or component the scene lacks) fails
// the test that is running: a scene fault must not hide behind a passing test. A test that provokes one on
// purpose holds a missing_lines::Expected while it does, and asserts the lines it kept.
#include <string>
#include <string_view>
#include <vector>

namespace missing_lines {

// Hands a missing line to the innermost Expected (the test main's log sink calls it).
void keep(const std::string& text);

class Expected {
public:
    Expected();
    ~Expected();
    Expected(const Expected&) = delete;
    Expected& operator=(const Expected&) = delete;

    // The missing lines logged while this was the innermost Expected.
    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;

private:
    friend // Hands a missing line to the innermost Expected (the test main's log sink calls it).
void keep(const std::string& text);
    std::vector<std::string> lines_;
    Expected* outer_;
};

// Installs the check for the whole test program (the test main does it).
void install();

}  // namespace missing_lines
