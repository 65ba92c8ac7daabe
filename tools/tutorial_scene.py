#!/usr/bin/env python3
"""Writes the boarding tutorial, level 0: the scene assets/Scenes/DM00_Tutorial_A320.json
(the A320 cabin with a boarding bridge at door 1L, the flight assistant in the front
galley, row 19's placeholders, the player with the tutorial's controls, its titles,
hints, action bar and pause menu), the title panel's controller
assets/Animation/TutorialTitle.json and the hint pictures under assets/GUI/Tutorial.
Deterministic; --check compares the files instead of writing them. Run from the
repository root."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compact_json import dumps  # noqa: E402
from drill_assets import box, button, icon_pixel, pause_panel, png, stretch, text, write_or_check  # noqa: E402

SCENE = "assets/Scenes/DM00_Tutorial_A320.json"
TITLE_CONTROLLER = "assets/Animation/TutorialTitle.json"
HINT_DIR = "assets/GUI/Tutorial"

# Door 1L's sill is at x -1.85, z 10.95, the aisle runs along x 0 towards -z, row 19 is
# at z -2.73 with the window on +x (seat blocks and rows from the cabin tool).
DOOR_Z = 10.95
ROW_Z = -2.73

ARROW_RIGHT = [("line", 0.2, 0.5, 0.8, 0.5, 0.08), ("line", 0.8, 0.5, 0.62, 0.34, 0.08),
               ("line", 0.8, 0.5, 0.62, 0.66, 0.08)]
HINTS = {
    "Swipe": ((60, 90, 150), [("disc", 0.5, 0.7, 0.1)] + [("line", 0.2, 0.35, 0.8, 0.35, 0.06),
                                                            ("line", 0.2, 0.35, 0.32, 0.25, 0.06),
                                                            ("line", 0.8, 0.35, 0.68, 0.25, 0.06)]),
    "Touch": ((60, 90, 150), [("disc", 0.5, 0.45, 0.12), ("ring", 0.5, 0.45, 0.26, 0.05)]),
    "Move": ((60, 90, 150), [("ring", 0.5, 0.5, 0.3, 0.06), ("disc", 0.5, 0.5, 0.12),
                             ("line", 0.5, 0.32, 0.5, 0.1, 0.06)]),
    "Step": ((60, 90, 150), ARROW_RIGHT),
}

PICTURES = {"fastenSeatBeltsTexture": "SeatBeltFasten", "sitDownTexture": "SitDown", "standUpTexture": "StandUp",
            "luggageTexture": "Luggage"}


def title_controller():
    return {"parameters": [{"name": "IsIn", "type": "bool"}], "layers": [{"name": "Base", "entry": "Out", "states": [
        {"name": "Out", "length": 0.8, "loop": True, "transitions": [{"to": "In", "when": ["IsIn"], "duration": 0.1}]},
        {"name": "In", "length": 0.8, "loop": True, "transitions": [{"to": "Out", "when": ["!IsIn"], "duration": 0.1}]},
    ]}]}


def solid(name, position, size, colour, layer=None):
    o = {"name": name, "position": position, "components": [
        {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": size}, "color": colour},
        {"type": "BoxCollider", "size": size}]}
    if layer:
        o["layer"] = layer
    return o


def boarding_bridge():
    """The covered walkway from the terminal to door 1L: a floor and two walls."""
    length, x_mid = 8.0, -1.85 - 4.0
    return {"name": "BoardingBridge", "children": [
        solid("Floor", [x_mid, -0.05, DOOR_Z], [length, 0.1, 1.6], "#6A6E74"),
        solid("WallFront", [x_mid, 1.1, DOOR_Z + 0.85], [length, 2.2, 0.1], "#D8D8D0", "PlayerBlocker"),
        solid("WallBack", [x_mid, 1.1, DOOR_Z - 0.85], [length, 2.2, 0.1], "#D8D8D0", "PlayerBlocker"),
        solid("Terminal", [x_mid - length / 2 - 0.05, 1.1, DOOR_Z], [0.1, 2.2, 1.6], "#A0A4AA", "PlayerBlocker"),
    ]}


def ambience(name, position, clip):
    return {"name": name, "position": position, "components": [
        {"type": "AudioSource", "clip": clip, "playOnAwake": False, "loop": True, "spatialBlend": 1, "maxDistance": 20}]}


def canvas():
    hint = lambda name, x: box(name, [0.5, 0], [x, 330], [160, 160],
                               [{"type": "Image", "sprite": f"GUI/Tutorial/{name}", "raycastTarget": False}])
    return {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        box("TutorialTitlePanel", [0.5, 1], [0, -90], [1400, 110],
            [{"type": "Image", "color": "#1E2A38C8", "raycastTarget": False},
             {"type": "Animator", "controller": "Animation/TutorialTitle"}],
            [box("TutorialTitleText", [0.5, 0.5], [0, 0], [1360, 100], [text("", 44)])]),
        hint("Swipe", 0), hint("Touch", 0), hint("Move", -560), hint("Step", 0),
        box("BehaviorPanel", [0.5, 0], [0, 110], [1550, 150], children=[
            box("PanelWithBehaviorButtons", [0.5, 0.5], [0, 0], [0, 150], children=[button(k) for k in range(1, 10)])]),
        box("MoveStickArea", [0, 0], [180, 180], [360, 360],
            [{"type": "Image", "color": "#FFFFFF20", "raycastTarget": False}, {"type": "MobileUIEnabler"}]),
        box("MoveStick", [0, 0], [180, 180], [120, 120],
            [{"type": "Image", "color": "#FFFFFF60", "raycastTarget": False}, {"type": "MobileUIEnabler"}]),
        pause_panel(),
        stretch("FadePanel", [{"type": "Image", "color": "#000000FF", "raycastTarget": False}]),
    ]}


def tutorial_scene():
    controls = dict({"type": "BoardingTutorialUserControlsA320"}, **PICTURES)
    return {
        "comment": "Written by tools/tutorial_scene.py. Level 0: boarding an A320 through door 1L to seat F19, "
                   "driven by the player's BoardingTutorialUserControlsA320; no scenario plays.",
        "include": ["Scenes/Parts/AirbusA320Terrain", "Scenes/Parts/AirbusA320Cabin"],
        "objects": [
            {"name": "Logger", "components": [{"type": "DunmereLogger"}]},
            {"name": "ScreenFade", "components": [{"type": "FadeInOut"}, {"type": "SubtitleManager"}]},
            {"name": "MaleUser", "template": "Prefabs/Characters/MaleUser", "position": [-6.5, 0, DOOR_Z],
             "rotation": [0, 90, 0], "components": [controls]},
            # Stands in the front galley, facing the door she greets the passengers at.
            {"name": "Flight Assistant 1", "template": "Prefabs/Characters/CrewFemale", "position": [-0.45, 0, DOOR_Z - 0.7],
             "rotation": [0, -60, 0]},
            {"name": "SeatPlaceholderOnAisle", "position": [0, 0, ROW_Z]},
            # Faces the bin over D, E and F.
            {"name": "LuggagePlaceholderOnAisle", "position": [0.1, 0, ROW_Z], "rotation": [0, 90, 0]},
            {"name": "LuggageOnShelf", "position": [0.9, 1.8, ROW_Z], "components": [
                {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [0.2, 0.25, 0.4]}, "color": "#303848"}]},
            boarding_bridge(),
            ambience("InsidePlaneSoundFront", [0, 1.5, 8], "Sounds/Plane/Plane_Cruise"),
            ambience("InsidePlaneSoundMid", [0, 1.5, 0], "Sounds/Plane/Plane_Cruise"),
            ambience("TunnelSound", [-5, 1.5, DOOR_Z], "Sounds/Crowd/EvacuationChatteringDoorsAndAisles1"),
            ambience("TunnelSoundSlow", [-3, 1.5, DOOR_Z], "Sounds/Crowd/EvacuationChatteringSeats1"),
            canvas(),
        ],
    }


def outputs():
    for name, (colour, strokes) in HINTS.items():
        yield os.path.join(HINT_DIR, name + ".png"), png(lambda x, y, c=colour, s=strokes: icon_pixel(c, s, x, y))
    yield TITLE_CONTROLLER, (dumps(title_controller()) + "\n").encode()
    yield SCENE, (dumps(tutorial_scene()) + "\n").encode()


def main():
    return write_or_check(outputs(), "tools/tutorial_scene.py")


if __name__ == "__main__":
    sys.exit(main())
