// The scene types of the calculator level's own code.
#include "engine/core/type_registry.h"
#include "levels/calculator/brokenbuttons.h"
#include "levels/calculator/brokenparts.h"
#include "levels/calculator/calculatorscene.h"

namespace game {

void register_calculator_types(engine::TypeRegistry& r) {
    r.add<brokenbuttons>("brokenbuttons");
    r.add<brokenparts>("brokenparts");
    r.add<calculatorscene>("calculatorscene");
}

}  // namespace game
