#!/usr/bin/env python3
"""Writes assets/XML/Scenarios/RuntimeBench777.xml: every seat of the Boeing 777-300ER
definition taken (the player at 20C), ten cabin crew at the doors, everybody idle. The
runtime benchmark plays it in the scene "RuntimeBench777". Run from the repository root."""
import xml.etree.ElementTree as ET

DEFINITION = "assets/XML/AircraftDefinitions/Boeing777300ER.xml"
OUT = "assets/XML/Scenarios/RuntimeBench777.xml"
NS = {"a": "http://schemas.cabindrill.example/AircraftDefinition.xsd"}
T0 = "2015-06-01T10:00:00"
USER = (20, "C")


def seats():
    root = ET.parse(DEFINITION).getroot()
    for rows in root.find("a:SeatRowSets", NS):
        first, last = int(rows.find("a:FromRow", NS).text), int(rows.find("a:ToRow", NS).text)
        columns = [c.text for c in rows.iter("{%s}SeatColumn" % NS["a"])]
        for row in range(first, last + 1):
            for column in columns:
                yield row, column


def idle():
    return (f"        <PersonBehaviorEvent><TimeStamp>{T0}</TimeStamp>"
            "<Behavior><pb:Name>Idle</pb:Name></Behavior></PersonBehaviorEvent>\n")


def main():
    taken = list(seats())
    taken.remove(USER)
    taken.insert(0, USER)
    crew = [f"CSeat{n}{side}" for n in range(1, 6) for side in "LR"]
    doors = "".join(f"      <DoorStatusTrack><ExitName>{n}{side}</ExitName><DoorStatusEvent><TimeStamp>{T0}</TimeStamp>"
                    "<Openable>false</Openable></DoorStatusEvent></DoorStatusTrack>\n"
                    for n in range(1, 6) for side in "LR")
    out = [f'''<?xml version="1.0" encoding="utf-8"?>
<!-- Written by tools/runtime_bench_scenario.py: a full Boeing 777-300ER cabin at rest. -->
<EmergencyScenario xmlns="http://schemas.cabindrill.example/EmergencyScenario.xsd"
                   xmlns:pb="http://schemas.cabindrill.example/PersonBehavior.xsd"
                   xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <StaticData>
    <MandatoryData>
      <AircraftModel>Boeing 777-300ER</AircraftModel>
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
    out.append("    </PassengersTracks>\n    <CrewTracks>\n")
    for i, place in enumerate(crew):
        out.append(f"      <CrewBehaviorTrack>\n        <Tag>Flight Assistant {i + 1}</Tag>\n"
                   f"        <InitialPosition xsi:type=\"PlaceholderPositionType\"><PlaceholderName>{place}"
                   "</PlaceholderName></InitialPosition>\n" + idle() + "      </CrewBehaviorTrack>\n")
    out.append("    </CrewTracks>\n    <AudioTracks />\n    <CameraTracks><CameraShakeTrack /></CameraTracks>\n"
               "  </DynamicData>\n</EmergencyScenario>\n")
    with open(OUT, "w") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
