/*
 * Checks how a mission is drawn at random and how it is translated into the scenario the game
 * plays. Scripted draws replace chance, so a test can state which value decides what, and the
 * translated tracks are flattened to short strings that are compared in order. Most of this runs
 * in a hand-sized cabin whose seats and doors can be worked out on paper; the last test uses the
 * real scene and a seeded generator. The chooser's counts and the last place and side live in
 * statics, so they have to be reset before a test counts on its first draw.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/cabin/Airplane.h"
#include "game/generator/BrimlowDangerPresets.h"
#include "game/generator/BrimlowRandom.h"
#include "game/generator/BrimlowUtils.h"
#include "game/scenario/ScenarioDocuments.h"
#include "support/TempAssets.h"
#include "tests/game/generator/GeneratorFixture.h"

using namespace Schemas;
using engine::Vector3;

namespace {

// A four-row cabin: 10 m long, 4 m wide, the main gear 4 m behind the head end, so 0 % of
// the length is z = -6 and 100 % is z = 4. Rows at z 3, 1, -1, -3; row 3 is the overwing
// row. Doors 1L, 1R, 2L need a crew member, 2R does not.
constexpr const char* kSmallCabin = R"(<?xml version="1.0" encoding="utf-8"?>
<AircraftDefinition xmlns="http://schemas.cabindrill.example/AircraftDefinition.xsd">
  <Name>Small</Name>
  <CabinLength>10</CabinLength><CabinWidth>4</CabinWidth><CabinHeight>2</CabinHeight>
  <MainGearHeight>3</MainGearHeight><MainGearDistanceFromFront>4</MainGearDistanceFromFront>
  <SeatRowSets><SeatRowSet><FromRow>1</FromRow><ToRow>4</ToRow><SeatClass>Economy</SeatClass>
    <SeatRowConfiguration>
      <LeftSeatBlock><SeatIdentifiers><SeatColumn>A</SeatColumn></SeatIdentifiers><SeatIdentifiers><SeatColumn>B</SeatColumn></SeatIdentifiers><SeatIdentifiers><SeatColumn>C</SeatColumn></SeatIdentifiers></LeftSeatBlock>
      <RightSeatBlock><SeatIdentifiers><SeatColumn>D</SeatColumn></SeatIdentifiers><SeatIdentifiers><SeatColumn>E</SeatColumn></SeatIdentifiers><SeatIdentifiers><SeatColumn>F</SeatColumn></SeatIdentifiers></RightSeatBlock>
    </SeatRowConfiguration></SeatRowSet></SeatRowSets>
  <FloorLevelExits>
    <FloorLevelExit><Name>1L</Name><Side>Left</Side><IsOnWings>false</IsOnWings><HasMandatoryFlightAssistant>true</HasMandatoryFlightAssistant></FloorLevelExit>
    <FloorLevelExit><Name>1R</Name><Side>Right</Side><IsOnWings>false</IsOnWings><HasMandatoryFlightAssistant>true</HasMandatoryFlightAssistant></FloorLevelExit>
    <FloorLevelExit><Name>2L</Name><Side>Left</Side><IsOnWings>false</IsOnWings><HasMandatoryFlightAssistant>true</HasMandatoryFlightAssistant></FloorLevelExit>
    <FloorLevelExit><Name>2R</Name><Side>Right</Side><IsOnWings>false</IsOnWings><HasMandatoryFlightAssistant>false</HasMandatoryFlightAssistant></FloorLevelExit>
  </FloorLevelExits>
  <OverwingExits>
    <OverwingExit><DoorName>LeftOverwing1</DoorName><SlideName>LeftOverwingSlide</SlideName><Row>3</Row><Side>Left</Side></OverwingExit>
    <OverwingExit><DoorName>LeftOverwing2</DoorName><SlideName>LeftOverwingSlide</SlideName><Row>3</Row><Side>Left</Side></OverwingExit>
    <OverwingExit><DoorName>RightOverwing1</DoorName><SlideName>RightOverwingSlide</SlideName><Row>3</Row><Side>Right</Side></OverwingExit>
  </OverwingExits>
</AircraftDefinition>
)";

// Builds the small cabin twice over: as a definition file and as named objects in a world, with
// positions that match the definition's lengths. The tests then pass missions through Translate
// and read the resulting tracks.
class SmallCabin : public ::testing::Test {
protected:
    SmallCabin() {
        // The file carries the model's name, and the Airplane below is given only the model, so
        // the definition has to be in place before it is built.
        assets.Write("XML/AircraftDefinitions/AirbusA320.xml", kSmallCabin);
        const float rowZ[] = {3, 1, -1, -3};
        const float columnX[] = {-1.5f, -1.0f, -0.5f, 0.5f, 1.0f, 1.5f};
        // Seats are named by letter and two-digit row, from A01 at x -1.5, z 3 to F04 at x 1.5, z
        // -3. The fixed "0" limits this scheme to nine rows.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                Place(std::string(1, char('A' + c)) + "0" + std::to_string(r + 1), {columnX[c], 0, rowZ[r]});
        Place("1L", {-2, 0, 3.8f});
        Place("1R", {2, 0, 3.8f});
        Place("2L", {-2, 0, -5.8f});
        Place("2R", {2, 0, -5.8f});
        // The overwing doors stand around row 3 at z -1; the two on the left sit 0.4 m before and
        // behind it and share one slide in the definition.
        Place("LeftOverwing1", {-2, 0, -0.6f});
        Place("LeftOverwing2", {-2, 0, -1.4f});
        Place("RightOverwing1", {2, 0, -1});
        // These objects turn up by name as sources in the expected sound list, so adding or
        // renaming one here changes the audio tracks a translation makes.
        engine::GameObject* sources = world.CreateGameObject("PassengerTriggeredAudioSources");
        engine::GameObject* aisles = world.CreateGameObject("Aisles", &sources->transform());
        world.CreateGameObject("Doors1", &aisles->transform());
        world.CreateGameObject("WingsTo1", &aisles->transform());
        engine::GameObject* blocks = world.CreateGameObject("SeatBlocks", &sources->transform());
        world.CreateGameObject("SeatBlockLeft01", &blocks->transform());
        plane = std::make_unique<Airplane>(AircraftModelType::AirbusA320);
        // Earlier tests in the same process leave counts behind, and those would shift the
        // genders, errors and places expected here.
        ResetGeneratorStatics();
    }
    void Place(const std::string& name, Vector3 at) { world.CreateGameObject(name)->transform().SetPosition(at); }

    EmergencyScenarioType Translate(const BrimlowScenarioType& mission, const std::vector<std::string>& interesting = {},
                                    const std::vector<std::string>& permanent = {}) {
        // Both halves work on the same object: the first builds the people, hazards and cameras,
        // the second adds the sounds. The fifth argument stays empty in these tests.
        EmergencyScenarioType played;
        BrimlowUtils::PreTerrainScenarioTranslation(mission, played, *plane, interesting, {}, permanent);
        BrimlowUtils::PostTerrainScenarioTranslation(mission, played, *plane);
        return played;
    }

    // Members are destroyed in reverse order, so the plane goes first, then the world, and the
    // files last.
    TempAssets assets;
    engine::World world;
    std::unique_ptr<Airplane> plane;
};

std::string Text(engine::DateTime t) { return t.ToIsoString(); }

// The document check, but for the one count a mission keeps on purpose: CabinCrewNumber
// counts the injured crew, who get no track (the mission's manager makes one crew member
// per track), where a written document needs a track per counted member.
std::string Validate(const EmergencyScenarioType& played, const std::string& name) {
    // Copying the scenario copies its pointers, not what they point to. Both levels down to
    // MandatoryData are therefore cloned before the write; otherwise the count in the caller's
    // scenario would change too, and the later check for 3 crew with 2 tracks would see 2.
    EmergencyScenarioType copy = played;
    copy.StaticData = std::make_shared<StaticDataType>(*played.StaticData);
    copy.StaticData->MandatoryData = std::make_shared<MandatoryDataType>(*played.StaticData->MandatoryData);
    copy.StaticData->MandatoryData->CabinCrewNumber = int(played.DynamicData->CrewTracks->size());
    return ValidateDocument(copy, name);
}

// "kind at time: position z / size z" of a hazard track's events.
template <class Track, class Event>
std::vector<std::string> Boxes(const Track& track, const OptionalList<Ptr<Event>> Track::*events) {
    std::vector<std::string> out;
    for (const auto& e : *(track.*events)) {
        // Hazard boxes are expected to carry coordinates rather than a placeholder name, so the
        // base position is cast down before X, Y and Z can be read.
        auto* p = dynamic_cast<const CoordinatePositionType*>(e->Position.get());
        char line[128];
        // The %g format drops trailing zeros, which is why the expected text reads 3 and 2.5 and
        // not 3.000000.
        std::snprintf(line, sizeof line, "%s (%g %g %g) [%g %g %g]", Text(e->TimeStamp).c_str(), p->X, p->Y, p->Z,
                      e->Size->X, e->Size->Y, e->Size->Z);
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(BrimlowQuotaChooser, HandsOutTheSharesInTheirKnownOrder) {
    using E = ErrorType;
    // Each case lists the picks in order, because the chooser spreads a share evenly rather than
    // by chance. With 30 % luggage, 0.6 pieces are due by the second pick and one is given; by the
    // eighth 2.4 are due and two are out, so the third waits for the ninth. With 10 % the first
    // comes at the sixth pick, when 0.6 are due. With no shares at all the picks fall on NoFasten.
    struct Case {
        const char* name;
        std::vector<std::pair<E, double>> shares;
        std::vector<E> expected;
    } cases[] = {
        {"luggage 30",
         {{E::TakeLuggage, 30}, {E::NoError, 70}},
         {E::NoError, E::TakeLuggage, E::NoError, E::NoError, E::TakeLuggage, E::NoError, E::NoError, E::NoError,
          E::TakeLuggage, E::NoError, E::NoError, E::TakeLuggage}},
        {"luggage 10",
         {{E::TakeLuggage, 10}, {E::NoError, 90}},
         {E::NoError, E::NoError, E::NoError, E::NoError, E::NoError, E::TakeLuggage, E::NoError}},
        {"all zero", {}, {E::NoFasten, E::NoFasten, E::NoFasten}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected shares and observed counts are both static, and ChooseError keeps adding to the
        // counts. Without clearing them a case would go on from the picks of the one before.
        std::fill(std::begin(BrimlowUtils::errorExpectedFrequencies), std::end(BrimlowUtils::errorExpectedFrequencies), 0);
        std::fill(std::begin(BrimlowUtils::errorObservedFrequencies), std::end(BrimlowUtils::errorObservedFrequencies), 0);
        for (auto [e, share] : c.shares) BrimlowUtils::errorExpectedFrequencies[int(e)] = share;
        std::vector<E> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i) got.push_back(BrimlowUtils::ChooseError());
        EXPECT_EQ(got, c.expected);
    }
    // Choose works on the caller's own arrays and records its picks in the second one, so repeated
    // calls alternate. Equal shares start with the lower index, and the third entry, with share 0,
    // is not picked.
    double genders[3] = {50, 50, 0};
    int seen[3] = {};
    std::vector<int> g;
    for (int i = 0; i < 5; ++i) g.push_back(BrimlowUtils::Choose(genders, seen, 3));
    EXPECT_EQ(g, (std::vector<int>{0, 1, 0, 1, 0}));
    double injured[2] = {50, 50};
    int hurt[2] = {};
    std::vector<int> h;
    for (int i = 0; i < 4; ++i) h.push_back(BrimlowUtils::Choose(injured, hurt, 2));
    EXPECT_EQ(h, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(SmallCabin, TwoRandomMissionsFromFixedDrawsAndTheFirstOnesTranslation) {
    // Values are handed out strictly in call order, so adding, removing or moving one draw in the
    // generator shifts the meaning of those after it. Low numbers say yes to breaking: 0.1 and
    // 0.05 break the left wing and the tail, 0.5 and 0.9 leave the head and the right wing whole.
    // The same 0.7 then sets the tail alight but not the left engine, so the limit is not the same
    // for both.
    ScriptedDraws draws({
        // mission 1: place 1, identity order, left wing and tail break
        1, 0, 1, 2, 0.5, 0.1, 0.9, 0.05,
        // broken parts in the order tail, left wing: the tail burns, the left engine does not
        1, 0.7, 0.7,
        // whole parts head, right wing: the right engine burns
        0, 0.5, 0.2,
        // length, branch d taken, its length; width, occupancy, luggage, injured crew
        40, 0.3, 62.5, 75, 15, 5, 50,
        // mission 2: place 1 again, so the next one; nothing breaks or burns
        1, 0, 1, 2, 0.9, 0.9, 0.9, 0.9, 0, 1, 2, 0.9, 0.9, 0.9, 0.9,
        // length, the river's two smoke draws, width, occupancy, luggage, injured crew
        30, 0.5, 0.1, 20, 30, 10, 0,
    });
    engine::GameObject* holder = world.CreateGameObject("BrimlowRandom");
    // Adding the component already draws the first mission, so the script must be set up before
    // this line.
    auto* generator = holder->AddComponent<BrimlowRandom>();
    EXPECT_EQ(BrimlowRandom::instance.get(), generator);
    // The first mission and its number of draws are kept before the second is drawn, so that the
    // recorded calls can be split between the two.
    const BrimlowScenarioType first = *generator->currentBrimlowScenario;
    const std::size_t firstDraws = draws.calls.size();
    const BrimlowScenarioType second = *BrimlowRandom::Draw();
    // A leftover value would mean that the generator skipped a draw, even if the missions happened
    // to look right.
    EXPECT_TRUE(draws.exhausted());

    // The first mission, as drawn.
    EXPECT_EQ(first.BrimlowInitialData->BrimlowPlace, PlaceType::AirportRunway);
    EXPECT_EQ(first.BrimlowInitialData->BrimlowAircraftModel, AircraftModelType::AirbusA320);
    std::vector<std::string> damage;
    // The set names whole parts as well as damaged ones, so the list has six entries, with a
    // suffix only where a flag is set.
    for (const auto& d : *first.BrimlowAircraftDamageSet)
        damage.push_back(std::string(Identifier(d->BrimlowAircraftComponent)) + (d->BrimlowIsBroken ? " broken" : "") +
                         (d->BrimlowIsOnFire ? " burning" : ""));
    EXPECT_EQ(damage, (std::vector<std::string>{"Head", "LeftWing broken", "RightWing", "Tail broken burning",
                                                "LeftEngine", "RightEngine burning"}));
    // Branch d: "FireAndSmokeFromHeadToTail" as for a head that is not burning.
    const auto& fire = *first.BrimlowDanger->BrimlowFireSource;
    const auto& smoke = *first.BrimlowDanger->BrimlowSmokeSource;
    ASSERT_EQ(fire.size(), 1u);
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_EQ(std::vector<double>({fire[0]->BrimlowRange1Pre, fire[0]->BrimlowRange2Pre, fire[0]->BrimlowRange1Post,
                                   fire[0]->BrimlowRange2Post, fire[0]->BrimlowTimeFromPreToPost}),
              std::vector<double>({90, 100, 0, 100, 90}));
    EXPECT_EQ(std::vector<double>({smoke[0]->BrimlowRange1Pre, smoke[0]->BrimlowRange2Pre, smoke[0]->BrimlowTimeFromPreToPost}),
              std::vector<double>({80, 100, 60}));
    EXPECT_FALSE(first.BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified);
    const auto& p1 = *first.BrimlowPassengersAndCrew;
    // The first length drawn, 40, does not survive: branch d draws again between 10 and 71 and its
    // 62.5 is used. Width 75 puts the player in the right half, which forces the left half on the
    // next mission.
    EXPECT_EQ(p1.BrimlowUserSeatLengthPercentage, 62.5);
    EXPECT_EQ(p1.BrimlowUserSeatWidthPercentage, 75);
    EXPECT_EQ(p1.BrimlowOccupiedSeatsPercentage, 15);  // two usable exit areas, one lost to the fire
    EXPECT_EQ(p1.BrimlowTakeLuggagePercentage, 5);
    EXPECT_EQ(p1.BrimlowNoErrorPercentage, 95);
    EXPECT_EQ(p1.BrimlowInjuredCrewPercentage, 50);
    // The recorded ranges pin down the bounds as well as the order. Integer bounds include the
    // upper end: "I 0 1" is answered with 1 and swaps the two broken parts, and the three draws
    // from "I 0 3" to "I 2 3" shuffle four parts. Occupancy is asked for between 10 and 20, the
    // narrow range for few usable exits.
    const std::vector<std::string> firstCalls(draws.calls.begin(), draws.calls.begin() + std::ptrdiff_t(firstDraws));
    EXPECT_EQ(firstCalls, (std::vector<std::string>{"I 0 3", "I 0 3", "I 1 3", "I 2 3", "F 0 1", "F 0 1", "F 0 1",
                                                     "F 0 1", "I 0 1", "F 0 1", "F 0 1", "I 0 1", "F 0 1", "F 0 1",
                                                     "F 0 92", "F 0 1", "F 10 71", "F 50 100", "F 10 20", "F 0 10",
                                                     "F 0 100"}));

    // The second: never the same place, the other half of the cabin, water on the river.
    EXPECT_EQ(second.BrimlowInitialData->BrimlowPlace, PlaceType::River);
    EXPECT_EQ(second.BrimlowPassengersAndCrew->BrimlowUserSeatWidthPercentage, 20);
    EXPECT_TRUE(second.BrimlowDanger->BrimlowWaterTimeToReachMaxLevelSpecified);
    EXPECT_EQ(second.BrimlowDanger->BrimlowWaterTimeToReachMaxLevel, 90);
    EXPECT_FALSE(second.BrimlowDanger->BrimlowFireSource);
    ASSERT_TRUE(second.BrimlowDanger->BrimlowSmokeSource);
    EXPECT_EQ((*second.BrimlowDanger->BrimlowSmokeSource)[0]->BrimlowRange2Pre, 15);
    EXPECT_EQ((*second.BrimlowDanger->BrimlowSmokeSource)[0]->BrimlowTimeFromPreToPost, 90);
    EXPECT_EQ(second.BrimlowPassengersAndCrew->BrimlowOccupiedSeatsPercentage, 30);  // four usable areas
    // Fifteen draws settle place, damage and fire, then come one for length and two for smoke, so
    // index 18 is the width. Its range of 0 to 50 is the left half, opposite to the first mission.
    EXPECT_EQ(draws.calls[firstDraws + 18], "F 0 50");

    // The first mission's translation on the small cabin: 15 % of 24 seats is 3 people.
    ScriptedDraws seats({0, 14});
    const EmergencyScenarioType played = Translate(first);
    EXPECT_TRUE(seats.exhausted());
    EXPECT_EQ(Validate(played, "translation"), "");
    const MandatoryDataType& m = *played.StaticData->MandatoryData;
    EXPECT_EQ(m.PassengerNumber, 3);
    // Three doors need a crew member, and the injured one is still counted, although only two
    // tracks follow below.
    EXPECT_EQ(m.CabinCrewNumber, 3);
    EXPECT_EQ(m.PostImpactRotation, PostImpactRotationType::Pitch0Roll0);
    const DynamicDataType& d = *played.DynamicData;
    EXPECT_EQ((*d.SettingTracks->FlightPhaseTrack->FlightPhaseEvent)[0]->FlightPhase, FlightPhaseType::PostImpact);
    EXPECT_EQ(Text((*d.SettingTracks->PlaceTrack->PlaceEvent)[0]->TimeStamp), "2016-01-01T00:00:00");
    EXPECT_EQ((*d.SettingTracks->PlaceTrack->PlaceEvent)[0]->Place, PlaceType::AirportRunway);
    // A standing altitude and speed keep the document whole; nothing plays them.
    EXPECT_EQ((*d.SettingTracks->AltitudeTrack->AltitudeEvent)[0]->Altitude, 0);
    EXPECT_EQ((*d.SettingTracks->SpeedTrack->SpeedEvent)[0]->Speed, 0);

    // Player at x 1.0 (75 %), z 0.25 (62.5 %): seat 2E, 2D kept empty, row 3 for nobody.
    // The other two take free seats 0 (1A) and 14 (4F, the last of 16).
    std::vector<std::string> people;
    for (const auto& t : *d.PassengersTracks) {
        const auto& event = (*t->PersonBehaviorEvent)[0];
        people.push_back(t->Tag->front() + " " + std::to_string(t->InitialSeat->Row) +
                         std::string(Identifier(t->InitialSeat->Column)) + " " + std::string(Identifier(t->Gender)) + " " +
                         std::string(Identifier(t->Error)) + " " + *event->Behavior->Name + "/" + *event->Behavior->Target);
    }
    // The free list starts with 16 seats: 24 less row 3, 2E and 2D. Pick 0 takes 1A out, and index
    // 14 of the remaining 15 is 4F. The exits are the nearest in a straight line: 2E is about 2.2
    // m from RightOverwing1 and 3.0 m from 1R, and 4F is 2.1 m from that exit against 2.8 m from
    // 2R.
    EXPECT_EQ(people, (std::vector<std::string>{"User 2E Any NoError ExitPlane/RightOverwing1",
                                                "Passenger 1A 1A Female NoError ExitPlane/1L",
                                                "Passenger 4F 4F Male NoError ExitPlane/RightOverwing1"}));
    EXPECT_EQ((*d.PassengersTracks)[1]->AgeRange, AgeRangeType::Adult);

    // Injured crew 50 %: present, injured, present over the exits that need one.
    std::vector<std::string> crew;
    for (const auto& t : *d.CrewTracks) {
        auto* seat = dynamic_cast<const PlaceholderPositionType*>(t->InitialPosition.get());
        const auto& b = *(*t->PersonBehaviorEvent)[0]->Behavior;
        crew.push_back(t->Tag->front() + " " + *seat->PlaceholderName + " " + std::string(Identifier(t->Gender)) + " " +
                       *b.Name + "/" + *b.Target);
    }
    // The crew member of 1R is the injured one and gets no track. The genders alternate over those
    // present, so 2L is male.
    EXPECT_EQ(crew, (std::vector<std::string>{"Flight Assistant 1L CSeat1L Female ReachAndAssistOnExit/1L",
                                              "Flight Assistant 2L CSeat2L Male ReachAndAssistOnExit/2L"}));

    // Smoke 80-100 % spreading to the whole cabin in 60 s, fire 90-100 % in 90 s.
    const auto& tracks = *d.AircraftTracks;
    ASSERT_EQ(tracks.SmokeTrack->size(), 1u);
    // A percentage p of the 10 m length lies at z = -6 + p / 10. Smoke from 80 to 100 % therefore
    // runs from z 2 to 4, with centre 3 and size 2, and the whole cabin has centre -1 and size 10.
    // Fire from 90 to 100 % gives centre 3.5 and size 1.
    EXPECT_EQ(Boxes(*(*tracks.SmokeTrack)[0], &SmokeTrackType::SmokeEvent),
              (std::vector<std::string>{"2016-01-01T00:00:00 (0 2.5 3) [4 5 2]", "2016-01-01T00:01:00 (0 2.5 -1) [4 5 10]"}));
    EXPECT_EQ((*(*tracks.SmokeTrack)[0]->SmokeEvent)[1]->Density, 1);
    EXPECT_EQ(Boxes(*(*tracks.FireTrack)[0], &FireTrackType::FireEvent),
              (std::vector<std::string>{"2016-01-01T00:00:00 (0 2.5 3.5) [4 5 1]", "2016-01-01T00:01:30 (0 2.5 -1) [4 5 10]"}));
    // An exclamation mark would show a door that cannot be opened or a slide that cannot be
    // deployed; none is expected here. There are seven doors but six slides, because the two left
    // overwing doors share one.
    std::vector<std::string> doors, slides;
    for (const auto& t : *tracks.DoorStatusTrack) doors.push_back(*t->ExitName + ((*t->DoorStatusEvent)[0]->Openable ? "" : "!"));
    for (const auto& t : *tracks.SlideStatusTrack)
        slides.push_back(*t->ExitName + ((*t->SlideStatusEvent)[0]->Deployable ? "" : "!"));
    EXPECT_EQ(doors, (std::vector<std::string>{"LeftOverwing1", "LeftOverwing2", "RightOverwing1", "1L", "1R", "2L", "2R"}));
    EXPECT_EQ(slides, (std::vector<std::string>{"LeftOverwingSlide", "RightOverwingSlide", "1L", "1R", "2L", "2R"}));

    // The second half: announcements first, then the aisle and the seat-block loops.
    std::vector<std::string> sounds;
    // Events are listed track by track, so the order is that of the tracks, not of time. Cutting
    // the first 11 characters removes the date, and three characters of the volume turn 0.500000
    // into 0.5.
    for (const auto& t : *d.AudioTracks)
        for (const auto& e : *t->AudioEvent)
            sounds.push_back(*t->Source->PlaceholderName + " " + Text(e->TimeStamp).substr(11) + " " + *e->ResourceName +
                             (e->Loop ? " loop " : " once ") + std::to_string(e->Volume).substr(0, 3));
    EXPECT_EQ(sounds, (std::vector<std::string>{
                          "PublicAddressSystemEN 00:00:03 PASystemMessages/EvacuationCP once 1.0",
                          "PublicAddressSystemEN 00:00:06 PASystemMessages/EvacuationFALand once 1.0",
                          "Doors1 00:00:00 Crowd/EvacuationChatteringDoorsAndAisles1 loop 1.0",
                          "WingsTo1 00:00:00 Crowd/EvacuationChatteringDoorsAndAisles1 loop 1.0",
                          "SeatBlockLeft01 00:00:00 Crowd/EvacuationChatteringSeats1 loop 0.5",
                      }));
    // Both announcements sit on the first track, so the one for land is its second event, at six
    // seconds.
    const auto& land = *(*(*d.AudioTracks)[0]->AudioEvent)[1];
    EXPECT_EQ(*land.Subtitle, "立即解开安全带，从最近的出口撤离！\n放下行李，前往最近的出口!");
    EXPECT_EQ(*land.ItalianSubtitle,
              "Slacciate subito le cinture ed evacuate utilizzandfo l'uscita più vicina!\\nLasciate i bagagli e "
              "dirigetevi verso l'uscita più vicina!");
}

TEST_F(SmallCabin, RiverAnnouncementNoHazardTracksAndAFullCabinCapped) {
    // No damage set, fire or smoke is given, so this also covers a translation in which those
    // optional parts are absent.
    BrimlowScenarioType mission;
    mission.BrimlowInitialData = std::make_shared<BrimlowInitialDataType>();
    mission.BrimlowInitialData->BrimlowPlace = PlaceType::River;
    mission.BrimlowDanger = std::make_shared<BrimlowDangerType>();
    mission.BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
    mission.BrimlowPassengersAndCrew->BrimlowUserSeatLengthPercentage = 90;  // z 3: row 1
    mission.BrimlowPassengersAndCrew->BrimlowUserSeatWidthPercentage = 10;   // x -1.6: column A
    mission.BrimlowPassengersAndCrew->BrimlowOccupiedSeatsPercentage = 100;
    mission.BrimlowPassengersAndCrew->BrimlowInjuredCrewPercentage = 100;
    // 24 seats: the player, 1B and 1C kept empty, row 3 for nobody: 15 others fit.
    std::vector<double> picks(15, 0);
    ScriptedDraws seats(picks);
    engine::LogCapture log;
    const EmergencyScenarioType played = Translate(mission);
    EXPECT_EQ(Validate(played, "translation"), "");
    // 100 % asks for 24 people, but only the player and 15 others have a seat, so the number is
    // lowered to 16 to agree with the tracks. The log check further down expects this to be
    // reported.
    EXPECT_EQ(played.StaticData->MandatoryData->PassengerNumber, 16);
    ASSERT_EQ(played.DynamicData->PassengersTracks->size(), 16u);
    for (const auto& t : *played.DynamicData->PassengersTracks) {
        EXPECT_NE(t->InitialSeat->Row, 3) << t->Tag->front();
        // Sitting in 1A, the player has 1B and 1C between the seat and the aisle, and both must
        // stay free. The comparison relies on the columns being ordered by letter.
        if (t->InitialSeat->Row == 1) EXPECT_TRUE(t->InitialSeat->Column == SeatColumnType::A || t->InitialSeat->Column > SeatColumnType::C);
    }
    EXPECT_FALSE(log.Lines().empty());
    // Everyone at 100 % NoFasten: no error share was given, not even NoError.
    EXPECT_EQ((*played.DynamicData->PassengersTracks)[1]->Error, ErrorType::NoFasten);
    // All crew injured: no track, yet the count stays.
    EXPECT_TRUE(played.DynamicData->CrewTracks->empty());
    EXPECT_EQ(played.StaticData->MandatoryData->CabinCrewNumber, 3);
    EXPECT_FALSE(played.DynamicData->AircraftTracks->SmokeTrack);
    EXPECT_FALSE(played.DynamicData->AircraftTracks->FireTrack);
    // The same slot that holds the land call in the other mission now holds the one for water,
    // whose text has three lines.
    const auto& pa = *(*played.DynamicData->AudioTracks)[0]->AudioEvent;
    EXPECT_EQ(*pa[1]->ResourceName, "PASystemMessages/EvacuationFAWater");
    EXPECT_EQ(std::count(pa[1]->Subtitle->begin(), pa[1]->Subtitle->end(), '\n'), 2);
}

TEST_F(SmallCabin, CameraListsExpandOnCopiesSoARetryNamesWhoIsThere) {
    // The seat percentages stay at their default of 0, which is the rear left corner at x -2, z
    // -6; the nearest seat outside row 3 is 4A. 10 % of 24 seats is 2.4, cut to 2, so one seat is
    // drawn per translation.
    BrimlowScenarioType mission;
    mission.BrimlowPassengersAndCrew = std::make_shared<BrimlowPassengersAndCrewType>();
    mission.BrimlowPassengersAndCrew->BrimlowOccupiedSeatsPercentage = 10;  // 2 people
    const std::vector<std::string> interesting{"Impact,Fire", "Exit"};
    const std::vector<std::string> permanent{"Passenger *", "Cockpit", "Flight Assistant *"};
    std::vector<std::vector<std::string>> targets;
    // The same two lists serve both rounds. If the first round had replaced "Passenger *" by
    // "Passenger 1A" in the list itself, the second would still name 1A, although its passenger
    // sits in 1F.
    for (double pick : {0.0, 5.0}) {
        ScriptedDraws seats({pick});
        const EmergencyScenarioType played = Translate(mission, interesting, permanent);
        const auto& camera = *played.DynamicData->CameraTracks;
        // An entry with commas is split, and its parts go behind the entries that stand alone, so
        // Exit comes first. The wildcard targets behave alike: Cockpit stays in front and the
        // names found for the stars follow.
        EXPECT_EQ(*(*camera.InterestingEventsTrack->InterestingEventsEvent)[0]->InterestingEventName,
                  (std::vector<std::string>{"Exit", "Impact", "Fire"}));
        targets.push_back(*(*camera.PermanentTargetsTrack->PermanentTargetsEvent)[0]->PermanentTarget);
        EXPECT_EQ((*camera.CameraShakeTrack->CameraShakeEvent)[0]->Intensity, 0);
    }
    // The player sits in 4A; free seat 0 is 1A, seat 5 is 1F.
    EXPECT_EQ(targets[0], (std::vector<std::string>{"Cockpit", "Flight Assistant 1L", "Flight Assistant 1R",
                                                    "Flight Assistant 2L", "Passenger 1A"}));
    EXPECT_EQ(targets[1].back(), "Passenger 1F");
    EXPECT_EQ(permanent.front(), "Passenger *");
}

// Many random missions on the real cabin: each translation is a valid scenario the game
// can play, and consecutive missions change place and side.
TEST(BrimlowRandomProperty, AThousandMissionsTranslateIntoPlayableScenarios) {
    engine::World world;
    // The scene has to be loaded before the Airplane is built, as the fixture places its objects
    // first. A failed load ends the test here instead of in a thousand failed missions.
    ASSERT_TRUE(world.scenes().LoadScene("AirbusA320"));
    Airplane plane(AircraftModelType::AirbusA320);
    ResetGeneratorStatics();
    // A fixed seed gives the same thousand missions on each run, so a mission number in a failure
    // can be found again.
    engine::Random::InitState(2026);
    PlaceType previous = PlaceType::None;
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE("mission " + std::to_string(i));
        const auto mission = BrimlowRandom::Draw();
        const PlaceType place = mission->BrimlowInitialData->BrimlowPlace;
        EXPECT_NE(place, previous);
        if (i == 0) EXPECT_NE(place, PlaceType::AirportOverrunArea);
        previous = place;
        const auto& people = *mission->BrimlowPassengersAndCrew;
        // The side flips with each mission, so odd indexes must lie in the left half, at 50 % or
        // less. One extra Draw before the loop would turn this check around.
        const bool left = i % 2 == 1;  // the first mission sits on the right
        EXPECT_EQ(people.BrimlowUserSeatWidthPercentage <= 50, left) << people.BrimlowUserSeatWidthPercentage;
        EXPECT_LE(people.BrimlowOccupiedSeatsPercentage, 50);
        EXPECT_EQ(mission->BrimlowAircraftDamageSet->size(), 6u);
        EXPECT_EQ(people.BrimlowNoErrorPercentage + people.BrimlowTakeLuggagePercentage, 100);
        if (BrimlowDangerPresets::UsableExitCount(*mission->BrimlowAircraftDamageSet) < 3)
            EXPECT_LE(people.BrimlowOccupiedSeatsPercentage, 20);

        EmergencyScenarioType played;
        BrimlowUtils::PreTerrainScenarioTranslation(*mission, played, plane, {}, {}, {});
        BrimlowUtils::PostTerrainScenarioTranslation(*mission, played, plane);
        // Stops at the first invalid scenario, since the lines below follow pointers and take
        // track 0 for granted.
        ASSERT_EQ(Validate(played, "mission " + std::to_string(i)), "");
        const auto& tracks = *played.DynamicData->PassengersTracks;
        const int count = played.StaticData->MandatoryData->PassengerNumber;
        EXPECT_EQ(int(tracks.size()), count);
        // The player counts as a passenger, so even the lowest occupancy gives at least one.
        EXPECT_GE(count, 1);
        EXPECT_LE(count, plane.GetSeatNumber());
        // Track 0 is the player, whose seat comes from percentages and so has to be matched to a
        // seat that exists in this cabin.
        ASSERT_TRUE(tracks[0]->InitialSeat);
        EXPECT_TRUE(plane.FindSeat(tracks[0]->InitialSeat->Row, tracks[0]->InitialSeat->Column));
        const std::string exit = *(*tracks[0]->PersonBehaviorEvent)[0]->Behavior->Target;
        EXPECT_TRUE(plane.exitPositions.count(exit)) << exit;
        // insert reports false for a pair already present, so two people on one seat fail at the
        // second.
        std::set<std::pair<int, SeatColumnType>> taken;
        for (const auto& t : tracks) EXPECT_TRUE(taken.insert({t->InitialSeat->Row, t->InitialSeat->Column}).second);
        const auto& smoke = played.DynamicData->AircraftTracks->SmokeTrack;
        // On land there must be exactly one smoke track; on the river smoke depends on a draw and
        // may be absent.
        if (place != PlaceType::River) EXPECT_TRUE(smoke && smoke->size() == 1);
    }
}
