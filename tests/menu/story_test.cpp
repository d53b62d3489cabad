/*
 * Checks the story's timing against a scene built in code, in two parts. The TextHandler tests
 * jump straight to the second panel and count from its first frame, while the others start at the
 * loading panel and let each stage hand over to the next. Most events are bracketed by a check
 * shortly before and one shortly after, so both an early and a late change fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/store/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/app/TextHandler.h"
#include "game/app/cutscene.h"
#include "game/app/loading1.h"
#include "story_world.h"

namespace {

using namespace story_test;

TEST(TextHandler, TypesOneCharacterPerPauseAndHandsOverAtFourPointSeven) {
    StoryWorld w;
    w.show_second_panel();
    // Read after show_second_panel(), because the component sits on a panel that is inactive until
    // then.
    auto& typer = *game::TextHandler::instance;
    const std::string text = typer.objective_text;
    // The loop below runs exactly 20 steps, so another length has to stop the test here.
    ASSERT_EQ(text.size(), 20u);
    auto& label = *typer.textComp;

    // Nothing before 0.2 s, then one more character every 0.1 s.
    w.at(0.15);
    EXPECT_EQ(label.text(), "(old)");
    for (int k = 0; k < 20; ++k) {
        // Samples the middle of each pause: k = 0 is 0.25 s with one character, k = 19 is 2.15 s
        // with the full text.
        w.at(0.2 + 0.1 * k + 0.05);
        EXPECT_EQ(label.text(), text.substr(0, k + 1)) << "at step " << k;
    }
    w.at(2.3);
    EXPECT_EQ(label.text(), text);

    w.at(4.65);
    EXPECT_TRUE(w.story->active_self());
    EXPECT_FALSE(w.selection->active_self());
    w.at(4.75);
    EXPECT_FALSE(w.story->active_self());
    EXPECT_TRUE(w.selection->active_self());
    EXPECT_EQ(w.camera->local_position(), (engine::Vec3{0, 0, -10}));
    EXPECT_EQ(w.world.prefs().get_int("firsttime", 0), 1);
}

TEST(TextHandler, KeepsMultiByteCharactersWhole) {
    StoryWorld w("Réparez l’écran");
    w.show_second_panel();
    auto& label = *game::TextHandler::instance->textComp;
    w.at(0.2 + 0.05);
    EXPECT_EQ(label.text(), "R");
    // The é takes two bytes, so typing byte by byte would show half a character here.
    w.at(0.3 + 0.05);
    EXPECT_EQ(label.text(), "Ré");
    // The text has 15 characters in 19 bytes. The last character has index 14 and comes at 1.6 s,
    // which fits counting by character and not by byte.
    w.at(0.2 + 0.1 * 14 + 0.05);
    EXPECT_EQ(label.text(), "Réparez l’écran");
}

TEST(Story, LoadingPanelHandsOverToTheWalkAndPanThenTheSecondPanel) {
    StoryWorld w;
    w.at(6.0);
    EXPECT_TRUE(w.loading_panel->active_self());
    EXPECT_FALSE(w.story_component().enabled());
    EXPECT_NEAR(w.loading_bar().fill_amount(), 1.0f, 0.01f);
    // Three frames after the previous check, so the handover has to fall within that gap.
    w.at(6.05);
    EXPECT_FALSE(w.loading_panel->active_self());
    EXPECT_TRUE(w.story_component().enabled());
    EXPECT_TRUE(w.story_component().skipAvailable);

    const double pan_start = w.world.clock().time();
    w.at(pan_start + 10.9);
    EXPECT_TRUE(w.panel1->active_self());
    EXPECT_EQ(w.world.prefs().get_int("CutsceneSkipConsumed", 0), 0);
    w.at(pan_start + 11.05);
    EXPECT_FALSE(w.panel1->active_self());
    EXPECT_TRUE(w.panel2->active_self());
    EXPECT_EQ(w.camera->local_position(), (engine::Vec3{-10.13f, -0.09f, -10}));
    // The pan alone completes the story, whether or not the text is ever read.
    EXPECT_EQ(w.world.prefs().get_int("CutsceneSkipConsumed", 0), 1);
    EXPECT_FALSE(w.story_component().skipAvailable);
}

TEST(Story, CompletedStoryOffersNoSkipNextTime) {
    StoryWorld w({}, /*consumed=*/true);
    EXPECT_FALSE(w.story_component().skipAvailable);
}

}  // namespace
