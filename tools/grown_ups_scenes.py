#!/usr/bin/env python3
"""Writes the grown-ups' screens: the parental gate (a prefab kept with the run-wide managers),
the grown-ups' corner (a prefab instanced by the main menu: the padlock and its popup) and the
"BreakTime" scene.

    python3 tools/grown_ups_scenes.py      (from the top of the checkout)

Canvas units are reference pixels of the 1080 x 1920 screen, origin at its centre, y up.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenelib as lib  # noqa: E402
from scenelib import bind, placed  # noqa: E402

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLUM = "#6b2d5c"
DIM = "#1c1030c8"


def text(name, pos, size, s, font=48, color=PLUM, bold=False, align_h=1):
    extra = {"align_h": align_h} if align_h != 1 else {}
    return placed(name, pos, size, [lib.text(s, font, color, True if bold else None, **extra)])


def image(name, pos, size, sprite, raycast=True, extra=None, children=None, active=True):
    return placed(name, pos, size, [lib.image(sprite, raycast)] + (extra or []), children,
                  **({} if active else {"active": False}))


def button(name, pos, size, sprite, on_click, label=None, font=52, label_color=PLUM):
    children = [text("Label", [0, 4], [size[0] - 24, size[1] - 24], label, font, label_color, True)] if label is not None else None
    return image(name, pos, size, sprite, extra=[lib.button(on_click)], children=children)


def backdrop(name, children, active=False):
    # A dim over the whole screen that takes every tap, so nothing under it reacts.
    return {"name": name, "active": active, "rect": {"size": [4000, 4000]},
            "components": [{"type": "Image", "sprite": "white", "color": DIM}, {"type": "PointerHitGroup"}],
            "children": children}


def gate_prefab():
    g = "/ParentalGate"
    keys = []
    for i in range(10):
        x = -344 + (i % 5) * 172
        y = 40 if i < 5 else -140
        keys.append(button(f"Key{i}", [x, y], [150, 150], "gate_key", [bind(g, "ParentalGate", "Key", i)],
                           label=str(i), font=70))
    shapes = []
    for i, x in enumerate([-330, -110, 110, 330]):
        shapes.append(image(f"Shape{i}", [x, -40], [190, 190], "shape_star",
                            extra=[{"type": "GateShape", "slot": i}]))
    card = image("Card", [0, 0], [980, 1180], "panel_card_short", raycast=True, children=[
        text("Title", [0, 510], [760, 90], "For grown-ups", 60, PLUM, True),
        text("Task", [0, 330], [860, 170], "", 46, PLUM, True),
        text("Entered", [0, 200], [600, 90], "", 64, "#c2579f", True),
        {"name": "KeyPad", "position": [0, -60], "children": keys},
        {"name": "ShapePad", "position": [0, -60], "children": shapes},
        image("HoldRing", [0, -330], [600, 40], "gate_hold_bar", raycast=False, active=False),
        text("Hint", [0, -470], [860, 80], "Ask a grown-up to help", 38, "#8a5c7e"),
        button("Close", [400, 510], [130, 130], "icon_close", [bind(g, "ParentalGate", "Close")]),
    ])
    panel = backdrop("Panel", [card])
    refs = {
        "type": "ParentalGate",
        "Panel": f"{g}/Panel",
        "Task": f"{g}/Panel/Card/Task",
        "Entered": f"{g}/Panel/Card/Entered",
        "KeyPad": f"{g}/Panel/Card/KeyPad",
        "Keys": [f"{g}/Panel/Card/KeyPad/Key{i}" for i in range(10)],
        "ShapePad": f"{g}/Panel/Card/ShapePad",
        "Shapes": [f"{g}/Panel/Card/ShapePad/Shape{i}" for i in range(4)],
        "ShapeSprites": ["shape_star", "shape_heart", "shape_moon", "shape_sun"],
        "ShapeNames": ["star", "heart", "moon", "sun"],
        "HoldRing": f"{g}/Panel/Card/HoldRing",
        "lockSeconds": 5,
        "holdSeconds": 3,
        "digitCount": 4,
    }
    # Drawn above every other canvas: panels that open by themselves, popups, overlays.
    return {"name": "ParentalGate", "components": [{"type": "Canvas", "sort_order": 10000}, refs], "children": [panel]}


def corner_prefab():
    c = "/GrownUps/Corner"
    corner = "GrownUpsCorner"

    def row_label(y, s):
        return text(f"Label{y}", [-180, y], [560, 90], s, 44, PLUM, True, align_h=0)

    limits = []
    for i, (m, label) in enumerate([(0, "Off"), (15, "15 min"), (30, "30 min"), (60, "60 min")]):
        limits.append(button(f"Limit{m}", [-330 + i * 220, 0], [200, 130], "chip_off",
                             [bind(c, corner, "SetPlayLimit", m)], label=label, font=40))
    card = image("Card", [0, 0], [1000, 1760], "panel_card", children=[
        text("Title", [-40, 800], [760, 100], "Grown-ups' corner", 60, PLUM, True),
        button("Close", [410, 800], [130, 130], "icon_close", [bind(c, corner, "CloseCorner")]),
        row_label(660, "Adverts and videos"),
        button("Ads", [300, 660], [200, 120], "switch_on", [bind(c, corner, "AdsOnOff")]),
        row_label(520, "Sound"),
        button("Sound", [300, 520], [200, 120], "switch_on", [bind(c, corner, "SoundOnOff")]),
        row_label(380, "Music"),
        button("Music", [300, 380], [200, 120], "switch_on", [bind(c, corner, "MusicOnOff")]),
        text("LimitTitle", [0, 250], [860, 70], "Play time a day", 44, PLUM, True),
        {"name": "Limits", "position": [0, 150], "children": limits},
        text("Today", [0, 40], [860, 70], "", 40, PLUM),
        text("Week", [0, -90], [860, 190], "", 32, "#8a5c7e"),
        text("Chances", [-230, -330], [420, 260], "", 30, "#8a5c7e"),
        button("NewDay", [240, -280], [420, 130], "btn_pill", [bind(c, corner, "NewDay")], label="A new day", font=40,
               label_color="#ffffff"),
        button("DeleteAll", [240, -430], [420, 130], "btn_pill", [bind(c, corner, "AskDeletePictures")],
               label="Delete all pictures", font=32, label_color="#ffffff"),
        text("DeleteResult", [230, -520], [400, 60], "", 30, PLUM),
        text("Keeps", [0, -690], [900, 300], "", 28, PLUM),
        backdrop("DeleteConfirm", [image("Ask", [0, 0], [860, 640], "panel_card_short", children=[
            text("Question", [0, 100], [740, 200], "Delete every picture this game saved?", 48, PLUM, True),
            button("Yes", [-200, -140], [240, 180], "btn_yes", [bind(c, corner, "DeletePictures")]),
            button("No", [200, -140], [240, 180], "btn_no", [bind(c, corner, "CancelDelete")]),
        ])]),
    ])
    refs = {
        "type": corner,
        "AdsSwitch": f"{c}/Card/Ads",
        "AdsSprites": ["switch_off", "switch_on"],
        "LimitButtons": [f"{c}/Card/Limits/Limit{m}" for m in (0, 15, 30, 60)],
        "LimitValues": [0, 15, 30, 60],
        "LimitSprites": ["chip_off", "chip_on"],
        "SoundSwitch": f"{c}/Card/Sound",
        "SoundSprites": ["switch_off", "switch_on"],
        "MusicSwitch": f"{c}/Card/Music",
        "MusicSprites": ["switch_off", "switch_on"],
        "TodayText": f"{c}/Card/Today",
        "WeekText": f"{c}/Card/Week",
        "ChancesText": f"{c}/Card/Chances",
        "KeepsText": f"{c}/Card/Keeps",
        "DeleteConfirm": f"{c}/Card/DeleteConfirm",
        "DeleteResult": f"{c}/Card/DeleteResult",
        "albumName": "Sunny Salon",
    }
    popup = {"name": "Corner", "active": False, "rect": {"size": [4000, 4000]},
             "components": [{"type": "Image", "sprite": "white", "color": DIM}, {"type": "PointerHitGroup"}, refs],
             "children": [card]}
    # The padlock sits low in a corner, away from the children's controls. Its canvas sorts
    # above the menu's buttons and under every popup, whose dim takes its taps as it takes
    # the other buttons'; the open corner lifts the canvas above the coin wallet.
    padlock = button("Padlock", [440, -860], [130, 130], "icon_padlock", [bind(c, corner, "OpenCorner")])
    return {"name": "GrownUps", "components": [{"type": "Canvas", "sort_order": 20}], "children": [padlock, popup]}


def break_scene():
    return {"name": "BreakTime", "nodes": [
        {"prefab": "GameManager"},
        {"prefab": "SoundManager"},
        {"prefab": "ParentalGate"},
        {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#2b2660"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "BreakTime", "Message": "/Canvas/Message"}],
         "children": [
             image("Background", [0, 0], [1080, 1920], "bg_break", raycast=False),
             text("Message", [0, 790], [900, 130], "Time for a break", 76, "#fff4c2", True),
             text("Sub", [0, 680], [900, 100], "See you again soon!", 50, "#fff4c2"),
             button("Padlock", [0, -520], [160, 160], "icon_padlock", [bind("/Canvas", "BreakTime", "OpenGate")]),
             text("PadlockHint", [0, -640], [700, 70], "For grown-ups", 40, "#fff4c2"),
         ]},
    ]}


def write(rel, data):
    lib.write(os.path.join(TOP, rel), data)


if __name__ == "__main__":
    write("assets/prefabs/ParentalGate.json", gate_prefab())
    write("assets/prefabs/GrownUpsCorner.json", corner_prefab())
    write("assets/scenes/BreakTime.json", break_scene())
