#!/usr/bin/env python3
"""Writes level 4, the crash landing of an Airbus A320 in a field, from the short description
below: the scene assets/Scenes/DM04_Survivor.json, its scenario
assets/XML/Scenarios/DM04_Survivor.xml and the crash controller of the wreck's parts
assets/Animation/DM04_SurvivorCrash.json. The cabin, the characters and the ground come from
the shared parts; this adds the level's own objects and a passenger track for every seat.
Run from the repository root; --check fails when a written file is out of date."""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps  # noqa: E402
from drill_assets import control_pictures, level_canvas  # noqa: E402
from evacuation_scenes import seats  # noqa: E402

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
PASSENGER_MODELS = [f"Characters/PassengerTemplates/Passenger{k}{q}" for q in ("High", "Low")
                    for k in ("Female", "Male", "Child")]
CREW_MODELS = ["Characters/CrewTemplates/CrewFemale", "Characters/CrewTemplates/CrewMale"]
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


def xyz(tag, v, kind=""):
    return f"<{tag}{kind}><X>{v[0]}</X><Y>{v[1]}</Y><Z>{v[2]}</Z></{tag}>"


POSITION = ' xsi:type="CoordinatePositionType"'


def behaviour(t, name, target=None, dead=False):
    parts = [f"<pb:Name>{name}</pb:Name>"]
    if target:
        parts.append(f"<pb:Target>{target}</pb:Target>")
    if dead:
        parts.append("<pb:HealthCondition>Dead</pb:HealthCondition>")
    return (f"        <PersonBehaviorEvent><TimeStamp>{clock(t)}</TimeStamp>"
            f"<Behavior>{''.join(parts)}</Behavior></PersonBehaviorEvent>\n")


def passenger_tracks():
    """The player, the nearby passenger, and a passenger on every other seat outside the
    overwing rows: the front rows die in the fire; the rearmost rows leave by the rear doors,
    rear rows first, all of it before the clock first waits; the others stay in their seats."""
    out = []
    everyone = [s for s in seats(MODEL) if s[0] not in EMPTY_ROWS]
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
        out.append(f"      <PassengerBehaviorTrack>\n        <Tag>{tag}</Tag>\n"
                   f"        <InitialSeat><Row>{row}</Row><Column>{column}</Column></InitialSeat>\n"
                   + "".join(events) + "      </PassengerBehaviorTrack>\n")
    return out


def scenario():
    people = passenger_tracks()
    flight = "".join(f"<FlightPhaseEvent><TimeStamp>{clock(t)}</TimeStamp><FlightPhase>{p}</FlightPhase></FlightPhaseEvent>"
                     for t, p, _, _ in FLIGHT)
    altitude = "".join(f"<AltitudeEvent><TimeStamp>{clock(t)}</TimeStamp><Altitude>{a}</Altitude></AltitudeEvent>"
                       for t, _, a, _ in FLIGHT)
    speed = "".join(f"<SpeedEvent><TimeStamp>{clock(t)}</TimeStamp><Speed>{v}</Speed></SpeedEvent>" for t, _, _, v in FLIGHT)
    doors = "".join(f"      <DoorStatusTrack><ExitName>{n}</ExitName><DoorStatusEvent><TimeStamp>{clock(0)}</TimeStamp>"
                    f"<Openable>{str(o).lower()}</Openable></DoorStatusEvent></DoorStatusTrack>\n"
                    for n, o in OPENABLE.items())
    slides = "".join(f"      <SlideStatusTrack><ExitName>{n}</ExitName><SlideStatusEvent><TimeStamp>{clock(0)}</TimeStamp>"
                     "<Deployable>true</Deployable></SlideStatusEvent></SlideStatusTrack>\n" for n in SLIDES)
    smoke = "".join(
        f"      <SmokeTrack><SmokeKind>{kind}</SmokeKind>" + "".join(
            f"<SmokeEvent><TimeStamp>{clock(t)}</TimeStamp>{xyz('Position', c, POSITION)}{xyz('Size', s)}"
            f"<Density>{d}</Density></SmokeEvent>" for t, c, s, d in events) + "</SmokeTrack>\n"
        for kind, events in SMOKE)
    fire = "".join(
        "      <FireTrack>" + "".join(
            f"<FireEvent><TimeStamp>{clock(t)}</TimeStamp>{xyz('Position', c, POSITION)}{xyz('Size', s)}</FireEvent>"
            for t, c, s in events) + "</FireTrack>\n"
        for events in FIRE)
    crew = "".join(
        f"      <CrewBehaviorTrack>\n        <Tag>Flight Assistant {door}</Tag>\n        <Gender>{gender}</Gender>\n"
        f"        <InitialPosition xsi:type=\"PlaceholderPositionType\"><PlaceholderName>CSeat{door}</PlaceholderName>"
        "</InitialPosition>\n" + behaviour(0, "Idle") + behaviour(60.5, "ReachAndAssistOnExit", door) +
        "      </CrewBehaviorTrack>\n" for door, gender in (("2L", "Female"), ("2R", "Male")))
    return f'''<?xml version="1.0" encoding="utf-8"?>
<!-- Written by tools/level_dm04_survivor.py: level 4, the crash landing of an Airbus A320 in
     a field. An engine explodes at 20 s, the masks drop at 23 s, the impact comes at 56-60 s;
     then smoke spreads from the rear and fire burns at the front and outside the right
     overwing exits. The player sits at {USER_SEAT[0]}{USER_SEAT[1]} and leaves by LeftOverwing2. -->
<EmergencyScenario xmlns="http://schemas.cabindrill.example/EmergencyScenario.xsd"
                   xmlns:pb="http://schemas.cabindrill.example/PersonBehavior.xsd"
                   xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <StaticData>
    <MandatoryData>
      <AircraftModel>Airbus A320</AircraftModel>
      <PostImpactRotation>Pitch 0 - Roll 0</PostImpactRotation>
      <PassengerNumber>{len(people)}</PassengerNumber>
      <CabinCrewNumber>2</CabinCrewNumber>
      <FlightCrewNumber>2</FlightCrewNumber>
    </MandatoryData>
  </StaticData>
  <DynamicData>
    <SettingTracks>
      <FlightPhaseTrack>{flight}</FlightPhaseTrack>
      <AltitudeTrack>{altitude}</AltitudeTrack>
      <SpeedTrack>{speed}</SpeedTrack>
      <PlaceTrack><PlaceEvent><TimeStamp>{clock(0)}</TimeStamp><Place>Wild Field</Place></PlaceEvent></PlaceTrack>
    </SettingTracks>
    <AircraftTracks>
{smoke}{fire}{doors}{slides}    </AircraftTracks>
    <PassengersTracks>
{"".join(people)}    </PassengersTracks>
    <CrewTracks>
{crew}    </CrewTracks>
    <AudioTracks>
      <AudioTrack>
        <Source><PlaceholderName>PublicAddressSystemEN</PlaceholderName></Source>
        <AudioEvent><TimeStamp>{clock(62)}</TimeStamp><ResourceName>PASystemMessages/EvacuationCP</ResourceName><Loop>false</Loop></AudioEvent>
      </AudioTrack>
    </AudioTracks>
    <CameraTracks><CameraShakeTrack /></CameraTracks>
  </DynamicData>
</EmergencyScenario>
'''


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
    managers = {
        "type": "SMForA320Survivor", "scenarioName": "DM04_Survivor", "passengerModels": PASSENGER_MODELS,
        "passengerModelExpectedFrequencies": [20, 20, 10, 20, 20, 10], "crewModels": CREW_MODELS,
        "noAnimDistance": 10, "userCamera": "MaleUser/UserCameraParent/UserCamera",
        "oxygenMaskList": [f"PlaneAndPlaceholders/OxygenMasks/{n}" for n, _ in masks],
        "omDoors": [f"OxygenMaskLids/{lid['name']}" for lid in lids],
        "gameOverManager": "ErrorManager", "explosionManager": "EngineExplosion",
        "wingColliders": [f"WingZones/{z['name']}" for z in wing_zones],
        "insideAudioSourcesParents": ["CabinSounds"],
        "objectToHideAtImpact": [f"HiddenAtImpact/{h['name']}" for h in hidden],
    }
    crashed = {"type": "Animator", "controller": "Animation/DM04_SurvivorCrash"}
    return {
        "comment": "Written by tools/level_dm04_survivor.py: level 4, the crash landing of an Airbus A320, played by "
                   "XML/Scenarios/DM04_Survivor under the script SMForA320Survivor.",
        "include": ["Scenes/Parts/CharacterTemplates", f"Scenes/Parts/{MODEL}Cabin", f"Scenes/Parts/{MODEL}Terrain"],
        "objects": [
            {"name": "Managers", "components": [managers, {"type": "BehaviorManager"}]},
            {"name": "ErrorManager", "components": [{"type": "DunmereErrorManager"}]},
            {"name": "Logger", "components": [{"type": "DunmereLogger"}]},
            {"name": "ScreenFade", "components": [{"type": "FadeInOut"}, {"type": "SubtitleManager"}]},
            {"name": "CameraShake", "components": [{"type": "ShakeCamera"}]},
            # The walk on the wing ends within its agent's stopping distance, which must not be 0
            # (the agent halts a few millimetres short of its place).
            {"name": "MaleUser", "template": "Prefabs/Characters/MaleUser",
             "components": [dict({"type": "DunmereUserControlsNew", "enabled": False}, **control_pictures())],
             "set": {"NavMeshAgent": {"stoppingDistance": 0.05}}},
            {"name": "Hazards", "children": [
                {"name": "Smoke_Internal", "components": [{"type": "BoxCollider", "isTrigger": True}, {"type": "SmokeSource"}]},
                {"name": "FireSourceTemplate", "components": [{"type": "BoxCollider", "isTrigger": True}, {"type": "FireSource"}]}]},
            # What the sources light: flames at the front and on the right wing, smoke along the cabin.
            {"name": "CabinHazards", "children": [
                {"name": f"FrontFire{k + 1}", "template": "Prefabs/Effects/CabinFire", "position": [x, 0.2, z]}
                for k, (x, z) in enumerate(((-0.9, 10.1), (0.9, 9.3), (0, 8.4)))] + [
                {"name": "WingFire", "template": "Prefabs/Effects/CabinFire", "position": [5, -0.2, 2.5]}] + [
                {"name": f"SmokeCloud{k + 1}", "template": "Prefabs/Effects/CabinSmoke", "position": [0, 1.8, z],
                 "scale": [3.6, 1.2, 3]} for k, z in enumerate((-11.5, -8.5, -5.5, -2.5, 0.5, 3.5, 6.5, 9.5))]},
            {"name": "EngineExplosion", "position": [-5.7, -1.1, 6.5],
             "components": [{"type": "ExplosionManager",
                             "shakeCameraCurve": [[0, 0], [0.2, 1], [3, 0.3], [20, 0.2], [36, 0.2]]}],
             "children": explosion_parts},
            {"name": "BrokenWindow1", "position": [WINDOW_X, 1.3, 4.5], "components": [shape((0.05, 0.35, 0.25), "#202428", False)]},
            {"name": "BrokenWindow2", "position": [WINDOW_X, 1.3, 3.8], "components": [shape((0.05, 0.35, 0.25), "#202428", False)]},
            {"name": "Sez_A", "position": [0, 0, 0], "components": [crashed]},
            {"name": "Engine_L", "position": [-5.7, -1.1, 6.5], "components": [shape((1.8, 1.8, 3.6), "#6F747A"), crashed]},
            {"name": "Engine_R", "position": [5.7, -1.1, 6.5], "components": [shape((1.8, 1.8, 3.6), "#6F747A"), crashed]},
            {"name": "A320_Lights", "components": [{"type": "EmergencyLightManager"}], "children": [
                {"name": f"Strip{side}", "position": [x, 0.02, -1], "components": [shape((0.04, 0.02, 24), "#FFE08A")]}
                for side, x in (("Left", -0.27), ("Right", 0.27))]},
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
            {"name": "AisleRespawnPlace", "position": [0, 0, 1.0]},
            {"name": "WingRespawnPlace", "position": [-3.0, -0.35, 1.6], "rotation": [0, 270, 0]},
            {"name": "ExternalRespawnPlace", "position": [-6.5, -3.4, -3.5], "rotation": [0, 270, 0]},
            level_canvas(),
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    stale = []
    for path, text in outputs():
        if args.check:
            if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    for path in stale:
        print(f"level_dm04_survivor: {path} is out of date; run tools/level_dm04_survivor.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
