#!/usr/bin/env python3
"""Writes level 5, the rejected take-off of the Embraer ERJ-145:

    assets/Scenes/DM05_RejectedTakeOff.json              the level scene (managers, interface)
    assets/Scenes/Parts/DM05_RejectedTakeOffCabin.json   the cabin with the level's objects
    assets/XML/Scenarios/DM05_RejectedTakeOff.xml        its scenario
    assets/Animation/DM05_RejectedTakeOffAirframe.json   the aircraft's turn and run

from the short description below: who sits where and what each person does when. The
cabin is the ERJ-145 of tools/cabin_scene.py; the interface is the drill level's. Run from
the repository root; --check fails when a written file is out of date.

The level's timing (seconds after the scenario's first event, 14:59:36): the clock waits at
78 s on the first seat, 82 s on another seat, 84 s out of the seat, 89 s past the first
luggage trap, 94 s past z 1.7 and 99 s past the second trap, and runs free once carrier 10B
has put his bag down. The three carriers take their bags in turn: 14C once the player is
out of the seat, 10B past the first trap, 8B once the clock runs free, so that never two
hold a bag at once (each one kills a player who walks off more than 3 m from him).
"""
import json
import os
import sys
from datetime import datetime, timedelta

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cabin_scene  # noqa: E402
import level_common as lc  # noqa: E402
from compact_json import dumps  # noqa: E402
from evacuation_scenes import MODELS  # noqa: E402

LEVEL = "DM05_RejectedTakeOff"
MODEL = "EmbraerERJ145"
T0 = datetime(2015, 1, 1, 14, 59, 36)

# ---------------------------------------------------------------- who does what

USER_SEAT = (17, "C")
# The seats left empty: the player's neighbour (where a burnt first seat sends him), the
# carriers' own neighbours and the rows between the player and the first carrier.
EMPTY = {(17, "B"), (14, "B"), (10, "C"), (8, "C"), (16, "B"), (16, "C"), (15, "A"), (15, "B"), (15, "C"),
         (14, "A"), (13, "B"), (13, "C"), (12, "B"), (12, "C"), (11, "B"), (11, "C"), (9, "B"), (9, "C"),
         (10, "A"), (8, "A")}
# Named people: (seat) -> (name, [(t, behaviour, target)]).
NAMED = {
    (14, "C"): ("Luggager 14C", [(83.5, "ExitPlane_WithLuggage", "1L")]),
    (10, "B"): ("Luggager 10B", [(88.5, "ExitPlane_WithLuggage", "1L")]),
    (8, "B"): ("Luggager 8B", [(97, "ExitPlane_WithLuggage", "1L")]),
    (17, "A"): ("Follower 18B", [(130, "ExitPlane", "1L")]),
    (16, "A"): ("nearby 16A", [(135, "ExitPlane", "1L")]),
}
# Everybody else ahead of the carriers leaves by 1L right after the stop, front rows first.
LEAVE_FROM, LEAVE_STEP = 66.0, 0.35
# The crew member opens both front doors (a carrier set back after a mistake leaves by 1R),
# then holds 1L.
CREW = [("Flight Assistant 1L", "CSeat1L", [(66, "OpenFloorLevelDoor", "1R"), (69.5, "OpenFloorLevelDoor", "1L"),
                                            (73, "DunmereManageFlowOnExit", "1L")])]
PHASES = [(0, "Taxi"), (36, "Takeoff"), (65, "Post-Impact")]
SPEEDS = [(0, 0), (21, 15), (34, 15), (36, 0), (58, 160), (65, 0)]
DOORS = {"1L": True, "1R": True, "LeftOverwing1": False, "RightOverwing1": False}

# ---------------------------------------------------------------- where the level's objects stand
# +z is the front. Rows: 17 at z -0.665, 14 at 1.27, 10 at 3.85, 8 at 5.14; the aisle at x -0.2.
AISLE_X = -0.2
ZONES = [  # name, kind, x range, z range
    ("LuggageTrap1Collider", "CallToHeadCollider", (-0.45, 0.05), (1.55, 1.75)),
    ("LuggageTrap2Collider", "CallToHeadCollider", (-0.45, 0.05), (4.15, 4.35)),
    ("CallToHeadCollider", "CallToHeadCollider", (-0.45, 0.05), (5.7, 6.0)),
    ("PreDoor1RCollider", "RedirectCollider", (0.3, 1.05), (9.2, 9.9)),
    ("PostDoor1RCollider", "RedirectCollider", (0.3, 1.05), (9.9, 10.7)),
]
COCKPIT_WALL_Z = 10.8
BLOCKS = [("Luggager1Block", 0.3), ("Luggager2Block", 3.0), ("Luggager3Block", 4.4)]
CARRIER_SHELVES = {"05": 1.27, "03": 3.85, "02": 5.14}  # LuggageOnShelfPassenger_NN at the carrier's row
PLACES = {  # name: (x, y, z, yaw)
    "AisleRespawnPlace": (AISLE_X, 0, -0.4, 0),
    "DoorAisleRespawnPlace": (AISLE_X, 0, 8.4, 0),
    # On the aisle beside the overwing row: within 3 m of carrier 10B, whose bag may come
    # down while the fire at the overwing exit is shown.
    "WingsAisleRespawnPlace": (AISLE_X, 0, 1.6, 0),
    "ExternalRespawnPlaceL": (-5.0, -1.6, 8.0, 270),
    "ExternalRespawnPlaceR": (5.0, -1.6, 8.0, 90),
}
PLAYER_BAG = (0.52, 1.8, -0.34)  # "LuggageOnShelf", in the player's bin "OverheadBin_06"


def at(seconds):
    return (T0 + timedelta(seconds=seconds)).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3]


# ---------------------------------------------------------------- the scenario

def behaviours(events):
    return [lc.behaviour(at(t), name, target) for t, name, target in [(0, "Idle", None)] + events]


def people():
    """(tag, row, column, events) for every taken seat, the player first."""
    out = [("User", USER_SEAT[0], USER_SEAT[1], [])]
    order = 0
    for row, column in lc.seats(MODEL):
        seat = (row, column)
        if seat == USER_SEAT or seat in EMPTY:
            continue
        if seat in NAMED:
            name, events = NAMED[seat]
        else:
            name, events = f"Passenger {row}{column}", [(LEAVE_FROM + LEAVE_STEP * order, "ExitPlane", "1L")]
            order += 1
        out.append((name, row, column, events))
    return out


def scenario():
    settings = "".join(lc.setting_track(kind, [(at(t), v) for t, v in events])
                       for kind, events in (("FlightPhase", PHASES), ("Altitude", [(0, 1.6)]), ("Speed", SPEEDS),
                                            ("Place", [(0, "Airport Runway")])))
    doors = "".join(lc.door_track(n, [(at(0), v)]) for n, v in DOORS.items())
    passengers = [lc.passenger_track(tag, (row, column), behaviours(events)) for tag, row, column, events in people()]
    crew = [lc.crew_track(tag, place, behaviours(events)) for tag, place, events in CREW]
    return lc.scenario(f"Written by tools/level_dm05_rejectedtakeoff.py: the rejected take-off of an {MODELS[MODEL]}.",
                       MODELS[MODEL], passengers, crew, settings, doors)


# ---------------------------------------------------------------- the cabin and its level objects

Obj = cabin_scene.Obj


def zone(name, kind, xs, zs):
    (x0, x1), (z0, z1) = xs, zs
    obj = Obj(name, ((x0 + x1) / 2, 1.1, (z0 + z1) / 2), layer="AudioZones")
    return obj.add("BoxCollider", size=[round(x1 - x0, 4), 2.2, round(z1 - z0, 4)], isTrigger=True).add(kind)


def level_objects():
    objs = [zone(*z) for z in ZONES]
    # The blocks stop the player (its walking ray looks for "Exit") and nobody else; they
    # stand clear of the floor so that the player's body is never lifted onto them.
    objs += [Obj(name, (AISLE_X, 1.25, z), layer="Exit").add("BoxCollider", size=[0.5, 1.5, 0.1])
             for name, z in BLOCKS]
    # The wall between the front door area and the cockpit.
    objs.append(Obj("CockpitWall", (0, 1.1, COCKPIT_WALL_Z), layer="Exit").add(
        "BoxCollider", size=[2.1, 2.2, 0.1]).add("MeshRenderer", mesh={"primitive": "Box", "size": [2.1, 2.2, 0.1]},
                                               color="#D8D5CC"))
    for name, (x, y, z, yaw) in PLACES.items():
        objs.append(Obj(name, (x, y, z), (0, yaw, 0)))
    objs.append(Obj("LuggageOnShelf", PLAYER_BAG).add(
        "MeshRenderer", mesh={"primitive": "Box", "size": [0.4, 0.25, 0.2]}, color="#303848"))
    objs.append(Obj("ERJ145_Prefab").add("Animator", controller=f"Animation/{LEVEL}Airframe"))
    objs.append(Obj("ERJ145_Lights").add("EmergencyLightManager"))
    # The 777 runs along world z at x 0: its model stands well to the side of its node.
    b777 = Obj("TakingOffB777", (0, 0, -260))
    b777.child(Obj("Model", (70, 1, 0))).add("MeshRenderer", mesh={"primitive": "Box", "size": [6, 6, 70]},
                                             color="#E8E8EC")
    b777.child(Obj("Wings", (70, 0, 2))).add("MeshRenderer", mesh={"primitive": "Box", "size": [60, 0.6, 8]},
                                             color="#D0D2D8")
    objs.append(b777)
    return objs


def cabin_part():
    cabin = lc.cabin(MODEL)
    # On the runway the crew's call at the front doors is to jump: the level's doors keep
    # their jump places, not the slide-rafts the cabin has for water.
    for door in ("1L", "1R"):
        cabin.l["exits"][door]["slide"] = "none"
    del cabin.l["slideLength"]  # nor do the places beyond the doors move out to a slide's foot
    objects = cabin.build()
    plane = {k.name: k for k in objects[0].kids}
    bins = plane["OverheadBins"]
    for index, z in CARRIER_SHELVES.items():
        bins.child(Obj(f"LuggageOnShelfPassenger_{index}", (0.52, 1.8, z))).add(
            "MeshRenderer", mesh={"primitive": "Box", "size": [0.4, 0.25, 0.2]}, color="#403830")
    objects += cabin.terrain() + level_objects()
    note = (f"Written by tools/level_dm05_rejectedtakeoff.py: the {MODELS[MODEL]} cabin of tools/cabin_scene.py "
            "with the objects level 5 finds by name.")
    return cabin_scene.document(objects, note=note), cabin


def scene(cabin):
    objects = [lc.managers("SMForERJ145AbortedTakeOff", LEVEL, [25, 25, 5, 20, 20, 5],
                           masks=[m.path() for m in cabin.masks], takingOffB777="TakingOffB777",
                           insideAudioSourcesParents=["PassengerTriggeredAudioSources/SeatBlocks",
                                                      "PassengerTriggeredAudioSources/Aisles"])]
    objects += lc.interface()
    return dumps({"comment": f"Written by tools/level_dm05_rejectedtakeoff.py: level 5, the rejected take-off "
                             f"(script SMForERJ145AbortedTakeOff, scenario XML/Scenarios/{LEVEL}).",
                  "include": ["Scenes/Parts/CharacterTemplates", f"Scenes/Parts/{LEVEL}Cabin"],
                  "objects": objects}) + "\n"


def airframe_controller():
    """The aircraft's own animation: parked, turning onto the runway, the take-off run."""
    return json.dumps({
        "parameters": [{"name": "StartToTurn", "type": "trigger"}, {"name": "TakeOffStarted", "type": "bool"}],
        "layers": [{"name": "Base", "entry": "Taxi", "states": [
            {"name": "Taxi", "length": 1, "loop": True, "transitions": [{"to": "TurnOntoRunway", "when": ["StartToTurn"]}]},
            {"name": "TurnOntoRunway", "length": 12, "transitions": [
                {"to": "TakeOffRun", "when": ["TakeOffStarted"], "duration": 0.5},
                {"to": "LinedUp", "exitTime": 1, "duration": 0.5}]},
            {"name": "LinedUp", "length": 1, "loop": True, "transitions": [
                {"to": "TakeOffRun", "when": ["TakeOffStarted"], "duration": 0.5}]},
            {"name": "TakeOffRun", "length": 1, "loop": True, "transitions": [
                {"to": "LinedUp", "when": ["!TakeOffStarted"], "duration": 0.1}]}]}],
    }, indent=2) + "\n"


def outputs():
    part, cabin = cabin_part()
    return [(f"assets/Scenes/Parts/{LEVEL}Cabin.json", part), (f"assets/Scenes/{LEVEL}.json", scene(cabin)),
            (f"assets/XML/Scenarios/{LEVEL}.xml", scenario()),
            (f"assets/Animation/{LEVEL}Airframe.json", airframe_controller())]


if __name__ == "__main__":
    sys.exit(lc.main("level_dm05_rejectedtakeoff", outputs, __doc__))
