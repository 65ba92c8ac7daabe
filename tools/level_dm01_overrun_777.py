#!/usr/bin/env python3
"""Writes level 1, the runway overrun in the Boeing 777-300ER: the scene
assets/Scenes/DM01_Overrun_777.json, its cabin assets/Scenes/Parts/DM01_Overrun_777Cabin.json
and its scenario assets/XML/Scenarios/DM01_Overrun_777.xml, from the short description below
(who sits where and leaves by which exit, where the fire and the smoke run, the level's zones
and objects). The cabin is the one of tools/cabin_scene.py with doors 3L and 3R opening onto
the wing; the interface comes from the drill's test level. Deterministic; --check compares
the files instead of writing them. Run from the repository root."""
import datetime
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cabin_scene as cs  # noqa: E402
import level_common as lc  # noqa: E402
from compact_json import dumps  # noqa: E402

NAME = "DM01_Overrun_777"
MODEL = "Boeing777300ER"
# The level runs on 2009-01-15; the clock is first held at 15:30:39, 120 s in.
START = datetime.datetime(2009, 1, 15, 15, 28, 39)

# --- the level in short
USER_SEAT = (35, "H")
NEARBY = (35, "J")
REDIRECT = (34, "K")
# Who leaves, by which exit, and when (level seconds); everybody else stays seated.
LEAVERS = [
    # the front economy rows go forward by the left aisle to the door the crew opens at the
    # nose; the right aisle stays the player's
    {"rows": range(20, 32), "columns": "ABCDE", "exit": "1L", "at": 103.5},
    # the rear left block walks the left aisle up to the wing exit 3L ("4To3": they stay upright)
    {"rows": range(32, 46), "columns": "ABC", "exit": "3L", "at": 104.0, "tag": "4To3"},
]
SEATED = [{"rows": range(36, 46), "columns": "DEFG"}]
CREW = [
    ("Flight Assistant 1L", "CSeat1L", [(103.2, "ReachAndAssistOnExit", "1L")]),
    ("Flight Assistant 1R", "CSeat1R", [(103.2, "ReachAndAssistOnExit", "1R")]),
    ("Flight Assistant 3L", "CSeat3L", [(103.0, "OpenFloorLevelDoor", "3L"), (112.0, "DunmereManageFlowOnExit", "3L")]),
    ("Flight Assistant 3R", "CSeat3R", [(103.0, "OpenFloorLevelDoor", "3R"), (112.0, "DunmereManageFlowOnExit", "3R")]),
    ("Flight Assistant 4R", "CSeat4R", [(104.0, "BlockExit", "4R")]),
]
# The doors that open, and when their slides may deploy; the others never open.
OPENABLE = {"1L": 102, "1R": 102, "3L": 102, "3R": 102}
# Doors 3L and 3R open onto the wing, their slides at its trailing edge.
WING_DOORS = ("3L", "3R")
# The way over the wing from door 3 to its slide: a strip along the wing root this wide (m),
# from the trailing edge to this far forward of the door. Off it, a player falls.
WING_WAY_WIDTH = 3.5
WING_WAY_AHEAD = 1.2
FLIGHT = [(0, "Approach"), (60, "Landing"), (102, "Post-Impact")]
ALTITUDE = [(0, 150), (60, 5.3)]
SPEED = [(0, 270), (60, 250), (92, 120), (102, 0)]
PLACE = [(0, "Airport Runway"), (92, "Airport Overrun Area")]
# The fire and the smoke come from the tail; each moves its front forward at about 0.4 m/s.
# (t, z of the centre, length); the box is the cabin's width, the smoke runs 6 m ahead.
FIRE = [(0, -28.0, 0.1), (110, -28.0, 0.1), (111, -25.5, 3.0), (150, -17.0, 18.0), (200, -9.0, 34.0), (260, -1.0, 50.0)]
SMOKE = [(0, -28.0, 0.1), (110, -28.0, 0.1), (111, -22.5, 9.0), (150, -14.0, 24.0), (200, -6.0, 40.0), (260, 2.0, 56.0)]
# Cabin fire pairs and smoke pairs (slots 2j and 2j + 1: left and right aisle), tail first.
FIRE_STATIONS = [-24, -21, -18, -15, -12, -9, -6, -3]
SMOKE_STATIONS = [-22, -17, -12, -7, -2, 3]
AISLE_X = 1.16


def stamp(t):
    s = (START + datetime.timedelta(seconds=t)).isoformat(timespec="milliseconds")
    return s[:-4] if s.endswith(".000") else s


# ---------------------------------------------------------------- the scenario

def behaviour(t, name, target=None):
    return lc.behaviour(stamp(t), name, target)


def people():
    cabin = set(lc.seats(MODEL))
    out = [lc.passenger_track("User", USER_SEAT, [behaviour(0, "Idle")]),
           lc.passenger_track("Passenger nearby 35J", NEARBY, [behaviour(0, "Idle")]),
           lc.passenger_track("Passenger redirect 34K", REDIRECT, [behaviour(0, "Idle")])]
    taken = {USER_SEAT, NEARBY, REDIRECT}
    for group in LEAVERS:
        for k, row in enumerate(group["rows"]):
            for column in group["columns"]:
                seat = (row, column)
                if seat not in cabin or seat in taken:
                    continue
                taken.add(seat)
                tag = f"Passenger {group.get('tag', '')}{' ' if 'tag' in group else ''}{row}{column}"
                # Those nearest the exit go first: a tenth of a second per row.
                start = group["at"] + 0.1 * (k if group["exit"].startswith("3") else len(group["rows"]) - 1 - k)
                out.append(lc.passenger_track(tag, seat, [behaviour(0, "Idle"), behaviour(start, "ExitPlane", group["exit"])]))
    for group in SEATED:
        for row in group["rows"]:
            for column in group["columns"]:
                if (row, column) in cabin and (row, column) not in taken:
                    taken.add((row, column))
                    out.append(lc.passenger_track(f"Passenger {row}{column}", (row, column), [behaviour(0, "Idle")]))
    return out


def track(kind, rows):
    return lc.setting_track(kind, [(stamp(t), v) for t, v in rows])


def hazard_track(kind, rows, y, height, density):
    return lc.hazard_track(kind, [lc.hazard_event(kind, stamp(t), (0, y, z), (5.8, height, length),
                                                  (density if length > 1 else 0) if kind == "Smoke" else None)
                                  for t, z, length in rows])


def scenario():
    doors = "".join(lc.door_track(n, [(stamp(0), False)] + ([(stamp(OPENABLE[n]), True)] if n in OPENABLE else []))
                    for n in [f"{k}{s}" for k in range(1, 6) for s in "LR"])
    doors += "".join(lc.slide_track(n, stamp(t)) for n, t in OPENABLE.items())
    crew = [lc.crew_track(tag, place, [behaviour(0, "Idle")] + [behaviour(t, n, x) for t, n, x in events])
            for tag, place, events in CREW]
    settings = (track("FlightPhase", FLIGHT) + track("Altitude", ALTITUDE) + track("Speed", SPEED)
                + track("Place", PLACE))
    hazards = hazard_track("Smoke", SMOKE, 2.2, 1.4, 0.8) + hazard_track("Fire", FIRE, 1.5, 3, None)
    return lc.scenario(
        """Written by tools/level_dm01_overrun_777.py: level 1, the runway overrun of a Boeing 777-300ER.
     Touchdown at 60 s, the overrun from 92 s to the stop at 102 s; the crew opens 1L, 1R, 3L
     and 3R and blocks 4R; fire and smoke run forward from the tail from 111 s.""",
        "Boeing 777-300ER", people(), crew, settings, doors + hazards)


# ---------------------------------------------------------------- the scene

def mesh(size, colour, center=None):
    m = {"primitive": "Box", "size": size}
    if center:
        m["center"] = center
    return {"type": "MeshRenderer", "mesh": m, "color": colour}


def zone(name, position, size, extra=(), layer="AudioZones"):
    return {"name": name, "layer": layer, "position": position,
            "components": [{"type": "BoxCollider", "size": size, "isTrigger": True}] + list(extra)}


def cabin_hazards():
    fires = [lc.effect(f"CabinFire{2 * j + k + 1}", "Fire", [(-AISLE_X, AISLE_X)[k], 2.3, z])
             for j, z in enumerate(FIRE_STATIONS) for k in (0, 1)]
    smokes = [lc.effect(f"CabinSmoke{2 * j + k + 1}", "Smoke", [(-AISLE_X, AISLE_X)[k], 2.5, z])
              for j, z in enumerate(SMOKE_STATIONS) for k in (0, 1)]
    return {"name": "CabinHazards", "children": fires + smokes}


def aircraft_parts():
    grey, dark = "#B8BCC2", "#2E2B29"
    return [
        {"name": "NoseGear", "position": [0, -3.2, 26.5], "components": [mesh([0.6, 4.2, 0.8], grey)]},
        {"name": "Wheels", "position": [0, -4.6, 0], "components": [mesh([7.2, 1.4, 3.0], "#202020")]},
        {"name": "RearGear_L", "position": [-3.6, -3.2, 0], "components": [mesh([0.5, 3.6, 0.5], grey)]},
        {"name": "RearGear_R", "position": [3.6, -3.2, 0], "components": [mesh([0.5, 3.6, 0.5], grey)]},
        {"name": "Engine_L", "position": [-9.7, -2.6, 13.0], "components": [mesh([3.4, 3.4, 6.0], grey)]},
        {"name": "Engine_R", "position": [9.7, -2.6, 13.0], "components": [mesh([3.4, 3.4, 6.0], grey)]},
        {"name": "AfterImpact_Engine_L", "position": [-9.7, -4.0, 12.0], "rotation": [8, 0, 12],
         "components": [mesh([3.4, 2.6, 5.4], dark)]},
        {"name": "AfterImpact_Engine_R", "position": [9.7, -4.0, 12.0], "rotation": [8, 0, -12],
         "components": [mesh([3.4, 2.6, 5.4], dark)]},
    ]


def light_strips():
    strip = {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [0.06, 0.02, 48.0]},
             "materials": [{"properties": {"_Color": "#FFE8A0FF"}}]}
    return lc.cabin_scene.light_strips("B777_Lights", [(f"Strip{side}", (x, 0.02, 0.0)) for side, x in (
        ("L", -AISLE_X - 0.3), ("R", AISLE_X + 0.3))], strip).to_json()


def cabin_sounds():
    return {"name": "CabinSounds", "children": [
        {"name": f"CabinSound{k + 1}", "position": [0, 2.0, z],
         "components": [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1.0, "maxDistance": 20.0}]}
        for k, z in enumerate([-20, -10, 0, 10, 20])]}


def wing_zones(cabin):
    """Where a player on the wing before any jump falls: all round the way from door 3 to the
    slide (outboard of it, ahead of it off the leading edge, and off the trailing edge beside
    the fuselage, inboard of the slide)."""
    wing = cabin.l["wing"]
    half, (rear, front), y = cabin.half, wing["root"], wing["y"]
    way = half + WING_WAY_WIDTH
    slide_x = half + cs.WING_DOOR_SLIDE_OUT
    zones = []
    for side, sign in (("L", -1), ("R", 1)):
        door_z = cabin.l["exits"][f"3{side}"]["z"]
        # (name, x from, x to, z from, z to, from below the wing's top, above it)
        boxes = [("Outboard", way, wing["tip"], rear, front, 0.2, 1.4),
                 ("LeadingEdge", half, way, door_z + WING_WAY_AHEAD, front + 0.5, 0.2, 1.4),
                 # reaching down, as a player walking off the edge falls through it
                 ("TrailingEdge", half, slide_x - 0.2, rear - 1.5, rear, 2.0, 1.4)]
        for name, x0, x1, z0, z1, below, above in boxes:
            centre = [round(sign * (x0 + x1) / 2, 3), round(y + (above - below) / 2, 3), round((z0 + z1) / 2, 3)]
            size = [round(x1 - x0, 3), round(above + below, 3), round(z1 - z0, 3)]
            zones.append(zone(f"Wing{name}{side}", centre, size, [{"type": "RedirectCollider"}]))
    return zones


def cabin_part(cabin, objects):
    note = (f"Written by tools/level_dm01_overrun_777.py: the {MODEL} cabin of tools/cabin_scene.py with "
            f"doors {' and '.join(WING_DOORS)} opening onto the wing.")
    return cs.document(objects, note=note)


def find(objects, name):
    for o in objects:
        if o.name == name:
            return o
        if (found := find(o.kids, name)) is not None:
            return found
    return None


# How far a player's body reaches round the place it stands on.
BODY_RADIUS = 0.35


def check_places_clear_of(wings, cabin_objects, level_places):
    """A respawn place, or the place a player stands to take the slide, inside a wing zone would
    kill the player again at once."""
    places = {p["name"]: p["position"] for p in level_places}
    for door in WING_DOORS:
        exit_obj = find(cabin_objects, door)
        for child in ("OutsideRespawnPlace", "SlidePlace"):
            offset = cs.to_local(-exit_obj.rotation[1], find(exit_obj.kids, child).position)
            places[f"{door}/{child}"] = [a + b for a, b in zip(exit_obj.position, offset)]
    for name, p in places.items():
        for w in wings:
            centre, size = w["position"], w["components"][0]["size"]
            if all(abs(p[i] - centre[i]) < size[i] / 2 + (BODY_RADIUS if i != 1 else 0) for i in range(3)):
                raise ValueError(f"{name} at {[round(v, 2) for v in p]} lies in the wing zone {w['name']}")


def scene(cabin, cabin_objects):
    *shared, canvas = lc.interface()
    wings = wing_zones(cabin)
    outside = [lc.place("ExternalRespawnPlaceL", [-16.0, -5.3, 14.0], -90),
               lc.place("ExternalRespawnPlaceR", [16.0, -5.3, 14.0], 90)]
    check_places_clear_of(wings, cabin_objects, outside)
    level = [
        lc.managers("SMFor777OverrunDM5", NAME, [25, 25, 5, 20, 20, 5],
                    wingColliders=[f"WingZones/{w['name']}" for w in wings], insideAudioSourcesParents=["CabinSounds"]),
        *shared,
        {"name": "LuggageOnShelf", "position": [1.63, 1.9, -12.6]},
        {"name": "AisleRespawnPlace", "position": [AISLE_X, 0.0, -4.0]},
        {"name": "LevelZones", "children": [
            zone("Door3To2LCollider", [-AISLE_X, 1.0, 12.0], [0.6, 2.0, 2.2], [{"type": "RedirectCollider"}]),
            zone("Door3To2RCollider", [AISLE_X, 1.0, 12.0], [0.6, 2.0, 2.2], [{"type": "RedirectCollider"}]),
            zone("CallToHead", [0.0, 1.0, -3.0], [5.8, 2.0, 1.0], [{"type": "CallToHeadCollider"}]),
            {"name": "PlayerBlockerNear4RS", "layer": "PlayerBlocker", "position": [2.3, 1.0, -8.2],
             "components": [{"type": "BoxCollider", "size": [0.8, 2.0, 1.6]}]},
        ]},
        {"name": "WingZones", "children": wings},
        *outside,
        {"name": "Hazards", "children": [lc.source_template("FireSourceTemplate", "FireSource", moving=True),
                                         lc.source_template("Smoke_Internal", "SmokeSource", moving=True)]},
        cabin_hazards(), light_strips(), cabin_sounds(),
        {"name": "AircraftParts", "children": aircraft_parts()},
        canvas,
    ]
    return {
        "comment": f"Written by tools/level_dm01_overrun_777.py. Level 1, the runway overrun: the {MODEL} cabin "
                   f"played by XML/Scenarios/{NAME} under the script SMFor777OverrunDM5.",
        "include": ["Scenes/Parts/CharacterTemplates", f"Scenes/Parts/{NAME}Cabin", f"Scenes/Parts/{MODEL}Terrain"],
        "objects": level,
    }


def outputs():
    cabin = lc.cabin(MODEL, WING_DOORS)
    objects = cabin.build()
    yield f"assets/Scenes/Parts/{NAME}Cabin.json", cabin_part(cabin, objects)
    yield f"assets/Scenes/{NAME}.json", dumps(scene(cabin, objects)) + "\n"
    yield f"assets/XML/Scenarios/{NAME}.xml", scenario()


if __name__ == "__main__":
    sys.exit(lc.main("level_dm01_overrun_777", outputs, __doc__))
