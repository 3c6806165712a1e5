#!/usr/bin/env python3
"""Writes the last three scenes of a visit: assets/scenes/NailArtScene.json (five nails
decorated one by one, then the photo of the hand and the finished look), PhotoScene.json
(both finished guests in the photo studio) and AlbumScene.json (the saved photos):

    python3 tools/nail_scenes.py

Some parts belong to other folders of the game: the nail tool bar (NailBottom), the
finished look (AllWorking), locked items (PurchaseItem), the coins of the first finish
(PlayReward) and the played mark (GotoScene.SetPlayerPref). Each is written into the scenes only when the game registers it
(the writer looks for its registration in game/), so the scenes load either way; run the
writer again once they exist.

Layout, in canvas reference pixels (1080 x 1920, origin at the centre, y up). World nodes
(the stretched backgrounds, the floating balloons) are in world units: the camera's
orthographic size 5 shows 10 units from bottom to top, so 1 unit is 192 reference pixels.
"""
import json
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import nail_art  # noqa: E402  (the hand's geometry and the art's names)
import scenelib  # noqa: E402
from scenelib import bind, button, image, sparkles  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
GAME_NAME = "Sunny Salon"   # the gallery album
UNIT = 192.0                # reference pixels per world unit
INK = "#6b3a64"


# ---- what the rest of the game registers --------------------------------------------------------

def _sources():
    return "\n".join(p.read_text(errors="ignore") for p in (ROOT / "game").rglob("*.cpp"))


SOURCES = _sources()


def registered(type_name):
    return re.search(r"add<\s*(\w+::)?" + type_name + r"\s*>", SOURCES) is not None


def has_method(name):
    return f'.method("{name}"' in SOURCES


# ---- node helpers (tools/scenelib.py) -----------------------------------------------------------

def node(*args, **kw):
    """A node whose size is kept as measured (the hand's nails are finer than 0.01)."""
    return scenelib.node(*args, round_size=False, **kw)


def text(s, size=48, color=INK, bold=True, **extra):
    return scenelib.text(s, size, color, bold, **extra)


def confetti(**extra):
    c = sparkles(burst=70, rate=40, duration=2.5, speed_min=150, speed_max=520, gravity=[0, -420],
                 size_start=64, lifetime=2.2, direction=270, spread=150, max_particles=300,
                 color_start="#ff5fa8ff", color_end="#ffd04a00")
    c.update(extra)
    return c


def tweens(*entries):
    return {"type": "NamedTweens", "tweens": list(entries)}


def round_button(name, pos, sprite, on_click, size=150, active=True, extra=()):
    return node(name, pos, (size, size), [image(sprite, raycast=True), button(on_click)] + list(extra), active=active)


POP = "In: 0.5; scale 0.3 -> 1.08 -> 1 ease OutBack"
PULSE = "Pulse: 1.0 loop; scale 1 -> 1.12 -> 1 ease InOutSine"
HOME = [bind("/Canvas", "GotoScene", "LoadScene", "MainMenu")]


def finish_bindings(next_scene):
    """A finish button: marks the scene played (when the game has the mark) and goes on."""
    out = []
    if has_method("SetPlayerPref"):
        out.append(bind("/Canvas", "GotoScene", "SetPlayerPref"))
    out.append(bind("/Canvas", "GotoScene", "LoadScene", next_scene))
    return out


def managers():
    return [{"prefab": "GameManager"}, {"prefab": "SoundManager"}]


# Coins for the first finished nail studio (a multiple of 40 lands whole on the counter).
REWARD = 120
PAYS = registered("PlayReward")


def wallet():
    """The coin wallet (a copy gives way to the run's own) when the game pays for a finish."""
    return [{"prefab": "CoinManager"}] if PAYS else []


FILL = {"type": "ScreenAnchor", "fill": True}  # a full-screen cover grows to any screen


def top_anchor(x):
    """Keeps a node of the top row on the top edge of a taller screen, with the coin counter."""
    return {"type": "ScreenAnchor", "anchor": [x, 1]}


def stretched_background(name, sprite, component):
    """A world picture behind the interface, stretched over twice the view by CameraFill or
    CameraAdjust (component: the fitting component's fields, without its type's BG)."""
    component = dict(component)
    component["BG"] = f"/{name}/Picture" if "/" not in name else f"{name}/Picture"
    return node(name.split("/")[-1], (0, 0), None, [component], [
        node("Picture", (0, 0), None, [image(sprite, sorting_order=-20)])])


# ---- the finished look ---------------------------------------------------------------------------

def finished_guest(who, name, path, box, centre=(0, 0)):
    """(node, AllWorking fields) of a finished guest at `path`: the character drawn as the
    dress-up scenes draw it, its pictures set from the stored choices by AllWorking. Without
    the style folder's AllWorking and character art, the guest's portrait and no fields."""
    manifest_file = ROOT / "assets" / "art" / "style_manifest.json"
    try:
        import style_scenes as ss
    except ImportError:
        ss = None
    if not (ss and registered("AllWorking") and manifest_file.exists()):
        return node(name, centre, (760, 900), [image(f"{who}_base")]), None
    manifest = ss.complete(json.loads(manifest_file.read_text()))
    if who == "girl":
        sc = ss.StyleScene("DressingScene", manifest, "girl_body", ss.DRESS, ss.GIRL_ORDER, "DressingItems",
                           "DressingMenu", "NailArtScene", "girl", False)
    else:
        sc = ss.StyleScene("MenDressingScene", manifest, "man_body", ss.MEN, ss.MAN_ORDER, "DressingItems",
                           "DressingMenu", "MainMenu", "man", False)
    sc.char = ss.Character(sc.char.base, centre=centre, box=box)
    fields = sc.look_component(name)
    fields.pop("type")
    prefix = f"/Canvas/Ends/Finish/{name}"
    fields = {k: (v.replace(prefix, path) if isinstance(v, str) else v) for k, v in fields.items()}
    guest = sc.character(name, path, [], list(sc.sprites))
    if who == "girl":
        guest["children"] += worn_nails(sc.char, manifest["girl_body"], path)
    return guest, fields


def worn_nails(char, body, path):
    """The girl's open hand drawn again over her clothes, and on its fingers the nails done in
    the nail studio (NailLook): a slot per nail, placed, turned and scaled from the studio's
    working nail onto the drawn nail, as the studio's hand slots are. Nothing without the art's
    hand or the NailLook component."""
    if not (registered("NailLook") and "hand" in body and "nails" in body):
        return []
    pos, size = char.place(body["hand"]["box"])
    hand = node("Hand", pos, size, [image(body["hand"]["sprite"])])
    slots = []
    for i, (cx, cy, lean, nail_w) in enumerate(body["nails"]):
        at, _ = char.place((cx, cy, 0, 0))
        slots.append(node(f"Nail{i}", at, None, [], rotation=-lean,
                          scale=round(nail_w * char.scale / nail_art.BIG_NAIL[0], 5)))
    look = {"type": "NailLook", "Slots": [f"{path}/Nails/Nail{i}" for i in range(len(slots))],
            "NailSize": list(nail_art.BIG_NAIL)}
    return [hand, node("Nails", (0, 0), None, [look], slots)]


def all_working(*field_sets):
    """One AllWorking that composes every guest given (their fields are apart)."""
    c = {"type": "AllWorking"}
    for f in field_sets:
        if f:
            c.update(f)
    return c if len(c) > 1 else None


# ---- NailArtScene --------------------------------------------------------------------------------

HAND_POS = (0, 120)
FINGER_POS = (0, 80)
NAIL_BED = (0, 1000 / 2 - 120 - 560 / 2)  # the working nail's centre on the big finger picture
TOOLS_Y = -735
TOOLS_OUT_Y = -1300
SLOT_W = 170


def hand_view():
    kids = []
    for i in range(5):
        cx, cy, lean, nail_w = nail_art.finger_geometry(i)
        x, y = cx - nail_art.HAND_W / 2, nail_art.HAND_H / 2 - cy
        scale = nail_w / nail_art.BIG_NAIL[0]
        kids.append(node(f"Slot{i}", (x, y), None, [], rotation=-lean, scale=round(scale, 4)))
    for i in range(5):
        cx, cy, lean, nail_w = nail_art.finger_geometry(i)
        x, y = cx - nail_art.HAND_W / 2, nail_art.HAND_H / 2 - cy
        click = [bind("/Canvas", "NailArt", "selectFinger", i)]
        if registered("NailBottom"):
            click.append(bind("/Canvas/Tools", "NailBottom", "SelectList", 0))
        else:
            click.append(bind("/Canvas/Tools", "Animator", "play", "List0"))
        kids.append(node(f"FingerButton{i}", (x, y), (nail_w * 1.9, nail_w * 1.9), [
            image("finger_glow", raycast=True), button(click),
            {"type": "Animator", "default_clip": "Pulse", "clips": [PULSE]}], active=False))
    return node("Hand", HAND_POS, (nail_art.HAND_W, nail_art.HAND_H), [
        image("nail_hand"), {"type": "Board"},
        # The hand shrinks away but stays active: the nails fitted on it finish their sparkle.
        tweens({"id": "Out", "kind": "scale", "to": [0, 0], "duration": 0.35, "ease": "InBack"},
               {"id": "In", "kind": "scale", "from": [0.4, 0.4], "to": [1, 1], "duration": 0.45, "ease": "OutBack"})],
        kids)


def finger_view():
    nail_w, nail_h = nail_art.BIG_NAIL
    working = node("WorkingNail", NAIL_BED, (nail_w, nail_h), [image("nail_c00", color=[1, 1, 1, 0])], [
        node("Stickers", (0, 0), None),
        node("Controls", (0, 0), None, [], [node("Anchor", (0, 0), None)]),
    ])
    return node("Finger", FINGER_POS, (560, 1000), [
        {"type": "Board"},
        tweens({"id": "In", "kind": "scale", "from": [0.5, 0.5], "to": [1, 1], "duration": 0.45, "ease": "OutBack"},
               {"id": "Out", "kind": "scale", "to": [0.4, 0.4], "duration": 0.35, "ease": "InBack",
                "on_complete": [bind("/Canvas/Stage/Finger", "Board", "DisableObj")]})], [
        node("BigFinger", (0, -60), (560, 1000), [image("nail_finger_big")]),
        node("NailBase", NAIL_BED, (nail_w, nail_h), [image("nail_bare")]),
        working,
        node("Sparkles", NAIL_BED, None, [sparkles(burst=30, radius=150)]),
    ], active=False)


# Locked stickers: item index -> (coins or video, price). Ids 4000 up for the gems, 4100 up
# for the cute ones (the shop and the style scenes use the others).
STICKER_LOCKS = {8: (True, 80), 9: (False, 0), 10: (True, 120)}
VIDEO_COIN_PRICE = 90  # what a video sticker costs when the grown-ups switch videos off
STICKER_IDS = {"GemList": 4000, "CuteList": 4100}


def item_row(name, sprites, icon_size, picker_path, picker_type, locked=()):
    """A list bar: one slot button per item, in a row, scrolled sideways. Its origin is its
    pivot, so the tool bar's switch (which puts a list at (0, -10)) shows it from its left end.
    Locked items (with the economy's PurchaseItem) open for coins or a video, then choose."""
    width = len(sprites) * SLOT_W + 40
    pivot_x = min(0.5, 500 / width)
    slots = []
    for i, sp in enumerate(sprites):
        act = [bind(picker_path, picker_type, "SelectItem", i)]
        kids = [node("Icon", (0, 6), icon_size, [image(sp)])]
        lock = STICKER_LOCKS.get(i) if i in locked and registered("PurchaseItem") else None
        if lock:
            coin, price = lock
            purchase = {"type": "PurchaseItem", "item_Id": STICKER_IDS[name] + i, "item_Lock": "Lock",
                        "_coin": coin, "value_Amount": price, "perform_Function": act}
            if coin:
                purchase["price_Text"] = "Lock/Price"  # a video item shows its badge, no price
            else:
                # With videos off (the grown-ups' corner) the sticker sells for coins instead.
                purchase.update({"videoCoinPrice": VIDEO_COIN_PRICE, "VideoBadge": "Lock/Video",
                                 "CoinOffer": "Lock/CoinOffer", "price_Text": "Lock/CoinOffer/Price"})
            comps = [image("slot_off", raycast=True), button([]), purchase]
            lock_kids = [node("Badge", (0, 10), (70, 78), [image("style_lock")])]
            if coin:
                lock_kids += [node("Coin", (-30, -52), (44, 44), [image("icon_coins")]),
                              node("Price", (20, -52), (80, 46), [text(str(price), 34, "#6b2d5c")])]
            else:
                lock_kids.append(node("Video", (0, -50), (64, 50), [image("style_video")]))
                lock_kids.append(node("CoinOffer", (0, 0), None, [], [
                    node("Coin", (-30, -52), (44, 44), [image("icon_coins")]),
                    node("Price", (20, -52), (80, 46), [text(str(VIDEO_COIN_PRICE), 34, "#6b2d5c")])], active=False))
            kids.append(node("Lock", (0, 0), (150, 170), [image("white", color="#ffffff80")], lock_kids))
        else:
            comps = [image("slot_off", raycast=True), button(act)]
        slots.append(node(f"Item{i:02d}", (-pivot_x * width + 20 + SLOT_W * (i + 0.5), 0), (150, 170), comps, kids))
    return node(name, (0, -10), (width, 190), [], slots, pivot=(pivot_x, 0.5))


def tools_panel():
    colours = [f"polish_c{i:02d}" for i in range(len(nail_art.COLOURS))]
    gem_names = [n for s, n in nail_art.sticker_names() if s == "gems"]
    cute_names = [n for s, n in nail_art.sticker_names() if s == "cute"]
    lists = [
        item_row("ColourList", colours, (96, 120), "/Canvas/Tools/Lists/ColourList", "ChangeNailColors"),
        item_row("GemList", gem_names, (120, 120), "/Canvas/Tools/Lists/GemList", "InstantiateObject", locked={8, 9, 10}),
        item_row("CuteList", cute_names, (120, 120), "/Canvas/Tools/Lists/CuteList", "InstantiateObject", locked={9, 10}),
    ]
    lists[0]["components"] = [colour_picker()]
    lists[1]["components"] = [sticker_picker("GemList", gem_names)]
    lists[2]["components"] = [sticker_picker("CuteList", cute_names)]
    for l in lists[1:]:
        l["active"] = False
    tabs_icons = [("tab_colours", "tab_colours_on"), ("tab_gems", "tab_gems_on"), ("tab_cute", "tab_cute_on")]
    with_bar = registered("NailBottom")
    tabs = []
    for i, (off, on) in enumerate(tabs_icons):
        click = ([bind("/Canvas/Tools", "NailBottom", "SelectList", i)] if with_bar
                 else [bind("/Canvas/Tools", "Animator", "play", f"List{i}")])
        tabs.append(node(f"Tab{i}", (-380 + i * 150, 160), (130, 150), [image("slot_off", raycast=True), button(click)], [
            node("Icon", (0, 6), (110, 110), [image(off)])]))
    comps = [image("tools_panel", raycast=True), {"type": "Board"}, {"type": "SideBar"},
             tweens({"id": "In", "kind": "local_move", "from": [0, TOOLS_OUT_Y], "to": [0, TOOLS_Y], "duration": 0.45, "ease": "OutBack"},
                    {"id": "Out", "kind": "local_move", "to": [0, TOOLS_OUT_Y], "duration": 0.35, "ease": "InQuad",
                     "on_complete": [bind("/Canvas/Tools", "Board", "DisableObj")]})]
    if with_bar:
        comps.append({"type": "NailBottom", "ListBars": [f"/Canvas/Tools/Lists/{l['name']}" for l in lists],
                      "LeftScroll": "/Canvas/Tools/Lists", "Buttons": [f"/Canvas/Tools/Tab{i}" for i in range(3)],
                      "def_icon_sp": [a for a, _ in tabs_icons], "select_icon_sp": [b for _, b in tabs_icons],
                      "def_sp": "slot_off", "Select_sp": "slot_on"})
    else:  # switching without the bar: show one list, highlight its tab
        clips = []
        for i in range(3):
            parts = [f"active 0 {'true' if j == i else 'false'} Lists/{lists[j]['name']}" for j in range(3)]
            clips.append(f"List{i}: 0.01; " + "; ".join(parts))
        comps.append({"type": "Animator", "clips": clips})
    viewport = node("Lists", (0, -40), (1000, 210), [image("white", raycast=True, color="#ffffff00"), {"type": "ClipRect"},
                                                     {"type": "ScrollView", "content": "ColourList", "horizontal": True, "vertical": False}],
                    lists)
    return node("Tools", (0, TOOLS_OUT_Y), (1080, 470), comps, tabs + [viewport], active=False)


def colour_picker():
    n = len(nail_art.COLOURS)
    return {"type": "ChangeNailColors", "Changing_sp": [f"nail_c{i:02d}" for i in range(n)],
            "DefImage": "/Canvas/Stage/Finger/WorkingNail",
            "Buttons": [f"/Canvas/Tools/Lists/ColourList/Item{i:02d}" for i in range(n)],
            "def_sp": "slot_off", "Select_sp": "slot_on", "Part": ["/Canvas/Stage/Finger/Sparkles"],
            "Done": "/Canvas/Controls/DoneButton", "isImageActive": False, "isPlayAnim": True}


def sticker_picker(list_name, names):
    return {"type": "InstantiateObject",
            "ImageInstantiatePoint": "/Canvas/Stage/Finger/WorkingNail/Stickers",
            "DragInstantiatePoint": "/Canvas/Stage/Finger/WorkingNail/Controls",
            "DonePoint": "/Canvas/Stage/Finger/WorkingNail/Stickers",
            "Drag": "/Canvas/Templates/EditControls", "StickerStone": "/Canvas/Templates/Sticker",
            "Item_Sp": names, "Timer": "/Canvas/HoldIndicator/Fill",
            "Buttons": [f"/Canvas/Tools/Lists/{list_name}/Item{i:02d}" for i in range(len(names))],
            "def_sp": "slot_off", "Select_sp": "slot_on", "Done": "/Canvas/Controls/DoneButton"}


def templates():
    T = "/Canvas/Templates/EditControls"
    r = UNIT / 2 ** 0.5  # the resize handle sits one world unit from the centre: scale 1
    sticker = node("Sticker", (0, 0), (140, 140), [
        image(nail_art.sticker_names()[0][1], raycast=True), button([]),
        {"type": "ButtonLongPressListener", "holdDuration": 0.5,
         "onLongPress": [bind("/Canvas/Templates/Sticker", "Delparticles", "EnableOptions")]},
        {"type": "Delparticles", "part": "Sparkle"}], [
        node("Sparkle", (0, 0), None, [sparkles(burst=18, size_start=36, speed_max=260)])])
    controls = node("EditControls", (0, 0), (300, 300), [
        image("edit_frame", raycast=True),
        {"type": "InstantiateDrag", "Scale": "Resize", "rotate": "Turn"},
        {"type": "StickerGestures"}], [
        round_button("Keep", (-r, r), "handle_tick", [bind(T, "InstantiateDrag", "Tick")], 120),
        round_button("Remove", (-r, -r), "handle_cross", [bind(T, "InstantiateDrag", "Cancel")], 120),
        node("Resize", (r, -r), (120, 120), [image("handle_resize", raycast=True), {"type": "IncreaseSize", "Dragparent": T}]),
        node("Turn", (r, r), (120, 120), [image("handle_rotate", raycast=True), {"type": "ObjectRotate", "Dragparent": T}]),
    ])
    return node("Templates", (0, 0), None, [], [sticker, controls], active=False)


def nail_controls():
    done_click = [bind("/Canvas", "NailArt", "FitWorkingNail")]
    return node("Controls", (0, 0), None, [], [
        round_button("HomeButton", (-440, 850), "icon_home", HOME, extra=[top_anchor(0)] if PAYS else []),
        # Under the coin counter when there is one.
        node("Title", (0, 700) if PAYS else (0, 850), (600, 120),
             ([top_anchor(0.5)] if PAYS else []) + [text("Nail studio", 76, "#c2407e")]),
        node("DoneButton", (420, -330), (170, 170), [image("icon_done", raycast=True), button(done_click),
                                                    {"type": "Animator", "default_clip": "In", "clips": [POP + "; then Pulse", PULSE]}],
             active=False),
        node("UndoButton", (-420, -330), (150, 150), [image("icon_undo", raycast=True),
                                                     button([bind("/Canvas/Controls/UndoButton", "NailUndo", "Undo")]),
                                                     {"type": "NailUndo", "button": ""}]),
    ])


def closing_views():
    look, fields = finished_guest("girl", "Girl", "/Canvas/Fadepart/Girl", (700, 1050), (0, 60))
    if fields:
        look.setdefault("components", []).append(all_working(fields))
    pic = node("Pic", (0, 60), (700, 900), [image("polaroid"), {"type": "Animator", "default_clip": "In", "clips": [POP]},
                                           {"type": "PlayParticles", "part": ["/Canvas/Pic/Sparkles"], "isSound": False}], [
        node("Photo", (0, 65), (600, 660), [image("white")]),
        node("Caption", (0, -370), (600, 90), [text("My nails!", 60, "#c2407e")]),
        node("Sparkles", (0, 0), None, [sparkles(burst=40, radius=300)])], active=False)
    # It covers the whole screen, the top row's corners of a taller one too.
    fadepart = node("Fadepart", (0, 0), (1080, 1920), [FILL, image("white", color="#fff4f8f0"),
                                                      {"type": "Animator", "default_clip": "In", "clips": [POP]},
                                                      {"type": "PlayParticles", "part": ["/Canvas/Fadepart/Confetti"], "isSound": True}], [
        node("Glow", (0, 40), (900, 900), [image("circle_soft", color="#ffe27a80")]),
        look,
        node("Say", (0, 700), (1000, 130), [text("Beautiful from head to nails!", 54, "#c2407e")]),
        node("Confetti", (0, 900), None, [confetti()])], active=False)
    return [pic, fadepart]


def finish_panel(next_scene, say):
    return node("Finish", (0, -640), (700, 520), [image("panel_popup", raycast=True),
                                                 {"type": "Animator", "default_clip": "In", "clips": [POP]}], [
        node("Title", (0, 45), (640, 120), [text("All done!", 88, "#c2407e")]),
        node("Say", (0, -50), (640, 80), [text(say, 50, "#7a3b68", bold=False)]),
        round_button("Home", (-120, -165), "icon_home", finish_bindings("MainMenu"), 140),
        round_button("Photo", (120, -165), "icon_camera", finish_bindings(next_scene), 140),
    ], active=False)


def fade(finish):
    """The last step: the fade over the finished look opens the finish panel and, the first
    time, pays: the coins fly from the finished girl to the counter."""
    done = [bind("/Canvas/Fade", "Animator", "play", "ShowFinish")]
    reward = []
    if PAYS:
        done.append(bind("/Canvas/Fade", "PlayReward", "Pay"))
        reward = [{"type": "PlayReward", "Amount": REWARD}]
    return node("Fade", (0, 0), (1080, 1920), [
        FILL, image("white", color="#fff4f8ff"),
        tweens({"id": "FadeIn", "kind": "fade", "from": 1, "to": 0, "duration": 1.6, "ease": "InOutSine"},
               {"id": "FadeOut", "kind": "fade", "to": 0.6, "duration": 1.6, "ease": "InOutSine",
                "on_complete": done}),
        {"type": "Animator", "clips": ["ShowFinish: 0.01; active 0 true Finish"]}] + reward, [finish])


def nail_scene():
    camera_show = ("Show: 2.6; scale 1 -> 1.12 ease InOutSine; position 0,0 -> 0,-60 ease InOutSine; "
                   "rotation 0 -> -3 -> 0 ease InOutSine")
    stage = node("Stage", (0, 0), None, [{"type": "Animator", "enabled": False, "default_clip": "Show", "clips": [camera_show]}],
                 [hand_view(), finger_view()])
    hint = node("HandHint", (0, -720), (820, 200), [image("panel_popup", color="#ffffffe0"), tweens(
        {"id": "In", "kind": "scale", "from": [0.3, 0.3], "to": [1, 1], "duration": 0.45, "ease": "OutBack"},
        {"id": "Out", "kind": "scale", "to": [0, 0], "duration": 0.3, "ease": "InBack"})], [
        node("Say", (0, 20), (760, 90), [text("Tap the glowing nail!", 58, "#c2407e")]),
        node("Small", (0, -50), (780, 56), [text("Colours, gems and cute stickers for every nail", 32, "#7a3b68", bold=False)])])
    howto = node("HowTo", (0, -80), (800, 640), [image("panel_popup", raycast=True), {"type": "Board"},
                                                {"type": "Animator", "default_clip": "In", "clips": [POP]}], [
        # Under the panel's ribbon, not on its edge.
        node("Title", (0, 140), (720, 100), [text("Nail art!", 72, "#c2407e")]),
        node("Line0", (0, 45), (720, 70), [text("Pick a colour, add stickers", 44, "#7a3b68", bold=False)]),
        node("Line1", (0, -20), (720, 70), [text("Drag, grow and turn them", 44, "#7a3b68", bold=False)]),
        node("Line2", (0, -85), (720, 70), [text("Hold a sticker to change it again", 42, "#7a3b68", bold=False)]),
        round_button("Ok", (0, -210), "icon_done", [bind("/Canvas/HowTo", "Board", "DisableObj"),
                                                    bind("/Canvas", "NailArt", "PlaySound")], 130)])
    hold = node("HoldIndicator", (0, 0), (120, 120), [image("sticker_hold_ring")], [
        node("Fill", (0, 0), (100, 100), [image("sticker_hold_fill", fill_method=1, fill_amount=0)])], active=False)
    # The photo of the hand leaves out the controls and the coin counter.
    capture = node("Capture", None, None, [
        {"type": "TakeScreenshot", "blink": "/Canvas/Flash", "Ui": "/Canvas/Controls",
         **({"HideToo": ["/CoinCounterTop"]} if PAYS else {}), "GameName": GAME_NAME,
         "ScreenShotName": "NailArt_", "obj": "/Canvas/Pic/Photo", "check": 0, "Startpos": 0, "FrameSprite": "photo_label"},
        {"type": "Permissions"}])
    nail = {"type": "NailArt", "DoneButton": "/Canvas/Controls/DoneButton", "capture": "/Canvas/Capture",
            "Pic": "/Canvas/Pic", "Camera": "/Canvas/Stage", "Fade": "/Canvas/Fade", "Fadepart": "/Canvas/Fadepart",
            "Hand": "/Canvas/Stage/Hand", "Finger": "/Canvas/Stage/Finger",
            "Fingers": [f"/Canvas/Stage/Hand/Slot{i}" for i in range(5)],
            "FingersBtns": [f"/Canvas/Stage/Hand/FingerButton{i}" for i in range(5)],
            "WorkingNail": "/Canvas/Stage/Finger/WorkingNail",
            "InstantiateObj": "/Canvas/Stage/Finger/WorkingNail/Controls",
            "ImagePoint": "/Canvas/Stage/Finger/WorkingNail/Stickers",
            "Finger_Items": ["/Canvas/Tools"], "Hand_items": ["/Canvas/HandHint"]}
    kids = [stage, hint, tools_panel(), nail_controls(), templates(), hold] + closing_views() + [
        node("Flash", (0, 0), (1080, 1920), [image("flash")], active=False),
        howto, capture, fade(finish_panel("PhotoScene", "Five pretty nails"))]
    return {"name": "NailArtScene", "nodes": managers() + wallet() + [
        {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#fbe2ee"}]},
        node("Backdrop", (0, 0), None, [{"type": "CameraFill", "BG": "/Backdrop/Picture"}], [
            node("Picture", (0, 0), None, [image("nail_bg", sorting_order=-20)])]),
        node("Canvas", None, None, [{"type": "Canvas"}, {"type": "GotoScene"}, nail], kids)] +
        # The coin counter (locked stickers are paid from it, and the finish pays into it).
        ([{"prefab": "CoinCounterTop"}] if PAYS else [])}


# ---- PhotoScene ----------------------------------------------------------------------------------

STAGE_K = 1 / UNIT  # the stage canvas: reference pixels to world units


def photo_scene():
    # Closer on one guest: from the crown to the hands, which stay above the buttons (the girl's
    # nails show).
    zooms = {"ZoomGirl": (1.5, (1.95, -0.7)), "ZoomMan": (1.5, (-1.95, -0.7)), "ZoomProps": (1.35, (0.0, -1.2))}
    clips, back = [], []
    for name, (s, (x, y)) in zooms.items():
        clips.append(f"{name}: 0.8; scale 1 -> {s} ease InOutSine; position 0,0 -> {x},{y} ease InOutSine")
        clips.append(f"Back{name[4:]}: 0.8; scale {s} -> 1 ease InOutSine; position {x},{y} -> 0,0 ease InOutSine")
    girl, girl_fields = finished_guest("girl", "Girl", "/Stage/StageCanvas/Guests/Girl", (520, 960), (-250, -60))
    man, man_fields = finished_guest("man", "Man", "/Stage/StageCanvas/Guests/Man", (520, 960), (250, -60))
    look = all_working(girl_fields, man_fields)
    guests = node("Guests", (0, 0), None, [look] if look else [], [girl, man])
    hearts = []
    for i, (x, y) in enumerate([(-420, 300), (420, 340), (0, 470)]):
        hearts.append(node(f"Heart{i}", (x, y), (120, 110), [image("deco_heart"), tweens(
            {"id": "Bounce", "kind": "local_move", "from": [x, y], "to": [x, y + 40], "duration": 0.6 + 0.1 * i,
             "ease": "InOutSine", "loops": -1, "loop_type": "yoyo"})]))
    props = []
    for name, sprite, (x, y), size in [("Crown", "prop_crown", (-255, 350), (200, 146)),
                                       ("Glasses", "prop_glasses", (250, 212), (200, 85)),
                                       ("Bouquet", "prop_bouquet", (-30, -560), (200, 260))]:
        props.append(node(name, (x, y), size, [image(sprite, raycast=True), {"type": "PointerHitGroup"},
                                               {"type": "MyDragScript", "ClampType": 0, "Position": 0, "Type": 1,
                                                "X1": -470, "X2": 470, "Y1": -760, "Y2": 760, "Z": 0}]))
    wall = node("WallFrame", (0, 560), (300, 240), [image("polaroid")], [
        node("Picture", (0, 20), (250, 180), [image("white", color="#f4eef2")], active=False)])
    stage_canvas = node("StageCanvas", (0, 0), (1080, 1920), [{"type": "Canvas", "mode": 1, "sort_order": 0}], [
        node("Sun", (-400, 700), (240, 240), [image("deco_sun"), {"type": "Rotate", "Rotation": 0, "speed": 25}]),
        wall,
        node("Pinwheel", (430, 620), (200, 200), [image("deco_pinwheel"), {"type": "Rotate", "Rotation": 1, "speed": 120}]),
        guests,
        node("Hearts", (0, 0), None, [{"type": "PlayAllAnim", "Anim": [f"/Stage/StageCanvas/Hearts/Heart{i}" for i in range(3)]}], hearts),
    ] + props, scale=[STAGE_K, STAGE_K])
    balloons = []
    for i, (x, y, c) in enumerate([(-2.3, -3.2, "#ff8fb8"), (2.4, 1.0, "#8fe7ff"), (-1.0, 3.5, "#ffe27a")]):
        balloons.append(node(f"Balloon{i}", (x, y), None, [image("deco_balloon", color=c, sorting_order=-10), {"type": "CatMove"}], [
            node("Count", (0, 0.3), (1.0, 0.5), [text("0", 0.36, INK, sorting_order=-9)])], scale=0.55))
    backdrop = node("Backdrop", (0, 0), None, [
        {"type": "CameraAdjust", "BG": "/Stage/Backdrop/Picture", "CameraAnim": "/Stage",
         "AnimationIn": list(zooms.keys()), "AnimationOut": [f"Back{n[4:]}" for n in zooms]},
        {"type": "ChangeBG", "Bgs_sp": ["photo_bg_0", "photo_bg_1", "photo_bg_2"], "Bg": "/Stage/Backdrop/Picture"}], [
        node("Picture", (0, 0), None, [image("photo_bg_0", sorting_order=-20)])])
    stage = node("Stage", (0, 0), None, [{"type": "Animator", "clips": clips}], [backdrop] + balloons + [stage_canvas])

    preview = node("Preview", (0, 80), (700, 900), [image("polaroid", raycast=True), {"type": "Board"},
                                                    {"type": "Animator", "default_clip": "In", "clips": [POP]},
                                                    {"type": "PlayParticles", "part": ["/Canvas/Controls/Preview/Sparkles"]}], [
        node("Photo", (0, 65), (600, 660), [image("white")]),
        node("Caption", (0, -375), (620, 90), [text("Saved to the album!", 48, "#c2407e")]),
        node("Sparkles", (0, 0), None, [sparkles(burst=40, radius=300)]),
        round_button("Close", (330, 430), "icon_close", [bind("/Canvas/Controls/Preview", "Board", "DisableObj")], 120)],
        active=False)
    bar_y = -820
    controls = node("Controls", (0, 0), None, [], [
        round_button("HomeButton", (-440, 850), "icon_home", HOME),
        node("Title", (0, 850), (600, 120), [text("Photo studio", 76, "#c2407e")]),
        round_button("AlbumButton", (440, 850), "icon_album", [bind("/Canvas", "GotoScene", "LoadScene", "AlbumScene")]),
        round_button("ZoomGirl", (-450, bar_y + 200), "icon_zoom_girl", [bind("/Stage/Backdrop", "CameraAdjust", "SelectCamera", 0)], 130),
        round_button("ZoomMan", (-300, bar_y + 200), "icon_zoom_man", [bind("/Stage/Backdrop", "CameraAdjust", "SelectCamera", 1)], 130),
        round_button("ZoomProps", (-150, bar_y + 200), "icon_zoom_props", [bind("/Stage/Backdrop", "CameraAdjust", "SelectCamera", 2)], 130),
        round_button("ZoomOut", (0, bar_y + 200), "icon_zoom_out", [bind("/Stage/Backdrop", "CameraAdjust", "SelectCamera", 7)], 130),
        round_button("Background", (-380, bar_y), "icon_background", [bind("/Stage/Backdrop", "ChangeBG", "BGChange")]),
        round_button("Shot", (0, bar_y - 10), "icon_camera", [bind("/Canvas/Capture", "TakeScreenshot", "TakeAShot")], 190),
        round_button("Party", (200, bar_y + 200), "icon_party", [bind("/Canvas/Effects", "Animator", "play", "Party"),
                                                                 bind("/Stage/StageCanvas/Hearts", "PlayAllAnim", "PlayAnim")], 130),
        round_button("Wall", (380, bar_y + 200), "icon_wall", [bind("/Canvas/Capture", "TakeScreenshot", "GetFromGaller")], 130),
        round_button("Finish", (380, bar_y), "icon_done", finish_bindings("AlbumScene"), 150),
        preview,
    ])
    effects = node("Effects", (0, 0), None, [{"type": "Animator", "clips": ["Party: 3.2; active 0 true Confetti; active 3.1 false Confetti"]}], [
        node("Confetti", (0, 900), None, [confetti(), {"type": "PlayParticles", "part": ["/Canvas/Effects/Confetti"], "isSound": True}], active=False)])
    capture = node("Capture", None, None, [
        {"type": "TakeScreenshot", "blink": "/Canvas/Flash", "Ui": "/Canvas/Controls", "GameName": GAME_NAME,
         "ScreenShotName": "Photo_", "obj": "/Canvas/Controls/Preview/Photo", "Next": "/Canvas/Controls/Preview",
         "ScreenImg": "/Stage/StageCanvas/WallFrame/Picture", "SavedCaption": "/Canvas/Controls/Preview/Caption", "check": 0, "Startpos": 0, "FrameSprite": "photo_label"},
        {"type": "Permissions"}])
    return {"name": "PhotoScene", "nodes": managers() + [
        {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#bde8ff"}]},
        stage,
        node("Canvas", None, None, [{"type": "Canvas", "sort_order": 10}, {"type": "GotoScene"}], [
            effects, controls, node("Flash", (0, 0), (1080, 1920), [image("flash")], active=False), capture])]}


# ---- AlbumScene ----------------------------------------------------------------------------------

def album_scene():
    cell = node("Cell", (0, 0), (486, 672), [image("album_cell", raycast=True), button([])], [
        node("Thumb", (0, 0), (440, 620), [image("album_loading")])])
    grid = node("GridPanel", (0, -120), (1040, 1560), [image("white", raycast=True, color="#ffffff00"), {"type": "ClipRect"},
                                                       {"type": "ScrollView", "content": "Grid", "vertical": True}], [
        node("Grid", (0, 780), (1040, 1560), pivot=(0.5, 1.0))], active=False)
    viewer = node("Viewer", (0, -60), (960, 1320), [image("viewer_frame", raycast=True)], [
        node("Picture", (0, 0), (900, 1240), [image("album_loading")]),
        round_button("Previous", (-400, -760), "icon_prev", [bind("/Canvas/Album", "PhotoAlbum", "PreviousPicture")]),
        round_button("Next", (400, -760), "icon_next_pic", [bind("/Canvas/Album", "PhotoAlbum", "NextPicture")]),
        round_button("Grid", (0, -760), "icon_grid", [bind("/Canvas/Album", "PhotoAlbum", "ShowGrid")]),
        node("Counter", (0, 720), (400, 80), [text("", 52, "#c2407e")])], active=False)
    empty = node("Empty", (0, -60), (700, 640), [image("album_empty"), {"type": "Animator", "default_clip": "In", "clips": [POP]}], [
        node("Say", (0, -420), (900, 100), [text("No photos yet!", 72, "#c2407e")]),
        node("Small", (0, -510), (900, 70), [text("Take one in the photo studio", 44, "#7a3b68", bold=False)]),
        round_button("Studio", (0, -660), "icon_camera", [bind("/Canvas", "GotoScene", "LoadScene", "PhotoScene")], 170)],
        active=False)
    album = {"type": "PhotoAlbum", "GameName": GAME_NAME, "GridPanel": "/Canvas/GridPanel", "Scroll": "/Canvas/GridPanel",
             "Grid": "/Canvas/GridPanel/Grid", "Cell": "/Canvas/Templates/Cell", "Viewer": "/Canvas/Viewer",
             "ViewerImage": "/Canvas/Viewer/Picture", "Counter": "/Canvas/Viewer/Counter", "Empty": "/Canvas/Empty",
             "Placeholder_sp": "album_broken", "Loading_sp": "album_loading", "columns": 2, "gap": 30}
    return {"name": "AlbumScene", "nodes": managers() + [
        {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#fff1e0"}]},
        node("Canvas", None, None, [{"type": "Canvas"}, {"type": "GotoScene"}], [
            node("Background", (0, 0), (1080, 1920), [image("album_bg")]),
            grid, viewer, empty,
            node("Header", (0, 850), (700, 120), [text("My photo album", 64, "#ffffff")]),
            round_button("HomeButton", (-440, 850), "icon_home", HOME),
            round_button("StudioButton", (440, 850), "icon_camera", [bind("/Canvas", "GotoScene", "LoadScene", "PhotoScene")]),
            node("Templates", None, None, [], [cell], active=False),
            node("Album", None, None, [album])])]}


def main():
    scenes = ROOT / "assets" / "scenes"
    for data in (nail_scene(), photo_scene(), album_scene()):
        path = scenes / f"{data['name']}.json"
        scenelib.write(path, data)
        print("wrote", path.relative_to(ROOT))
    index_path = scenes / "index.json"
    index = json.loads(index_path.read_text())
    for name in ("NailArtScene", "PhotoScene", "AlbumScene"):
        if name not in index["scenes"]:
            index["scenes"].append(name)
    index_path.write_text(json.dumps(index) + "\n")


if __name__ == "__main__":
    main()
