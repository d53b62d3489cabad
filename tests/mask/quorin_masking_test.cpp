// QuorinMasking on the engine: set-up, rubbing through real pointer and touch input, uploads, coverage and
// completion, the level dispatch, terynaam.
#include <gtest/gtest.h>

#include <cmath>

#include "common/missing_lines.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "mask/mask_world.h"

namespace {

using game::DrawMode;
using game::QuorinMasking;
using mask_test::alpha_at;
using mask_test::MaskSpec;
using mask_test::MaskWorld;

// Counts by scanning the pixels, not by the canvas's running count, so it checks the image itself.
// The cast lets it be compared with plain ints.
int transparent(const QuorinMasking& m) { return static_cast<int>(game::count_transparent(m.pixels())); }
// Declared ahead of its definition in the coverage section because a set-up test already needs it.
void stamp_outside(QuorinMasking& m, int n);

// ---- set-up ----

TEST(MaskSetup, CanvasSizeFollowsTheClearingImageOrTheFixedSizeOrTheScreen) {
    struct Row {
        const char* name;
        bool image;
        bool override_res;
        int ow, oh;
        int w, h;
        const char* message;  // a line that must be logged ("" for none)
    };
    const Row rows[] = {
        {"image wins over the fixed size", true, true, 1000, 500, 256, 256,
         "overrideResolution is not used, when canvas texture is assigned to material, we need to use the texture size"},
        {"fixed size", false, true, 300, 200, 300, 200, ""},
        {"too wide is clamped", false, true, 5000, 768, 4096, 768,
         "overrideWidth or overrideWidth is invalid - clamping to 4 or 4096"},
        {"far too wide becomes 1, then 4", false, true, 9000, 768, 4, 768, "Invalid overrideWidth:9000"},
        {"negative height becomes 1, then 4", false, true, 64, -3, 64, 4, "Invalid overrideHeight:-3"},
        {"screen size", false, false, 0, 0, 1920, 1080, ""},
    };
    for (const Row& r : rows) {
        engine::LogCapture log;
        QuorinMasking* m = nullptr;
        MaskWorld mw([&](MaskWorld& w) {
            MaskSpec s;
            // MaskSpec brings a dirt image by default, and an image decides the canvas size. It
            // has to be dropped for the fixed and screen sizes to be reached.
            if (!r.image) s.image = nullptr;
            s.setup = [&](QuorinMasking& q) {
                q.overrideResolution = r.override_res;
                q.overrideWidth = r.ow;
                q.overrideHeight = r.oh;
            };
            m = &w.add_mask(s);
        });
        EXPECT_EQ(m->texWidth(), r.w) << r.name;
        EXPECT_EQ(m->texHeight(), r.h) << r.name;
        EXPECT_EQ(m->pixels().size(), std::size_t(r.w) * r.h * 4) << r.name;
        if (*r.message) {
            EXPECT_TRUE(log.contains(r.message)) << r.name;
        }
        // Only the 9000 row is held to this: its width is reported as invalid and replaced, and
        // the clamping message must not appear as well. The other rows are free to log it.
        EXPECT_FALSE(log.contains("overrideWidth or overrideWidth is invalid") && r.ow == 9000) << r.name;
    }
}

TEST(MaskSetup, WorkingTextureStartsAsTheClearingImageAndReplacesItOnTheMaterial) {
    // A quarter of the image is transparent, so the byte comparison below would notice alpha being
    // reset to a single value.
    auto image = mask_test::dirt(256, 256, 0.25f);
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.image = image;
        m = &w.add_mask(s);
    });
    auto* mr = m->object().get_component<engine::MeshRenderer>();
    EXPECT_EQ(mr->material().main_texture(), m->drawingTexture());
    // The working texture must be another object than the clearing image. Rubbing writes into the
    // working pixels, and if the two were one, the image that rebuilds and restores start from
    // would be rubbed away with them.
    EXPECT_NE(m->drawingTexture(), image);
    EXPECT_EQ(m->drawingTexture()->filter(), engine::FilterMode::Point);
    EXPECT_TRUE(std::equal(m->pixels().begin(), m->pixels().end(), image->pixels().begin()));
    EXPECT_TRUE(std::equal(m->clearPixels().begin(), m->clearPixels().end(), image->pixels().begin()));
    // The working image is the texture's own buffer: no second copy to upload from.
    EXPECT_EQ(m->pixels().data(), m->drawingTexture()->pixels().data());
}

// Both masks live in one world, so the test also shows that the two starting states are kept per
// mask.
TEST(MaskSetup, RestoreStyleStartsFullyTransparentAndNoImageStartsOpaqueWhite) {
    QuorinMasking *restore = nullptr, *blank = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec a;
        a.setup = [](QuorinMasking& q) { q.isInitialAlphaZero = true; };
        restore = &w.add_mask(a);
        MaskSpec b;
        b.name = "Blank";
        b.image = nullptr;
        b.setup = [](QuorinMasking& q) {
            q.overrideResolution = true;
            q.overrideWidth = 16;
            q.overrideHeight = 16;
        };
        blank = &w.add_mask(b);
    });
    EXPECT_EQ(transparent(*restore), 256 * 256);
    EXPECT_EQ(restore->pixels()[0], 120);  // colours kept
    EXPECT_EQ(transparent(*blank), 0);
    // Byte 5 is the green of the second pixel, so the white is not limited to the first pixel or
    // to alpha.
    EXPECT_EQ(blank->pixels()[5], 255);
}

// Every way into the canvas is tried on zero pixels: pointer strokes, direct stamps and both
// clears. None may index the empty buffer, and a real image given afterwards must still bring the
// mask to life.
TEST(MaskSetup, AnEmptyClearingImageGivesAnEmptyCanvasUntilARealImageArrives) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.image = std::make_shared<engine::Texture>(0, 0, "empty");
        m = &w.add_mask(s);
    });
    EXPECT_EQ(m->texWidth(), 0);
    EXPECT_TRUE(m->pixels().empty());
    mw.press(mw.texel(100, 100));
    mw.drag(mw.texel(140, 100));
    mw.release();
    // Thirty stamps are enough to set off a coverage scan, which here would divide nothing by
    // nothing.
    stamp_outside(*m, 30);
    m->ClearImage();
    m->ClearImageWithAlphaZero();
    EXPECT_FALSE(m->completed);  // nothing to measure: the coverage of no pixels is not a number
    m->SetCanvasImage(mask_test::dirt(8, 8));
    EXPECT_EQ(m->texWidth(), 8);
    m->DrawCircle(4, 4);
    EXPECT_EQ(alpha_at(*m, 4, 4), 0);
}

TEST(MaskSetup, AWellMadeMaskOnlyNotesJoinedStrokes) {
    engine::LogCapture log;
    MaskWorld mw([&](MaskWorld& w) { w.add_mask({}); });
    // This stops the test if the count is wrong, because the next line reads the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Info);
    EXPECT_TRUE(log.contains("connectBrushStokes is enabled"));
}

TEST(MaskSetup, LogsWhatTheSceneGotWrong) {
    engine::LogCapture log;
    missing_lines::Expected missing;
    MaskWorld mw(
        [&](MaskWorld& w) {
            MaskSpec s;
            s.collider = false;
            // Each value provokes one of the expected lines. The lines about the EventSystem and
            // the collider come from leaving those out of the world, and the one about joined
            // strokes from the quad with stroke joining left on.
            s.setup = [](QuorinMasking& q) {
                q.paintLayerMask = 0;
                q.getAreaSize = true;
                q.overrideResolution = true;
                q.resolutionScaler = 2;
            };
            w.add_mask(s);
        },
        {}, /*with_event_system=*/false);
    // Each message must come exactly once: a repeated warning fails the test just as a missing one
    // does.
    for (const char* line : {
             "GameObject EventSystem is missing from scene, will have problems with the UI",
             "paintLayerMask is set to 'nothing', assign same layer where the drawing canvas is",
             "getAreaSize is enabled, but both useThreshold or useMaskLayerOnly are not enabled, getAreaSize might not work",
             "Cannot use resolutionScaler with OverrideResolution, setting resolutionScaler to default (1)",
             "Custom mesh used, but connectBrushStokes is enabled, it can cause problems on the mesh borders wrapping",
             "MeshCollider is missing, won't be able to raycast to canvas object",
         })
        EXPECT_EQ(log.count(line), 1) << line;
    EXPECT_TRUE(missing.contains("EventSystem is missing"));
    EXPECT_TRUE(missing.contains("MeshCollider is missing"));
}

TEST(MaskSetup, BrushDerivedValuesAndTheLineIntervalThatOnlySetBrushSizeChanges) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        // The field is written directly, as scene data would be. Set-up builds the disc from it,
        // but the stamp interval is not derived from it.
        s.setup = [](QuorinMasking& q) { q.brushSize = 40; };
        m = &w.add_mask(s);
    });
    EXPECT_EQ(m->disc(), game::DiscShape::of_radius(40));
    EXPECT_EQ(m->brushSizeDiv4(), 6);  // set-up leaves the interval alone
    struct Row {
        int asked, size, interval;
    };
    // The size is held within 1 to 999 and the interval is the resulting size divided by 4 in
    // whole numbers: 1000 becomes 999 and then 249, -5 becomes 1 and then 0, and 3 gives 0 where 4
    // gives 1.
    for (const Row& r : {Row{40, 40, 10}, Row{1000, 999, 249}, Row{1, 1, 0}, Row{-5, 1, 0}, Row{3, 3, 0}, Row{4, 4, 1}}) {
        m->SetBrushSize(r.asked);
        EXPECT_EQ(m->brushSize, r.size) << r.asked;
        EXPECT_EQ(m->disc(), game::DiscShape::of_radius(r.size)) << r.asked;
        EXPECT_EQ(m->brushSizeDiv4(), r.interval) << r.asked;
    }
}

// ---- rubbing through the pointer ----

TEST(MaskPointer, PressPaintsADiscAndDragJoinsWithStampsEverySeventhPoint) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        // Setting the field leaves the interval at its starting 6, and that is where the stamp on
        // every seventh point comes from. SetBrushSize(4) would give an interval of 1 and a much
        // denser line.
        s.setup = [](QuorinMasking& q) { q.brushSize = 4; };
        m = &w.add_mask(s);
    });
    mw.press(mw.texel(100, 100));
    EXPECT_EQ(alpha_at(*m, 100, 100), 0);
    // The disc is not symmetric: on its centre row a radius of 4 reaches 4 texels to the left (96)
    // but only 3 to the right, so 104 stays covered.
    EXPECT_EQ(alpha_at(*m, 96, 100), 0);
    EXPECT_EQ(alpha_at(*m, 104, 100), 230);
    const int after_press = transparent(*m);
    // 20 points to the right: the disc at the end, and the line's 7th and 14th points (x = 106, 113).
    mw.drag(mw.texel(119, 100));
    EXPECT_EQ(alpha_at(*m, 119, 100), 0);
    // This and the next check both land on x = 109, the last cell of the stamp at 106 and the
    // first of the one at 113. The stamps just meet there, so the centre row has no gap.
    EXPECT_EQ(alpha_at(*m, 106 + 3, 100), 0);
    EXPECT_EQ(alpha_at(*m, 113 - 4, 100), 0);
    // Between the stamps of radius 4 at 106 and 113 nothing is left covered on the row, above it gaps remain.
    EXPECT_EQ(alpha_at(*m, 110, 103), 230);
    EXPECT_GT(transparent(*m), after_press);
}

TEST(MaskPointer, ANewPressIsNotJoinedToTheLastStroke) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.setup = [](QuorinMasking& q) { q.brushSize = 3; };
        m = &w.add_mask(s);
    });
    mw.press(mw.texel(20, 50));
    mw.release();
    mw.press(mw.texel(200, 50));
    mw.release();
    // The range stays clear of both discs, which reach at most 3 texels from x = 20 and x = 200. A
    // joining line would have left stamps inside it.
    for (int x = 30; x < 190; ++x) EXPECT_EQ(alpha_at(*m, x, 50), 230) << x;
}

// The same stroke is made twice, once with a detour off the mask and once without. The run without
// it proves that the line would have been joined, so the untouched row in the other run is due to
// the detour.
TEST(MaskPointer, AStrokeThatLeavesTheMaskIsNotJoinedAcrossTheGap) {
    for (bool leave : {false, true}) {
        QuorinMasking* m = nullptr;
        MaskWorld mw([&](MaskWorld& w) {
            MaskSpec s;
            s.setup = [](QuorinMasking& q) {
                q.brushSize = 3;
                q.SetBrushSize(3);  // interval 0: a joined line clears every cell it passes
            };
            m = &w.add_mask(s);
        });
        mw.press(mw.texel(20, 50));
        if (leave) mw.drag(mw.texel(20, 400));  // off the quad: the ray misses
        mw.drag(mw.texel(200, 50));
        mw.release();
        // Counts the cells that still have dirt for x from 30 to 189, which is 160 cells: all of
        // them after the detour, none when the stroke was joined.
        int covered_between = 0;
        for (int x = 30; x < 190; ++x) covered_between += alpha_at(*m, x, 50) != 0;
        if (leave)
            EXPECT_EQ(covered_between, 160);
        else
            EXPECT_EQ(covered_between, 0);
    }
}

TEST(MaskPointer, NothingIsPaintedOverUiOrWhileStopped) {
    for (bool over_ui : {true, false}) {
        QuorinMasking* m = nullptr;
        MaskWorld mw([&](MaskWorld& w) {
            m = &w.add_mask({});
            if (over_ui) {
                auto& canvas = w.world.create_object("Canvas");
                canvas.add_component<engine::Canvas>();
                auto& panel = w.world.create_object("Panel", &canvas);
                // Anchors from (0, 0) to (1, 1) stretch the panel over the whole canvas, so the
                // pointer is over UI wherever the stroke goes.
                panel.add_component<engine::RectTransform>().set_anchors({0, 0}, {1, 1});
                panel.add_component<engine::Image>();
            }
        });
        // The flag is static and MaskWorld's constructor clears it, so it can be set only once the
        // world is up. The destructor clears it again for the tests that follow.
        if (!over_ui) QuorinMasking::stopTouch = true;
        // Taken after set-up so that uploads made while building the mask do not count. An
        // unchanged number shows that a blocked stroke does not even send the texture again.
        const auto uploads = m->drawingTexture()->upload_count();
        mw.press(mw.texel(128, 128));
        mw.drag(mw.texel(150, 128));
        mw.release();
        EXPECT_EQ(transparent(*m), 0) << over_ui;
        EXPECT_EQ(m->drawingTexture()->upload_count(), uploads) << over_ui;
    }
}

TEST(MaskPointer, NothingIsPaintedWhileTheEventSystemHasASelection) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) { m = &w.add_mask({}); });
    mw.press(mw.texel(30, 30));
    const int after_press = transparent(*m);
    EXPECT_GT(after_press, 0);
    // The selected object is the level's root, which is no UI element: having any selection is
    // enough to stop the brush.
    mw.events->set_selected(&mw.level->object());
    mw.drag(mw.texel(200, 200));
    EXPECT_EQ(transparent(*m), after_press);
    mw.events->set_selected(nullptr);
    // The button has been down all along, so painting resumes within the same press as soon as the
    // selection is gone.
    mw.drag(mw.texel(200, 200));
    EXPECT_EQ(alpha_at(*m, 200, 200), 0);
}

TEST(MaskPointer, FollowsAnObjectInsteadOfThePointer) {
    QuorinMasking* m = nullptr;
    engine::GameObject* target = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        target = &w.world.create_object("Nozzle");
        // The centre of texel 28 lies at (28.5 - 128) / 100 = -0.995 units and that of texel 178
        // at (178.5 - 128) / 100 = 0.505.
        target->set_position({-0.995f, 0.505f, 0});  // texel (28, 178)
        MaskSpec s;
        s.setup = [&](QuorinMasking& q) {
            q.isFollowObject = true;
            q.objectToFollow = target->ref();
        };
        m = &w.add_mask(s);
    });
    // The pointer is pressed well away from the followed object, so the two places cannot be
    // confused: the press starts the painting and the object decides where it lands.
    mw.press(mw.texel(200, 20));
    EXPECT_EQ(alpha_at(*m, 28, 178), 0);
    EXPECT_EQ(alpha_at(*m, 200, 20), 230);
}

// ---- uploads ----

TEST(MaskUpload, EveryFrameThatPaintedOrAtMostEveryUpdateSpeedSeconds) {
    for (bool realtime : {true, false}) {
        QuorinMasking* m = nullptr;
        MaskWorld mw([&](MaskWorld& w) {
            MaskSpec s;
            s.setup = [&](QuorinMasking& q) {
                q.realTimeTexUpdate = realtime;
                q.textureUpdateSpeed = 0.1f;
            };
            m = &w.add_mask(s);
        });
        // Later counts are measured from here, which leaves out the uploads made during set-up.
        const auto start = m->drawingTexture()->upload_count();
        mw.press(mw.texel(10, 10));
        for (int i = 1; i <= 29; ++i) mw.drag(mw.texel(10 + i * 5, 10));  // 30 frames of rubbing, 0.5 s
        const auto rubbing = m->drawingTexture()->upload_count() - start;
        mw.release();
        mw.step(30);  // idle frames upload nothing more once the last change is out
        // Both earlier amounts are taken off, so this holds only what was sent on and after the
        // release.
        const auto idle = m->drawingTexture()->upload_count() - start - rubbing;
        if (realtime) {
            EXPECT_EQ(rubbing, 30u);
        } else {
            // Half a second at one upload per 0.1 s makes about 5. The margin of one either way
            // allows for where the timer stood when the rubbing began.
            EXPECT_GE(rubbing, 4u);
            EXPECT_LE(rubbing, 6u);
        }
        // With the timed setting the last paint may still be waiting when the finger lifts, so one
        // late upload is allowed. More than that would mean an unchanged texture is being sent.
        EXPECT_LE(idle, 1u);
        EXPECT_FALSE(m->textureNeedsUpdate);
    }
}

// ---- touches ----

TEST(MaskTouch, EachFingerKeepsItsOwnStroke) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.setup = [](QuorinMasking& q) {
            q.enableTouch = true;
            // 2 / 4 is 0 in whole numbers, so every point of a joined line is stamped and the rows
            // below can be checked without gaps.
            q.SetBrushSize(2);  // interval 0
        };
        m = &w.add_mask(s);
    });
    auto& in = mw.world.input();
    // The two fingers go down in the same frame, 160 rows apart. With a shared last point, one
    // finger's stroke would run to the other's place.
    in.begin_touch(3, mw.texel(20, 40));
    in.begin_touch(7, mw.texel(20, 200));
    mw.step();
    in.move_touch(3, mw.texel(120, 40));
    in.move_touch(7, mw.texel(120, 200));
    mw.step();
    for (int x = 20; x <= 120; ++x) {
        EXPECT_EQ(alpha_at(*m, x, 40), 0) << x;
        EXPECT_EQ(alpha_at(*m, x, 200), 0) << x;
    }
    // Nothing joins one finger's stroke to the other's.
    for (int y = 50; y < 190; ++y) EXPECT_EQ(alpha_at(*m, 20, y), 230) << y;
    // A finger lifting and another going down somewhere else starts a fresh stroke.
    in.end_touch(3, mw.texel(120, 40));
    // The lift needs a frame of its own before the same finger id goes down again, so that the
    // mask can see the stroke end.
    mw.step();
    in.begin_touch(3, mw.texel(230, 120));
    mw.step();
    // A line wrongly joined from (120, 40) to (230, 120) would pass its midpoint (175, 80), which
    // lies inside the scanned stretch of column 175.
    for (int y = 50; y < 110; ++y) EXPECT_EQ(alpha_at(*m, 175, y), 230) << y;
}

TEST(MaskTouch, AFingerWithoutAStrokeSlotPaintsNothing) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.setup = [](QuorinMasking& q) { q.enableTouch = true; };
        m = &w.add_mask(s);
    });
    // The touch is in the middle of the mask, with nothing over it, so only the id can keep it
    // from painting. Ids 3 and 7 do paint in the test above.
    mw.world.input().begin_touch(25, mw.texel(128, 128));
    mw.step();
    EXPECT_EQ(transparent(*m), 0);
}

// ---- coverage and completion ----

// Stamps outside the canvas change nothing but count toward the scan.
void stamp_outside(QuorinMasking& m, int n) {
    // The centre is so far out that even the radius of 200 used by some tests does not reach the
    // canvas, so the pixels stay as the test laid them out.
    for (int i = 0; i < n; ++i) m.DrawCircle(-1000, -1000);
}

TEST(MaskCoverage, ScansOnEveryThirtiethStampAndGivesMinusTwentyForFortyPercentClear) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        // Coverage runs from -100 for nothing clear to 100 for all clear: the transparent share
        // times 200, minus 100. A share of 0.4 gives 80 - 100 = -20, well short of the 80 needed
        // to complete.
        s.image = mask_test::dirt(100, 100, 0.4f);
        s.setup = [](QuorinMasking& q) { q.Complete = 80; };
        m = &w.add_mask(s);
    });
    std::vector<float> seen;
    m->OnPrecentageAlphaChange.add({&seen, "probe", [&](float p) { seen.push_back(p); }});
    stamp_outside(*m, 29);
    // The listener is told only when a scan runs, so 29 stamps leave it silent and TotalPainted at
    // its starting 0.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(m->TotalPainted, 0.0f);
    stamp_outside(*m, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], -20.0f);
    EXPECT_FLOAT_EQ(m->TotalPainted, -20.0f);
    mw.step();
    // The mask's own TotalPainted is right as soon as the stamp returns. The static total is read
    // only after a frame has passed.
    EXPECT_FLOAT_EQ(QuorinMasking::total_paint, -20.0f);
    // Sixty more stamps contain two more scans, which makes three reports in all. The count
    // towards a scan starts afresh after each one.
    stamp_outside(*m, 60);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(MaskCoverage, TheTwentyNinthStampNeverCompletesTheThirtiethDoes) {
    QuorinMasking* m = nullptr;
    MaskWorld mw(
        [&](MaskWorld& w) {
            MaskSpec s;
            s.image = mask_test::dirt(64, 64);
            s.setup = [](QuorinMasking& q) {
                q.Complete = 0;
                // From the centre of a 64 x 64 image the furthest corner is about 45 texels away,
                // so a radius of 200 covers all of it.
                q.SetBrushSize(200);  // one stamp clears everything
            };
            m = &w.add_mask(s);
        },
        {{true, "steps"}});
    mw.record_hooks();
    engine::LogCapture log;
    // The image is entirely clear after the first of these, far past the threshold. Only the
    // absence of a scan keeps the mask from completing.
    for (int i = 0; i < 29; ++i) m->DrawCircle(32, 32);
    EXPECT_FALSE(m->completed);
    EXPECT_TRUE(mw.hooks.calls.empty());
    m->DrawCircle(32, 32);
    EXPECT_TRUE(m->completed);
    EXPECT_TRUE(log.contains("part2"));
    // The hook already sees 1: the row's count is raised before its hook is called.
    EXPECT_EQ(mw.hooks.calls, std::vector<std::string>{"Stage0=1"});
    EXPECT_EQ(mw.level->value("steps"), 1);
}

TEST(MaskCoverage, EraseStyleWithThresholdZeroCompletesAtHalfCleared) {
    // With the threshold at 0, a share of 0.49 gives a coverage of -2 and falls short, while 0.5
    // gives exactly 0. Reaching the threshold is enough; it need not be passed.
    for (auto [share, done] : {std::pair{0.49f, false}, std::pair{0.5f, true}}) {
        QuorinMasking* m = nullptr;
        MaskWorld mw([&](MaskWorld& w) {
            MaskSpec s;
            s.image = mask_test::dirt(100, 100, share);
            m = &w.add_mask(s);
        });
        stamp_outside(*m, 30);
        EXPECT_EQ(m->completed, done) << share;
        if (done) {
            // Half of the pixels still had dirt when the scan ran, so it is completion itself that
            // clears the rest.
            EXPECT_EQ(transparent(*m), 100 * 100);  // finished: every alpha cleared
        }
    }
}

// In this style the canvas starts fully transparent, at coverage 100, and works downwards: it
// completes once the coverage has fallen to the threshold, here -50. The level has an active stage
// on each count, so its silence is not for want of a listener.
TEST(MaskCoverage, RestoreStyleCompletesFromAboveRestoresTheImageAndTellsNoLevel) {
    QuorinMasking* m = nullptr;
    auto image = mask_test::dirt(64, 64, 0.125f);
    MaskWorld mw(
        [&](MaskWorld& w) {
            MaskSpec s;
            s.image = image;
            s.setup = [](QuorinMasking& q) {
                q.isInitialAlphaZero = true;
                q.paintColor = {0, 0, 0, 255};
                q.Complete = -50;
                q.SetBrushSize(200);
            };
            m = &w.add_mask(s);
        },
        {true, {true, "steps"}});
    mw.record_hooks();
    engine::LogCapture log;
    // The 29 stamps outside go first so that the restoring stamp is the thirtieth and the scan
    // sees the image as it left it.
    stamp_outside(*m, 29);
    m->DrawCircle(32, 32);  // restores everything: 12.5 % transparent is coverage −75
    EXPECT_TRUE(m->completed);
    EXPECT_TRUE(log.contains("part1"));
    EXPECT_FLOAT_EQ(m->TotalPainted, -75.0f);
    EXPECT_TRUE(std::equal(m->pixels().begin(), m->pixels().end(), image->pixels().begin()));
    EXPECT_TRUE(mw.hooks.calls.empty());
    // Counts cannot cancel out here since completions only add to them, so a sum of 0 means that
    // neither was touched.
    EXPECT_EQ(mw.level->value("masks") + mw.level->value("steps"), 0);
}

TEST(MaskCoverage, FadedPixelsStillCountAsCovered) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.image = mask_test::dirt(20, 20);
        s.setup = [](QuorinMasking& q) {
            q.Complete = 50;
            // Alpha 1 is as faint as a pixel can be without being transparent. Only alpha 0 counts
            // as cleared.
            q.paintColor = {0, 0, 0, 1};
            q.SetBrushSize(100);
        };
        m = &w.add_mask(s);
    });
    std::vector<float> seen;
    m->OnPrecentageAlphaChange.add({&seen, "probe", [&](float p) { seen.push_back(p); }});
    for (int i = 0; i < 30; ++i) m->DrawCircle(10, 10);
    ASSERT_EQ(seen.size(), 1u);
    // Every pixel lies under the brush and has been faded, yet the coverage is -100, the value of
    // an untouched mask.
    EXPECT_FLOAT_EQ(seen[0], -100.0f);
}

TEST(MaskCoverage, ACompletedMaskKeepsReportingButNeverCompletesAgain) {
    QuorinMasking* m = nullptr;
    MaskWorld mw(
        [&](MaskWorld& w) {
            MaskSpec s;
            // A share of 0.625 gives 125 - 100 = 25, above the threshold of 0, so the first scan
            // completes the mask.
            s.image = mask_test::dirt(32, 32, 0.625f);
            m = &w.add_mask(s);
        },
        {{true, "steps"}});
    mw.record_hooks();
    stamp_outside(*m, 30);
    EXPECT_TRUE(m->completed);
    m->ClearImageWithImage();  // dirt back, 62.5 % clear again
    stamp_outside(*m, 30);
    // The scan still runs and reports 25, enough to complete a fresh mask. What stops a second
    // completion is that this one is already marked as completed.
    EXPECT_FLOAT_EQ(m->TotalPainted, 25.0f);
    EXPECT_EQ(mw.hooks.calls.size(), 1u);
    EXPECT_EQ(mw.level->value("steps"), 1);
}

// A scan may be started from inside the report of another scan. The list of listeners must survive
// being walked again while it is being walked, and each walk must pass on its own value.
TEST(MaskCoverage, AListenerThatRubsItsOwnMaskIntoTheNextScanLeavesEveryListenerIntact) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.image = mask_test::dirt(64, 64);
        s.setup = [](QuorinMasking& q) {
            // A threshold of 100 asks for a fully clear image, so neither scan completes the mask
            // and clears the pixels the checks below depend on.
            q.Complete = 100;
            q.SetBrushSize(2);  // interval 0: every point of a line is a stamp
        };
        m = &w.add_mask(s);
    });
    // The first report makes the first listener draw a line of 40 stamps, so the scan runs again inside it.
    int rubbed = 0;
    // The counter goes up before the line is drawn, so the nested report finds it at 1 and draws
    // nothing. Otherwise each line would set off the next.
    m->OnPrecentageAlphaChange.add({&rubbed, "rub", [&](float) {
                                        if (rubbed++ == 0) m->DrawLine(10, 32, 49, 32);
                                    }});
    // A listener that owns what it captures, as a bound component handler does.
    auto record = std::make_shared<std::vector<float>>();
    // The shared vector is both the listener's owner key and held by the closure, so a damaged or
    // freed closure would show up in what it records.
    m->OnPrecentageAlphaChange.add({record.get(), "record", [record](float p) { record->push_back(p); }});
    const std::vector<float>& seen = *record;
    stamp_outside(*m, 30);
    // One call comes from the outer scan and one from the scan inside the line.
    EXPECT_EQ(rubbed, 2);
    // The inner scan reports first; the outer one then goes on with its own value.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[0], -100.0f);
    // The outer value was worked out before the line was drawn, so it still describes the
    // untouched image even though it is delivered second.
    EXPECT_FLOAT_EQ(seen[1], -100.0f);
    EXPECT_EQ(alpha_at(*m, 30, 32), 0);
    // The line's 40 stamps used 30 for the inner scan and left 10 over. Together with these 30
    // that makes 40, enough for one more scan but not two.
    stamp_outside(*m, 30);
    EXPECT_EQ(rubbed, 3);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_GT(seen[2], seen[0]);  // the line's last ten stamps came after the inner scan
}

// The mask takes part in scanning only while its watcher is on. Turning the watcher off does not
// stop the brush, but the coverage is neither measured nor reported.
TEST(MaskCoverage, ADisabledTerynaamLeavesTheMaskPaintedButNeverComplete) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        // A share of 0.9 is a coverage of 80, so the mask would complete at the very first scan if
        // one ran.
        s.image = mask_test::dirt(32, 32, 0.9f);
        m = &w.add_mask(s);
    });
    auto* watcher = m->object().get_component<game::terynaam>();
    EXPECT_TRUE(m->IsSelected);  // set on the watcher's first frame
    watcher->set_enabled(false);
    m->DrawCircle(16, 16);
    // With the visible stamp before it this makes thirty, the number that would normally bring a
    // scan.
    stamp_outside(*m, 29);
    EXPECT_EQ(alpha_at(*m, 16, 16), 0);
    EXPECT_FALSE(m->completed);
    EXPECT_EQ(m->TotalPainted, 0.0f);
    watcher->set_enabled(true);
    stamp_outside(*m, 30);
    EXPECT_TRUE(m->completed);
}

// ---- completion reaches the level ----

TEST(MaskCompletion, RowsRunInTheLevelsOrderForEveryActiveStage) {
    // Stage0 and Stage1 count "masks", Stage2 "steps"; Stage3 takes no completed masks.
    struct Row {
        const char* name;
        // Entry i tells whether Stage<i> is showing when the mask completes. The rows themselves
        // stay the same in every case.
        std::vector<bool> active;
        // What the hooks recorded, as stage name and the value its count had at that moment.
        std::vector<std::string> calls;
        int masks, steps;
    };
    // In the last case Stage0 and Stage1 share "masks", so a single completed mask raises it
    // twice: Stage0 sees 1 and Stage1 sees 2. "steps" is separate and starts at its own 1.
    const Row rows[] = {
        {"the first only", {true, false, false, false}, {"Stage0=1"}, 1, 0},
        {"the last row only", {false, false, true, false}, {"Stage2=1"}, 0, 1},
        {"a stage with no row", {false, false, false, true}, {}, 0, 0},
        {"no stage", {false, false, false, false}, {}, 0, 0},
        {"every stage, in the level's order", {true, true, true, true}, {"Stage0=1", "Stage1=2", "Stage2=1"}, 2, 1},
    };
    for (const Row& r : rows) {
        QuorinMasking* m = nullptr;
        MaskWorld mw(
            [&](MaskWorld& w) {
                MaskSpec s;
                // The image is transparent from the start, so the first scan finds coverage 100
                // and completes the mask without any rubbing.
                s.image = mask_test::dirt(16, 16, 1.0f);
                m = &w.add_mask(s);
            },
            {r.active[0], r.active[1], {r.active[2], "steps"}, {r.active[3], "masks", false}});
        mw.record_hooks();
        stamp_outside(*m, 30);
        EXPECT_TRUE(m->completed) << r.name;
        EXPECT_EQ(transparent(*m), 256) << r.name;
        EXPECT_EQ(mw.hooks.calls, r.calls) << r.name;
        EXPECT_EQ(mw.level->value("masks"), r.masks) << r.name;
        EXPECT_EQ(mw.level->value("steps"), r.steps) << r.name;
    }
}

// Whether a stage takes part is asked row by row as the level goes down its list, and it depends
// on the whole chain of parents, not on the stage's own flag.
TEST(MaskCompletion, AStageUnderAnInactiveParentDoesNotCountAndAStageShownByAHookWaitsForTheNextMask) {
    QuorinMasking* m = nullptr;
    MaskWorld mw(
        [&](MaskWorld& w) {
            MaskSpec s;
            s.image = mask_test::dirt(16, 16, 1.0f);
            m = &w.add_mask(s);
        },
        {false, true, true});
    // Stage2 lies under a part of the level that is hidden.
    auto& hidden = mw.world.create_object("Hidden", &mw.level->object());
    // The level's rows refer to the stage object itself, not to its path, so moving it under
    // another parent leaves its row in place. Its own flag stays on; only the parent is hidden.
    mw.world.find_any("Level/Stage2")->set_parent(&hidden);
    hidden.set_active(false);
    // The recorder is put on every row first. The on_mask call below then replaces it for Stage1,
    // while Stage0 and Stage2 keep it and would betray a call made in error.
    mw.record_hooks();
    // Stage1's hook ends its stage: hides it and shows Stage0, whose row was already tested.
    mw.level->on_mask(mw.world.find_any("Level/Stage1"), [&] {
        mw.hooks.calls.push_back("stage1=" + std::to_string(mw.level->value("masks")));
        mw.world.find_any("Level/Stage1")->set_active(false);
        mw.world.find_any("Level/Stage0")->set_active(true);
    });
    stamp_outside(*m, 30);
    // A wrongly run Stage0 or Stage2 would add an entry of its own with a count of 2. One entry
    // also shows that the replaced recorder of Stage1 is gone.
    EXPECT_EQ(mw.hooks.calls, std::vector<std::string>{"stage1=1"});
    EXPECT_EQ(mw.level->value("masks"), 1);
}

// A level controller copy that takes its level's first mask row when its stage is shown.
int g_row_taker_calls = 0;
class RowTaker : public engine::Component {
public:
    // Binding happens when the object becomes active, which in the test below is while the row's
    // present hook is still running. The component must lie in a level with at least one mask row,
    // since at(0) throws on an empty list.
    void on_enable() override {
        game::LevelState* level = game::LevelState::of(object());
        level->on_mask(level->maskStages.at(0).stage.get(), [] { ++g_row_taker_calls; });
    }
};

// The running hook is replaced from within its own call. It reads its captures after that point,
// so the level has to keep the old callable alive until the call returns.
TEST(MaskCompletion, AHookWhoseStageHandsTheRowToAnotherControllerFinishesOnItsOwnState) {
    QuorinMasking *first = nullptr, *second = nullptr;
    MaskWorld mw(
        [&](MaskWorld& w) {
            MaskSpec a;
            a.image = mask_test::dirt(16, 16, 1.0f);
            first = &w.add_mask(a);
            // The second mask is a copy of the first one's spec and so shares its clearing image.
            // That is harmless because each mask works on a texture of its own.
            MaskSpec b = a;
            b.name = "Second";
            b.position = {3, 0, 0};
            second = &w.add_mask(b);
        },
        {{true, "steps"}});
    // The counter is a global and keeps its value between tests or repeats, so it is reset here.
    g_row_taker_calls = 0;
    auto& next = mw.world.create_object("NextStage", &mw.level->object());
    // The object is hidden before the component is added, so on_enable waits until the hook shows
    // the stage.
    next.set_active(false);
    next.add_component<RowTaker>();
    // The hook owns what it captures, as a level's bound operation does.
    auto calls = std::make_shared<std::vector<std::string>>();
    game::LevelState* level = mw.level;
    level->on_mask(level->stages.at(0).get(), [calls, level, stage = next.ref()] {
        if (stage) stage->set_active(true);  // its controller binds itself to the row
        calls->push_back("stage=" + std::to_string(level->value("steps")));
    });
    stamp_outside(*first, 30);
    // This entry is written after the row has changed hands, so it proves that the captured vector
    // and level were still usable.
    EXPECT_EQ(*calls, std::vector<std::string>{"stage=1"});
    // The new hook is bound too late for the mask being dispatched: one completion runs a row's
    // hook once, not the old and then the new.
    EXPECT_EQ(g_row_taker_calls, 0);
    // The next mask reaches the controller that took the row.
    stamp_outside(*second, 30);
    EXPECT_EQ(calls->size(), 1u);
    EXPECT_EQ(g_row_taker_calls, 1);
    // The count belongs to the row and not to its hook, so it carries on from 1 to 2 across the
    // change of controller.
    EXPECT_EQ(mw.level->value("steps"), 2);
}

// Two levels in one world: a completed mask counts and runs hooks only in the level it lies in, even while
// the other level's stage shows too; a mask in no level tells nobody and says so.
TEST(MaskCompletion, AMaskReportsOnlyToItsOwnLevel) {
    QuorinMasking *mine = nullptr, *stray = nullptr;
    game::LevelState* other = nullptr;
    MaskWorld mw(
        [&](MaskWorld& w) {
            MaskSpec s;
            s.image = mask_test::dirt(16, 16, 1.0f);
            mine = &w.add_mask(s);
            auto& root = w.world.create_object("Other");
            other = &root.add_component<game::LevelState>();
            auto& stage = w.world.create_object("Stage0", &root);
            // MaskWorld fills in only its own level, so the second one gets its stage list and
            // mask row by hand. Its stage is active and uses the same count name, which makes a
            // leak between levels visible.
            other->stages = {stage.ref()};
            other->maskStages = {{stage.ref(), "masks"}};
            s.name = "Stray";
            s.position = {3, 0, 0};
            s.parent = nullptr;
            stray = &w.add_mask(s);
            // A null parent in the spec means the test level's root, so the mask has to be
            // detached afterwards to lie in no level.
            stray->object().set_parent(nullptr);
        },
        {true});
    mw.record_hooks();
    int other_calls = 0;
    other->on_mask(other->stages[0].get(), [&] { ++other_calls; });
    stamp_outside(*mine, 30);
    EXPECT_EQ(mw.hooks.calls, std::vector<std::string>{"Stage0=1"});
    EXPECT_EQ(other->value("masks"), 0);
    EXPECT_EQ(other_calls, 0);

    // The capture starts only now, so the line looked for below must come from the stray mask and
    // not from the first one.
    engine::LogCapture log;
    stamp_outside(*stray, 30);
    EXPECT_TRUE(stray->completed);
    EXPECT_TRUE(log.contains("completed outside any level"));
    // Still the 1 from the first mask: the stray one completes for itself but raises no count
    // anywhere.
    EXPECT_EQ(mw.level->value("masks"), 1);
    EXPECT_EQ(other->value("masks"), 0);
}

// ---- two masks, one ray ----

TEST(MaskRay, TwoMasksUnderOneRayBothPaintAtTheNearestHit) {
    QuorinMasking *front = nullptr, *back = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec a;
        a.name = "Front";
        a.setup = [](QuorinMasking& q) { q.brushSize = 3; };
        front = &w.add_mask(a);
        MaskSpec b;
        b.name = "Back";
        // One unit is 100 px, so the pointer over the front quad's texel 150 is over texel 50 of
        // the back quad.
        b.position = {1.0f, 0.0f, 1.0f};  // further from the camera, shifted 100 texels right
        b.setup = [](QuorinMasking& q) { q.brushSize = 3; };
        back = &w.add_mask(b);
    });
    mw.press(mw.texel(150, 60));
    mw.release();
    // Both images are cleared at the front quad's texel, each in its own buffer.
    EXPECT_EQ(alpha_at(*front, 150, 60), 0);
    // The back mask paints at the texel of the nearest hit, the front quad's, and not at the place
    // where the ray would meet its own quad.
    EXPECT_EQ(alpha_at(*back, 150, 60), 0);
    EXPECT_EQ(alpha_at(*back, 50, 60), 230);  // where the back quad itself lies under the pointer
    EXPECT_NE(front->pixels().data(), back->pixels().data());
}

TEST(MaskRay, LayersOutsideThePaintMaskAreNotHit) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        // add_mask always lets the mask paint on kPaintLayer, which is 8, so an object on layer 3
        // is left out by the ray's layer filter although its collider lies right under the
        // pointer.
        s.layer = 3;
        m = &w.add_mask(s);
    });
    mw.press(mw.texel(128, 128));
    EXPECT_EQ(transparent(*m), 0);
}

// ---- line mode ----

TEST(MaskLineMode, DragShowsTheMarkersAndReleaseDrawsALineAQuarterRadiusPastBothEnds) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        auto& marker = w.world.create_object("Marker");
        marker.add_component<engine::SpriteRenderer>();
        MaskSpec s;
        s.setup = [&](QuorinMasking& q) {
            q.drawMode = DrawMode::ShapeLines;
            // The one object given here serves for the marker at each end of the line being
            // dragged.
            q.previewLineCircle = marker.ref();
            q.brushSize = 8;
            q.SetBrushSize(8);  // interval 2
            q.paintColor = {0, 0, 0, 0};
        };
        m = &w.add_mask(s);
    });
    // The marker is dereferenced throughout the test, so a missing one has to end it here.
    ASSERT_NE(m->lineStartMarker(), nullptr);
    // With no line in progress the markers are parked far outside any view instead of being
    // switched off.
    EXPECT_EQ(m->lineStartMarker()->position(), engine::Vec3(99999, 99999, 99999));
    mw.press(mw.texel(60, 100));
    EXPECT_TRUE(m->haveStartedLine());
    EXPECT_EQ(transparent(*m), 0);  // the preview paints nothing
    mw.drag(mw.texel(160, 100));
    // The quad is 2.56 units wide and centred on 0, so texel 160 lies at 2.56 x (160 / 256 - 0.5)
    // = 0.32.
    EXPECT_NEAR(m->lineEndMarker()->position().x, 2 * 1.28f * (160.0f / 256 - 0.5f), 1e-4);
    mw.release();
    EXPECT_FALSE(m->haveStartedLine());
    EXPECT_EQ(m->lineStartMarker()->position(), engine::Vec3(99999, 99999, 99999));
    // The line runs a quarter radius past both clicked points, stamped every third point.
    EXPECT_EQ(alpha_at(*m, 58, 100), 0);
    // A quarter of the radius 8 is 2, which takes the line's ends from 60 and 160 out to 58 and
    // 162.
    EXPECT_EQ(alpha_at(*m, 162, 100), 0);
    EXPECT_EQ(alpha_at(*m, 110, 100), 0);
    // This is 20 rows above the line, beyond the radius of 8, so the line has not spread into the
    // dirt around it.
    EXPECT_EQ(alpha_at(*m, 110, 120), 230);
}

// ---- stamps through the component ----

TEST(MaskStamps, BrushImageComesFromTheSceneAtSetUp) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        auto brush = std::make_shared<engine::Texture>(8, 8, "brush");
        brush->fill({255, 255, 255, 255});
        MaskSpec s;
        s.image = mask_test::dirt(64, 64);
        // The brush is captured by shared pointer because the setup function runs after this
        // block's own copy could have been moved on. It is listed before set-up runs, which is
        // when the brush image is read.
        s.setup = [brush](QuorinMasking& q) {
            q.drawMode = DrawMode::CustomBrush;
            q.customBrushes = {brush};
            q.brushAlphaStrength = 1.0f;
        };
        m = &w.add_mask(s);
    });
    m->DrawCustomBrush(0, 0);
    EXPECT_EQ(alpha_at(*m, 0, 0), 230);  // row 0 is never reached
    EXPECT_EQ(alpha_at(*m, 0, 1), 0);
    // The 8 x 8 stamp covers columns 0 to 7 but rows 1 to 8, so this is its far corner, and column
    // 8 in the next check is the first one outside.
    EXPECT_EQ(alpha_at(*m, 7, 8), 0);
    EXPECT_EQ(alpha_at(*m, 8, 1), 230);
}

TEST(MaskStamps, EraseWithImageBringsBackAllFourBytesWithoutACheck) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) {
        MaskSpec s;
        s.image = mask_test::dirt(64, 64);
        m = &w.add_mask(s);
    });
    m->paintColor = {1, 2, 3, 4};
    m->DrawPoint(10, 10);
    // Four bytes per pixel and 64 pixels per row put the red of texel (10, 10) at (10 x 64 + 10) x
    // 4 = 2600.
    EXPECT_EQ(m->pixels()[(10 * 64 + 10) * 4], 1);
    const int before = m->checkAlphaValue();
    m->EraseWithImage(10, 10);
    EXPECT_EQ(m->pixels()[(10 * 64 + 10) * 4], 120);
    EXPECT_EQ(alpha_at(*m, 10, 10), 230);
    // Erasing does not move the count towards the next scan, so however much is brought back this
    // way, it never sets off a coverage check by itself.
    EXPECT_EQ(m->checkAlphaValue(), before);
}

TEST(MaskStamps, CanvasAsTextureAndSetCanvasImage) {
    QuorinMasking* m = nullptr;
    MaskWorld mw([&](MaskWorld& w) { m = &w.add_mask({}); });
    m->DrawCircle(128, 128);
    auto copy = m->GetCanvasAsTexture();
    ASSERT_EQ(copy->width(), 256);
    // All bytes are compared, including the disc just cleared, so the copy is of the rubbed state
    // and not of the clearing image.
    EXPECT_EQ(copy->pixels(), std::vector<std::uint8_t>(m->pixels().begin(), m->pixels().end()));
    auto next = mask_test::dirt(32, 16, 0.5f);
    m->SetCanvasImage(next);
    EXPECT_EQ(m->texWidth(), 32);
    EXPECT_EQ(m->texHeight(), 16);
    // Half of 32 x 16 pixels is 256. The new image replaces both the size and the contents, so
    // nothing of the disc rubbed before is left.
    EXPECT_EQ(transparent(*m), 256);
    // A later rebuild starts from the same clearing image, not from the rubbed working image.
    m->DrawCircle(16, 12);
    m->InitializeEverything();
    EXPECT_EQ(m->texWidth(), 32);
    // The stamp above cleared more pixels, so getting 256 again means the rebuild went back to the
    // image given to SetCanvasImage.
    EXPECT_EQ(transparent(*m), 256);
}

}  // namespace
