#!/usr/bin/env python3
"""Writes the generator editor's scene, where trainers compose generator scenarios.

    tools/generator_editor_scene.py [--check]

Nothing in the game loads this scene; it is opened with `cabindrill --scene GeneratorEditor`.
Its pages repeat the same few controls (toggles, sliders with their value text, input
fields), so they are written here; --check compares instead of writing and fails when
the committed file is out of date.
"""
import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from compact_json import dumps  # noqa: E402
from menu_scenes import (ASSETS, BUTTON, GOLD, PANEL, WHITE, button, image, label, obj, page,  # noqa: E402
                         rect, stretch, text)

UI = "GeneratorEditorCanvas"
FIELD = "#24486BFF"
PARTS = [("Head", "机头"), ("Tail", "机尾"), ("LeftWing", "左翼"), ("RightWing", "右翼"),
         ("LeftEngine", "左发动机"), ("RightEngine", "右发动机")]

def toggle(path, name, caption, x, y, w=260, on=False):
    return obj(name, [rect(x, y, w, 50), image(FIELD),
                      {"type": "Toggle", "isOn": on, "graphic": f"{path}/{name}/Checkmark"}],
               [obj("Checkmark", [rect(-w / 2 + 25, 0, 28, 28), image(GOLD, raycast=False)]),
                obj("Label", [rect(20, 0, w - 60, 50), text(caption, 20, "Left")])])

def field(path, name, x, y, w=420, h=50, value=""):
    return obj(name, [rect(x, y, w, h), image(FIELD), {"type": "InputField", "text": value,
                                                       "textComponent": f"{path}/{name}/Text"}],
               [obj("Text", [stretch(), text(value, 20, "Left")])])

def slider(name, x, y, w=300, lo=0, hi=100):
    return obj(name, [rect(x, y, w, 30), image("#3B5B7AFF"),
                      {"type": "Slider", "minValue": lo, "maxValue": hi, "value": 0}])

def value_panel(name, slider_name, caption, x, y):
    """A slider with its caption and the value text beside it."""
    return obj(name, [rect(x, y, 520, 50)], [
        label("Caption", caption, -170, 0, 180, 50, 20, "Left"),
        slider(slider_name, 60, 0, 260),
        label("ValueText", "0%", 230, 0, 80, 50, 20),
    ])

def nav(back, on=None, on_caption="下一步"):
    out = [button(f"To{back}", "返回", -460, -280, 200, 56)]
    if on: out.append(button(f"To{on}", on_caption, 460, -280, 200, 56))
    return out

def editor_page(name, heading, children):
    return page(name, [obj("Base", [rect(0, 0, 1240, 680), image(PANEL)],
                           [label("Heading", heading, 0, 300, 1000, 56, 34, color=GOLD)] + children)])

def danger_section(prefix, caption, x):
    path = f"{UI}/DangerPanel/Base/{prefix}Section"
    rows = [value_panel(f"{prefix}{r}Panel", f"{prefix}{r}Slider", c, 0, 90 - 55 * k) for k, (r, c) in enumerate(
        [("Range1Pre", "开始 起点"), ("Range2Pre", "开始 终点"), ("Range1Post", "最终 起点"), ("Range2Post", "最终 终点")])]
    return obj(f"{prefix}Section", [rect(x, -40, 580, 330)], [
        toggle(path, "FireToggle" if prefix == "F" else "SmokeToggle", caption, 0, 140, 300),
        *rows,
        label("TimeCaption", "蔓延时间（秒）", -150, -130, 200, 50, 20, "Left"),
        field(path, f"{prefix}TimeInputField", 120, -130, 240),
        obj(f"{prefix}CoverPanel", [rect(0, -20, 580, 270), image("#102A43CC")]),
    ])

def entry_template():
    return obj("ScenarioEntryPanelTemplate", [rect(0, 0, 1000, 96), image(FIELD), {"type": "Button"}], [
        label("NameText", "", -250, 16, 460, 40, 24, "Left"),
        label("DescriptionText", "", -250, -22, 460, 36, 18, "Left"),
    ], active=False)

def scene():
    base = lambda p: f"{UI}/{p}/Base"  # noqa: E731
    pages = [
        editor_page("NewOrLoadPanel", "生成器编辑器", [
            button("NewScenarioButton", "新建场景", 0, 60, 360, 70),
            button("ToLoadPanel", "载入场景", 0, -40, 360, 70)]),
        editor_page("LoadPanel", "载入场景", [
            obj("ScenariosView", [rect(0, 20, 1040, 440), image("#0B1E30FF"),
                                  {"type": "ScrollRect", "content": f"{base('LoadPanel')}/ScenariosView/ScenariosContent",
                                   "vertical": True}],
                [obj("ScenariosContent", [rect(0, 220, 1000, 0, pivot=(0.5, 1))])]),
            entry_template(),
            button("EditButton", "编辑", 0, -280, 200, 56),
            button("SimulateButton", "模拟", 460, -280, 200, 56, color="#27AE60FF"),
        ] + nav("NewOrLoadPanel")[:1]),
        editor_page("InitialDataPanel", "基本信息", [
            label("NameCaption", "名称", -380, 160, 200, 50, 22, "Left"),
            field(base("InitialDataPanel"), "NameInputField", 60, 160, 560),
            label("DescriptionCaption", "描述", -380, 80, 200, 50, 22, "Left"),
            field(base("InitialDataPanel"), "DescriptionInputField", 60, 60, 560, 110),
            label("PlaceCaption", "地点", -380, -60, 200, 50, 22, "Left"),
            obj("PlaceDropdown", [rect(60, -60, 560, 50), image(FIELD),
                                  {"type": "Dropdown", "captionText": f"{base('InitialDataPanel')}/PlaceDropdown/Label"}],
                [obj("Label", [stretch(), text("", 22, "Left")])]),
        ] + nav("NewOrLoadPanel", "DamagePanel")),
        editor_page("DamagePanel", "损坏的部件", [
            toggle(base("DamagePanel"), f"D{p}Toggle", c, -300 + 600 * (k % 2), 160 - 80 * (k // 2))
            for k, (p, c) in enumerate(PARTS)] + nav("InitialDataPanel", "DangerPanel")),
        editor_page("DangerPanel", "起火、烟与水", [
            *[toggle(base("DangerPanel"), f"F{p}Toggle", c + "起火", -500 + 200 * k, 220, 190)
              for k, (p, c) in enumerate(PARTS)],
            label("WaterCaption", "水位达到最高的时间（秒）", -330, 160, 360, 44, 20, "Left"),
            field(base("DangerPanel"), "WaterInputField", 80, 160, 240, 44),
            danger_section("F", "客舱起火", -300),
            danger_section("S", "客舱烟雾", 300),
        ] + nav("DamagePanel", "PassengersAndCrewPanel")),
        editor_page("PassengersAndCrewPanel", "乘客与机组", [
            obj(panel, [rect(0, 180 - 80 * k, 700, 60)], [
                label("Caption", caption, -230, 0, 240, 60, 22, "Left"),
                slider("Slider", 80, 0, 320),
                label("ValueText", "0%", 300, 0, 90, 60, 22)])
            for k, (panel, caption) in enumerate([
                ("UserSeatLengthPercentagePanel", "座位（机尾→机头）"), ("UserSeatWidthPercentagePanel", "座位（左→右）"),
                ("OccupiedSeatsPercentagePanel", "上座率"), ("TakeLuggagePercentagePanel", "带行李的乘客"),
                ("InjuredCrewPercentagePanel", "受伤的机组")])] + nav("DangerPanel", "SimulatePanel", "保存")),
        editor_page("SimulatePanel", "场景已保存", [
            label("MessageText", "", 0, 60, 1000, 120, 22),
            button("StartSimulationButton", "开始模拟", 0, -100, 320, 70, color="#27AE60FF"),
        ] + nav("PassengersAndCrewPanel")),
    ]
    gui = obj(UI, [{"type": "Canvas", "referenceHeight": 720}, stretch(),
                   {"type": "BrimlowUI", "createOrNewMenu": f"{UI}/NewOrLoadPanel",
                    "initialDataMenu": f"{UI}/InitialDataPanel"}], pages)
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 60}]}
    return {"comment": "The generator editor. Written by tools/generator_editor_scene.py.", "objects": [camera, gui]}

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when the written file is out of date")
    args = parser.parse_args()
    path = ASSETS / "Scenes/GeneratorEditor.json"
    data = (dumps(scene()) + "\n").encode()
    if args.check:
        if not path.exists() or path.read_bytes() != data:
            print("out of date (run tools/generator_editor_scene.py): Scenes/GeneratorEditor.json", file=sys.stderr)
            return 1
        return 0
    path.write_bytes(data)
    return 0

if __name__ == "__main__":
    sys.exit(main())
