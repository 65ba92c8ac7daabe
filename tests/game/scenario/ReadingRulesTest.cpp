/*
 * Checks the rules by which scenario XML becomes objects, mostly through one table. A row names a
 * sample, may make one edit to it, and then gives either part of the expected error or a probe
 * that renders some of the result as text. The table test reads each row through Read, which puts
 * the four document types behind one variant, and compares. Separate tests cover malformed input
 * and the configurable namespace base, which changes a shared setting and must put it back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "engine/core/Settings.h"
#include "engine/xml/XmlValues.h"
#include "game/scenario/ScenarioDocuments.h"
#include "game/scenario/SchemaNamespaces.h"
#include "tests/game/scenario/ScenarioSamples.h"

using namespace Schemas;

namespace {

using AnyDocument = std::variant<Ptr<EmergencyScenarioType>, Ptr<ComplexBehaviorType>, Ptr<AircraftDefinitionType>,
                                 Ptr<BrimlowScenarioType>>;

// Selects the document type to read. The accessors below rely on a row's kind matching the type
// its probe asks for.
enum class Kind { Emergency, Complex, Aircraft, Brimlow };

// A row with an error expects the read to fail and its probe is not run. Otherwise the read must
// succeed, and the probe's text must equal expected.
struct ReadingCase {
    const char* rule;
    Kind kind;
    const char* sample;
    std::string from, to;  // one edit of the sample; empty from reads it as it is
    std::string error;     // a part of the expected error, or empty when the read succeeds
    std::function<std::string(const AnyDocument&)> probe = {};
    std::string expected = {};
};

engine::xml::Result<AnyDocument> Read(Kind kind, const std::string& text) {
    // Wraps a typed result in the variant and passes a failure's message on unchanged, so the
    // checks see the reader's own wording.
    auto as = [](auto result) {
        return result ? engine::xml::Result<AnyDocument>::Success(AnyDocument(result.value()))
                      : engine::xml::Result<AnyDocument>::Failure(result.error());
    };
    switch (kind) {
    case Kind::Emergency: return as(ReadDocument<EmergencyScenarioType>(text, "sample"));
    case Kind::Complex: return as(ReadDocument<ComplexBehaviorType>(text, "sample"));
    case Kind::Aircraft: return as(ReadDocument<AircraftDefinitionType>(text, "sample"));
    case Kind::Brimlow: return as(ReadDocument<BrimlowScenarioType>(text, "sample"));
    }
    // Reached only if kind holds a value outside the enumeration.
    return engine::xml::Result<AnyDocument>::Failure("unknown kind");
}

// Throws if the document holds another type, so a row with the wrong kind fails instead of reading
// the wrong object.
const EmergencyScenarioType& Scenario(const AnyDocument& d) { return *std::get<Ptr<EmergencyScenarioType>>(d); }
const ComplexBehaviorType& Complex(const AnyDocument& d) { return *std::get<Ptr<ComplexBehaviorType>>(d); }

// Indices here count from 0, while the paths in error messages count from 1: FlightPhaseEvent[2]
// in an error is at(1) in a probe.
const PassengerBehaviorTrackType& Passenger(const AnyDocument& d, std::size_t i) {
    return *Scenario(d).DynamicData->PassengersTracks->at(i);
}
const PersonBehaviorType& Request(const AnyDocument& d, std::size_t track, std::size_t event) {
    return *Passenger(d, track).PersonBehaviorEvent->at(event)->Behavior;
}
// Works only for sequences; the cast to a reference throws for a complex behaviour of another
// kind.
const StepType& Step(const AnyDocument& d, std::size_t i) {
    return *dynamic_cast<const SequenceBehaviorType&>(Complex(d)).Step->at(i);
}

// The quotes keep a present but empty string, shown as '', apart from one that was not in the
// document.
std::string Text(const OptionalString& s) { return s ? "'" + *s + "'" : "absent"; }
// Keeps an empty list, shown as 0, apart from a list that is absent.
template <class T>
std::string Count(const OptionalList<T>& list) {
    return list ? std::to_string(list->size()) : "absent";
}
// Shows the value together with its flag, since an absent condition and a written "Healthy" have
// the same value.
std::string Health(const PersonBehaviorType& r) {
    return std::string(Identifier(r.HealthCondition)) + (r.HealthConditionSpecified ? " flagged" : " unflagged");
}

// The opening tag that the three xsi:type rows replace, each with a different faulty marker. It
// must match the sample's text exactly.
const char* const kAnd = "<pb:BooleanCondition xsi:type=\"pb:AndBooleanConditionType\">";

// Most rows read an unedited sample and probe it. Error texts are matched as parts, so a row
// states only the piece that matters to its rule.
const ReadingCase kCases[] = {
    {"enumeration texts are matched exactly", Kind::Emergency, "OverrunScenario",
     "<FlightPhase>Post-Impact</FlightPhase>", "<FlightPhase>PostImpact</FlightPhase>",
     "FlightPhaseTrack/FlightPhaseEvent[2]/FlightPhase: 'PostImpact' is not one of the listed texts (the text of "
     "PostImpact is \"Post-Impact\")"},
    {"an enumeration's document text reads as its value", Kind::Emergency, "OverrunScenario", "", "", "",
     [](const AnyDocument& d) {
         // The second phase event is written "Post-Impact" but identifies itself as PostImpact;
         // the row above shows that the identifier is not accepted as document text.
         const auto& s = Scenario(d);
         return std::string(Identifier(s.DynamicData->SettingTracks->FlightPhaseTrack->FlightPhaseEvent->at(1)->FlightPhase)) +
                " " + std::string(Identifier(s.StaticData->MandatoryData->AircraftModel));
     },
     "PostImpact EmbraerERJ145"},
    {"an absent flagged value reads its zero with the flag down", Kind::Emergency, "OverrunScenario", "", "", "",
     [](const AnyDocument& d) {
         // The first request leaves the condition out, the second writes Healthy and the crew's
         // writes another value. Only the flag separates the first two.
         const auto& crew = *Scenario(d).DynamicData->CrewTracks->at(0);
         return Health(Request(d, 0, 0)) + ", " + Health(Request(d, 1, 0)) + ", " +
                Health(*crew.PersonBehaviorEvent->at(1)->Behavior);
     },
     "Healthy unflagged, Healthy flagged, Dead flagged"},
    {"absent defaulted members keep their defaults", Kind::Emergency, "OverrunScenario", "", "", "",
     [](const AnyDocument& d) {
         // The first passenger states none of these members and shows the defaults; the second
         // states all of them, which proves that the defaults do not override what was read.
         auto show = [](const PassengerBehaviorTrackType& t) {
             return std::string(Identifier(t.Quality)) + "/" + std::string(Identifier(t.Gender)) + "/" +
                    std::string(Identifier(t.AgeRange)) + "/" + std::string(Identifier(t.Error));
         };
         // Here an absent volume becomes 1, its default, unlike a flagged member without a
         // default, which becomes zero.
         const auto& audio = *Scenario(d).DynamicData->AudioTracks->at(0);
         return show(Passenger(d, 0)) + " " + show(Passenger(d, 1)) + " volume " +
                engine::xml::FormatDouble(audio.AudioEvent->at(0)->Volume) + "," +
                engine::xml::FormatDouble(audio.AudioEvent->at(1)->Volume);
     },
     "Any/Any/Any/NoError High/Female/Adult/TakeLuggage volume 1,0.5"},
    {"a child in the wrong namespace is ignored", Kind::Emergency, "OverrunScenario",
     "<pb:Name>FastenSeatBelt</pb:Name>", "<Name>FastenSeatBelt</Name>", "",
     [](const AnyDocument& d) { return Text(Request(d, 0, 0).Name); }, "absent"},
    {"prefixed and default-namespace children read alike", Kind::Emergency, "MinimalScenario", "", "", "",
     [](const AnyDocument& d) { return Text(Request(d, 0, 0).Name); }, "'Idle'"},
    {"members in any order, unknown elements skipped", Kind::Emergency, "OverrunScenario",
     "<Tag>Passenger3C</Tag>\n        <Tag>Nervous</Tag>\n        <Quality>High</Quality>",
     "<Quality>High</Quality><Mood>calm</Mood><Tag>Passenger3C</Tag>\n        <Tag>Nervous</Tag>", "",
     [](const AnyDocument& d) {
         // The edit moves Quality before the tags and puts an unknown Mood between them. The tags
         // must still come out in document order.
         const auto& t = Passenger(d, 1);
         return t.Tag->at(0) + "," + t.Tag->at(1) + " " + std::string(Identifier(t.Quality));
     },
     "Passenger3C,Nervous High"},
    {"conditions nest with their own markers", Kind::Emergency, "OverrunScenario", "", "", "",
     [](const AnyDocument& d) {
         // Expects And(Not(atom), Or(two conditions)). Each cast to a reference throws on another
         // type, so a wrongly chosen variant at any level cannot pass unnoticed.
         auto& top = dynamic_cast<const AndBooleanConditionType&>(*Request(d, 1, 1).BooleanCondition);
         auto& negated = dynamic_cast<const NotBooleanConditionType&>(*top.BooleanCondition->at(0));
         auto& atom = dynamic_cast<const AtomicBooleanConditionType&>(*negated.BooleanCondition);
         auto& any = dynamic_cast<const OrBooleanConditionType&>(*top.BooleanCondition->at(1));
         return std::string(Identifier(atom.Name)) + " " + std::to_string(any.BooleanCondition->size());
     },
     "EvacuationIsOnWater 2"},
    {"an abstract member needs xsi:type", Kind::Emergency, "OverrunScenario", kAnd,
     "<pb:BooleanCondition>", "Behavior/BooleanCondition: xsi:type is missing"},
    {"xsi:type must name an allowed variant", Kind::Emergency, "OverrunScenario", kAnd,
     "<pb:BooleanCondition xsi:type=\"pb:PersonBehaviorType\">", "is not an allowed kind of BooleanConditionType"},
    {"xsi:type is qualified by the variant's namespace", Kind::Emergency, "OverrunScenario", kAnd,
     "<pb:BooleanCondition xsi:type=\"AndBooleanConditionType\">", "is not an allowed kind of BooleanConditionType"},
    {"a zone-less time stamp is required", Kind::Emergency, "MinimalScenario", "2015-01-01T15:00:31",
     "2015-01-01T15:00:31Z", "PersonBehaviorEvent[1]/TimeStamp: '2015-01-01T15:00:31Z' has a time-zone suffix"},
    {"a single member may not repeat", Kind::Emergency, "MinimalScenario", "<Row>7</Row>", "<Row>7</Row><Row>8</Row>",
     "InitialSeat/Row: appears more than once"},
    {"an absent flagged length reads 0", Kind::Emergency, "OverrunScenario", "", "", "",
     [](const AnyDocument& d) {
         // The sign after the number is the flag: "2.5+" was written in the document, "0-" was
         // left out.
         const auto& water = *Scenario(d).DynamicData->AircraftTracks->WaterTrack->at(0);
         auto show = [](const WaterEventType& e) {
             return engine::xml::FormatDouble(e.Length) + (e.LengthSpecified ? "+" : "-");
         };
         return show(*water.WaterEvent->at(0)) + " " + show(*water.WaterEvent->at(1));
     },
     "2.5+ 0-"},
    {"a repeated member with no item is absent; an empty wrapper is empty", Kind::Emergency, "MinimalScenario", "", "",
     "",
     [](const AnyDocument& d) {
         // SmokeTrack and CameraShakeEvent repeat directly in their parent, so having no items
         // leaves them absent. AudioTracks has an element of its own around its items, and that
         // element being there gives an empty list.
         const auto& s = Scenario(d);
         return Count(s.DynamicData->AircraftTracks->SmokeTrack) + " " + Count(s.DynamicData->AudioTracks) + " " +
                Count(s.DynamicData->CameraTracks->CameraShakeTrack->CameraShakeEvent);
     },
     "absent 0 absent"},
    {"a missing wrapper is absent", Kind::Aircraft, "TinyCabin", "", "", "",
     [](const AnyDocument& d) {
         // The second set of seat rows has no central block, so the same rule holds for a wrapper
         // nested deep in the document.
         const auto& a = *std::get<Ptr<AircraftDefinitionType>>(d);
         return Count(a.OverwingExits) + " " + Count(a.FloorLevelExits) + " " +
                Count(a.SeatRowSets->at(1)->SeatRowConfiguration->CentralSeatBlock);
     },
     "absent 1 absent"},
    {"an empty wrapper is an empty list; an empty string is present", Kind::Aircraft, "TinyCabin",
     "</FloorLevelExits>", "</FloorLevelExits><OverwingExits></OverwingExits>", "",
     [](const AnyDocument& d) {
         // The edit adds an empty OverwingExits, hence the leading 0. The three prefixes then read
         // 'FA', an empty string and absent, printed without separators.
         const auto& a = *std::get<Ptr<AircraftDefinitionType>>(d);
         const auto& row = *a.SeatRowSets->at(0)->SeatRowConfiguration;
         return Count(a.OverwingExits) + " " + Text(row.LeftSeatBlock->at(0)->PlaceHolderPrefix) +
                Text(row.CentralSeatBlock->at(0)->PlaceHolderPrefix) + Text(row.RightSeatBlock->at(0)->PlaceHolderPrefix);
     },
     "0 'FA'''absent"},
    {"the root of a complex behaviour needs xsi:type", Kind::Complex, "ChooseExitSide",
     "                 xsi:type=\"ChoiceBehaviorType\">", ">", "/ComplexBehavior: xsi:type is missing"},
    {"a prefixed root marker reads as its variant", Kind::Complex, "LeaveBySeatRow", "", "", "",
     [](const AnyDocument& d) {
         // Comparing typeid checks the exact type of the object behind the base reference, whereas
         // a cast would also accept a type derived from it.
         return std::string(typeid(Complex(d)) == typeid(SequenceBehaviorType) ? "sequence " : "other ") +
                Text(Complex(d).Name);
     },
     "sequence 'LeaveBySeatRow'"},
    {"repeatable is an unqualified attribute, false when absent", Kind::Complex, "LeaveBySeatRow", "", "", "",
     [](const AnyDocument& d) {
         // The flags print as digits, so "10" means that the first step is repeatable and the
         // second is not.
         return std::to_string(Step(d, 0).repeatable) + std::to_string(Step(d, 1).repeatable) + " " +
                (Step(d, 1).BooleanCondition ? "guarded" : "unguarded");
     },
     "10 unguarded"},
    {"a bad attribute value names the attribute", Kind::Complex, "LeaveBySeatRow", "repeatable=\"true\"",
     "repeatable=\"yes\"", "/ComplexBehavior/Step[1]/@repeatable: 'yes' is not a boolean"},
    {"sub-behaviours read in the PersonBehavior namespace", Kind::Complex, "LeaveBySeatRow", "", "", "",
     [](const AnyDocument& d) { return Text(Step(d, 0).SubBehavior->Name) + Text(Step(d, 0).SubBehavior->Target); },
     "'MoveToAisle''ParentTarget'"},
    {"a wrong root namespace is refused", Kind::Brimlow, "RiverMission", "/BrimlowScenario.xsd",
     "/EmergencyScenario.xsd", "/BrimlowScenario: the root element must be BrimlowScenario in namespace"},
    {"generator texts read as their values", Kind::Brimlow, "RiverMission", "<BrimlowPlace>River</BrimlowPlace>",
     "<BrimlowPlace>Wild Field</BrimlowPlace>", "",
     [](const AnyDocument& d) {
         // The document text has a space and the identifier has none. The aircraft model is not
         // edited and shows that the rest still reads.
         const auto& s = *std::get<Ptr<BrimlowScenarioType>>(d);
         return std::string(Identifier(s.BrimlowInitialData->BrimlowPlace)) + " " +
                std::string(Identifier(s.BrimlowInitialData->BrimlowAircraftModel));
     },
     "WildField AirbusA320"},
};

}  // namespace

// All rows run in one test, and the trace names the rule that a failure belongs to.
TEST(ReadingRules, Table) {
    for (const ReadingCase& c : kCases) {
        SCOPED_TRACE(c.rule);
        std::string text = SampleText(c.sample);
        // An empty from means no edit, so it is never passed on as text to search for.
        if (!c.from.empty()) text = Edited(text, c.from, c.to);
        auto result = Read(c.kind, text);
        if (!c.error.empty()) {
            // ASSERT ends the whole table at this row, while EXPECT reports and goes on to the
            // next.
            ASSERT_FALSE(result.ok());
            EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // each error begins with the source name given to Read.
            EXPECT_EQ(result.error().rfind("sample: ", 0), 0u) << result.error();
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error();
        if (c.probe) {
            EXPECT_EQ(c.probe(result.value()), c.expected);
        }
    }
}

TEST(ReadingRules, ByteOrderMarkAndMalformedText) {
    std::string text = SampleText("RiverMission");
    // The three bytes are the UTF-8 byte order mark, which must be skipped before the XML starts.
    EXPECT_TRUE(ReadDocument<BrimlowScenarioType>("\xEF\xBB\xBF" + text, "bom").ok());

    // Cutting the text in half leaves the root element unclosed. The error must carry the given
    // source name and a line, followed by the reason.
    auto cut = ReadDocument<BrimlowScenarioType>(text.substr(0, text.size() / 2), "Missions/Cut.xml");
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().rfind("Missions/Cut.xml: line ", 0), 0u) << cut.error();
    EXPECT_NE(cut.error().find("not well-formed XML"), std::string::npos) << cut.error();

    // For an empty text and for two root elements only the failure is checked, not its wording.
    EXPECT_FALSE(ReadDocument<BrimlowScenarioType>("", "empty").ok());
    EXPECT_FALSE(ReadDocument<BrimlowScenarioType>("<BrimlowScenario xmlns=\"x\"/><Another/>", "two").ok());
}

// Assets and readers agree through one setting; another base is another namespace.
TEST(ReadingRules, NamespaceBaseIsASetting) {
    std::string ours = SampleText("TinyCabin");
    // The same document under another base; only the namespaces differ, so a failed read can be
    // put down to them.
    std::string theirs = Edited(ours, "http://schemas.cabindrill.example/", "urn:elsewhere/");
    // Checks the starting point: with no setting stored, the default base applies, and the sample
    // must read under it.
    EXPECT_EQ(SchemaNamespaceBase(), kDefaultSchemaNamespaceBase);
    EXPECT_TRUE(ReadDocument<AircraftDefinitionType>(ours, "ours").ok());

    // The base is stored without a final slash; NamespaceOf puts one between it and the document
    // name.
    engine::Settings::SetString(std::string(kSchemaNamespaceBaseKey), "urn:elsewhere");
    EXPECT_EQ(NamespaceOf(SchemaDocument::AircraftDefinition), "urn:elsewhere/AircraftDefinition.xsd");
    EXPECT_TRUE(ReadDocument<AircraftDefinitionType>(theirs, "theirs").ok());
    // The setting replaces the default rather than adding to it, so the document that read a
    // moment ago is now refused.
    EXPECT_FALSE(ReadDocument<AircraftDefinitionType>(ours, "ours").ok());
    // Settings outlast this test, and other tests read samples under the default base, so the key
    // must be removed. The checks above use EXPECT, which lets the test reach this line even when
    // one of them fails.
    engine::Settings::DeleteKey(std::string(kSchemaNamespaceBaseKey));
    // Reading works again at once, which shows that the base is looked up anew and not kept from
    // an earlier read.
    EXPECT_TRUE(ReadDocument<AircraftDefinitionType>(ours, "ours").ok());
}
