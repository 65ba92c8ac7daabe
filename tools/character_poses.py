"""The poses of the people's animator states, written by tools/character_templates.py to
assets/Animation/Poses/Person.json.

Rotations are Euler degrees relative to the bone at rest; positions replace the bone's own.
The rig faces +z with +x on its right, limbs hang down their bone's -y: a negative x turns a
thigh or an arm forward, a positive x bends a calf back and the spine or the head forward.
`out` spreads a limb away from the body on its own side, and then `y` swings it forward
(an arm held out sideways turns only by `y`). A pose of one key holds; keys over
a pass cycle in a looping state and play once (holding the last) in any other.

The poses move bones only: root motion, colliders and the person's place stay with the
animator and the behaviours. Seated poses keep the spine, the neck and the head where the
seated pose puts them, so that what is measured from the head of a seated person (the seat
in front, for bracing) stays the same whatever the gesture."""

SIDES = ("L", "R")


def limb(side, bone, x=0, y=0, out=0):
    """A limb's rotation with `out` (and the twist `y`) mirrored for the right side."""
    sign = 1 if side == "R" else -1
    return {f"Bip001 {side} {bone}": [x, -y * sign, out * sign]}


def both(bone, x=0, y=0, out=0):
    return dict(**limb("L", bone, x, y, out), **limb("R", bone, x, y, out))


def merge(*parts):
    out = {}
    for p in parts:
        out.update(p)
    return out


def key(rotations, positions=None, time=None):
    k = {} if time is None else {"time": time}
    k["rotations"] = rotations
    if positions:
        k["positions"] = positions
    return k


def other(side):
    return "R" if side == "L" else "L"


# --- standing ---------------------------------------------------------------------------
ARMS_DOWN = merge(both("UpperArm", out=4), both("Forearm", -10))
STAND = ARMS_DOWN
# Hands held before the chest (holding the vest's straps, hesitating).
HANDS_AT_CHEST = merge(both("UpperArm", -25, out=-12), both("Forearm", -115, y=-20))

# --- seated: the pelvis on the cushion against the back, thighs forward, shins down -------
SEAT_PELVIS = {"Bip001 Pelvis": [0, 0.5, -0.16]}
SEAT_LEGS = {"Bip001 L Thigh": [-90, 0, -3], "Bip001 R Thigh": [-90, 0, 3],
             "Bip001 L Calf": [90, 0, 0], "Bip001 R Calf": [90, 0, 0]}
LAP_ARMS = merge(both("UpperArm", -20, out=-5), both("Forearm", -55))
SEATED = merge(SEAT_LEGS, LAP_ARMS)
# Braced: bent over the knees with the head down, the hands down the shins.
BRACED = merge(SEAT_LEGS, both("UpperArm", -95, out=-10), both("Forearm", -10),
               {"Bip001 Spine": [35, 0, 0], "Bip001 Spine1": [20, 0, 0], "Bip001 Spine2": [15, 0, 0],
                "Bip001 Neck": [10, 0, 0], "Bip001 Head": [15, 0, 0]})
# Half way between standing and sitting: knees bent, leaning forward over them.
CROUCH_PELVIS = {"Bip001 Pelvis": [0, 0.72, -0.08]}
CROUCH = merge(both("Thigh", -60), both("Calf", 75), both("UpperArm", -30), both("Forearm", -30),
               {"Bip001 Spine": [25, 0, 0]})
# Sitting on the floor (a raft, the foot of a slide): legs ahead, knees up.
FLOOR_PELVIS = {"Bip001 Pelvis": [0, 0.14, -0.1]}
FLOOR_SIT = merge(both("Thigh", -80, out=8), both("Calf", 60), both("UpperArm", -35, out=-5), both("Forearm", -70),
                  {"Bip001 Spine": [12, 0, 0]})


def seated(*extra):
    return key(merge(SEATED, *extra), SEAT_PELVIS)


def at(time, k):
    return dict({"time": time}, **k)


def held(rotations, positions=None):
    return [key(rotations, positions)]


def clip(*keys):
    """Keys (rotations, positions) spread evenly over a pass, the last one a little before its end."""
    n = len(keys)
    return [key(r, p, round(0.9 * i / (n - 1), 3) if n > 1 else None) for i, (r, p) in enumerate(keys)]


# --- walking ----------------------------------------------------------------------------
def stride(lead, time, thigh=(-25, 20), calf=(5, 25), arm=15, forearm=-15, spine=None):
    """A step's key: the `lead` leg ahead, the other behind, the arms swinging against them."""
    back = other(lead)
    r = {f"Bip001 {lead} Thigh": [thigh[0], 0, 0], f"Bip001 {back} Thigh": [thigh[1], 0, 0],
         f"Bip001 {lead} Calf": [calf[0], 0, 0], f"Bip001 {back} Calf": [calf[1], 0, 0],
         f"Bip001 {back} UpperArm": [-arm, 0, 0], f"Bip001 {lead} UpperArm": [arm, 0, 0],
         "Bip001 L Forearm": [forearm, 0, 0], "Bip001 R Forearm": [forearm, 0, 0]}
    return key(merge(r, spine or {}), time=time)


def passing(time, calf=15, forearm=-15, spine=None):
    return key(merge(both("Calf", calf), both("Forearm", forearm), spine or {}), time=time)


def cycle(**style):
    step = {k: v for k, v in style.items() if k != "passing_calf"}
    mid = {"calf": style.get("passing_calf", 15), "forearm": style.get("forearm", -15), "spine": style.get("spine")}
    return [stride("L", 0, **step), passing(0.25, **mid), stride("R", 0.5, **step), passing(0.75, **mid)]


WALK = cycle()
RUN = cycle(thigh=(-50, 30), calf=(20, 80), arm=40, forearm=-85, passing_calf=70,
            spine={"Bip001 Spine": [12, 0, 0]})
BENT = {"Bip001 Spine": [30, 0, 0], "Bip001 Spine1": [10, 0, 0], "Bip001 Neck": [-10, 0, 0], "Bip001 Head": [-15, 0, 0]}
WALK_BENT = cycle(thigh=(-30, 15), calf=(10, 35), arm=10, forearm=-30, spine=BENT)


# --- steps in the row and turns ---------------------------------------------------------
def side_step(side):
    """A step sideways: the leading leg out, then the other one after it."""
    lift = merge(STAND, limb(side, "Thigh", -10, out=22), limb(side, "Calf", 20))
    follow = merge(STAND, limb(other(side), "Thigh", -10, out=-8), limb(other(side), "Calf", 20))
    return clip((STAND, None), (lift, None), (follow, None), (STAND, None))


def turn(side):
    """A turn on the spot: the shoulders and head lead, one foot lifts and plants."""
    y = -25 if side == "L" else 25
    look = {"Bip001 Spine1": [0, y * 0.5, 0], "Bip001 Spine2": [0, y * 0.5, 0], "Bip001 Head": [0, y, 0]}
    step = merge(STAND, look, limb(side, "Thigh", -20), limb(side, "Calf", 35))
    return clip((STAND, None), (step, None), (merge(STAND, look), None), (STAND, None))


def step_into(side):
    """Out of a row into the aisle (or back): sideways and stooping under the bins."""
    stoop = {"Bip001 Spine": [12, 0, 0], "Bip001 Neck": [8, 0, 0]}
    return [dict(k, rotations=merge(k["rotations"], stoop)) for k in side_step(side)]


# --- arms -------------------------------------------------------------------------------
def point(side, ahead=20, head=30):
    """An arm straight out toward the side's exit (swung `ahead` degrees forward), the head
    turned with it."""
    y = head if side == "R" else -head
    return merge(STAND, limb(side, "UpperArm", y=ahead, out=82), limb(side, "Forearm", 0),
                 {"Bip001 Head": [0, y, 0], "Bip001 Spine2": [0, y * 0.3, 0]})


def wave(side):
    """Waving people on toward a side: the arm out, swinging from the front to the side
    with the elbow bending."""
    a = merge(point(side, ahead=55), limb(side, "Forearm", -40))
    b = point(side, ahead=0)
    return [key(a, time=0), key(b, time=0.5)]


PUSH_ARMS = merge(both("UpperArm", -80, out=-8), both("Forearm", -15))
PUSH = merge(STAND, PUSH_ARMS, {"Bip001 Spine": [18, 0, 0]}, limb("L", "Thigh", -25), limb("L", "Calf", 20),
             limb("R", "Thigh", 12))
REACH_UP = merge(both("UpperArm", -165, out=8), both("Forearm", -15), {"Bip001 Head": [-20, 0, 0]})
MASK_UP = merge(limb("R", "UpperArm", -160, out=10), limb("R", "Forearm", -15), {"Bip001 Head": [-15, 0, 0]})
MASK_AT_FACE = merge(limb("R", "UpperArm", -55, out=-25), limb("R", "Forearm", -125, y=-30))
MASK_BOTH_HANDS = merge(both("UpperArm", -55, out=-22), both("Forearm", -125, y=-30))
MASK_STRAPS = merge(both("UpperArm", -70, out=45), both("Forearm", -125))
UNDER_SEAT = merge(limb("R", "UpperArm", -40, out=10), limb("R", "Forearm", -10),
                   {"Bip001 Spine": [30, 0, 0], "Bip001 Spine1": [15, 0, 0], "Bip001 Head": [-10, 0, 0]})
OVER_HEAD = merge(both("UpperArm", -150, out=-10), both("Forearm", -60))
PULL_TABS_UP = merge(both("UpperArm", -20, out=-5), both("Forearm", -95))
PULL_TABS_DOWN = merge(both("UpperArm", -10, out=-2), both("Forearm", -45), {"Bip001 Head": [15, 0, 0]})
BELT_OPEN = merge(both("UpperArm", -10, out=15), both("Forearm", -45))
BELT_SHUT = merge(both("UpperArm", -18, out=-10), both("Forearm", -60, y=-35), {"Bip001 Head": [20, 0, 0]})
HANDS_ON_HEAD = merge(both("UpperArm", -150, out=35), both("Forearm", -125))


# --- falls: knocked out, dead ------------------------------------------------------------
def slumped(side_sign, forward=25):
    """Seated and limp: the head dropped forward and to one side, the arms hanging."""
    return merge(SEAT_LEGS, both("UpperArm", -5, out=6), both("Forearm", -8),
                 {"Bip001 Spine1": [8, 0, side_sign * 4], "Bip001 Neck": [forward, 0, side_sign * 15],
                  "Bip001 Head": [20, 0, side_sign * 20]})


LYING_PELVIS = {"Bip001 Pelvis": [0, 0.12, 0]}


def lying(kind, mirror=1):
    """Flat on the floor: on the back, on a side or face down; the pelvis turns the whole body."""
    turn_of = {"back": [-90, 0, 0], "side": [0, 0, mirror * 88], "face": [90, 0, 0]}[kind]
    limbs = {"back": merge(both("UpperArm", -10, out=35), both("Forearm", -20), limb("L", "Thigh", 0, out=8),
                           limb("R", "Thigh", -15, out=5), limb("R", "Calf", 25)),
             "side": merge(both("UpperArm", -40), both("Forearm", -50), both("Thigh", -35), both("Calf", 50)),
             "face": merge(both("UpperArm", -160, out=20), both("Forearm", -30), limb("L", "Thigh", -20, out=10),
                           limb("L", "Calf", 30))}[kind]
    return merge({"Bip001 Pelvis": turn_of, "Bip001 Head": [0, mirror * 50, 0]}, limbs)


def collapse(kind, mirror=1):
    """Down from standing: to the knees, then flat."""
    knees = merge(both("Thigh", -30), both("Calf", 100), both("UpperArm", -30), both("Forearm", -60),
                  {"Bip001 Spine": [35, 0, 0], "Bip001 Head": [20, 0, 0]})
    return clip((STAND, None), (knees, {"Bip001 Pelvis": [0, 0.5, 0.1]}), (lying(kind, mirror), LYING_PELVIS))


# --- exits ------------------------------------------------------------------------------
SLIDE_PELVIS = {"Bip001 Pelvis": [0, 0.12, 0]}
# Down the slide: seated, legs straight ahead, leaning back with the arms crossed on the chest.
SLIDING = merge(both("Thigh", -85, out=4), both("Calf", 5), both("UpperArm", -30, out=-28), both("Forearm", -110, y=-40),
                {"Bip001 Spine": [-18, 0, 0], "Bip001 Head": [10, 0, 0]})
JUMP_AIR = merge(both("Thigh", -70), both("Calf", 80), both("UpperArm", -110, out=15), both("Forearm", -20))
CLIMB_OUT = merge(both("UpperArm", -95, out=-5), both("Forearm", -20), {"Bip001 Spine": [35, 0, 0], "Bip001 Head": [-20, 0, 0]})


def overwing(side):
    """Through the window exit: stooping, a leg over the sill, then the other."""
    lead = merge(CLIMB_OUT, limb(side, "Thigh", -85, out=25), limb(side, "Calf", 95))
    follow = merge(CLIMB_OUT, limb(other(side), "Thigh", -85, out=-15), limb(other(side), "Calf", 95))
    return clip((STAND, None), (lead, {"Bip001 Pelvis": [0, 0.9, 0]}), (follow, {"Bip001 Pelvis": [0, 0.9, 0]}),
                (STAND, None))


def standing_up(end_pelvis=None):
    return clip((SEATED, SEAT_PELVIS), (CROUCH, CROUCH_PELVIS), (STAND, end_pelvis))


def sitting_down():
    return clip((STAND, None), (CROUCH, CROUCH_PELVIS), (SEATED, SEAT_PELVIS))


def lying_poses(names, kind, mirror):
    return [{"states": names, "keys": held(lying(kind, mirror), LYING_PELVIS)}]


POSES = [
    # Whole machines first; the exact names below win over them.
    {"states": ["Seated.*"], "keys": [seated()]},
    {"states": ["Locomotion.*", "Standing.*", "SeatRow.*", "CrewSpecific.*", "Luggage.*", "Equipment.*"],
     "keys": held(STAND)},
    {"states": ["KO.*"], "keys": [key(slumped(1), SEAT_PELVIS)]},
    {"states": ["Exit.*", "Raft.*"], "keys": held(FLOOR_SIT, FLOOR_PELVIS)},
    {"states": ["Posture.KeepBracePosition"], "keys": [key(BRACED, SEAT_PELVIS)]},
    # Walk and run cycles, the run coming in as "Speed" rises.
    {"states": ["Locomotion.WalkRun"], "keys": WALK,
     "blend": {"parameter": "Speed", "from": 1.5, "to": 3.0, "keys": RUN}},
    {"states": ["Posture.WalkBentDown"], "keys": WALK_BENT},
    {"states": ["Locomotion.TurnOnSpot", "SeatRow.TurnBack"], "keys": turn("R")},
    {"states": ["Locomotion.PlantNTurnLeft"], "keys": turn("L")},
    {"states": ["Locomotion.PlantNTurnRight"], "keys": turn("R")},
    # Standing about.
    {"states": ["Standing.IdleVariant1"], "keys": held(merge(STAND, {"Bip001 Head": [0, 25, 0]}))},
    {"states": ["Standing.IdleVariant4"], "keys": held(merge(HANDS_AT_CHEST, {"Bip001 Spine": [0, 0, 3]}))},
    {"states": ["Standing.IdleVariant7"], "keys": held(merge(STAND, limb("L", "UpperArm", -30, out=-10),
                                                             limb("L", "Forearm", -95), {"Bip001 Head": [25, 0, 0]}))},
    {"states": ["Standing.IdleWithLifeVest"], "keys": held(HANDS_AT_CHEST)},
    {"states": ["Standing.HesitatingAtExit"],
     "keys": [key(merge(HANDS_AT_CHEST, {"Bip001 Head": [20, -20, 0]}), time=0),
              key(merge(HANDS_AT_CHEST, {"Bip001 Head": [20, 20, 0]}), time=0.5)]},
    {"states": ["Standing.PushOnAisle", "SeatRow.PushOnSeatBlock"], "keys": clip((STAND, None), (PUSH, None))},
    {"states": ["Standing.DMOCalmDown"],
     "keys": [key(merge(STAND, both("UpperArm", -55, out=18), both("Forearm", -25)), time=0),
              key(merge(STAND, both("UpperArm", -40, out=18), both("Forearm", -5)), time=0.5)]},
    {"states": ["Standing.DMORedirect"], "keys": wave("R")},
    {"states": ["Standing.PointOppositeExit", "CrewSpecific.Point_Still"], "keys": held(point("R"))},
    # At the door: a hand on the handle, lifting it.
    {"states": ["Standing.CheckDoorBlockedByCarts"],
     "keys": clip((STAND, None), (merge(STAND, limb("R", "UpperArm", -75, out=10), limb("R", "Forearm", -40),
                                        {"Bip001 Spine": [10, 0, 0], "Bip001 Head": [15, 0, 0]}), None),
                  (merge(STAND, limb("R", "UpperArm", -100, out=10), limb("R", "Forearm", -60)), None))},
    # Crew at the exits.
    {"states": ["CrewSpecific.BlockExit"], "keys": held(merge(both("UpperArm", -10, out=85), both("Forearm", -10),
                                                              both("Thigh", 0, out=10)))},
    {"states": ["CrewSpecific.StandBack"], "keys": held(merge(both("UpperArm", -65, out=10), both("Forearm", -70),
                                                              {"Bip001 Spine": [-6, 0, 0]}))},
    {"states": ["CrewSpecific.GoLeft"], "keys": wave("L")},
    {"states": ["CrewSpecific.GoRight", "CrewSpecific.GoRightSlow"], "keys": wave("R")},
    # In the seat.
    {"states": ["Seated.IdleSeatedVariant1"], "keys": [seated({"Bip001 Head": [0, -30, 0]})]},
    {"states": ["Seated.IdleSeatedVariant2"], "keys": [seated({"Bip001 Head": [0, 30, 0]})]},
    {"states": ["Seated.IdleSeatedVariant4"], "keys": [seated(both("Forearm", -85), {"Bip001 Head": [25, 0, 0]})]},
    {"states": ["Seated.IdleSeatedVariant6"],
     "keys": [seated(limb("R", "UpperArm", -130, out=20), limb("R", "Forearm", -110))]},
    {"states": ["Seated.DMOBump"],
     "keys": [at(0, seated({"Bip001 Head": [0, 0, 0]})),
              at(0.3, seated(both("UpperArm", -45, out=15), {"Bip001 Head": [30, 0, 0]})),
              at(0.6, seated({"Bip001 Head": [-20, 0, 0]})), at(0.9, seated())]},
    {"states": ["Seated.FastenSeatBelt"], "keys": [at(0, seated(BELT_OPEN)), at(0.7, seated(BELT_SHUT))]},
    {"states": ["Seated.UnfastenSeatBelt"], "keys": [at(0, seated(BELT_SHUT)), at(0.7, seated(BELT_OPEN))]},
    {"states": ["Seated.PushSeated"], "keys": [seated(PUSH_ARMS)]},
    {"states": ["Seated.SitDownOnSeatBlock", "Seated.SitDownOnAisle"], "keys": sitting_down()},
    {"states": ["Seated.StandUpOnSeatBlock", "Seated.StandUpOnAisle"], "keys": standing_up()},
    # The belt holds: up half way and back down.
    {"states": ["Seated.StandUpFastened"],
     "keys": clip((SEATED, SEAT_PELVIS), (merge(SEAT_LEGS, both("UpperArm", -40), {"Bip001 Spine": [20, 0, 0]}),
                                          {"Bip001 Pelvis": [0, 0.56, -0.14]}), (SEATED, SEAT_PELVIS))},
    {"states": ["Seated.IdleRiseUpLeft"],
     "keys": [key(merge(SEATED, {"Bip001 Spine1": [0, 0, 12], "Bip001 Head": [0, -20, 0]}), SEAT_PELVIS)]},
    {"states": ["Seated.IdleRiseUpRight"],
     "keys": [key(merge(SEATED, {"Bip001 Spine1": [0, 0, -12], "Bip001 Head": [0, 20, 0]}), SEAT_PELVIS)]},
    # In the row, under the bins.
    {"states": ["SeatRow.IdleOnSeatBlockStill"], "keys": held(merge(STAND, {"Bip001 Spine": [12, 0, 0],
                                                                            "Bip001 Neck": [8, 0, 0]}))},
    {"states": ["SeatRow.SideStepLeft"], "keys": side_step("L")},
    {"states": ["SeatRow.SideStepRight"], "keys": side_step("R")},
    {"states": [f"SeatRow.StepOnLeft{w}{f}" for w in ("Aisle", "SeatBlock") for f in ("FrontFacing", "BackFacing")],
     "keys": step_into("L")},
    {"states": [f"SeatRow.StepOnRight{w}{f}" for w in ("Aisle", "SeatBlock") for f in ("FrontFacing", "BackFacing")],
     "keys": step_into("R")},
    {"states": ["SeatRow.OverwingExitLeft", "Exit.OverwingExitLeft"], "keys": overwing("L")},
    {"states": ["SeatRow.OverwingExitRight", "Exit.OverwingExitRight"], "keys": overwing("R")},
    # Life vest and mask gestures; the ones done in the seat keep it.
    {"states": ["Equipment.TakeAndWearLifeVest", "Equipment.TakeAndWearLifeVestNoHead"],
     "keys": [at(0, seated()), at(0.25, seated(UNDER_SEAT)), at(0.6, seated(OVER_HEAD)),
              at(0.9, seated(HANDS_AT_CHEST))]},
    {"states": ["Equipment.TryTakingLifeVest"],
     "keys": [at(0, seated()), at(0.4, seated(UNDER_SEAT)), at(0.9, seated())]},
    {"states": ["Equipment.InflateLifeVestSeated"],
     "keys": [at(0, seated(PULL_TABS_UP)), at(0.6, seated(PULL_TABS_DOWN))]},
    {"states": ["Equipment.InflateLifeVestOnSeatBlock", "Equipment.InflateLifeVestStanding"],
     "keys": clip((merge(STAND, PULL_TABS_UP), None), (merge(STAND, PULL_TABS_DOWN), None))},
    {"states": ["Equipment.TakeMask_PRE"], "keys": [at(0, seated()), at(0.9, seated(MASK_UP))]},
    {"states": ["Equipment.TakeMask_POST"], "keys": [at(0, seated(MASK_UP)), at(0.9, seated(MASK_AT_FACE))]},
    {"states": ["Equipment.SlipMask_PRE"], "keys": [at(0, seated(MASK_AT_FACE)),
                                                    at(0.9, seated(MASK_BOTH_HANDS))]},
    {"states": ["Equipment.SlipMask_POST", "Equipment.Tighten_PRE"], "keys": [seated(MASK_BOTH_HANDS)]},
    {"states": ["Equipment.Tighten_POST"], "keys": [at(0, seated(MASK_BOTH_HANDS)),
                                                    at(0.9, seated(MASK_STRAPS))]},
    # Luggage from the bin: reaching up, bringing it down in the right hand.
    {"states": ["Luggage.TakeLuggage"], "keys": clip((STAND, None), (REACH_UP, None),
                                                     (merge(STAND, limb("R", "Forearm", -70)), None))},
    # Knocked out in the seat, the mirrored ones to the other side.
    {"states": ["KO.IdleSeatedKOBump"], "keys": [key(slumped(1, forward=40), SEAT_PELVIS)]},
    {"states": ["KO.IdleSeatedKO03", "KO.IdleSeatedKO05"], "keys": [key(slumped(1), SEAT_PELVIS)]},
    {"states": ["KO.IdleSeatedKO03M", "KO.IdleSeatedKO05M"], "keys": [key(slumped(-1), SEAT_PELVIS)]},
    {"states": ["KO.IdleSeatedKO04"], "keys": [key(slumped(1, forward=-25), SEAT_PELVIS)]},
    {"states": ["KO.IdleSeatedKO04M"], "keys": [key(slumped(-1, forward=-25), SEAT_PELVIS)]},
    {"states": ["DunmereSpecific.DeathFireSeated"],
     "keys": clip((SEATED, SEAT_PELVIS), (BRACED, SEAT_PELVIS), (slumped(1, forward=45), SEAT_PELVIS))},
    # On the floor.
    *lying_poses(["KO.IdleKO1"], "back", 1),
    *lying_poses(["KO.IdleKO2"], "face", 1),
    *lying_poses(["KO.IdleKO3", "KO.IdleKO5"], "side", 1),
    *lying_poses(["KO.IdleKO3M", "KO.IdleKO5M"], "side", -1),
    *lying_poses(["KO.IdleKO4"], "back", -1),
    *lying_poses(["KO.IdleKO4M"], "face", -1),
    {"states": ["KO.DeathFire", "DunmereSpecific.DeathFire"], "keys": collapse("face")},
    {"states": ["KO.DeathSmoke", "DunmereSpecific.DeathSmoke"], "keys": collapse("side")},
    {"states": ["DunmereSpecific.DeathSlip"], "keys": clip((STAND, None), (lying("back"), LYING_PELVIS))},
    # Afloat: arms up, head back, drifting.
    {"states": ["DunmereSpecific.DeathDrown"],
     "keys": [key(merge(both("UpperArm", -150, out=30), both("Forearm", -20), {"Bip001 Head": [-30, 0, 0]}), time=0),
              key(merge(both("UpperArm", -120, out=40), both("Forearm", -40), {"Bip001 Head": [-20, 0, 0]}), time=0.5)]},
    # Exits: jumping onto the slide, sliding, getting up, the raft.
    {"states": ["Exit.Jump"], "keys": clip((CROUCH, CROUCH_PELVIS), (JUMP_AIR, None), (SLIDING, SLIDE_PELVIS))},
    {"states": ["Exit.Sliding"], "keys": held(SLIDING, SLIDE_PELVIS)},
    {"states": ["Exit.RaiseAfterSliding"], "keys": clip((SLIDING, SLIDE_PELVIS), (CROUCH, CROUCH_PELVIS), (STAND, None))},
    {"states": ["Exit.JumpDown"], "keys": clip((CROUCH, CROUCH_PELVIS), (JUMP_AIR, None), (CROUCH, CROUCH_PELVIS),
                                               (STAND, None))},
    {"states": ["Exit.ExitOnRaft", "Exit.InflateAndExitOnRaft"],
     "keys": clip((STAND, None), (CROUCH, CROUCH_PELVIS), (FLOOR_SIT, FLOOR_PELVIS))},
    {"states": ["Exit.Desperate"],
     "keys": [key(merge(HANDS_ON_HEAD, {"Bip001 Spine": [15, 0, 0], "Bip001 Head": [20, 0, 0]}), time=0),
              key(merge(HANDS_ON_HEAD, {"Bip001 Spine": [5, 0, 0], "Bip001 Head": [-5, 0, 0]}), time=0.5)]},
    {"states": ["Raft.SeatOnRaft", "Raft.TrySeatingOnRaft"],
     "keys": clip((STAND, None), (CROUCH, CROUCH_PELVIS), (FLOOR_SIT, FLOOR_PELVIS))},
    {"states": ["Raft.IdleOnRaft"],
     "keys": [key(FLOOR_SIT, FLOOR_PELVIS, 0), key(merge(FLOOR_SIT, {"Bip001 Spine": [20, 0, 0]}), FLOOR_PELVIS, 0.5)]},
]
