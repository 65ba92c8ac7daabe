/*
 * Runs saving, reading and listing of scenarios against real files in a temporary folder that
 * belongs to one test. A scenario is built in memory, saved as XML under its own name, then read
 * back or listed and compared. Save and RefuseName answer with a message, and an empty string
 * means success, which is why the tests compare with "". The fixture deletes its folder
 * afterwards, so one test does not see the files of another.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>
#include <set>
#include <unistd.h>

#include "engine/core/Log.h"
#include "game/generator/BrimlowScenarioFiles.h"
#include "game/scenario/ScenarioDocuments.h"
#include "tests/game/generator/GeneratorFixture.h"

using namespace Schemas;
namespace fs = std::filesystem;

namespace {

class ScenarioFolder : public ::testing::Test {
protected:
    // Process id plus test name keep parallel runs and neighbouring tests apart. Only the paths
    // are built here; the folder does not exist until a Save makes it, and the list test relies on
    // that.
    ScenarioFolder() {
        root = fs::temp_directory_path() / ("cabindrill-scenarios-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        folder = root / BrimlowScenarioFiles::kFolder;
    }
    ~ScenarioFolder() override {
        // With an error code remove_all reports a failure instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static Ptr<BrimlowScenarioType> Named(const std::string& name) {
        auto s = std::make_shared<BrimlowScenarioType>();
        s->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
        s->BrimlowInitialData->BrimlowScenarioName = name;
        s->BrimlowInitialData->BrimlowPlace = PlaceType::AirportRunway;
        s->BrimlowAircraftDamageSet.emplace();
        s->BrimlowDanger = std::make_shared<BrimlowDangerType>();
        s->BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
        return s;
    }
    // Searches from root, not from folder, so that a name such as ../escape that climbed out of
    // the folder would still show up. A missing root sets ec and gives an empty set, and an empty
    // folder directly under root adds nothing.
    std::set<std::string> Files() const {
        std::set<std::string> out;
        std::error_code ec;
        for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory())
                for (auto& f : fs::recursive_directory_iterator(it->path()))
                    out.insert(fs::relative(f.path(), root).string());
            else
                out.insert(fs::relative(it->path(), root).string());
        }
        return out;
    }
    fs::path root, folder;
};

}  // namespace

TEST_F(ScenarioFolder, EveryScenarioTheEditorWritesReadsBackEqual) {
    std::mt19937 rng(23);
    for (int n = 0; n < 200; ++n) {
        auto scenario = EditorScenario(rng, n);
        ASSERT_EQ(BrimlowScenarioFiles::Save(folder, *scenario), "");
        auto back = BrimlowScenarioFiles::Read(folder / (*scenario->BrimlowInitialData->BrimlowScenarioName + ".xml"));
        ASSERT_TRUE(back) << n;
        ASSERT_TRUE(DocumentsEqual(*scenario, *back)) << n << "\n" << WriteDocument(*scenario);
    }
    // Holds only while EditorScenario gives 200 different names, since two equal names would share
    // one file.
    EXPECT_EQ(BrimlowScenarioFiles::List(folder).size(), 200u);
}

TEST_F(ScenarioFolder, SavingAgainOverwritesAndTheListSkipsUnreadableFiles) {
    EXPECT_TRUE(BrimlowScenarioFiles::List(folder).empty());  // no folder yet

    auto test = Named("Test");
    ASSERT_EQ(BrimlowScenarioFiles::Save(folder, *test), "");
    test->BrimlowPassengersAndCrew->BrimlowTakeLuggagePercentage = 25;
    ASSERT_EQ(BrimlowScenarioFiles::Save(folder, *test), "");
    ASSERT_EQ(BrimlowScenarioFiles::Save(folder, *Named("Other")), "");
    // The temporary stream closes at the semicolon, so the text is on disk before List runs.
    std::ofstream(folder / "notes.txt") << "not a scenario";
    std::ofstream(folder / "Broken.xml") << "<BrimlowScenario><BrimlowInitialData>";
    fs::create_directories(folder / "sub");

    engine::LogCapture log;
    auto list = BrimlowScenarioFiles::List(folder);
    ASSERT_EQ(list.size(), 2u);
    std::set<std::string> names;
    for (auto& e : list) names.insert(*e.scenario->BrimlowInitialData->BrimlowScenarioName);
    EXPECT_EQ(names, (std::set<std::string>{"Test", "Other"}));
    for (auto& e : list) {
        if (e.file.filename() == "Test.xml") {
            EXPECT_EQ(e.scenario->BrimlowPassengersAndCrew->BrimlowTakeLuggagePercentage, 25);
        }
    }
    EXPECT_TRUE(log.Contains("notes.txt"));
    EXPECT_TRUE(log.Contains("Broken.xml"));
}

TEST_F(ScenarioFolder, NamesThatAreNoPlainFileNameAreRefusedAndNothingIsWritten) {
    // The explicit length 5 keeps the zero byte and the x after it; without it the string would
    // end at "nul".
    for (std::string name : {std::string(""), std::string("."), std::string(".."), std::string("../escape"),
                             std::string("a/b"), std::string("a\\b"), std::string("tab\there"),
                             std::string("nul\0x", 5), std::string("bell\x7f")}) {
        SCOPED_TRACE(name);
        EXPECT_NE(BrimlowScenarioFiles::RefuseName(name), "");
        EXPECT_NE(BrimlowScenarioFiles::Save(folder, *Named(name)), "");
        EXPECT_TRUE(Files().empty());
    }
    auto unnamed = Named("x");
    unnamed->BrimlowInitialData->BrimlowScenarioName.reset();
    EXPECT_NE(BrimlowScenarioFiles::Save(folder, *unnamed), "");
    // A fire that would shrink as it spreads cannot be read back: not written either.
    auto backwards = Named("Backwards");
    // The name is plain, so the refusal has to come from the content: range 1 lies above range 2,
    // 60 against 40.
    auto fire = std::make_shared<BrimlowDangerDynamicsType>();
    fire->BrimlowRange1Pre = 60;
    fire->BrimlowRange2Pre = 40;
    backwards->BrimlowDanger->BrimlowFireSource.emplace(1, fire);
    EXPECT_NE(BrimlowScenarioFiles::Save(folder, *backwards), "");
    EXPECT_TRUE(Files().empty());
    for (const char* fine : {"Test", "..hidden but plain", "Evacuação 7", "a.b"}) EXPECT_EQ(BrimlowScenarioFiles::RefuseName(fine), "");
}
