#pragma once
// Shared bits of the reliability tests: a scratch folder and the mendery executable run as a child
// process that a test may kill.
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/temp_dir.h"
#include "platform/sdl/paths.h"

namespace reliability_test {

namespace fs = std::filesystem;

// A fresh folder, removed afterwards.
struct TempDir : test_support::TempDir {
    TempDir() : test_support::TempDir("mendery-rel") {}
};

// The phone walkthrough's lines before the first that starts with `stop`, without its pictures.
inline std::string phone_walkthrough_until(const std::string& stop) {
    std::ifstream in(platform::AssetPaths::built_in().walkthrough("phone"));
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind(stop, 0) == 0) break;
        if (line.rfind("screenshot", 0) != 0) out += line + "\n";
    }
    return out;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The game as a child process, headless, in `cwd`, output to `log`.
class Game {
public:
    Game(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& log) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(cwd.c_str()) != 0) _exit(126);
        FILE* out = freopen(log.c_str(), "w", stdout);
        if (!out || dup2(fileno(stdout), 2) < 0) _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<std::string> all{std::string(MENDERY_BINARY_DIR) + "/mendery"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ~Game() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            wait();
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void signal(int sig) const { kill(pid_, sig); }
    bool running() {
        if (reaped_) return false;
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            reaped_ = true;
            status_ = st;
            return false;
        }
        return true;
    }
    // The raw wait status.
    int wait() {
        if (!reaped_) {
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int status_ = 0;
};

struct Outcome {
    int status = -1;  // exit code, or -1 when killed by a signal or the watchdog
    std::string output;
};

// The executable with a watchdog: a run that takes longer than `limit` counts as a hang.
inline Outcome mendery(const std::vector<std::string>& args, const TempDir& dir, std::chrono::seconds limit = std::chrono::seconds(60)) {
    Game game(args, dir.path(), dir / "out.txt");
    const auto until = std::chrono::steady_clock::now() + limit;
    while (game.running() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Outcome r;
    if (game.running()) {
        r.output = "(still running after the limit)\n";
    } else {
        const int st = game.wait();
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    r.output += read_file(dir / "out.txt");
    return r;
}

}  // namespace reliability_test
