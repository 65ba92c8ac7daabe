#!/usr/bin/env python3
"""Writes the character templates under assets/Prefabs/Characters: passengers of several
looks (female, male, child; high and low detail) and cabin crew. Every character has the
same rig ("Bip001 ..." bones down to "Bip001 Head", the head's "CameraPlaceHolder" and the
face's "MaskPlaceholder", legs from the pelvis and arms from the upper spine down to
"Bip001 R Hand"), a low-poly body whose pieces follow those bones (clothes, shoes, skin
and hair as separate parts where the looks choose among them), a capsule collider on the
"Person" layer, a kinematic rigid body, its animator and the poses of its states
(assets/Animation/Poses/Person, from tools/character_poses.py), a positional audio source, a navigation agent and a
navigation obstacle. --check fails when a template is out of date."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from compact_json import dumps  # noqa: E402
from character_poses import POSES  # noqa: E402

OUT = "assets/Prefabs/Characters"

# Bone heights above the parent bone, in metres, for an adult; children are 0.7 of it.
BONES = [("Bip001 Pelvis", 0.95), ("Bip001 Spine", 0.1), ("Bip001 Spine1", 0.15), ("Bip001 Spine2", 0.15),
         ("Bip001 Neck", 0.15)]
# The limbs: (bone, parent, offset from the parent) for the left side; the right mirrors x.
# A person faces +z with +x on its right.
LIMBS = [("Thigh", "Bip001 Pelvis", (-0.1, -0.05, 0)), ("Calf", "Thigh", (0, -0.42, 0)), ("Foot", "Calf", (0, -0.42, 0)),
         ("Clavicle", "Bip001 Spine2", (-0.06, 0.1, 0)), ("UpperArm", "Clavicle", (-0.14, 0, 0)),
         ("Forearm", "UpperArm", (0, -0.28, 0)), ("Hand", "Forearm", (0, -0.26, 0))]

# The low-poly body: pieces that follow one bone each (shape, centre and size in the
# bone's space, adult metres). Limbs hang down their bone's -y.
BODY = {
    "Bip001 Pelvis": ("Box", (0, -0.02, 0), (0.34, 0.2, 0.22)),
    "Bip001 Spine": ("Box", (0, 0.08, 0), (0.32, 0.16, 0.2)),
    "Bip001 Spine1": ("Box", (0, 0.075, 0), (0.34, 0.17, 0.21)),
    "Bip001 Spine2": ("Box", (0, 0.07, 0), (0.4, 0.18, 0.23)),
    "Bip001 Neck": ("Capsule", (0, 0.05, 0), (0.1, 0.14, 0.1)),
    "Bip001 Head": ("Sphere", (0, 0.1, 0.01), (0.21, 0.25, 0.23)),
    "Thigh": ("Capsule", (0, -0.21, 0), (0.16, 0.46, 0.16)),
    "Calf": ("Capsule", (0, -0.21, 0), (0.12, 0.44, 0.12)),
    "Foot": ("Box", (0, -0.03, 0.05), (0.1, 0.07, 0.25)),
    "UpperArm": ("Capsule", (0, -0.14, 0), (0.1, 0.3, 0.1)),
    "Forearm": ("Capsule", (0, -0.13, 0), (0.085, 0.28, 0.085)),
    "Hand": ("Box", (0, -0.07, 0), (0.06, 0.14, 0.09)),
    "Hair": ("Sphere", (0, 0.15, -0.01), (0.23, 0.16, 0.25)),
}
TOP = ["Bip001 Spine", "Bip001 Spine1", "Bip001 Spine2", "UpperArm", "Forearm"]
LEGS = ["Bip001 Pelvis", "Thigh", "Calf"]
FEET = ["Foot"]
SKIN = ["Bip001 Neck", "Bip001 Head", "Hand"]


POSES_OUT = "assets/Animation/Poses/Person.json"


def r3(values):
    return [round(v, 3) for v in values]


def sided(names):
    """Limb names on both sides, the rest as they are."""
    out = []
    for n in names:
        out += [f"Bip001 {side} {n}" for side in ("L", "R")] if not n.startswith("Bip001") else [n]
    return out


def body_mesh(name, pieces, scale, female):
    """A mesh of pieces; the bounds hold the body in any pose (seated, braced, arms up)."""
    out = []
    for bone in sided(pieces):
        key = bone if bone in BODY else bone.split(" ", 2)[2]
        key = "Hair" if name.startswith("Hair") else key
        shape, centre, size = BODY[key]
        width = 0.9 if female and key in ("Bip001 Spine2", "UpperArm") else 1.1 if female and key == "Bip001 Pelvis" else 1
        out.append({"bone": bone if not name.startswith("Hair") else "Bip001 Head", "primitive": shape,
                    "center": r3([c * scale for c in centre]), "size": r3([size[0] * width * scale, size[1] * scale,
                                                                          size[2] * scale])})
    return {"name": name, "center": [0, round(0.9 * scale, 3), 0], "size": r3([1.6 * scale, 2.0 * scale, 1.8 * scale]),
            "pieces": out}


def part(name, pieces, colour, scale, female):
    return {"name": name, "components": [{"type": "SkinnedMeshRenderer", "mesh": body_mesh(name, pieces, scale, female),
                                          "color": colour}]}


def rig(scale, extra_head=None):
    """The bone chain; the neck carries the head and the camera place of the player, the
    pelvis the legs and the upper spine the arms."""
    root = None
    parent = None
    bones = {}
    for name, height in BONES:
        bone = {"name": name, "position": [0, round(height * scale, 3), 0]}
        bones[name] = bone
        if parent is None:
            root = bone
        else:
            parent.setdefault("children", []).append(bone)
        parent = bone
    head = {"name": "Bip001 Head", "position": [0, round(0.1 * scale, 3), 0],
            "children": [{"name": "MaskPlaceholder", "position": [0, round(0.05 * scale, 3), round(0.12 * scale, 3)]}]}
    if extra_head:
        head["children"] += extra_head
    parent["children"] = [head, {"name": "CameraPlaceHolder", "position": [0, round(0.17 * scale, 3), 0.08]}]
    for side, sign in (("L", 1), ("R", -1)):
        for name, under, offset in LIMBS:
            bone = {"name": f"Bip001 {side} {name}", "position": r3([sign * offset[0] * scale, offset[1] * scale,
                                                                     offset[2] * scale])}
            bones[f"{side}{name}"] = bone
            holder = bones[under] if under.startswith("Bip001") else bones[f"{side}{under}"]
            holder.setdefault("children", []).append(bone)
    return root


# --- safety equipment carried by every character: the life vest (pouch and vest in the
# right hand during the gesture, then worn on the upper spine, blend shape 0 deflated at 100
# down to inflated at 0, drawn as the box growing from the flat vest to the inflated one), the hand's mask place and the hand luggage. The models are hidden
# until a behaviour shows them.

def find_bone(root, name):
    if root["name"] == name:
        return root
    for c in root.get("children", []):
        found = find_bone(c, name)
        if found:
            return found
    return None


def prop(name, primitive, center, size, colour, scale, blend_shapes=None):
    """A rigid model at its bone (the worn vest deforms by its blend shapes, not by bones)."""
    mesh = {"primitive": primitive, "center": r3([c * scale for c in center]), "size": r3([v * scale for v in size])}
    if blend_shapes:
        mesh["blendShapes"] = blend_shapes
        renderer = {"type": "SkinnedMeshRenderer", "mesh": dict(name=name, **mesh), "color": colour,
                    "blendShapeWeights": [100] * len(blend_shapes)}
    else:
        renderer = {"type": "MeshRenderer", "mesh": mesh, "color": colour}
    return {"name": name, "active": False, "components": [renderer]}


def hand_luggage():
    """The carried bag; its collider comes on in the copy that falls when it is dropped."""
    size = [0.4, 0.25, 0.2]
    return {"name": "LuggageHorizontal", "position": [0, -0.3, 0], "active": False, "components": [
        {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": size}, "color": "#303848"},
        {"type": "BoxCollider", "enabled": False, "size": size}]}


def add_equipment(root, scale):
    hand = find_bone(root, "Bip001 R Hand")
    hand.setdefault("children", []).extend([
        prop("LifeVest_Pouch", "Box", (0, -0.1, 0), (0.12, 0.16, 0.05), "#E8C000", scale),
        prop("LifeVest", "Box", (0, -0.15, 0), (0.3, 0.3, 0.04), "#F0C800", scale),
        {"name": "HandMaskPlaceholder", "position": r3([0, -0.12 * scale, 0.04 * scale])},
        hand_luggage(),
    ])
    # Worn, the vest's mesh is its inflated shape; blend shape 0 flattens it onto the chest.
    deflated = {"name": "Deflated", "center": r3([0, 0.05 * scale, 0]), "size": r3([v * scale for v in (0.42, 0.28, 0.25)])}
    spine = find_bone(root, "Bip001 Spine2")
    spine.setdefault("children", []).append(
        prop("LifeVest", "Box", (0, 0.06, 0.05), (0.46, 0.32, 0.36), "#F0C800", scale, [deflated]))
    return root


def person(name, controller, look, parts, scale, crew=False):
    height = round(1.75 * scale, 3)
    components = [
        {"type": "Animator", "controller": controller},
        {"type": "CapsuleCollider", "radius": 0.2, "height": height, "center": [0, round(height / 2, 3), 0]},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "freezeRotation": True},
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 15},
        # Off until a walking behaviour takes the person onto the navigation mesh.
        {"type": "NavMeshAgent", "enabled": False, "radius": 0.2, "height": height, "speed": 1.2,
         "stoppingDistance": 0.2},
        {"type": "BonePoser", "poses": POSES_OUT[len("assets/"):-len(".json")]},
        look,
    ]
    # Switched on while the person stands in the aisle without walking.
    components.append({"type": "NavMeshObstacle", "enabled": False, "radius": 0.2, "height": height})
    return {"name": name, "layer": "Person", "components": components, "children": [add_equipment(rig(scale), scale)] + parts}


def high_passenger(name, female, child, colours):
    s = 0.7 if child else 1.0
    up = lambda i, c: part(f"Top{i}", TOP, c, s, female)
    mid = lambda i, c: part(f"Legs{i}", LEGS, c, s, female)
    down = part("Shoes1", FEET, "#202020", s, female)
    head = part("HEAD_01", SKIN, "#E0B090", s, female)
    hair = [part(f"Hair{i}", ["Bip001 Head"], c, s, female) for i, c in enumerate(colours["hair"], 1)]
    parts = [up(1, colours["up"][0]), up(2, colours["up"][1]), mid(1, colours["mid"][0]), mid(2, colours["mid"][1]),
             down, head] + hair
    p = f"{name}/"
    look = {"type": "HighPassengerPersonalizationManager", "female": female, "child": child,
            "variants": [{"up": p + "Top1", "mid": p + "Legs1", "down": p + "Shoes1"},
                         {"up": p + "Top2", "mid": p + "Legs2", "down": p + "Shoes1"}],
            "head": [p + "HEAD_01"], "hair": [p + h["name"] for h in hair]}
    return person(name, "Animation/Passenger", look, parts, s)


def low_passenger(name, female, child, colour):
    s = 0.7 if child else 1.0
    body = part("Body", TOP + LEGS + FEET + SKIN, colour, s, female)
    look = {"type": "LowPassengerPersonalizationManager", "female": female, "child": child}
    return person(name, "Animation/Passenger", look, [body], s)


def crew(name, female, colour):
    body = part("Body", TOP + LEGS + FEET + SKIN, colour, 1.0, female)
    hair = part("Hair1", ["Bip001 Head"], "#3A2A1A", 1.0, female)
    look = {"type": "CrewPersonalizationManager", "female": female, "hair": [f"{name}/Hair1"]}
    return person(name, "Animation/Crew", look, [body, hair], 1.0, crew=True)


TEMPLATES = [
    high_passenger("PassengerFemaleHigh", True, False, {"up": ["#B03A48", "#3A6EA5"], "mid": ["#2E2E3A", "#6B5B45"],
                                                        "hair": ["#4A2F1B", "#C8A060"]}),
    high_passenger("PassengerMaleHigh", False, False, {"up": ["#4F7A3A", "#D0D0D0"], "mid": ["#1F2F4F", "#3F3F3F"],
                                                       "hair": ["#2A1E14"]}),
    high_passenger("PassengerChildHigh", False, True, {"up": ["#E0A020", "#40A0C0"], "mid": ["#305070", "#703040"],
                                                       "hair": ["#5A3A20"]}),
    low_passenger("PassengerFemaleLow", True, False, "#8A5A9A"),
    low_passenger("PassengerMaleLow", False, False, "#5A6A8A"),
    low_passenger("PassengerChildLow", True, True, "#C07040"),
    crew("CrewFemale", True, "#1F3B73"),
    crew("CrewMale", False, "#1F3B73"),
]

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when the written files are out of date")
    args = parser.parse_args()
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    stale = []
    note = "Written by tools/character_templates.py."
    outputs = [(os.path.join(root, OUT, t["name"] + ".json"), dumps({"comment": note, "objects": [t]}) + "\n")
               for t in TEMPLATES]
    outputs.append((os.path.join(root, POSES_OUT), dumps({"comment": note, "poses": POSES}) + "\n"))
    for path, content in outputs:
        if args.check:
            if not os.path.exists(path) or open(path).read() != content:
                stale.append(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(content)
    for path in stale:
        print(f"character_templates: {os.path.relpath(path, root)} is out of date; run tools/character_templates.py",
              file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
