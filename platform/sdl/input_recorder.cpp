/*
 * Turns fed events and frame ticks into lines of a replayable text script. frame() only counts; a
 * run of equal frames is written when the length changes, another command arrives or the file
 * closes, which keeps frames and events in order. Call open() first and close() last, since frames
 * still counted are written only there.
 */
#include "platform/sdl/input_recorder.h"

#include <cerrno>
#include <cstring>

#include <cstdio>

#include "engine/time/clock.h"
#include "engine/core/log.h"

namespace platform {

namespace {

// Enough digits that the replay reads back the very same number.
std::string number(double v) {
    // The longest result, sign and exponent included, is 24 characters, so 32 is enough.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string number(float v) {
    char buf[32];
    // Nine significant digits identify any float, where a double needs seventeen.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string phase_name(engine::TouchPhase p) {
    switch (p) {
        case engine::TouchPhase::Began: return "began";
        case engine::TouchPhase::Moved: return "moved";
        case engine::TouchPhase::Stationary: return "stationary";
        case engine::TouchPhase::Ended: return "ended";
    }
    return "moved";
}

}  // namespace

bool InputRecorder::open(const std::filesystem::path& file, const std::string& header, std::string& error) {
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + file.string();
        return false;
    }
    file_ = file;
    // Cleared so that the message below cannot quote an older, unrelated error.
    errno = 0;
    line(header);
    if (!out_) {
        // A device that takes nothing (/dev/full) fails only when the first line is flushed.
        error = "cannot write the recording " + file.string() + (errno ? ": " + std::string(std::strerror(errno)) : std::string());
        // Closing makes is_open() false, so later calls write nothing.
        out_.close();
        return false;
    }
    return true;
}

void InputRecorder::line(const std::string& text) {
    if (!out_.is_open()) return;
    out_ << text << '\n';
    out_.flush();
}

void InputRecorder::flush_frames() {
    if (frames_ == 0) return;
    // Compared exactly: any other length is spelled out, as in "frames 3 0.5", or the replay would
    // run at the default step.
    const bool fixed = dt_ == engine::Clock::kFixedStep;
    line("frames " + std::to_string(frames_) + (fixed ? "" : " " + number(dt_)));
    frames_ = 0;
}

void InputRecorder::fed(const engine::FedEvent& e) {
    if (!out_.is_open()) return;
    // The frames before this event must come first, or it would replay too early.
    flush_frames();
    using K = engine::FedEvent::Kind;
    switch (e.kind) {
        case K::PointerMove: line("point " + number(e.position.x) + " " + number(e.position.y)); break;
        case K::PointerButton: line(std::string("button ") + (e.down ? "down" : "up")); break;
        case K::Touch:
            line("finger " + std::to_string(e.finger) + " " + phase_name(e.phase) + " " + number(e.position.x) + " " +
                 number(e.position.y));
            break;
        case K::Key: line("keyboard " + std::string(engine::to_string(e.key)) + (e.down ? " down" : " up")); break;
    }
}

void InputRecorder::frame(double dt) {
    if (!out_.is_open()) return;
    // Three frames of 0.5 followed by one of 0.25 write "frames 3 0.5" here and start a new count.
    if (frames_ > 0 && dt != dt_) flush_frames();
    dt_ = dt;
    ++frames_;
}

void InputRecorder::pause(bool paused) {
    flush_frames();
    line(std::string("pause ") + (paused ? "on" : "off"));
}

void InputRecorder::pref(const std::string& key, int value) {
    flush_frames();
    line("pref \"" + key + "\" " + std::to_string(value));
}

bool InputRecorder::close() {
    // Closing twice, or without an open file, counts as success.
    if (!out_.is_open()) return true;
    flush_frames();
    out_.close();
    if (!out_) engine::Log::error("Cannot write the recording " + file_.string());
    // Stream errors persist, so this also reports a write that failed earlier.
    return static_cast<bool>(out_);
}

}  // namespace platform
