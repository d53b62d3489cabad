// The test main's hold on missing-object lines: one fails the test that logged it, an Expected takes it
// instead, and an ordinary error line with the same words is no missing line.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/missing_lines.h"
#include "common/param_names.h"
#include "engine/core/log.h"

namespace {

TEST(MissingLines, OneFailsTheTestThatLoggedIt) {
    // The macro intercepts the failure and passes only on exactly one, non-fatal, whose message
    // contains the text below, so the deliberate missing line does not fail this test itself.
    EXPECT_NONFATAL_FAILURE(engine::Log::missing("Probe on A: Tools slot 2 is empty"),
                            "missing-object line in the log: Probe on A: Tools slot 2 is empty");
}

TEST(MissingLines, AnExpectedTakesThemAndKeepsThemForTheTest) {
    // While both live the inner one takes the line; once it is gone the outer one takes the next,
    // a warning included.
    missing_lines::Expected outer;
    {
        missing_lines::Expected inner;
        engine::Log::missing("Probe on A: counter.panels[8] is missing; skipped Probe.Check");
        EXPECT_TRUE(inner.contains("counter.panels[8] is missing"));
    }
    engine::Log::missing("Probe on A: Button is missing", engine::LogLevel::Warning);
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"Probe on A: Button is missing"})
        << "the inner one kept the first";
}

TEST(MissingLines, AnErrorWithTheSameWordsIsNoMissingLine) {
    engine::LogCapture log;
    engine::Log::error("Probe on A: counter.panels[8] is missing");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(log.lines()[0].missing);
    // No Expected is in place here, so the test passes only if the mute keeps the next line from
    // failing it.
    engine::LogMute mute;
    engine::Log::missing("muted lines reach no one");
}

TEST(ParamNames, ACaseTextBecomesItsCapitalisedWords) {
    struct Case {
        const char* text;
        const char* name;
    };
    // Words break at spaces, quotes and slashes, but an apostrophe just drops out (tray's gives
    // Trays). A leading digit stays, and empty text still gets a name because gtest refuses an
    // empty one.
    for (const Case& c : {Case{"the glass onto the centre", "TheGlassOntoTheCentre"},
                          Case{"a new part onto the tray's place", "ANewPartOntoTheTraysPlace"},
                          Case{"no object at \"Canvas/Nope\"", "NoObjectAtCanvasNope"}, Case{"2 objects", "2Objects"},
                          Case{"", "Case"}})
        EXPECT_EQ(test_support::param_name(c.text), c.name) << c.text;
    EXPECT_EQ(test_support::leaf_name("Phone/CameraBroken"), "CameraBroken");
    EXPECT_EQ(test_support::leaf_name("Glass"), "Glass");
}

}  // namespace
