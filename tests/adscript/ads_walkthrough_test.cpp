// The ads walkthrough script, run by the real executable headless on a fresh data folder: the splash's
// app-open request, the phone level skipped for a rewarded ad, and the level-complete interstitial behind
// its waiting overlay, all read back from the dump and from the script's screenshots.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kScript = MENDERY_ASSETS_DIR "/walkthroughs/ads.txt";
constexpr double kFrame = 1.0 / 60.0;

// A fresh data folder, gone with the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "mendery-adscript-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string quote(const fs::path& p) { return "'" + p.string() + "'"; }

struct Outcome {
    int status = -1;
    std::string output;
};

// The executable in `cwd`, where the script's screenshots land.
Outcome mendery(const fs::path& cwd, const std::string& args) {
    const std::string cmd = "cd " + quote(cwd) + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                            quote(fs::path(MENDERY_BINARY_DIR) / "mendery") + " " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Entries of a dump list whose fields all have the given values.
std::vector<json> entries(const json& list, const json& match) {
    std::vector<json> out;
    for (const auto& e : list) {
        bool all = true;
        for (auto it = match.begin(); it != match.end() && all; ++it) all = e.contains(it.key()) && e[it.key()] == it.value();
        if (all) out.push_back(e);
    }
    return out;
}

std::optional<double> first_time(const json& list, const json& match) {
    const auto found = entries(list, match);
    if (found.empty()) return std::nullopt;
    return found.front().value("time", -1.0);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Pixels of a screenshot, top-left origin.
class Picture {
public:
    explicit Picture(const fs::path& file) {
        if (SDL_Surface* s = IMG_Load(file.string().c_str())) {
            surface_.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0));
            SDL_FreeSurface(s);
        }
    }
    explicit operator bool() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb at(int x, int y) const {
        const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
        const std::uint8_t* px = row + x * 4;
        return {px[0], px[1], px[2]};
    }
    // How many pixels of the row band [y0, y1) are near white.
    int light_pixels(int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width(); ++x) {
                const Rgb c = at(x, y);
                n += c.r > 200 && c.g > 200 && c.b > 200;
            }
        return n;
    }

private:
    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> surface_;
};

TEST(AdsWalkthrough, AppOpenAtTheSplashRewardedSkipThenTheInterstitialBehindItsOverlay) {
    const fs::path out = fs::path(MENDERY_BINARY_DIR) / "adscript";
    fs::create_directories(out);
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".png" || e.path().extension() == ".json") fs::remove(e.path());
    TempDir data;
    ASSERT_FALSE(data.path().empty());

    const Outcome run = mendery(out, "--headless --data-dir " + quote(data.path()) + " --script " + quote(kScript) +
                                     " --dump " + quote(out / "ads.json"));
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream file(out / "ads.json");
    ASSERT_TRUE(file) << "no dump";
    const json dump = json::parse(file);
    const json& ads = dump.at("ads");
    const json& analytics = dump.at("analytics");

    // The splash asks for the app-open ad at 5 s, before the menu shows the banner; a first request only loads.
    const auto app_open = first_time(ads, {{"op", "LoadAppOpenAd"}, {"unit", "test-app-open"}});
    ASSERT_TRUE(app_open) << ads.dump(1);
    EXPECT_NEAR(*app_open, 5.0, 0.05);
    EXPECT_LT(*app_open, first_time(ads, {{"op", "ShowBanner"}}).value_or(0));
    EXPECT_TRUE(entries(ads, {{"op", "ShowAppOpenAd"}}).empty());
    EXPECT_NEAR(first_time(analytics, {{"name", "Applovin_OpenApp_Displayed"}}).value_or(-1), *app_open, kFrame);

    // The skip offer's Yes plays the rewarded ad; its reward after 5 s is reported with the level's placement
    // and completes the level.
    const auto rewarded = entries(ads, {{"op", "ShowRewardedAd"}});
    ASSERT_EQ(rewarded.size(), 1u) << ads.dump(1);
    EXPECT_EQ(rewarded[0].value("unit", ""), "test-rewarded");
    const double rewarded_at = rewarded[0].value("time", -1.0);
    const auto reward = entries(analytics, {{"call", "AdEvent"}, {"type", "Reward"}});
    ASSERT_EQ(reward.size(), 1u) << analytics.dump(1);
    EXPECT_EQ(reward[0].value("location", ""), "Phone_SkipReward");
    EXPECT_EQ(reward[0].value("ad_id", ""), "Rewarded");
    EXPECT_EQ(reward[0].value("provider", ""), "Applovin");
    EXPECT_NEAR(reward[0].value("time", -1.0) - rewarded_at, 5.0, 2 * kFrame);
    const auto completed =
        first_time(analytics, {{"call", "ProgressionEvent"}, {"status", "Completed"}, {"stage", "Level1"}});
    ASSERT_TRUE(completed) << analytics.dump(1);
    EXPECT_NEAR(*completed, reward[0].value("time", -1.0), 2 * kFrame);

    // 4 s after the level-complete panel the interstitial is asked for; it shows after the 3 s overlay, and
    // its impression carries the panel's placement. Closing it fetches the next one.
    const auto interstitial = entries(ads, {{"op", "ShowInterstitial"}});
    ASSERT_EQ(interstitial.size(), 1u) << ads.dump(1);
    EXPECT_EQ(interstitial[0].value("unit", ""), "test-interstitial");
    const double shown_at = interstitial[0].value("time", -1.0);
    EXPECT_NEAR(shown_at - *completed, 4.0 + 3.0, 3 * kFrame);
    const auto impression = entries(analytics, {{"call", "AdEvent"}, {"type", "Interstitial"}});
    ASSERT_EQ(impression.size(), 1u) << analytics.dump(1);
    EXPECT_EQ(impression[0].value("location", ""), "Level1_Complete");
    EXPECT_EQ(impression[0].value("ad_id", ""), "0");
    EXPECT_NEAR(impression[0].value("time", -1.0), shown_at, 2 * kFrame);
    bool reloaded = false;
    for (const auto& e : entries(ads, {{"op", "LoadInterstitial"}})) reloaded = reloaded || e.value("time", -1.0) > shown_at;
    EXPECT_TRUE(reloaded) << "no interstitial fetched after the close";

    // Every click of the script landed on its button, and the ad SDK had nothing to complain about.
    for (const auto& line : dump.at("log")) {
        const std::string level = line.value("level", ""), text = line.value("text", "");
        if (level == "info") continue;
        EXPECT_FALSE(text.rfind("click ", 0) == 0 || text.rfind("Ads", 0) == 0) << line.dump();
    }

    // The pictures show what they are named for: the black waiting overlay with its message across the
    // middle, then the blue interstitial (no close button for 2 s), and the green rewarded ad with its close button.
    for (const char* name : {"ads_banner.png", "ads_skip_offer.png", "ads_rewarded.png", "ads_rewarded_granted.png",
                             "ads_overlay.png", "ads_interstitial.png", "ads_interstitial_closable.png"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
    const Picture overlay(out / "ads_overlay.png");
    const Picture inter(out / "ads_interstitial.png");
    const Picture closable(out / "ads_interstitial_closable.png");
    const Picture reward_ad(out / "ads_rewarded.png");
    ASSERT_TRUE(overlay && inter && closable && reward_ad);
    ASSERT_EQ(overlay.width(), 1920);
    ASSERT_EQ(overlay.height(), 1080);
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{1910, 10}, std::pair{10, 700}}) {
        const Rgb c = overlay.at(x, y);
        EXPECT_EQ(c.r + c.g + c.b, 0) << "overlay at " << x << "," << y;
    }
    EXPECT_GT(overlay.light_pixels(480, 600), 2000) << "no message across the middle of the overlay";
    EXPECT_EQ(overlay.light_pixels(0, 400), 0);

    const Rgb blue = inter.at(420, 260);  // the creative's top-left, clear of its texts
    EXPECT_GT(blue.b, blue.g + 30);
    EXPECT_GT(blue.g, blue.r);
    const Rgb green = reward_ad.at(420, 260);
    EXPECT_GT(green.g, green.r + 30);
    EXPECT_GT(green.g, green.b + 15);
    // Close button at the top-right corner: up on the rewarded ad at once, on the interstitial only after 2 s.
    auto light = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_TRUE(light(reward_ad.at(1790, 70)));
    EXPECT_FALSE(light(inter.at(1790, 70)));
    EXPECT_TRUE(light(closable.at(1790, 70)));
}

}  // namespace
