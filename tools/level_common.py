"""What the level generators (tools/level_dm*.py) share: the scenario's tracks for people,
doors, slides and hazards, the parts of a level scene that every scripted level carries, the
cabin of tools/cabin_scene.py, and writing the files or checking that they are up to date.
Time stamps are made by each level (each has its own clock) and passed in as text."""
import argparse
import json
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cabin_scene  # noqa: E402
import drill_assets  # noqa: E402
from evacuation_scenes import TEMPLATES, seats  # noqa: E402,F401  (seats: for the levels)

CREW_MODELS = ["Characters/CrewTemplates/CrewFemale", "Characters/CrewTemplates/CrewMale"]
USER_CAMERA = "MaleUser/UserCameraParent/UserCamera"
# What every scripted level takes from the drill's own level, in the order the scenes list them.
INTERFACE = ("ErrorManager", "Logger", "ScreenFade", "CameraShake", "MaleUser", "Canvas")

# ---------------------------------------------------------------- the scenario


def behaviour(stamp, name, target=None, dead=False):
    parts = f"<pb:Name>{name}</pb:Name>"
    if target:
        parts += f"<pb:Target>{target}</pb:Target>"
    if dead:
        parts += "<pb:HealthCondition>Dead</pb:HealthCondition>"
    return (f"        <PersonBehaviorEvent><TimeStamp>{stamp}</TimeStamp>"
            f"<Behavior>{parts}</Behavior></PersonBehaviorEvent>\n")


def passenger_track(tag, seat, events):
    row, column = seat
    return (f"      <PassengerBehaviorTrack>\n        <Tag>{tag}</Tag>\n"
            f"        <InitialSeat><Row>{row}</Row><Column>{column}</Column></InitialSeat>\n"
            + "".join(events) + "      </PassengerBehaviorTrack>\n")


def crew_track(tag, place, events, gender=None):
    gender_xml = f"        <Gender>{gender}</Gender>\n" if gender else ""
    return (f"      <CrewBehaviorTrack>\n        <Tag>{tag}</Tag>\n{gender_xml}"
            f"        <InitialPosition xsi:type=\"PlaceholderPositionType\"><PlaceholderName>{place}"
            "</PlaceholderName></InitialPosition>\n" + "".join(events) + "      </CrewBehaviorTrack>\n")


def setting_track(kind, rows):
    """One line of (stamp, value) events: `kind` names the track, its events and their value."""
    events = "".join(f"<{kind}Event><TimeStamp>{s}</TimeStamp><{kind}>{v}</{kind}></{kind}Event>" for s, v in rows)
    return f"      <{kind}Track>{events}</{kind}Track>\n"


def door_track(name, rows):
    """rows: (stamp, openable)."""
    events = "".join(f"<DoorStatusEvent><TimeStamp>{s}</TimeStamp><Openable>{str(v).lower()}</Openable>"
                     "</DoorStatusEvent>" for s, v in rows)
    return f"      <DoorStatusTrack><ExitName>{name}</ExitName>{events}</DoorStatusTrack>\n"


def slide_track(name, stamp, deployable=True):
    return (f"      <SlideStatusTrack><ExitName>{name}</ExitName><SlideStatusEvent><TimeStamp>{stamp}</TimeStamp>"
            f"<Deployable>{str(deployable).lower()}</Deployable></SlideStatusEvent></SlideStatusTrack>\n")


POSITION = ' xsi:type="CoordinatePositionType"'


def xyz(tag, v, attributes=""):
    return f"<{tag}{attributes}><X>{v[0]}</X><Y>{v[1]}</Y><Z>{v[2]}</Z></{tag}>"


def hazard_event(kind, stamp, centre, size, density=None):
    """A smoke or fire event: the box it fills from then on (and, for smoke, how thick)."""
    extra = f"<Density>{density}</Density>" if density is not None else ""
    return (f"<{kind}Event><TimeStamp>{stamp}</TimeStamp>"
            f"{xyz('Position', centre, POSITION)}{xyz('Size', size)}{extra}</{kind}Event>")


def hazard_track(kind, events, tag=None):
    """A smoke (inside the cabin) or fire track from hazard_event()s, an event a line."""
    tag_xml = f"        <Tag>{tag}</Tag>\n" if tag else ""
    smoke_kind = "        <SmokeKind>Internal</SmokeKind>\n" if kind == "Smoke" else ""
    body = "".join(f"        {e}\n" for e in events)
    return f"      <{kind}Track>\n{tag_xml}{smoke_kind}{body}      </{kind}Track>\n"


def scenario(comment, aircraft, passengers, crew, settings, aircraft_tracks, crew_count=None,
             audio="    <AudioTracks />\n"):
    """The whole document; `passengers` and `crew` are lists of tracks, the rest ready text."""
    return f'''<?xml version="1.0" encoding="utf-8"?>
<!-- {comment} -->
<EmergencyScenario xmlns="http://schemas.cabindrill.example/EmergencyScenario.xsd"
                   xmlns:pb="http://schemas.cabindrill.example/PersonBehavior.xsd"
                   xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <StaticData>
    <MandatoryData>
      <AircraftModel>{aircraft}</AircraftModel>
      <PostImpactRotation>Pitch 0 - Roll 0</PostImpactRotation>
      <PassengerNumber>{len(passengers)}</PassengerNumber>
      <CabinCrewNumber>{len(crew) if crew_count is None else crew_count}</CabinCrewNumber>
      <FlightCrewNumber>2</FlightCrewNumber>
    </MandatoryData>
  </StaticData>
  <DynamicData>
    <SettingTracks>
{settings}    </SettingTracks>
    <AircraftTracks>
{aircraft_tracks}    </AircraftTracks>
    <PassengersTracks>
{"".join(passengers)}    </PassengersTracks>
    <CrewTracks>
{"".join(crew)}    </CrewTracks>
{audio}    <CameraTracks><CameraShakeTrack /></CameraTracks>
  </DynamicData>
</EmergencyScenario>
'''


# ---------------------------------------------------------------- the scene


def drill_objects():
    return {o["name"]: o for o in drill_assets.test_level_scene()["objects"]}


def interface(names=INTERFACE):
    """The drill level's own objects of a scripted level's interface, by name."""
    found = drill_objects()
    missing = [n for n in names if n not in found]
    if missing:
        raise ValueError(f"the drill's test level lacks {', '.join(missing)}")
    return [found[n] for n in names]


def managers(script, scenario_name, frequencies, no_anim_distance=10, passenger_models=TEMPLATES, masks=None,
             mask_lids=None, **fields):
    """The level's script with the fields every level gives it, then its own `fields`."""
    manager = {"type": script, "scenarioName": scenario_name, "passengerModels": passenger_models,
               "passengerModelExpectedFrequencies": frequencies, "crewModels": CREW_MODELS,
               "noAnimDistance": no_anim_distance, "userCamera": USER_CAMERA}
    if masks is not None:
        manager["oxygenMaskList"] = masks
    if mask_lids is not None:
        manager["omDoors"] = mask_lids
    manager["gameOverManager"] = "ErrorManager"
    manager.update(fields)
    return {"name": "Managers", "components": [manager, {"type": "BehaviorManager"}]}


def place(name, position, yaw=None):
    out = {"name": name, "position": list(position)}
    if yaw is not None:
        out["rotation"] = [0, yaw, 0]
    return out


def effect(name, kind, position, scale=None):
    """A cabin fire or smoke that a scenario's source lights when it reaches it."""
    out = {"name": name, "template": f"Prefabs/Effects/Cabin{kind}", "position": list(position)}
    if scale is not None:
        out["scale"] = list(scale)
    return out


def source_template(name, component, moving=False):
    """The template the scenario's smoke or fire sources are made from; a moving one is a
    kinematic body so that the triggers it crosses notice it."""
    body = [{"type": "Rigidbody", "isKinematic": True, "useGravity": False}] if moving else []
    return {"name": name, "components": [{"type": "BoxCollider", "isTrigger": True}] + body + [{"type": component}]}


def cabin(model, wing_doors=()):
    """The cabin of tools/cabin_scene.py; the floor-level doors named in `wing_doors` open onto
    the wing in this level, whatever the aircraft's definition says."""
    layout = json.loads((cabin_scene.LAYOUTS / f"{model}.json").read_text())
    definition = cabin_scene.read_definition(cabin_scene.DEFINITIONS / f"{model}.xml")
    unknown = set(wing_doors) - {e["name"] for e in definition["floorExits"]}
    if unknown:
        raise ValueError(f"{model} has no floor-level door {', '.join(sorted(unknown))}")
    for e in definition["floorExits"]:
        if e["name"] in wing_doors:
            e["onWings"] = True
    return cabin_scene.Cabin(model, definition, layout)


# ---------------------------------------------------------------- writing


def main(tool, outputs, description):
    """Writes what `outputs()` yields as (path, text), or with --check lists the stale files."""
    parser = argparse.ArgumentParser(description=description.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when a written file is out of date")
    args = parser.parse_args()
    try:
        files = list(outputs())
    except (cabin_scene.LayoutError, OSError, ValueError) as e:
        print(f"{tool}: {e}", file=sys.stderr)
        return 1
    stale = []
    for path, text in files:
        path = Path(path)
        if args.check:
            if not path.exists() or path.read_text(encoding="utf-8") != text:
                stale.append(path)
        else:
            path.write_text(text, encoding="utf-8")
    for path in stale:
        shown = path.relative_to(cabin_scene.ROOT) if path.is_absolute() else path
        print(f"{tool}: {shown} is out of date; run tools/{tool}.py", file=sys.stderr)
    return 1 if stale else 0
