#!/usr/bin/env python3
"""Writes the character templates under assets/Prefabs/Characters: passengers of several
looks (female, male, child; high and low detail) and cabin crew. Every character has the
same rig ("Bip001 ..." bones down to "Bip001 Head", the head's "CameraPlaceHolder" and the
face's "MaskPlaceholder"), a capsule collider on the "Person" layer, a kinematic rigid
body, its animator, a positional audio source, a navigation agent and a navigation obstacle. Run from the repository root."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from compact_json import dumps  # noqa: E402

OUT = "assets/Prefabs/Characters"

# Bone heights above the parent bone, in metres, for an adult; children are 0.7 of it.
BONES = [("Bip001 Pelvis", 0.95), ("Bip001 Spine", 0.1), ("Bip001 Spine1", 0.15), ("Bip001 Spine2", 0.15),
         ("Bip001 Neck", 0.15)]


def r3(values):
    return [round(v, 3) for v in values]


def box(size, center, colour, skinned=True):
    kind = "SkinnedMeshRenderer" if skinned else "MeshRenderer"
    return {"type": kind, "mesh": {"primitive": "Box", "size": r3(size), "center": r3(center)}, "color": colour}


def rig(scale, extra_head=None):
    """The bone chain; the neck carries the head and the camera place of the player."""
    root = None
    parent = None
    for name, height in BONES:
        bone = {"name": name, "position": [0, round(height * scale, 3), 0]}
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
    return root


def person(name, controller, look, parts, scale, crew=False):
    height = round(1.75 * scale, 3)
    components = [
        {"type": "Animator", "controller": controller},
        {"type": "CapsuleCollider", "radius": 0.2, "height": height, "center": [0, round(height / 2, 3), 0]},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False, "freezeRotation": True},
        {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "maxDistance": 15},
        # Off until a walking behaviour takes the person onto the navigation mesh.
        {"type": "NavMeshAgent", "enabled": False, "radius": 0.2, "height": height, "speed": 1.2},
        look,
    ]
    # Switched on while the person stands in the aisle without walking.
    components.append({"type": "NavMeshObstacle", "enabled": False, "radius": 0.2, "height": height})
    return {"name": name, "layer": "Person", "components": components, "children": [rig(scale)] + parts}


def high_passenger(name, female, child, colours):
    s = 0.7 if child else 1.0
    up = lambda i, c: {"name": f"Top{i}", "components": [box([0.42 * s, 0.5 * s, 0.26 * s], [0, 1.25 * s, 0], c)]}
    mid = lambda i, c: {"name": f"Legs{i}", "components": [box([0.36 * s, 0.85 * s, 0.22 * s], [0, 0.5 * s, 0], c)]}
    down = {"name": "Shoes1", "components": [box([0.34 * s, 0.08 * s, 0.3 * s], [0, 0.04 * s, 0.03], "#202020")]}
    head = {"name": "HEAD_01", "components": [{"type": "SkinnedMeshRenderer",
                                               "mesh": {"primitive": "Sphere", "size": r3([0.24 * s] * 3),
                                                        "center": r3([0, 1.62 * s, 0])}, "color": "#E0B090"}]}
    hair = [{"name": f"Hair{i}", "components": [box([0.26 * s, 0.1 * s, 0.26 * s], [0, 1.74 * s, -0.01], c)]}
            for i, c in enumerate(colours["hair"], 1)]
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
    body = {"name": "Body", "components": [{"type": "SkinnedMeshRenderer",
                                            "mesh": {"primitive": "Capsule", "size": r3([0.45 * s, 1.75 * s, 0.3 * s]),
                                                     "center": r3([0, 0.875 * s, 0])}, "color": colour}]}
    look = {"type": "LowPassengerPersonalizationManager", "female": female, "child": child}
    return person(name, "Animation/Passenger", look, [body], s)


def crew(name, female, colour):
    body = {"name": "Body", "components": [{"type": "SkinnedMeshRenderer",
                                            "mesh": {"primitive": "Capsule", "size": [0.45, 1.75, 0.3],
                                                     "center": [0, 0.875, 0]}, "color": colour}]}
    hair = {"name": "Hair1", "components": [box([0.26, 0.1, 0.26], [0, 1.74, -0.01], "#3A2A1A")]}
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

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for t in TEMPLATES:
        doc = {"comment": "Written by tools/character_templates.py.", "objects": [t]}
        with open(os.path.join(OUT, t["name"] + ".json"), "w") as f:
            f.write(dumps(doc) + "\n")
