#pragma once
// The world: every loaded scene with its objects, the clock, the scheduler, the tweens and the engine's
// services. One frame is step(): starts, triggers, pointer events, update, delayed calls and routines,
// tweens, late update, then the deferred destroys and scene loads of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/scene/scene.h"
#include "engine/time/clock.h"
#include "engine/time/scheduler.h"
#include "engine/tween/tween.h"

namespace engine {

class Input;
class Physics;
class Audio;
class Preferences;
class Device;
class AssetStore;
class UiSystem;

// The logical screen in pixels (origin bottom-left, y up). The design is 1920 x 1080.
struct Screen {
    int width = 1920;
    int height = 1080;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects ----
    // A new active object, a root of the active scene or a child of `parent`.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // Deep copy of an object and its components (fields copied through reflection; references into the copied
    // tree point into the copy). Placed under `parent` or as a root of the active scene.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Deferred to the end of the frame.
    void destroy(GameObject& o);
    void destroy(Component& c);
    // The object's root survives later scene loads.
    void keep_across_loads(GameObject& o);

    // An active object by name, or by path "Root/Child" (from a root of any loaded scene).
    GameObject* find(std::string_view name_or_path) const;
    // Same, inactive objects included.
    GameObject* find_any(std::string_view name_or_path) const;
    template <class T>
    T* find_component(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> find_components(bool include_inactive = false) const;
    // Every object of every loaded scene, parents before children, kept scene last.
    void for_each_object(const std::function<void(GameObject&)>& f) const;
    // Roots of the loaded scenes: the active scene, then the kept scene.
    std::vector<GameObject*> roots() const;

    // While a scene is being built, new components wait; awaken_pending() runs their awake/on_enable.
    void begin_construction() { ++constructing_; }
    void end_construction();

    // ---- scenes ----
    void set_build_list(std::vector<SceneDef> scenes);
    // A scene loadable by name but outside the build list.
    void add_scene(SceneDef scene);
    int scene_count() const { return static_cast<int>(build_list_.size()); }
    // Deferred to the end of the frame; the rest of the frame still runs.
    bool load_scene(int build_index);
    bool load_scene(std::string_view name);
    // At once (start-up and tests). False when the scene is unknown or its check refused it.
    bool load_scene_now(int build_index);
    bool load_scene_now(std::string_view name);
    const std::string& active_scene_name() const { return active_->name(); }
    int active_scene_index() const { return active_->build_index(); }
    Scene& active_scene() const { return *active_; }
    Scene& kept_scene() const { return *kept_; }
    // Called after each load, once the new scene's objects are awake (before their first frame).
    int on_scene_loaded(std::function<void(const Scene&)> f);
    void remove_scene_loaded(int id);

    // ---- time ----
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenManager& tweens() { return tweens_; }
    float time_scale() const { return clock_.time_scale(); }
    void set_time_scale(float s) { clock_.set_time_scale(s); }
    Random& random() { return random_; }

    // One frame of real_dt seconds. It ends by committing the preferences the frame wrote, then calls the
    // frame-end listeners (services that keep their own files commit there).
    void step(double real_dt = Clock::kFixedStep);
    int on_frame_end(std::function<void()> f);
    void remove_frame_end(int id);
    // Pause notification (the app went to the background, or came back).
    void notify_pause(bool paused);

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }

    // ---- services ----
    Input& input() { return *input_; }
    Physics& physics() { return *physics_; }
    Audio& audio() { return *audio_; }
    Preferences& prefs() { return *prefs_; }
    Device& device() { return *device_; }
    AssetStore& assets() { return *assets_; }
    UiSystem& ui() { return *ui_; }
    void set_preferences(std::unique_ptr<Preferences> p);
    void set_device(std::unique_ptr<Device> d);
    void set_audio(std::unique_ptr<Audio> a);
    void set_assets(std::unique_ptr<AssetStore> a);

    // ---- engine internals used by GameObject and Component ----
    void on_component_added(Component& c);
    void on_activation_changed(GameObject& o, bool now_active);
    void on_enabled_changed(Component& c);
    std::uint64_t next_object_id() { return next_id_++; }
    Scene* scene_for_new_roots() const { return active_.get(); }

private:
    void awaken(GameObject& o);
    void awaken_component(Component& c);
    void run_starts();
    void collect_components(std::vector<Component*>& out) const;
    void end_frame();
    void flush_destroys();
    bool perform_load(const SceneDef& def, int build_index);
    void destroy_now(GameObject& o);
    void call_destroy_hooks(GameObject& o);
    const SceneDef* scene_def(std::string_view name, int* index) const;

    Screen screen_;
    Clock clock_;
    Scheduler scheduler_;
    TweenManager tweens_;
    Random random_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::vector<SceneDef> build_list_;
    std::vector<SceneDef> extra_scenes_;
    std::vector<std::pair<int, std::function<void(const Scene&)>>> loaded_listeners_;
    std::vector<std::pair<int, std::function<void()>>> frame_end_listeners_;
    int next_listener_ = 1;
    struct PendingLoad {
        int index = -1;
        std::string name;
    };
    std::unique_ptr<PendingLoad> pending_load_;
    std::vector<Ref<GameObject>> destroy_objects_;
    std::vector<Ref<Component>> destroy_components_;
    std::vector<Ref<Component>> waiting_awake_;
    int constructing_ = 0;
    std::uint64_t next_id_ = 1;
    bool in_frame_ = false;

    std::unique_ptr<Input> input_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<UiSystem> ui_;
};

template <class T>
T* World::find_component(bool include_inactive) const {
    for (GameObject* r : roots())
        if (auto* t = r->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> World::find_components(bool include_inactive) const {
    std::vector<T*> out;
    for (GameObject* r : roots())
        for (auto* t : r->get_components_in_children<T>(include_inactive)) out.push_back(t);
    return out;
}

}  // namespace engine
