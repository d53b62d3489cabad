// What a frame has to draw again, from the records of this frame's items and the last one's: items that
// came, went, changed or moved among the others are drawn again where they were and where they are, and
// nothing else; a frame where most of the screen changed may stop early, as it is drawn whole anyway.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/frame_diff.h"

namespace {

using engine::DirtyRegion;
using engine::PixelRect;
using platform::ItemRecord;

// An item by name where it is: its record hashes both, as a frame's records do (a move is a change).
ItemRecord item(char name, PixelRect bounds) {
    platform::RecordHash h;
    h.word(static_cast<unsigned char>(name));
    h.word((static_cast<std::uint64_t>(static_cast<std::uint32_t>(bounds.x)) << 32) | static_cast<std::uint32_t>(bounds.y));
    ItemRecord r;
    r.hash = r.shape_hash = h.h;
    r.bounds = bounds;
    return r;
}

// Slots lie far apart, so that no two regions merge.
PixelRect at(int slot) { return {slot * 100, 0, 10, 10}; }

std::vector<ItemRecord> frame(const std::string& names, const std::vector<int>& slots) {
    std::vector<ItemRecord> f;
    for (std::size_t i = 0; i < names.size(); ++i) f.push_back(item(names[i], at(slots[i])));
    return f;
}

long long covered(const DirtyRegion& d) { return d.area(); }

bool holds(const DirtyRegion& d, const PixelRect& r) {
    for (const PixelRect& x : d)
        if (intersection(x, r) == r) return true;
    return false;
}

struct Case {
    const char* name;
    std::string before, now;
    std::vector<int> before_at, now_at;
    std::vector<int> dirty;  // slots that must be drawn again; nothing else is
};

class FrameDiffCases : public ::testing::TestWithParam<Case> {};

TEST_P(FrameDiffCases, DrawsAgainWhatChangedAndNothingElse) {
    const Case& c = GetParam();
    platform::FrameDiff diff;
    // Twice with the same differ: the tables it keeps from one frame must not leak into the next.
    for (int round = 0; round < 2; ++round) {
        DirtyRegion out;
        diff.changes(frame(c.before, c.before_at), frame(c.now, c.now_at), nullptr, out);
        for (int slot : c.dirty) EXPECT_TRUE(holds(out, at(slot))) << c.name << ": slot " << slot;
        EXPECT_EQ(covered(out), static_cast<long long>(c.dirty.size()) * 100) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameDiffCases,
    ::testing::Values(Case{"Unchanged", "abcd", "abcd", {0, 1, 2, 3}, {0, 1, 2, 3}, {}},
                      Case{"OneMoved", "abcd", "abcd", {0, 1, 2, 3}, {0, 1, 5, 3}, {2, 5}},
                      Case{"OneCameInBetween", "abcd", "abxcd", {0, 1, 2, 3}, {0, 1, 7, 2, 3}, {7}},
                      Case{"OneWent", "abcd", "acd", {0, 1, 2, 3}, {0, 2, 3}, {1}},
                      Case{"TwoSwappedOrder", "abcd", "bacd", {0, 1, 2, 3}, {1, 0, 2, 3}, {0}},
                      Case{"OneOfTwoTwinsWent", "aab", "ab", {4, 4, 1}, {4, 1}, {4}},
                      Case{"ManyCameAtTheFront", "ab", "wxyzab", {0, 1}, {6, 7, 8, 9, 0, 1}, {6, 7, 8, 9}},
                      Case{"AllReplaced", "ab", "cd", {0, 1}, {2, 3}, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Everything moved on a small screen: told to stop at half of it, the differ stops once more than half is
// to be drawn again, and what it found is more than half.
TEST(FrameDiff, StopsOnceTheScreenIsDrawnWholeAnyway) {
    std::vector<ItemRecord> before, now;
    for (int i = 0; i < 100; ++i) {
        before.push_back(item(static_cast<char>(i), {(i % 10) * 10, (i / 10) * 10, 10, 10}));
        now.push_back(item(static_cast<char>(i + 100), {(i % 10) * 10, (i / 10) * 10, 10, 10}));
    }
    const PixelRect screen{0, 0, 100, 100};
    const platform::WholeAt half{screen, 5000};
    platform::FrameDiff diff;
    DirtyRegion out;
    diff.changes(before, now, nullptr, out, &half);
    DirtyRegion on_screen = out;
    on_screen.clip(screen);
    EXPECT_GT(on_screen.area(), 5000);
    DirtyRegion all;
    diff.changes(before, now, nullptr, all);
    all.clip(screen);
    EXPECT_EQ(all.area(), 10000);
}

}  // namespace
