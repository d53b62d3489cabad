#include "game/flow/IdleHint.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/assets/asset_store.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/sorting_layer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/store/preferences.h"
#include "game/flow/changescene.h"
#include "game/levels/levelkit.h"

namespace game {

namespace {

constexpr const char* kHandSprite = "phone/hint_hand";
// The fingertip within the hand picture (0..1 from its bottom-left corner).
constexpr engine::Vec2 kFingertip{0.414f, 0.958f};
constexpr float kHandScale = 0.8f;
// Below every hint the levels switch on themselves (they sort from 0 up on the same layer), above all
// the level places or a finger carries.
constexpr int kHandOrder = -100;
// The next move is looked for this often while nothing changes (frames).
constexpr int kLookEvery = 6;

// One showing of each kind, in seconds; it repeats.
constexpr float kDragAppear = 0.2f, kDragGlide = 1.0f, kDragHold = 0.4f, kDragFade = 0.3f, kDragRest = 0.2f;
constexpr float kDragPeriod = kDragAppear + kDragGlide + kDragHold + kDragFade + kDragRest;
constexpr float kTapPeriod = 0.9f;
constexpr float kRubPeriod = 1.2f;

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

void IdleHint::reflect(engine::Reflector& r) { r.field("delay", delay); }

void IdleHint::start() {
    engine::World& w = world();
    engine::GameObject& hand = w.create_object(std::string(kHandName));
    hand.set_active(false);
    auto& sr = hand.add_component<engine::SpriteRenderer>();
    sr.set_sorting_layer_name(std::string(engine::kHintSortingLayer));
    sr.set_sorting_order(kHandOrder);
    sr.set_color({1, 1, 1, 1});
    if (auto art = w.assets().get<engine::Sprite>(kHandSprite))
        sr.set_sprite(std::make_shared<engine::Sprite>(art->texture(), art->rect(), kFingertip, art->pixels_per_unit(),
                                                       std::string(kHandSprite)));
    else
        engine::Log::error("IdleHint on " + object().path() + ": no sprite " + kHandSprite + " for the hand");
    hand.set_local_scale({kHandScale, kHandScale, 1});
    hand_ = hand.ref();
}

bool IdleHint::popup_open() {
    // The skip offer, its reward and the level-complete panel stand over the level: no hand behind them.
    const changescene* cs = changescene::instance.get();
    if (!cs) return false;
    const engine::GameObject* done = cs->Levelcomplete.get();
    return cs->skip_popup_visible() || cs->skip_reward_in_progress() || cs->reward_panel_visible() ||
           (done && done->active_in_hierarchy());
}

bool IdleHint::hints_on() const { return world().prefs().get_int(kPreference, 1) != 0; }

void IdleHint::on_disable() { hide(); }

void IdleHint::hide() {
    shown_.reset();
    if (auto* h = hand_.get(); h && h->active_self()) h->set_active(false);
}

void IdleHint::update() {
    engine::World& w = world();
    const engine::Input& in = w.input();
    const bool touching = in.pointer_held() || in.pointer_went_down() || in.touch_count() > 0;
    if (touching || level::settings_open() || popup_open() || !hints_on()) {
        idle_ = 0;
        hide();
        return;
    }
    idle_ += w.clock().delta_time();
    phase_ += w.clock().delta_time();
    // The level is asked what its step takes a few times a second, and for the next move only once the
    // hand is due: a frame of play costs next to nothing.
    const bool gone = shown_ && (!shown_->from || !shown_->from->active_in_hierarchy() ||
                                 (shown_->kind == level::MoveKind::Drag && !shown_->to));
    if (++frames_ < kLookEvery && !gone) {
        if (shown_) animate();
        return;
    }
    frames_ = 0;
    level::Steps& steps = level::steps(w);
    if (const long p = steps.progress(); p != progress_) {
        progress_ = p;
        idle_ = 0;
        hide();
    }
    if (idle_ < delay && !steps.teaches()) {
        hide();
        return;
    }
    const std::optional<level::NextMove> next = steps.next_move();
    if (!next || idle_ < (next->at_once ? 0.0f : delay)) {
        hide();
        return;
    }
    if (!shown_ || !(*shown_ == *next)) {
        shown_ = next;
        phase_ = 0;
    }
    if (shown_) animate();
}

void IdleHint::animate() {
    engine::GameObject* hand = hand_.get();
    engine::GameObject* from = shown_->from.get();
    if (!hand || !from) return;
    if (!hand->active_self()) hand->set_active(true);
    auto* sr = hand->get_component<engine::SpriteRenderer>();
    const engine::Vec2 a = level::point_of(*from);
    engine::Vec2 at = a;
    float alpha = 1, press = 1;
    switch (shown_->kind) {
        case level::MoveKind::Drag: {
            const engine::GameObject* to = shown_->to.get();
            const engine::Vec2 b = to ? level::point_of(*to) : a;
            const float t = std::fmod(phase_, kDragPeriod);
            if (t < kDragAppear) {
                alpha = t / kDragAppear;
                press = 1.15f - 0.15f * smooth(t / kDragAppear);
            } else if (t < kDragAppear + kDragGlide) {
                const float k = smooth((t - kDragAppear) / kDragGlide);
                at = a + (b - a) * k;
            } else if (t < kDragAppear + kDragGlide + kDragHold) {
                at = b;
            } else if (t < kDragPeriod - kDragRest) {
                at = b;
                alpha = 1 - (t - kDragAppear - kDragGlide - kDragHold) / kDragFade;
                press = 1 + 0.15f * (1 - alpha);
            } else {
                at = b;
                alpha = 0;
            }
            break;
        }
        case level::MoveKind::Tap: {
            // Down and up: the fingertip lifts off the object between presses.
            const float t = std::fmod(phase_, kTapPeriod) / kTapPeriod;
            const float lift = 0.5f + 0.5f * std::cos(t * 2 * engine::kPi);
            press = 0.9f + 0.2f * lift;
            at = a + engine::Vec2{0.15f, -0.25f} * lift;
            break;
        }
        case level::MoveKind::Rub: {
            // Back and forth over the middle of the dirt.
            float half = 0.6f;
            if (const auto* mc = from->get_component<engine::MeshCollider>()) {
                const engine::Vec2 size = mc->mesh().size;
                const engine::Vec2 l = from->transform_point({-size.x * 0.5f, 0, 0}).xy();
                const engine::Vec2 r = from->transform_point({size.x * 0.5f, 0, 0}).xy();
                half = std::max(0.3f, 0.3f * std::abs(r.x - l.x));
            }
            const float t = std::fmod(phase_, kRubPeriod) / kRubPeriod;
            at = a + engine::Vec2{half * std::sin(t * 2 * engine::kPi), 0.15f * std::sin(t * 4 * engine::kPi)};
            break;
        }
    }
    hand->set_position({at.x, at.y, 0});
    hand->set_local_scale({kHandScale * press, kHandScale * press, 1});
    if (sr) {
        engine::Color c = sr->color();
        c.a = std::clamp(alpha, 0.0f, 1.0f);
        sr->set_color(c);
    }
}

}  // namespace game
