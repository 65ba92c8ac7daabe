#!/usr/bin/env python3
"""Writes level 6, the cabin smoke in the Embraer ERJ145: the scene assets/Scenes/DM06_CabinSmoke.json
(the generated ERJ145 cabin and ground, the interface of a scripted level, the smoke objects, the
level's zones and respawn places) and its scenario assets/XML/Scenarios/DM06_CabinSmoke.xml (the
approach and landing, the two smoke volumes coming from the front, the doors, the crew member of
door 1L and one passenger track per seat taken) from the short description below. Run from the
repository root; --check fails when a written file is out of date."""
import os
import sys
from datetime import datetime, timedelta

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_common as lc  # noqa: E402
from compact_json import dumps  # noqa: E402
from evacuation_scenes import MODELS, seats  # noqa: E402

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


def behaviours(events):
    return [lc.behaviour(stamp(t), name, target) for t, name, target in [(0, "Idle", None)] + events]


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
    settings = ("      <FlightPhaseTrack>\n"
                + "".join(f"        <FlightPhaseEvent><TimeStamp>{stamp(t)}</TimeStamp><FlightPhase>{p}</FlightPhase>"
                          "</FlightPhaseEvent>\n" for t, p in FLIGHT)
                + "      </FlightPhaseTrack>\n      <AltitudeTrack>\n"
                + "".join(f"        <AltitudeEvent><TimeStamp>{stamp(t)}</TimeStamp><Altitude>{a}</Altitude></AltitudeEvent>\n"
                          for t, a in ALTITUDE)
                + "      </AltitudeTrack>\n      <SpeedTrack>\n"
                + "".join(f"        <SpeedEvent><TimeStamp>{stamp(t)}</TimeStamp><Speed>{v}</Speed></SpeedEvent>\n"
                          for t, v in SPEED)
                + "      </SpeedTrack>\n      <PlaceTrack>\n"
                f"        <PlaceEvent><TimeStamp>{stamp(0)}</TimeStamp><Place>Airport Runway</Place></PlaceEvent>\n"
                "      </PlaceTrack>\n")
    smoke = "".join(lc.hazard_track("Smoke", [lc.hazard_event("Smoke", stamp(t), c, s, d) for t, c, s, d in track],
                                    tag=f"CabinSmokeVolume{k}") for k, track in enumerate(SMOKE, 1))
    doors = "".join(lc.door_track(door, [(stamp(0), openable)]) for door, openable in DOORS.items())
    people = [(USER_SEAT, "User", [(0, "Idle", None)])] + PASSENGERS
    passengers = [lc.passenger_track(tag or f"Passenger {row}{column}", (row, column),
                                     behaviours([e for e in events if e[1] != "Idle"]))
                  for (row, column), tag, events in people]
    crew = [lc.crew_track(tag, place, behaviours(events), gender) for tag, gender, place, events in CREW]
    return lc.scenario(
        f"""Written by tools/level_dm06_cabinsmoke.py: level 6, smoke in the cabin of an Embraer ERJ-145 on
     its approach; the masks drop, the aircraft lands at {stamp(FLIGHT[-1][0])} and the passengers leave by the
     overwing exits while the smoke comes from the front.""",
        MODELS[MODEL], passengers, crew, settings, smoke + doors)


def trigger(name, component, centre, size):
    # Active in the scene: the script finds the zones by name and switches off the ones it keeps for later.
    return {"name": name, "position": list(centre), "layer": "AudioZones",
            "components": [{"type": "BoxCollider", "size": list(size), "isTrigger": True}, {"type": component}]}


def scene():
    *shared, canvas = lc.interface()
    masks = [f"PlaneAndPlaceholders/OxygenMasks/OxygenMask ({c}{r:02d})" for r, c in seats(MODEL)]
    strip = {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [0.05, 0.02, 15.0]},
             "materials": [{"shader": "Self-Illumin/Diffuse", "properties": {"_Color": "#FFE08CFF"}}]}
    doc = {
        "comment": f"Written by tools/level_dm06_cabinsmoke.py: level 6, smoke in the cabin, played by "
                   f"XML/Scenarios/{NAME} under the script SMForERJ145CabinSmoke.",
        "include": ["Scenes/Parts/CharacterTemplates", f"Scenes/Parts/{MODEL}Cabin", f"Scenes/Parts/{MODEL}Terrain"],
        "objects": [
            lc.managers("SMForERJ145CabinSmoke", NAME, [25, 25, 5, 20, 20, 5], masks=masks,
                        wingColliders=["WingZones/" + n for n, _ in WING_ZONES],
                        insideAudioSourcesParents=["PassengerTriggeredAudioSources/Aisles",
                                                   "PassengerTriggeredAudioSources/SeatBlocks"]),
            *shared,
            lc.cabin_scene.light_strips("ERJ145_Lights", [("StripLeft", (AISLE_X - 0.22, 0.01, 4.55)),
                                                          ("StripRight", (AISLE_X + 0.22, 0.01, 4.55))], strip).to_json(),
            {"name": "Hazards", "children": [lc.source_template("Smoke_Internal", "SmokeSource")]},
            {"name": "CabinSmokes", "children": [lc.effect(f"CabinSmoke{k + 1}", "Smoke", p, [2.1, 2.0, 1.2])
                                                 for k, p in enumerate(SMOKE_OBJECTS)]},
            {"name": "LevelZones", "children": [trigger(n, c, p, s) for n, c, p, s in ZONES]},
            {"name": "WingZones", "children": [trigger(n, "RedirectCollider", p, WING_ZONE_SIZE) for n, p in WING_ZONES]},
            {"name": "RespawnPlaces", "children": [lc.place(n, p, yaw) for n, p, yaw in PLACES]},
            {"name": "LuggageOnShelf", "position": [0.52, 1.8, 7.4]},
            canvas,
        ],
    }
    return dumps(doc) + "\n"


def outputs():
    yield f"assets/XML/Scenarios/{NAME}.xml", scenario()
    yield f"assets/Scenes/{NAME}.json", scene()


if __name__ == "__main__":
    sys.exit(lc.main("level_dm06_cabinsmoke", outputs, __doc__))
