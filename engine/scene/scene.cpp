/*
 * Destroys the scene where GameObject is complete, as unique_ptr needs.
 */
#include "engine/scene/scene.h"

#include "engine/core/object.h"

namespace engine {

Scene::~Scene() = default;

}  // namespace engine
