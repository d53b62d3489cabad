// mendery-explore: tries every off-script move at every input of each level's walkthrough and checks that
// the level can still be finished. Exit 0 when no try is stuck, 1 when one is (its script is written out),
// 2 on a wrong flag.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine_types.h"
#include "game/flow/level_manifest.h"
#include "game/game_types.h"
#include "tools/explore/child.h"
#include "tools/explore/explorer.h"

namespace {


// Takes the stream as a parameter so that --help prints to standard output while a wrong flag
// prints to standard error.
void usage(std::ostream& out) {
    out << "usage: mendery-explore [--levels a,b,...] [--jobs N] [--moments 1|2|3] [--out DIR] [--cache-dir DIR]\n"
           "                       [--assets DIR]\n"
           "  --levels     devices to explore (default: every level of the game's list)\n"
           "  --jobs       tries run at once (default: the machine's cores)\n"
           "  --moments    moments tried in each wait: 1 just before the input, 2 also at once, 3 also mid-way\n"
           "  --out        where the scripts of stuck tries are written (default: explore-out)\n"
           "  --cache-dir  raster cache shared by the runs (default: <out>/cache)\n"
           "  --assets     the game's files: DIR/sprites, DIR/scenes, DIR/levels, DIR/walkthroughs (default: the built-in ones)\n";
}

// Each level in a process of its own, so that nothing one level left in the game's statics (the selection
// page, a flag) changes how the next one plays.
explore::LevelReport explore_in_own_process(const std::string& device, const explore::Options& o) {
    explore::LevelReport r;
    r.device = device;
    // The lambda's string is what comes back as child.text, so the report is flattened to lines:
    // four numbers, then the error, then one line per stuck try. The parsing below must change
    // together with this layout.
    const explore::ChildResult child = explore::in_child([&] {
        const explore::LevelReport mine = explore::explore_level(device, o);
        std::ostringstream out;
        // The error line is written even when it is empty; otherwise the first stuck try would be
        // read back as the error.
        out << mine.tried << " " << mine.finished << " " << mine.solved << " " << mine.seconds << "\n" << mine.error << "\n";
        for (const std::string& st : mine.stuck) out << st << "\n";
        return out.str();
    });
    if (!child.error.empty()) {
        r.error = child.error;
        return r;
    }
    const int status = child.status;
    const std::string& text = child.text;
    std::istringstream in(text);
    // A child that dies before returning leaves no numbers to extract, so the read fails and the
    // exit status is put into the error instead.
    if (!(in >> r.tried >> r.finished >> r.solved >> r.seconds)) {
        r.error = "the explorer of this level ended without a report (" +
                  explore::describe_status(status) +
                  ")";
        return r;
    }
    // Extraction stops right after the seconds, before the newline. This first getline eats that
    // rest of line; without it r.error would come out empty and the real error would land in
    // r.stuck.
    std::string line;
    std::getline(in, line);
    std::getline(in, r.error);
    while (std::getline(in, line))
        if (!line.empty()) r.stuck.push_back(line);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    explore::Options o;
    o.config_dir = std::string(MENDERY_ASSETS_DIR) + "/config";
    o.out_dir = "explore-out";
    // sysconf gives -1 when it cannot tell the count, and the max turns that into one job.
    o.jobs = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value flag given as the last argument fails its branch on this test and falls through
        // to the final else, which reports the missing value.
        const bool has_value = i + 1 < argc;
        // Consumes the next argument, so call it only after has_value was checked. std::stoi
        // throws on text that is no number or does not fit an int, and both give false, as does a
        // value outside lo..hi.
        auto number = [&](int lo, int hi, int& out) {
            try {
                out = std::stoi(argv[++i]);
            } catch (...) {
                return false;
            }
            return out >= lo && out <= hi;
        };
        if (a == "--help") {
            usage(std::cout);
            return 0;
        } else if (a == "--levels" && has_value) {
            // A second --levels replaces the first. Empty names are dropped, so "a,,b" gives a and
            // b, and a list of only commas stays empty and means every level.
            levels.clear();
            std::stringstream in(argv[++i]);
            for (std::string d; std::getline(in, d, ',');)
                if (!d.empty()) levels.push_back(d);
        } else if (a == "--jobs" && has_value) {
            // usage returns nothing, so the comma operator prints it first and then makes 2 the
            // returned value.
            if (!number(1, 256, o.jobs)) return usage(std::cerr), 2;
        } else if (a == "--moments" && has_value) {
            if (!number(1, 3, o.moments)) return usage(std::cerr), 2;
        } else if (a == "--out" && has_value) {
            o.out_dir = argv[++i];
        } else if (a == "--cache-dir" && has_value) {
            o.cache_dir = argv[++i];
        } else if (a == "--assets" && has_value) {
            o.assets = platform::AssetPaths::at(argv[++i]);
        } else {
            std::cerr << "mendery-explore: unknown flag or missing value: " << a << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    // Done after the loop so that the cache follows the final --out wherever that flag stood on
    // the command line.
    if (o.cache_dir.empty()) o.cache_dir = o.out_dir / "cache";
    if (levels.empty()) {
        // Every level of the game's list, in play order.
        const game::LevelManifest manifest = game::LevelManifest::read(o.assets.scenes() / "levels.json");
        if (!manifest.error.empty()) {
            std::cerr << "mendery-explore: " << manifest.error << "\n";
            return 2;
        }
        for (const game::LevelEntry& l : manifest.levels) levels.push_back(l.name);
    }

    // Registered once before the first level; explore_in_own_process does not do it itself.
    engine::register_engine_types();
    game::register_game_types();

    long tried = 0, stuck = 0;
    bool failed = false;
    for (const std::string& d : levels) {
        const explore::LevelReport r = explore_in_own_process(d, o);
        // A level that could not be explored fails the whole run but does not stop it, and its
        // tries stay out of the totals.
        if (!r.error.empty()) {
            std::cout << d << ": " << r.error << "\n";
            failed = true;
            continue;
        }
        std::printf("%-11s %6ld tried, %6ld finished (%ld by the solver), %3zu stuck  [%.0f s]\n", d.c_str(), r.tried,
                    r.finished, r.solved, r.stuck.size(), r.seconds);
        for (const std::string& s : r.stuck) std::printf("    stuck: %s\n", s.c_str());
        // Pushes each level's lines out at once, so a long run shows its progress even when the
        // output goes to a file or a pipe.
        std::fflush(stdout);
        tried += r.tried;
        stuck += static_cast<long>(r.stuck.size());
    }
    std::printf("explore: %ld tried, %ld stuck over %zu levels\n", tried, stuck, levels.size());
    return failed || stuck ? 1 : 0;
}
