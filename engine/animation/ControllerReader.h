#pragma once
#include <string>
#include <string_view>

#include "engine/animation/AnimatorController.h"

namespace engine {

// Turns a controller document into an AnimatorController:
//   { "parameters": [ {"name": "Speed", "type": "float", "default": 0}, ... ],
//     "layers": [ { "name": "Base", "entry": "Locomotion.Idle",
//                   "states": [ { "name": "Locomotion.Idle", "length": 1, "loop": true,
//                                 "rootMotion": { "forward": "Speed", "yaw": "AngularSpeed" },
//                                 "transitions": [ { "to": "Wave", "when": ["Wave"],
//                                                    "exitTime": 0.9, "duration": 0.2 } ] } ],
//                   "anyState": [ ...transitions... ] } ] }
// Unknown keys are errors, so that a misspelt key is not silently ignored.
class ControllerReader {
public:
    // source names the controller (its resource path); where names the file in errors.
    static AnimatorController::ParseResult Read(std::string_view text, std::string source,
                                                const std::string& where);

private:
    class Reader;
};

}  // namespace engine
