#include "tools/explore/explorer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "platform/sdl/harness.h"
#include "platform/sdl/script.h"
#include "sdk/sdk.h"
#include "tools/explore/game_state.h"
#include "tools/explore/walkthrough_file.h"

namespace explore {

namespace fs = std::filesystem;

namespace {

// How a try ended, as its process's exit code.
enum Outcome : int { kFinished = 0, kRejoined = 1, kSolved = 2, kStuck = 3 };

// Frames the panel may take to come after the walkthrough's last line.
constexpr int kPanelFrames = 20 * 60;
// Frames a solver step waits for what its move started.
constexpr int kSettleFrames = 90;
// How long the harness's drag and tap take: press, ten glide frames, release; press, release.
constexpr int kDragFrames = 12;
constexpr int kTapFrames = 2;
// How many later inputs a step may be left behind.
constexpr int kDeferredMax = 3;

// One game and the exact list of commands it ran, so any moment can be written out as a script.
class Session {
public:
    explicit Session(platform::Harness& h) : h_(h), runner_(h) {}

    platform::Harness& harness() { return h_; }
    const std::vector<std::string>& log() const { return log_; }
    void note(const std::string& comment) { log_.push_back("# " + comment); }

    // Runs one command; false (noted) when it failed.
    bool run(const std::string& text) {
        std::vector<std::string> words;
        platform::ScriptRunner::split(text, words);
        log_.push_back(text);
        if (words.empty()) return true;
        const std::string err = runner_.execute(words);
        // A command that failed did nothing; the script that replays this run leaves it out, since a
        // script stops at its first failing line.
        if (!err.empty()) log_.back() = "# not played: " + text + " (" + err + ")";
        return err.empty();
    }
    void frames(int n) {
        if (n > 0) run("frames " + std::to_string(n));
    }

    bool write(const fs::path& file, const std::string& header) const {
        std::ofstream out(file);
        out << header;
        for (const std::string& l : log_) out << l << "\n";
        return static_cast<bool>(out);
    }

private:
    platform::Harness& h_;
    platform::ScriptRunner runner_;
    std::vector<std::string> log_;
};

// Child processes, at most `jobs` at once; each one's outcome is its exit code.
class Pool {
public:
    explicit Pool(int jobs) : jobs_(std::max(1, jobs)) {}

    // Runs `child` in a fork; it returns the process's exit code. The caller goes on as the parent.
    template <class F>
    void spawn(const std::string& label, F&& child) {
        while (static_cast<int>(live_.size()) >= jobs_) reap(true);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("explore: fork");
            std::_Exit(4);
        }
        if (pid == 0) {
            alarm(600);  // a try that hangs must not hold up the run
            const int code = child();
            std::fflush(stdout);
            std::_Exit(code);
        }
        live_[pid] = label;
    }
    void wait_all() {
        while (!live_.empty()) reap(true);
    }
    // Labels of tries that crashed, with their signal.
    std::map<int, long> outcomes;
    std::vector<std::string> crashed;

private:
    void reap(bool block) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, block ? 0 : WNOHANG);
        if (pid <= 0) return;
        auto it = live_.find(pid);
        if (it == live_.end()) return;
        if (WIFEXITED(status)) ++outcomes[WEXITSTATUS(status)];
        else {
            ++outcomes[kStuck];
            crashed.push_back(it->second + " (signal " + std::to_string(WTERMSIG(status)) + ")");
        }
        live_.erase(it);
    }

    int jobs_;
    std::map<pid_t, std::string> live_;
};

// Where the level stands at each level input of the walkthrough played straight through.
struct Baseline {
    std::unordered_map<std::size_t, std::uint64_t> at_input;
    bool finished = false;
};

class LevelExplorer {
public:
    LevelExplorer(std::string device, const Options& o, const Walkthrough& wt, platform::Harness& h)
        : device_(std::move(device)), o_(o), wt_(wt), s_(h), pool_(o.jobs) {}

    LevelReport run() {
        LevelReport r;
        r.device = device_;
        baseline_ = play_baseline();
        if (!baseline_.finished) {
            r.error = wt_.file.string() + " does not reach the level-complete panel by itself";
            return r;
        }
        walk();
        pool_.wait_all();
        r.tried = tried_;
        if (std::getenv("MENDERY_EXPLORE_DEBUG"))
            for (auto [code, n] : pool_.outcomes) std::fprintf(stderr, "outcome %d: %ld\n", code, n);
        for (auto [code, n] : pool_.outcomes) {
            if (code == kFinished || code == kRejoined || code == kSolved) r.finished += n;
            if (code == kSolved) r.solved += n;
        }
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(o_.out_dir, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(device_ + "-", 0) == 0 && e.path().extension() == ".txt") r.stuck.push_back(e.path().string());
        }
        std::sort(r.stuck.begin(), r.stuck.end());
        for (const std::string& c : pool_.crashed) r.stuck.push_back("crashed: " + c);
        return r;
    }

private:
    const std::vector<Command>& cmds() const { return wt_.commands; }

    // The walkthrough played whole in a fork: the fingerprint before each level input, and whether the
    // panel came.
    Baseline play_baseline() {
        int fds[2];
        if (pipe(fds) != 0) return {};
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (std::size_t i = 0; i < cmds().size(); ++i) {
                if (cmds()[i].input && i >= wt_.first_level_input) {
                    const std::uint64_t rec[2] = {i, fingerprint(s_.harness())};
                    if (write(fds[1], rec, sizeof rec) != sizeof rec) std::_Exit(1);
                }
                if (!s_.run(cmds()[i].text)) std::_Exit(1);
            }
            const bool done = wait_for_panel(s_);
            const std::uint64_t rec[2] = {~0ull, done ? 1ull : 0ull};
            std::_Exit(write(fds[1], rec, sizeof rec) == sizeof rec ? 0 : 1);
        }
        close(fds[1]);
        Baseline b;
        std::uint64_t rec[2];
        while (read(fds[0], rec, sizeof rec) == sizeof rec) {
            if (rec[0] == ~0ull) b.finished = rec[1] == 1;
            else b.at_input[rec[0]] = rec[1];
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) b.finished = false;
        return b;
    }

    static bool wait_for_panel(Session& s) {
        for (int f = 0; f < kPanelFrames && !panel_up(s.harness()); f += 30) s.frames(30);
        return panel_up(s.harness());
    }

    // The walkthrough in this process, forking tries inside the waits before each level input.
    void walk() {
        std::size_t i = 0;
        std::string last_drag;
        while (i < cmds().size()) {
            const Command& c = cmds()[i];
            if (c.wait()) {
                std::size_t j = i;
                int total = 0;
                while (j < cmds().size() && cmds()[j].wait()) total += cmds()[j++].frames;
                if (j < cmds().size() && cmds()[j].input && j >= wt_.first_level_input) explore_wait(total, j, last_drag);
                else s_.frames(total);
                i = j;
                continue;
            }
            if (c.input && i >= wt_.first_level_input && (i == 0 || !cmds()[i - 1].wait())) explore_wait(0, i, last_drag);
            s_.run(c.text);
            if (c.input) last_drag = c.words[0] == "drag" ? c.text : "";
            ++i;
        }
    }

    // `total` frames before input `next`: tries at the chosen moments, the frames run in between. A try
    // that rejoins the walkthrough inside the wait (a refused drop back where it was) ends there, so the
    // walkthrough's own fingerprints of these frames are recorded first.
    void explore_wait(int total, std::size_t next, const std::string& last_drag) {
        wait_fps_ = record_wait(total);
        const int mid = total / 2;
        std::map<int, std::vector<Move::Kind>> moments;  // the moment, and the kinds of move tried then
        auto add = [&](int m, std::vector<Move::Kind> kinds) {
            auto& v = moments[std::max(0, m)];
            v.insert(v.end(), kinds.begin(), kinds.end());
        };
        // Just before the input: the move ends as the input would begin.
        add(total - kDragFrames, {Move::Kind::Drag});
        add(total - kTapFrames, {Move::Kind::Tap});
        if (o_.moments >= 2) add(0, {Move::Kind::Drag, Move::Kind::Tap});
        if (o_.moments >= 3) add(mid, {Move::Kind::Drag, Move::Kind::Tap});
        int at = 0;
        for (const auto& [m, kinds] : moments) {
            s_.frames(m - at);
            at = m;
            std::vector<Move> moves = legal_moves(s_.harness(), false);
            std::set<std::string> seen;
            for (const Move& mv : moves) seen.insert(mv.command);
            if (!last_drag.empty() && !seen.count(last_drag)) moves.push_back({last_drag, Move::Kind::Drag});
            for (std::size_t k = 0; k < moves.size(); ++k) {
                if (std::find(kinds.begin(), kinds.end(), moves[k].kind) == kinds.end()) continue;
                ++tried_;
                const std::string label = device_ + "-l" + std::to_string(cmds()[next].line) + "-f" + std::to_string(m) +
                                          "-m" + std::to_string(k);
                const Move mv = moves[k];
                pool_.spawn(label, [this, label, mv, next, total, m] { return try_move(label, mv, next, total, m); });
            }
        }
        // Steps in another order: this input left until after the next one, two or three.
        const std::size_t level_inputs_left = static_cast<std::size_t>(
            std::count_if(cmds().begin() + static_cast<long>(next) + 1, cmds().end(), [](const Command& c) { return c.input; }));
        s_.frames(total - at);
        for (int later = 1; later <= kDeferredMax && static_cast<std::size_t>(later) <= level_inputs_left; ++later) {
            if (!defers(cmds()[next])) break;
            ++tried_;
            const std::string label = device_ + "-l" + std::to_string(cmds()[next].line) + "-later" + std::to_string(later);
            pool_.spawn(label, [this, label, next, later] { return try_deferred(label, next, later); });
        }
    }

    // A step a player could leave for later: a drag or a tap of the level (not a rub, which the next step
    // often needs done, nor the shell's buttons).
    static bool defers(const Command& c) {
        return c.words.size() > 1 && (c.words[0] == "drag" || c.words[0] == "tap") && c.words[1].rfind("Levels/", 0) == 0;
    }

    // The fingerprint after each of the next `frames` frames of the walkthrough (index 0: now).
    std::vector<std::uint64_t> record_wait(int frames) {
        std::vector<std::uint64_t> fps(static_cast<std::size_t>(frames) + 1, 0);
        int fds[2];
        if (pipe(fds) != 0) return {};
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (int t = 0; t <= frames; ++t) {
                if (t > 0) s_.harness().frame();
                fps[static_cast<std::size_t>(t)] = fingerprint(s_.harness());
            }
            const std::size_t n = fps.size() * sizeof(std::uint64_t);
            std::_Exit(write(fds[1], fps.data(), n) == static_cast<ssize_t>(n) ? 0 : 1);
        }
        close(fds[1]);
        std::size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(fps.data());
        const std::size_t want = fps.size() * sizeof(std::uint64_t);
        while (got < want) {
            const ssize_t r = read(fds[0], bytes + got, want - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        if (got != want) fps.clear();
        return fps;
    }

    // In the fork: the move, the rest of the wait, the rest of the walkthrough, then the solver.
    int try_move(const std::string& label, const Move& mv, std::size_t next, int total, int moment) {
        engine::LogMute mute;
        platform::Harness& h = s_.harness();
        const fs::path script = o_.out_dir / (label + ".txt");
        const std::string header = "# " + device_ + ": a move off the walkthrough (" + wt_.file.filename().string() +
                                   " line " + std::to_string(cmds()[next].line) +
                                   ") after which the level never reaches its panel.\n"
                                   "# Replay: mendery --headless --seed 1 --data-dir $(mktemp -d) --script " +
                                   script.filename().string() + "\n";
        s_.note("---- the move ----");
        const long before = h.world().clock().frame_count();
        s_.run(mv.command);
        int at = moment + static_cast<int>(h.world().clock().frame_count() - before);
        const int left = total - at;
        // The rest of the wait a frame at a time: back on the walkthrough's own frames, the try is done.
        int ran = 0;
        for (; at <= total; ++at) {
            if (static_cast<std::size_t>(at) < wait_fps_.size() && wait_fps_[static_cast<std::size_t>(at)] == fingerprint(h)) {
                s_.frames(ran);
                return kRejoined;
            }
            if (at < total) {
                h.frame();
                ++ran;
            }
        }
        s_.frames(ran);
        s_.note("---- the rest of the walkthrough ----");
        // A crash from here on leaves the script behind.
        s_.write(script, header);
        (void)left;
        std::vector<std::size_t> plan;
        for (std::size_t j = next; j < cmds().size(); ++j) plan.push_back(j);
        const bool broke = !play(plan, 0, script);
        return outcome(broke, script, header);
    }

    // Plays the commands of `plan` in order; at an input from position `rejoin_from` on, the try ends when
    // its state is the walkthrough's own there (finished_ set). False when a command failed.
    bool play(const std::vector<std::size_t>& plan, std::size_t rejoin_from, const fs::path& script) {
        platform::Harness& h = s_.harness();
        for (std::size_t p = 0; p < plan.size(); ++p) {
            const std::size_t j = plan[p];
            const Command& c = cmds()[j];
            if (c.input) {
                // Back on the walkthrough's state (its timers may run a few frames apart): done.
                auto it = baseline_.at_input.find(j);
                if (p >= rejoin_from && it != baseline_.at_input.end() && it->second == fingerprint(h)) {
                    fs::remove(script);
                    finished_ = true;
                    return true;
                }
                // A popup that the move's different timing brought up answers first.
                if (c.text.find("SkipOffer") == std::string::npos) answer_popup();
                // The part this input picks up may still be on its way back from the move: a player waits.
                wait_until_pickable(c);
            }
            if (!s_.run(c.text)) return false;
            if (panel_up(h)) return true;
        }
        return true;
    }

    // The commands of input `i` and the waits after it.
    std::vector<std::size_t> segment(std::size_t i) const {
        std::vector<std::size_t> seg{i};
        for (std::size_t j = i + 1; j < cmds().size() && !cmds()[j].input; ++j) seg.push_back(j);
        return seg;
    }

    // In the fork, at input `next`: the step left for later, played after the next `later` inputs (a
    // player who does things in another order), then the rest of the walkthrough.
    int try_deferred(const std::string& label, std::size_t next, int later) {
        engine::LogMute mute;
        const fs::path script = o_.out_dir / (label + ".txt");
        const std::string header = "# " + device_ + ": the step of " + wt_.file.filename().string() + " line " +
                                   std::to_string(cmds()[next].line) + " left for after the next " +
                                   std::to_string(later) +
                                   ", after which the level never reaches its panel.\n"
                                   "# Replay: mendery --headless --seed 1 --data-dir $(mktemp -d) --script " +
                                   script.filename().string() + "\n";
        std::vector<std::size_t> plan;
        std::size_t at = next;
        const std::vector<std::size_t> first = segment(next);
        at = first.back() + 1;
        for (int n = 0; n < later && at < cmds().size(); ++n) {
            for (std::size_t j : segment(at)) plan.push_back(j);
            at = plan.back() + 1;
        }
        if (cmds().size() <= at && plan.empty()) return kFinished;
        plan.insert(plan.end(), first.begin(), first.end());
        const std::size_t rejoin_from = plan.size();
        for (std::size_t j = at; j < cmds().size(); ++j) plan.push_back(j);
        s_.note("---- the move: line " + std::to_string(cmds()[next].line) + " after the next " + std::to_string(later) +
                " inputs ----");
        s_.write(script, header);
        const bool broke = !play(plan, rejoin_from, script);
        return outcome(broke, script, header);
    }

    // How a try ends once its plan is played: rejoined, finished by the walkthrough, by the solver, or stuck
    // (its script left behind).
    int outcome(bool broke, const fs::path& script, const std::string& header) {
        if (finished_) return kRejoined;
        if (!broke && wait_for_panel(s_)) {
            fs::remove(script);
            return kFinished;
        }
        s_.note("---- the solver ----");
        if (solve()) {
            fs::remove(script);
            return kSolved;
        }
        s_.write(script, header);
        return kStuck;
    }

    // The skip offer in the way of a move: wait for its No (it shows a few seconds after the offer) and take
    // it, as a player who wants to go on does. Whether there was one.
    bool answer_popup() {
        platform::Harness& h = s_.harness();
        if (!popup_open(h)) return false;
        int waited = 0;
        while (waited < 6 * 60 && popup_answer(h).empty()) {
            h.frame();
            ++waited;
        }
        s_.frames(waited);
        if (std::string a = popup_answer(h); !a.empty()) s_.run(a);
        s_.frames(30);
        return true;
    }

    // Before a drag of a part that is travelling back (its collider off while it glides home) or not on the
    // screen yet, a few seconds until a player could take it.
    void wait_until_pickable(const Command& c) {
        if (c.words.size() < 2 || c.words[0] != "drag") return;
        engine::GameObject* o = s_.harness().find(c.words[1]);
        if (!o) return;
        int waited = 0;
        // Or still on its way in (a holder coming on screen), up to three seconds.
        while (waited < 180 && o->active_in_hierarchy() && (returning(*o) || !on_screen(s_.harness(), *o))) {
            s_.harness().frame();
            ++waited;
        }
        s_.frames(waited);
    }

    // Plays moves that make the level go on: the first that raises the step count, else one that leads
    // somewhere not seen yet. True when the panel comes.
    bool solve() {
        platform::Harness& h = s_.harness();
        // The level's own inputs once more, in order, each with the wait after it: most moves off the
        // walkthrough only leave one of its steps undone, or done early.
        for (std::size_t j = wt_.first_level_input; j < cmds().size(); ++j) {
            const Command& c = cmds()[j];
            if (panel_up(h)) return true;
            if (c.wait()) {
                s_.frames(c.frames);
                continue;
            }
            if (!c.input || c.text.find("SkipOffer") != std::string::npos || c.text.find("SkipButton") != std::string::npos)
                continue;
            answer_popup();
            wait_until_pickable(c);
            s_.run(c.text);
        }
        if (wait_for_panel(s_)) return true;
        std::set<std::uint64_t> seen{fingerprint(h)};
        std::set<std::pair<long, std::string>> played;
        for (int step = 0; step < o_.solver_steps; ++step) {
            if (panel_up(h)) return true;
            if (answer_popup()) continue;
            const long now = progress(h);
            std::optional<Move> best, fresh;
            for (const Move& mv : legal_moves(h, true)) {
                const Probe p = probe(mv);
                if (p.panel || p.progress > now) {
                    best = mv;
                    break;
                }
                if (!fresh && !seen.count(p.fingerprint) && !played.count({now, mv.command})) fresh = mv;
            }
            if (!best) best = fresh;
            if (!best) {
                // Nothing to do yet: something may still be on its way.
                const std::uint64_t f = fingerprint(h);
                s_.frames(5 * 60);
                if (fingerprint(h) == f && !panel_up(h)) return false;
                continue;
            }
            played.insert({now, best->command});
            s_.run(best->command);
            s_.frames(kSettleFrames);
            seen.insert(fingerprint(h));
        }
        return wait_for_panel(s_);
    }

    struct Probe {
        bool panel = false;
        long progress = 0;
        std::uint64_t fingerprint = 0;
    };
    Probe probe(const Move& mv) {
        int fds[2];
        if (pipe(fds) != 0) return {};
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            s_.run(mv.command);
            s_.frames(kSettleFrames);
            platform::Harness& h = s_.harness();
            const std::uint64_t rec[3] = {panel_up(h) ? 1ull : 0ull, static_cast<std::uint64_t>(progress(h)),
                                          fingerprint(h)};
            std::_Exit(write(fds[1], rec, sizeof rec) == sizeof rec ? 0 : 1);
        }
        close(fds[1]);
        Probe p;
        std::uint64_t rec[3];
        if (pid > 0 && read(fds[0], rec, sizeof rec) == sizeof rec) {
            p.panel = rec[0] == 1;
            p.progress = static_cast<long>(rec[1]);
            p.fingerprint = rec[2];
        }
        close(fds[0]);
        if (pid > 0) waitpid(pid, nullptr, 0);
        return p;
    }

    std::string device_;
    const Options& o_;
    const Walkthrough& wt_;
    Session s_;
    Pool pool_;
    Baseline baseline_;
    std::vector<std::uint64_t> wait_fps_;
    long tried_ = 0;
    bool finished_ = false;  // in a try: back on the walkthrough
};

}  // namespace

LevelReport explore_level(const std::string& device, const Options& o) {
    const auto start = std::chrono::steady_clock::now();
    LevelReport r;
    r.device = device;
    Walkthrough wt;
    if (!read_walkthrough(o.assets.walkthrough(device), wt, r.error)) return r;
    // Old scripts of this level go: what is left after the run is what this run found.
    std::error_code ec;
    fs::create_directories(o.out_dir, ec);
    for (const auto& e : fs::directory_iterator(o.out_dir, ec))
        if (e.path().filename().string().rfind(device + "-", 0) == 0) fs::remove(e.path(), ec);

    engine::LogMute mute;
    platform::HarnessOptions ho;
    ho.assets = o.assets;
    ho.cache_dir = o.cache_dir;
    ho.persistent_prefs = false;
    platform::Harness h(ho);
    // The SDKs with their shipped settings and nothing on disk: the forks must not share a file.
    sdk::install(h.world(), {{}, o.config_dir});
    if (!h.load(0)) {
        r.error = "the first scene does not load";
        return r;
    }
    LevelExplorer ex(device, o, wt, h);
    r = ex.run();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace explore
