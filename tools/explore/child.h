#pragma once
// Runs a piece of work in a forked copy of this process (the game and all) and brings back what it wrote:
// what one try or one level does to the game's state and statics stays in the child.
#include <functional>
#include <string>

namespace explore {

struct ChildResult {
    std::string text;   // what the body returned
    std::string error;  // empty, or why no child ran
    int status = 0;     // as waitpid() gives it
};

ChildResult in_child(const std::function<std::string()>& body);

// "exit N" or "signal N", for a child that ended without its report.
std::string describe_status(int status);

}  // namespace explore
