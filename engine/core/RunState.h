#pragma once
#include <functional>

namespace engine {

// State that lasts for a whole run of the program (counts kept across levels, static
// switches) registers how to return to its start. A world made while no other exists
// begins a run, so a second world in one process (tests) repeats the first.
class RunState {
public:
    // Returns true, for use in a static initialiser.
    static bool OnNewRun(std::function<void()> reset);
    static void ResetAll();
};

}  // namespace engine
