/*
 * Reads scenario, behaviour, aircraft and generator documents, writes them again and compares the
 * results both as trees, through DocumentsEqual, and as text. One test sends samples and the
 * aircraft definitions from the assets through the read, write, read helper. Another pins the
 * exact text of a generator document built in code, and a third takes the same document through
 * real files, ending with a write that is made to fail. The last test changes one thing at a time
 * in a tree to check DocumentsEqual itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "engine/core/Resources.h"

#include "game/scenario/ScenarioDocuments.h"
#include "tests/game/scenario/ScenarioSamples.h"

using namespace Schemas;

namespace {

// read -> write -> read gives an equal tree, and the second write the same text.
template <class Root>
void ExpectRoundTrip(const std::string& text, const std::string& name) {
    SCOPED_TRACE(name);
    auto first = ReadDocument<Root>(text, name);
    // ASSERT_TRUE returns from this helper, not from the test that called it, so an unreadable
    // document ends its own round trip and the caller goes on to the next one. It also keeps
    // value() from being used on a failed read.
    ASSERT_TRUE(first.ok()) << first.error();
    std::string written = WriteDocument(*first.value());
    auto second = ReadDocument<Root>(written, name + " (written)");
    ASSERT_TRUE(second.ok()) << second.error() << "\n" << written;
    EXPECT_TRUE(DocumentsEqual(*first.value(), *second.value())) << written;
    // The second text is compared with the writer's first output, not with the input, because the
    // input may spell the same value differently. OverrunScenario, for instance, has a boolean as
    // 1 where the writer puts true or false.
    EXPECT_EQ(WriteDocument(*second.value()), written);
}

// A definition that cannot be loaded becomes an empty text here, so it is left to the first read
// in ExpectRoundTrip to report it.
std::string AssetText(const std::string& model) {
    return engine::Resources::LoadText("XML/AircraftDefinitions/" + model).value_or("");
}

// Builds a new tree on each call, so a test may change its own without touching another's. What it
// leaves unset matters too: the aircraft model is not assigned, yet the written text is expected
// to say Airbus A320, which pins that default.
Ptr<BrimlowScenarioType> LandMission() {
    auto s = std::make_shared<BrimlowScenarioType>();
    s->BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    s->BrimlowInitialData->BrimlowScenarioName = "Gate fire";
    s->BrimlowInitialData->BrimlowPlace = PlaceType::WildField;
    // The damage set is an optional list and must be given a value before the loop pushes into it.
    s->BrimlowAircraftDamageSet.emplace();
    for (auto part : kRandomGeneratorDamageOrder) {
        auto d = std::make_shared<BrimlowAircraftDamageType>();
        d->BrimlowAircraftComponent = part;
        d->BrimlowIsOnFire = part == BrimlowAircraftComponentType::RightEngine;
        s->BrimlowAircraftDamageSet->push_back(d);
    }
    s->BrimlowDanger = std::make_shared<BrimlowDangerType>();
    auto fire = std::make_shared<BrimlowDangerDynamicsType>();
    // The values exercise number output: 40 is written without a decimal point, 100.0 / 3 needs 17
    // digits (33.333333333333336) to read back as the same double, and 1e-7 comes out as 1e-07.
    // 33.3 and 0.1 have no exact binary form but keep their short spelling.
    fire->BrimlowRange1Pre = 33.3;
    fire->BrimlowRange2Pre = 40;
    fire->BrimlowRange1Post = 0.1;
    fire->BrimlowRange2Post = 100.0 / 3;
    fire->BrimlowTimeFromPreToPost = 1e-7;
    // One fire source is set and the smoke list is left without a value, so no smoke element may
    // appear in the text or come back from a file.
    s->BrimlowDanger->BrimlowFireSource.emplace({fire});
    s->BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
    // The percentages not set here are expected as 0 in the written text; they are not left out.
    s->BrimlowPassengersAndCrew->BrimlowTakeLuggagePercentage = 20;
    s->BrimlowPassengersAndCrew->BrimlowNoErrorPercentage = 80;
    return s;
}

}  // namespace

TEST(RoundTrip, EveryDocumentKind) {
    ExpectRoundTrip<EmergencyScenarioType>(SampleText("OverrunScenario"), "OverrunScenario");
    ExpectRoundTrip<EmergencyScenarioType>(SampleText("MinimalScenario"), "MinimalScenario");
    ExpectRoundTrip<ComplexBehaviorType>(SampleText("LeaveBySeatRow"), "LeaveBySeatRow");
    ExpectRoundTrip<ComplexBehaviorType>(SampleText("ChooseExitSide"), "ChooseExitSide");
    ExpectRoundTrip<AircraftDefinitionType>(SampleText("TinyCabin"), "TinyCabin");
    // These definitions come from the program's assets instead of the samples folder.
    for (const char* model : {"AirbusA320", "Boeing777300ER", "EmbraerERJ145"})
        ExpectRoundTrip<AircraftDefinitionType>(AssetText(model), model);
    ExpectRoundTrip<BrimlowScenarioType>(SampleText("RiverMission"), "RiverMission");
}

// The written form of the generator document, exactly: declaration, root namespaces,
// members in table order, shortest numbers, the producer's damage order, and no water
// time on land.
TEST(RoundTrip, GeneratorDocumentAsWritten) {
    auto mission = LandMission();
    std::string text = WriteDocument(*mission);
    const std::string ns = "http://schemas.cabindrill.example/BrimlowScenario.xsd";
    // The raw strings make line breaks and the two-space indentation part of the comparison. The
    // enumerator WildField is written as two words.
    std::string expected = R"(<?xml version="1.0" encoding="utf-8"?>
<BrimlowScenario xmlns=")" + ns + R"(" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <BrimlowInitialData>
    <BrimlowScenarioName>Gate fire</BrimlowScenarioName>
    <BrimlowAircraftModel>Airbus A320</BrimlowAircraftModel>
    <BrimlowPlace>Wild Field</BrimlowPlace>
  </BrimlowInitialData>
  <BrimlowAircraftDamageSet>
)";
    // The parts are spelled out instead of taken from kRandomGeneratorDamageOrder, so a change to
    // that table fails the test and does not silently change the expectation with it.
    for (const char* part : {"Head", "LeftWing", "RightWing", "Tail", "LeftEngine", "RightEngine"})
        expected += std::string("    <BrimlowAircraftDamage>\n      <BrimlowAircraftComponent>") + part +
                    "</BrimlowAircraftComponent>\n      <BrimlowIsBroken>false</BrimlowIsBroken>\n      "
                    "<BrimlowIsOnFire>" + (std::string(part) == "RightEngine" ? "true" : "false") +
                    "</BrimlowIsOnFire>\n    </BrimlowAircraftDamage>\n";
    expected += R"(  </BrimlowAircraftDamageSet>
  <BrimlowDanger>
    <BrimlowFireSource>
      <BrimlowRange1Pre>33.3</BrimlowRange1Pre>
      <BrimlowRange2Pre>40</BrimlowRange2Pre>
      <BrimlowRange1Post>0.1</BrimlowRange1Post>
      <BrimlowRange2Post>33.333333333333336</BrimlowRange2Post>
      <BrimlowTimeFromPreToPost>1e-07</BrimlowTimeFromPreToPost>
    </BrimlowFireSource>
  </BrimlowDanger>
  <BrimlowPassengersAndCrew>
)";
    for (const char* share :
         {"UserSeatLength", "UserSeatWidth", "OccupiedSeats", "NoBrace", "NoTakeLifeVest", "InflateLifeVestOnSeat",
          "InflateLifeVestAfterAisle", "TakeLuggage", "NonClosestExit", "IgnoreSmoke", "IgnoreFlames",
          "NoInflateLifeVest", "NoError", "InjuredCrew"}) {
        // The conversion to std::string makes == compare characters; two plain char pointers would
        // be compared by address.
        std::string value = std::string(share) == "TakeLuggage" ? "20" : std::string(share) == "NoError" ? "80" : "0";
        expected += std::string("    <Brimlow") + share + "Percentage>" + value + "</Brimlow" + share + "Percentage>\n";
    }
    expected += "  </BrimlowPassengersAndCrew>\n</BrimlowScenario>\n";
    EXPECT_EQ(text, expected);
}

TEST(RoundTrip, GeneratorFileKeepsWaterFlagAndDamageOrder) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    auto dir = std::filesystem::temp_directory_path() / ("cabindrill-brimlow-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = dir / "Mission.xml";

    // Both passes write the same file, so the river pass also checks that an existing file is
    // replaced. The order matters after the loop: the file then holds the river mission, which
    // differs from the land mission of the failing write.
    for (bool onRiver : {false, true}) {
        SCOPED_TRACE(onRiver ? "river" : "land");
        auto mission = LandMission();
        // Only the component names are rewritten for the river. The fire flags stay at their
        // positions, so the sixth entry still burns, whichever part it now names.
        if (onRiver) {
            mission->BrimlowInitialData->BrimlowPlace = PlaceType::River;
            // The time is carried by a value and a Specified flag, and both are set. On land
            // neither is touched, and the flag must come back false.
            mission->BrimlowDanger->BrimlowWaterTimeToReachMaxLevel = 90;
            mission->BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified = true;
            // The level editor lists the parts in the enumeration's order.
            for (std::size_t i = 0; i < kLevelEditorDamageOrder.size(); ++i)
                mission->BrimlowAircraftDamageSet->at(i)->BrimlowAircraftComponent = kLevelEditorDamageOrder[i];
        }
        ASSERT_EQ(WriteDocumentFile(*mission, file), "");
        auto back = ReadDocumentFile<BrimlowScenarioType>(file);
        ASSERT_TRUE(back.ok()) << back.error();
        EXPECT_TRUE(DocumentsEqual(*mission, *back.value()));
        EXPECT_EQ(back.value()->BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified, onRiver);
        // Index 1 is enough to tell the two orders apart: the generator has LeftWing there and the
        // level editor has Tail.
        EXPECT_EQ(back.value()->BrimlowAircraftDamageSet->at(1)->BrimlowAircraftComponent,
                  onRiver ? BrimlowAircraftComponentType::Tail : BrimlowAircraftComponentType::LeftWing);
        EXPECT_FALSE(back.value()->BrimlowDanger->BrimlowSmokeSource.has_value());
    }

    // A write that cannot finish leaves the file that was there.
    auto before = ReadDocumentFile<BrimlowScenarioType>(file);
    // A directory now occupies the name the writer needs for its partial file, which makes the
    // write fail before Mission.xml is touched.
    std::filesystem::create_directory(dir / "Mission.xml.partial");
    // The message names the target file, not the partial one.
    EXPECT_EQ(WriteDocumentFile(*LandMission(), file), (dir / "Mission.xml").string() + ": cannot be written");
    auto after = ReadDocumentFile<BrimlowScenarioType>(file);
    ASSERT_TRUE(after.ok()) << after.error();
    EXPECT_TRUE(DocumentsEqual(*before.value(), *after.value()));
    EXPECT_EQ(ReadDocumentFile<BrimlowScenarioType>(dir / "None.xml").error(), (dir / "None.xml").string() + ": cannot be read");
    std::filesystem::remove_all(dir);
}

// Equality must see every difference, or the round trips above would prove nothing.
TEST(RoundTrip, EqualityTellsTreesApart) {
    auto original = ReadDocument<EmergencyScenarioType>(SampleText("OverrunScenario"), "a").value();
    // Each call reads the sample afresh. Copying the pointer instead would share one tree, and a
    // change would reach the original too.
    auto copy = [&] { return ReadDocument<EmergencyScenarioType>(SampleText("OverrunScenario"), "b").value(); };
    // The control for the loop below: without it, an equality that rejected everything would pass.
    // The differing document names must not count as a difference.
    ASSERT_TRUE(DocumentsEqual(*original, *copy()));

    // Returns a reference, so the changes below land in the tree itself. It relies on the sample
    // having a second passenger track with a second event.
    auto request = [](EmergencyScenarioType& s) -> PersonBehaviorType& {
        return *s.DynamicData->PassengersTracks->at(1)->PersonBehaviorEvent->at(1)->Behavior;
    };
    // Each entry makes one kind of difference, among them a Specified flag without a new value,
    // another condition type in a nested list, a removed optional list, a shorter list and a date
    // moved by one second.
    const std::function<void(EmergencyScenarioType&)> changes[] = {
        [&](auto& s) { request(s).Target = "1R"; },
        [&](auto& s) { request(s).HealthConditionSpecified = true; },
        [&](auto& s) {
            // The cast to a reference throws if the sample's condition is no longer an
            // AndBooleanConditionType, so the change cannot quietly miss its target.
            auto& all = dynamic_cast<AndBooleanConditionType&>(*request(s).BooleanCondition);
            all.BooleanCondition->at(0) = std::make_shared<AtomicBooleanConditionType>();
        },
        [](auto& s) { s.DynamicData->AircraftTracks->SmokeTrack.reset(); },
        [](auto& s) { s.DynamicData->AircraftTracks->SmokeTrack->at(0)->SmokeEvent->at(1)->Density = 0.99; },
        [](auto& s) { s.DynamicData->SettingTracks->WeatherTrack->WeatherEvent->at(0)->RainIntensity->pop_back(); },
        [](auto& s) { s.StaticData->MetaData->AccidentDate = s.StaticData->MetaData->AccidentDate.AddSeconds(1); },
        [](auto& s) { s.DynamicData->CrewTracks->at(0)->Tag->at(0) += "x"; },
        [](auto& s) { s.DynamicData->AudioTracks->at(0)->AudioEvent->at(1)->Subtitle.reset(); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        auto changed = copy();
        changes[i](*changed);
        EXPECT_FALSE(DocumentsEqual(*original, *changed));
    }

    // NaN compares unequal to itself under ==, so DocumentsEqual needs its own rule for it;
    // otherwise a tree holding NaN would differ from its own round trip.
    auto nan = copy();
    auto nanToo = copy();
    nan->DynamicData->SettingTracks->AltitudeTrack->AltitudeEvent->at(0)->Altitude = std::nan("");
    nanToo->DynamicData->SettingTracks->AltitudeTrack->AltitudeEvent->at(0)->Altitude = std::nan("");
    EXPECT_TRUE(DocumentsEqual(*nan, *nanToo));
}
