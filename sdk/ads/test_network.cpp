/*
 * Simulates an ad network inside the engine, driven by update(). load() queues a request that
 * update() answers once its latency has run out; show() fills current_, builds a canvas for it and
 * reports the display. From then on update() counts the watched time, grants the reward, unlocks
 * the close button and rewrites the status line until close() clears current_. An empty
 * current_.unit means that no full-screen ad is up. Banner and MREC bars live apart from this on a
 * second canvas, one bar per unit.
 */
#include "sdk/ads/test_network.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace sdk {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Layout sizes below are in units of this reference screen; the canvas scaler converts them to the
// real one.
constexpr Vec2 kReference{1920, 1080};
constexpr Vec2 kBannerSize{728, 90};
constexpr Vec2 kMRecSize{450, 375};

GameObject& make_canvas(engine::World& w, const std::string& name, int order) {
    GameObject& root = w.create_object(name);
    w.keep_across_loads(root);
    auto& canvas = root.add_component<engine::Canvas>();
    canvas.set_sorting_order(order);
    auto& scaler = root.add_component<engine::CanvasScaler>();
    scaler.scale_mode = engine::ScaleMode::ScaleWithScreenSize;
    scaler.reference_resolution = kReference;
    scaler.match_width_or_height = 0.5f;
    root.add_component<engine::GraphicRaycaster>();
    return root;
}

// Gives an object its place in its parent. With two different anchors and the default zero size it
// fills the area between them; with equal anchors, size is its full size and pos its offset from
// that point.
engine::RectTransform& rect(GameObject& o, Vec2 amin, Vec2 amax, Vec2 size = {0, 0}, Vec2 pos = {0, 0}) {
    auto& rt = o.add_component<engine::RectTransform>();
    rt.set_anchors(amin, amax);
    rt.set_size_delta(size);
    rt.set_anchored_position(pos);
    return rt;
}

engine::Image& image(GameObject& o, Color c, bool raycast = true) {
    auto& img = o.add_component<engine::Image>();
    img.set_color(c);
    img.set_raycast_target(raycast);
    return img;
}

engine::Text& label(GameObject& o, std::string text, int size, Color c,
                    engine::TextAlignment a = engine::TextAlignment::MiddleCenter, bool bold = false) {
    auto& t = o.add_component<engine::Text>();
    t.set_text(std::move(text));
    t.set_font_size(size);
    t.set_color(c);
    t.set_alignment(a);
    t.set_bold(bold);
    return t;
}

// The switch has no default case, so a compiler can warn when a format is added; the last return
// covers values outside the enumeration.
const char* title_of(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "Test Interstitial";
        case AdFormat::Rewarded: return "Test Rewarded Ad";
        case AdFormat::AppOpen: return "Test App-Open Ad";
        case AdFormat::Banner: return "Test Banner";
        case AdFormat::MRec: return "Test MREC";
    }
    return "Test Ad";
}

// Anchor point of a view position: x and y as fractions of the screen.
Vec2 anchor_of(AdViewPosition p) {
    // Relies on the enumerators running row by row from the top left, three to a row. Value 7
    // gives x = (7 % 3) * 0.5 = 0.5 and y = 1 - (7 / 3) * 0.5 = 0, the middle of the bottom edge.
    // Reordering the enumeration would move the banners.
    const int i = static_cast<int>(p);
    const float x = (i % 3) * 0.5f;
    const float y = 1.0f - (i / 3) * 0.5f;
    return {x, y};
}

}  // namespace

TestAdNetwork::~TestAdNetwork() = default;

// A second request for a unit still in flight is dropped and does not restart its latency, so the
// two calls share one answer.
void TestAdNetwork::load(AdFormat format, const std::string& unit) {
    for (auto& l : loads_)
        if (l.unit == unit) return;  // already fetching
    loads_.push_back({format, unit, settings_.load_latency});
}

void TestAdNetwork::update(double dt) {
    // Loads whose latency ran out answer now, in the order they were asked for.
    std::vector<PendingLoad> done;
    // Finished loads are moved out before any is answered, because a listener may call load()
    // again and growing loads_ would invalidate this iterator.
    for (auto it = loads_.begin(); it != loads_.end();) {
        it->remaining -= dt;
        // The tolerance absorbs rounding from repeated subtraction, so a remainder of about 1e-17
        // answers now and not a frame later.
        if (it->remaining <= 1e-9) {
            done.push_back(*it);
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& l : done) {
        // Reachability is tested when the answer is due, not when the load was asked for. A fill
        // rate of 1 or more fills whatever number is drawn.
        if (!world().device().network_reachable())
            listener().network_load_failed(l.unit, {ad_error::kNoNetwork, "no network connection"});
        else if (random_.value() < settings_.fill_rate || settings_.fill_rate >= 1.0)
            listener().network_loaded(l.unit);
        else
            listener().network_load_failed(l.unit, {ad_error::kNoFill, "no fill"});
    }

    if (current_.unit.empty()) return;
    if (!current_.root) {  // someone destroyed our canvas: treat it as closed
        close();
        return;
    }
    current_.watched += dt;
    if (current_.format == AdFormat::Rewarded && !current_.granted && current_.watched + 1e-9 >= settings_.reward_after) {
        // Set before the callback, since the listener may close the ad there; setting it
        // afterwards would mark the emptied current_ as granted.
        current_.granted = true;
        listener().network_reward(current_.unit, {"coins", 1});
    }
    if (!current_.closable && (current_.format != AdFormat::Interstitial ||
                               current_.watched + 1e-9 >= settings_.interstitial_close_after)) {
        current_.closable = true;
        if (auto* b = current_.close.get()) {
            // build_ad() left the button's object inactive, so it has to be activated before it
            // can be seen or tapped.
            b->object().set_active(true);
            b->set_interactable(true);
        }
    }
    refresh_status();
}

void TestAdNetwork::show(AdFormat format, const std::string& unit, const std::string&) {
    // The ad already on screen is left alone; the failure names the unit that was refused.
    if (!current_.unit.empty()) {
        listener().network_display_failed(unit, {ad_error::kBusy, "another ad is on screen"});
        return;
    }
    current_ = OnScreen{};
    current_.format = format;
    current_.unit = unit;
    // Must be decided before build_ad(), which hides the close button when this is false. Only an
    // interstitial with a positive delay starts locked; a rewarded ad can be closed from the
    // start, without its reward.
    current_.closable = format != AdFormat::Interstitial || settings_.interstitial_close_after <= 0;
    build_ad(current_);
    refresh_status();
    listener().network_displayed(unit);
    listener().network_revenue(unit, 0.0);
}

// Builds the object tree of one ad and stores references to the parts needed later: the root to
// destroy, the status text to rewrite and the close button to unlock.
void TestAdNetwork::build_ad(OnScreen& ad) {
    engine::World& w = world();
    GameObject& root = make_canvas(w, "[sdk] Test ad", kAdSortingOrder);
    ad.root = root.ref();

    // The backdrop takes every touch so the game below cannot be played through the ad.
    GameObject& bg = w.create_object("Background", &root);
    rect(bg, {0, 0}, {1, 1});
    image(bg, {0.07f, 0.09f, 0.14f, 1});

    GameObject& creative = w.create_object("Creative", &root);
    // The creative spans 60% of the width and 56% of the height, about 1152 by 605 units on the
    // reference screen.
    rect(creative, {0.2f, 0.22f}, {0.8f, 0.78f});
    image(creative, ad.format == AdFormat::Rewarded ? Color{0.16f, 0.42f, 0.30f, 1} : Color{0.20f, 0.32f, 0.58f, 1});
    auto& body = creative.add_component<engine::Button>();
    // A tap on the creative only reports a click; the ad stays up.
    body.add_listener([this] { click(); });

    GameObject& title = w.create_object("Title", &creative);
    rect(title, {0.05f, 0.6f}, {0.95f, 0.9f});
    label(title, title_of(ad.format), 72, {1, 1, 1, 1}, engine::TextAlignment::MiddleCenter, true);

    GameObject& brand = w.create_object("Network", &creative);
    rect(brand, {0.05f, 0.42f}, {0.95f, 0.58f});
    label(brand, name(), 36, {0.85f, 0.9f, 1, 1});

    GameObject& status = w.create_object("Status", &creative);
    rect(status, {0.05f, 0.1f}, {0.95f, 0.38f});
    // Starts empty; show() calls refresh_status() right after the build to fill it.
    ad.status = label(status, "", 44, {1, 0.92f, 0.55f, 1}).ref_as<engine::Text>();

    GameObject& close = w.create_object("Close", &root);
    // Anchored to the top right corner and moved 100 units inwards on both axes.
    rect(close, {1, 1}, {1, 1}, {140, 140}, {-100, -100});
    image(close, {0.9f, 0.9f, 0.9f, 1});
    auto& button = close.add_component<engine::Button>();
    button.add_listener([this] { this->close(); });
    GameObject& x = w.create_object("Label", &close);
    rect(x, {0, 0}, {1, 1});
    label(x, "X", 72, {0.1f, 0.1f, 0.1f, 1}, engine::TextAlignment::MiddleCenter, true);
    ad.close = button.ref_as<engine::Button>();
    if (!ad.closable) close.set_active(false);
}

void TestAdNetwork::refresh_status() {
    engine::Text* t = current_.status.get();
    if (!t) return;
    std::string s;
    if (current_.format == AdFormat::Rewarded) {
        // Rounds up, so 1.8 s left reads as 2. Taking off 1e-9 first keeps a remainder a hair
        // above 2 from showing as 3.
        const int left = static_cast<int>(std::ceil(settings_.reward_after - current_.watched - 1e-9));
        s = current_.granted ? "Reward granted - close the ad to collect it"
                             : "Watch to the end for your reward: " + std::to_string(std::max(left, 0)) + " s";
    } else if (current_.format == AdFormat::Interstitial && !current_.closable) {
        // Held at 1 or more, so the text never says 0 s while the button is still locked.
        const int left = static_cast<int>(std::ceil(settings_.interstitial_close_after - current_.watched - 1e-9));
        s = "You can close this ad in " + std::to_string(std::max(left, 1)) + " s";
    } else {
        s = "Tap X to close";
    }
    // The text is compared first, so a countdown touches the Text component about once a second
    // and not every frame.
    if (t->text() != s) t->set_text(std::move(s));
}

engine::Button* TestAdNetwork::close_button() const { return current_.close.get(); }

// Does nothing without an ad or while an interstitial is still locked.
void TestAdNetwork::close() {
    if (current_.unit.empty() || !current_.closable) return;
    // Copied because current_ is cleared before the listener is told. That order lets the listener
    // show the next ad from network_hidden() without being refused as busy.
    const std::string unit = current_.unit;
    if (GameObject* r = current_.root.get()) world().destroy(*r);
    current_ = OnScreen{};
    listener().network_hidden(unit);
}

void TestAdNetwork::click() {
    if (!current_.unit.empty()) listener().network_clicked(current_.unit);
}

// Makes the shared banner canvas on first use, and again if the old one has been destroyed.
GameObject& TestAdNetwork::views_root() {
    if (GameObject* r = views_.get()) return *r;
    GameObject& root = make_canvas(world(), "[sdk] Ad views", kViewSortingOrder);
    views_ = root.ref();
    return root;
}

// Creates a unit's bar the first time it is shown, then reuses it: later calls only move it and
// switch it on or off. A bar destroyed elsewhere reads as null here and is built anew.
void TestAdNetwork::view_changed(AdFormat format, const std::string& unit, AdViewPosition position, bool visible) {
    auto it = view_bars_.find(unit);
    GameObject* bar = it == view_bars_.end() ? nullptr : it->second.get();
    if (!bar) {
        if (!visible) return;  // nothing to hide yet
        GameObject& root = views_root();
        GameObject& o = world().create_object(format == AdFormat::MRec ? "MRec" : "Banner", &root);
        const Vec2 a = anchor_of(position);
        auto& rt = rect(o, a, a, format == AdFormat::MRec ? kMRecSize : kBannerSize);
        // With the pivot equal to the anchor the bar grows inwards from its edge. At the bottom
        // middle, (0.5, 0), its lower edge sits on the screen's lower edge.
        rt.set_pivot(a);
        image(o, {0.93f, 0.93f, 0.90f, 1});
        GameObject& text = world().create_object("Label", &o);
        rect(text, {0, 0}, {1, 1});
        label(text, title_of(format), 34, {0.25f, 0.25f, 0.25f, 1});
        view_bars_[unit] = o.ref();
        bar = &o;
    }
    const Vec2 a = anchor_of(position);
    if (auto* rt = bar->get_component<engine::RectTransform>()) {
        rt->set_anchors(a, a);
        rt->set_pivot(a);
    }
    bar->set_active(visible);
}

void TestAdNetwork::show_debugger() {
    engine::Log::info(std::string("Ads: mediation debugger: network \"") + name() + "\", " +
                      std::to_string(loads_.size()) + " load(s) in flight");
}

}  // namespace sdk
