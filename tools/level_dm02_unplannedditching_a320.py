#!/usr/bin/env python3
"""Writes the ditching level of the A320 from the short description below:

    assets/Scenes/Parts/DM02_UnplannedDitching_A320Cabin.json   the A320 cabin with this level's
        names: seat models "Left|Right/A320_Seats_NN" with detail groups, slide-rafts
        "A320_SlideRaft" at 1L and 1R, respawn places, the zones and the water, engine and
        light effects of the ditching
    assets/Scenes/DM02_UnplannedDitching_A320.json                the level scene
    assets/XML/Scenarios/DM02_UnplannedDitching_A320.xml          its scenario: one track per
        passenger, the crew, the flight phases, door and slide status

The cabin comes from tools/cabin_scene.py and the interface of a scripted level from
tools/drill_assets.py. Run from the repository root; --check fails when a written file is
out of date."""
import os
import sys
from datetime import datetime, timedelta

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cabin_scene  # noqa: E402
import level_common as lc  # noqa: E402
from cabin_scene import Obj, collider  # noqa: E402
from compact_json import dumps  # noqa: E402

LEVEL = "DM02_UnplannedDitching_A320"
MODEL = "AirbusA320"
T0 = datetime(2016, 3, 10, 10, 0, 0)

# --- the level in short: who sits where, and when things happen (seconds after T0)
USER_SEAT = (25, "D")
NAMED = {(25, "C"): "Passenger nearby", (27, "E"): "Passenger redirect", (12, "C"): "Passenger 12",
         (23, "B"): "Passenger 23"}
REAR_ROWS = range(26, 32)        # every seat taken; they make for the rear doors after the ditching
FRONT_ROWS, FRONT_COLUMNS = range(4, 10), "AF"  # window seats, left seated until the player is out
STAY_SEATED = {"Passenger nearby", "Passenger 12", "Passenger 23"}  # the script moves the nearby one
FRONT_LEAVE = 150
PHASES = [(0, "En Route"), (21, "Emergency Descent"), (55, "Approach"), (66, "Landing"), (73, "Post-Impact")]
ALTITUDE = [(0, 10000), (21, 9000), (55, 800), (73, 0)]
SPEED = [(0, 800), (21, 600), (55, 300), (73, 0)]
FRONT_DOORS_OPEN = 76
CREW = [("Flight Assistant 1", "CSeat1L", "1L"), ("Flight Assistant 2", "CSeat1R", "1R")]
CREW_TO_DOOR, CREW_FLOW = 74, 84
EXIT_FROM, EXIT_SPREAD = 76, 6.0  # the crowd stands up over these seconds


def stamp(seconds):
    return (T0 + timedelta(seconds=seconds)).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3]


# ---------------------------------------------------------------- the cabin

def find(obj, name):
    if obj.name == name:
        return obj
    for k in obj.kids:
        hit = find(k, name)
        if hit:
            return hit
    return None


def level_cabin(cabin, objects):
    plane = objects[0]
    seats = find(plane, "Seats")
    for side in ("Left", "Right"):
        for block in find(seats, side).kids:
            n = int(block.name.split("(")[1].rstrip(")"))
            block.name = f"A320_Seats_{n:02d}"
            # One level, always shown: the detail phases switch the whole model off and on.
            block.add("LODGroup", lods=[{"height": 0.0, "renderers": [block.path(), block.path() + "/Back"]}])
    for name in ("1L", "1R"):
        door = find(plane, name)
        raft = find(door, "SlideModel")
        raft.name = "A320_SlideRaft"
        # Within 2 m of the door's x: a player put back here without an inflated vest lives.
        sign = -1 if name.endswith("L") else 1
        find(door, "OutsideRespawnPlace").position = cabin_scene.to_local(door.rotation[1], (sign * 1.5, 0, 0))
    # 2R stays closed to the crowd until the water comes in.
    zone = find(plane, "RedirectCollider2R")
    zone.add("CapsuleCollider", radius=0.3, height=2.0)
    return objects


def level_objects(cabin):
    half, front, rear = cabin.half, cabin.front, cabin.rear
    wing = cabin.l["wing"]
    z_wing = sum(cabin.l["exits"][n]["z"] for n in ("LeftOverwing1", "LeftOverwing2")) / 2
    out = []
    strips = [(name, (x, 0.02, (front + rear) / 2))
              for name, x in (("StripLeft", -half + 0.6), ("StripRight", half - 0.6))]
    strip = cabin_scene.strip_box((0.05, 0.02, round(front - rear, 3)), cabin_scene.STRIP)
    out.append(cabin_scene.light_strips("A320_Lights", strips, strip))
    for name, sign in (("LeftWingCloseToDoor", -1), ("RightWingCloseToDoor", 1)):
        out.append(Obj(name, (sign * (half + 1.5), wing["y"] + 1.0, z_wing))
                   .add("BoxCollider", **collider((3.0, 4.0, 3.0), trigger=True)))
    # The crew call everyone to the head once the player has passed the overwing exits.
    out.append(Obj("CallToHeadZone", (0, 1.0, 4.2), layer="AudioZones")
               .add("BoxCollider", **collider((1.2, 2.0, 1.4), trigger=True)).add("CallToHeadCollider"))
    # The water comes in as the player steps into the aisle (the passengers of this level carry
    # no bodies, so the player is the one who meets it); the crowd turns to the overwing exits.
    out.append(Obj("WaterComingIn", (0, 1.0, cabin.row_z[USER_SEAT[0]]), layer="AudioZones")
               .add("BoxCollider", **collider((0.4, 2.0, 1.4), trigger=True))
               .add("WaterEffectManager", upValue=0.1, timeToMax=10))
    out.append(Obj("Water", (0, cabin.ground + 0.4, 0))
               .add("MeshRenderer", mesh={"primitive": "Box", "size": [400, 0.1, 400]}, color="#1E4F7ACC"))
    out.append(Obj("Drowning").add("DrownEffect"))
    engine = Obj("EngineExplosion", (5.7, -0.9, 6.5))
    engine.add("ExplosionManager")
    for part in ("Explosion", "Fire", "Smoke"):
        engine.child(Obj(part, active=False).add("ParticleSystem"))
    engine.child(Obj("FireLight", (0, 0.5, 0), active=False).add("Light", lightType="Point", range=8, intensity=0))
    out.append(engine)
    out.append(Obj("AisleRespawnPlace", (0, 0, cabin.row_z[29])))
    out.append(Obj("LuggageOnShelf", (-1.2, 1.75, cabin.row_z[29])))
    return out


def scene():
    return {
        "comment": f"Written by tools/level_dm02_unplannedditching_a320.py: level 2, the ditching of an A320, "
                   f"played by XML/Scenarios/{LEVEL} under the script SMForA320UnplannedDitchingDM6bis.",
        "include": ["Scenes/Parts/CharacterTemplates", f"Scenes/Parts/{MODEL}Terrain", f"Scenes/Parts/{LEVEL}Cabin"],
        "objects": [lc.managers("SMForA320UnplannedDitchingDM6bis", LEVEL, [20, 20, 10, 20, 20, 10],
                                no_anim_distance=3, explosionManager="EngineExplosion")] + lc.interface(),
    }


# ---------------------------------------------------------------- the scenario

def seat_list():
    return [(row, column) for row, column in lc.seats(MODEL)
            if row in REAR_ROWS or (row in FRONT_ROWS and column in FRONT_COLUMNS) or (row, column) in NAMED]


def first_exit(row, column):
    left = column in "ABC"
    if row >= 21:
        return "2L" if left else "2R"
    if row >= 10:
        return "LeftOverwing1" if left else "RightOverwing1"
    return "1L" if left else "1R"


def event(t, name, target=None):
    return lc.behaviour(stamp(t), name, target)


def door(name, rows, slide=None):
    out = lc.door_track(name, [(stamp(t), v) for t, v in rows])
    return out if slide is None else out + lc.slide_track(name, stamp(0), slide)


def scenario():
    taken = [s for s in seat_list() if s != USER_SEAT]
    settings = "".join(lc.setting_track(kind, [(stamp(t), v) for t, v in rows])
                       for kind, rows in (("FlightPhase", PHASES), ("Altitude", ALTITUDE), ("Speed", SPEED),
                                          ("Place", [(0, "Ocean")])))
    doors = [door(name, [(0, False), (FRONT_DOORS_OPEN, True)], slide=True) for name in ("1L", "1R")]
    doors += [door("2L", [(0, False)], slide=False), door("2R", [(0, False)], slide=False)]
    doors += [door(name, [(0, False)]) for name in ("LeftOverwing1", "LeftOverwing2", "RightOverwing1", "RightOverwing2")]
    passengers = [lc.passenger_track("User", USER_SEAT, [event(0, "Idle")])]
    for i, (row, column) in enumerate(sorted(taken, key=lambda s: (-s[0], s[1]))):
        tag = NAMED.get((row, column), f"Passenger {row}{column}")
        events = [event(0, "Idle")]
        if row in FRONT_ROWS:
            events.append(event(FRONT_LEAVE, "ExitPlane", first_exit(row, column)))
        elif tag not in STAY_SEATED:
            events.append(event(EXIT_FROM + (i * 7919 % 100) / 100 * EXIT_SPREAD, "ExitPlane", first_exit(row, column)))
        passengers.append(lc.passenger_track(tag, (row, column), events))
    crew = [lc.crew_track(name, place, [event(0, "Idle"), event(CREW_TO_DOOR, "ReachAndAssistOnExit", exit_name),
                                        event(CREW_FLOW, "DunmereManageFlowOnExit", exit_name)], gender="Female")
            for name, place, exit_name in CREW]
    return lc.scenario(
        f"""Written by tools/level_dm02_unplannedditching_a320.py: level 2, an engine explosion at 20 s, the
     ditching at 73 s, the front doors 1L and 1R openable from {FRONT_DOORS_OPEN} s onto slide-rafts, the rear
     doors under water (2R) or blocked by carts (2L). The player sits at {USER_SEAT[0]}{USER_SEAT[1]}.""",
        "Airbus A320", passengers, crew, settings, "".join(doors))


# ---------------------------------------------------------------- output

def outputs():
    cabin = lc.cabin(MODEL)
    objects = level_cabin(cabin, cabin.build()) + level_objects(cabin)
    note = f"Written by tools/level_dm02_unplannedditching_a320.py from tools/cabin_layouts/{MODEL}.json."
    return [
        (cabin_scene.SCENES / "Parts" / f"{LEVEL}Cabin.json", cabin_scene.document(objects, note=note)),
        (cabin_scene.SCENES / f"{LEVEL}.json", dumps(scene()) + "\n"),
        (cabin_scene.ROOT / "assets" / "XML" / "Scenarios" / f"{LEVEL}.xml", scenario()),
    ]


if __name__ == "__main__":
    sys.exit(lc.main("level_dm02_unplannedditching_a320", outputs, __doc__))
