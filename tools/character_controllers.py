#!/usr/bin/env python3
"""Writes the behaviour states of the character controllers (assets/Animation/Passenger,
Crew and Player): the seat-row steps, posture and seat-belt gestures, the bent-down walk
and the warning poses, with their parameters and the transitions into them from the home
idles. The rest of each controller (locomotion, idle variants, knock-out poses, states of
other behaviours) is kept as it is. Run from the repository root; --check fails when a
controller is out of date."""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from compact_json import dumps  # noqa: E402

CONTROLLERS = ["assets/Animation/Passenger.json", "assets/Animation/Crew.json", "assets/Animation/Player.json"]

IDLE, SEATED, ROW = "Locomotion.Idle", "Seated.IdleSeated", "SeatRow.IdleOnSeatBlockStill"

PARAMETERS = [
    ("Backwards", "bool"), ("BentDown", "bool"), ("BraceDistance", "float"),
    ("SideStepLeft", "trigger"), ("SideStepRight", "trigger"),
    ("FastenSeatBelt", "trigger"), ("UnfastenSeatBelt", "trigger"), ("StandUpFastened", "trigger"),
    ("PushLeft", "trigger"), ("PushRight", "trigger"), ("PushForward", "trigger"),
    ("DMOCalmDown", "bool"), ("DMORedirect", "bool"), ("HesitatingAtExit", "bool"),
    ("DMOPointOppositeExit", "bool"), ("BlockedExit", "bool"), ("DMCheckDoorBlockedByCarts", "trigger"),
]

# States of earlier controllers that these replace.
RETIRED = {"Seated.StandUp", "Seated.Brace", "Seated.IdleSeatedVariant3", "Seated.IdleSeatedVariant5"}


def t(to, when=None, exit_time=None, duration=None):
    out = {"to": to}
    if when:
        out["when"] = when
    if exit_time is not None:
        out["exitTime"] = exit_time
    if duration is not None:
        out["duration"] = duration
    return out


def state(name, length, transitions, loop=False, motion=None):
    s = {"name": name, "length": length}
    if loop:
        s["loop"] = True
    if motion:
        s["rootMotion"] = motion
    s["transitions"] = transitions
    return s


def one_shot(name, length, home, motion=None):
    """A gesture that plays once and goes back to its home idle."""
    return state(name, length, [t(home, exit_time=1)], motion=motion)


STEP = 0.5     # m sideways into the aisle: the aisle seats' edge to the aisle's middle
SEAT = 0.47    # m between the seats of a row


def behaviour_states():
    states = [
        state(ROW, 2, [
            t("Seated.SitDownOnSeatBlock", ["Seated"], duration=0.2),
            t("SeatRow.SideStepLeft", ["SideStepLeft", "OnSeatBlock"]),
            t("SeatRow.SideStepRight", ["SideStepRight", "OnSeatBlock"]),
            t("SeatRow.PushOnSeatBlock", ["PushLeft", "!Seated"]),
            t("SeatRow.PushOnSeatBlock", ["PushRight", "!Seated"]),
        ] + [t(f"SeatRow.StepOn{side}Aisle{facing}Facing",
               [f"SideStep{side}", "!OnSeatBlock", "Backwards" if facing == "Back" else "!Backwards"])
             for side in ("Left", "Right") for facing in ("Front", "Back")], loop=True),
        one_shot("SeatRow.SideStepLeft", 1, ROW, {"right": -SEAT}),
        one_shot("SeatRow.SideStepRight", 1, ROW, {"right": SEAT}),
        one_shot("SeatRow.PushOnSeatBlock", 1.5, ROW),
        state("SeatRow.TurnBack", 0.6, [t(IDLE, exit_time=1)], motion={"turn": 180}),
    ]
    for side, sign in (("Left", -1), ("Right", 1)):
        states.append(state(f"SeatRow.StepOn{side}AisleFrontFacing", 1, [t(IDLE, exit_time=1, duration=0.2)],
                            motion={"right": sign * STEP}))
        # Steps out sideways, then turns to face the rear.
        states.append(state(f"SeatRow.StepOn{side}AisleBackFacing", 1, [t("SeatRow.TurnBack", exit_time=1)],
                            motion={"right": sign * STEP}))
        for facing in ("Front", "Back"):
            states.append(state(f"SeatRow.StepOn{side}SeatBlock{facing}Facing", 1, [t(ROW, exit_time=1)]))
    states += [
        state("Seated.StandUpOnSeatBlock", 1, [t(ROW, exit_time=1)]),
        state("Seated.StandUpOnAisle", 1, [t(IDLE, exit_time=1)]),
        one_shot("Seated.StandUpFastened", 1.5, SEATED),
        one_shot("Seated.FastenSeatBelt", 1, SEATED),
        one_shot("Seated.UnfastenSeatBelt", 1, SEATED),
        one_shot("Seated.PushSeated", 1.5, SEATED),
        state("Seated.IdleRiseUpLeft", 1, [t(SEATED, exit_time=1, duration=0.2)]),
        state("Seated.IdleRiseUpRight", 1, [t(SEATED, exit_time=1, duration=0.2)]),
        state("Posture.KeepBracePosition", 1, [t(SEATED, ["!Brace", "Seated"], duration=0.3),
                                               t(IDLE, ["!Brace", "!Seated"], duration=0.3)], loop=True),
        state("Posture.WalkBentDown", 1, [t(IDLE, ["!BentDown"], duration=0.3)], loop=True,
              motion={"forward": "Speed", "yaw": "AngularSpeed"}),
        one_shot("Standing.PushOnAisle", 1.5, IDLE),
        state("Standing.DMOCalmDown", 2, [t(IDLE, ["!DMOCalmDown"], duration=0.3),
                                          t("Standing.DMORedirect", ["DMORedirect"], duration=0.3)], loop=True),
        state("Standing.DMORedirect", 2, [t(IDLE, ["!DMORedirect"], duration=0.3)], loop=True),
        state("Standing.HesitatingAtExit", 2, [t(IDLE, ["!HesitatingAtExit"], duration=0.3)], loop=True),
        state("Standing.PointOppositeExit", 2, [t(IDLE, ["!DMOPointOppositeExit"], duration=0.3)], loop=True),
        one_shot("Standing.CheckDoorBlockedByCarts", 1, IDLE),
    ]
    return states


# --- leaving the aircraft: exit passages, the slide and the jump

EXIT_PARAMETERS = [("ExitOnRaft", "trigger"), ("Jump", "trigger"), ("RaiseAfterSliding", "trigger"),
                   ("JumpDown", "trigger"), ("Desperate", "bool")]


def exit_states():
    return [
        # Carries the body from the sill through the doorway.
        state("Exit.ExitOnRaft", 1.5, [t(IDLE, exit_time=1, duration=0.2)], motion={"forward": 1.0}),
        # Onto the slide; the behaviour lowers the body and slides it down from 0.8 on.
        state("Exit.Jump", 1, [t("Exit.Sliding", exit_time=1)], motion={"forward": 0.8}),
        state("Exit.Sliding", 1, [t("Exit.RaiseAfterSliding", ["RaiseAfterSliding"], duration=0.2)], loop=True),
        state("Exit.RaiseAfterSliding", 1, [t(IDLE, exit_time=1, duration=0.2)]),
        # Off the sill or the wing edge; physics carries the fall.
        state("Exit.JumpDown", 1.2, [t(IDLE, exit_time=1, duration=0.2)], motion={"forward": 1.0}),
        # Looking back at the aircraft, for as long as the bool holds.
        state("Exit.Desperate", 3, [t(IDLE, ["!Desperate"], duration=0.3)], loop=True),
    ]


EXIT_INTO = {
    IDLE: [t("Exit.ExitOnRaft", ["ExitOnRaft"], duration=0.2), t("Exit.Jump", ["Jump"], duration=0.2),
           t("Exit.JumpDown", ["JumpDown"], duration=0.2), t("Exit.Desperate", ["Desperate"], duration=0.3)],
}


# Transitions added to the home idles, tried before their own.
INTO = {
    SEATED: [
        t("Seated.StandUpFastened", ["StandUpFastened"], duration=0.2),
        t("Seated.FastenSeatBelt", ["FastenSeatBelt"], duration=0.2),
        t("Seated.UnfastenSeatBelt", ["UnfastenSeatBelt"], duration=0.2),
        t("Seated.PushSeated", ["PushLeft"], duration=0.2),
        t("Seated.PushSeated", ["PushRight"], duration=0.2),
        t("Seated.StandUpOnSeatBlock", ["!Seated", "OnSeatBlock"], duration=0.2),
        t("Seated.StandUpOnAisle", ["!Seated", "!OnSeatBlock"], duration=0.2),
        t("Posture.KeepBracePosition", ["Brace"], duration=0.3),
        t("Seated.IdleRiseUpLeft", ["IdleVariant == 3"], duration=0.2),
        t("Seated.IdleRiseUpRight", ["IdleVariant == 5"], duration=0.2),
    ],
    IDLE: [
        t("Posture.WalkBentDown", ["BentDown"], duration=0.3),
        t("Posture.KeepBracePosition", ["Brace"], duration=0.3),
        t("Standing.PushOnAisle", ["PushForward"], duration=0.2),
        t("Standing.CheckDoorBlockedByCarts", ["DMCheckDoorBlockedByCarts"], duration=0.2),
        t("Standing.DMOCalmDown", ["DMOCalmDown"], duration=0.3),
        t("Standing.DMORedirect", ["DMORedirect"], duration=0.3),
        t("Standing.HesitatingAtExit", ["HesitatingAtExit"], duration=0.3),
        t("Standing.PointOppositeExit", ["DMOPointOppositeExit"], duration=0.3),
    ] + [t(f"SeatRow.StepOn{side}SeatBlock{facing}Facing",
           [f"SideStep{side}", "OnSeatBlock", "Backwards" if facing == "Back" else "!Backwards"], duration=0.2)
         for side in ("Left", "Right") for facing in ("Front", "Back")],
    "Locomotion.WalkRun": [t("Posture.WalkBentDown", ["BentDown"], duration=0.3)],
}


# --- safety equipment: the life vest and the oxygen mask

EQUIPMENT_PARAMETERS = [
    ("TakeAndWearLifeVest", "trigger"), ("TakeAndWearLifeVestNoHead", "trigger"), ("TryTakingLifeVest", "trigger"),
    ("InflateLifeVest", "trigger"), ("WearOxygenMask", "trigger"),
]
# The mask is pulled on in a chain of links, each straight after the other.
MASK_CHAIN = ["TakeMask_PRE", "TakeMask_POST", "SlipMask_PRE", "SlipMask_POST", "Tighten_PRE", "Tighten_POST"]


def equipment_states():
    chain = [f"Equipment.{n}" for n in MASK_CHAIN]
    states = [
        one_shot("Equipment.TakeAndWearLifeVest", 4, SEATED),
        one_shot("Equipment.TakeAndWearLifeVestNoHead", 4, SEATED),
        one_shot("Equipment.TryTakingLifeVest", 3, SEATED),
        one_shot("Equipment.InflateLifeVestSeated", 2, SEATED),
        one_shot("Equipment.InflateLifeVestOnSeatBlock", 2, ROW),
        one_shot("Equipment.InflateLifeVestStanding", 2, IDLE),
    ]
    for link, after in zip(chain, chain[1:] + [SEATED]):
        states.append(state(link, 0.5, [t(after, exit_time=1, duration=0 if after in chain else 0.2)]))
    return states


EQUIPMENT_INTO = {
    SEATED: [
        t("Equipment.TakeAndWearLifeVest", ["TakeAndWearLifeVest"], duration=0.2),
        t("Equipment.TakeAndWearLifeVestNoHead", ["TakeAndWearLifeVestNoHead"], duration=0.2),
        t("Equipment.TryTakingLifeVest", ["TryTakingLifeVest"], duration=0.2),
        t("Equipment.InflateLifeVestSeated", ["InflateLifeVest"], duration=0.2),
        t("Equipment.TakeMask_PRE", ["WearOxygenMask"], duration=0.2),
    ],
    ROW: [t("Equipment.InflateLifeVestOnSeatBlock", ["InflateLifeVest"], duration=0.2)],
    IDLE: [t("Equipment.InflateLifeVestStanding", ["InflateLifeVest"], duration=0.2)],
}


# --- crew at the exits: the blocking and standing-back poses and the waves of the flow
# managers and the boarding greeting (played directly by the behaviours).

CREW_PARAMETERS = [("StandBack", "bool")]


def crew_states():
    return [
        state("CrewSpecific.BlockExit", 2, [t(IDLE, ["!BlockedExit"], duration=0.3)], loop=True),
        state("CrewSpecific.StandBack", 2, [t(IDLE, ["!StandBack"], duration=0.3)], loop=True),
        state("CrewSpecific.GoLeft", 1.5, [], loop=True),
        state("CrewSpecific.GoRight", 1.5, [], loop=True),
        state("CrewSpecific.GoRightSlow", 2.5, [], loop=True),
    ]


CREW_INTO = {
    IDLE: [t("CrewSpecific.BlockExit", ["BlockedExit"], duration=0.3),
           t("CrewSpecific.StandBack", ["StandBack"], duration=0.3)],
}


# --- luggage: taken from the bin standing in the aisle

LUGGAGE_PARAMETERS = [("TakeLuggage", "trigger"), ("OnSeatBlockNoStep", "trigger")]
# After stowing a bag the body is placed in the row by its own motion, with no step.
LUGGAGE_INTO = {IDLE: [t("Luggage.TakeLuggage", ["TakeLuggage"], duration=0.2),
                       t(ROW, ["OnSeatBlockNoStep", "OnSeatBlock"], duration=0.2)]}


def luggage_states():
    return [one_shot("Luggage.TakeLuggage", 2, IDLE)]


# --- the overwing hatches: climbing out sideways from the seat beside the hatch onto the wing

OVERWING_PARAMETERS = [("OverwingExitLeft", "trigger"), ("OverwingExitRight", "trigger")]
# m sideways over the climb's 2 s: from the window seat through the hatch to clear of the
# fuselage on the wing
CLIMB, CLIMB_SECONDS = 1.3, 2


def overwing_states():
    return [state(f"Exit.OverwingExit{side}", CLIMB_SECONDS, [t(IDLE, exit_time=1, duration=0.2)],
                  motion={"right": sign * CLIMB / CLIMB_SECONDS})
            for side, sign in (("Left", -1), ("Right", 1))]


OVERWING_INTO = {home: [t(f"Exit.OverwingExit{side}", [f"OverwingExit{side}"], duration=0.2) for side in ("Left", "Right")]
                 for home in (SEATED, ROW)}


# --- on water: the door passage that inflates the vest, and sitting down on a raft seat

RAFT_PARAMETERS = [("InflateAndExitOnRaft", "trigger"), ("SeatOnRaft", "trigger"), ("TrySeatingOnRaft", "trigger")]
RAFT_INTO = {IDLE: [t("Exit.InflateAndExitOnRaft", ["InflateAndExitOnRaft"], duration=0.2),
                    t("Raft.SeatOnRaft", ["SeatOnRaft"], duration=0.2),
                    t("Raft.TrySeatingOnRaft", ["TrySeatingOnRaft"], duration=0.2)]}


def raft_states():
    return [
        # As far through the doorway as "ExitOnRaft", pulling the vest's tabs on the way.
        state("Exit.InflateAndExitOnRaft", 2.5, [t(IDLE, exit_time=1, duration=0.2)], motion={"forward": 0.6}),
        # Sits down where the seat place put the body, and stays seated on the raft.
        state("Raft.SeatOnRaft", 1.5, [t("Raft.IdleOnRaft", exit_time=1, duration=0.2)]),
        state("Raft.IdleOnRaft", 2, [], loop=True),
        one_shot("Raft.TrySeatingOnRaft", 1.5, IDLE),
    ]


def all_states():
    return (behaviour_states() + equipment_states() + crew_states() + luggage_states() + exit_states()
            + overwing_states() + raft_states())


def all_parameters():
    return (PARAMETERS + EQUIPMENT_PARAMETERS + CREW_PARAMETERS + LUGGAGE_PARAMETERS + EXIT_PARAMETERS
            + OVERWING_PARAMETERS + RAFT_PARAMETERS)


def all_into():
    out = {k: list(v) for k, v in INTO.items()}
    for table in (EQUIPMENT_INTO, CREW_INTO, LUGGAGE_INTO, EXIT_INTO, OVERWING_INTO, RAFT_INTO):
        for k, v in table.items():
            out[k] = out.get(k, []) + v
    return out


def update(doc):
    into = all_into()
    owned = {s["name"] for s in all_states()}
    gone = owned | RETIRED
    known = {p["name"] for p in doc["parameters"]}
    for name, kind in all_parameters():
        if name not in known:
            doc["parameters"].append({"name": name, "type": kind})
    layer = doc["layers"][0]
    kept = [s for s in layer["states"] if s["name"] not in gone]
    added = {json.dumps(x, sort_keys=True) for v in into.values() for x in v}
    for s in kept:
        mine = [x for x in s.get("transitions", []) if x["to"] not in gone and json.dumps(x, sort_keys=True) not in added
]
        s["transitions"] = into.get(s["name"], []) + mine
    # States written here take the transitions into them from the other tables too.
    mine = all_states()
    for s in mine:
        s["transitions"] = into.get(s["name"], []) + s["transitions"]
    layer["states"] = kept + mine
    return doc


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    stale = []
    for path in CONTROLLERS:
        with open(path) as f:
            text = f.read()
        out = dumps(update(json.loads(text))) + "\n"
        if args.check:
            if out != text:
                stale.append(path)
        else:
            with open(path, "w") as f:
                f.write(out)
    for path in stale:
        print(f"character_controllers: {path} is out of date; run tools/character_controllers.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
