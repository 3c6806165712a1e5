#!/usr/bin/env python3
"""Writes the economy's prefabs and its shop scene: the wallet (CoinManager), the menu's coin
counter, streak calendar, daily gift and wheel button (MenuEconomy), the wheel panel that is
popup 0 of the GameManager prefab, counters for play scenes (CoinCounter at the top left,
CoinCounterTop at the top centre) and the shop
scene of lockable items (ShopScene). Run from the repository root; it rewrites the files."""
import json, os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scenelib as lib  # noqa: E402
from scenelib import bind, placed  # noqa: E402

INK = "#6b2d5c"

def text(name, s, pos, size, font, color="#ffffff", bold=True, **kw):
    return placed(name, pos, size, [lib.text(s, font, color, bold)], **kw)

def image(name, sprite, pos, size, ray=False, extra=None, children=None, **kw):
    # The prefabs say whether a picture takes hits either way.
    return placed(name, pos, size, [lib.image(sprite, raycast=ray, raycast_target=ray)] + (extra or []), children, **kw)

def button(name, sprite, pos, size, clicks, children=None, extra=None, **kw):
    return placed(name, pos, size, [lib.image(sprite, raycast=True), lib.button(clicks)] + (extra or []), children, **kw)

def pulse(delay=0.0):
    return {"type": "NamedTweens", "tweens": [{"id": "Pulse", "kind": "scale", "to": 1.06, "duration": 0.9,
            "ease": "InOutSine", "loops": -1, "loop_type": "yoyo", "autoplay": True, "delay": delay}]}

def open_tween():
    return {"type": "NamedTweens", "tweens": [{"id": "Open", "kind": "scale", "from": 0.4, "to": 1,
            "duration": 0.35, "ease": "OutBack"}]}

def sparkle(name="Sparkle", burst=18, pos=(0, 0)):
    return {"name": name, "position": list(pos), "components": [{"type": "ParticleEffect", "sprite": "sparkle",
            "burst": burst, "lifetime": 0.9, "speed_min": 120, "speed_max": 360, "size_start": 46, "size_end": 6,
            "color_start": "#fff6b0ff", "color_end": "#ffd0f000", "play_on_enable": False, "max_particles": 48}]}

def counter(name, pos):
    """A coin counter: child 0 the landing point (the coin icon), child 1 the amount text."""
    return image(name, "coin_counter", pos, [340, 110], children=[
        image("Coin", "coin", [-150, 6], [110, 110]),
        text("Amount", "0", [30, 8], [220, 90], 54, INK),
    ])

def write(path, obj):
    lib.write(path, obj, indent=2)

# ---- the wallet --------------------------------------------------------------------------------
coin_manager = {
    "name": "CoinManager",
    "components": [
        {"type": "Canvas", "sort_order": 110},
        {"type": "CoinManager", "CoinsTemplate": "Template", "CoinParticle": "Burst", "TypeAnimation": 0,
         "Animation_Delay": 0.1, "Min_AnimDuration": 0.6, "Max_AnimDuration": 1.1, "CoinSize": 1,
         "Spread": 0.9, "EaseType": "InOutQuad"},
    ],
    "children": [
        {"name": "Pool"},
        image("Template", "coin", [0, 0], [84, 84], active=False),
        {"name": "Burst", "active": False, "components": [{"type": "ParticleEffect", "sprite": "coin", "burst": 26,
         "lifetime": 1.2, "speed_min": 260, "speed_max": 720, "gravity": [0, -1100], "size_start": 70,
         "size_end": 40, "color_start": "#ffffffff", "color_end": "#ffffff00", "play_on_enable": False,
         "max_particles": 40}]},
    ],
}

# ---- the menu's economy: counter, calendar and streak panel, gift, wheel button ----------------
DAYS = [(0, "reward_coins", 50), (0, "reward_coins", 100), (0, "reward_coins", 150), (0, "reward_coins", 200),
        (0, "reward_coins_big", 300), (0, "reward_coins_big", 500), (2, "reward_special", 500)]
tiles = []
for d, (kind, icon, value) in enumerate(DAYS):
    row, col = divmod(d, 3)
    pos = [(col - 1) * 262, 300 - row * 290] if d < 6 else [0, -300]
    tiles.append({
        "name": f"Day{d + 1}", "position": pos, "rect": {"size": [220, 250]},
        "components": [
            {"type": "Image", "sprite": "day_tile"},
            {"type": "Button", "interactable": False, "disabled_tint": [0.9, 0.88, 0.9, 1],
             "on_click": [bind("/MenuEconomy/Bar/Calendar", "DailyReward", "ClaimReward")]},
            {"type": "RewardPref", "Background": "", "DefaultImage": "day_tile", "CurrentStreakImage": "day_tile_current",
             "DayText": "Day", "ClaimColor": "#ffffff", "SimpleColor": "#ffffff", "rewardIcon": "Icon",
             "Contentrewards": {"Type": kind, "Icon": icon, "Value": value,
                                "Name": "Gift day" if kind == 2 else f"{value} coins"},
             "particles": "Sparkle"},
        ],
        "children": [
            text("Day", f"Day {d + 1}", [0, 88], [200, 56], 38),
            image("Icon", icon, [0, -4], [140, 120]),
            text("Value", f"{value}" + (" + spin" if kind == 2 else ""), [0, -86], [210, 56], 30 if kind == 2 else 36, INK),
            sparkle(),
        ],
    })

streak_panel = {
    "name": "Panel", "rect": {"size": [980, 1360]},
    "components": [{"type": "Image", "sprite": "panel_large"}, open_tween()],
    "children": [
        text("Title", "Daily Reward", [0, 594], [700, 100], 60),
        text("Hint", "Come back every day for a bigger reward!", [0, 470], [820, 70], 36, INK, False),
    ] + tiles + [
        # The pill under the tiles looks like a button, so it is one: it takes today's reward
        # as today's tile does (and does nothing while it shows the time to the next one).
        button("StatusBack", "btn_pill", [0, -500], [420, 120], [bind("/MenuEconomy/Bar/Calendar", "DailyReward", "ClaimReward")],
               children=[text("Status", "Reward", [0, 8], [400, 90], 50)]),
        text("ClaimText", "Tap today's tile to claim it!", [0, -598], [820, 64], 38, INK, True),
        button("Close", "icon_close", [440, 596], [120, 120], [bind("/MenuEconomy/Bar/Calendar", "DailyReward", "ClosePanel")]),
    ],
}
streak = {
    "name": "Streak", "active": False, "rect": {"size": [4000, 4000]},
    "components": [{"type": "Canvas", "sort_order": 50}, {"type": "Image", "sprite": "white", "color": "#2a0f28b0"},
                   {"type": "PointerHitGroup"}],
    "children": [streak_panel],
}
P = "/MenuEconomy/Streak/Panel/"
calendar = button("Calendar", "btn_calendar", [-450, 700], [140, 140],
                  [bind("/MenuEconomy/Bar/Calendar", "DailyReward", "OpenPanel")],
                  extra=[pulse(), {"type": "DailyReward", "gift": "/MenuEconomy/Bar/Gift", "Status": P + "StatusBack/Status",
                         "ClaimBtn": [P + f"Day{d + 1}" for d in range(7)], "ClaimText": P + "ClaimText",
                         "SpecialrewardPref": P + "Day7", "SpecialRewarGrid": P, "PopupReward": "/MenuEconomy/Streak",
                         "rewardPref": [P + f"Day{d + 1}" for d in range(7)], "maxStreakCount": 7,
                         "claimCooldown": 24, "claimDeadLine": 168}])
gift = button("Gift", "gift_box", [440, 640], [150, 150], [bind("/MenuEconomy/Bar/Gift", "DailyGifts", "ClaimDailyGift")],
              extra=[pulse(0.3),
                     {"type": "Timer", "TimerForWhat": "Gift", "claimCooldown": 24, "claimDeadLine": 48,
                      "ClaimBtn": "", "CloseBtn": "Status", "Status": ["Status/Text"], "isClaimActive": False},
                     {"type": "DailyGifts", "AmountText": "Amount/Text", "DailyTimer": "", "Particle": "Shine"}],
              children=[
                  {"name": "Shine", "components": [{"type": "ParticleEffect", "sprite": "sparkle", "burst": 4, "rate": 5,
                   "looping": True, "duration": 0, "lifetime": 1.0, "speed_min": 30, "speed_max": 90, "radius": 60,
                   "size_start": 40, "size_end": 0, "color_start": "#fff6b0ff", "color_end": "#ffd0f000",
                   "play_on_enable": False}]},
                  image("Status", "btn_pill", [0, -104], [200, 66], children=[text("Text", "Gift", [0, 5], [190, 56], 32)]),
                  image("Amount", "coin_counter", [0, -182], [210, 96], children=[
                      text("Text", "", [0, 3], [200, 84], 24, INK)]),
              ])
gift["components"][1]["disabled_tint"] = [0.86, 0.84, 0.88, 1]
wheel_button = button("Wheel", "btn_wheel", [-450, 530], [140, 140], [bind("/GameManager", "GameManager", "OpenPopup", 0)],
                      extra=[pulse(0.6), {"type": "SpinBadge", "Badge": "Badge", "Count": "Badge/Count"}],
                      children=[image("Badge", "btn_pill", [48, -50], [80, 56], active=False, children=[
                          text("Count", "0", [0, 4], [74, 50], 32)])])
# The treasure shop, under the wheel: items to unlock for coins or a video.
shop_button = button("Shop", "btn_shop", [-450, 360], [140, 140], [bind("/GameManager", "GotoScene", "LoadScene", "ShopScene")],
                     extra=[pulse(0.9)])
menu_economy = {
    "name": "MenuEconomy",
    "children": [
        {"prefab": "CoinManager"},
        {"name": "Bar", "components": [{"type": "Canvas", "sort_order": 5}], "children": [calendar, gift, wheel_button, shop_button]},
        streak,
        {"name": "Wallet", "components": [{"type": "Canvas", "sort_order": 105},
                                          {"type": "Targets", "Text_Targets": ["Counter"], "Simple_Targets": ["Counter"]}],
         "children": [counter("Counter", [-320, 868])]},
    ],
}

# ---- popup 0 of the GameManager: the prize wheel ------------------------------------------------
PIECES = [("Coin", "coin", 50, 30), ("Coin", "coin", 100, 22), ("Spin", "btn_spin", 1, 8), ("Coin", "coin", 150, 15),
          ("Coin", "coin", 200, 10), ("Coin", "coin", 300, 7), ("Coin", "coin", 500, 5), ("Coin", "coin", 1000, 3)]
W = "/GameManager/Popup0/Panel/"
wheel_panel = {
    "name": "Panel", "rect": {"size": [980, 1360]},
    "components": [{"type": "Image", "sprite": "panel_large"}, open_tween(),
                   {"type": "PickerWheel", "lineTemplate": "Wheel/Templates/Line", "linesParent": "Wheel/Circle/Lines",
                    "PickerWheelTransform": "Wheel", "wheelCircle": "Wheel/Circle",
                    "wheelPieceTemplate": "Wheel/Templates/Piece", "wheelPiecesParent": "Wheel/Circle/Pieces",
                    "Spinlock": "Wheel/Pointer", "spinDuration": 8, "AnimType": "OutQuart", "wheelSize": 1,
                    "wheelPieces": [{"Icon": icon, "Label": label, "Amount": amount, "Chance": chance}
                                    for label, icon, amount, chance in PIECES]},
                   {"type": "SpinButton", "uiSpinButton": "FreeSpin", "uiVideoButton": "VideoSpin", "Close": "Close", "pickerWheel": "",
                    "SpinTime": "/GameManager/SpinTimer", "SpinChances": "FreeSpin/Count/Text",
                    # With videos off (the grown-ups' corner) the video spin costs coins.
                    "videoSpinPrice": 100, "VideoBadge": "VideoSpin/Label", "CoinOffer": "VideoSpin/CoinOffer",
                    "CoinPriceText": "VideoSpin/CoinOffer/Price/Text"}],
    "children": [
        text("Title", "Lucky Wheel", [0, 594], [700, 100], 60),
        {"name": "Wheel", "position": [0, 110], "children": [
            {"name": "Circle", "children": [
                image("Disc", "wheel_disc", [0, 0], [640, 640]),
                {"name": "Lines"},
                {"name": "Pieces"},
            ]},
            image("Rim", "wheel_rim", [0, 0], [760, 760]),
            image("Hub", "wheel_hub", [0, 0], [130, 130]),
            {"name": "Pointer", "position": [0, 330], "children": [image("Art", "wheel_pointer", [0, 10], [110, 144])]},
            {"name": "Templates", "active": False, "children": [
                {"name": "Line", "rect": {"size": [16, 318], "pivot": [0.5, 0]},
                 "components": [{"type": "Image", "sprite": "wheel_line", "raycast_target": False}]},
                {"name": "Piece", "children": [
                    {"name": "Body", "position": [0, 200], "rect": {"size": [120, 190]},
                     "components": [{"type": "Image", "sprite": "wheel_piece", "raycast_target": False}],
                     "children": [
                         image("Icon", "coin", [0, 30], [78, 78]),
                         text("Label", "", [0, -30], [120, 40], 24, INK, True, active=False),
                         text("Amount", "0", [0, -36], [130, 50], 38, INK),
                     ]},
                ]},
            ]},
        ]},
        button("FreeSpin", "btn_claim", [-190, -430], [320, 120], [bind(W[:-1], "SpinButton", "addList")], children=[
            text("Label", "Spin", [14, 10], [240, 90], 50),
            image("Count", "btn_pill", [150, 50], [86, 60], children=[text("Text", "0", [0, 4], [80, 52], 34)]),
        ]),
        button("VideoSpin", "btn_video", [190, -430], [320, 120], [bind(W[:-1], "SpinButton", "RewardSpin")], children=[
            text("Label", "Video spin", [30, 10], [230, 90], 34),
            image("CoinOffer", "btn_claim", [0, 0], [320, 120], active=False, children=[
                text("Label", "Spin", [-88, 10], [110, 90], 40),
                image("Price", "coin_counter", [68, 6], [150, 64], children=[
                    image("Coin", "coin", [-50, 3], [52, 52]), text("Text", "100", [16, 5], [90, 52], 32, INK)]),
            ]),
        ]),
        text("NextSpinLabel", "Next free spin in", [-110, -560], [400, 70], 36, INK, False),
        {"name": "NextSpin", "position": [170, -560], "rect": {"size": [220, 70]},
         "components": [{"type": "Text", "text": "", "font_size": 36, "color": INK, "bold": False}]},
        button("Info", "icon_info", [-424, 470], [120, 120], [bind(W + "Info", "WheelOdds", "Toggle")],
               extra=[{"type": "WheelOdds", "wheel": W[:-1], "card": W + "Odds", "Lines": W + "Odds/Lines"}]),
        button("Close", "icon_close", [440, 596], [120, 120], [
            bind("/GameManager", "GameManager", "PlayBtn"), bind("/GameManager/Popup0", "Animator", "set_trigger", "Close")]),
        image("Odds", "card_info", [0, 120], [700, 520], ray=True, active=False, children=[
            text("Title", "Chance of each prize", [0, 200], [640, 70], 40, INK),
            {"name": "Lines", "position": [0, -30], "rect": {"size": [600, 380]},
             "components": [{"type": "Text", "text": "", "font_size": 34, "color": INK, "bold": False}]},
        ], extra=[{"type": "Button", "on_click": [bind(W + "Info", "WheelOdds", "Toggle")]}]),
    ],
}

gm_path = "assets/prefabs/GameManager.json"
gm = json.load(open(gm_path))
popup0 = gm["children"][0]
assert popup0["name"] == "Popup0"
popup0["children"] = [wheel_panel]
# Popup 2: what a child can do about it.
popup2 = next(c for c in gm["children"] if c["name"] == "Popup2")
for c in popup2["children"][0]["children"]:
    if c["name"] == "Message":
        c["components"][0]["text"] = "Earn coins every day with the\ncalendar, the gift and the wheel!"
        c["components"][0]["font_size"] = 40
gm["children"] = [c for c in gm["children"] if c["name"] != "SpinTimer"]
gm["children"].append({"name": "SpinTimer", "components": [
    {"type": "Timer", "TimerForWhat": "Spin", "claimCooldown": 24, "claimDeadLine": 48, "ClaimBtn": "",
     "CloseBtn": "", "Status": ["/GameManager/Popup0/Panel/NextSpin"], "isClaimActive": False}]})

# ---- a counter for any scene that sells or pays ------------------------------------------------
def counter_prefab(name, pos, anchor=None):
    """A scene's own coin counter on a canvas in front of the scene (coins fly to it); anchor:
    the screen edge it keeps to on taller or wider screens (ScreenAnchor), none: it stays
    where the scene's reference layout puts it."""
    dial = counter("Counter", pos)
    if anchor:
        dial["components"].insert(0, {"type": "ScreenAnchor", "anchor": anchor})
    return {"name": name, "components": [{"type": "Canvas", "sort_order": 105},
            {"type": "Targets", "Text_Targets": ["Counter"], "Simple_Targets": ["Counter"]}],
            "children": [dial]}


# Top left: the menu's place (the shop and the style scenes, whose top left is free).
coin_counter = counter_prefab("CoinCounter", [-320, 868])
# Top centre, on the top edge of any screen: scenes whose corners hold home and next (the spas).
coin_counter_top = counter_prefab("CoinCounterTop", [0, 868], [0.5, 1])

# ---- the shop: lockable items ----------------------------------------------------------------
VIDEO_COIN_PRICE = 150  # what a video item costs when videos are off
ITEMS = [(101, True, 50, "icon_strawberry"), (102, True, 200, "icon_orange"), (103, False, 0, "icon_lemon"),
         (104, True, 1000, "icon_cucumber")]
items = []
for k, (iid, coin, price, art) in enumerate(ITEMS):
    row, col = divmod(k, 2)
    lock_children = [image("Padlock", "icon_lock", [0, 20], [100, 116])]
    lock_children.append(image("Price", "coin_counter", [0, -90], [220, 76], children=[
        image("Coin", "coin", [-82, 4], [70, 70]), text("Text", str(price), [20, 6], [140, 64], 40, INK)])
        if coin else image("Video", "icon_video", [0, -90], [96, 80]))
    video_offer = {}
    if not coin:
        # With videos off (the grown-ups' corner) the same item sells for coins.
        lock_children.append(image("CoinOffer", "coin_counter", [0, -90], [220, 76], active=False, children=[
            image("Coin", "coin", [-82, 4], [70, 70]), text("Text", str(VIDEO_COIN_PRICE), [20, 6], [140, 64], 40, INK)]))
        video_offer = {"videoCoinPrice": VIDEO_COIN_PRICE, "VideoBadge": "Lock/Video", "CoinOffer": "Lock/CoinOffer",
                       "price_Text": "Lock/CoinOffer/Text"}
    items.append(button(f"Item{iid}", "btn_round", [(col * 2 - 1) * 230, 260 - row * 420], [300, 300], [], extra=[
        {"type": "PurchaseItem", "item_Id": iid, "item_Lock": "Lock", "price_Text": "Lock/Price/Text" if coin else "",
         "_coin": coin, "value_Amount": price, **video_offer,
         "perform_Function": [bind(f"/Canvas/Item{iid}/Sparkle", "ParticleEffect", "play"),
                              bind("/Canvas/Chosen", "NamedTweens", "restart", "Pop")]}], children=[
        image("Art", art, [0, 6], [190, 190]),
        {"name": "Lock", "rect": {"size": [300, 300]}, "children": lock_children},
        sparkle(),
    ]))
shop = {
    "name": "ShopScene",
    "nodes": [
        {"prefab": "GameManager"}, {"prefab": "SoundManager"}, {"prefab": "CoinManager"},
        {"name": "Camera", "components": [{"type": "Camera", "orthographic_size": 5, "background": "#fbe3ee"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "GotoScene"},
                                          {"type": "PlayReward", "Amount": 80}], "children": [
            image("Background", "bg_menu", [0, 0], [1080, 1920]),
            image("Board", "panel_large", [0, -20], [980, 1360]),
            text("Title", "Treasure Shop", [0, 574], [700, 100], 60),
            placed("Hint", [0, 450], [820, 70], [lib.text("Unlock a treasure with coins or a video", 36, INK, False),
                {"type": "AdvertsOffText", "offText": "Unlock a treasure with coins"}]),
        ] + items + [
            {"name": "Chosen", "position": [0, -620], "components": [{"type": "NamedTweens", "tweens": [
                {"id": "Pop", "kind": "scale", "from": 0.6, "to": 1, "duration": 0.3, "ease": "OutBack"}]}],
             "children": [text("Text", "Tap a treasure you own to use it!", [0, 0], [820, 70], 38, INK)]},
            button("Finish", "btn_yes", [0, -760], [300, 140], [bind("/Canvas", "PlayReward", "Pay")],
                   children=[text("Label", "Done", [0, 8], [280, 110], 54)]),
            button("Home", "icon_home", [430, 860], [130, 130], [bind("/Canvas", "GotoScene", "LoadScene", "MainMenu")]),
        ]},
        coin_counter | {"name": "Wallet"},
    ],
}

write("assets/prefabs/CoinManager.json", coin_manager)
write("assets/prefabs/MenuEconomy.json", menu_economy)
write("assets/prefabs/CoinCounter.json", coin_counter)
write("assets/prefabs/CoinCounterTop.json", coin_counter_top)
# Every popup's close button is a full-size touch target.
for pop in gm["children"]:
    for c in pop.get("children", []):
        for b in c.get("children", []):
            if b.get("name") == "Close" and b.get("rect", {}).get("size", [120, 120])[0] < 120:
                b["rect"]["size"] = [120, 120]
write(gm_path, gm)
write("assets/scenes/ShopScene.json", shop)
