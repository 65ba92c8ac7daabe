#!/usr/bin/env python3
"""Writes the full-cabin scenes: the runtime benchmark's scenario XML/Scenarios/RuntimeBench777
(the Boeing 777-300ER at rest, crew at the doors) and, for each cabin, assets/Scenes/Evacuation<Model>.json and
its scenario assets/XML/Scenarios/Evacuation<Model>.xml, every passenger seat taken (the
player at a seat of the first row), nobody else aboard, everybody idle. The whole-cabin
tests and the walking benchmark hand the passengers their behaviours. Run from the
repository root; --check fails when a written file is out of date."""
import argparse
import json
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
from compact_json import dumps  # noqa: E402

NS = {"a": "http://schemas.cabindrill.example/AircraftDefinition.xsd"}
T0 = "2015-06-01T10:00:00"
MODELS = {"AirbusA320": "Airbus A320", "Boeing777300ER": "Boeing 777-300ER", "EmbraerERJ145": "Embraer ERJ-145"}
TEMPLATES = ["Characters/PassengerTemplates/Passenger" + t for t in
             ("FemaleHigh", "MaleHigh", "ChildHigh", "FemaleLow", "MaleLow", "ChildLow")]


def seats(model):
    root = ET.parse(f"assets/XML/AircraftDefinitions/{model}.xml").getroot()
    for rows in root.find("a:SeatRowSets", NS):
        first, last = int(rows.find("a:FromRow", NS).text), int(rows.find("a:ToRow", NS).text)
        columns = [c.text for c in rows.iter("{%s}SeatColumn" % NS["a"])]
        for row in range(first, last + 1):
            for column in columns:
                yield row, column


def exits(model):
    root = ET.parse(f"assets/XML/AircraftDefinitions/{model}.xml").getroot()
    return [e.text for e in root.iter("{%s}FloorLevelExit" % NS["a"]) for e in e.findall("a:Name", NS)]


def idle():
    return (f"        <PersonBehaviorEvent><TimeStamp>{T0}</TimeStamp>"
            "<Behavior><pb:Name>Idle</pb:Name></Behavior></PersonBehaviorEvent>\n")


def scenario(model, note, user=None, crew=(), openable=True):
    """Every seat taken, the player first (at `user`, else the last row's window seat), the
    crew at the placeholders named, every floor-level door's status given once."""
    taken = list(seats(model))
    if user:
        taken.remove(user)
        taken.insert(0, user)
    else:
        taken.insert(0, taken.pop())
    doors = "".join(f"      <DoorStatusTrack><ExitName>{n}</ExitName><DoorStatusEvent><TimeStamp>{T0}</TimeStamp>"
                    f"<Openable>{str(openable).lower()}</Openable></DoorStatusEvent></DoorStatusTrack>\n"
                    for n in exits(model))
    xsi = '\n                   xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"' if crew else ""
    out = [f'''<?xml version="1.0" encoding="utf-8"?>
<!-- Written by tools/evacuation_scenes.py: {note} -->
<EmergencyScenario xmlns="http://schemas.cabindrill.example/EmergencyScenario.xsd"
                   xmlns:pb="http://schemas.cabindrill.example/PersonBehavior.xsd"{xsi}>
  <StaticData>
    <MandatoryData>
      <AircraftModel>{MODELS[model]}</AircraftModel>
      <PostImpactRotation>Pitch 0 - Roll 0</PostImpactRotation>
      <PassengerNumber>{len(taken)}</PassengerNumber>
      <CabinCrewNumber>{len(crew)}</CabinCrewNumber>
      <FlightCrewNumber>2</FlightCrewNumber>
    </MandatoryData>
  </StaticData>
  <DynamicData>
    <SettingTracks>
      <FlightPhaseTrack><FlightPhaseEvent><TimeStamp>{T0}</TimeStamp><FlightPhase>Standing</FlightPhase></FlightPhaseEvent></FlightPhaseTrack>
      <AltitudeTrack><AltitudeEvent><TimeStamp>{T0}</TimeStamp><Altitude>5.2</Altitude></AltitudeEvent></AltitudeTrack>
      <SpeedTrack><SpeedEvent><TimeStamp>{T0}</TimeStamp><Speed>0</Speed></SpeedEvent></SpeedTrack>
      <PlaceTrack><PlaceEvent><TimeStamp>{T0}</TimeStamp><Place>Airport Gates</Place></PlaceEvent></PlaceTrack>
    </SettingTracks>
    <AircraftTracks>
{doors}    </AircraftTracks>
    <PassengersTracks>
''']
    for i, (row, column) in enumerate(taken):
        tag = "User" if i == 0 else f"Passenger {row}{column}"
        out.append(f"      <PassengerBehaviorTrack>\n        <Tag>{tag}</Tag>\n"
                   f"        <InitialSeat><Row>{row}</Row><Column>{column}</Column></InitialSeat>\n" + idle() +
                   "      </PassengerBehaviorTrack>\n")
    if not crew:
        out.append("    </PassengersTracks>\n    <CrewTracks />\n")
    else:
        out.append("    </PassengersTracks>\n    <CrewTracks>\n")
        for i, place in enumerate(crew):
            out.append(f"      <CrewBehaviorTrack>\n        <Tag>Flight Assistant {i + 1}</Tag>\n"
                       f"        <InitialPosition xsi:type=\"PlaceholderPositionType\"><PlaceholderName>{place}"
                       "</PlaceholderName></InitialPosition>\n" + idle() + "      </CrewBehaviorTrack>\n")
        out.append("    </CrewTracks>\n")
    out.append("    <AudioTracks />\n    <CameraTracks><CameraShakeTrack /></CameraTracks>\n"
               "  </DynamicData>\n</EmergencyScenario>\n")
    return "".join(out)


def scene(model):
    doc = {
        "comment": f"Written by tools/evacuation_scenes.py: the full {MODELS[model]} cabin of "
                   f"XML/Scenarios/Evacuation{model}, every seat taken, for the whole-cabin walks.",
        "include": [f"Scenes/Parts/{model}Cabin", f"Scenes/Parts/{model}Terrain", "Scenes/Parts/Characters"],
        "objects": [{"name": "Managers", "components": [
            {"type": "SimulationManagerForDunmere", "scenarioName": f"Evacuation{model}", "passengerModels": TEMPLATES,
             "passengerModelExpectedFrequencies": [25, 25, 5, 20, 20, 5], "crewModels": [],
             "noAnimDistance": 10, "userCamera": "MaleUser/UserCameraParent/UserCamera"},
            {"type": "BehaviorManager"}]}],
    }
    return dumps(doc) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    stale = []
    files = [("assets/XML/Scenarios/RuntimeBench777.xml",
              scenario("Boeing777300ER", "a full Boeing 777-300ER cabin at rest.", user=(20, "C"),
                       crew=[f"CSeat{n}{side}" for n in range(1, 6) for side in "LR"], openable=False))]
    for model in MODELS:
        files += [(f"assets/XML/Scenarios/Evacuation{model}.xml",
                   scenario(model, f"a full {MODELS[model]} cabin at rest, the player at the last seat.")),
                  (f"assets/Scenes/Evacuation{model}.json", scene(model))]
    for path, text in files:
        if args.check:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(path)
        else:
            with open(path, "w") as f:
                f.write(text)
    for path in stale:
        print(f"evacuation_scenes: {path} is out of date; run tools/evacuation_scenes.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
