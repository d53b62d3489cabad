#pragma once
// A loaded scene: the root objects it owns. The scene of kept objects is one more Scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;

class Scene {
public:
    Scene(std::string name, int build_index) : name_(std::move(name)), build_index_(build_index) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }
    std::size_t root_count() const { return roots_.size(); }
    GameObject* root(std::size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }

private:
    friend class World;
    friend class GameObject;
    std::string name_;
    int build_index_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// How a scene is made: from a scene file or from code (tests).
struct SceneDef {
    std::string name;
    std::function<void(World&)> build;  // creates the scene's objects in the world's active scene
    // Runs before the current scene is replaced; false cancels the load and keeps the current scene.
    std::function<bool(World&)> check;
};

}  // namespace engine
