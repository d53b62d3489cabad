#pragma once
// One problem found in a scene file: where it is written, which object it belongs to, which field.
#include <string>
#include <vector>

namespace engine {

struct SceneFault {
    std::string file;     // scene file as given (relative to the scenes folder when it lies inside it)
    std::string object;   // object path in the scene ("Canvas/Play"), empty for file-level faults
    std::string field;    // "Component.field[2].sub", or an object key such as "position"; may be empty
    std::string message;
    // A reference to an object, component or asset that is not there (logged as a missing line).
    bool missing = false;

    // "file: object "A/B": field "X.y": message"
    std::string to_string() const;
};

using SceneFaults = std::vector<SceneFault>;

}  // namespace engine
