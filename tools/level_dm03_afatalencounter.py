#!/usr/bin/env python3
"""Writes level 3, "DM03_AFatalEncounter" (script SMFor777Incursion), from the short
description below:
    assets/Scenes/Parts/DM03_AFatalEncounterCabin.json  the Boeing 777-300ER cabin of
        tools/cabin_scene.py with the level's aircraft parts (the front section "Sez_A"
        that the other aircraft wrecks, gear, light strips, the wing debris), zones,
        blocks, cabin fires and smokes
    assets/Scenes/DM03_AFatalEncounter.json             the level scene: managers, player,
        interface (as the drill level's), the other aircraft "A320_Extern", respawn places
    assets/XML/Scenarios/DM03_AFatalEncounter.xml       the time-line: one passenger track
        per taken seat, the crew, door, fire and smoke tracks
    assets/Animation/DM03_AFatalEncounterWreck.json      the bools "Crashed" and "Scrap"
The clock starts at 14:59:39 so that t = 69 comes before the first cap (15:00:54) and the
KeepLuggage checkpoint (75 s) equals it. --check compares instead of writing. Run from
the repository root."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cabin_scene as cs  # noqa: E402
import level_common as lc  # noqa: E402
from compact_json import dumps  # noqa: E402

LEVEL = "DM03_AFatalEncounter"
MODEL = "Boeing777300ER"
DAY = "2015-01-01"
T0 = (14, 59, 39)
USER_SEAT = (22, "B")        # its right-hand neighbour C22 stays empty: the BurstOnSeats rewind seats the player there
NEARBY_SEAT = (22, "A")
TRAP_Z = 0.0                  # "LuggageTrapCollider": the player restaged 1.5 m (left) or 2.5 m (right) aft of it
CALL_TO_BACK_Z = -6.4
# The carriers and the two passengers behind each (aft is negative z: they queue forward of the carrier).
CARRIERS = {"L": ("LuggagerL", (29, "C"), "Follower1L", (28, "C"), "Follower2L", (27, "C")),
            "R": ("LuggagerR", (30, "H"), "Follower1R", (29, "H"), "Follower2R", (28, "H"))}
CARRIERS_START = 104          # once the player is out of the seat (cap 15:01:25): they stand in the aisle with bags
FOLLOWERS_START = (125, 127)  # after the player has passed their rows: walkers bunched in one aisle can lock up
EARLY_LEAVERS = range(23, 32)  # rows aft of the player: gone through door 4 before the player reaches the aisle
LATE_LEAVERS = range(14, 22)   # rows forward of the player: they follow the player aft
EARLY, LATE = 63, 112
# Seats left empty around the player and the carriers, so nobody steps into their way.
KEPT_EMPTY = {(22, "C"), (23, "A"), (23, "B"), (23, "C"), (21, "C"), (21, "B"), (21, "A")}
CREW = [("Flight Assistant 3R", "CSeat3R", [(62, "BlockExit", "3R")]),
        ("Flight Assistant 4L", "CSeat4L", [(62, "OpenFloorLevelDoor", "4L"), (70, "DunmereManageFlowOnExit", "4L")]),
        ("Flight Assistant 4R", "CSeat4R", [(62, "OpenFloorLevelDoor", "4R"), (70, "DunmereManageFlowOnExit", "4R")])]
OPENABLE = {"4L", "4R"}
# (t, centre, size) per event; source 1 of each kind is the lethal one. The fire stops at the
# forward edge of Doors3 (z 10.8), the smoke hangs at head height forward of row 18.
FIRES = [[(61, (0, 1.0, 24.0), (5.8, 2.0, 4.0))],
         [(61, (0, 1.3, 18.0), (5.8, 2.6, 4.0)), (141, (0, 1.3, 15.5), (5.8, 2.6, 9.4))]]
SMOKES = [[(61, (0, 2.2, 24.0), (5.8, 1.4, 6.0), 0.6)],
          [(61, (0, 2.2, 16.0), (5.8, 1.4, 6.0), 0.5), (141, (0, 2.2, 12.0), (5.8, 1.4, 12.0), 0.8)]]
CABIN_FIRE_Z = [26.0, 24.5, 23.0, 21.5, 20.0, 18.5, 17.0, 15.5]   # a left and a right fire each
CABIN_SMOKE_Z = [26.0, 23.0, 20.0, 17.0, 14.0, 11.0]
WRECK = "Animation/DM03_AFatalEncounterWreck"


def stamp(t):
    h, m, s = T0
    total = h * 3600 + m * 60 + s + t
    return f"{DAY}T{total // 3600:02d}:{total // 60 % 60:02d}:{total % 60:02d}"


# ---------------------------------------------------------------- the cabin part

def trigger_zone(name, kind, centre, size, **fields):
    zone = cs.Obj(name, centre, scale=size, layer="AudioZones")
    zone.add("BoxCollider", isTrigger=True)
    zone.add(kind, **fields)
    return zone


def level_parts(cabin):
    plane_parts = []
    b777 = cs.Obj("B777")
    front = b777.child(cs.Obj("Sez_A", (0, 1.2, 26.0)).add("Animator", controller=WRECK))
    front.child(cs.Obj("NoseCone", (0, 0, 3.0)).add("MeshRenderer", **cs.box((5.8, 2.8, 2.0), "hatch")))
    b777.child(cs.Obj("NoseGear", (0, -3.8, 26.0)).add("MeshRenderer", **cs.box((0.6, 2.6, 0.6), "hatch")))
    b777.child(cs.Obj("Wheels", (0, -4.6, 0.0)).add("MeshRenderer", **cs.box((8.0, 1.2, 1.4), "hatch")))
    prefab = cs.Obj("B777Prefab")
    prefab.child(b777)
    plane_parts.append(prefab)
    plane_parts.append(cs.light_strips("B777_Lights", [(f"LightStrip{side}", (x, 0.01, 0.0)) for side, x in (
        ("Left", -1.6), ("Right", 1.6))], cs.strip_box((0.05, 0.02, 56.0), cs.COLOURS["mask"])))
    zones = cs.Obj("LevelZones")
    width = cabin.d["CabinWidth"]
    zones.child(trigger_zone("LuggageTrapCollider", "CallToHeadCollider", (0, 1.1, TRAP_Z), (width, 2.2, 0.8)))
    zones.child(trigger_zone("CallToBackCollider", "CallToHeadCollider", (0, 1.1, CALL_TO_BACK_Z), (width, 2.2, 0.8)))
    # Aft of door 4 towards door 5, and forward of it back towards door 3 (the player's
    # z beyond -5.6 or -12.3 is fatal in them).
    for side, x in (("L", -1.16), ("R", 1.16)):
        zones.child(trigger_zone(f"Door4To5{side}Collider", "RedirectCollider", (x, 1.1, -11.0), (0.9, 2.2, 3.6)))
        zones.child(trigger_zone(f"Door4To3{side}Collider", "RedirectCollider", (x, 1.1, -6.1), (0.9, 2.2, 2.2)))
    # The blocks hold the player behind the carriers' rows until they stand in the aisle.
    for side, (_, seat, *_rest) in CARRIERS.items():
        x = -1.16 if side == "L" else 1.16
        z = cabin.row_z[seat[0]] + 2.2
        zones.child(cs.Obj(f"Luggager{side}Block", (x, 1.0, z), layer="PlayerBlocker")
                    .add("BoxCollider", **cs.collider((0.6, 2.0, 0.2))))
    plane_parts.append(zones)
    # The templates of the scenario's smoke and fire sources; moving bodies, so that the
    # cabin fires and smokes they reach light up.
    hazards = cs.Obj("Hazards")
    for name, kind in (("Smoke_Internal", "SmokeSource"), ("FireSourceTemplate", "FireSource")):
        hazards.child(cs.Obj(name).add("BoxCollider", isTrigger=True).add(kind).add("Rigidbody", isKinematic=True, useGravity=False))
    plane_parts.append(hazards)
    return plane_parts


def hazard_objects():
    fires = [(x, 0.2, z) for z in CABIN_FIRE_Z for x in (-1.16, 1.16)]
    smokes = [(x, 0.0, z) for z in CABIN_SMOKE_Z for x in (-1.16, 1.16)]
    return ([lc.effect(f"CabinFire{k}", "Fire", p) for k, p in enumerate(fires, 1)]
            + [lc.effect(f"CabinSmoke{k}", "Smoke", p) for k, p in enumerate(smokes, 1)])


def cabin_part():
    cabin = lc.cabin(MODEL)
    objects = cabin.build()
    plane = objects[0]
    # No oxygen masks drop on the ground: the level goes without their 1500 objects.
    plane.kids = [k for k in plane.kids if k.name != "OxygenMasks"]
    for part in level_parts(cabin):
        plane.child(part)
    note = (f"Written by tools/level_dm03_afatalencounter.py: the {MODEL} cabin of tools/cabin_scene.py "
            f"with the parts, zones and blocks of {LEVEL}.")
    return cabin, cs.document(objects, note=note)


# ---------------------------------------------------------------- the scene

def scene(cabin):
    *shared, canvas = lc.interface()
    bin_z = cabin.row_z[USER_SEAT[0]]
    objects = [lc.managers("SMFor777Incursion", LEVEL, [20, 20, 10, 20, 20, 10],
                           insideAudioSourcesParents=["PassengerTriggeredAudioSources/Aisles",
                                                      "PassengerTriggeredAudioSources/SeatBlocks"],
                           objectToHideAtImpact=["PlaneAndPlaceholders/B777Prefab/B777/Sez_A/NoseCone"], scrap="Scrap")]
    objects += shared
    objects += [
        {"name": "LuggageOnShelf", "position": [-2.1, 1.85, bin_z]},
        {"name": "OverHeadBin_L 22", "position": [-2.3, 2.05, bin_z]},
        # Beside the player's row, facing aft, short of the luggage trap.
        lc.place("AisleRespawnPlace", [-1.16, 0, bin_z], 180),
        lc.place("ExternalRespawnPlaceL", [-14.0, -5.3, -8.2], -90),
        lc.place("ExternalRespawnPlaceR", [14.0, -5.3, -8.2], 90),
        # The wreckage that falls in front of 3L when it is opened onto the debris.
        {"name": "Scrap", "position": [-4.2, -0.4, 9.8], "components": [
            {"type": "Animator", "controller": WRECK},
            {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [1.6, 1.2, 2.4]}, "color": "#5A5550"}]},
        {"name": "A320_Extern", "position": [-34.0, -1.6, 36.0], "rotation": [0, 120, 0], "components": [
            {"type": "Animator", "controller": WRECK},
            {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [4.0, 4.0, 37.0]}, "color": "#E8E6E0"}]},
    ]
    objects += hazard_objects()
    objects.append(canvas)
    doc = {"comment": f"Written by tools/level_dm03_afatalencounter.py: level 3 ({LEVEL}), played by "
                      f"XML/Scenarios/{LEVEL} under the script SMFor777Incursion.",
           "include": [f"Scenes/Parts/{LEVEL}Cabin", f"Scenes/Parts/{MODEL}Terrain", "Scenes/Parts/CharacterTemplates"],
           "objects": objects}
    return dumps(doc) + "\n"


# ---------------------------------------------------------------- the scenario

def event(t, name, target=None):
    return lc.behaviour(stamp(t), name, target)


def side_exit(column):
    return "4L" if column in "ABCDE" else "4R"


def people():
    named = {USER_SEAT: "User", NEARBY_SEAT: "nearbyPassenger"}
    for side, (carrier, cseat, f1, s1, f2, s2) in CARRIERS.items():
        named.update({cseat: carrier, s1: f1, s2: f2})
    # Nobody sits between a carrier or follower and the wall: they would wait for the
    # aisle seat to empty and hold the aisle cell meanwhile.
    walled_in = {(row, c) for (row, column), tag in named.items() if tag.startswith(("Luggager", "Follower"))
                 for c in ("AB" if column == "C" else "JK")}
    rows = []
    for seat in lc.seats(MODEL):
        if seat in KEPT_EMPTY or seat in walled_in:
            continue
        row, column = seat
        tag = named.get(seat)
        if tag == "User":
            rows.insert(0, lc.passenger_track("User", seat, [event(0, "Idle")]))
            continue
        if tag and tag.startswith("Luggager"):
            rows.append(lc.passenger_track(tag, seat, [event(0, "Idle"), event(CARRIERS_START, "ExitPlane_WithLuggage", side_exit(column))]))
            continue
        if tag and tag.startswith("Follower"):
            start = FOLLOWERS_START[int(tag[len("Follower")]) - 1]
            rows.append(lc.passenger_track(tag, seat, [event(0, "Idle"), event(start, "ExitPlane", side_exit(column))]))
            continue
        if tag:
            rows.append(lc.passenger_track(tag, seat, [event(0, "Idle"), event(LATE, "ExitPlane", "4L")]))
            continue
        # The others sit on the right of the cabin and leave by 4R: walkers bunched in the
        # player's aisle can lock up in front of door 4.
        if column not in "FGHJK":
            continue
        if row in EARLY_LEAVERS and (row + ord(column)) % 2 == 0:
            rows.append(lc.passenger_track(f"Passenger {row}{column}", seat, [event(0, "Idle"), event(EARLY, "ExitPlane", "4R")]))
        elif row in LATE_LEAVERS and (row + ord(column)) % 3 == 0:
            rows.append(lc.passenger_track(f"Passenger {row}{column}", seat, [event(0, "Idle"), event(LATE, "ExitPlane", "4R")]))
    return rows


def sources(kind, tracks):
    return "".join(lc.hazard_track(kind, [lc.hazard_event(kind, stamp(e[0]), e[1], e[2], e[3] if kind == "Smoke" else None)
                                          for e in events], tag=f"Cabin{kind}{i}")
                   for i, events in enumerate(tracks))


def scenario():
    exits = ["1L", "1R", "2L", "2R", "3L", "3R", "4L", "4R", "5L", "5R"]
    doors = "".join(lc.door_track(n, [(stamp(0), n in OPENABLE)]) for n in exits)
    slides = "".join(lc.slide_track(n, stamp(0)) for n in sorted(OPENABLE))
    crew = [lc.crew_track(tag, place, [event(0, "Idle")] + [event(t, n, target) for t, n, target in events],
                          gender="Male" if tag.endswith("R") else "Female")
            for tag, place, events in CREW]
    settings = f"""      <FlightPhaseTrack>
        <FlightPhaseEvent><TimeStamp>{stamp(0)}</TimeStamp><FlightPhase>Taxi</FlightPhase></FlightPhaseEvent>
        <FlightPhaseEvent><TimeStamp>{stamp(61)}</TimeStamp><FlightPhase>Post-Impact</FlightPhase></FlightPhaseEvent>
      </FlightPhaseTrack>
      <AltitudeTrack><AltitudeEvent><TimeStamp>{stamp(0)}</TimeStamp><Altitude>5.3</Altitude></AltitudeEvent></AltitudeTrack>
      <SpeedTrack>
        <SpeedEvent><TimeStamp>{stamp(0)}</TimeStamp><Speed>25</Speed></SpeedEvent>
        <SpeedEvent><TimeStamp>{stamp(57)}</TimeStamp><Speed>0</Speed></SpeedEvent>
      </SpeedTrack>
      <PlaceTrack><PlaceEvent><TimeStamp>{stamp(0)}</TimeStamp><Place>Airport Taxiway</Place></PlaceEvent></PlaceTrack>
"""
    return lc.scenario(
        f"""Written by tools/level_dm03_afatalencounter.py: level 3, a Boeing 777-300ER taxiing into a
     collision (t 57 to 61) with the player at {USER_SEAT[0]}{USER_SEAT[1]}; doors 4L and 4R are the way out.""",
        "Boeing 777-300ER", people(), crew, settings, doors + slides + sources("Smoke", SMOKES) + sources("Fire", FIRES))


def wreck_controller():
    doc = {"parameters": [{"name": "Crashed", "type": "bool"}, {"name": "Scrap", "type": "bool"}],
           "layers": [{"name": "Base", "entry": "Standing", "states": [
               {"name": "Standing", "length": 1, "loop": True, "transitions": [
                   {"to": "Crash", "when": ["Crashed"]}, {"to": "Fall", "when": ["Scrap"]}]},
               {"name": "Crash", "length": 2, "transitions": [
                   {"to": "Wrecked", "exitTime": 1, "duration": 0.1}, {"to": "Standing", "when": ["!Crashed"]}]},
               {"name": "Wrecked", "length": 1, "loop": True, "transitions": [{"to": "Standing", "when": ["!Crashed"]}]},
               {"name": "Fall", "length": 1, "transitions": [
                   {"to": "Fallen", "exitTime": 1, "duration": 0.1}, {"to": "Standing", "when": ["!Scrap"]}]},
               {"name": "Fallen", "length": 1, "loop": True, "transitions": [{"to": "Standing", "when": ["!Scrap"]}]}]}]}
    return dumps(doc) + "\n"


def outputs():
    cabin, part = cabin_part()
    return [(f"assets/Scenes/Parts/{LEVEL}Cabin.json", part), (f"assets/Scenes/{LEVEL}.json", scene(cabin)),
            (f"assets/XML/Scenarios/{LEVEL}.xml", scenario()), (f"assets/{WRECK}.json", wreck_controller())]


if __name__ == "__main__":
    sys.exit(lc.main("level_dm03_afatalencounter", outputs, __doc__))
