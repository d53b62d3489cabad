/*
 * Turns the command line into a Flags record in one pass from left to right and prints the usage
 * text. Each flag is matched by its exact spelling, and those that need a value take the argument
 * after them. Only the form of a value is checked here; main tests afterwards whether the data
 * folder and the script can be used. A failure comes back as a message, which main prints above
 * the usage text before it exits with 2.
 */
#include "app/flags.h"

#include <charconv>

#include "platform/sdl/display.h"

namespace app {

namespace {

// Succeeds only when the whole string is one number that fits T: "12" passes, while "", "12x", "
// 12", "+12" and a value too large for T fail. After "12x" out already holds 12, so callers must
// not use it on false.
template <class T>
bool to_number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Stops at the first error and leaves in f whatever earlier flags set. A repeated flag overwrites
// its earlier value, except that the files of several --validate flags add up.
ParseResult parse_flags(const std::vector<std::string>& args, Flags& f) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty value would silently mean the default (for --data-dir, the player's real data folder).
        auto value = [&](std::string& out) -> bool {
            // The bounds test must come first, as the others read args[i + 1]. rfind from position
            // 0 is a starts-with test. A single dash passes, so "--frames -5" gets as far as the
            // range check.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 || args[i + 1].empty()) return false;
            // Moves the loop's own index, so the value is not read again as a flag.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") f.headless = true;
        else if (a == "--offline") f.offline = true;
        else if (a == "--help" || a == "-h") f.help = true;
        else if (a == "--version") f.version = true;
        else if (a == "--data-dir") {
            if (!value(f.data_dir)) return {false, "--data-dir needs a folder"};
        } else if (a == "--cache-dir") {
            if (!value(f.cache_dir)) return {false, "--cache-dir needs a folder"};
        } else if (a == "--scene") {
            // Kept as text: load_start_scene in main takes a whole number as an index and anything
            // else as a scene name.
            if (!value(f.scene)) return {false, "--scene needs a build index"};
        } else if (a == "--script") {
            if (!value(f.script)) return {false, "--script needs a file"};
        } else if (a == "--dump") {
            if (!value(f.dump)) return {false, "--dump needs a file"};
        } else if (a == "--screenshot") {
            if (!value(f.screenshot)) return {false, "--screenshot needs a file"};
        } else if (a == "--record") {
            if (!value(f.record)) return {false, "--record needs a file"};
        } else if (a == "--assets") {
            if (!value(f.assets)) return {false, "--assets needs a folder"};
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !to_number(v, n) || n < 0) return {false, "--frames needs a count (0 or more)"};
            // Zero differs from an absent flag: a headless run without a script then draws no
            // frame instead of one.
            f.frames = n;
        } else if (a == "--seed") {
            std::uint32_t n = 0;
            // from_chars takes no minus sign for an unsigned type, so "-1" fails instead of
            // wrapping round; 4294967296 fails as out of range.
            if (!value(v) || !to_number(v, n)) return {false, "--seed needs a whole number 0..4294967295"};
            f.seed = n;
        } else if (a == "--renderer") {
            if (!value(f.renderer) || !platform::parse_renderer_choice(f.renderer))
                return {false, "--renderer needs one of auto, compose, software, accelerated"};
        } else if (a == "--analytics-dump") {
            f.analytics_dump = true;
        } else if (a == "--frame-times") {
            f.frame_times = true;
        } else if (a == "--verbose") {
            f.verbose = true;
        } else if (a == "--validate") {
            // Takes every argument up to the next one starting with "--", so "-h" here counts as a
            // file. With none given the list stays empty, which main reads as all scene files.
            f.validate = true;
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) f.validate_files.push_back(args[++i]);
        } else {
            return {false, a.rfind("-", 0) == 0 ? "unknown flag " + a : "unexpected argument " + a};
        }
    }
    return {};
}

void print_usage(std::ostream& out) {
    out << "usage: mendery [--headless] [--data-dir DIR] [--cache-dir DIR] [--offline] [--scene N] [--script FILE]\n"
           "               [--dump FILE] [--screenshot FILE] [--frames N] [--seed N] [--assets DIR] [--validate [FILE...]]\n"
           "               [--record FILE] [--renderer NAME] [--analytics-dump] [--frame-times] [--verbose] [--help]\n"
           "               [--version]\n"
           "\n"
           "  --headless         no window and no sound device; frames advance by a fixed 1/60 s\n"
           "  --data-dir DIR     folder of the saved preferences (default: ~/.local/share/mendery)\n"
           "  --cache-dir DIR    folder of the rasterised sprites kept between runs (default: ~/.cache/mendery;\n"
           "                     headless: the data folder's cache/)\n"
           "  --offline          the network reads as unreachable\n"
           "  --scene N          start at build index N (default 0, the splash screen)\n"
           "  --script FILE      play the commands in FILE, then exit (0, or 1 with the failing line)\n"
           "  --dump FILE        write the game's state as JSON when the run ends\n"
           "  --screenshot FILE  write the last frame as a PNG\n"
           "  --frames N         run N frames (after the script, if any) and exit\n"
           "  --record FILE      write the session's input as a script that replays it (with the same flags)\n"
           "  --seed N           seed of the game's random numbers\n"
           "  --assets DIR       asset folder holding sprites/, scenes/, levels/ (and sounds/)\n"
           "  --validate [FILE]  check scene files (default: all of them) and exit; non-zero on a fault\n"
           "  --renderer NAME    how the window is drawn: auto (default, or $MENDERY_RENDERER), compose,\n"
           "                     software, accelerated\n"
           "  --analytics-dump   print the queued analytics calls of the data folder as JSON lines, oldest first\n"
           "  --frame-times      when the run ends, print how many frames ran and the slowest ones (milliseconds)\n"
           "  --verbose          print info lines too (by default only warnings and errors reach the terminal)\n"
           "  --help, --version\n";
}

}  // namespace app
