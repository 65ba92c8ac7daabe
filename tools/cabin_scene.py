#!/usr/bin/env python3
"""Writes the cabin scenes of an aircraft from its definition and a layout table.

    tools/cabin_scene.py [--check] [MODEL ...]

For each model (default: every table in tools/cabin_layouts/) it reads
    assets/XML/AircraftDefinitions/<MODEL>.xml   rows, seat blocks, exits
    tools/cabin_layouts/<MODEL>.json             where they stand: seat pitch, row and
                                                 column positions, doors, wings, zones
and writes
    assets/Scenes/Parts/<MODEL>Cabin.json        the aircraft: seats, exits, zones, bins
    assets/Scenes/Parts/<MODEL>Terrain.json      the ground, safe places and areas
    assets/Scenes/<MODEL>.json                   a scene of the cabin, with its emergency
                                                 light strips (off until switched on)
The placements the level scripts rely on are listed as "checks" in each table; a
placement outside its range stops the tool. --check compares instead of writing and
fails when the committed files are out of date.

Coordinates: metres, y up, the cabin floor at y 0, the long axis along z with +z
towards the front; the front end of the cabin lies at z = MainGearDistanceFromFront
(the main gear at the origin), the ground at y = -MainGearHeight.
"""
import argparse
import json
import math
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LAYOUTS = ROOT / "tools" / "cabin_layouts"
DEFINITIONS = ROOT / "assets" / "XML" / "AircraftDefinitions"
SCENES = ROOT / "assets" / "Scenes"

SIDES = ("Left", "Central", "Right")
AISLE_NAMES = ["Doors1", "WingsTo1", "WingDoors", "WingsTo2", "From1To2L", "From1To2R", "Doors2", "From2To3L",
               "From2To3R", "Doors3", "From3To4L", "From3To4R", "Doors4", "From4To5L", "From4To5R", "Doors5"]
AISLE_POSITIONS = {"Right": 0, "Left": 1, "Center": 2, "FullWidth": 3}
CEILING = 2.25
SEAT_HEIGHT = 0.45  # the cushion's top
ZONE_HEIGHT = 2.2
FLOOR_DOOR_REACH = 0.15  # how far a floor-level doorway's zone reaches into the cabin
# A person jumping off the wing must not touch an unsafe area, neither on the jump place
# nor where it lands beside it.
JUMP_CLEARANCE = 1.0
# How far outboard of the fuselage the slide of a floor-level door onto the wing starts.
WING_DOOR_SLIDE_OUT = 2.2

COLOURS = {
    "floor": "#6E6A64", "wall": "#E8E6E0", "ceiling": "#F2F1EC", "bulkhead": "#D8D5CC",
    "seat": "#2F4F86", "premium": "#6B2F3A", "bin": "#DCDAD3", "mask": "#F0D000",
    "door": "#B9BDC2", "hatch": "#A9AEB4", "slide": "#F5B700", "raft": "#F08A00",
    "wing": "#9EA3A8", "ground": "#4F6B3A", "place": "#7FBF7F",
}

STRIP = "#FFF4C0FF"


class LayoutError(Exception):
    pass


# ---------------------------------------------------------------- the definition

def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(element, name):
    for c in element:
        if local(c.tag) == name:
            return c
    return None


def children(element, name):
    return [c for c in element if local(c.tag) == name] if element is not None else []


def text(element, name, default=None):
    c = child(element, name)
    return default if c is None else (c.text or "")


def read_definition(path):
    root = ET.parse(path).getroot()
    d = {key: float(text(root, key)) for key in
         ("CabinLength", "CabinWidth", "CabinHeight", "MainGearHeight", "MainGearDistanceFromFront")}
    rows = []
    for rs in children(child(root, "SeatRowSets"), "SeatRowSet"):
        first, last = int(text(rs, "FromRow")), int(text(rs, "ToRow"))
        if last < first:
            raise LayoutError(f"{path}: a seat row set runs from {first} down to {last}")
        config = child(rs, "SeatRowConfiguration")
        blocks = {}
        for side in SIDES:
            block = child(config, side + "SeatBlock")
            blocks[side] = [(text(s, "SeatColumn"), text(s, "PlaceHolderPrefix"))
                            for s in children(block, "SeatIdentifiers")]
        for number in range(first, last + 1):
            rows.append({"number": number, "class": text(rs, "SeatClass"), "blocks": blocks})
    d["rows"] = rows
    d["floorExits"] = [{"name": text(e, "Name"), "side": text(e, "Side"),
                        "onWings": text(e, "IsOnWings") in ("true", "1")}
                       for e in children(child(root, "FloorLevelExits"), "FloorLevelExit")]
    d["overwingExits"] = [{"name": text(e, "DoorName"), "side": text(e, "Side"), "row": int(text(e, "Row"))}
                          for e in children(child(root, "OverwingExits"), "OverwingExit")]
    return d


def placeholder_name(column, prefix, row):
    return (column if prefix is None else prefix) + f"{row:02d}"


# ---------------------------------------------------------------- scene objects

def r3(v):
    return [round(float(x), 4) + 0.0 for x in v]


class Ref:
    """A reference to an object, written as its path once the tree is complete."""

    def __init__(self, obj):
        self.obj = obj


def resolve(value):
    if isinstance(value, Ref):
        return value.obj.path()
    if isinstance(value, list):
        return [resolve(v) for v in value]
    return value


class Obj:
    def __init__(self, name, position=(0, 0, 0), rotation=None, scale=None, layer=None, tag=None, active=True):
        self.name, self.position, self.rotation, self.scale = name, position, rotation, scale
        self.layer, self.tag, self.active = layer, tag, active
        self.components, self.kids, self.parent = [], [], None

    def add(self, type_, **fields):
        self.components.append({"type": type_, **fields})
        return self

    def child(self, obj):
        obj.parent = self
        self.kids.append(obj)
        return obj

    def path(self):
        return self.name if self.parent is None else self.parent.path() + "/" + self.name

    def to_json(self):
        o = {"name": self.name}
        if self.tag:
            o["tag"] = self.tag
        if self.layer:
            o["layer"] = self.layer
        if any(self.position):
            o["position"] = r3(self.position)
        if self.rotation and any(self.rotation):
            o["rotation"] = r3(self.rotation)
        if self.scale:
            o["scale"] = r3(self.scale)
        if not self.active:
            o["active"] = False
        if self.components:
            o["components"] = [{k: resolve(v) for k, v in c.items()} for c in self.components]
        if self.kids:
            o["children"] = [k.to_json() for k in self.kids]
        return o


def box(size, colour, center=(0, 0, 0)):
    mesh = {"primitive": "Box", "size": r3(size)}
    if any(center):
        mesh["center"] = r3(center)
    return {"mesh": mesh, "color": COLOURS[colour]}


def light_strips(name, strips, renderer):
    """The emergency light strips, each drawn by `renderer`, under their manager. It fades
    at most two materials, and a renderer with a colour brings its own: two strips then."""
    lights = Obj(name).add("EmergencyLightManager")
    for strip, position in strips:
        lights.child(Obj(strip, position)).components.append(renderer)
    return lights


def strip_box(size, colour):
    return {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": r3(size)}, "color": colour}


def collider(size, center=(0, 0, 0), trigger=False, enabled=True):
    c = {"size": r3(size)}
    if any(center):
        c["center"] = r3(center)
    if trigger:
        c["isTrigger"] = True
    if not enabled:
        c["enabled"] = False
    return c


def sound(spatial=True, loop=False):
    s = {"playOnAwake": False, "spatialBlend": 1.0 if spatial else 0.0, "maxDistance": 30.0}
    if loop:
        s["loop"] = True
    return s


def walkable(name, x_range, top, z_range):
    """A walkable box for the navigation mesh: world coordinates, its top face at `top`."""
    (x0, x1), (z0, z1) = x_range, z_range
    return Obj(name).add("NavMeshSurface", center=r3(((x0 + x1) / 2, top - 0.05, (z0 + z1) / 2)),
                         size=r3((x1 - x0, 0.1, z1 - z0)))


def to_local(yaw_degrees, offset):
    """A world offset in the frame of an object turned by yaw about y."""
    a = math.radians(yaw_degrees)
    x, y, z = offset
    return (x * math.cos(a) - z * math.sin(a), y, x * math.sin(a) + z * math.cos(a))


# ---------------------------------------------------------------- the cabin

class Cabin:
    def __init__(self, model, definition, layout):
        self.model, self.d, self.l = model, definition, layout
        self.half = definition["CabinWidth"] / 2
        self.front = definition["MainGearDistanceFromFront"]
        self.rear = self.front - definition["CabinLength"]
        self.ground = -definition["MainGearHeight"]
        self.row_z, self.row_columns, self.row_seat_width, self.segment_of = {}, {}, {}, {}
        self.placed = {}       # object name -> world position, for the checks
        self.zone_ranges = {}  # aisle zone name -> (z0, z1)
        self.masks = []
        self.place_rows()

    def fail(self, message):
        raise LayoutError(f"{self.model}: {message}")

    # --- rows

    def place_rows(self):
        numbers = [r["number"] for r in self.d["rows"]]
        for i, seg in enumerate(self.l["rows"]):
            for n in range(seg["from"], seg["to"] + 1):
                if n not in numbers:
                    continue
                self.row_z[n] = seg["z"] - (n - seg["from"]) * seg.get("pitch", 0.0)
                self.row_columns[n] = {**self.l["columns"], **seg.get("columns", {})}
                self.row_seat_width[n] = seg.get("seatWidth", self.l["seatWidth"])
                self.segment_of[n] = i
        missing = [n for n in numbers if n not in self.row_z]
        if missing:
            self.fail(f"the layout places no z for rows {missing}")

    def column_x(self, row, column):
        try:
            return self.row_columns[row][column]
        except KeyError:
            self.fail(f"the layout gives no x for column {column} of row {row}")

    def aisle_x(self, position):
        aisles = self.l["aisles"]
        if position in aisles:
            return aisles[position]
        self.fail(f"the layout has no {position} aisle")

    def nearest_aisle_x(self, side_sign):
        return min(self.l["aisles"].values(), key=lambda x: abs(x - side_sign * self.half))

    # --- the whole part

    def build(self):
        plane = Obj("PlaneAndPlaceholders")
        # "Seats" first: the level scripts find the seat models by that name, and the
        # slide-rafts' places are "Seats" too.
        plane.child(self.seat_models())
        plane.child(Obj("AircraftFront", (0, 1.0, self.front)))
        plane.child(self.fuselage())
        if "wing" in self.l:
            plane.child(self.wings())
        plane.child(self.walkable_floor())
        for row in self.d["rows"]:
            for side in SIDES:
                for column, prefix in row["blocks"][side]:
                    name = placeholder_name(column, prefix, row["number"])
                    position = (self.column_x(row["number"], column), 0.0, self.row_z[row["number"]])
                    plane.child(Obj(name, position))
                    self.placed[name] = position
        plane.child(self.bins())
        plane.child(self.oxygen_masks())
        for e in self.d["floorExits"]:
            plane.child(self.floor_exit(e))
        overwing_sides = []
        for e in self.d["overwingExits"]:
            plane.child(self.overwing_exit(e))
            if e["side"] not in overwing_sides:
                overwing_sides.append(e["side"])
        for side in overwing_sides:
            for obj in self.wing_equipment(side):
                plane.child(obj)
        plane.child(self.crew_seats())
        plane.child(self.redirect_zones())
        # The marker a person stepping out of a row leaves in the aisle; aisle walkers stop
        # for its clones. Kept out of the cabin, and out of the step-out rays' layers.
        plane.child(Obj("StepCube", (0, -50, 0), layer="Ignore Raycast")
                    .add("BoxCollider", **collider((0.3, 0.3, 0.3), trigger=True)))
        plane.child(Obj("2DSoundEvent").add("AudioSource", **sound(spatial=False)))
        plane.child(Obj("PublicAddressSystemEN", (0, CEILING - 0.1, (self.front + self.rear) / 2))
                    .add("AudioSource", **sound(spatial=False)))
        if "markers" in self.l:
            markers = plane.child(Obj("AisleMarkers"))
            for name, p in self.l["markers"].items():
                markers.child(Obj(name, p))
        objects = [plane, self.crowd_zones()]
        self.run_checks()
        return objects

    # --- structure

    def fuselage(self):
        w, length, h = self.d["CabinWidth"], self.front - self.rear, self.d["CabinHeight"]
        mid = (self.front + self.rear) / 2
        f = Obj("Fuselage", (0, 0, mid))
        f.child(Obj("Floor", (0, -0.05, 0)).add("MeshRenderer", **box((w, 0.1, length), "floor"))
                .add("BoxCollider", **collider((w, 0.1, length))))
        f.child(Obj("Ceiling", (0, h + 0.05, 0)).add("MeshRenderer", **box((w, 0.1, length), "ceiling")))
        for name, sign in (("WallLeft", -1), ("WallRight", 1)):
            f.child(Obj(name, (sign * (self.half + 0.05), h / 2, 0))
                    .add("MeshRenderer", **box((0.1, h, length), "wall")))
        for name, z in (("FrontBulkhead", length / 2 + 0.05), ("RearBulkhead", -length / 2 - 0.05)):
            f.child(Obj(name, (0, h / 2, z)).add("MeshRenderer", **box((w, h, 0.1), "bulkhead")))
        return f

    def walkable_floor(self):
        """Aisles, door areas and the wings by the exits that lead onto them."""
        walk = Obj("Walkable")
        half_aisle = self.l["aisleWidth"] / 2
        for name, x in self.l["aisles"].items():
            walk.child(walkable(name + "Aisle", (x - half_aisle, x + half_aisle), 0.0, (self.rear, self.front)))
        for zone in self.l["aisleZones"]:
            if zone["name"].startswith("Doors"):
                walk.child(walkable(zone["name"] + "Floor", (-self.half, self.half), 0.0, zone["z"]))
        if self.d["overwingExits"] or any(e["onWings"] for e in self.d["floorExits"]):
            wing = self.l["wing"]
            for name, sign in (("WingLeft", -1), ("WingRight", 1)):
                xs = sorted((sign * self.half, sign * wing["tip"]))
                walk.child(walkable(name, xs, wing["y"], wing["root"]))
        for e in self.d["floorExits"]:
            if e["onWings"]:
                for step in self.wing_door_steps(e):
                    walk.child(step)
        return walk

    def wing_door_steps(self, e):
        """Steps from the sill of a door onto the wing down to the wing, each no higher than the
        navigation mesh climbs, so that the walkers' way leads on from the doorway."""
        sign = -1 if e["side"] == "Left" else 1
        z = self.exit_spec(e["name"])["z"]
        count, depth = 5, 0.3
        return [walkable(f"{e['name']}WingStep{k}", sorted((sign * (self.half + (k - 1) * depth), sign * (self.half + k * depth))),
                         self.l["wing"]["y"] * k / count, (z - 0.6, z + 0.6)) for k in range(1, count)]

    def wings(self):
        wing = self.l["wing"]
        z0, z1 = wing["root"]
        span = wing["tip"] - self.half
        group = Obj("Wings")
        for name, sign in (("WingLeft", -1), ("WingRight", 1)):
            obj = Obj(name, (sign * (self.half + span / 2), wing["y"] - 0.15, (z0 + z1) / 2))
            obj.add("MeshRenderer", **box((span, 0.3, z1 - z0), "wing"))
            obj.add("BoxCollider", **collider((span, 0.3, z1 - z0)))
            group.child(obj)
        return group

    def seat_models(self):
        seats = Obj("Seats")
        groups = {side: seats.child(Obj(side)) for side in SIDES}
        for row in self.d["rows"]:
            n = row["number"]
            colour = "premium" if row["class"] == "First" else "seat"
            for side in SIDES:
                block = row["blocks"][side]
                if not block:
                    continue
                xs = [self.column_x(n, c) for c, _ in block]
                width = max(xs) - min(xs) + self.row_seat_width[n]
                obj = Obj(f"SeatBlock ({n:02d})", ((min(xs) + max(xs)) / 2, 0.0, self.row_z[n] - 0.1))
                # The base and cushion, and the back behind the sitters, who sit 0.16 m
                # behind the placeholder with their knees clear of the back in front.
                obj.add("MeshRenderer", **box((width, SEAT_HEIGHT, 0.55), colour, center=(0, SEAT_HEIGHT / 2, 0)))
                obj.add("BoxCollider", **collider((width, 1.1, 0.55), center=(0, 0.55, 0)))
                back = obj.child(Obj("Back", (0, SEAT_HEIGHT, -0.215)))
                back.add("MeshRenderer", **box((width, 1.1 - SEAT_HEIGHT, 0.12), colour,
                                               center=(0, (1.1 - SEAT_HEIGHT) / 2, 0)))
                # The back of the seat, which the brace ray of the row behind looks for; tall
                # enough to meet a seated head.
                obj.child(Obj("BraceTarget", layer="BraceTarget")
                          .add("BoxCollider", **collider((width, 1.1, 0.1), center=(0, 1.15, -0.225))))
                groups[side].child(obj)
        return seats

    def block_extent(self, row, side):
        block = row["blocks"][side]
        xs = [self.column_x(row["number"], c) for c, _ in block]
        half = self.row_seat_width[row["number"]] / 2
        return min(xs) - half, max(xs) + half

    def bins(self):
        group = Obj("OverheadBins")
        rows = {r["number"]: r for r in self.d["rows"]}
        for spec in self.l["bins"]:
            side = spec["side"]
            chosen = [n for n in sorted(rows, key=lambda k: -self.row_z[k])
                      if spec["fromRow"] <= n <= spec["toRow"] and rows[n]["blocks"][side]]
            chunks, current = [], []
            for n in chosen:
                if current and (len(current) == spec["rowsPerBin"] or self.segment_of[n] != self.segment_of[current[0]]):
                    chunks.append(current)
                    current = []
                current.append(n)
            if current:
                chunks.append(current)
            for index, chunk in enumerate(chunks):
                name = spec["name"].format(index=index, row=chunk[0])
                x0, x1 = self.block_extent(rows[chunk[0]], side)
                z_front, z_back = self.row_z[chunk[0]] + 0.35, self.row_z[chunk[-1]] - 0.35
                size = (x1 - x0, 0.45, z_front - z_back)
                door = group.child(Obj(name, ((x0 + x1) / 2, 1.85, (z_front + z_back) / 2))
                                   .add("MeshRenderer", **box(size, "bin"))
                                   .add("BoxCollider", **collider(size)))
                self.bin_luggage(door)
        return group

    @staticmethod
    def bin_luggage(door):
        """The passengers' bag lying in the bin, the door's first child (hidden once taken)."""
        door.child(Obj("LuggageInBin", (0, -0.05, 0))).add(
            "MeshRenderer", mesh={"primitive": "Box", "size": [0.4, 0.25, 0.2]}, color="#303848")

    def oxygen_masks(self):
        group = Obj("OxygenMasks")
        for row in self.d["rows"]:
            n = row["number"]
            for side in SIDES:
                for column, prefix in row["blocks"][side]:
                    seat = placeholder_name(column, prefix, n)
                    mask = Obj(f"OxygenMask ({seat})", (self.column_x(n, column), 1.55, self.row_z[n] + 0.25))
                    mask.add("MeshRenderer", **box((0.12, 0.08, 0.12), "mask"))
                    mask.add("Animator", controller="Animation/OxygenMask")
                    mask.add("OxygenMask")
                    self.mask_model(mask)
                    group.child(mask)
                    self.masks.append(mask)
        return group

    @staticmethod
    def mask_model(mask):
        """The movable mask a wearer takes ("OxygenMask/Mask") with the top of its tube."""
        model = mask.child(Obj("OxygenMask"))
        cup = model.child(Obj("Mask", (0, -0.1, 0)))
        cup.add("MeshRenderer", **box((0.1, 0.08, 0.08), "mask"))
        cup.child(Obj("Top", (0, 0.1, 0)))

    # --- exits

    def exit_frame(self, name, side, z):
        sign = -1 if side == "Left" else 1
        yaw = 90.0 * sign  # the exit's forward axis points out of the cabin
        return sign, yaw, Obj(name, (sign * self.half, 0.0, z), (0, yaw, 0), layer="Exit")

    def place(self, parent, name, yaw, world_offset, rotation=None):
        return parent.child(Obj(name, to_local(yaw, world_offset), rotation))

    def exit_common(self, exit_obj, sign, yaw, z, model_name, model_size, model_y, colour, floor_level=False):
        model = exit_obj.child(Obj(model_name, (0, model_y, 0)))
        # No collider: the model stands in the doorway whether the door is open or not.
        model.add("MeshRenderer", **box(model_size, colour))
        model.add("Animator", controller="Animation/Door")
        exit_obj.child(Obj("HandTarget", (0.3, model_y + 0.1, -0.15)))
        inward = -sign
        aisle = self.nearest_aisle_x(sign)
        to_aisle = abs(sign * self.half - aisle)
        towards_middle = -0.7 if z > (self.front + self.rear) / 2 else 0.7
        # A crew member standing beside a seat row would bar its passengers from the aisle:
        # where a row lies there and the cabin's end leaves room, the crew stands the other way.
        def beside_a_row(crew_z):
            return any(abs(rz - crew_z) < 0.5 for rz in self.row_z.values())
        other = min(max(z - towards_middle, self.rear + 0.3), self.front - 0.3)
        if beside_a_row(z + towards_middle) and not beside_a_row(other) and abs(other - z) >= 0.3:
            towards_middle = round(other - z, 3)
        # Facing doors on one aisle would share one queue's head in the aisle: each door's
        # queue ends in the door area on its own side, so both doors pass people at once.
        if floor_level and len(self.l["aisles"]) == 1:
            to_aisle = max(to_aisle - 0.4, 0.6)
        self.place(exit_obj, "AislePlace", yaw, (inward * to_aisle, 0, 0))
        self.place(exit_obj, "CrewPlace", yaw, (inward * 0.55, 0, towards_middle))
        self.place(exit_obj, "InsideRespawnPlace", yaw, (inward * 0.8, 0, 0))
        exit_obj.add("AudioSource", **sound())
        # A walking player halts 0.25 m (its ray) short of the doorway's zone: within 0.4 m of a
        # floor-level door, inside the 0.75 m at which an open one offers the way out.
        reach = FLOOR_DOOR_REACH if floor_level else 0.6
        exit_obj.add("BoxCollider", **collider((1.0, 2.2, 2 * reach), center=(0, 1.1, 0), trigger=True))
        return model

    def floor_exit(self, e):
        spec = self.exit_spec(e["name"])
        sign, yaw, obj = self.exit_frame(e["name"], e["side"], spec["z"])
        self.placed[e["name"]] = obj.position
        model = self.exit_common(obj, sign, yaw, spec["z"], "DoorModel", (0.9, 1.9, 0.1), 0.95, "door",
                                 floor_level=True)
        obj.add("Door", doorModel=Ref(model), handTarget=Ref(obj.kids[1]),
                isFloorLevel=True, isOnWings=e["onWings"])
        kind = spec.get("slide", "slide")
        out = sign
        if e["onWings"]:
            # The slide (a plain one, even where the sill's is a slide-raft) at the wing's edge.
            if kind == "none":
                self.fail(f"door {e['name']} opens onto the wing, which takes a slide at its edge")
            slide = self.slide_model(obj, self.wing_door_places(obj, out, yaw, spec["z"]), False)
            obj.add("Slide", slideGameObject=Ref(slide))
            return obj
        else:
            self.place(obj, "SlidePlace", yaw, (out * -0.3, 0, 0))
            jump_place = self.place(obj, "JumpPlace", yaw, (out * -0.3, 0, 0))
            foot = self.l.get("slideLength", 3.0) + 2.0
            self.place(obj, "OutsideRespawnPlace", yaw, (out * foot, self.ground, 0))
            self.place(obj, "SafePlace", yaw, (out * (foot + 4.0), self.ground, 0))
        if kind == "none":
            obj.add("JumpPlace", jumpPlaceGameObject=Ref(jump_place))
        else:
            slide = self.slide_model(obj, (0, 0, 0.15), kind == "raft")
            obj.add("Slide", slideGameObject=Ref(slide))
            if kind == "raft":
                barriers = obj.child(Obj("RaftBarriers", (0, 0, 1.0), active=False))
                barriers.add("MeshRenderer", **box((2.0, 0.4, 0.2), "raft", center=(0, 0.2, 0)))
        return obj

    def wing_door_places(self, obj, out, yaw, z):
        """The places of a floor-level door onto the wing, and where its slide starts (in the
        door's frame): the way runs aft along the wing root to the trailing edge, where the
        slide runs outboard as the overwing exits' slides do (a slide settles on the ground by
        tilting about its own length along x). No jump place: the descent finds a floor-level
        door's jump place on the door itself, at the sill, and would pull the jumper back
        there from the wing."""
        wing_y = self.l["wing"]["y"]
        edge = self.l["wing"]["root"][0]
        self.place(obj, "OutsideRespawnPlace", yaw, (out * 0.8, wing_y, 0))
        self.place(obj, "SlidePlace", yaw, (out * WING_DOOR_SLIDE_OUT, wing_y, edge + 0.8 - z))
        self.place(obj, "SafePlace", yaw, (out * 2.0, wing_y, 0))
        return to_local(yaw, (out * WING_DOOR_SLIDE_OUT, wing_y, edge - 0.2 - z))

    def overwing_exit(self, e):
        spec = self.exit_spec(e["name"])
        sign, yaw, obj = self.exit_frame(e["name"], e["side"], spec["z"])
        self.placed[e["name"]] = obj.position
        row_z = self.row_z.get(e["row"])
        if row_z is None:
            self.fail(f"overwing exit {e['name']} stands beside row {e['row']}, which the cabin has not")
        if abs(row_z - spec["z"]) > 1.0:
            print(f"{self.model}: note: {e['name']} at z {spec['z']} is {abs(row_z - spec['z']):.2f} m from "
                  f"its row {e['row']} (z {row_z:.2f})", file=sys.stderr)
        model = self.exit_common(obj, sign, yaw, spec["z"], "HatchModel", (0.5, 0.95, 0.08), 0.95, "hatch")
        # Off while the hatch is in its frame; the opening switches it on as the hatch drops,
        # so that it comes to rest on the wing.
        model.add("BoxCollider", **collider((0.5, 0.95, 0.08), enabled=False))
        obj.add("Door", doorModel=Ref(model), handTarget=Ref(obj.kids[1]),
                isFloorLevel=False, isOnWings=True)
        wing_y = self.l["wing"]["y"]
        out = sign
        self.place(obj, "OutsideRespawnPlace", yaw, (out * 0.7, wing_y, 0))
        self.place(obj, "SlidePlace", yaw, (out * 2.2, wing_y, self.wing_slide_z() - spec["z"] + 0.6))
        self.place(obj, "JumpPlace", yaw, (out * 2.6, wing_y, self.wing_slide_z() - spec["z"] + 0.4))
        self.place(obj, "SafePlace", yaw, (out * 2.5, wing_y, 1.0))
        return obj

    def wing_slide_z(self):
        return self.l["wing"]["root"][0] + 0.2

    def wing_equipment(self, side):
        """The slide and the jump place that the overwing exits of one side share."""
        sign = -1 if side == "Left" else 1
        yaw = 90.0 * sign
        wing = self.l["wing"]
        stem = side + "Overwing"
        objs = []
        if wing.get("slides"):
            slide = Obj(stem + "Slide", (sign * (self.half + 2.2), wing["y"], self.wing_slide_z() - 0.4), (0, yaw, 0))
            slide.add("AudioSource", **sound())
            model = self.slide_model(slide, (0, 0, 0), False)
            slide.add("Slide", slideGameObject=Ref(model))
            pre = slide.child(Obj("SlidePre" + ("Left" if side == "Left" else "Right"), (0, 0, 0.1), (270, 0, 0)))
            pre.add("MeshRenderer", enabled=False, **box((1.2, 1.0, 0.3), "slide", center=(0, -0.5, 0)))
            pre.add("Animator", controller="Animation/Slide")
            objs.append(slide)
        jump = Obj(stem + "JumpPlace", (sign * (self.half + 2.6), wing["y"], self.wing_slide_z()), (0, yaw, 0))
        place = jump.child(Obj("Place", (0, 0, 0.3)))
        jump.add("JumpPlace", jumpPlaceGameObject=Ref(place))
        objs.append(jump)
        return objs

    def slide_model(self, parent, position, raft):
        """A slide resting flat when deployed (the slide tilts it onto the ground): its pivot
        at the sill, its length along its own -y, its top face along its own +z."""
        length = self.l.get("slideLength", 4.0)
        width = 1.8 if raft else 1.2
        model = parent.child(Obj("SlideModel", position, (270, 0, 0)))
        size = (width, length, 0.5)
        model.add("MeshRenderer", **box(size, "raft" if raft else "slide", center=(0, -length / 2, 0)))
        model.add("BoxCollider", enabled=False, **collider(size, center=(0, -length / 2, 0)))
        model.add("Animator", controller="Animation/Slide")
        foot = model.child(Obj("SlideCollider", (0, -length / 2, 0.3), active=False))
        foot.add("BoxCollider", **collider((width, length, 0.1)))
        if raft:
            seats = model.child(Obj("Seats"))
            spec = self.l["raft"]
            columns = spec["columns"]
            across = width / len(columns)
            pitch = spec.get("pitch", 0.7)
            if 0.6 + (spec["rows"] - 1) * pitch > length:
                self.fail(f"{spec['rows']} raft rows {pitch} m apart do not fit on a {length} m slide-raft")
            for r in range(1, spec["rows"] + 1):
                for i, c in enumerate(columns):
                    x = (i - (len(columns) - 1) / 2) * across
                    # Upright on the raft, facing away from the aircraft (the model lies
                    # at 270 degrees about x), so people sitting down keep their heading.
                    place = seats.child(Obj(f"{r:02d}{c}", (x, -(0.6 + (r - 1) * pitch), 0.3), (90, 0, 0)))
                    place.add("BoxCollider", **collider((across, 2.0, min(pitch, 0.6)), center=(0, 1.0, 0),
                                                        trigger=True))
        return model

    def redirect_zones(self):
        """A zone in the aisle in front of each exit, for the passengers who send the player
        elsewhere ("RedirectCollider" followed by the exit's name)."""
        group = Obj("RedirectColliders")
        exits = [(e["name"], e["side"]) for e in self.d["floorExits"] + self.d["overwingExits"]]
        for name, side in exits:
            z = self.exit_spec(name)["z"]
            x = self.nearest_aisle_x(-1 if side == "Left" else 1)
            zone = Obj(f"RedirectCollider{name}", (x, 1.0, z), layer="AudioZones")
            zone.add("BoxCollider", **collider((1.0, 2.0, 1.0), trigger=True)).add("RedirectCollider")
            zone.child(Obj("RPlaceholder", (0, -1.0, 0)))
            group.child(zone)
        return group

    def exit_spec(self, name):
        spec = self.l["exits"].get(name)
        if spec is None:
            self.fail(f"the layout places no exit {name}")
        return spec

    def crew_seats(self):
        group = Obj("CrewSeats")
        for e in self.d["floorExits"]:
            z = self.exit_spec(e["name"])["z"]
            sign = -1 if e["side"] == "Left" else 1
            towards_end = 0.8 if z > (self.front + self.rear) / 2 else -0.8
            group.child(Obj("CSeat" + e["name"], (sign * (self.half - 0.3), 0.0, z + towards_end), (0, 180, 0)))
        return group

    # --- zones

    def zone(self, name, kind, x_range, z_range, **fields):
        x0, x1 = x_range
        z0, z1 = z_range
        obj = Obj(name, ((x0 + x1) / 2, ZONE_HEIGHT / 2, (z0 + z1) / 2), scale=(x1 - x0, ZONE_HEIGHT, z1 - z0),
                  layer="AudioZones")
        obj.add("AudioSource", **sound(loop=True))
        obj.add(kind, **fields)
        obj.add("BoxCollider", isTrigger=True)
        return obj

    def crowd_zones(self):
        group = Obj("PassengerTriggeredAudioSources")
        aisles = group.child(Obj("Aisles"))
        half_aisle = self.l["aisleWidth"] / 2
        for z in self.l["aisleZones"]:
            if z["name"] not in AISLE_NAMES:
                self.fail(f"aisle zone {z['name']} is not an aisle name")
            if z["position"] == "FullWidth":
                xs = (-self.half, self.half)
            else:
                x = self.aisle_x(z["position"])
                xs = (x - half_aisle, x + half_aisle)
            aisles.child(self.zone(z["name"], "Aisle", xs, z["z"], aisleName=AISLE_NAMES.index(z["name"]),
                                   aislePosition=AISLE_POSITIONS[z["position"]]))
            self.zone_ranges[z["name"]] = tuple(z["z"])
        blocks = group.child(Obj("SeatBlocks"))
        per_zone = self.l["seatBlockZoneRows"]
        ordered = sorted(self.d["rows"], key=lambda r: -self.row_z[r["number"]])
        for side in SIDES:
            rows = [r for r in ordered if r["blocks"][side]]
            for i in range(0, len(rows), per_zone):
                chunk = rows[i:i + per_zone]
                xs = [x for r in chunk for x in self.block_extent(r, side)]
                zs = (self.row_z[chunk[-1]["number"]] - 0.4, self.row_z[chunk[0]["number"]] + 0.4)
                name = f"SeatBlock{side}{i // per_zone + 1:02d}"
                blocks.child(self.zone(name, "PassengerTriggeredAudioSource", (min(xs), max(xs)), zs))
        return group

    # --- ground

    def terrain(self):
        t = Obj("TerrainAttachedObjects", (0, self.ground, 0))
        ground = t.child(Obj("Ground"))
        ground.add("MeshRenderer", **box((400, 0.2, 400), "ground", center=(0, -0.1, 0)))
        ground.add("BoxCollider", **collider((400, 0.2, 400), center=(0, -0.1, 0)))
        # The ground people walk on after leaving: round the aircraft and its safe places.
        xs = [x for x, _ in self.l["safePlaces"]] + [-self.half, self.half]
        zs = [z for _, z in self.l["safePlaces"]] + [self.rear, self.front]
        t.child(walkable("WalkableGround", (min(xs) - 10, max(xs) + 10), self.ground, (min(zs) - 10, max(zs) + 10)))
        places = t.child(Obj("SafePlacesOnLand"))
        areas = t.child(Obj("SafeAreas"))
        for i, (x, z) in enumerate(self.l["safePlaces"], 1):
            places.child(Obj(f"SafePlace{i}", (x, 0, z), scale=(8, 1, 8))
                         .add("BoxCollider", enabled=False, isTrigger=True))
            areas.child(Obj(f"SafeArea{i}", (x, 1.0, z), scale=(12, 2, 12))
                        .add("BoxCollider", isTrigger=True).add("RedirectCollider"))
        unsafe = t.child(Obj("UnsafeAreas"))
        for name, (x, z, sx, sz) in self.l["unsafeAreas"].items():
            unsafe.child(Obj(name, (x, 1.0, z), scale=(sx, 2, sz)).add("BoxCollider", isTrigger=True)
                         .add("RedirectCollider"))
        return [t]

    # --- checks

    def run_checks(self):
        if "wing" in self.l:
            for sign in (-1, 1):
                jx, jz = sign * (self.half + 2.6), self.wing_slide_z()
                for name, (x, z, sx, sz) in self.l.get("unsafeAreas", {}).items():
                    gap = math.hypot(max(abs(jx - x) - sx / 2, 0.0), max(abs(jz - z) - sz / 2, 0.0))
                    if gap < JUMP_CLEARANCE:
                        self.fail(f"check: {name} comes within {gap:.2f} m of the wing's jump place at "
                                  f"x {jx:.2f}, z {jz:.2f}")
        for c in self.l.get("checks", []):
            if "object" in c:
                name = c["object"]
                if name not in self.placed:
                    self.fail(f"check: no object {name}")
                p = self.placed[name]
                for axis, index in (("x", 0), ("z", 2)):
                    if axis in c and not within(p[index], c[axis]):
                        self.fail(f"check: {name} stands at {axis} {p[index]:.3f}, outside {c[axis]}")
            else:
                name = c["zone"]
                if name not in self.zone_ranges:
                    self.fail(f"check: no aisle zone {name}")
                z0, z1 = self.zone_ranges[name]
                if not (within(z0, c["z"]) and within(z1, c["z"])):
                    self.fail(f"check: aisle zone {name} spans z {z0} .. {z1}, outside {c['z']}")


def within(v, bounds):
    lo, hi = bounds
    return (lo is None or v >= lo) and (hi is None or v <= hi)


# ---------------------------------------------------------------- output

def dump(value, indent=0):
    """JSON with one object per block and short lists and components on one line."""
    pad = " " * indent
    if isinstance(value, dict):
        short = len(json.dumps(value)) < (200 if "type" in value else 110)
        if short and ("type" in value or all(not isinstance(v, (dict, list)) or is_flat(v) for v in value.values())):
            return json.dumps(value, ensure_ascii=False)
        items = [f'{pad}  {json.dumps(k)}: {dump(v, indent + 2)}' for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if is_flat(value) and len(json.dumps(value)) < 110:
            return json.dumps(value)
        items = [pad + "  " + dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value, ensure_ascii=False)


def is_flat(v):
    return isinstance(v, list) and all(isinstance(x, (int, float, str)) for x in v)


def document(objects, include=None, note=None):
    doc = {}
    if note:
        doc["comment"] = note
    if include:
        doc["include"] = include
    doc["objects"] = [o.to_json() for o in objects]
    return dump(doc) + "\n"


def scene_objects(cabin, layout):
    manager = Obj("SimulationManager")
    manager.add(layout.get("manager", "SimulationManager"), **layout.get("managerFields", {}),
                oxygenMaskList=[Ref(m) for m in cabin.masks])
    for extra in layout.get("managerComponents", []):
        manager.add(extra)
    # Along the outer edges of the outermost aisles, the length of the cabin.
    edge = layout["aisleWidth"] / 2 + 0.05
    aisles = layout["aisles"].values()
    strips = [("StripLeft", (min(aisles) - edge, 0.01, (cabin.front + cabin.rear) / 2)),
              ("StripRight", (max(aisles) + edge, 0.01, (cabin.front + cabin.rear) / 2))]
    strip = strip_box((0.05, 0.02, cabin.front - cabin.rear), STRIP)
    return [manager, light_strips(layout["emergencyLights"], strips, strip)]


def outputs(model):
    layout = json.loads((LAYOUTS / f"{model}.json").read_text())
    try:
        return write_outputs(model, layout)
    except KeyError as e:
        raise LayoutError(f"{model}: the layout table or the definition lacks {e}") from None


def write_outputs(model, layout):
    cabin = Cabin(model, read_definition(DEFINITIONS / f"{model}.xml"), layout)
    note = f"Written by tools/cabin_scene.py from XML/AircraftDefinitions/{model} and tools/cabin_layouts/{model}.json."
    parts = [
        (SCENES / "Parts" / f"{model}Cabin.json", document(cabin.build(), note=note)),
        (SCENES / "Parts" / f"{model}Terrain.json", document(cabin.terrain(), note=note)),
    ]
    include = [f"Scenes/Parts/{model}Cabin"] + ([f"Scenes/Parts/{model}Terrain"] if layout.get("sceneTerrain", True) else [])
    include += layout.get("sceneIncludes", [])
    parts.append((SCENES / f"{model}.json", document(scene_objects(cabin, layout), include, note)))
    return parts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("models", nargs="*", help="aircraft models (default: every layout table)")
    parser.add_argument("--check", action="store_true", help="fail when the written files are out of date")
    args = parser.parse_args()
    models = args.models or sorted(p.stem for p in LAYOUTS.glob("*.json"))
    stale = []
    try:
        for model in models:
            for path, content in outputs(model):
                if args.check:
                    if not path.exists() or path.read_text() != content:
                        stale.append(path)
                else:
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text(content)
    except (LayoutError, OSError, ET.ParseError, ValueError) as e:
        print(f"cabin_scene: {e}", file=sys.stderr)
        return 1
    for path in stale:
        print(f"cabin_scene: {path.relative_to(ROOT)} is out of date; run tools/cabin_scene.py", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
