// The pixel core of the mask, without the engine: stamp shapes, joining lines, brush clamps, coverage.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "game/mask/mask_canvas.h"

namespace {

using game::BrushImage;
using game::DiscShape;
using game::MaskCanvas;

// A canvas over its own buffer, every pixel opaque grey.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> buf;
    // c works in place on buf's storage: the tests stamp through c and read the result back from
    // buf. The two must stay together, and buf must not be resized once attached.
    MaskCanvas c;
    Canvas(int width, int height, std::uint8_t alpha = 255) : w(width), h(height), buf(std::size_t(width) * height * 4) {
        for (std::size_t i = 0; i < buf.size(); i += 4) {
            buf[i] = 10;
            buf[i + 1] = 20;
            buf[i + 2] = 30;
            buf[i + 3] = alpha;
        }
        c.attach(buf, w, h);
    }
    std::uint8_t alpha(int x, int y) const { return buf[(std::size_t(y) * w + x) * 4 + 3]; }
    // Writes buf behind the canvas's back, so the kept transparent count goes stale until
    // recount() attaches the buffer again.
    void set_alpha(int x, int y, std::uint8_t a) { buf[(std::size_t(y) * w + x) * 4 + 3] = a; }
    void recount() { c.attach(buf, w, h); }
};

TEST(DiscStamp, CoversMinusRToRMinusOneWithinTheCircle) {
    Canvas cv(100, 100);
    cv.c.stamp_disc(50, 50, DiscShape::of_radius(24), 0);
    struct Cell {
        int dx, dy;
        bool painted;
    };
    // With r² = 576, (16, 17) is in at 256 + 289 = 545 and (17, 17) is out at 578; (-23, -6) is in
    // at 565 and (-23, -7) out at 578. (24, 0) lies exactly on the circle, yet stays unpainted
    // because the square's offsets stop at 23.
    const Cell cells[] = {
        {-24, 0, true},  {24, 0, false},  {0, -24, true},  {0, 24, false},  {23, 0, true},
        {0, 23, true},   {16, 17, true},  {-17, -16, true}, {17, 17, false}, {-24, -1, false},
        {-24, 1, false}, {0, 0, true},    {-23, -6, true},  {-23, -7, false},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(cv.alpha(50 + cell.dx, 50 + cell.dy) == 0, cell.painted) << cell.dx << "," << cell.dy;
    // And nothing else: exactly the cells of the square with dx² + dy² ≤ r².
    int expected = 0;
    for (int dy = -24; dy < 24; ++dy)
        for (int dx = -24; dx < 24; ++dx) expected += dx * dx + dy * dy <= 576;
    // The kept count is compared with the expected number and also with a fresh scan, so a wrong
    // stamp and a wrong tally show up separately.
    EXPECT_EQ(cv.c.transparent_count(), expected);
    EXPECT_EQ(cv.c.full_scan_transparent(), expected);
}

TEST(DiscStamp, ColourBytesStayAsTheyAre) {
    Canvas cv(40, 40);
    cv.c.stamp_disc(20, 20, DiscShape::of_radius(5), 7);
    EXPECT_EQ(cv.alpha(20, 20), 7);
    EXPECT_EQ(cv.buf[(20 * 40 + 20) * 4 + 0], 10);
    EXPECT_EQ(cv.buf[(20 * 40 + 20) * 4 + 1], 20);
    EXPECT_EQ(cv.buf[(20 * 40 + 20) * 4 + 2], 30);
}

TEST(DiscStamp, AtTheOriginPaintsTheQuarterInsideAndOutsidePaintsNothing) {
    Canvas cv(64, 64);
    // Only offsets 0 to 23 land on the canvas here, on both axes; the negative ones must be
    // dropped, not wrapped into the previous row or the far edge.
    cv.c.stamp_disc(0, 0, DiscShape::of_radius(24), 0);
    int quarter = 0;
    for (int dy = 0; dy < 24; ++dy)
        for (int dx = 0; dx < 24; ++dx) quarter += dx * dx + dy * dy <= 576;
    EXPECT_EQ(cv.c.transparent_count(), quarter);
    EXPECT_EQ(cv.alpha(23, 0), 0);
    EXPECT_EQ(cv.alpha(24, 0), 255);

    Canvas out(64, 64);
    const std::vector<std::uint8_t> before = out.buf;
    // At x = 64 + 24 the leftmost cell is 88 - 24 = 64, the first column past the canvas. At x =
    // -25 the rightmost cell is -25 + 23 = -2. The remaining centres are far off, where cutting
    // the square to the canvas must leave an empty range.
    for (auto [x, y] : {std::pair{-25, 10}, {10, -25}, {64 + 24, 10}, {10, 64 + 24}, {-1000, -1000}, {1 << 20, 5}})
        out.c.stamp_disc(x, y, DiscShape::of_radius(24), 0);
    EXPECT_EQ(out.buf, before);
    EXPECT_EQ(out.c.transparent_count(), 0);
}

// The row-span stamp must paint exactly the cells of the plain loop over the square, everywhere, for every
// radius, in both styles, and keep the same transparent count.
TEST(DiscStamp, RowSpansPaintExactlyThePerCellLoop) {
    std::mt19937 rng(7);
    const int w = 97, h = 61;
    std::vector<std::uint8_t> clear(std::size_t(w) * h * 4);
    // At least a third of the clearing bytes are 0, so restoring with paint 255 also meets pixels
    // that must end up transparent.
    for (auto& b : clear) b = static_cast<std::uint8_t>(rng() % 3 == 0 ? 0 : rng() % 256);
    for (int r : {1, 2, 3, 5, 7, 12, 24, 31, 40, 64}) {
        for (std::uint8_t paint : {std::uint8_t(0), std::uint8_t(9), std::uint8_t(255)}) {
            Canvas fast(w, h), slow(w, h);
            // About a quarter of the pixels start transparent, so a stamp can move the count both
            // up and down. Both canvases get the same bytes.
            for (std::size_t i = 3; i < fast.buf.size(); i += 4) fast.buf[i] = slow.buf[i] = rng() % 4 ? 200 : 0;
            // The alphas above were written straight into buf; without this the counts would still
            // be those of the opaque fill from the constructor.
            fast.recount();
            slow.recount();
            fast.c.set_clear_image(clear);
            slow.c.set_clear_image(clear);
            for (int n = 0; n < 40; ++n) {
                // Centres run from -r - 1 to w + r (for r = 1 and w = 97, from -2 to 98), and
                // likewise down the rows, so discs are cut at each edge and some miss the canvas
                // entirely.
                const int x = int(rng() % (w + 2 * r + 2)) - r - 1, y = int(rng() % (h + 2 * r + 2)) - r - 1;
                fast.c.stamp_disc(x, y, DiscShape::of_radius(r), paint);
                slow.c.stamp_disc_per_cell(x, y, DiscShape::of_radius(r), paint);
                // The stamps pile up on the same two canvases, so the whole buffers are compared
                // after each one and the test stops at the first stamp that differs.
                ASSERT_EQ(fast.buf, slow.buf) << "r=" << r << " paint=" << int(paint) << " at " << x << "," << y;
            }
            EXPECT_EQ(fast.c.transparent_count(), slow.c.transparent_count());
            EXPECT_EQ(fast.c.transparent_count(), fast.c.full_scan_transparent());
        }
    }
}

TEST(DiscStamp, AShapeWhoseValuesDisagreeStampsWhatTheValuesSay) {
    // A mask whose radius was changed without recomputing the rest keeps the old square's cell count:
    // the freshly created values (96 cells of 48 per row) visit only the two bottom rows.
    Canvas cv(100, 100);
    // The values are the radius, the side of the square, the squared radius and the cell count. 96
    // cells at 48 per row make two rows, y = 26 and y = 27, so y = 28 keeps its alpha although it
    // is well inside the circle.
    const DiscShape stale{24, 48, 576, 96};
    cv.c.stamp_disc(50, 50, stale, 0);
    Canvas ref(100, 100);
    ref.c.stamp_disc_per_cell(50, 50, stale, 0);
    EXPECT_EQ(cv.buf, ref.buf);
    EXPECT_EQ(cv.alpha(50, 50 - 24), 0);
    EXPECT_EQ(cv.alpha(50, 50 - 23), 0);
    EXPECT_EQ(cv.alpha(50, 50 - 22), 255);
}

TEST(DiscStamp, ARadiusSetFarPastAnyBrushPaintsNothingAndDoesNotOverflow) {
    // A level that writes a huge radius without SetBrushSize keeps set-up's square of 48 x 48 cells, all of
    // them now far from the centre.
    for (int r : {23171, 2000000, 2147483647}) {
        Canvas cv(50, 50);
        const DiscShape stale{r, 48, 576, 2304};
        cv.c.stamp_disc(25, 25, stale, 0);
        cv.c.erase_with_image(25, 25, stale);
        EXPECT_EQ(cv.c.transparent_count(), 0) << r;
        EXPECT_EQ(cv.c.full_scan_transparent(), 0) << r;
    }
}

TEST(DiscStamp, RestoreStyleBringsBackTheClearingAlphaOnly) {
    Canvas cv(40, 40);
    std::vector<std::uint8_t> clear = cv.buf;
    // A transparent hole in the clearing image stays transparent when restored.
    clear[(20 * 40 + 20) * 4 + 3] = 0;
    clear[(20 * 40 + 21) * 4 + 3] = 90;
    cv.c.set_clear_image(clear);
    // With every alpha at 0 first, whatever is visible after the stamp can only have come from the
    // clearing image.
    cv.c.zero_alpha();
    EXPECT_EQ(cv.c.transparent_count(), 1600);
    // Paint 255 selects the restoring style: each cell takes the clearing image's alpha at its own
    // place, which gives 0, 90 and 255 on three neighbours instead of 255 throughout.
    cv.c.stamp_disc(20, 20, DiscShape::of_radius(4), 255);
    EXPECT_EQ(cv.alpha(20, 20), 0);
    EXPECT_EQ(cv.alpha(21, 20), 90);
    EXPECT_EQ(cv.alpha(22, 20), 255);
    EXPECT_EQ(cv.alpha(25, 20), 0);  // outside the disc
    EXPECT_EQ(cv.c.transparent_count(), cv.c.full_scan_transparent());
}

TEST(DiscStamp, RestoreWithoutAClearingImageRestoresTheOpaqueFill) {
    Canvas cv(20, 20, 0);
    cv.c.stamp_disc(10, 10, DiscShape::of_radius(3), 255);
    EXPECT_EQ(cv.alpha(10, 10), 255);
    Canvas er(20, 20, 0);
    er.c.erase_with_image(10, 10, DiscShape::of_radius(3));
    EXPECT_EQ(er.alpha(10, 10), 255);
    // Erasing writes colour as well as alpha: this red byte was 10 from the constructor and is now
    // 255, whereas stamp_disc touches alpha alone.
    EXPECT_EQ(er.buf[(10 * 20 + 10) * 4], 255);
}

// ---- joining lines ----

std::vector<std::pair<int, int>> stamped(int x0, int y0, int x1, int y1, int interval) {
    std::vector<std::pair<int, int>> out;
    // Keeps the points in the order they are visited, which the tests below rely on for the first
    // point, the last point and the neighbours.
    game::walk_line(x0, y0, x1, y1, interval, [&](int x, int y) { out.emplace_back(x, y); });
    return out;
}

TEST(JoiningLine, StampsEveryIntervalPlusOnePointCountingTheStart) {
    using Pts = std::vector<std::pair<int, int>>;
    struct Row {
        int x0, y0, x1, y1, interval;
        Pts expected;
    };
    // An interval of 6 stamps each 7th point. From x = 0 to 19 that is x = 6 and x = 13; the next
    // would be x = 20, past the end. Coincident ends give a single point, which never reaches the
    // count of 7.
    const Row rows[] = {
        {0, 0, 19, 0, 6, Pts{{6, 0}, {13, 0}}},           // 20 points: the 7th and the 14th
        {5, 30, 5, 11, 6, Pts{{5, 24}, {5, 17}}},         // downward, same rule
        {3, 3, 3, 3, 6, Pts{}},                           // coincident ends: nothing
        {3, 3, 3, 3, 0, Pts{{3, 3}}},                     // interval 0: every point, the start too
        {0, 0, 2, 0, 0, Pts{{0, 0}, {1, 0}, {2, 0}}},     // ... and the end
        {0, 0, 6, 0, 6, Pts{{6, 0}}},                     // the end only when it falls on the count
        {0, 0, 1, 1, 0, Pts{{0, 0}, {1, 0}, {1, 1}}},     // a diagonal moves one axis per step
    };
    for (const Row& r : rows) EXPECT_EQ(stamped(r.x0, r.y0, r.x1, r.y1, r.interval), r.expected) << r.x0 << "," << r.y0;
}

TEST(JoiningLine, IsAFourConnectedPathThatEndsAtTheEnd) {
    std::mt19937 rng(3);
    for (int n = 0; n < 300; ++n) {
        const int x0 = int(rng() % 200) - 100, y0 = int(rng() % 200) - 100;
        const int x1 = int(rng() % 200) - 100, y1 = int(rng() % 200) - 100;
        const auto pts = stamped(x0, y0, x1, y1, 0);
        // Must be fatal, since front() and back() on an empty vector are undefined.
        ASSERT_FALSE(pts.empty());
        EXPECT_EQ(pts.front(), std::pair(x0, y0));
        EXPECT_EQ(pts.back(), std::pair(x1, y1));
        // Together with the fixed ends and the unit steps below, this length rules out any detour:
        // from (0, 0) to (1, 1) a path has exactly 3 points.
        EXPECT_EQ(int(pts.size()), std::abs(x1 - x0) + std::abs(y1 - y0) + 1);
        for (std::size_t i = 1; i < pts.size(); ++i)
            EXPECT_EQ(std::abs(pts[i].first - pts[i - 1].first) + std::abs(pts[i].second - pts[i - 1].second), 1);
    }
}

// ---- brush image ----

BrushImage solid_brush(int w, int h, std::uint8_t a) {
    BrushImage b{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255)};
    for (std::size_t i = 3; i < b.rgba.size(); i += 4) b.rgba[i] = a;
    return b;
}

// Columns and rows the stamp changed, as a box.
struct Box {
    // The starting corners are inverted, so the first changed pixel replaces all four and an
    // untouched canvas returns a value equal to Box{}, which the lock test compares against.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool operator==(const Box&) const = default;
};
// Counts any alpha other than 255 as changed, so it only makes sense for a canvas that started
// fully opaque.
Box changed(const Canvas& cv) {
    Box b;
    for (int y = 0; y < cv.h; ++y)
        for (int x = 0; x < cv.w; ++x)
            if (cv.alpha(x, y) != 255) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST(BrushStamp, CornerIsClampedInsideTheCanvasWithRowOneAtTheBottom) {
    struct Row {
        int px, py;
        Box expected;
    };
    // The corner is the point minus half the brush, then clamped: 30 - 4 = 26 and 20 - 4 = 16 need
    // no clamp, while 63 - 4 = 59 is pulled back to 64 - 8 = 56. Columns may start at 0 but rows
    // only at 1.
    const Row rows[] = {
        {0, 0, {0, 1, 7, 8}},          // origin: column 0, row 1
        {4, 4, {0, 1, 7, 8}},          // start row 0 becomes 1 as well
        {5, 5, {1, 1, 8, 8}},
        {63, 63, {56, 56, 63, 63}},    // far corner: ends at the last column and row
        {-500, 500, {0, 56, 7, 63}},
        {30, 20, {26, 16, 33, 23}},
    };
    for (const Row& r : rows) {
        Canvas cv(64, 64);
        cv.c.stamp_brush(r.px, r.py, solid_brush(8, 8, 255), 1.0f, 0);
        EXPECT_EQ(changed(cv), r.expected) << r.px << "," << r.py;
    }
}

TEST(BrushStamp, BrushLargerThanTheCanvasStaysInsideIt) {
    Canvas cv(16, 16);
    // No corner can fit 20 cells into 16, so the stamp itself has to be cut at the last column and
    // row. Rows 1 to 15 across 16 columns give 240 pixels.
    cv.c.stamp_brush(3, 3, solid_brush(20, 20, 255), 1.0f, 0);
    EXPECT_EQ(cv.c.transparent_count(), 16 * 15);  // everything but row 0
    EXPECT_EQ(cv.c.transparent_count(), cv.c.full_scan_transparent());
}

TEST(BrushStamp, BlendsTowardThePaintAlphaAndTruncates) {
    struct Row {
        std::uint8_t start, brush, paint;
        float strength;
        std::uint8_t expected;
    };
    // A full brush cell at strength 0.01 moves alpha 2.55 % of the way to the paint. From 1 toward
    // 0 that is 0.97, truncated to 0; from 254 toward 255 it is 254.03, truncated back to 254, so
    // repeating the stamp never gets further.
    const Row rows[] = {
        {255, 255, 0, 0.01f, 248},    // 255 − 2.55 % of 255 = 248.49…
        {1, 255, 0, 0.01f, 0},        // a falling alpha drops by at least one
        {0, 255, 100, 0.01f, 2},      // 0 + 2.55
        {254, 255, 255, 0.01f, 254},  // a rising alpha stalls below one step
        {200, 0, 0, 1.0f, 200},       // transparent brush cells are skipped
        {0, 255, 255, 50.0f, 255},    // an overshooting strength is held at the byte range
    };
    for (const Row& r : rows) {
        Canvas cv(16, 16, r.start);
        cv.c.stamp_brush(8, 8, solid_brush(2, 2, r.brush), r.strength, r.paint);
        // A 2 x 2 brush at (8, 8) has its corner at 8 - 1 = 7, so this is its first cell.
        EXPECT_EQ(cv.alpha(7, 7), r.expected) << int(r.start) << "→" << int(r.paint);
        EXPECT_EQ(cv.c.transparent_count(), cv.c.full_scan_transparent());
    }
}

TEST(BrushStamp, LockMaskThatNothingWroteBlocksEveryCell) {
    Canvas cv(16, 16);
    const std::vector<std::uint8_t> lock(cv.buf.size(), 0);
    cv.c.stamp_brush(8, 8, solid_brush(4, 4, 255), 1.0f, 0, lock);
    EXPECT_EQ(changed(cv), Box{});
    std::vector<std::uint8_t> open = lock;
    // A single non-zero byte, the first of pixel (7, 7), opens that pixel. The 4 x 4 brush covers
    // 6 to 9 on both axes, so exactly one of its 16 cells gets through.
    open[(7 * 16 + 7) * 4] = 1;
    cv.c.stamp_brush(8, 8, solid_brush(4, 4, 255), 1.0f, 0, open);
    EXPECT_EQ(changed(cv), (Box{7, 7, 7, 7}));
}

// ---- coverage ----

TEST(Coverage, FollowsTheSignedShareOfFullyTransparentPixels) {
    struct Row {
        int transparent_of_100;
        float expected;
    };
    // The value is the transparent share minus the covered share in percent: 40 of 100 gives 40 -
    // 60 = -20, and half and half gives 0.
    for (const Row& r : {Row{0, -100.0f}, Row{40, -20.0f}, Row{50, 0.0f}, Row{90, 80.0f}, Row{100, 100.0f}}) {
        Canvas cv(10, 10);
        for (int i = 0; i < r.transparent_of_100; ++i) cv.set_alpha(i % 10, i / 10, 0);
        cv.recount();
        EXPECT_FLOAT_EQ(cv.c.coverage(), r.expected) << r.transparent_of_100;
    }
    // Alpha 1 is covered.
    Canvas faint(10, 10, 1);
    EXPECT_FLOAT_EQ(faint.c.coverage(), -100.0f);
    // No pixels: not a number, so no threshold is ever met.
    EXPECT_TRUE(std::isnan(game::coverage_value(0, 0)));
}

TEST(Coverage, ScanCountsEveryPixelWhateverTheLength) {
    std::mt19937 rng(11);
    // The lengths fall on both sides of multiples of four, and 1027 leaves three pixels over, so a
    // scan that works in blocks must also count its tail. Length 0 must give 0.
    for (std::size_t pixels : {0u, 1u, 3u, 4u, 5u, 17u, 1024u, 1027u}) {
        std::vector<std::uint8_t> buf(pixels * 4);
        std::int64_t zeros = 0;
        for (std::size_t i = 0; i < pixels; ++i) {
            // Colour bytes are random and sometimes 0, so a scan that looked at the wrong byte
            // would miscount.
            buf[i * 4] = buf[i * 4 + 1] = buf[i * 4 + 2] = std::uint8_t(rng());
            const std::uint8_t a = rng() % 2 ? 0 : std::uint8_t(1 + rng() % 255);
            buf[i * 4 + 3] = a;
            zeros += a == 0;
        }
        EXPECT_EQ(game::count_transparent(buf), zeros) << pixels;
        EXPECT_EQ(game::count_transparent_portable(buf), zeros) << pixels;
    }
}

// The kept count is the full scan's value after any mix of writes.
TEST(Coverage, KeptCountEqualsTheFullScanAfterEveryWrite) {
    std::mt19937 rng(5);
    Canvas cv(83, 47);
    std::vector<std::uint8_t> clear(cv.buf.size());
    for (auto& b : clear) b = rng() % 4 == 0 ? 0 : std::uint8_t(rng());
    cv.c.set_clear_image(clear);
    const BrushImage brush = [&] {
        BrushImage b{9, 7, std::vector<std::uint8_t>(9 * 7 * 4)};
        for (auto& v : b.rgba) v = std::uint8_t(rng() % 3 == 0 ? 0 : rng());
        return b;
    }();
    for (int step = 0; step < 3000; ++step) {
        // Centres range over -20 to 99 by -20 to 69 on an 83 x 47 canvas, so many writes are cut
        // at an edge or miss.
        const int x = int(rng() % 120) - 20, y = int(rng() % 90) - 20;
        const std::uint8_t paint = std::array<std::uint8_t, 4>{0, 1, 128, 255}[rng() % 4];
        switch (rng() % 9) {
            case 0: cv.c.stamp_disc(x, y, DiscShape::of_radius(1 + int(rng() % 30)), paint); break;
            case 1: cv.c.stamp_disc_per_cell(x, y, DiscShape::of_radius(1 + int(rng() % 30)), paint); break;
            case 2: cv.c.stamp_brush(x, y, brush, float(rng() % 200) / 10.0f, paint); break;
            case 3: cv.c.erase_with_image(x, y, DiscShape::of_radius(1 + int(rng() % 10))); break;
            case 4: cv.c.put_pixel(x, y, {1, 2, 3, paint}); break;
            // Byte positions run from -4 to three past the last byte and need not start on a
            // pixel, so the bounds check is exercised at both ends.
            case 5: cv.c.put_pixel_at_byte(int(rng() % (cv.buf.size() + 8)) - 4, {0, 0, 0, paint}); break;
            // The whole-image writes run in only one of 50 of their turns; more often they would
            // keep wiping the mixed state that the stamps build up.
            case 6: if (rng() % 50 == 0) cv.c.zero_alpha(); break;
            case 7: if (rng() % 50 == 0) cv.c.restore_clear_image(); break;
            case 8: if (rng() % 50 == 0) cv.c.fill({9, 9, 9, paint}); break;
        }
        ASSERT_EQ(cv.c.transparent_count(), cv.c.full_scan_transparent()) << "step " << step;
    }
}

TEST(WholeImage, ClearRestoreAndZeroAlpha) {
    Canvas cv(8, 8);
    std::vector<std::uint8_t> clear(cv.buf.size(), 77);
    // Byte 3 is the alpha of pixel (0, 0), so restoring must set the kept count to exactly 1.
    clear[3] = 0;
    cv.c.set_clear_image(clear);
    cv.c.restore_clear_image();
    EXPECT_EQ(cv.buf, clear);
    EXPECT_EQ(cv.c.transparent_count(), 1);
    cv.c.zero_alpha();
    EXPECT_EQ(cv.buf[0], 77);
    EXPECT_EQ(cv.alpha(5, 5), 0);
    EXPECT_FLOAT_EQ(cv.c.coverage(), 100.0f);
    cv.c.fill({255, 255, 255, 255});
    EXPECT_FLOAT_EQ(cv.c.coverage(), -100.0f);
}

TEST(PixelCoordinates, TruncateTowardZeroAndKeepNonsenseFarAway) {
    EXPECT_EQ(game::trunc_to_pixel(3.9f), 3);
    EXPECT_EQ(game::trunc_to_pixel(-3.9f), -3);
    // A plain cast of NaN or 1e30 to int is undefined in C++. These must instead give coordinates
    // so far out that a stamp there misses the canvas.
    EXPECT_LT(game::trunc_to_pixel(std::nanf("")), -100000);
    EXPECT_GT(game::trunc_to_pixel(1e30f), 100000);
}

}  // namespace
