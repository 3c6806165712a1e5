#!/usr/bin/env python3
"""Writes the two spa scenes, assets/scenes/SpaScene.json (the girl, with the fruit mask and
nose strip panel) and assets/scenes/MenSpaScene.json (the man). They share one layout, so
they are written from one description here; run it again after changing the layout:

    python3 tools/spa_scenes.py

Layout, in canvas reference pixels (1080 x 1920, origin at the centre, y up):
the face in the arch of the background, the tool tray at the bottom with two rows of six
tool slots in the order of the treatment, the progress slider between face and tray, the
checklist board over the face, Next and home buttons at the top with the coin counter
between them, the fade and the "well done" panel over everything.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from scenelib import bind, button, image, node, sparkles, write  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent

FACE_Y = 40           # face centre; the face pictures are 760 x 900
TRAY_Y = -770         # tray centre; the tray is 1080 x 380
SLOT_XS = [-450, -270, -90, 90, 270, 450]
SLOT_ROWS = [80, -95]  # row of steps 0..5, row of steps 6..11 (tray space)
SLOT_SCALE = 0.62     # tray pictures against the tool in hand

# Tool pictures and sizes.
TOOLS = {
    "cleanser": ("tool_cleanser", 150, 200),
    "shower": ("tool_shower", 170, 200),
    "tissue": ("tool_tissue", 170, 170),
    "scrub": ("tool_scrub", 150, 200),
    "mask": ("tool_mask", 150, 200),
    "shinner": ("tool_shinner", 150, 200),
}
# The layer of each stage on the face, and the treatment tool of the stage.
STAGES = [("Foam", "layer_foam", "Cleaner", "cleanser"),
          ("ScrubLayer", "layer_scrub", "Scrub", "scrub"),
          ("MaskLayer", "layer_mask", "Mask", "mask"),
          ("ShineLayer", "layer_shine", "Shinner", "shinner")]
# Water drops on the face (face space). Rows lie far enough apart that a tissue rubbed
# across one drop does not touch its neighbours.
DROPS = [(0, 170), (-150, 60), (150, 60), (-150, -80), (150, -80), (0, -220)]
NOSE = (0, -85)  # the nose (380, 535) of the face picture, in face space
BRUSH = 75       # brush radius of the erasable layers, picture pixels
REWARD = 80      # coins for the first finished visit (a multiple of 40 lands whole on the counter)

PULSE = "Pulse: 0.9 loop; scale 1 -> 1.14 -> 1 ease InOutSine"
BOARD_CLIPS = ["In: 0.45; scale 0.4 -> 1.06 -> 1 ease OutBack; alpha 0 -> 1",
               "Out: 0.35; scale 1 -> 0.5 ease InBack; alpha 1 -> 0; active 0.35 false"]
POP = "In: 0.5; scale 0.3 -> 1.08 -> 1 ease OutBack"
WIGGLE = "Wiggle: 0.45; rotation 0 -> 14 -> -12 -> 8 -> -5 -> 0 ease InOutSine"
# The first-time hand: from the first tool's slot up to the face and back, three times.
HAND_SHOW = ("Show: 1.8 loop; position 0,0 -> 0,0 -> 420,640 -> 420,640 ease InOutSine; "
             "alpha 0 -> 1 -> 1 -> 1 -> 0; scale 1 -> 0.86 -> 0.86 -> 1")


def anchor(x, y):
    """Keeps the node at this share of the screen's extra room (ScreenAnchor); listed first so
    the node is placed before any animator takes its rest pose."""
    return {"type": "ScreenAnchor", "anchor": [x, y]}


FILL = {"type": "ScreenAnchor", "fill": True}


def slider(name, y):
    """A progress slider: slider_back with its fill image as first child."""
    return node(name, (0, y), (620, 70), [image("slider_back")], [
        node("Fill", (0, 0), (600, 50), [image("slider_fill", fill_amount=0)])], active=False)


# ---- the face -------------------------------------------------------------------------------

def face(who, with_fruits):
    size = (760, 900)
    # The rinse after the cleanser washes the dirt off as it works (WashOff).
    wash = {"type": "WashOff", "Rinse": "/Canvas/Face/Foam", "RinseTool": "/Canvas/Tray/Slot01"}
    kids = [
        node("Base", (0, 0), size, [image(f"{who}_base")]),
        node("Dirt", (0, 0), size, [image(f"{who}_dirt"), wash], [
            node("Pimples", (0, 0), size, [image(f"{who}_pimples")])]),
    ]
    if with_fruits:
        kids.append(node("NoseDirt", NOSE, (140, 90), [image("nose_dirt")]))
    # The part of a layer a child sees and rubs: the treatment oval, below the turban or hair.
    visible = node("Visible", (0, -20), (424, 476))
    for layer, sprite, _, _ in STAGES:
        # What the face's outline and hair hide does not have to be rubbed; after a rest near
        # the end, sparkles show the spots left.
        hints = [node(f"Hint{i}", (0, 0), None, [sparkles(burst=10, size_start=46, speed_min=40, speed_max=120,
                                                          gravity=[0, 0], lifetime=0.8, radius=18)])
                 for i in range(3)]
        kids.append(node(layer, (0, 0), size, [
            {"type": "ScratchLayer", "sprite": sprite, "brush_radius": BRUSH, "covers": ["/Canvas/Face/Front"],
             "hint": [f"/Canvas/Face/{layer}/Hint{i}" for i in range(3)]},
            {"type": "ScratchMask", "mode": 1}], hints + [visible], active=False))
    kids.append(node("Front", (0, 0), size, [image(f"{who}_front")]))
    if with_fruits:
        for fruit in ["cucumber", "lemon", "orange", "strawberry"]:
            kids.append(node(fruit.capitalize(), (0, 0), (520, 200), [image(f"fruit_{fruit}")], active=False))
        kids.append(node("NoseStrip", NOSE, (180, 110), [image("nose_strip_white")], active=False))
    kids.append(node("Drops", (0, 0), None, [], [
        node("Drop", pos, (70, 90), [image("water_drop"), {"type": "CircleCollider2D", "radius": 30}], active=False)
        for pos in DROPS]))
    if with_fruits:
        kids.append(node("FruitSparklesLeft", (-150, 0), None, [sparkles(radius=60)]))
        kids.append(node("FruitSparklesRight", (150, 0), None, [sparkles(radius=60)]))
        kids.append(node("NoseSparkles", NOSE, None, [sparkles(burst=20, radius=30)]))
    return node("Face", (0, FACE_Y), size, [], kids)


# ---- the tray -------------------------------------------------------------------------------

def step_tool(step):
    """(tool picture key, tool component or None) of a step 0..11."""
    stage, phase = divmod(step, 3)
    if phase == 0:
        return STAGES[stage][3], STAGES[stage][2]
    if phase == 1:
        return "shower", "Shower"
    return "tissue", None


def slot(step):
    key, tool = step_tool(step)
    sprite, w, h = TOOLS[key]
    path = f"/Canvas/Tray/Slot{step:02d}"
    in_hand = [image(sprite)]
    if tool is None:  # the wipe tool: the tissue in hand touches the drops
        in_hand += [{"type": "Tissue", "Bar": "/Canvas/Tray", "Slider": "/Canvas/Slider", "Drag": path},
                    {"type": "CircleCollider2D", "radius": 50}]
    comps = [
        image("circle_soft", raycast=True, color="#ffffff88"),
        {"type": "PointerHitGroup"},
        {"type": "DragScript", "enabled": False, "DragObj": "InHand", "HideIt": "Picture", "Indicator": "Glow"},
        {"type": "WrongTool", "Wiggle": path},
        {"type": "Animator", "clips": [WIGGLE]},
    ]
    if tool is not None:
        layer = STAGES[step // 3][0]
        c = {"type": tool, "enabled": False, "Toolbar": "/Canvas/Tray",
             "ScratchMask": f"/Canvas/Face/{layer}", "Scratch": f"/Canvas/Face/{layer}",
             "Slider": "/Canvas/Slider", "Pos": "/Canvas/Tray/ShowerAim" if tool == "Shower" else "/Canvas/Tray/Aim"}
        if tool in ("Cleaner", "Scrub"):
            c["Dirt"] = "/Canvas/Face/Dirt"
        comps.append(c)
    row, col = divmod(step, 6)
    return node(f"Slot{step:02d}", (SLOT_XS[col], SLOT_ROWS[row]), (170, 170), comps, [
        node("Glow", (0, 0), (176, 176), [image("indicator"),
                                          {"type": "Animator", "default_clip": "Spin",
                                           "clips": ["Spin: 4 loop; rotation 0 -> -360"]}], active=False),
        node("Picture", (0, 0), (w * SLOT_SCALE, h * SLOT_SCALE),
             [image(sprite), {"type": "Animator", "enabled": False, "default_clip": "Pulse", "clips": [PULSE]}]),
        node("InHand", (0, 0), (w, h), in_hand, active=False),
    ])


def tray(tick_count):
    slots = [slot(s) for s in range(12)]
    bar = {
        "type": "BottomBar",
        "Cleaner": "/Canvas/Face/Foam", "Scrub": "/Canvas/Face/ScrubLayer",
        "Mask": "/Canvas/Face/MaskLayer", "Shinner": "/Canvas/Face/ShineLayer",
        "Drops": "/Canvas/Face/Drops", "part": "/Canvas/StepSparkles",
        "Tools": [f"/Canvas/Tray/Slot{s:02d}" for s in range(12)],
        "Slider": "/Canvas/Slider/Fill", "Next_Button": "/Canvas/NextButton",
        "Fade": "/Canvas/Fade", "FadePart": "/Canvas/Finale", "Board": "/Canvas/Board",
        "tick": [f"/Canvas/Board/Tick{i}" for i in range(tick_count)],
        "ToolsAnim": [f"/Canvas/Tray/Slot{s:02d}/Picture" for s in range(12)],
    }
    # The work point of a tool sits where its head is drawn: the tool in hand is centred half
    # a world unit (96 reference pixels) above the finger, the shower's rose a little higher.
    return node("Tray", (0, TRAY_Y), (1080, 380), [anchor(0.5, 0), image("tray_bar"), bar],
                [node("Aim", (0, 96)), node("ShowerAim", (15, 130))] + slots)


# ---- the board, the side panel, the end ------------------------------------------------------

# The board is a row of stars, one per closed stage, earned in turn whatever the order of
# the work: stars sit in rows on the sheet of the board picture (620 x 760, sheet from y 240).
STAR_ROWS = {5: [3, 2], 4: [2, 2]}
STAR_ROW_YS = [360, 550]  # from the picture's top
STAR_GAP = 150


def star_places(count):
    places = []
    for row, n in enumerate(STAR_ROWS[count]):
        for i in range(n):
            places.append(((i - (n - 1) / 2) * STAR_GAP, 380 - STAR_ROW_YS[row]))
    return places


def board(star_count):
    places = star_places(star_count)
    slots = node("Slots", (0, 0), None, [], [
        node(f"Slot{i}", p, (120, 120), [image("star_slot")]) for i, p in enumerate(places)])
    ticks = [node(f"Tick{i}", p, (128, 128), [image("star"), {"type": "Animator", "default_clip": "In", "clips": [POP]}], [
        node("Sparkle", (0, 0), None, [sparkles(burst=18, size_start=40, speed_max=300)])], active=False)
        for i, p in enumerate(places)]
    title = node("Title", (0, 380 - 186), (460, 80),
                 [{"type": "Text", "text": "Spa stars", "font_size": 54, "bold": True, "color": "#c2407e"}])
    return node("Board", (0, FACE_Y + 20), (620, 760), [
        image("board"), {"type": "PointerHitGroup", "blocks_hits": False},
        {"type": "Animator", "default_clip": "In", "clips": BOARD_CLIPS}], [title, slots] + ticks, active=False)


def side_panel():
    fruits = ["cucumber", "lemon", "orange", "strawberry"]
    fruit_page = node("FruitPage", (0, 0), None, [], [
        node(f"Fruit{i}", (0, 360 - i * 175), (150, 150),
             [image(f"icon_{f}", raycast=True), button([bind("/Canvas/SidePanel", "Fruits", "SelectFruit", i)])])
        for i, f in enumerate(fruits)] + [
        node("Start", (0, -380), (260, 120),
             [image("btn_start", raycast=True), button([bind("/Canvas/SidePanel", "Fruits", "ButtonStart", False)])])])
    strips = ["white", "pink", "blue"]
    nose_page = node("NosePage", (0, 0), None, [], [
        node("Header", (0, 380), (150, 150), [image("icon_nose")])] + [
        node(f"Strip{i}", (0, 200 - i * 165), (198, 121),
             [image(f"nose_strip_{s}", raycast=True), button([bind("/Canvas/SidePanel", "Fruits", "SelectNoseStrip", i)])])
        for i, s in enumerate(strips)] + [
        node("Start", (0, -380), (260, 120),
             [image("btn_start", raycast=True), button([bind("/Canvas/SidePanel", "Fruits", "ButtonStart", True)])])],
        active=False)
    fruits_comp = {
        "type": "Fruits", "bar": "/Canvas/Tray", "SideBar": "/Canvas/SidePanel",
        "Content": ["/Canvas/SidePanel/FruitPage", "/Canvas/SidePanel/NosePage"],
        "FaceFruits": [f"/Canvas/Face/{f.capitalize()}" for f in fruits],
        "NoseStrip": "/Canvas/Face/NoseStrip",
        "NoseStrip_sp": [f"nose_strip_{s}" for s in strips],
        "Slider": "/Canvas/FruitSlider", "Dirt": "/Canvas/Face/NoseDirt",
        "FaceParticles": ["/Canvas/Face/FruitSparklesLeft", "/Canvas/Face/FruitSparklesRight",
                          "/Canvas/Face/NoseSparkles"],
        "FruitsBtns": [f"/Canvas/SidePanel/FruitPage/Fruit{i}" for i in range(4)],
        "NoseBtn": "/Canvas/NoseTab",
        "StartButtons": ["/Canvas/SidePanel/FruitPage/Start", "/Canvas/SidePanel/NosePage/Start"],
    }
    tweens = {"type": "NamedTweens", "tweens": [
        {"id": "In", "kind": "local_move", "to": [-380, 150], "duration": 0.45, "ease": "OutBack"},
        {"id": "Out", "kind": "local_move", "to": [-900, 150], "duration": 0.35, "ease": "InQuad"}]}
    panel = node("SidePanel", (-900, 150), (300, 1000), [image("sidebar_panel", raycast=True), tweens, fruits_comp],
                 [fruit_page, nose_page])
    tabs = [node("FruitTab", (470, 250), (130, 130),
                 [anchor(1, 0.5), image("tab_fruit", raycast=True), button([bind("/Canvas/SidePanel", "Fruits", "SidebarOpen", 0)])]),
            node("NoseTab", (470, 90), (130, 130),
                 [anchor(1, 0.5), image("tab_nose", raycast=True), button([bind("/Canvas/SidePanel", "Fruits", "SidebarOpen", 1)])])]
    return tabs + [panel, slider("FruitSlider", 700)]


# Where a finished spa visit goes on: the girl to makeup, the man to dress-up.
NEXT_SCENE = {"SpaScene": "MakeUpScene", "MenSpaScene": "MenDressingScene"}


def finish(name):
    """Marks the spa as played and goes on to the next scene of the visit."""
    return [bind("/Canvas", "GotoScene", "SetPlayerPref"), bind("/Canvas", "GotoScene", "LoadSceneWithAd", NEXT_SCENE[name])]


def leave_ask():
    """The home button's question while the treatment is not finished: stay, or leave for the menu."""
    return node("Ask", (0, 0), (4000, 4000), [image("white", raycast=True, color="#2a0f28b0"), {"type": "PointerHitGroup"}], [
        node("Panel", (0, 0), (860, 700), [
            image("panel_popup"),
            {"type": "NamedTweens", "tweens": [{"id": "Open", "kind": "scale", "from": 0.4, "to": 1, "duration": 0.35,
                                                "ease": "OutBack"}]}], [
            node("Title", (0, 268), (640, 100), [{"type": "Text", "text": "Leave?", "font_size": 58, "color": "#ffffff",
                                                   "bold": True}]),
            node("Icon", (0, 60), (200, 200), [image("icon_home")]),
            node("Stay", (-190, -230), (300, 140), [image("btn_no", raycast=True), button([bind("/Canvas", "LeaveAsk", "Stay")])], [
                node("Label", (0, 8), (280, 110), [{"type": "Text", "text": "Stay", "font_size": 54, "color": "#6b2d5c", "bold": True}])]),
            node("Leave", (190, -230), (300, 140), [image("btn_yes", raycast=True), button([bind("/Canvas", "LeaveAsk", "Leave")])], [
                node("Label", (0, 8), (280, 110), [{"type": "Text", "text": "Leave", "font_size": 54, "color": "#6b2d5c", "bold": True}])]),
        ])], active=False)


def ending(name):
    """The fade, the panel it opens over the tray (the finished face stays in view), and the
    confetti of the last step."""
    well_done = node("WellDone", (0, -640), (700, 520), [
        anchor(0.5, 0), image("panel_popup", raycast=True), {"type": "Animator", "default_clip": "In", "clips": [POP]}], [
        node("Title", (0, 45), (640, 120), [{"type": "Text", "text": "Well done!", "font_size": 88,
                                               "color": "#c2407e", "bold": True}]),
        node("Say", (0, -50), (640, 80), [{"type": "Text", "text": "Fresh and glowing", "font_size": 52,
                                           "color": "#7a3b68"}]),
        # Goes on with the visit (makeup, dress-up): the green arrow of every "go on", not a home.
        node("Menu", (0, -165), (180, 131), [image("icon_next", raycast=True), button(finish(name))]),
    ], active=False)
    # The fade frames the face with a pink glow at the screen's edges and leaves the face clear.
    fade = node("Fade", (0, 0), (1080, 1920), [
        FILL, image("finale_glow", color="#ffffff00"),
        {"type": "NamedTweens", "tweens": [
            {"id": "FadeOut", "kind": "fade", "to": 1, "duration": 1.6, "delay": 0.6, "ease": "InOutSine",
             "on_complete": [bind("/Canvas/Fade", "Animator", "play", "ShowDone"),
                             bind("/Canvas", "LeaveAsk", "Finished"),
                             bind("/Canvas/Fade", "PlayReward", "Pay")]}]},
        {"type": "Animator", "clips": ["ShowDone: 0.01; active 0 true WellDone"]},
        # The first finished visit pays: the coins fly from the face to the counter.
        {"type": "PlayReward", "Amount": REWARD}], [well_done])
    # The finale, in front of everything: a jingle, the face shining once the board has gone,
    # stars bursting over the whole screen and sparkles round the face.
    glow_clips = ["Shine: 3.6; alpha 0 -> 0 ; then Pulse",
                  "Pulse: 2.4 loop; alpha 0.35 -> 0.85 -> 0.35 ease InOutSine"]
    finale = node("Finale", (0, 0), None, [{"type": "PlayCue", "Cue": 9}], [
        node("FaceGlow", (0, FACE_Y), (760, 900), [image("layer_shine", color="#ffffff00"),
                                                   {"type": "Animator", "default_clip": "Shine", "clips": glow_clips}]),
        node("FaceSparkles", (0, FACE_Y + 40), None, [sparkles(burst=30, rate=14, duration=6, radius=260, speed_min=30,
                                                               speed_max=120, gravity=[0, 0], lifetime=1.2,
                                                               max_particles=120, play_on_enable=True)]),
        node("Stars", (0, 700), None, [anchor(0.5, 1), sparkles(sprite="star", burst=46, rate=22, duration=3, speed_min=200,
                                                 speed_max=620, gravity=[0, -480], size_start=80, size_end=40,
                                                 lifetime=2.4, direction=270, spread=160, max_particles=200,
                                                 play_on_enable=True, color_start="#ffffffff",
                                                 color_end="#ffffff00")]),
        node("Confetti", (0, 760), None, [anchor(0.5, 1), sparkles(burst=60, rate=40, duration=3, speed_min=150,
                                                   speed_max=520, gravity=[0, -420], size_start=64,
                                                   lifetime=2.2, direction=270, spread=150,
                                                   max_particles=300, play_on_enable=True,
                                                   color_start="#ff5fa8ff", color_end="#ffd04a00")]),
    ], active=False)
    return [fade, finale]


def scene(name, who, with_fruits):
    canvas_kids = [
        node("Background", (0, 0), (1080, 1920), [FILL, image("spa_bg")]),
        face(who, with_fruits),
        node("StepSparkles", (0, FACE_Y), None, [sparkles(burst=34, radius=180)]),
        tray(5 if with_fruits else 4),
        slider("Slider", -500),
    ]
    if with_fruits:
        canvas_kids += side_panel()
    # First-time help: the hand starts with its fingertip on the first tool's slot.
    slot0 = (SLOT_XS[0], TRAY_Y + SLOT_ROWS[0])
    canvas_kids += [
        node("Help", (0, 0), None, [anchor(0.5, 0), {"type": "FirstHelp", "Hand": "/Canvas/Help/Hand", "FirstTool": "/Canvas/Tray/Slot00"}], [
            node("Hand", (slot0[0] + 32, slot0[1] - 93), (170, 210), [
                image("hand_point"), {"type": "PointerHitGroup", "blocks_hits": False},
                {"type": "Animator", "default_clip": "Show", "clips": [HAND_SHOW]}], active=False)]),
        board(5 if with_fruits else 4),
        node("HomeButton", (-440, 850), (150, 150), [
            anchor(0, 1), image("icon_home", raycast=True), button([bind("/Canvas", "LeaveAsk", "Home")])]),
        node("NextButton", (400, 850), (220, 160), [
            anchor(1, 1), image("icon_next", raycast=True), button(finish(name)),
            {"type": "Animator", "default_clip": "In",
             "clips": [POP + "; then Pulse", "Pulse: 1.2 loop; scale 1 -> 1.08 -> 1 ease InOutSine"]}],
             active=False),
    ] + ending(name) + [leave_ask()]
    return {"name": name, "nodes": [
        {"prefab": "GameManager"},
        {"prefab": "SoundManager"},
        {"prefab": "CoinManager"},
        {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#cfeef0"}]},
        node("Canvas", None, None, [{"type": "Canvas"}, {"type": "GotoScene"}, {"type": "LeaveAsk", "Ask": "/Canvas/Ask"}],
             canvas_kids),
        # The coin counter between the home and next buttons.
        {"prefab": "CoinCounterTop"},
    ]}


def main():
    for name, who, fruits in [("SpaScene", "girl", True), ("MenSpaScene", "man", False)]:
        path = ROOT / "assets" / "scenes" / f"{name}.json"
        write(path, scene(name, who, fruits))
        print("wrote", path.relative_to(ROOT))


if __name__ == "__main__":
    main()
