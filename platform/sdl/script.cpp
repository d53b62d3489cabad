/*
 * Plays a text script of player actions and checks against a running game, one command to a line.
 * The text is read whole, then each line is split into words and the first word picks a branch
 * that drives the harness, its input or the runtime. An error travels back as a plain string,
 * empty for success, and the line loop puts the script's name and line number in front of it. The
 * first error or a quit ends the script, and what earlier commands did to the world stays done.
 */
#include "platform/sdl/script.h"

#include <sstream>

#include "engine/core/file_read.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <cmath>
#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/preferences.h"
#include "engine/time/clock.h"
#include "platform/sdl/harness.h"

namespace platform {

namespace {

// A duration in seconds: finite, 0 or more, and at most an hour (a frame count must fit in an int).
constexpr double kMaxSeconds = 3600;

// The number must use up the whole word: reading "1.5" runs into the end of the stream and passes,
// while "1.5s" stops before the s, leaves eof unset and is refused. An empty word fails to read at
// all.
bool to_seconds(const std::string& s, double& out) {
    std::istringstream in(s);
    in >> out;
    return in && in.eof() && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

// from_chars takes no leading space or plus sign and reports a value too big for an int as an
// error. Comparing the end pointer refuses "12x", which would otherwise read as 12.
bool to_int(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string lower(std::string s) {
    // tolower is undefined for a negative char, which a byte above 127 can be, hence the cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Quotes group text without ending the word, so a"b c"d is the single word "ab cd". There is no
// escape character. in_word is kept apart from cur so that "" still yields an empty word.
bool ScriptRunner::split(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::string cur;
    bool quoted = false, in_word = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else cur += c;
            continue;
        }
        // Outside quotes a # starts a comment even in the middle of a word: a#b gives "a", pushed
        // after the loop.
        if (c == '#') break;
        if (c == '"') {
            quoted = in_word = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (in_word) words.push_back(cur);
            cur.clear();
            in_word = false;
            continue;
        }
        cur += c;
        in_word = true;
    }
    if (in_word) words.push_back(cur);
    return !quoted;
}

ScriptResult ScriptRunner::run_file(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return {false, 0, "the script " + file.string() + " is a folder"};
    std::string why;
    const auto text = engine::read_regular_file(file, 64u << 20, why);
    if (!text) return {false, 0, "cannot read the script " + file.string() + ": " + why};
    std::istringstream in(*text);
    return run(in, file.string());
}

ScriptResult ScriptRunner::run(std::istream& in, const std::string& name) {
    std::string line;
    std::vector<std::string> words;
    for (int n = 1; std::getline(in, line); ++n) {
        // Editors on some systems start a file with a byte-order mark; it is not part of the first command.
        if (n == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        // Blank and comment lines are counted in n, so the number reported matches an editor's.
        // The carriage return of a Windows line ending counts as space and drops out here.
        if (!split(line, words)) return {false, n, name + ":" + std::to_string(n) + ": a quote is not closed"};
        if (words.empty()) continue;
        if (std::string err = execute(words); !err.empty()) return {false, n, name + ":" + std::to_string(n) + ": " + err};
        // A quit is a success, marked by the last field; the lines after it are not read.
        if (harness_.runtime().quit_requested()) return {true, n, "", true};
    }
    return {};
}

// Needs at least one word, which run() ensures by skipping empty lines. Each branch checks the
// argument count before it indexes w, and command names match case and all.
std::string ScriptRunner::execute(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    const std::size_t args = w.size() - 1;
    auto usage = [&](const char* form) { return "usage: " + std::string(form); };
    auto object = [&](const std::string& desc, std::string& err) -> engine::GameObject* {
        engine::GameObject* o = harness_.find(desc, &err);
        return o;
    };

    if (cmd == "wait") {
        double s = 0;
        if (args != 1 || !to_seconds(w[1], s)) return usage("wait SECONDS (0 to 3600)");
        harness_.seconds(s);
        return {};
    }
    if (cmd == "tap" || cmd == "click") {
        if (args != 1) return usage(cmd == "tap" ? "tap PATH" : "click PATH");
        std::string err;
        engine::GameObject* o = object(w[1], err);
        if (!o) return err;
        // Only a warning: the gesture is still made.
        if (!o->active_in_hierarchy()) engine::Log::warning(cmd + " " + w[1] + ": the object is inactive");
        if (cmd == "tap") harness_.tap(*o);
        else harness_.click(*o);
        return {};
    }
    if (cmd == "drag") {
        if (args != 2) return usage("drag PATH TO_PATH");
        std::string err;
        engine::GameObject* from = object(w[1], err);
        if (!from) return err;
        engine::GameObject* to = object(w[2], err);
        if (!to) return err;
        harness_.drag(*from, *to);
        return {};
    }
    if (cmd == "rub" || cmd == "touch") {
        double s = 10;
        // Without a second argument s keeps its default of 10.
        if (args < 1 || args > 2 || (args == 2 && !to_seconds(w[2], s))) return usage(cmd == "rub" ? "rub PATH [SECONDS (0 to 3600)]" : "touch PATH [SECONDS (0 to 3600)]");
        std::string err;
        engine::GameObject* o = object(w[1], err);
        if (!o) return err;
        harness_.rub(*o, s, cmd == "touch" ? 2 : 0);
        return {};
    }
    if (cmd == "key") {
        if (args != 1) return usage("key NAME");
        // Relies on the key values running from 0 up to Count without gaps.
        for (int i = 0; i < static_cast<int>(engine::Key::Count); ++i) {
            const auto k = static_cast<engine::Key>(i);
            if (lower(std::string(engine::to_string(k))) == lower(w[1])) {
                harness_.key(k);
                return {};
            }
        }
        return "unknown key \"" + w[1] + "\"";
    }
    if (cmd == "send") {
        if (args != 2) return usage("send PATH OPERATION");
        std::string err;
        engine::GameObject* o = object(w[1], err);
        if (!o) return err;
        // The first component at or below the object, in hierarchy order, that has the operation.
        engine::Component* target = nullptr;
        // A queue, so the search goes level by level: with children a and b, and c under a, the
        // order is the object, a, b, c. Inactive objects are searched too.
        std::vector<engine::GameObject*> todo{o};
        while (!target && !todo.empty()) {
            engine::GameObject* cur = todo.front();
            todo.erase(todo.begin());
            for (const auto& c : cur->components())
                if (!c->destroyed() && c->has_operation(w[2])) {
                    target = c.get();
                    break;
                }
            for (std::size_t i = 0; i < cur->child_count(); ++i) todo.push_back(cur->child(i));
        }
        if (!target) return "no component at or below " + w[1] + " has the operation \"" + w[2] + "\"";
        // Called only after the search is over, so an operation that changes components or
        // children cannot upset the loops above.
        target->call(w[2]);
        return {};
    }
    if (cmd == "pref") {
        int v = 0;
        if (args != 2 || !to_int(w[2], v)) return usage("pref KEY INTEGER");
        if (w[1].find('"') != std::string::npos) return "a preference key cannot hold a quote";
        // Does nothing unless a recording is running.
        harness_.runtime().note_pref(w[1], v);
        harness_.world().prefs().set_int(w[1], v);
        harness_.world().prefs().save();
        return {};
    }
    // Raw input, as a recording writes it: fed into the next frame, which only `frames` runs.
    auto coord = [](const std::string& s, float& out) {
        // Unlike a duration, a coordinate may be negative: -12.5 passes and 2e6 is refused.
        double d = 0;
        std::istringstream in(s);
        in >> d;
        if (!in || !in.eof() || !std::isfinite(d) || std::abs(d) > 1e6) return false;
        out = static_cast<float>(d);
        return true;
    };
    if (cmd == "point") {
        engine::Vec2 p;
        if (args != 2 || !coord(w[1], p.x) || !coord(w[2], p.y)) return usage("point X Y");
        harness_.input().feed_pointer_move(p);
        return {};
    }
    if (cmd == "button") {
        if (args != 1 || (w[1] != "down" && w[1] != "up")) return usage("button down|up");
        harness_.input().feed_pointer_button(w[1] == "down");
        return {};
    }
    if (cmd == "finger") {
        int id = 0;
        engine::Vec2 p;
        static const std::pair<const char*, engine::TouchPhase> kPhases[] = {{"began", engine::TouchPhase::Began},
                                                                             {"moved", engine::TouchPhase::Moved},
                                                                             {"stationary", engine::TouchPhase::Stationary},
                                                                             {"ended", engine::TouchPhase::Ended}};
        // A wrong argument count gives the end marker, so the test below stops before it reads a
        // missing word.
        const auto* phase = args == 4 ? std::find_if(std::begin(kPhases), std::end(kPhases), [&](auto& k) { return w[2] == k.first; })
                                      : std::end(kPhases);
        if (phase == std::end(kPhases) || !to_int(w[1], id) || id < 0 || id >= engine::Input::kMaxTouches || !coord(w[3], p.x) ||
            !coord(w[4], p.y))
            return usage("finger ID began|moved|stationary|ended X Y");
        harness_.input().feed_touch(id, phase->second, p);
        return {};
    }
    if (cmd == "keyboard") {
        // A wrong count leaves k empty, which keeps w[2] from being read.
        const auto k = args == 2 ? engine::key_from_name(w[1]) : std::nullopt;
        if (!k || (w[2] != "down" && w[2] != "up")) return usage("keyboard NAME down|up");
        harness_.input().feed_key(*k, w[2] == "down");
        return {};
    }
    if (cmd == "pause") {
        if (args != 1 || (w[1] != "on" && w[1] != "off")) return usage("pause on|off");
        // Turning the pause on also saves the preferences.
        harness_.runtime().pause(w[1] == "on");
        return {};
    }
    if (cmd == "frames") {
        int n = 0;
        double dt = engine::Clock::kFixedStep;
        // N is capped at 3600 * 60 = 216000 whatever the step. A step of 0 passes to_seconds, so
        // it is refused here.
        const bool ok = (args == 1 || args == 2) && to_int(w[1], n) && n >= 0 && n <= kMaxSeconds * 60 &&
                        (args == 1 || (to_seconds(w[2], dt) && dt > 0 && dt <= 1));
        if (!ok) return usage("frames N [SECONDS] (N up to an hour of frames, each at most 1 s)");
        // Quit is checked before each frame, so a long count ends early and run() then reports the
        // quit.
        for (int i = 0; i < n && !harness_.runtime().quit_requested(); ++i) harness_.frame(dt);
        return {};
    }
    if (cmd == "screenshot") {
        if (args != 1) return usage("screenshot FILE");
        if (!harness_.screenshot(w[1])) return "cannot write the screenshot " + w[1];
        return {};
    }
    if (cmd == "dump") {
        if (args != 1) return usage("dump FILE");
        if (!harness_.write_dump(w[1])) return "cannot write the dump " + w[1];
        return {};
    }
    return "unknown command \"" + cmd + "\" (commands: wait, tap, drag, rub, touch, click, key, send, pref, screenshot, dump; raw input: point, button, finger, keyboard, pause, frames)";
}

}  // namespace platform
