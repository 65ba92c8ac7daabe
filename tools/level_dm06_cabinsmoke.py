#!/usr/bin/env python3
"""Writes level 6, the cabin smoke in the Embraer ERJ145: the scene assets/Scenes/DM06_CabinSmoke.json
(the generated ERJ145 cabin and ground, the interface of a scripted level, the smoke objects, the
level's zones and respawn places) and its scenario assets/XML/Scenarios/DM06_CabinSmoke.xml (the
approach and landing, the two smoke volumes coming from the front, the doors, the crew member of
door 1L and one passenger track per seat taken) from the short description below. Run from the
repository root; --check fails when a written file is out of date."""
import argparse
import os
import sys
from datetime import datetime, timedelta

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps  # noqa: E402
from drill_assets import control_pictures, level_canvas  # noqa: E402
from evacuation_scenes import MODELS, TEMPLATES, seats  # noqa: E402

MODEL = "EmbraerERJ145"
NAME = "DM06_CabinSmoke"
# The late-seat rule acts 84 s in, before the first clock cap (15:00:54): the level starts
# early enough for the clock to get there while the player still sits.
T0 = datetime(2015, 1, 1, 14, 59, 25)
AISLE_X = -0.2

# --- the level in short (times in level seconds, places in world metres: +z to the front)
USER_SEAT = (4, "C")  # under the bin "OverheadBin_00"; 4B on its left is left free for the rewind
FLIGHT = [(0, "Approach"), (65, "Landing"), (75, "Post-Impact")]
ALTITUDE = [(0, 420), (65, 1.6)]   # the ground part lies 1.6 m below the floor
SPEED = [(0, 260), (65, 230), (75, 0)]
DOORS = {"1L": False, "1R": False, "LeftOverwing1": True, "RightOverwing1": True}
# Smoke tracks: (t, centre, size, density). The first two are the lethal volumes: the front of
# the cabin, and the layer under the ceiling that creeps back towards the wings.
SMOKE = [
    [(10, (0, 1.6, 11.5), (2.1, 1.2, 2.0), 0.3), (75, (0, 1.5, 9.75), (2.1, 1.6, 5.5), 0.8),
     (125, (0, 1.5, 8.5), (2.1, 1.6, 8.0), 1.0)],
    [(20, (0, 2.0, 9.0), (2.1, 0.6, 2.0), 0.2), (75, (0, 1.9, 6.5), (2.1, 0.8, 3.0), 0.6),
     (125, (0, 1.8, 5.0), (2.1, 1.0, 5.0), 0.8)],
]
# Passengers: seat, tag, (t, behaviour, target) events. The front rows and the nearby passenger
# leave once the player has gone by; the rows behind the wings once the player has chosen an exit.
PASSENGERS = [
    ((1, "B"), None, [(101, "ExitPlane", "RightOverwing1")]),
    ((1, "C"), None, [(103, "ExitPlane", "RightOverwing1")]),
    ((2, "A"), None, [(102, "ExitPlane", "LeftOverwing1")]),
    ((2, "C"), None, [(105, "ExitPlane", "RightOverwing1")]),
    ((3, "B"), None, [(107, "ExitPlane", "LeftOverwing1")]),
    ((4, "A"), "nearbyPassenger 4A", [(100, "ExitPlane", "LeftOverwing1")]),
    ((15, "A"), None, [(140, "ExitPlane", "LeftOverwing1")]),
    ((15, "C"), None, [(141, "ExitPlane", "RightOverwing1")]),
    ((16, "B"), None, [(143, "ExitPlane", "RightOverwing1")]),
    ((17, "A"), None, [(144, "ExitPlane", "LeftOverwing1")]),
    ((17, "C"), None, [(146, "ExitPlane", "RightOverwing1")]),
]
# The crew member of door 1L blocks it from the landing on: the smoke is at the front.
CREW = [("Flight Assistant 1L", "Female", "CSeat1L", [(75.2, "ReachAndBlockExit", "1L")])]

# Zones: name, component, centre, size. Beside the wing doors (the aisle zone "WingDoors", z 1.32
# .. 1.97) the zones leave a gap where the player stands while choosing an exit.
ZONES = [
    ("AwayFromHeadCollider", "RedirectCollider", (0, 1.0, 10.55), (2.1, 2.0, 3.9)),
    ("PassengerActivation2Collider", "CallToHeadCollider", (0, 1.0, 5.1), (2.1, 2.0, 1.0)),
    ("PreWingDoorCollider", "RedirectCollider", (AISLE_X, 1.0, 4.375), (0.6, 2.0, 4.25)),
    ("PostWingDoorCollider", "RedirectCollider", (AISLE_X, 1.0, -1.225), (0.6, 2.0, 4.35)),
]
# The wrong places to jump from: the wing's inboard trailing edge, in front of the engines.
WING_ZONES = [("WingColliderLeft", (-1.975, 0.7, -0.05)), ("WingColliderRight", (1.975, 0.7, -0.05))]
WING_ZONE_SIZE = (1.85, 2.0, 1.1)
PLACES = [
    ("DoorAisleRespawnPlace", (AISLE_X, 0, 1.6), 180),
    ("ExternalRespawnPlaceL", (-6.0, -1.6, 5.0), 270),
    ("ExternalRespawnPlaceR", (6.0, -1.6, 5.0), 90),
    ("AisleRespawnPlace", (AISLE_X, 0, 7.4), 180),
]
SMOKE_OBJECTS = [(0, 1.0, 11.6 - 1.2 * k) for k in range(12)]  # "CabinSmoke1" at the front


def stamp(t):
    text = (T0 + timedelta(seconds=t)).isoformat(timespec="milliseconds")
    return text[:-4] if text.endswith(".000") else text


def xyz(tag, v):
    return f"<{tag}><X>{v[0]}</X><Y>{v[1]}</Y><Z>{v[2]}</Z></{tag}>"


def behaviour_events(events, indent):
    pad = " " * indent
    return "".join(f"{pad}<PersonBehaviorEvent><TimeStamp>{stamp(t)}</TimeStamp><Behavior><pb:Name>{name}</pb:Name>"
                   + (f"<pb:Target>{target}</pb:Target>" if target else "") + "</Behavior></PersonBehaviorEvent>\n"
                   for t, name, target in events)


def check_description():
    taken = {seat for seat, _, _ in PASSENGERS}
    known = set(seats(MODEL))
    for seat in taken | {USER_SEAT}:
        if seat not in known:
            raise SystemExit(f"level_dm06_cabinsmoke: the ERJ145 has no seat {seat[0]}{seat[1]}")
    if len(taken) != len(PASSENGERS) or USER_SEAT in taken:
        raise SystemExit("level_dm06_cabinsmoke: two people share a seat")
    if (USER_SEAT[0], "B") in taken:
        raise SystemExit("level_dm06_cabinsmoke: the seat on the player's left must stay free")


def scenario():
    check_description()
    out = [f'''<?xml version="1.0" encoding="utf-8"?>
<!-- Written by tools/level_dm06_cabinsmoke.py: level 6, smoke in the cabin of an Embraer ERJ-145 on
     its approach; the masks drop, the aircraft lands at {stamp(FLIGHT[-1][0])} and the passengers leave by the
     overwing exits while the smoke comes from the front. -->
<EmergencyScenario xmlns="http://schemas.cabindrill.example/EmergencyScenario.xsd"
                   xmlns:pb="http://schemas.cabindrill.example/PersonBehavior.xsd"
                   xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <StaticData>
    <MandatoryData>
      <AircraftModel>{MODELS[MODEL]}</AircraftModel>
      <PostImpactRotation>Pitch 0 - Roll 0</PostImpactRotation>
      <PassengerNumber>{len(PASSENGERS) + 1}</PassengerNumber>
      <CabinCrewNumber>{len(CREW)}</CabinCrewNumber>
      <FlightCrewNumber>2</FlightCrewNumber>
    </MandatoryData>
  </StaticData>
  <DynamicData>
    <SettingTracks>
      <FlightPhaseTrack>
''']
    out += [f"        <FlightPhaseEvent><TimeStamp>{stamp(t)}</TimeStamp><FlightPhase>{p}</FlightPhase></FlightPhaseEvent>\n"
            for t, p in FLIGHT]
    out.append("      </FlightPhaseTrack>\n      <AltitudeTrack>\n")
    out += [f"        <AltitudeEvent><TimeStamp>{stamp(t)}</TimeStamp><Altitude>{a}</Altitude></AltitudeEvent>\n"
            for t, a in ALTITUDE]
    out.append("      </AltitudeTrack>\n      <SpeedTrack>\n")
    out += [f"        <SpeedEvent><TimeStamp>{stamp(t)}</TimeStamp><Speed>{v}</Speed></SpeedEvent>\n" for t, v in SPEED]
    out.append("      </SpeedTrack>\n      <PlaceTrack>\n"
               f"        <PlaceEvent><TimeStamp>{stamp(0)}</TimeStamp><Place>Airport Runway</Place></PlaceEvent>\n"
               "      </PlaceTrack>\n    </SettingTracks>\n    <AircraftTracks>\n")
    for k, track in enumerate(SMOKE, 1):
        out.append(f"      <SmokeTrack>\n        <Tag>CabinSmokeVolume{k}</Tag>\n        <SmokeKind>Internal</SmokeKind>\n")
        for t, centre, size, density in track:
            out.append(f"        <SmokeEvent><TimeStamp>{stamp(t)}</TimeStamp>"
                       f"<Position xsi:type=\"CoordinatePositionType\"><X>{centre[0]}</X><Y>{centre[1]}</Y><Z>{centre[2]}</Z>"
                       f"</Position>{xyz('Size', size)}<Density>{density}</Density></SmokeEvent>\n")
        out.append("      </SmokeTrack>\n")
    for door, openable in DOORS.items():
        out.append(f"      <DoorStatusTrack><ExitName>{door}</ExitName><DoorStatusEvent><TimeStamp>{stamp(0)}</TimeStamp>"
                   f"<Openable>{str(openable).lower()}</Openable></DoorStatusEvent></DoorStatusTrack>\n")
    out.append("    </AircraftTracks>\n    <PassengersTracks>\n")
    people = [(USER_SEAT, "User", [(0, "Idle", None)])] + PASSENGERS
    for (row, column), tag, events in people:
        tag = tag or f"Passenger {row}{column}"
        out.append(f"      <PassengerBehaviorTrack>\n        <Tag>{tag}</Tag>\n"
                   f"        <InitialSeat><Row>{row}</Row><Column>{column}</Column></InitialSeat>\n"
                   + behaviour_events([(0, "Idle", None)] + [e for e in events if e[1] != "Idle"], 8)
                   + "      </PassengerBehaviorTrack>\n")
    out.append("    </PassengersTracks>\n    <CrewTracks>\n")
    for tag, gender, place, events in CREW:
        out.append(f"      <CrewBehaviorTrack>\n        <Tag>{tag}</Tag>\n        <Gender>{gender}</Gender>\n"
                   f"        <InitialPosition xsi:type=\"PlaceholderPositionType\"><PlaceholderName>{place}"
                   "</PlaceholderName></InitialPosition>\n" + behaviour_events([(0, "Idle", None)] + events, 8)
                   + "      </CrewBehaviorTrack>\n")
    out.append("    </CrewTracks>\n    <AudioTracks />\n    <CameraTracks><CameraShakeTrack /></CameraTracks>\n"
               "  </DynamicData>\n</EmergencyScenario>\n")
    return "".join(out)


def trigger(name, component, centre, size):
    # Active in the scene: the script finds the zones by name and switches off the ones it keeps for later.
    return {"name": name, "position": list(centre), "layer": "AudioZones",
            "components": [{"type": "BoxCollider", "size": list(size), "isTrigger": True}, {"type": component}]}


def place(name, position, yaw):
    return {"name": name, "position": list(position), "rotation": [0, yaw, 0]}


def scene():
    masks = [f"PlaneAndPlaceholders/OxygenMasks/OxygenMask ({c}{r:02d})" for r, c in seats(MODEL)]
    strip = {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [0.05, 0.02, 15.0]},
             "materials": [{"shader": "Self-Illumin/Diffuse", "properties": {"_Color": "#FFE08CFF"}}]}
    doc = {
        "comment": f"Written by tools/level_dm06_cabinsmoke.py: level 6, smoke in the cabin, played by "
                   f"XML/Scenarios/{NAME} under the script SMForERJ145CabinSmoke.",
        "include": ["Scenes/Parts/CharacterTemplates", f"Scenes/Parts/{MODEL}Cabin", f"Scenes/Parts/{MODEL}Terrain"],
        "objects": [
            {"name": "Managers", "components": [
                {"type": "SMForERJ145CabinSmoke", "scenarioName": NAME,
                 "passengerModels": TEMPLATES,
                 "passengerModelExpectedFrequencies": [25, 25, 5, 20, 20, 5],
                 "crewModels": ["Characters/CrewTemplates/CrewFemale", "Characters/CrewTemplates/CrewMale"],
                 "noAnimDistance": 10, "userCamera": "MaleUser/UserCameraParent/UserCamera", "oxygenMaskList": masks,
                 "gameOverManager": "ErrorManager", "wingColliders": ["WingZones/" + n for n, _ in WING_ZONES],
                 "insideAudioSourcesParents": ["PassengerTriggeredAudioSources/Aisles",
                                               "PassengerTriggeredAudioSources/SeatBlocks"]},
                {"type": "BehaviorManager"}]},
            {"name": "ErrorManager", "components": [{"type": "DunmereErrorManager"}]},
            {"name": "Logger", "components": [{"type": "DunmereLogger"}]},
            {"name": "ScreenFade", "components": [{"type": "FadeInOut"}, {"type": "SubtitleManager"}]},
            {"name": "CameraShake", "components": [{"type": "ShakeCamera"}]},
            {"name": "MaleUser", "template": "Prefabs/Characters/MaleUser",
             "components": [dict({"type": "DunmereUserControlsNew", "enabled": False}, **control_pictures())]},
            {"name": "ERJ145_Lights", "components": [{"type": "EmergencyLightManager"}], "children": [
                {"name": "StripLeft", "position": [AISLE_X - 0.22, 0.01, 4.55], "components": [strip]},
                {"name": "StripRight", "position": [AISLE_X + 0.22, 0.01, 4.55], "components": [strip]}]},
            {"name": "Hazards", "children": [
                {"name": "Smoke_Internal", "components": [{"type": "BoxCollider", "isTrigger": True}, {"type": "SmokeSource"}]}]},
            {"name": "CabinSmokes", "children": [
                {"name": f"CabinSmoke{k + 1}", "template": "Prefabs/Effects/CabinSmoke", "position": list(p),
                 "scale": [2.1, 2.0, 1.2]} for k, p in enumerate(SMOKE_OBJECTS)]},
            {"name": "LevelZones", "children": [trigger(n, c, p, s) for n, c, p, s in ZONES]},
            {"name": "WingZones", "children": [trigger(n, "RedirectCollider", p, WING_ZONE_SIZE) for n, p in WING_ZONES]},
            {"name": "RespawnPlaces", "children": [place(n, p, yaw) for n, p, yaw in PLACES]},
            {"name": "LuggageOnShelf", "position": [0.52, 1.8, 7.4]},
            level_canvas(),
        ],
    }
    return dumps(doc) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    stale = []
    for path, text in ((f"assets/XML/Scenarios/{NAME}.xml", scenario()), (f"assets/Scenes/{NAME}.json", scene())):
        if args.check:
            if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    for path in stale:
        print(f"level_dm06_cabinsmoke: {path} is out of date; run tools/level_dm06_cabinsmoke.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
