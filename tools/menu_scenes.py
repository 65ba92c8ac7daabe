#!/usr/bin/env python3
"""Writes the scenes around the levels and their interface pictures.

    tools/menu_scenes.py [--check]

The start-up scene, the menu (its pages, the nine level cards and their dots), the level
editor the menu's level 8 opens, and the
plain pictures the pages use beside the toggles of tools/gui_pictures.py (lock, maps, medals) are generated here so that
the repeated parts stay alike and readable; --check compares instead of writing and
fails when a committed file is out of date.
"""
import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from compact_json import dumps  # noqa: E402
from gui_pictures import png as png_rgba  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"

# ---------------------------------------------------------------- widgets

def rect(x=0, y=0, w=100, h=100, anchor=(0.5, 0.5), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot), "anchoredPosition": [x, y], "sizeDelta": [w, h]}

def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}

def image(color=None, sprite=None, raycast=True):
    c = {"type": "Image"}
    if color: c["color"] = color
    if sprite: c["sprite"] = sprite
    if not raycast: c["raycastTarget"] = False
    return c

def text(s, size=24, align="Center", color=None):
    return {"type": "Text", "text": s, "fontSize": size, "alignment": align, "raycastTarget": False,
            "color": color or WHITE}

def obj(name, comps, children=None, active=None):
    o = {"name": name, "components": comps}
    if active is not None: o["active"] = active
    if children: o["children"] = children
    return o

def label(name, s, x, y, w, h, size=24, align="Center", color=None, active=None):
    return obj(name, [rect(x, y, w, h), text(s, size, align, color)], active=active)

PANEL = "#102A43E6"
BUTTON = "#1F6FB2FF"
WHITE = "#FFFFFFFF"
GOLD = "#F5C542FF"

def button(name, s, x, y, w=300, h=64, color=BUTTON, size=26, active=None):
    return obj(name, [rect(x, y, w, h), image(color), {"type": "Button"}],
               [obj("Text", [stretch(), text(s, size)])], active=active)

def page(name, children, group=True):
    comps = [stretch()]
    if group: comps.append({"type": "CanvasGroup"})
    comps.append({"type": "MobileMenu"})
    return obj(name, comps, children, active=False)

def panel(children, w=900, h=560, y=0):
    return obj("Base", [rect(0, y, w, h), image(PANEL)], children)

def back_button(y=-320):
    return button("BackButton", "返回", -500, y, 200, 56)

def switch(name, x, y, sprite, caption):
    """A picture that shows its state (toggle or radio) and a caption beside it."""
    # A left-aligned text starts at the top of its box: a box one line high centres it.
    return obj(name, [rect(x, y, 64, 64), image(sprite=sprite), {"type": "Button"}],
               [obj("Caption", [rect(200, 0, 300, 30), text(caption, 24, "Left")])])

# ---------------------------------------------------------------- the menu's pages

def main_page():
    return page("Main", [
        label("Title", "机舱逃生演练", 0, 240, 900, 90, 64, color=GOLD),
        label("Subtitle", "学会在客舱紧急情况下保护自己", 0, 170, 900, 50, 28),
        button("ToLevels", "开始", 0, 60, 360, 80, size=34),
        button("ToSettings", "设置", 0, -40, 360, 70),
        button("KnowledgeTestButton", "安全知识测试", 0, -130, 360, 70),
        news_button(-260),
        obj("GameServiceButtons", [rect(460, -290, 320, 70), {"type": "GameServiceButton", "androidIcon": "GUI/GameService"}], [
            obj("ButtonImage", [rect(-130, 0, 48, 48), image(raycast=False)]),
            obj("Active", [stretch()], [button("LeaderboardButton", "排行榜", 0, 18, 180, 32, size=18),
                                        button("AchievementsButton", "成就", 0, -18, 180, 32, size=18)]),
            obj("Deactive", [stretch()], [button("SignInButton", "登录游戏服务", 20, 0, 220, 56, size=20)]),
        ]),
    ])

def news_button(y):
    return button("NewsButton", "GREAT NEWS FROM CORVANE!", 0, y, 420, 60, color="#C0392BFF", size=22, active=False)

def ads_panel():
    return page("AdsPanel", [panel([
        obj("AdsImage", [rect(0, 40, 800, 400), image(raycast=False)]),
        button("StoreButton", "去看看", 160, -220, 260, 60, color="#27AE60FF"),
        button("AdsBackButton", "返回", -160, -220, 260, 60),
    ])])

# What the cards say under their titles until a best result exists.
CARD_TEXTS = [
    ("登机教程", "A320：登机、放好行李、系好安全带", ""),
    ("第一关", "波音 777", "跑道超限和火灾"),
    ("第二关", "客机 A320", "紧急水上降落"),
    ("第三关", "波音 777", "跑道侵入后的地面碰撞"),
    ("第四关", "客机 A320", "快速减压后迫降"),
    ("第五关", "巴西航空 145", "起飞被拒绝"),
    ("第六关", "巴西航空 145", "进近时机舱内烟雾"),
    ("随机任务", "客机 A320", "自动生成新的疏散任务"),
    ("关卡编辑器", "设计你自己的紧急情况", ""),
]

def card(k):
    title, d1, d2 = CARD_TEXTS[k]
    unlocked = obj("Unlocked", [stretch()], [
        label("Label_Description1", d1, 0, -10, 280, 60, 22),
        label("Label_Description2", d2, 0, -70, 280, 60, 20),
        label("Label_BestScore", "最佳成绩", 0, 0, 280, 36, 22),
        label("Label_Trophy", "奖章", -70, -60, 120, 30, 20),
        obj("Badge", [rect(-70, -110, 72, 72), image(raycast=False)]),
        label("Label_Score", "0m 00s", 60, -110, 160, 40, 26, color=GOLD),
    ])
    locked = obj("Locked", [stretch()], [
        obj("LockImage", [rect(0, -40, 96, 96), image(sprite="GUI/Lock", raycast=False)]),
        label("LockText", "完成上一关后解锁", 0, -130, 280, 40, 20),
    ])
    unavailable = label("Unavailable", "暂未开放", 0, -200, 280, 36, 20, color="#FF8A65FF")
    base = obj("Base", [rect(0, 0, 300, 440), image("#1B3A5CF2"), {"type": "DMTouchPanel", "myLevel": k}], [
        label("Title", title, 0, 170, 280, 50, 30, color=GOLD), unlocked, locked, unavailable])
    return obj(f"Level_0{k}", [rect(340 * k, 0, 300, 440, anchor=(0.5, 0.5))], [base])

def levels_page():
    strip = obj("LevelPanel", [rect(0, 10, 340, 440)], [card(k) for k in range(9)])
    points = obj("PointsPanel", [rect(0, -270, 9 * 40, 30)],
                 [obj(f"Point{k}", [rect(-160 + 40 * k, 0, 22, 22), image(sprite="Radio_Deactive", raycast=False)])
                  for k in range(9)])
    return page("Levels", [label("Heading", "选择关卡", 0, 300, 600, 60, 40, color=GOLD), strip, points,
                           back_button(), news_button(-320)])

def settings_page():
    return page("Settings", [panel([
        label("Heading", "设置", 0, 220, 600, 60, 40, color=GOLD),
        button("ToControls", "操控", 0, 120),
        button("ToGraphics", "画质", 0, 40),
        button("ToAudio", "字幕", 0, -40),
        button("ToAbout", "关于", 0, -120),
        button("ToTerms", "条款", 0, -200),
    ]), back_button()])

def controls_page():
    return page("Controls", [panel([
        label("Heading", "操控", 0, 220, 600, 60, 40, color=GOLD),
        label("SensitivityLabel", "视角灵敏度", -200, 110, 300, 32, 26, "Left"),
        obj("Slider", [rect(60, 110, 360, 40), image("#FFFFFF40"),
                       {"type": "Slider", "minValue": 0, "maxValue": 100, "wholeNumbers": True, "value": 50}]),
        label("Perc", "50%", 320, 110, 120, 50, 26),
        switch("Toggle_X", -200, 0, "Toggle_Deactive", "反转水平视角"),
        switch("Toggle_Y", -200, -100, "Toggle_Deactive", "反转垂直视角"),
    ]), back_button()])

def graphics_page():
    return page("Graphics", [panel([
        label("Heading", "画质", 0, 220, 600, 60, 40, color=GOLD),
        switch("Toggle_High", -200, 60, "Radio_Deactive", "高画质"),
        switch("Toggle_Low", -200, -40, "Radio_Deactive", "低画质（更流畅）"),
    ]), back_button()])

def audio_page():
    return page("Audio", [panel([
        label("Heading", "字幕", 0, 220, 600, 60, 40, color=GOLD),
        switch("Toggle_Enabled", -200, 60, "Radio_Deactive", "显示字幕"),
        switch("Toggle_Disabled", -200, -40, "Radio_Deactive", "不显示字幕"),
    ]), back_button()])

def about_page():
    return page("About", [panel([
        label("Heading", "关于", 0, 220, 600, 60, 40, color=GOLD),
        label("AboutText", "机舱逃生演练是一款模拟客机紧急情况的安全训练游戏。"
              "系好安全带、采取防冲击姿势、先戴好自己的氧气面罩、放弃行李、"
              "只在水上迫降时给救生衣充气，并找到可用的出口。", 0, 60, 780, 200, 24, "Left"),
        button("SiteButton", "网站", -240, -150, 200, 56),
        button("MoreGamesButton", "更多游戏", 0, -150, 200, 56),
        button("YouTubeButton", "视频", 240, -150, 200, 56),
        button("FacebookButton", "Facebook", -120, -220, 200, 56),
        button("TwitterButton", "Twitter", 120, -220, 200, 56),
    ]), back_button()])

def quality_warning_page():
    return page("QualityWarning", [panel([
        label("Heading", "注意", 0, 200, 600, 60, 40, color=GOLD),
        label("WarningText", "如果游戏运行不流畅，请在设置中选择低画质。", 0, 40, 780, 120, 26),
        button("ToSettings", "确定", 0, -150),
    ]), back_button()])

def terms_page():
    return page("Terms", [panel([
        label("Heading", "使用条款", 0, 220, 600, 60, 40, color=GOLD),
        label("TermsText", "本游戏用于安全教育，不能代替机组人员的指示。游戏会匿名记录您的游戏过程，"
              "用于改进客舱安全研究；只有在您配置了研究服务器时才会上传。", 0, 40, 780, 220, 24, "Left"),
        button("AcceptTermsButton", "接受", 0, -190),
    ]), back_button()])

def loading_page():
    maps = [obj(f"MapImage{m}", [rect(-220, 0, 360, 240), image(sprite=f"GUI/Map{m}", raycast=False)])
            for m in ("320", "777", "145")]
    here = [obj(f"Here{k}", [rect(-340 + 40 * k, -140, 24, 24), image(GOLD, raycast=False)], active=False)
            for k in range(7)]
    return page("Loading", [
        label("PlaneText", "", 0, 280, 900, 60, 40, color=GOLD),
        panel(maps + here + [label("LevelDescriptionText", "", 200, 40, 420, 200, 28, "Left")], 900, 420, 10),
        label("LoadingText", "加载中...", 0, -270, 600, 50, 30),
        button("TouchToStartButton", "点击开始", 0, -270, 360, 70, color="#27AE60FF", size=30),
    ])

def menu_scene():
    gui = obj("GUI", [{"type": "Canvas", "referenceHeight": 720}, stretch(),
                      {"type": "MobileMenuManager", "mainMenu": "GUI/Main", "loadingMenu": "GUI/Loading",
                       "levelMenu": "GUI/Levels", "settingsMenu": "GUI/Settings",
                       "myMenuBackSceneManager": "Scene"},
                      {"type": "SelfAdsManager"}],
              [main_page(), levels_page(), settings_page(), controls_page(), graphics_page(), audio_page(),
               about_page(), quality_warning_page(), terms_page(), loading_page(), ads_panel(),
               obj("FadePanel", [stretch(), image("#000000FF")])])
    background = obj("Scene", [{"type": "MenuBackSceneManager"}], [
        {"name": "PlaneComplete", "position": [-7, -3.2, 12], "rotation": [0, -15, 0], "components": [
            {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [6, 0.8, 0.8]}, "color": "#E8ECF0FF"}],
         "children": [{"name": "Wings", "components": [
             {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [1.2, 0.12, 7]}, "color": "#C9D1D9FF"}]}]},
        {"name": "Sky", "position": [0, 0, 40], "components": [
            {"type": "MeshRenderer", "mesh": {"primitive": "Box", "size": [120, 70, 0.1]}, "color": "#4A90D9FF"}]},
    ])
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 60}]}
    return {"comment": "The menu. Written by tools/menu_scenes.py.",
            "objects": [camera, background, gui,
                        {"name": "FadeInOut", "components": [{"type": "FadeInOut"}]},
                        {"name": "ButtonSound", "components": [{"type": "AudioSource"}, {"type": "PlayEffect"}]}]}

def start_scene():
    return {"comment": "The first scene: sets up the record store and the settings, then opens the menu. "
                       "Written by tools/menu_scenes.py.",
            "objects": [{"name": "Starter", "components": [{"type": "DunmereStarterMobile"}]},
                        {"name": "SocialWrapper", "components": [{"type": "SocialWrapper"}]}]}

# ---------------------------------------------------------------- the level editor

EDITOR = "LevelEditorCanvas"
TOGGLE_BOX = "#24486BFF"

def choice(path, name, caption, x, y, w=240):
    """A toggle of the editor: a box whose gold mark shows it is on, and its caption."""
    return obj(name, [rect(x, y, w, 56), image(TOGGLE_BOX),
                      {"type": "Toggle", "isOn": False, "graphic": f"{path}/{name}/Checkmark"}],
               [obj("Checkmark", [rect(-w / 2 + 28, 0, 32, 32), image(GOLD, raycast=False)]),
                obj("Label", [rect(24, 0, w - 64, 28), text(caption, 22, "Left")])])

def editor_panel(name, heading, rows, last=False):
    """One step of the editor: its heading, its rows of toggles and the way on and back."""
    path = f"{EDITOR}/{name}/Base"
    toggles = []
    for r, (prefix, entries) in enumerate(rows):
        y = 150 - 90 * r
        w = 1100 / max(len(entries), 1)
        for k, (value, caption) in enumerate(entries):
            toggles.append(choice(path, f"{prefix}{value}Toggle", caption, -550 + w * (k + 0.5), y, int(w) - 16))
    buttons = [button("BackButton", "返回", -420, -250, 220, 60),
               button("StartSimulationButton", "开始模拟", 0, -250, 260, 60, color="#27AE60FF"),
               button("NextButton", "开始" if last else "下一步", 420, -250, 220, 60)]
    return page(name, [obj("Base", [rect(0, 0, 1200, 620), image(PANEL)],
                           [label("Heading", heading, 0, 250, 1000, 60, 36, color=GOLD)] + toggles + buttons)])

PLACES = [("AirportRunway", "跑道"), ("AirportOverrunArea", "跑道外冲区"), ("WildField", "野外"), ("River", "河流")]
PRESETS = [("FireAndSmokeFromHeadToTail", "火与烟：机头至机尾"), ("FireAndSmokeFromTailToHead", "火与烟：机尾至机头"),
           ("FireAndSmokeFromWingsToHeadAndTail", "火与烟：机翼向两端"), ("SmokeFromHeadToTail", "烟：机头至机尾"),
           ("SmokeFromTailToHead", "烟：机尾至机头"), ("None", "无")]

def level_editor_scene():
    panels = [
        editor_panel("LocationPanel", "地点", [("P", PLACES)]),
        editor_panel("ComponentPanel", "损坏与起火", [
            ("D", [("Head", "机头损坏"), ("Tail", "机尾损坏"), ("LeftWing", "左翼损坏"), ("RightWing", "右翼损坏")]),
            ("F", [("Head", "机头起火"), ("Tail", "机尾起火"), ("LeftEngine", "左发动机起火"),
                   ("RightEngine", "右发动机起火")])]),
        editor_panel("DangerPanel", "火与烟", [("S", PRESETS[:3]), ("S", PRESETS[3:])]),
        editor_panel("UserLocationPanel", "您的座位区域（从机头到机尾）", [("M", [(z, f"区域 {z + 1}") for z in range(6)])]),
        editor_panel("PassengersAndCrewPanel", "乘客、行李与机组", [
            ("O", [(0, "乘客 10%"), (1, "乘客 20%"), (2, "乘客 50%")]),
            ("L", [(0, "带行李 0%"), (1, "带行李 10%"), (2, "带行李 30%")]),
            ("C", [(0, "机组受伤 100%"), (1, "机组受伤 50%"), (2, "机组受伤 0%")])], last=True),
    ]
    loading = page("LoadingPanel", [
        label("LoadingText", "加载中...", 0, -270, 600, 50, 30),
        button("TouchToStartButton", "点击开始", 0, -270, 360, 70, color="#27AE60FF", size=30),
    ])
    gui = obj(EDITOR, [{"type": "Canvas", "referenceHeight": 720}, stretch(),
                       {"type": "LevelEditor", "locationMenu": f"{EDITOR}/LocationPanel",
                        "componentMenu": f"{EDITOR}/ComponentPanel", "dangerMenu": f"{EDITOR}/DangerPanel",
                        "userLocationMenu": f"{EDITOR}/UserLocationPanel",
                        "passengersMenu": f"{EDITOR}/PassengersAndCrewPanel", "loadingMenu": f"{EDITOR}/LoadingPanel"}],
              panels + [loading, obj("FadePanel", [stretch(), image("#000000FF", raycast=False)])])
    camera = {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, 0],
              "components": [{"type": "Camera", "fieldOfView": 60}]}
    return {"comment": "The level editor (level 8). Written by tools/menu_scenes.py.",
            "objects": [camera, gui, {"name": "FadeInOut", "components": [{"type": "FadeInOut"}]}]}

# ---------------------------------------------------------------- the knowledge test

# Question, then its options in letter order; the answer key of the test manager ticks
# the options marked with "*" (the mark is not shown).
QUESTIONS = [
    ("起飞前，以下哪些做法是正确的？（可多选）",
     ["安全演示时继续看手机", "*找到离你最近的出口，数清到那里要经过几排座位", "*阅读座椅口袋里的安全须知卡",
      "*坐下后系好安全带并调紧", "把大件行李放在脚边的过道上"]),
    ("什么时候应该系好安全带？",
     ["只在起飞和着陆时", "*坐在座位上时始终系好", "只在安全带指示灯亮起时", "只在遇到颠簸时"]),
    ("客舱释压、氧气面罩落下时，应该怎么做？",
     ["先帮身边的孩子戴上面罩", "等乘务员来了再戴", "用湿毛巾捂住口鼻", "*用力拉下面罩，先戴好自己的，再帮助他人",
      "离开座位去找乘务员"]),
    ("机组人员喊出“低头，弯腰，防冲击”时，你应该：",
     ["站起来取行李", "解开安全带准备逃离", "*身体前倾，头部贴紧前排椅背或膝盖，双脚平放在地板上",
      "靠在椅背上抬头看前方", "双手握住扶手", "抱住身边的人"]),
    ("撤离时，关于随身行李哪些说法正确？（可多选）",
     ["带上所有随身行李", "只带头顶行李架里的包", "*把所有行李留在飞机上", "*取行李会挡住过道，拖慢所有人的撤离",
      "先取行李再穿救生衣", "把行李扔到滑梯下面"]),
    ("水上迫降时，什么时候给救生衣充气？",
     ["飞机还在空中时", "一穿上就立即充气", "在座位上等待时", "走到过道上时", "*离开飞机、到了出口外面时",
      "永远不需要充气"]),
    ("客舱里出现浓烟时，正确的做法是？（可多选）",
     ["站直身体快速奔跑", "*尽量压低身体前进", "*用衣物捂住口鼻", "停下来寻找个人物品", "打开头顶的阅读灯"]),
    ("到达一个出口时，发现门外有火或水太高，应该：",
     ["照样打开这个出口", "在门口等火熄灭", "回到自己的座位", "打开舱门跳下去", "*不要打开，转向另一个可用的出口"]),
    ("从紧急滑梯撤离时，正确的做法是：",
     ["坐在滑梯顶端慢慢滑下", "穿着高跟鞋跳上滑梯", "抱着行李滑下", "*跳上滑梯，双臂交叉在胸前，滑到底后立即离开",
      "在滑梯顶端等其他人"]),
    ("在大多数可以生还的飞机事故中，最重要的是：",
     ["坐在飞机前部", "*迅速而正确地撤离", "带上自己的证件", "等救援人员进入客舱", "留在座位上不动"]),
    ("飞机停稳、撤离开始前，应该怎么做？（可多选）",
     ["马上站起来打开最近的门", "先给家人打电话", "*听从机组人员的指示", "*看清出口外是否有火或水",
      "收拾好个人物品"]),
    ("撤离到飞机外面以后，应该怎么做？（可多选）",
     ["*远离飞机，走到上风方向", "回飞机里取行李", "*听从救援人员的指挥，留在安全距离以外", "站到机翼下面躲避",
      "在滑梯底部停留"]),
]

# The key as the test manager holds it, and its option counts: the marks above must agree.
KEY = ["BCD", "B", "D", "C", "CD", "E", "BC", "E", "D", "B", "CD", "AC"]
OPTION_COUNTS = [5, 4, 5, 6, 6, 6, 5, 5, 5, 5, 5, 5]
for _q, (_text, _options) in enumerate(QUESTIONS):
    assert len(_options) == OPTION_COUNTS[_q], f"question {_q + 1} has {len(_options)} options"
    assert "".join("ABCDEF"[o] for o, t in enumerate(_options) if t.startswith("*")) == KEY[_q], f"question {_q + 1}"

def question_page(q):
    text_, options = QUESTIONS[q]
    rows = []
    for o, option in enumerate(options):
        rows.append(obj(f"Answer_{q * 10 + o}", [rect(-380, 120 - 62 * o, 52, 52), image(sprite="Toggle_Deactive"),
                                                  {"type": "Button"}],
                        [obj("Caption", [rect(420, 0, 740, 28), text(f"{'ABCDEF'[o]}  {option.lstrip('*')}", 22, "Left")])]))
    following = f"Question_{q + 2}" if q + 1 < len(QUESTIONS) else "Results"
    return page(f"Question_{q + 1}", [panel([
        label("Number", f"问题 {q + 1} / {len(QUESTIONS)}", 0, 240, 600, 40, 24, color=GOLD),
        label("QuestionText", text_, 0, 190, 840, 70, 26, "Left"),
        *rows,
        button(f"To{following}", "下一题" if q + 1 < len(QUESTIONS) else "完成", 320, -230, 200, 56),
    ], 1000, 560)], group=False)

def request_page(name, heading, body):
    return page(name, [panel([
        label("Heading", heading, 0, 200, 800, 60, 36, color=GOLD),
        label("RequestText", body, 0, 50, 780, 160, 26),
        button("ToQuestion_1", "开始测试", 0, -110),
        button("QuitButton", "以后再说", 0, -190),
    ])], group=False)

def test_scene():
    pages = [request_page("RequestFirst", "客舱安全知识测试",
                          "在开始演练之前，请回答12个关于客舱安全的问题。每题至少选择一个答案，有的题目有多个正确答案。"),
             request_page("RequestSecond", "再测一次",
                          "你已经完成了几次演练。请再回答一次这12个问题，看看你学到了什么。")]
    pages += [question_page(q) for q in range(len(QUESTIONS))]
    pages.append(page("Results", [panel([
        label("Heading", "测试结果", 0, 200, 600, 60, 36, color=GOLD),
        label("ResultText", "", 0, 60, 780, 80, 34),
        label("Advice", "记住：系好安全带，听从机组人员，放弃行李，低姿穿过烟雾，只在机外给救生衣充气。",
              0, -50, 780, 100, 22),
        button("QuitButton", "返回菜单", 0, -190),
    ])], group=False))
    block = label("BlockNext", "请至少选择一个答案", 0, -300, 600, 40, 24, color="#FF8A65FF")
    exit_panel = obj("Request_Exit", [rect(0, 0, 640, 300), image("#0B1B2CF8")], [
        label("ExitText", "要退出测试吗？已回答的问题会被提交。", 0, 70, 580, 90, 26),
        button("ResumeButton", "继续测试", -150, -80, 240, 60),
        button("QuitButton", "退出", 150, -80, 240, 60, color="#C0392BFF"),
    ])
    gui = obj("TestGUI", [{"type": "Canvas", "referenceHeight": 720}, stretch(), image("#163A5FFF", raycast=False)], pages + [block, exit_panel])
    manager = {"name": "TestManager", "components": [
        {"type": "DMKnowledgeTestManager", "requestFirst": "TestGUI/RequestFirst",
         "requestSecond": "TestGUI/RequestSecond"}]}
    return {"comment": "The safety knowledge test. Written by tools/menu_scenes.py.", "objects": [gui, manager]}

# ---------------------------------------------------------------- the debriefing

def column(name, left, right, align):
    return obj(name, [{"type": "RectTransform", "anchorMin": [left, 0], "anchorMax": [right, 1], "sizeDelta": [0, 0]},
                      text("", 22, align)])

def debriefing_scene():
    content = obj("Content", [rect(0, 0, 0, 200, anchor=(0, 1), pivot=(0, 1)) | {"anchorMax": [1, 1]}], [
        column("ErrorDescriptionText", 0, 0.72, "Left"),
        column("ErrorMultiplierText", 0.72, 0.86, "Right"),
        column("ErrorPenaltyText", 0.86, 1, "Right"),
    ])
    scroll_path = "Canvas/ErrorDebriefing/Base/Scroll"
    errors = obj("ErrorDebriefing", [stretch()], [panel([
        label("Heading", "你犯的错误", 0, 230, 700, 60, 38, color=GOLD),
        label("EvacuationTimeLabel", "撤离时间（秒）", -250, 160, 300, 40, 24, "Left"),
        label("EvacuationTime", "", -40, 160, 120, 40, 26, "Right"),
        label("PenaltyTimeLabel", "罚时（秒）", 130, 160, 200, 40, 24, "Left"),
        label("PenaltyTime", "", 330, 160, 100, 40, 26, "Right", color="#FF8A65FF"),
        obj("Scroll", [rect(0, -30, 820, 300), image("#00000040"),
                       {"type": "ScrollRect", "content": scroll_path + "/Viewport/Content",
                        "viewport": scroll_path + "/Viewport", "vertical": True}],
            [obj("Viewport", [stretch()], [content])]),
        button("ContinueButton", "继续", 300, -230, 220, 60),
    ], 900, 560)])
    score = obj("ScoreDebriefing", [stretch(), {"type": "Animator", "controller": "Animation/ScoreDebriefing"}], [panel([
        label("Heading", "你的成绩", 0, 230, 700, 60, 38, color=GOLD),
        obj("Trophy", [rect(-200, 40, 200, 200), image(raycast=False)]),
        label("TrophyLabelNone", "没有奖章：下次请遵守所有安全规则", -200, -90, 360, 60, 20),
        label("TimeScoreLabel", "时间得分（秒）", 160, 90, 320, 40, 26),
        label("TimeScore", "", 160, 30, 320, 80, 60, color=GOLD),
        button("ReplayButton", "再玩一次", -300, -230, 220, 60),
        button("StoreButton", "评分", -60, -230, 180, 60),
        button("FeedbackButton", "反馈", 150, -230, 180, 60),
        button("ContinueButton", "继续", 340, -230, 180, 60, color="#27AE60FF"),
    ], 900, 560)])
    canvas = obj("Canvas", [{"type": "Canvas", "referenceHeight": 720}, stretch(), image("#163A5FFF", raycast=False),
                            {"type": "DunmereDebriefingMobile", "scoreAnimator": "Canvas/ScoreDebriefing"},
                            {"type": "AudioSource"}],
                 [errors, score, obj("FadePanel", [stretch(), image("#000000FF")])])
    return {"comment": "The debriefing after a scripted level. Written by tools/menu_scenes.py.",
            "objects": [canvas, {"name": "FadeInOut", "components": [{"type": "FadeInOut"}]}]}

# ---------------------------------------------------------------- pictures

def png(width, height, pixel):
    """A PNG of RGBA pixels given by pixel(x, y) -> (r, g, b, a), y down."""
    return png_rgba(width, height, [v for y in range(height) for x in range(width) for v in pixel(x, y)])

def disc(size, ring, fill, ring_width=0.16, inner=None):
    c = (size - 1) / 2
    def px(x, y):
        r = ((x - c) ** 2 + (y - c) ** 2) ** 0.5 / c
        if r > 1: return (0, 0, 0, 0)
        if r > 1 - ring_width: return ring
        if inner is not None and r < inner[1]: return inner[0]
        return fill
    return png(size, size, px)

def lock(size):
    def px(x, y):
        if size * 0.2 <= x <= size * 0.8 and size * 0.45 <= y <= size * 0.9: return (200, 200, 200, 255)
        cx, cy, r = size / 2, size * 0.45, size * 0.22
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        if y < cy and r - 5 < d < r + 3: return (200, 200, 200, 255)
        return (0, 0, 0, 0)
    return png(size, size, px)

def map_picture(kind):
    w, h = 180, 120
    body = {"320": 0.62, "777": 0.8, "145": 0.48}[kind]
    def px(x, y):
        cx = w / 2
        if abs(y - h / 2) < 9 and abs(x - cx) < w * body / 2: return (230, 236, 240, 255)
        if abs(x - cx + 6) < 6 and abs(y - h / 2) < h * 0.42 * body + 8: return (200, 208, 216, 255)
        return (30, 60, 95, 255)
    return png(w, h, px)

WHITE_RGBA = (255, 255, 255, 255)
PICTURES = {
    "GUI/Lock.png": lock(96),
    "GUI/GameService.png": disc(64, WHITE_RGBA, (39, 174, 96, 255), inner=(WHITE_RGBA, 0.3)),
    "GUI/Map320.png": map_picture("320"),
    "GUI/Map777.png": map_picture("777"),
    "GUI/Map145.png": map_picture("145"),
    "Medals/NoneMedal.png": disc(96, (120, 120, 120, 255), (70, 70, 70, 255)),
    "Medals/BronzeMedal.png": disc(96, (255, 230, 200, 255), (176, 110, 60, 255)),
    "Medals/SilverMedal.png": disc(96, WHITE_RGBA, (180, 188, 196, 255)),
    "Medals/GoldMedal.png": disc(96, WHITE_RGBA, (245, 197, 66, 255)),
}

def outputs():
    files = {
        "Scenes/DM_Start.json": (dumps(start_scene()) + "\n").encode(),
        "Scenes/DM_Menu_Mobile.json": (dumps(menu_scene()) + "\n").encode(),
        "Scenes/DM_Test.json": (dumps(test_scene()) + "\n").encode(),
        "Scenes/DM_Debriefing_Mobile.json": (dumps(debriefing_scene()) + "\n").encode(),
        "Scenes/LevelEditor.json": (dumps(level_editor_scene()) + "\n").encode(),
    }
    files.update(PICTURES)
    return files

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true", help="fail when the written files are out of date")
    args = parser.parse_args()
    stale = []
    for rel, data in outputs().items():
        path = ASSETS / rel
        if args.check:
            if not path.exists() or path.read_bytes() != data: stale.append(rel)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_bytes(data)
    if stale:
        print("out of date (run tools/menu_scenes.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0

if __name__ == "__main__":
    sys.exit(main())
