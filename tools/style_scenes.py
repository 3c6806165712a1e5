#!/usr/bin/env python3
"""Writes the makeup and dress-up scenes, assets/scenes/MakeUpScene.json (the girl's face),
DressingScene.json (the girl, made up as stored) and MenDressingScene.json (the man), and the
selection path of the main menu, assets/prefabs/SelectionPath.json:

    python3 tools/style_scenes.py [--manifest FILE] [--out DIR]

The characters and item pictures come from the art manifest (assets/art/style_manifest.json):
each base picture ("girl_face", "girl_body", "man_body") with its size, and for each category
its layer (the base it is drawn on) and its items, each with its picture, its tray icon and
the picture's top-left place and size in the pixels of its base. Items of one category that
are not all drawn in one box get a wrapper picture each (lay_<picture>.svg, written here),
the size of the category's box, that holds the item picture at its own place, so that one
character picture per category shows every item exactly where it belongs.

Layout, in canvas reference pixels (1080 x 1920, origin at the centre, y up): home, undo and
surprise buttons along the top right (the coin counter sits top left), the character in the
middle, the item tray and below it the category bar at the bottom; the Done control at the
right under the top row; the finished look, the leave question and the locks over all.
"""
import argparse
import json
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import scenelib  # noqa: E402
from scenelib import bind, button, image, node, text  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
ART = ROOT / "assets" / "art"

CHAR_BOX = (980, 1120)   # the character fits this box
CHAR_Y = 130             # character centre
TRAY_Y = -570            # the item tray
BAR_Y = -822             # the category bar
SLOT = 176               # item button size
SLOT_STEP = 196
CAT = 190                # category button size
CAT_STEP = 235           # the spacing of category buttons: the row slides one step at a time
CAT_X0 = -420
TOP_Y = 845
REWARD = 80              # coins for the first finished look (a multiple of 40 lands whole on the counter)

# Categories of each scene, in hand-out order, with their picker's settings:
# (key, show item 0 at start, has a "none" button, fades in)
MAKEUP = [("Blush", False, True), ("EyesBrows", True, False), ("EyeBall", True, False),
          ("EyeLashes", False, True), ("EyeShades", False, True), ("Lipstick", False, True),
          ("Hairs", True, False), ("Earings", False, True), ("Necklace", False, True)]
DRESS = [("GirlDress", True, False), ("GirlBottom", True, False), ("Girlbag", False, True),
         ("GirlShoe", True, False), ("GirlFlowers", False, True), ("GirlGlasses", False, True)]
MEN = [("MenBotom", True, False), ("MenShirt", True, False), ("MenCoats", False, True),
       ("MenHairs", True, False), ("MenShoes", True, False), ("MenEyeBall", True, False)]
# Drawing order on each character, back to front.
FACE_ORDER = ["EyeBall", "EyeShades", "EyeLashes", "EyesBrows", "Blush", "Lipstick", "Necklace", "Hairs", "Earings"]
GIRL_ORDER = ["GirlShoe", "GirlBottom", "GirlDress", "Necklace_body", "EyeBall_body", "EyeShades_body",
              "EyeLashes_body", "EyesBrows_body", "Blush_body", "Lipstick_body", "Hairs_body", "Earings_body",
              "GirlFlowers", "GirlGlasses", "Girlbag"]
MAN_ORDER = ["MenShoes", "MenBotom", "MenShirt", "MenCoats", "MenEyeBall", "MenHairs"]
# The final look's picture and sprite list fields for each category key.
MAKEUP_FIELDS = {"Blush": "Blush", "EyesBrows": "EyeBrows", "EyeBall": "EyeBalls", "EyeLashes": "EyeLashes",
                 "EyeShades": "EyeShadows", "Lipstick": "Lipstick", "Hairs": "Hairs", "Earings": "Earings",
                 "Necklace": "Necklace"}
# Locked items: (item index, coins or video, price); two or three per category, never item 0.
LOCKS = [(5, True, 60), (7, False, 0)]
VIDEO_COIN_PRICE = 90  # what a video item costs when the grown-ups switch videos off
LOCKS_THIRD = (3, True, 40)   # a third lock in every second category
ITEM_ID_BASE = {"MakeUpScene": 1000, "DressingScene": 2000, "MenDressingScene": 3000}  # the shop has 100s

PULSE = "Pulse: 1.2 loop; scale 1 -> 1.08 -> 1 ease InOutSine"
POP = "In: 0.5; scale 0.3 -> 1.08 -> 1 ease OutBack"
BOUNCE = "Bounce: 0.8 loop; position 0,0 -> 0,-18 -> 0,0 ease InOutSine"


# ---- building blocks (tools/scenelib.py, with the style scenes' own sparkles) -----------------

# The style scenes' sparkles: a little slower and smaller than the spa's.
STYLE_SPARKLES = {"speed_min": 160, "speed_max": 420, "gravity": [0, -420], "size_start": 52}


def sparkles(burst=26, **extra):
    return scenelib.sparkles(burst, **{**STYLE_SPARKLES, **extra})


def economy_prefabs(name):
    """The coin wallet's prefab, once the economy's files are in the tree."""
    return [{"prefab": name}] if (ROOT / "assets" / "prefabs" / f"{name}.json").exists() else []


def has_purchase_item():
    """PurchaseItem is there once the economy code is in the tree."""
    for h in (ROOT / "game").rglob("*.h"):
        if re.search(r"class\s+PurchaseItem\b", h.read_text(errors="ignore")):
            return True
    return False


# ---- the art: bases, item boxes, wrappers -----------------------------------------------------

def category_box(cat, drawn_only=False):
    items = [i for i in cat["items"] if not drawn_only or i["w"] * i["h"] > 4] or cat["items"]
    x0 = min(i["x"] for i in items)
    y0 = min(i["y"] for i in items)
    x1 = max(i["x"] + i["w"] for i in items)
    y1 = max(i["y"] + i["h"] for i in items)
    return x0, y0, x1 - x0, y1 - y0


def embed(picture, dx, dy):
    """The drawing of an item picture as a nested svg placed at (dx, dy)."""
    src = (ART / f"{picture}.svg").read_text()
    src = re.sub(r"<\?xml[^>]*>", "", src).strip()
    m = re.match(r"<svg\b([^>]*)>", src)
    attrs = re.sub(r'\s(x|y)="[^"]*"', "", m.group(1))
    return f'<svg x="{dx}" y="{dy}"{attrs}>' + src[m.end():]


WRAPPERS = set()  # the wrapper pictures written by this run


def wrap(name, note, box, parts, write):
    """Writes lay_<name>.svg, the size of box, holding each (picture, x, y) at its place."""
    WRAPPERS.add(name)
    bx, by, bw, bh = box
    if write:
        body = "\n".join("  " + embed(pic, x - bx, y - by) for pic, x, y in parts)
        (ART / f"{name}.svg").write_text(
            f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{bw}" height="{bh}" viewBox="0 0 {bw} {bh}">\n  <!-- {note} -->\n{body}\n</svg>\n')
    return name


def union(boxes):
    x0 = min(b[0] for b in boxes)
    y0 = min(b[1] for b in boxes)
    return x0, y0, max(b[0] + b[2] for b in boxes) - x0, max(b[1] + b[3] for b in boxes) - y0


def layer_sprites(key, cat, write):
    """The character picture of each item: the item picture itself when every item of the
    category shares one box, else a wrapper the size of the category's box."""
    items = cat["items"]
    box = category_box(cat, drawn_only=True)
    if all((i["x"], i["y"], i["w"], i["h"]) == box for i in items):
        return [i["picture"] for i in items], box
    # An item drawn as nothing (a "none" entry of the art, a dot of a picture) stays itself.
    return [i["picture"] if i["w"] * i["h"] <= 4 else
            wrap(f"lay_{i['picture']}", f"{key}: {i['picture']} at its place in the box of its category.", box,
                 [(i["picture"], i["x"], i["y"])], write) for i in items], box


def back_sprites(key, cat, write):
    """The pictures behind the base of a category whose items have a back part (long hair):
    one wrapper per item in the box of all backs, no picture for an item without one."""
    backs = [i["back"] for i in cat["items"] if "back" in i]
    if not backs:
        return None
    box = union([(b["x"], b["y"], b["w"], b["h"]) for b in backs])
    names = []
    for i in cat["items"]:
        b = i.get("back")
        # An item without a back part shows nothing there (an empty name in the list).
        names.append(wrap(f"lay_{i['picture']}_back", f"{key}: the back of {i['picture']}, behind the body.", box,
                          [(b["picture"], b["x"], b["y"])], write) if b else "")
    return names, box


class Character:
    """A base picture placed on the canvas: scale and position of its pixels."""

    def __init__(self, base, centre=(0, CHAR_Y), box=CHAR_BOX):
        self.base = base
        self.scale = min(box[0] / base["w"], box[1] / base["h"])
        self.centre = centre

    @property
    def size(self):
        return (self.base["w"] * self.scale, self.base["h"] * self.scale)

    def place(self, box):
        """Local position and size under the character node of a box in base pixels."""
        x, y, w, h = box
        s = self.scale
        return ((x + w / 2 - self.base["w"] / 2) * s, (self.base["h"] / 2 - (y + h / 2)) * s), (w * s, h * s)


# ---- a style scene ----------------------------------------------------------------------------

class StyleScene:
    def __init__(self, name, manifest, base_key, cats, order, bar_type, picker_type, next_scene, look, write):
        self.name = name
        self.m = manifest
        self.cats = cats
        self.order = order
        self.bar_type = bar_type
        self.picker_type = picker_type
        self.next_scene = next_scene
        self.look = look          # "makeup", "girl" or "man": the finished look's composition
        self.write = write
        self.char = Character(manifest[base_key])
        self.base_key = base_key
        self.purchase = has_purchase_item()
        # Back to front: the manifest's order when it gives one ("<base>" the base picture,
        # "Key/back" the back part of a category's items), else ours.
        drawn = manifest.get("draw_order", {}).get(base_key)
        self.drawn = drawn if drawn else ["<base>"] + order
        self.sprites = {}         # category key -> (character sprites, box)
        self.backs = {}           # category key -> (back sprites, box)
        for entry in self.drawn + [c[0] for c in cats]:
            key = entry.split("/")[0]
            if key in manifest["categories"] and key not in self.sprites:
                cat = manifest["categories"][key]
                self.sprites[key] = layer_sprites(key, cat, write)
                back = back_sprites(key, cat, write)
                if back:
                    self.backs[key] = back

    def cat(self, key):
        return self.m["categories"][key]

    def cat_icon(self, key):
        cat = self.cat(key)
        return cat.get("icon") or cat["items"][0]["icon"]

    # The character with one picture per layer; `live` names the layers the pickers drive.
    def character(self, name, path, live, first_shown, look_comp=None):
        kids = []
        for entry in self.drawn:
            if entry == "<base>":
                kids.append(node("Base", (0, 0), self.char.size, [image(self.char.base["sprite"])]))
                continue
            key, _, part = entry.partition("/")
            if key not in self.sprites:
                continue
            shown = key in first_shown
            if part == "back":
                if key not in self.backs:
                    continue
                sprites, box = self.backs[key]
                pos, size = self.char.place(box)
                kids.append(node(f"{key}Back", pos, size, [
                    image(next((b for b in sprites if b), ""), color="#ffffff00"),
                    {"type": "MirrorLayer", "Source": f"{path}/{key}", "Source_sp": self.sprites[key][0],
                     "Mirror_sp": sprites}]))
                continue
            sprites, box = self.sprites[key]
            pos, size = self.char.place(box)
            kids.append(node(key, pos, size, [image(sprites[0], color="#ffffff" if shown else "#ffffff00")]))
        for key in live:
            if key in self.sprites:
                pos, _ = self.char.place(self.sprites[key][1])
                kids.append(node(f"{key}Sparkles", pos, None, [sparkles(radius=60)]))
        comps = [look_comp] if look_comp else []
        return node(name, self.char.centre, self.char.size, comps, kids)

    def item_button(self, key, k, item, item_id, lock):
        path_picker = f"/Canvas/Pickers/{key}"
        act = [bind(path_picker, self.picker_type, "SelectItem", k), bind(path_picker, self.picker_type, "EnableNext")]
        kids = [node("Icon", (0, 4), (SLOT - 36, SLOT - 36), [image(item["icon"])])]
        comps = [image("style_slot", raycast=True)]
        if lock and self.purchase:
            _, coin, price = lock
            purchase = {"type": "PurchaseItem", "item_Id": item_id, "item_Lock": "Lock", "_coin": coin,
                        "value_Amount": price, "perform_Function": act}
            if coin:
                purchase["price_Text"] = "Lock/Price"
            else:
                # With videos off (the grown-ups' corner) the item sells for coins instead.
                purchase.update({"videoCoinPrice": VIDEO_COIN_PRICE, "VideoBadge": "Lock/Video",
                                 "CoinOffer": "Lock/CoinOffer", "price_Text": "Lock/CoinOffer/Price"})
            comps += [button([]), purchase]
        else:
            comps.append(button(act))
        if lock:
            _, coin, price = lock
            lock_kids = [node("Badge", (0, 0), (80, 88), [image("style_lock")])]
            if coin:
                lock_kids.append(node("Coin", (-34, -58), (48, 48), [image("icon_coins")]))
                lock_kids.append(node("Price", (22, -58), (90, 50), [
                    text(str(price), 38, "#6b2d5c")]))
            else:
                lock_kids.append(node("Video", (0, -56), (72, 56), [image("style_video")]))
                lock_kids.append(node("CoinOffer", (0, 0), None, [], [
                    node("Coin", (-34, -58), (48, 48), [image("icon_coins")]),
                    node("Price", (22, -58), (90, 50), [text(str(VIDEO_COIN_PRICE), 38, "#6b2d5c")])], active=False))
            kids.append(node("Lock", (0, 0), (SLOT, SLOT), [image("white", color="#ffffff80")], lock_kids))
        return node(f"Item{k}", None, (SLOT, SLOT), comps, kids)

    def item_list(self, ci, key, with_none):
        items = self.cat(key)["items"]
        bid = ITEM_ID_BASE[self.name] + ci * 20
        locks = list(LOCKS) + ([LOCKS_THIRD] if ci % 2 else [])
        lock_at = {i: l for l in locks for i in [l[0]] if i < len(items)}
        buttons = []
        if with_none:
            buttons.append(node("None", None, (SLOT, SLOT), [
                image("style_slot", raycast=True),
                button([bind(f"/Canvas/Pickers/{key}", self.picker_type, "NoneImg"),
                        bind(f"/Canvas/Pickers/{key}", self.picker_type, "EnableNext")])], [
                node("Icon", (0, 4), (SLOT - 50, SLOT - 50), [image("style_none")])]))
        for k, item in enumerate(items):
            buttons.append(self.item_button(key, k, item, bid + k, lock_at.get(k)))
        n = len(buttons)
        width = n * SLOT_STEP + 40
        # The list's origin is its pivot: a list wider than the tray starts at its left edge
        # (-540 from the tray's centre) and scrolls; a shorter one sits in the middle.
        pivot_x = min(0.5, 540 / width)
        x = -pivot_x * width + 20 + SLOT_STEP / 2
        for b in buttons:
            b["position"] = [round(x, 2), 0]
            x += SLOT_STEP
        return node(f"List{key}", (0, -10), (width, 200), [], buttons, active=False, pivot=(pivot_x, 0.5))

    def pickers(self):
        """The pickers, one node each, active from the start (armed, nothing chosen)."""
        return node("Pickers", None, None, [], [
            node(key, None, None, [self.picker(ci, key, [f"/Canvas/Tray/List{key}/Item{k}"
                                                          for k in range(len(self.cat(key)["items"]))])])
            for ci, (key, _, _) in enumerate(self.cats)])

    def picker(self, ci, key, buttons):
        live_path = f"/Canvas/{self.char_name}/{key}"
        p = {"type": self.picker_type, "Item_name": key,
             "Bar": "/Canvas/Bar", "Changing_sp": self.sprites[key][0], "DefImage": live_path,
             "Buttons": buttons, "def_sp": "style_slot", "Select_sp": "style_slot_sel",
             "Part": [f"/Canvas/{self.char_name}/{key}Sparkles"],
             "isImageActive": False, "isPlayAnim": self.picker_type == "MenuItems"}
        if key == "GirlDress":
            p.update({"isDress": True, "Bottom": f"/Canvas/{self.char_name}/GirlBottom",
                      "BottomItem": "/Canvas/Pickers/GirlBottom"})
        if key == "GirlBottom":
            p.update({"isBottom": True, "Dress": f"/Canvas/{self.char_name}/GirlDress",
                      "DressItem": "/Canvas/Pickers/GirlDress"})
        return p

    def bar(self):
        n = len(self.cats)
        buttons = []
        for k, (key, _, _) in enumerate(self.cats):
            icon = self.cat_icon(key)
            buttons.append(node(f"Cat{k}", (CAT_X0 + k * CAT_STEP, 0), (CAT, CAT), [
                image("style_cat", raycast=True),
                button([bind("/Canvas/Bar", self.bar_type, "SelectList", k)], enabled=False)], [
                node("Icon", (0, 4), (CAT - 50, CAT - 50), [image(icon)]),
                node("Marker", (0, 104), (60, 66), [image("style_marker"),
                                                    {"type": "Animator", "default_clip": "Bounce", "clips": [BOUNCE]}],
                     active=False)]))
        comp = {"type": self.bar_type, "Content": "/Canvas/Bar/Row", "Done": "/Canvas/Done",
                "ListBars": [f"/Canvas/Tray/List{c[0]}" for c in self.cats], "LeftScroll": "/Canvas/Tray",
                "Buttons": [f"/Canvas/Bar/Row/Cat{k}" for k in range(n)],
                "def_sp": "style_cat", "Select_sp": "style_cat_sel"}
        return node("Bar", (0, BAR_Y), (1080, 250), [image("style_bar"), comp], [node("Row", (0, 0), None, [], buttons)])

    def tray(self):
        lists = [self.item_list(ci, key, none) for ci, (key, _, none) in enumerate(self.cats)]
        return node("Tray", (0, TRAY_Y), (1080, 236), [
            image("style_tray", raycast=True), {"type": "ClipRect"},
            {"type": "ScrollView", "horizontal": True, "vertical": False}], lists)

    def look_component(self, name):
        """The final look's component for the finished-look character `name`."""
        base = f"/Canvas/Ends/Finish/{name}"
        if self.look == "makeup":
            c = {"type": "SetmakeUpItems"}
            for key, field in MAKEUP_FIELDS.items():
                c[field] = f"{base}/{key}"
                c[field + "_sp"] = self.sprites[key][0]
            return c
        c = {"type": "AllWorking"}
        if self.look == "girl":
            for key, field in MAKEUP_FIELDS.items():
                if key + "_body" in self.sprites:
                    c[field] = f"{base}/{key}_body"
                    c[field + "_sp"] = self.sprites[key + "_body"][0]
            for key in ["GirlBottom", "GirlDress", "Girlbag", "GirlShoe", "GirlFlowers", "GirlGlasses"]:
                c[key] = f"{base}/{key}"
                c[key + "_sp"] = self.sprites[key][0]
        else:
            for key in ["MenBotom", "MenShirt", "MenCoats", "MenHairs", "MenShoes", "MenEyeBall"]:
                c[key] = f"{base}/{key}"
                c[key + "_sp"] = self.sprites[key][0]
        return c

    def made_up_component(self):
        """The girl of the dress-up scene wears her stored makeup."""
        c = {"type": "SetmakeUpItems"}
        for key, field in MAKEUP_FIELDS.items():
            if key + "_body" in self.sprites:
                c[field] = f"/Canvas/{self.char_name}/{key}_body"
                c[field + "_sp"] = self.sprites[key + "_body"][0]
        return c

    def ends(self):
        title = {"makeup": "Beautiful!", "girl": "What a look!", "man": "Looking sharp!"}[self.look]
        finish_char = Character(self.char.base, centre=(0, 50), box=(800, 1100))
        saved = self.char
        self.char = finish_char
        shown = list(self.sprites)
        look = self.character("Look", "/Canvas/Ends/Finish/Look", [], shown, self.look_component("Look"))
        self.char = saved
        confetti = node("Confetti", (0, 760), None, [sparkles(burst=70, rate=40, duration=3, speed_min=150,
                                                              speed_max=520, gravity=[0, -420], size_start=64,
                                                              lifetime=2.2, direction=270, spread=150,
                                                              max_particles=300, play_on_enable=True,
                                                              color_start="#ff5fa8ff", color_end="#ffd04a00")])
        finish = node("Finish", (0, 0), (1080, 1920), [
            image("white", raycast=True, color="#fff0f7e6"), {"type": "PointerHitGroup"},
            {"type": "Animator", "default_clip": "In", "clips": ["In: 0.4; alpha 0 -> 1 ease OutQuad"]}], [
            node("Frame", (0, 60), (900, 1200), [image("style_frame")]),
            look,
            node("Title", (0, 760), (900, 130), [text(title, 96, "#c2407e")]),
            confetti,
            node("Home", (-300, -720), (150, 150), [
                image("icon_home", raycast=True),
                button([bind("/Canvas", "GotoScene", "LoadSceneWithAd", "MainMenu")])]),
            node("Next", (300, -720), (264, 192), [
                image("icon_next", raycast=True),
                button([bind("/Canvas", "GotoScene", "LoadSceneWithAd", self.next_scene)]),
                {"type": "Animator", "default_clip": "In", "clips": [POP + "; then Pulse", PULSE]}]),
        ], active=False)
        return node("Ends", (0, 0), None, [
            {"type": "Animator", "clips": ["ShowFinish: 0.01; active 0 true Finish"]}], [finish])

    def ask(self):
        return node("Ask", (0, 0), (4000, 4000), [
            image("white", raycast=True, color="#2a0f28b0"), {"type": "PointerHitGroup"}], [
            node("Panel", (0, 0), (860, 700), [
                image("panel_popup"),
                {"type": "NamedTweens", "tweens": [
                    {"id": "Open", "kind": "scale", "from": 0.4, "to": 1, "duration": 0.35, "ease": "OutBack"}]}], [
                node("Title", (0, 268), (640, 100), [text("Leave?", 58)]),
                node("Icon", (0, 60), (200, 200), [image("icon_home")]),
                node("Stay", (-190, -230), (300, 140), [
                    image("btn_no", raycast=True), button([bind("/Canvas", "LeaveAsk", "Stay")])], [
                    node("Label", (0, 8), (280, 110), [text("Stay", 54)])]),
                node("Leave", (190, -230), (300, 140), [
                    image("btn_yes", raycast=True), button([bind("/Canvas", "LeaveAsk", "Leave")])], [
                    node("Label", (0, 8), (280, 110), [text("Leave", 54)])]),
            ])], active=False)

    def build(self):
        self.char_name = {"girl_face": "Face", "girl_body": "Girl", "man_body": "Man"}[self.base_key]
        live = [c[0] for c in self.cats]
        first = [c[0] for c in self.cats if c[1]]
        if self.look == "girl":  # the made-up face is always shown
            first += [k for k in self.sprites if k.endswith("_body")]
        made_up = self.made_up_component() if self.look == "girl" else None
        character = self.character(self.char_name, f"/Canvas/{self.char_name}", live, first, made_up)
        pickers = [f"/Canvas/Pickers/{c[0]}" for c in self.cats]
        done_click = [bind("/Canvas", "GotoScene", "SetPlayerPref"), bind("/Canvas", "LeaveAsk", "Finished"),
                      bind("/Canvas/Ends", "Animator", "play", "ShowFinish"), bind("/Canvas/Done", "PlayReward", "Pay")]
        kids = [
            node("Background", (0, 0), (1080, 1920), [image("bg_menu")]),
            character,
            node("LookSparkles", (0, CHAR_Y), None, [sparkles(burst=60, radius=300)]),
            self.tray(),
            self.bar(),
            self.pickers(),
            node("Home", (440, TOP_Y), (150, 150), [
                image("icon_home", raycast=True), button([bind("/Canvas", "LeaveAsk", "Home")])]),
            node("Undo", (265, TOP_Y), (150, 150), [
                image("style_undo", raycast=True), button([bind("/Canvas/Undo", "LookHistory", "Undo")]),
                {"type": "LookHistory", "UndoButton": ""}]),
            node("Surprise", (90, TOP_Y), (150, 150), [
                image("style_surprise", raycast=True), button([bind("/Canvas/Surprise", "SurpriseLook", "Surprise")]),
                {"type": "SurpriseLook", "Pickers": pickers, "Bar": "/Canvas/Bar", "Part": "/Canvas/LookSparkles"}]),
            node("Done", (400, 630), (200, 200), [
                image("style_done", raycast=True), button(done_click),
                {"type": "Animator", "default_clip": "In", "clips": [POP + "; then Pulse", PULSE]},
                # The first finished look pays: the coins fly from Done to the counter.
                {"type": "PlayReward", "Amount": REWARD}], active=False),
            self.ends(),
            self.ask(),
        ]
        return {"name": self.name, "nodes": [
            {"prefab": "GameManager"},
            {"prefab": "SoundManager"},
        ] + economy_prefabs("CoinManager") + [
            {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#fbe3ee"}]},
            node("Canvas", None, None, [{"type": "Canvas"}, {"type": "GotoScene"}, {"type": "LeaveAsk", "Ask": "/Canvas/Ask"}],
                 kids),
        ] + economy_prefabs("CoinCounter") + [
        ]}


# ---- the selection path of the main menu ------------------------------------------------------

# The stations in opening order: (name, picture, the scene it opens or None for a new day).
STATIONS = [("Spa", "btn_play_spa", "SpaScene"), ("MakeUp", "sel_makeup", "MakeUpScene"),
            ("Dressing", "sel_dress", "DressingScene"), ("Nails", "sel_nails", "NailArtScene"),
            ("MenSpa", "btn_play_menspa", "MenSpaScene"), ("MenDressing", "sel_mendress", "MenDressingScene"),
            ("Photo", "sel_photo", "PhotoScene"), ("Album", "sel_album", "AlbumScene"),
            ("NewDay", "sel_newday", None)]
# A winding road from the top left down to the bottom: three rows of three, turning at the ends.
STATION_POS = [(-330, 250), (0, 300), (330, 250), (330, -60), (0, -10), (-330, -60),
               (-330, -370), (0, -320), (330, -370)]
STATION = 230
PATH = "/SelectionPath"  # its own canvas at the top of the menu, so the prefab's paths hold anywhere


def station(i, name, picture, scene):
    if scene:
        click = [bind(PATH, "GotoScene", "LoadSceneWithAd", scene)]
    else:
        click = [bind(PATH, "SelectionScene", "Click"), bind(f"{PATH}/Path/{name}", "GatedButton", "Open")]
    marker = node("Played", (78, 78), (96, 96), [
        image("sel_star"),
        {"type": "NamedTweens", "tweens": [
            {"id": "Play", "kind": "scale", "from": 0.2, "to": 1, "duration": 0.5, "ease": "OutBack"}]}], [
        node("Burst", (0, 0), None, [sparkles(burst=30, size_start=44, speed_max=360)])], active=False)
    comps = [image(picture, raycast=True), {"type": "Button", "interactable": False, "on_click": click}]
    if not scene:  # a new day is for grown-ups: behind the parental gate
        comps.append({"type": "GatedButton", "onPassed": [
            bind(PATH, "GotoScene", "ResetPlayerPref"), bind(PATH, "SelectionScene", "Refresh")]})
    return node(name, STATION_POS[i], (STATION, STATION), comps, [
        marker,
        node("Lock", (0, -6), (84, 92), [image("sel_lock")]),
        node("Here", (0, 168), (92, 100), [image("sel_here"),
                                           {"type": "Animator", "default_clip": "Bounce", "clips": [BOUNCE]}],
             active=False),
    ])


def stones():
    """Stepping stones between neighbouring stations."""
    out = []
    for a, b in zip(STATION_POS, STATION_POS[1:]):
        for t in (0.36, 0.5, 0.64):
            x = a[0] + (b[0] - a[0]) * t
            y = a[1] + (b[1] - a[1]) * t
            out.append(node(f"Stone{len(out)}", (x, y), (56, 40), [image("sel_stone")]))
    return node("Road", (0, 0), None, [], out)


def selection_path():
    stations = [station(i, *s) for i, s in enumerate(STATIONS)]
    path = node("Path", (0, -230), None, [], [stones()] + stations)
    return node("SelectionPath", None, None, [
        {"type": "Canvas", "sort_order": 1}, {"type": "GotoScene"},
        {"type": "SelectionScene", "AllScenes": [f"Path/{s[0]}" for s in STATIONS]}],
        [path])


# ---- the manifest -----------------------------------------------------------------------------

def fake_manifest(drawn=False):
    """A stand-in with the manifest's shape. drawn: every picture one the game already has
    (for categories the art has not reached yet); else named pictures, for tests of the
    scenes' wiring."""
    cats = {}
    keys = [k for k, _, _ in MAKEUP] + [k for k, _, _ in DRESS] + [k for k, _, _ in MEN]
    for key in keys + [k + "_body" for k, _, _ in MAKEUP]:
        layer = ("girl_face" if key in dict((k, 0) for k, _, _ in MAKEUP) else
                 "man_body" if key.startswith("Men") else "girl_body")
        n = 12 if key == "GirlDress" else 8
        items = []
        for i in range(n):
            pic = (f"fake{'Top' if key == 'GirlDress' and i < 9 else ''}_{key}_{i}")
            if drawn:
                items.append({"picture": "sparkle", "icon": "sparkle", "x": 300, "y": 300, "w": 100, "h": 100})
            else:
                items.append({"picture": pic, "icon": "sparkle", "x": 100 + 10 * (i % 2), "y": 100, "w": 200, "h": 100})
        cats[key] = {"layer": layer, "items": items}
    return {"girl_face": {"sprite": "girl_base", "w": 760, "h": 900},
            "girl_body": {"sprite": "girl_base", "w": 760, "h": 900},
            "man_body": {"sprite": "man_base", "w": 760, "h": 900}, "categories": cats}


def complete(manifest):
    """Fills categories and bases the art does not have yet with stand-ins (said aloud)."""
    fake = fake_manifest(drawn=True)
    for base in ("girl_face", "girl_body", "man_body"):
        if base not in manifest:
            print(f"note: no base {base} in the manifest; using a stand-in")
            manifest[base] = fake[base]
    for key, cat in fake["categories"].items():
        if key not in manifest["categories"]:
            print(f"note: no category {key} in the manifest; using stand-ins")
            manifest["categories"][key] = cat
            manifest.get("draw_order", {}).pop(cat["layer"], None)
    return manifest


def scenes(manifest, write):
    manifest = complete(manifest)
    return [
        StyleScene("MakeUpScene", manifest, "girl_face", MAKEUP, FACE_ORDER, "MakeUpMenuBar", "MenuItems",
                   "DressingScene", "makeup", write).build(),
        StyleScene("DressingScene", manifest, "girl_body", DRESS, GIRL_ORDER, "DressingItems", "DressingMenu",
                   "NailArtScene", "girl", write).build(),
        StyleScene("MenDressingScene", manifest, "man_body", MEN, MAN_ORDER, "DressingItems", "DressingMenu",
                   "MainMenu", "man", write).build(),
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manifest", default=str(ART / "style_manifest.json"))
    ap.add_argument("--fake", action="store_true", help="use stand-in pictures (no manifest needed)")
    ap.add_argument("--out", default=str(ROOT / "assets"))
    args = ap.parse_args()
    manifest = fake_manifest() if args.fake else json.loads(pathlib.Path(args.manifest).read_text())
    out = pathlib.Path(args.out)
    write_art = not args.fake and out.resolve() == (ROOT / "assets").resolve()
    (out / "scenes").mkdir(parents=True, exist_ok=True)
    (out / "prefabs").mkdir(parents=True, exist_ok=True)
    for s in scenes(manifest, write_art):
        p = out / "scenes" / f"{s['name']}.json"
        scenelib.write(p, s)
        print("wrote", p)
    if write_art:  # wrappers of items the art no longer has
        for old in ART.glob("lay_*.svg"):
            if old.stem not in WRAPPERS:
                old.unlink()
                print("removed", old.relative_to(ROOT))
    p = out / "prefabs" / "SelectionPath.json"
    scenelib.write(p, selection_path())
    print("wrote", p)


if __name__ == "__main__":
    main()
