/*
 * Loads the example controller from its resource path and parses small inline documents, then
 * looks at the resulting layers, states and parameters. Loading and parsing both hand back a
 * result with either a controller or an error text, so each test checks the controller first and
 * prints the error when it is absent. The larger part is a table of malformed documents, each
 * paired with a piece of the message it must produce.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/AnimatorController.h"

namespace engine {
namespace {

TEST(AnimatorControllerTest, ReadsTheExampleControllerByResourcePath) {
    auto result = AnimatorController::Load("Animation/Example");
    ASSERT_TRUE(result.controller) << result.error;
    const AnimatorController& c = *result.controller;
    EXPECT_EQ(c.source(), "Animation/Example");
    ASSERT_EQ(c.layers().size(), 2u);
    const AnimatorLayer& base = c.layers()[0];
    EXPECT_EQ(base.name, "Base");
    // The entry and the result of FindState are indices into the layer's own states. FindState
    // answers -1 for no match, so casting its result to an unsigned index relies on the state
    // being there.
    EXPECT_EQ(base.states[std::size_t(base.entry)].fullPath, "Locomotion.Idle");
    const AnimatorState& walk = base.states[std::size_t(base.FindState("Locomotion.WalkRun"))];
    EXPECT_EQ(walk.shortName, "WalkRun");
    EXPECT_TRUE(walk.loop);
    EXPECT_EQ(walk.forward.parameter, c.FindParameter("Speed"));
    EXPECT_EQ(walk.yaw.parameter, c.FindParameter("AngularSpeed"));
    // A layer without "entry" starts in its first state.
    EXPECT_EQ(c.layers()[1].states[std::size_t(c.layers()[1].entry)].fullPath, "Neutral");
    // Looking a parameter up by hash or by name must give the same index, so callers may mix the
    // two.
    EXPECT_EQ(c.FindParameter(AnimatorHash("Wave")), c.FindParameter("Wave"));
    EXPECT_EQ(c.FindParameter("Nope"), -1);
}

TEST(AnimatorControllerTest, FindsStatesByFullPathQualifiedPathOrUniqueShortName) {
    auto result = AnimatorController::Parse(R"({"layers": [{"name": "Base", "states": [
        {"name": "Locomotion.Idle", "loop": true}, {"name": "Seated.Idle"}, {"name": "Seated.Still"}]}]})",
                                            "inline");
    ASSERT_TRUE(result.controller) << result.error;
    const AnimatorLayer& l = result.controller->layers()[0];
    // The expected numbers are positions in the declared list: Locomotion.Idle is 0, Seated.Idle 1
    // and Seated.Still 2.
    EXPECT_EQ(l.FindState("Locomotion.Idle"), 0);
    EXPECT_EQ(l.FindState("Base.Seated.Idle"), 1);
    EXPECT_EQ(l.FindState("Still"), 2);
    // An ambiguous short name finds nothing rather than the first match, so adding a second Idle
    // to a layer breaks lookups that used the short name alone.
    EXPECT_EQ(l.FindState("Idle"), -1) << "two states are called Idle";
    // A leading part of a path is not a name: Seated holds two states but is none itself.
    EXPECT_EQ(l.FindState("Seated"), -1);
}

// One row of the error table: a document that must be refused and the text that its error must
// contain.
struct BadDocument {
    const char* text;
    const char* problem;  // a fragment of the error
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadDocument> {};

// The second argument of Parse is only a label here, not a file to open; the error must repeat it
// so that an author can tell which document is at fault.
TEST_P(AnimatorControllerErrors, NameTheSourceAndTheProblem) {
    auto result = AnimatorController::Parse(GetParam().text, "Animation/Broken");
    EXPECT_FALSE(result.controller);
    EXPECT_NE(result.error.find("Animation/Broken"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(GetParam().problem), std::string::npos) << result.error;
}

// The rows go from broken JSON to structure, names, transitions, conditions and ranges.
// Transitions are numbered from 1 in messages. Some rows pair a bad parameter with an empty layers
// list, which is an error as well, and expect the parameter's problem to be named. The int default
// 9223372036854775807 fits 64 bits but not a 32-bit int, and a length of 1e60 is far above the
// largest float, about 3.4e38. Loco..Idle fails for the empty part between its dots.
INSTANTIATE_TEST_SUITE_P(
    Documents, AnimatorControllerErrors,
    ::testing::Values(
        BadDocument{R"({"layers": [)", "malformed JSON"},
        BadDocument{R"({"layers": []})", "'layers' must be a non-empty list"},
        BadDocument{R"({"layers": [{"name": "Base", "states": []}]})", "'states' must be a non-empty list"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A", "lenght": 2}]}]})",
                    "state 'A': unknown key 'lenght'"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A", "length": 0}]}]})",
                    "'length' must be above 0"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A"}, {"name": "A"}]}]})",
                    "state 'A' declared twice"},
        BadDocument{R"({"layers": [{"name": "Base", "entry": "B", "states": [{"name": "A"}]}]})",
                    "entry state 'B'"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})",
                    "transition 1: no state 'B'"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
                    "neither conditions nor an exit time"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "A", "when": ["Run"]}]}]}]})",
                    "condition 'Run': no parameter 'Run'"},
        BadDocument{R"({"parameters": [{"name": "Speed", "type": "float"}],
                       "layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "A", "when": ["!Speed"]}]}]}]})",
                    "does not fit the float parameter 'Speed'"},
        BadDocument{R"({"parameters": [{"name": "N", "type": "int"}],
                       "layers": [{"name": "Base", "states": [{"name": "A", "transitions": [{"to": "A", "when": ["N >= 2"]}]}]}]})",
                    "expected a number after the comparison"},
        BadDocument{R"({"parameters": [{"name": "Go", "type": "trigger", "default": true}], "layers": [{"name": "Base", )"
                    R"("states": [{"name": "A"}]}]})",
                    "a trigger has no default"},
        BadDocument{R"({"parameters": [{"name": "Go", "type": "bool"}, {"name": "Go", "type": "bool"}], "layers": []})",
                    "parameter 'Go': declared twice"},
        BadDocument{R"({"parameters": [{"name": "Go", "type": "vector"}], "layers": []})", "unknown type 'vector'"},
        BadDocument{R"({"parameters": [{"name": "N", "type": "int", "default": 9223372036854775807}], "layers": []})",
                    "parameter 'N': 'default' must be a whole number within the int range"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A", "length": 1e60}]}]})",
                    "layer 'Base', state 'A': 'length' is out of range"},
        BadDocument{R"({"parameters": [{"name": "Go", "type": "bool"}],
                       "layers": [{"name": "Base", "states": [{"name": "A", "rootMotion": {"forward": "Go"}}]}]})",
                    "parameter 'Go' is not a float"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "Loco..Idle"}]}]})", "bad state name"},
        BadDocument{R"({"layers": [{"name": "Base", "states": [{"name": "A"}]},
                                  {"name": "Base", "states": [{"name": "A"}]}]})",
                    "layer 'Base': declared twice"}));

TEST(AnimatorControllerTest, AMissingFileIsNamedInTheError) {
    auto result = AnimatorController::Load("Animation/NoSuchController");
    EXPECT_FALSE(result.controller);
    // The path is given without an extension, yet the error names the file with .json, which is
    // what someone would look for on disk.
    EXPECT_NE(result.error.find("Animation/NoSuchController.json"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace engine
