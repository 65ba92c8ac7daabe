#!/usr/bin/env python3
"""Writes level 4, the crash landing of an Airbus A320 in a field, from the short description
below: the scene assets/Scenes/DM04_Survivor.json, its scenario
assets/XML/Scenarios/DM04_Survivor.xml and the crash controller of the wreck's parts
assets/Animation/DM04_SurvivorCrash.json. The cabin, the characters and the ground come from
the shared parts; this adds the level's own objects and a passenger track for every seat.
Run from the repository root; --check fails when a written file is out of date."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_common as lc  # noqa: E402
from compact_json import dumps  # noqa: E402

MODEL = "AirbusA320"
DATE = "2014-06-01"
START = 21 * 3600  # 21:00:00, 65 s before the first clock cap

# Level seconds of the flight, as the script expects them: the explosion at 20 s, the masks
# at 23 s, the impact 56-60 s. Post-impact from 60 s only, so that the oxygen mask and the
# brace stay on offer until then.
# Altitude is the cabin floor's height above the ground: 3.4 m on the belly in the field.
FLIGHT = [(0, "En Route", 10000, 830), (20, "Emergency Descent", 9000, 780), (40, "Approach", 900, 300),
          (56, "Landing", 3.4, 250), (60, "Post-Impact", 3.4, 0)]
# Exits: the front doors and the right overwing exits have fire outside; the rear doors
# and the left overwing exits are usable.
OPENABLE = {"1L": False, "1R": False, "2L": True, "2R": True,
            "LeftOverwing1": True, "LeftOverwing2": True, "RightOverwing1": False, "RightOverwing2": False}
SLIDES = ["2L", "2R", "LeftOverwingSlide"]
# Smoke: (kind, [(t, centre, size, density)]). The third source is the one the script's
# rules measure: it spreads forward from the rear and reaches the overwing rows at about 70 s.
SMOKE = [
    ("Internal", [(0, (0, 1.9, 9.5), (3.6, 0.6, 3), 0), (60, (0, 1.9, 9.5), (3.6, 0.8, 3), 0.4),
                  (90, (0, 1.6, 8.5), (3.6, 1.4, 5), 0.9)]),
    ("Internal", [(0, (0, 1.9, -11), (3.6, 0.6, 3), 0), (60, (0, 1.8, -11), (3.6, 1, 4), 0.5),
                  (90, (0, 1.4, -9), (3.6, 1.8, 8), 0.9)]),
    ("Internal", [(0, (0, 1.8, -12), (3.6, 1, 2), 0), (60, (0, 1.8, -11), (3.6, 1.2, 5), 0.6),
                  (72, (0, 1.8, -5), (3.6, 1.2, 17), 0.8), (120, (0, 1.7, -3), (3.6, 1.4, 22), 1)]),
]
# Fire: the front of the cabin from the impact, and the right wing outside the right
# overwing exits.
FIRE = [[(0, (0, 1, 10), (0.1, 0.1, 0.1)), (60, (0, 1, 9.5), (3.6, 2, 3)), (120, (0, 1, 8.5), (3.6, 2, 5))],
        [(0, (5, -0.2, 2.5), (0.1, 0.1, 0.1)), (60, (5, -0.2, 2.5), (4, 2, 5))]]
USER_SEAT = (12, "C")
NEARBY_SEAT = (12, "B")
EMPTY_ROWS = (10, 11)  # the overwing rows: the way to both overwing exits
DEAD_ROWS = range(1, 5)  # caught by the fire in the front
LEAVING_ROWS = range(24, 32)  # behind the smoke's line: out by the rear doors, the aisle ahead left clear
WINDOW_X = -1.88


def clock(t):
    seconds = START + t
    whole = int(seconds)
    stamp = f"{DATE}T{whole // 3600:02d}:{whole // 60 % 60:02d}:{whole % 60:02d}"
    return stamp + (f".{round((seconds - whole) * 1000):03d}" if seconds != whole else "")


def behaviour(t, name, target=None, dead=False):
    return lc.behaviour(clock(t), name, target, dead)


def passenger_tracks():
    """The player, the nearby passenger, and a passenger on every other seat outside the
    overwing rows: the front rows die in the fire; the rearmost rows leave by the rear doors,
    rear rows first, all of it before the clock first waits; the others stay in their seats."""
    out = []
    everyone = [s for s in lc.seats(MODEL) if s[0] not in EMPTY_ROWS]
    everyone.remove(USER_SEAT)
    everyone.insert(0, USER_SEAT)
    for row, column in everyone:
        if (row, column) == USER_SEAT:
            tag, events = "User", [behaviour(0, "Idle")]
        elif (row, column) == NEARBY_SEAT:
            tag, events = f"Passenger nearby {row}{column}", [behaviour(0, "Idle")]
        else:
            tag = f"Passenger {row}{column}"
            events = [behaviour(0, "Idle")]
            if row in DEAD_ROWS:
                events.append(behaviour(60.5, "Idle", dead=True))
            elif row in LEAVING_ROWS:
                door = "2L" if column in "ABC" else "2R"
                events.append(behaviour(61 + (31 - row) * 0.2, "ExitPlane_BentDown", door))
        out.append(lc.passenger_track(tag, (row, column), events))
    return out


def scenario():
    settings = "".join(lc.setting_track(kind, [(clock(row[0]), row[k]) for row in FLIGHT])
                       for k, kind in ((1, "FlightPhase"), (2, "Altitude"), (3, "Speed")))
    settings += lc.setting_track("Place", [(clock(0), "Wild Field")])
    smoke = "".join(f"      <SmokeTrack><SmokeKind>{kind}</SmokeKind>"
                    + "".join(lc.hazard_event("Smoke", clock(t), c, s, d) for t, c, s, d in events) + "</SmokeTrack>\n"
                    for kind, events in SMOKE)
    fire = "".join("      <FireTrack>" + "".join(lc.hazard_event("Fire", clock(t), c, s) for t, c, s in events)
                   + "</FireTrack>\n" for events in FIRE)
    doors = "".join(lc.door_track(n, [(clock(0), o)]) for n, o in OPENABLE.items())
    slides = "".join(lc.slide_track(n, clock(0)) for n in SLIDES)
    crew = [lc.crew_track(f"Flight Assistant {door}", f"CSeat{door}",
                          [behaviour(0, "Idle"), behaviour(60.5, "ReachAndAssistOnExit", door)], gender)
            for door, gender in (("2L", "Female"), ("2R", "Male"))]
    audio = f"""    <AudioTracks>
      <AudioTrack>
        <Source><PlaceholderName>PublicAddressSystemEN</PlaceholderName></Source>
        <AudioEvent><TimeStamp>{clock(62)}</TimeStamp><ResourceName>PASystemMessages/EvacuationCP</ResourceName><Loop>false</Loop></AudioEvent>
      </AudioTrack>
    </AudioTracks>
"""
    return lc.scenario(
        f"""Written by tools/level_dm04_survivor.py: level 4, the crash landing of an Airbus A320 in
     a field. An engine explodes at 20 s, the masks drop at 23 s, the impact comes at 56-60 s;
     then smoke spreads from the rear and fire burns at the front and outside the right
     overwing exits. The player sits at {USER_SEAT[0]}{USER_SEAT[1]} and leaves by LeftOverwing2.""",
        "Airbus A320", passenger_tracks(), crew, settings, smoke + fire + doors + slides, audio=audio)


# ---------------------------------------------------------------- the scene

def shape(size, colour, enabled=True, center=None):
    mesh = {"primitive": "Box", "size": list(size)}
    if center:
        mesh["center"] = list(center)
    r = {"type": "MeshRenderer", "mesh": mesh, "color": colour}
    if not enabled:
        r["enabled"] = False
    return r


def zone(name, position, size, kind="RedirectCollider"):
    return {"name": name, "position": list(position), "scale": list(size),
            "components": [{"type": "BoxCollider", "isTrigger": True}, {"type": kind}]}


def cabin_masks():
    with open("assets/Scenes/Parts/AirbusA320Cabin.json") as f:
        cabin = json.load(f)
    plane = next(o for o in cabin["objects"] if o["name"] == "PlaneAndPlaceholders")
    group = next(o for o in plane["children"] if o["name"] == "OxygenMasks")
    return [(m["name"], m["position"]) for m in group["children"]]


def mask_lids(masks):
    """One lid over each row and side of masks, hinged at its inner edge."""
    lids = {}
    for name, (x, y, z) in masks:
        side = "L" if x < 0 else "R"
        row = name[-3:-1]
        lids.setdefault(f"Lid {side}{row}", (-1.1 if x < 0 else 1.1, y + 0.25, z))
    return [{"name": n, "position": list(p), "components": [shape((0.6, 0.03, 0.3), "#DCDAD3", center=(0, 0, 0))]}
            for n, p in sorted(lids.items())]


SEAT_MODEL_ROWS = [8] + list(range(13, 28))


def seat_models(side):
    x = -0.96 if side == "Left" else 0.96
    out = []
    for n in SEAT_MODEL_ROWS:
        name = f"A320_Seats_{n:02d}"
        out.append({"name": name, "components": [{"type": "LODGroup", "lods": [
            {"height": 0.01, "renderers": [f"CabinSeatModels/{side}/{name}/Covers"]}]}],
            "children": [{"name": "Covers", "position": [x, 1.1, 0.8 - 0.7 * (n - 13) if n > 12 else 4.32],
                          "components": [shape((1.4, 0.2, 0.08), "#E6E2D6")]}]})
    return out


def scene():
    masks = cabin_masks()
    lids = mask_lids(masks)
    explosion_parts = [
        {"name": "FireLight", "active": False, "components": [{"type": "Light", "color": "#FF8A30", "range": 12}]},
        {"name": "Explosion", "components": [{"type": "ParticleSystem", "rateOverTime": 60, "startLifetime": 1,
                                               "startSize": 2, "startSpeed": 4, "playOnAwake": False}]},
        {"name": "Fire", "components": [{"type": "ParticleSystem", "rateOverTime": 20, "startLifetime": 1.5,
                                          "startSize": 1.2, "startSpeed": 1, "playOnAwake": False}]},
        {"name": "Smoke", "components": [{"type": "ParticleSystem", "rateOverTime": 8, "startLifetime": 6,
                                           "startSize": 3, "startSpeed": 1, "playOnAwake": False}]},
    ]
    wing_zones = [zone("LeftWingOuter", (-10.5, 0.3, 1.7), (10, 1.6, 6.2)),
                  zone("LeftWingLeadingEdge", (-4.3, 0.3, 4.3), (4.8, 1.6, 1)),
                  zone("RightWing", (8.675, 0.3, 1.7), (13.65, 1.6, 6.2))]
    sounds = [{"name": f"CabinAmbience{k + 1}", "position": [0, 2.0, z],
               "components": [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "loop": True}]}
              for k, z in enumerate((9, 3, -3, -9))]
    hidden = [{"name": n, "position": list(p), "components": [shape(s, "#8C2F39")]}
              for n, p, s in (("CurtainFront", (0, 1.2, 11.3), (1.2, 2, 0.05)),
                              ("CurtainRear", (0, 1.2, -12.9), (1.2, 2, 0.05)))]
    managers = lc.managers(
        "SMForA320Survivor", "DM04_Survivor", [20, 20, 10, 20, 20, 10],
        masks=[f"PlaneAndPlaceholders/OxygenMasks/{n}" for n, _ in masks],
        mask_lids=[f"OxygenMaskLids/{lid['name']}" for lid in lids], explosionManager="EngineExplosion",
        wingColliders=[f"WingZones/{z['name']}" for z in wing_zones], insideAudioSourcesParents=["CabinSounds"],
        objectToHideAtImpact=[f"HiddenAtImpact/{h['name']}" for h in hidden])
    *shared, canvas = lc.interface()
    crashed = {"type": "Animator", "controller": "Animation/DM04_SurvivorCrash"}
    return {
        "comment": "Written by tools/level_dm04_survivor.py: level 4, the crash landing of an Airbus A320, played by "
                   "XML/Scenarios/DM04_Survivor under the script SMForA320Survivor.",
        "include": ["Scenes/Parts/CharacterTemplates", f"Scenes/Parts/{MODEL}Cabin", f"Scenes/Parts/{MODEL}Terrain"],
        "objects": [
            managers,
            *shared,
            {"name": "Hazards", "children": [lc.source_template("Smoke_Internal", "SmokeSource"),
                                             lc.source_template("FireSourceTemplate", "FireSource")]},
            # What the sources light: flames at the front and on the right wing, smoke along the cabin.
            {"name": "CabinHazards", "children": [
                lc.effect(f"FrontFire{k + 1}", "Fire", [x, 0.2, z])
                for k, (x, z) in enumerate(((-0.9, 10.1), (0.9, 9.3), (0, 8.4)))] + [
                lc.effect("WingFire", "Fire", [5, -0.2, 2.5])] + [
                lc.effect(f"SmokeCloud{k + 1}", "Smoke", [0, 1.8, z], [3.6, 1.2, 3])
                for k, z in enumerate((-11.5, -8.5, -5.5, -2.5, 0.5, 3.5, 6.5, 9.5))]},
            {"name": "EngineExplosion", "position": [-5.7, -1.1, 6.5],
             "components": [{"type": "ExplosionManager",
                             "shakeCameraCurve": [[0, 0], [0.2, 1], [3, 0.3], [20, 0.2], [36, 0.2]]}],
             "children": explosion_parts},
            {"name": "BrokenWindow1", "position": [WINDOW_X, 1.3, 4.5], "components": [shape((0.05, 0.35, 0.25), "#202428", False)]},
            {"name": "BrokenWindow2", "position": [WINDOW_X, 1.3, 3.8], "components": [shape((0.05, 0.35, 0.25), "#202428", False)]},
            {"name": "Sez_A", "position": [0, 0, 0], "components": [crashed]},
            {"name": "Engine_L", "position": [-5.7, -1.1, 6.5], "components": [shape((1.8, 1.8, 3.6), "#6F747A"), crashed]},
            {"name": "Engine_R", "position": [5.7, -1.1, 6.5], "components": [shape((1.8, 1.8, 3.6), "#6F747A"), crashed]},
            lc.cabin_scene.light_strips("A320_Lights", [(f"Strip{side}", (x, 0.02, -1)) for side, x in (
                ("Left", -0.27), ("Right", 0.27))], shape((0.04, 0.02, 24), "#FFE08A")).to_json(),
            {"name": "OxygenMaskLids", "children": lids},
            {"name": "HiddenAtImpact", "children": hidden},
            {"name": "CabinSounds", "children": sounds},
            {"name": "CabinSeatModels", "children": [{"name": side, "children": seat_models(side)} for side in ("Left", "Right")]},
            # The aisle beside the overwing exits: from here on the clock runs freely.
            zone("NearWingsCTHCollider", (0, 1, 2.6), (0.8, 2, 1.4), "CallToHeadCollider"),
            {"name": "WingZones", "children": wing_zones},
            {"name": "LuggageOnShelf", "position": [-0.96, 1.75, 2.27], "active": False,
             "components": [shape((0.4, 0.25, 0.5), "#5A4632")]},
            # Where rewinds put the player: the aisle clear of the smoke's rule, the left wing
            # clear of its zones, and the ground clear of the engines and the wings.
            lc.place("AisleRespawnPlace", [0, 0, 1.0]),
            lc.place("WingRespawnPlace", [-3.0, -0.35, 1.6], 270),
            lc.place("ExternalRespawnPlace", [-6.5, -3.4, -3.5], 270),
            canvas,
        ],
    }


def crash_controller():
    return {
        "parameters": [{"name": "Crashed", "type": "bool"}],
        "layers": [{"name": "Base", "entry": "Intact", "states": [
            {"name": "Intact", "length": 1, "loop": True, "transitions": [{"to": "Crashing", "when": ["Crashed"]}]},
            {"name": "Crashing", "length": 4, "transitions": [{"to": "Crashed", "exitTime": 1, "duration": 0.1},
                                                             {"to": "Intact", "when": ["!Crashed"]}]},
            {"name": "Crashed", "length": 1, "loop": True, "transitions": [{"to": "Intact", "when": ["!Crashed"]}]}]}],
    }


def outputs():
    yield "assets/XML/Scenarios/DM04_Survivor.xml", scenario()
    yield "assets/Scenes/DM04_Survivor.json", dumps(scene()) + "\n"
    yield "assets/Animation/DM04_SurvivorCrash.json", dumps(crash_controller()) + "\n"


if __name__ == "__main__":
    sys.exit(lc.main("level_dm04_survivor", outputs, __doc__))
