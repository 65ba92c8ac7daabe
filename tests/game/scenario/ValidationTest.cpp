/*
 * Breaks one rule at a time in a sample document and compares the reader's error message word for
 * word. Each row of kCases gives a sample, a text replacement and the expected message; the first
 * test applies the edit and hands the text to Read, which chooses the root type by the sample's
 * name. The second test reads the same samples unedited, so an error in the first can be laid to
 * the edit. The last test calls ValidateDocument directly on trees that were built or changed in
 * code.
 */
#include <gtest/gtest.h>

#include "game/scenario/ScenarioDocuments.h"
#include "tests/game/scenario/ScenarioSamples.h"

using namespace Schemas;

namespace {

// One row of the table: a single edit to a sample and the message it must cause. An edit should
// break one rule, because a single message is compared.
struct LimitCase {
    // Takes no part in the comparison; it goes on the trace, so a failing row can be found.
    const char* limit;
    // Serves twice: as the file name without its extension for SampleText, and as the key by which
    // Read chooses the root type.
    const char* sample;
    // Edited looks for `from` as plain text and replaces its first occurrence, so line breaks and
    // indentation must match the sample exactly. An empty `to` cuts the passage out.
    std::string from, to;
    std::string error;  // the whole message
};

// Turns both outcomes into one string, so callers need a single comparison. An edit that breaks no
// rule then shows up as "read without error" in place of the expected message.
template <class Root>
std::string ErrorOf(const std::string& text) {
    // The name given here is the prefix of the expected messages in the table.
    auto result = ReadDocument<Root>(text, "XML/Test");
    return result ? "read without error" : result.error();
}

// The root type has to be chosen at run time, while ReadDocument takes it as a template argument,
// hence the chain of names.
std::string Read(const std::string& sample, const std::string& text) {
    // This is a substring match, which covers OverrunScenario and MinimalScenario. A new sample of
    // another kind must not have "Scenario" in its name, or it would be read as an emergency
    // scenario.
    if (sample.find("Scenario") != std::string::npos) return ErrorOf<EmergencyScenarioType>(text);
    if (sample == "TinyCabin") return ErrorOf<AircraftDefinitionType>(text);
    if (sample == "RiverMission") return ErrorOf<BrimlowScenarioType>(text);
    // Names not recognised above end here; among the present samples these are ChooseExitSide and
    // LeaveBySeatRow.
    return ErrorOf<ComplexBehaviorType>(text);
}

// Paths in the messages count repeated elements from 1: setting ToRow to 2 in the second
// SeatRowSet, whose FromRow is 3, gives SeatRowSet[2] and "2 < 3". The row numbers 2147483647 and
// -2147483648 are the ends of the 32-bit range, so they still parse as integers and reach the
// 0..999 check. Some rows put an element into another namespace instead of deleting it; it must
// then count as missing, although its local name is unchanged.
const LimitCase kCases[] = {
    {"required member", "MinimalScenario", "<InitialSeat><Row>7</Row><Column>C</Column></InitialSeat>", "",
     "XML/Test: /EmergencyScenario/DynamicData/PassengersTracks/PassengerBehaviorTrack[1]/InitialSeat: missing"},
    {"required wrapper", "MinimalScenario", "<AudioTracks />", "",
     "XML/Test: /EmergencyScenario/DynamicData/AudioTracks: missing"},
    {"at least one event", "MinimalScenario",
     "<AltitudeEvent><TimeStamp>2015-01-01T15:00:00</TimeStamp><Altitude>0</Altitude></AltitudeEvent>", "",
     "XML/Test: /EmergencyScenario/DynamicData/SettingTracks/AltitudeTrack/AltitudeEvent: missing (at least one is "
     "needed)"},
    {"at least one door track", "MinimalScenario",
     "<DoorStatusTrack>\n        <ExitName>1L</ExitName>\n        <DoorStatusEvent><TimeStamp>2015-01-01T15:00:00</TimeStamp>"
     "<Openable>true</Openable></DoorStatusEvent>\n      </DoorStatusTrack>",
     "",
     "XML/Test: /EmergencyScenario/DynamicData/AircraftTracks/DoorStatusTrack: missing (at least one is needed)"},
    {"door tracks name their exit", "MinimalScenario", "<ExitName>1L</ExitName>", "",
     "XML/Test: /EmergencyScenario/DynamicData/AircraftTracks/DoorStatusTrack[1]/ExitName: missing"},
    {"enough passenger tracks", "MinimalScenario", "<PassengerNumber>1</PassengerNumber>",
     "<PassengerNumber>2</PassengerNumber>",
     "XML/Test: /EmergencyScenario/DynamicData/PassengersTracks: holds 1 tracks, fewer than PassengerNumber (2)"},
    {"enough crew tracks", "MinimalScenario", "<CabinCrewNumber>1</CabinCrewNumber>",
     "<CabinCrewNumber>3</CabinCrewNumber>",
     "XML/Test: /EmergencyScenario/DynamicData/CrewTracks: holds 1 tracks, fewer than CabinCrewNumber (3)"},
    {"no negative head count", "MinimalScenario", "<CabinCrewNumber>1</CabinCrewNumber>",
     "<CabinCrewNumber>-1</CabinCrewNumber>",
     "XML/Test: /EmergencyScenario/StaticData/MandatoryData/CabinCrewNumber: is negative (-1)"},
    {"crew stand at a placeholder", "MinimalScenario",
     "<InitialPosition xsi:type=\"PlaceholderPositionType\"><PlaceholderName>CSeat1L</PlaceholderName></InitialPosition>",
     "<InitialPosition xsi:type=\"CoordinatePositionType\"><X>1</X><Y>0</Y><Z>2</Z></InitialPosition>",
     "XML/Test: /EmergencyScenario/DynamicData/CrewTracks/CrewBehaviorTrack[1]/InitialPosition: must be a "
     "PlaceholderPositionType"},
    {"events in time order", "OverrunScenario", "<TimeStamp>2015-01-01T15:00:40</TimeStamp><Openable>1</Openable>",
     "<TimeStamp>2014-12-31T23:00:00</TimeStamp><Openable>1</Openable>",
     "XML/Test: /EmergencyScenario/DynamicData/AircraftTracks/DoorStatusTrack[2]/DoorStatusEvent[2]/TimeStamp: "
     "earlier than the event before it (2014-12-31T23:00:00 < 2015-01-01T15:00:00)"},
    {"one player", "OverrunScenario", "<Tag>Passenger3C</Tag>", "<Tag>User</Tag>",
     "XML/Test: /EmergencyScenario/DynamicData/PassengersTracks/PassengerBehaviorTrack[2]/Tag[1]: a second track "
     "is tagged \"User\"; only one passenger is the player"},
    {"rows ascend in a set", "TinyCabin", "<ToRow>4</ToRow>", "<ToRow>2</ToRow>",
     "XML/Test: /AircraftDefinition/SeatRowSets/SeatRowSet[2]/ToRow: is below FromRow (2 < 3)"},
    {"row numbers bounded", "TinyCabin", "<ToRow>4</ToRow>", "<ToRow>2147483647</ToRow>",
     "XML/Test: /AircraftDefinition/SeatRowSets/SeatRowSet[2]/ToRow: is outside 0..999 (2147483647)"},
    {"row numbers not negative", "TinyCabin", "<FromRow>3</FromRow>", "<FromRow>-2147483648</FromRow>",
     "XML/Test: /AircraftDefinition/SeatRowSets/SeatRowSet[2]/FromRow: is outside 0..999 (-2147483648)"},
    {"exit names unique", "TinyCabin", "</FloorLevelExits>",
     "</FloorLevelExits><OverwingExits><OverwingExit><DoorName>1L</DoorName></OverwingExit></OverwingExits>",
     "XML/Test: /AircraftDefinition/OverwingExits/OverwingExit[1]/DoorName: exit name \"1L\" is used twice"},
    {"a seat row set has its configuration", "TinyCabin", "<SeatClass>Economy</SeatClass>\n      <SeatRowConfiguration>",
     "<SeatClass>Economy</SeatClass>\n      <SeatRowConfiguration xmlns=\"urn:elsewhere\">",
     "XML/Test: /AircraftDefinition/SeatRowSets/SeatRowSet[2]/SeatRowConfiguration: missing"},
    {"percentages within 0..100", "RiverMission", "<BrimlowOccupiedSeatsPercentage>80",
     "<BrimlowOccupiedSeatsPercentage>150",
     "XML/Test: /BrimlowScenario/BrimlowPassengersAndCrew/BrimlowOccupiedSeatsPercentage: is outside 0..100 (150)"},
    {"percentages finite", "RiverMission", "<BrimlowNoErrorPercentage>85", "<BrimlowNoErrorPercentage>NaN",
     "XML/Test: /BrimlowScenario/BrimlowPassengersAndCrew/BrimlowNoErrorPercentage: is not a finite number (NaN)"},
    {"stretch ranges are percentages", "RiverMission", "<BrimlowRange2Post>100", "<BrimlowRange2Post>INF",
     "XML/Test: /BrimlowScenario/BrimlowDanger/BrimlowSmokeSource[1]/BrimlowRange2Post: is not a finite number (INF)"},
    {"a stretch ends after it starts", "RiverMission", "<BrimlowRange2Pre>45", "<BrimlowRange2Pre>35",
     "XML/Test: /BrimlowScenario/BrimlowDanger/BrimlowFireSource[1]/BrimlowRange2Pre: is below BrimlowRange1Pre"},
    {"water time usable", "RiverMission", "<BrimlowWaterTimeToReachMaxLevel>90",
     "<BrimlowWaterTimeToReachMaxLevel>-5",
     "XML/Test: /BrimlowScenario/BrimlowDanger/BrimlowWaterTimeToReachMaxLevel: is negative (-5)"},
    {"each aircraft part once", "RiverMission", "<BrimlowAircraftComponent>Tail", "<BrimlowAircraftComponent>Head",
     "XML/Test: /BrimlowScenario/BrimlowAircraftDamageSet/BrimlowAircraftDamage[4]/BrimlowAircraftComponent: Head is "
     "listed twice"},
    {"the generator's parts are required", "RiverMission", "<BrimlowDanger>", "<BrimlowDanger xmlns=\"urn:elsewhere\">",
     "XML/Test: /BrimlowScenario/BrimlowDanger: missing"},
    {"a choice carries its condition", "ChooseExitSide",
     "<BooleanCondition xsi:type=\"pb:AtomicBooleanConditionType\"><pb:Name>AlwaysTrue</pb:Name></BooleanCondition>", "",
     "XML/Test: /ComplexBehavior/Choice[2]/BooleanCondition: missing"},
    {"every step has its sub-behaviour (here in the wrong namespace)", "LeaveBySeatRow", "<SubBehavior><Name xmlns",
     "<SubBehavior xmlns=\"http://schemas.cabindrill.example/PersonBehavior.xsd\"><Name xmlns",
     "XML/Test: /ComplexBehavior/Step[2]/SubBehavior: missing"},
    {"and/or hold at least one item", "OverrunScenario",
     "<pb:BooleanCondition xsi:type=\"pb:AtomicBooleanConditionType\"><pb:Name>DoorIsOpen</pb:Name></pb:BooleanCondition>\n"
     "                <pb:BooleanCondition xsi:type=\"pb:AtomicBooleanConditionType\"><pb:Name>DoorIsOpenable</pb:Name></pb:BooleanCondition>",
     "",
     "XML/Test: /EmergencyScenario/DynamicData/PassengersTracks/PassengerBehaviorTrack[2]/PersonBehaviorEvent[2]/"
     "Behavior/BooleanCondition/BooleanCondition[2]/BooleanCondition: missing (at least one is needed)"},
    {"a complex behaviour has a name", "ChooseExitSide", "<Name>ChooseExitSide</Name>", "",
     "XML/Test: /ComplexBehavior/Name: missing"},
};

}  // namespace

TEST(DocumentLimits, EachViolationIsNamedWithItsPath) {
    // The rows are checked with EXPECT, so one failing row does not hide the ones after it.
    for (const LimitCase& c : kCases) {
        SCOPED_TRACE(c.limit);
        // If `from` is not found, Edited records a failure and passes the text on unchanged, so
        // the same row normally fails a second time here with "read without error".
        EXPECT_EQ(Read(c.sample, Edited(SampleText(c.sample), c.from, c.to)), c.error);
    }
}

TEST(DocumentLimits, SamplesAreWithinLimits) {
    // These are the six samples that kCases edits. A sample used by a new row belongs here too, or
    // that row could pass on an error the sample already had.
    for (const char* sample : {"OverrunScenario", "MinimalScenario", "TinyCabin", "RiverMission", "ChooseExitSide",
                               "LeaveBySeatRow"}) {
        SCOPED_TRACE(sample);
        EXPECT_EQ(Read(sample, SampleText(sample)), "read without error");
    }
}

// A document built in code is checked by the same rules before it is used.
TEST(DocumentLimits, DocumentsBuiltInCode) {
    // A scenario with nothing filled in. The expected message ends at the initial data: one
    // violation is reported, not a list.
    BrimlowScenarioType scenario;
    EXPECT_EQ(ValidateDocument(scenario, "generated"), "generated: /BrimlowScenario/BrimlowInitialData: missing");

    auto read = ReadDocument<BrimlowScenarioType>(SampleText("RiverMission"), "river");
    ASSERT_TRUE(read.ok()) << read.error();
    // An empty string means that no rule is broken. Checking this first ties the error below to
    // the added entry alone.
    EXPECT_EQ(ValidateDocument(*read.value(), "river"), "");
    // The sample lists six parts, so the null pointer becomes the seventh entry, [7] when counted
    // from 1. The validator has to notice it before looking inside the entry.
    read.value()->BrimlowAircraftDamageSet->push_back(nullptr);
    EXPECT_EQ(ValidateDocument(*read.value(), "river"),
              "river: /BrimlowScenario/BrimlowAircraftDamageSet/BrimlowAircraftDamage[7]: is an empty entry");
}
