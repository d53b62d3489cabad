/*
 * Drives the recording device through its public calls and reads back what it noted down. An
 * address passed to open_url() ends up either in urls() or as a refusal in the log, and the first
 * test accounts for both outcomes. The second checks the starting values, then that each request
 * changes what the matching getter reports.
 */
#include "engine/device/device.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

TEST(RecordingDevice, OpensOnlyWebAddresses) {
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c#d", true},
        {"market://details?id=x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"  https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"", false},
        {"https://example.com/" + std::string(3000, 'a'), false},
    };
    engine::RecordingDevice device;
    // Accepted addresses are expected back unchanged and in call order, so the upper-case scheme
    // must not be normalised. The table has 3 accepted rows and 10 refused ones, so the refusal
    // text must be counted exactly 10 times.
    std::vector<std::string> expected;
    engine::LogCapture log;
    int refused = 0;
    for (const auto& c : cases) {
        device.open_url(c.url);
        if (c.opened) expected.push_back(c.url);
        else ++refused;
    }
    EXPECT_EQ(device.urls(), expected);
    EXPECT_EQ(log.count("only http and https addresses are opened"), refused);
    EXPECT_TRUE(log.contains("market://details?id=x"));
    EXPECT_FALSE(log.contains("\n")) << "control characters are masked in the log";
}

TEST(RecordingDevice, RecordsWhatTheGameAsked) {
    engine::RecordingDevice device;
    EXPECT_TRUE(device.network_reachable());
    EXPECT_FALSE(device.quit_requested());

    device.vibrate();
    device.vibrate();
    device.set_network_reachable(false);
    device.set_screen_sleep_allowed(false);
    device.set_multi_touch_enabled(false);
    device.quit();

    EXPECT_EQ(device.vibrations(), 2);
    EXPECT_FALSE(device.network_reachable());
    EXPECT_FALSE(device.screen_sleep_allowed());
    EXPECT_FALSE(device.multi_touch_enabled());
    EXPECT_TRUE(device.quit_requested());
}

}  // namespace
