#!/usr/bin/env python3
"""Writes the drill's stand-in pictures and its test level: the action-button and fatal-error
icons under assets/GUI/BehaviorSprites (64x64 pictures: a coloured tile with a white
symbol), the blood picture, and the scene assets/Scenes/DrillTestLevel.json (the
interface every scripted level carries: the action bar, the stick, the message panel over
the screen fade). Deterministic; --check compares the files instead of writing them. Run
from the repository root."""
import json
import math
import os
import struct
import sys
import zlib

SIZE = 64
ICON_DIR = "assets/GUI/BehaviorSprites"

# Each icon: tile colour and the white strokes of its symbol, in a 0..1 square (y down).
# Strokes: ("rect", x0, y0, x1, y1), ("disc", cx, cy, r), ("line", x0, y0, x1, y1, width),
# ("ring", cx, cy, r, width).
CROSS = [("line", 0.18, 0.18, 0.82, 0.82, 0.08), ("line", 0.82, 0.18, 0.18, 0.82, 0.08)]
PERSON = [("disc", 0.5, 0.2, 0.1), ("rect", 0.42, 0.32, 0.58, 0.62)]
SEAT = [("rect", 0.28, 0.2, 0.38, 0.75), ("rect", 0.28, 0.62, 0.72, 0.72), ("rect", 0.62, 0.72, 0.7, 0.85)]
BAG = [("rect", 0.25, 0.38, 0.75, 0.78), ("ring", 0.5, 0.38, 0.12, 0.05)]
VEST = [("rect", 0.3, 0.3, 0.45, 0.8), ("rect", 0.55, 0.3, 0.7, 0.8), ("rect", 0.45, 0.55, 0.55, 0.62)]
DOOR = [("rect", 0.3, 0.15, 0.7, 0.85), ("disc", 0.62, 0.52, 0.04)]
ICONS = {
    "SeatBeltFasten": ((40, 110, 190), SEAT + [("line", 0.2, 0.55, 0.8, 0.55, 0.06)]),
    "SeatBeltUnfasten": ((120, 120, 140), SEAT + [("line", 0.2, 0.55, 0.45, 0.45, 0.06)]),
    "SeatBrace": ((200, 120, 20), [("disc", 0.38, 0.42, 0.1), ("line", 0.4, 0.5, 0.7, 0.75, 0.1)] + SEAT[1:2]),
    "SitDown": ((40, 150, 90), SEAT + [("disc", 0.5, 0.4, 0.09)]),
    "StandUp": ((40, 150, 90), PERSON + [("line", 0.44, 0.62, 0.4, 0.85, 0.06), ("line", 0.56, 0.62, 0.6, 0.85, 0.06)]),
    "SeatOnRaft": ((230, 120, 0), [("rect", 0.15, 0.6, 0.85, 0.75), ("disc", 0.5, 0.42, 0.1)]),
    "LifeVest": ((230, 170, 0), VEST),
    "NoLifeVest": ((180, 40, 40), VEST + CROSS),
    "OxygenMask": ((30, 160, 200), [("ring", 0.5, 0.55, 0.2, 0.07), ("line", 0.5, 0.35, 0.5, 0.12, 0.04)]),
    "Luggage": ((110, 80, 50), BAG),
    "NoLuggage": ((180, 40, 40), BAG + CROSS),
    "Exit": ((30, 150, 60), DOOR),
    "GoExit": ((30, 150, 60), DOOR + [("line", 0.1, 0.5, 0.28, 0.5, 0.06)]),
    "NoExit": ((180, 40, 40), DOOR + CROSS),
    "Jump": ((230, 120, 0), [("disc", 0.5, 0.22, 0.09), ("line", 0.2, 0.85, 0.8, 0.4, 0.07)]),
    "Slide": ((230, 120, 0), [("line", 0.15, 0.3, 0.85, 0.8, 0.1), ("disc", 0.25, 0.2, 0.08)]),
    "Rise": ((90, 90, 160), PERSON + [("line", 0.5, 0.95, 0.5, 0.7, 0.06)]),
    "BendDown": ((90, 90, 160), [("disc", 0.35, 0.55, 0.1), ("line", 0.42, 0.6, 0.8, 0.55, 0.1)]),
    "Warning": ((210, 170, 0), [("rect", 0.45, 0.18, 0.55, 0.62), ("disc", 0.5, 0.78, 0.06)]),
    "MGGoldMedal": ((200, 150, 20), [("line", 0.35, 0.1, 0.47, 0.45, 0.08), ("line", 0.65, 0.1, 0.53, 0.45, 0.08),
                                     ("ring", 0.5, 0.65, 0.2, 0.07), ("disc", 0.5, 0.65, 0.08)]),
}


def covered(strokes, x, y):
    for s in strokes:
        kind = s[0]
        if kind == "rect" and s[1] <= x <= s[3] and s[2] <= y <= s[4]:
            return True
        if kind == "disc" and (x - s[1]) ** 2 + (y - s[2]) ** 2 <= s[3] ** 2:
            return True
        if kind == "ring" and abs(math.hypot(x - s[1], y - s[2]) - s[3]) <= s[4] / 2:
            return True
        if kind == "line":
            x0, y0, x1, y1, w = s[1:]
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            if math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2:
                return True
    return False


def icon_pixel(colour, strokes, x, y):
    if min(x, y, 1 - x, 1 - y) < 0.04:
        return (0, 0, 0, 0)
    if covered(strokes, x, y):
        return (255, 255, 255, 255)
    return tuple(colour) + (255,)


def blood_pixel(x, y):
    # Dark red towards the edges, clear in the middle.
    d = min(1.0, math.hypot(x - 0.5, y - 0.5) / 0.7)
    return (140, 0, 0, int(255 * d ** 2))


def png(pixel):
    rows = bytearray()
    for py in range(SIZE):
        rows.append(0)
        for px in range(SIZE):
            rows += bytes(pixel((px + 0.5) / SIZE, (py + 0.5) / SIZE))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def stretch(name, components=(), children=(), **extra):
    o = {"name": name}
    o.update(extra)
    o["components"] = [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}] + list(components)
    if children:
        o["children"] = list(children)
    return o


def box(name, anchor, position, size, components=(), children=(), pivot=None):
    rect = {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": position, "sizeDelta": size}
    if pivot:
        rect["pivot"] = pivot
    o = {"name": name, "components": [rect] + list(components)}
    if children:
        o["children"] = list(children)
    return o


def text(value, size, colour="#FFFFFFFF", align="Center"):
    return {"type": "Text", "text": value, "fontSize": size, "color": colour, "alignment": align, "raycastTarget": False}


def button(k):
    # Button k sits at 175 (k - 1) in the bar, which grows to the right from its left edge.
    return box(f"BehaviorButton{k}", [0, 0.5], [175 * (k - 1), 0], [150, 150], [
        {"type": "Image", "color": "#1E2A38E6"}, {"type": "Button"}], [
        box("Image", [0.5, 0.5], [0, 18], [96, 96], [{"type": "Image", "raycastTarget": False}]),
        box("Text", [0.5, 0], [0, 22], [150, 36], [text("", 26)])], pivot=[0, 0.5])


def control_pictures():
    """The action buttons' pictures, as the player's controls are given them."""
    return {"fastenSeatBeltsTexture": "SeatBeltFasten", "unfastenSeatBeltsTexture": "SeatBeltUnfasten",
            "braceTexture": "SeatBrace", "sitDownTexture": "SitDown", "standUpTexture": "StandUp",
            "seatOnRaftTexture": "SeatOnRaft", "lifeVestTexture": "LifeVest", "oxygenMaskTexture": "OxygenMask",
            "luggageTexture": "Luggage", "noLuggageTexture": "NoLuggage", "exitTexture": "Exit",
            "jumpTexture": "Jump", "riseTexture": "Rise", "bendDownTexture": "BendDown"}


def pause_panel():
    """The pause menu of every level and the tutorial: the corner button and the menu it opens. Its
    captions are the menu's own for the same settings."""
    def widget(name, position, size, components=(), children=(), active=None):
        o = box(name, [0.5, 0.5], position, size, components, children)
        if active is not None:
            o["active"] = active
        return o

    # A left-aligned text starts at the top of its box: a box one line high centres it.
    LINE = 32

    def switch(name, x, y, sprite, caption):
        # The caption starts just right of the picture, as on the menu's settings pages.
        return widget(name, [x, y], [64, 64], [{"type": "Image", "sprite": sprite}, {"type": "Button"}],
                      [widget("Caption", [190, 0], [280, LINE], [text(caption, 28, align="Left")])])

    def row(name, y, height, children):
        return widget(name, [0, y], [800, height], children=children)

    plate = {"type": "Image", "color": "#1E2A38E6"}
    return stretch("PausePanel", [{"type": "PausePanel"}], children=[
        box("PauseButton", [1, 1], [-70, -70], [90, 90], [{"type": "Image", "color": "#1E2A38C0"}, {"type": "Button"}],
            [box("Text", [0.5, 0.5], [0, 0], [90, 90], [text("II", 40)])]),
        widget("PauseMenu", [0, 0], [900, 620], [plate], active=False, children=[
            widget("Resume", [0, 220], [420, 80], [{"type": "Image", "color": "#2F7A4AFF"}, {"type": "Button"}],
                   [box("Text", [0.5, 0.5], [0, 0], [420, 80], [text("继续", 34)])]),
            row("Controls", 60, 160, [
                widget("SensitivityLabel", [-280, 40], [200, LINE], [text("视角灵敏度", 28, align="Left")]),
                widget("Slider", [20, 40], [360, 40], [{"type": "Image", "color": "#FFFFFF40"},
                                                     {"type": "Slider", "minValue": 0, "maxValue": 100,
                                                      "wholeNumbers": True, "value": 50}]),
                widget("Perc", [290, 40], [140, 40], [text("50%", 28)]),
                switch("Toggle_X", -330, -40, "Toggle_Deactive", "反转水平视角"),
                switch("Toggle_Y", 70, -40, "Toggle_Deactive", "反转垂直视角")]),
            row("Subtitles", -90, 90, [
                switch("Toggle_Enabled", -330, 0, "Radio_Deactive", "显示字幕"),
                switch("Toggle_Disabled", 70, 0, "Radio_Deactive", "不显示字幕")]),
            widget("Exit", [0, -230], [420, 80], [{"type": "Image", "color": "#8A2F2FFF"}, {"type": "Button"}],
                   [box("Text", [0.5, 0.5], [0, 0], [420, 80], [text("退出", 34)])]),
        ]),
    ])


def level_canvas():
    """The interface every scripted level carries: the action bar, the stick, the subtitle line, the
    screen fade, the blood picture, the message panel over it and the pause menu on top."""
    return {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        box("BehaviorPanel", [0.5, 0], [0, 110], [1550, 150], children=[
            box("PanelWithBehaviorButtons", [0.5, 0.5], [0, 0], [0, 150], children=[button(k) for k in range(1, 10)])]),
        box("MoveStickArea", [0, 0], [180, 180], [360, 360],
            [{"type": "Image", "color": "#FFFFFF20", "raycastTarget": False}, {"type": "MobileUIEnabler"}]),
        box("MoveStick", [0, 0], [180, 180], [120, 120],
            [{"type": "Image", "color": "#FFFFFF60", "raycastTarget": False}, {"type": "MobileUIEnabler"}]),
        box("SubtitleText", [0.5, 1], [0, -60], [1400, 60], [text("", 30)]),
        stretch("FadePanel", [{"type": "Image", "color": "#000000FF"}]),
        stretch("BloodPanel", [{"type": "Image", "sprite": "GUI/BloodPanel", "color": "#FFFFFF00", "raycastTarget": False}]),
        # The manager lifts the panel's lower edge 100 units off its anchor.
        {"name": "MessageTextPanel", "components": [
            {"type": "RectTransform", "anchorMin": [0.1, 0.1], "anchorMax": [0.9, 0.9], "sizeDelta": [0, 0]},
            {"type": "Image", "sprite": "GUI/MessagePanel", "color": "#FFFFFF00", "raycastTarget": False}], "children": [
            box("Image", [0.5, 1], [0, -100], [128, 128], [{"type": "Image", "color": "#FFFFFF00", "raycastTarget": False}]),
            {"name": "GameOverText", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-120, -260],
                 "anchoredPosition": [0, -60]}, text("", 40, "#FFFFFF00")]},
            box("TouchToContinue", [0.5, 0], [0, 40], [400, 50], [text("触摸屏幕继续", 28, "#FFFFFF00")])]},
        # Over everything else: the back key opens it also over a death's message and a dark screen.
        pause_panel(),
    ]}


def test_level_scene():
    passenger_models = [f"Characters/PassengerTemplates/Passenger{k}{q}" for q in ("High", "Low")
                        for k in ("Female", "Male", "Child")]
    masks = [f"PlaneAndPlaceholders/OxygenMasks/OxygenMask ({c}{r:02d})" for r in (7, 8) for c in "ABCDEF"]
    pictures = control_pictures()
    canvas = level_canvas()
    return {
        "comment": "Written by tools/drill_assets.py. The drill's own test level: rows 7 and 8 of an A320 played by "
                   "XML/Scenarios/DrillTestLevel under the script DrillTestLevel, with the interface of a scripted level.",
        "include": ["Scenes/Parts/CharacterTemplates", "Scenes/Parts/AirbusA320Terrain", "Scenes/Parts/A320TwoRows"],
        "objects": [
            {"name": "Managers", "components": [
                {"type": "DrillTestLevel", "scenarioName": "DrillTestLevel", "passengerModels": passenger_models,
                 "passengerModelExpectedFrequencies": [20, 20, 10, 20, 20, 10],
                 "crewModels": ["Characters/CrewTemplates/CrewFemale", "Characters/CrewTemplates/CrewMale"],
                 "noAnimDistance": 10, "userCamera": "MaleUser/UserCameraParent/UserCamera", "oxygenMaskList": masks,
                 "gameOverManager": "ErrorManager"},
                {"type": "BehaviorManager"}]},
            {"name": "ErrorManager", "components": [{"type": "DunmereErrorManager"}]},
            {"name": "Logger", "components": [{"type": "DunmereLogger"}]},
            {"name": "ScreenFade", "components": [{"type": "FadeInOut"}, {"type": "SubtitleManager"}]},
            {"name": "CameraShake", "components": [{"type": "ShakeCamera"}]},
            {"name": "MaleUser", "template": "Prefabs/Characters/MaleUser",
             "components": [dict({"type": "DunmereUserControlsNew", "enabled": False}, **pictures)]},
            {"name": "2DSoundEvent", "components": [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0}]},
            {"name": "CabinPA", "position": [0, 2, 8],
             "components": [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0}, {"type": "QuorvinAudioSource"}]},
            {"name": "LuggageOnShelf", "position": [-1.2, 1.75, 5.4]},
            {"name": "AisleRespawnPlace", "position": [0, 0, 6.4]},
            canvas,
        ],
    }


def outputs():
    for name, (colour, strokes) in ICONS.items():
        yield os.path.join(ICON_DIR, name + ".png"), png(lambda x, y, c=colour, s=strokes: icon_pixel(c, s, x, y))
    yield "assets/GUI/BloodPanel.png", png(blood_pixel)
    yield "assets/GUI/MessagePanel.png", png(lambda x, y: (24, 32, 44, 235))
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from compact_json import dumps
    yield "assets/Scenes/DrillTestLevel.json", (dumps(test_level_scene()) + "\n").encode()


def write_or_check(files, tool):
    """Writes (path, bytes) pairs, or with --check lists the stale ones; the exit status."""
    check = "--check" in sys.argv[1:]
    stale = []
    for path, data in files:
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print(f"out of date (run {tool}): " + ", ".join(stale))
        return 1
    return 0


def main():
    return write_or_check(outputs(), "tools/drill_assets.py")


if __name__ == "__main__":
    sys.exit(main())
