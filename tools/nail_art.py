#!/usr/bin/env python3
"""Draws the art of the nail studio, the photo studio and the album into assets/art/ (SVG,
rasterized by the build like every picture):

    python3 tools/nail_art.py

The hand's geometry (where each nail sits, and how it is turned) lives here too, so that the
scene writer (tools/nail_scenes.py) places the nail slots and finger buttons on the nails.
Everything is drawn in the flat style of the rest of the game: plum outlines, pastel fills,
a soft white highlight.
"""
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ART = ROOT / "assets" / "art"
INK = "#6B4163"
SKIN, SKIN_DARK = "#FFD9C2", "#F0B79A"

# ---- the hand ---------------------------------------------------------------------------------
HAND_W, HAND_H = 900, 1100
# name, base (x, y) on the palm, lean in degrees (right is positive), length, width
FINGERS = [
    ("Thumb", (285, 810), -52, 250, 124),
    ("Index", (330, 640), -15, 400, 112),
    ("Middle", (450, 610), 0, 440, 116),
    ("Ring", (570, 630), 13, 405, 110),
    ("Pinky", (665, 690), 28, 320, 96),
]
BIG_NAIL = (420, 560)  # the working nail picture
NAIL_ASPECT = 1.3      # nail height over width


def finger_geometry(i):
    """(nail centre x, y in picture pixels, lean in degrees, nail width) of finger i."""
    _, (bx, by), lean, length, width = FINGERS[i]
    a = math.radians(lean)
    dx, dy = math.sin(a), -math.cos(a)
    tip = (bx + dx * length, by + dy * length)
    nail_w = width * 0.66
    back = width * 0.5 + nail_w * NAIL_ASPECT * 0.22
    if i == 0:
        # The palm covers most of the thumb: its nail sits nearer the tip, clear of the palm.
        back = width * 0.25
    return (tip[0] - dx * back, tip[1] - dy * back, lean, nail_w)


def svg(w, h, body, comment=""):
    c = f"  <!-- {comment} -->\n" if comment else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{c}{body}\n</svg>\n')


def write(name, text):
    (ART / f"{name}.svg").write_text(text)


def nail_path(w, h, x0=0, y0=0):
    """A rounded squoval nail in a w x h box, free edge at the top."""
    r = w / 2
    return (f"M{x0},{y0 + h * 0.92} L{x0},{y0 + r} A{r},{r * 1.05} 0 0 1 {x0 + w},{y0 + r} "
            f"L{x0 + w},{y0 + h * 0.92} Q{x0 + w / 2},{y0 + h * 1.02} {x0},{y0 + h * 0.92}Z")


def hand():
    strokes, fills, nails = [], [], []
    for i, (_, (bx, by), lean, length, width) in enumerate(FINGERS):
        t = f'transform="translate({bx},{by}) rotate({lean})"'
        shape = f'<rect x="{-width / 2}" y="{-length - width / 2}" width="{width}" height="{length + width / 2 + 160}" rx="{width / 2}" {t}'
        strokes.append(shape + f' fill="{INK}" stroke="{INK}" stroke-width="14"/>')
        fills.append(shape + f' fill="{SKIN}"/>')
        # knuckle creases
        for k in (0.35, 0.62):
            y = -length * k
            fills.append(f'<path d="M{-width * 0.28},{y} Q0,{y + 10} {width * 0.28},{y}" fill="none" stroke="{SKIN_DARK}" stroke-width="6" stroke-linecap="round" {t}/>')
        cx, cy, _, nw = finger_geometry(i)
        nh = nw * NAIL_ASPECT
        nails.append(f'<g transform="translate({cx:.1f},{cy:.1f}) rotate({lean})">'
                     f'<path d="{nail_path(nw, nh, -nw / 2, -nh / 2)}" fill="#FFEEF1" stroke="#D98FA3" stroke-width="5"/>'
                     f'<path d="M{-nw * 0.22},{-nh * 0.18} Q{-nw * 0.2},{-nh * 0.38} {-nw * 0.02},{-nh * 0.42}" fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round"/></g>')
    palm = 'M170,760 Q160,600 300,560 L640,560 Q760,580 770,720 Q790,900 690,1000 L640,1100 L300,1100 L250,1000 Q170,900 170,760Z'
    strokes.append(f'<path d="{palm}" fill="{INK}" stroke="{INK}" stroke-width="14"/>')
    fills.append(f'<path d="{palm}" fill="{SKIN}"/>')
    fills.append(f'<path d="M330,900 Q450,960 600,880" fill="none" stroke="{SKIN_DARK}" stroke-width="8" stroke-linecap="round"/>')
    fills.append('<path d="M290,1100 L300,1060 H640 L650,1100Z" fill="#FF8FB8"/>')  # a sleeve cuff
    fills.append(f'<path d="M280,1060 H660" stroke="{INK}" stroke-width="6"/>')
    body = "\n".join(strokes + fills + nails)
    write("nail_hand", svg(HAND_W, HAND_H, body, "The girl's left hand, palm down, five bare nails."))


def big_finger():
    w, h = 560, 1000
    nx, ny = (w - BIG_NAIL[0]) / 2, 120
    body = f'''
  <rect x="40" y="40" width="480" height="1040" rx="240" fill="{SKIN}" stroke="{INK}" stroke-width="10"/>
  <path d="M150,820 Q280,850 410,820 M170,900 Q280,925 390,900" fill="none" stroke="{SKIN_DARK}" stroke-width="10" stroke-linecap="round"/>
  <path d="{nail_path(BIG_NAIL[0] + 24, BIG_NAIL[1] + 24, nx - 12, ny - 12)}" fill="#F6C3B2"/>
  <path d="M95,300 Q80,140 180,80" fill="none" stroke="#FFFFFF" stroke-width="16" stroke-linecap="round" opacity="0.45"/>'''
    write("nail_finger_big", svg(w, h, body, "The working finger, seen close; the nail bed sits at (70, 120), 420 x 560."))


def nail_base():
    w, h = BIG_NAIL
    body = f'''
  <path d="{nail_path(w - 8, h - 8, 4, 4)}" fill="#FFEEF1" stroke="#D98FA3" stroke-width="8"/>
  <path d="M{w * 0.2},{h * 0.86} Q{w / 2},{h * 0.94} {w * 0.8},{h * 0.86}" fill="none" stroke="#FFFFFF" stroke-width="14" stroke-linecap="round"/>'''
    write("nail_bare", svg(w, h, body, "The bare working nail."))


# Colours: (name, kind, colours). Kinds: plain, dots, stripes, hearts, glitter, gradient, french, leopard
COLOURS = [
    ("cherry", "plain", ["#E8345A"]),
    ("bubblegum", "plain", ["#FF8FC7"]),
    ("coral", "plain", ["#FF7F66"]),
    ("sunshine", "plain", ["#FFD23F"]),
    ("mint", "plain", ["#6EE0B5"]),
    ("sky", "plain", ["#5EB8FF"]),
    ("lilac", "plain", ["#B79BFF"]),
    ("grape", "plain", ["#8A4FD8"]),
    ("polka", "dots", ["#FF6FA5", "#FFFFFF"]),
    ("candy", "stripes", ["#FFFFFF", "#FF5F8F"]),
    ("sweetheart", "hearts", ["#FFC2DA", "#E8345A"]),
    ("starlight", "glitter", ["#5A3FA8", "#FFE27A"]),
    ("rainbow", "gradient", ["#FF5F8F", "#FFD23F", "#6EE0B5", "#5EB8FF", "#B79BFF"]),
    ("french", "french", ["#FFE7EC", "#FFFFFF"]),
    ("kitty", "leopard", ["#F7C98B", "#7A4A2A"]),
]


def nail_fill(kind, cols, w, h, pid):
    """defs and fill for a nail pattern."""
    if kind == "plain":
        return "", cols[0]
    if kind == "dots":
        d = (f'<pattern id="{pid}" width="70" height="70" patternUnits="userSpaceOnUse"><rect width="70" height="70" fill="{cols[0]}"/>'
             f'<circle cx="18" cy="18" r="11" fill="{cols[1]}"/><circle cx="53" cy="53" r="11" fill="{cols[1]}"/></pattern>')
    elif kind == "stripes":
        d = (f'<pattern id="{pid}" width="60" height="60" patternUnits="userSpaceOnUse" patternTransform="rotate(35)">'
             f'<rect width="60" height="60" fill="{cols[0]}"/><rect width="30" height="60" fill="{cols[1]}"/></pattern>')
    elif kind == "hearts":
        heart = "M0,8 C-14,-6 -10,-18 0,-10 C10,-18 14,-6 0,8Z"
        d = (f'<pattern id="{pid}" width="90" height="90" patternUnits="userSpaceOnUse"><rect width="90" height="90" fill="{cols[0]}"/>'
             f'<path d="{heart}" transform="translate(22,26) scale(1.5)" fill="{cols[1]}"/>'
             f'<path d="{heart}" transform="translate(67,71) scale(1.5)" fill="{cols[1]}"/></pattern>')
    elif kind == "glitter":
        star = "M0,-12 Q2,-2 12,0 Q2,2 0,12 Q-2,2 -12,0 Q-2,-2 0,-12Z"
        d = (f'<pattern id="{pid}" width="100" height="100" patternUnits="userSpaceOnUse"><rect width="100" height="100" fill="{cols[0]}"/>'
             f'<path d="{star}" transform="translate(25,30)" fill="{cols[1]}"/><path d="{star}" transform="translate(75,70) scale(0.7)" fill="{cols[1]}"/>'
             f'<circle cx="70" cy="22" r="4" fill="#FFFFFF"/><circle cx="30" cy="80" r="5" fill="{cols[1]}"/><circle cx="52" cy="50" r="3" fill="#FFFFFF"/></pattern>')
    elif kind == "gradient":
        stops = "".join(f'<stop offset="{i / (len(cols) - 1):.2f}" stop-color="{c}"/>' for i, c in enumerate(cols))
        d = f'<linearGradient id="{pid}" x1="0" y1="0" x2="0" y2="1">{stops}</linearGradient>'
    elif kind == "french":
        d = (f'<linearGradient id="{pid}" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{cols[1]}"/>'
             f'<stop offset="0.3" stop-color="{cols[1]}"/><stop offset="0.31" stop-color="{cols[0]}"/><stop offset="1" stop-color="{cols[0]}"/></linearGradient>')
    elif kind == "leopard":
        spots = "".join(f'<path d="M{x},{y} q10,-14 22,-2 q8,12 -6,18 q-16,4 -16,-16Z" fill="none" stroke="{cols[1]}" stroke-width="6"/>'
                        f'<circle cx="{x + 9}" cy="{y + 3}" r="5" fill="#B07040"/>' for x, y in [(14, 20), (60, 55), (20, 80)])
        d = (f'<pattern id="{pid}" width="100" height="100" patternUnits="userSpaceOnUse"><rect width="100" height="100" fill="{cols[0]}"/>{spots}</pattern>')
    return d, f"url(#{pid})"


def nail_colours():
    w, h = BIG_NAIL
    for i, (name, kind, cols) in enumerate(COLOURS):
        defs, fill = nail_fill(kind, cols, w, h, "p")
        body = f'''  <defs>{defs}</defs>
  <path d="{nail_path(w - 8, h - 8, 4, 4)}" fill="{fill}" stroke="{INK}" stroke-width="6" stroke-opacity="0.35"/>
  <path d="M{w * 0.2},{h * 0.3} Q{w * 0.22},{h * 0.12} {w * 0.42},{h * 0.08}" fill="none" stroke="#FFFFFF" stroke-width="18" stroke-linecap="round" opacity="0.6"/>'''
        write(f"nail_c{i:02d}", svg(w, h, body, f"Nail colour {i}: {name} ({kind})."))
        # the colour button's icon: a little polish bottle in the same colour
        bdefs, bfill = nail_fill(kind, cols, 120, 150, "b")
        icon = f'''  <defs>{bdefs}</defs>
  <rect x="42" y="8" width="36" height="46" rx="8" fill="#4B2D46" stroke="{INK}" stroke-width="5"/>
  <rect x="34" y="50" width="52" height="14" rx="6" fill="#FFFFFF" stroke="{INK}" stroke-width="5"/>
  <path d="M22,86 Q22,62 46,62 H74 Q98,62 98,86 V128 Q98,146 78,146 H42 Q22,146 22,128Z" fill="{bfill}" stroke="{INK}" stroke-width="6"/>
  <path d="M34,88 Q36,76 48,74" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" opacity="0.7"/>'''
        write(f"polish_c{i:02d}", svg(120, 150, icon, f"Polish bottle of colour {i}."))


# ---- stickers ---------------------------------------------------------------------------------

def star_path(r1, r2, n=5, rot=-90):
    pts = []
    for k in range(n * 2):
        r = r1 if k % 2 == 0 else r2
        a = math.radians(rot + k * 180 / n)
        pts.append(f"{r * math.cos(a):.1f},{r * math.sin(a):.1f}")
    return "M" + " L".join(pts) + "Z"


HEART = "M0,40 C-60,0 -50,-50 0,-22 C50,-50 60,0 0,40Z"
GEMS = {
    "diamond": f'<path d="M-50,-20 L-28,-46 H28 L50,-20 L0,48Z" fill="#8FE7FF" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><path d="M-50,-20 H50 M-28,-46 L-12,-20 L0,48 L12,-20 L28,-46" fill="none" stroke="#FFFFFF" stroke-width="4"/>',
    "ruby_heart": f'<path d="{HEART}" transform="scale(1.1)" fill="#FF4F7B" stroke="{INK}" stroke-width="6"/><path d="M-30,-14 Q-28,-30 -12,-30" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>',
    "star_gem": f'<path d="{star_path(52, 24)}" fill="#FFD23F" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><path d="{star_path(26, 12)}" fill="#FFF1A8"/>',
    "pearl": f'<circle r="40" fill="#FFF7FB" stroke="{INK}" stroke-width="6"/><circle cx="-14" cy="-14" r="12" fill="#FFFFFF"/><circle r="40" fill="none" stroke="#F2C9DD" stroke-width="6" stroke-dasharray="8 14" opacity="0.7"/>',
    "emerald": f'<path d="M-26,-46 H26 L46,-24 V24 L26,46 H-26 L-46,24 V-24Z" fill="#4FD18B" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><path d="M-16,-28 H16 L28,-14 V14 L16,28 H-16 L-28,14 V-14Z" fill="#9CF0C2"/>',
    "sapphire_drop": f'<path d="M0,-52 Q40,0 36,20 Q30,50 0,50 Q-30,50 -36,20 Q-40,0 0,-52Z" fill="#4F7BFF" stroke="{INK}" stroke-width="6"/><path d="M-16,8 Q-14,-8 -4,-16" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>',
    "amethyst": f'<path d="M0,-52 L44,-14 L28,46 H-28 L-44,-14Z" fill="#B06BFF" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><path d="M0,-52 L0,46 M-44,-14 H44" stroke="#E2C4FF" stroke-width="5"/>',
    "crown": f'<path d="M-50,30 L-44,-30 L-20,0 L0,-44 L20,0 L44,-30 L50,30Z" fill="#FFC94D" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><circle cy="12" r="9" fill="#FF4F7B"/><circle cx="-28" cy="16" r="6" fill="#4F7BFF"/><circle cx="28" cy="16" r="6" fill="#4FD18B"/>',
    "ring": f'<circle cy="14" r="34" fill="none" stroke="#FFC94D" stroke-width="14"/><circle cy="14" r="34" fill="none" stroke="{INK}" stroke-width="3"/><path d="M-18,-22 L-8,-44 H8 L18,-22 L0,-10Z" fill="#8FE7FF" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>',
    "sparkle": f'<path d="M0,-56 Q6,-6 56,0 Q6,6 0,56 Q-6,6 -56,0 Q-6,-6 0,-56Z" fill="#FFF1A8" stroke="{INK}" stroke-width="5"/><path d="M34,-38 Q36,-32 42,-30 Q36,-28 34,-22 Q32,-28 26,-30 Q32,-32 34,-38Z" fill="#FFFFFF"/>',
    "moon_stone": f'<path d="M10,-48 A48,48 0 1 0 40,30 A38,38 0 1 1 10,-48Z" fill="#C9B8FF" stroke="{INK}" stroke-width="6"/><circle cx="-14" cy="4" r="6" fill="#FFFFFF"/>',
}
CUTE = {
    "daisy": "".join(f'<ellipse cx="0" cy="-30" rx="15" ry="26" transform="rotate({k * 45})" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/>' for k in range(8)) + f'<circle r="18" fill="#FFD23F" stroke="{INK}" stroke-width="5"/>',
    "butterfly": f'<path d="M0,0 C-60,-70 -70,10 -10,10 C-60,40 -30,70 0,20 C30,70 60,40 10,10 C70,10 60,-70 0,0Z" fill="#FF8FC7" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><rect x="-5" y="-26" width="10" height="56" rx="5" fill="{INK}"/><circle cx="-30" cy="-16" r="8" fill="#FFFFFF"/><circle cx="30" cy="-16" r="8" fill="#FFFFFF"/>',
    "bow": f'<path d="M0,0 L-50,-30 Q-58,0 -50,30Z M0,0 L50,-30 Q58,0 50,30Z" fill="#FF5F8F" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><circle r="13" fill="#FF8FB8" stroke="{INK}" stroke-width="5"/>',
    "cherries": f'<path d="M-18,10 Q-10,-30 16,-48 M18,12 Q16,-20 16,-48" fill="none" stroke="#3FA36B" stroke-width="7" stroke-linecap="round"/><path d="M16,-48 Q36,-54 44,-38 Q28,-34 16,-48Z" fill="#6EE0B5" stroke="{INK}" stroke-width="4"/><circle cx="-20" cy="24" r="22" fill="#E8345A" stroke="{INK}" stroke-width="5"/><circle cx="22" cy="26" r="22" fill="#E8345A" stroke="{INK}" stroke-width="5"/><circle cx="-27" cy="16" r="6" fill="#FFFFFF"/>',
    "rainbow": "".join(f'<path d="M{-50 + k * 12},20 A{50 - k * 12},{50 - k * 12} 0 0 1 {50 - k * 12},20" fill="none" stroke="{c}" stroke-width="12"/>' for k, c in enumerate(["#FF5F8F", "#FFD23F", "#6EE0B5", "#5EB8FF"])) + f'<circle cx="-48" cy="26" r="14" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/><circle cx="48" cy="26" r="14" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/>',
    "kitty": f'<path d="M-40,-10 L-40,-50 L-14,-30 H14 L40,-50 L40,-10 Q44,40 0,40 Q-44,40 -40,-10Z" fill="#FFFFFF" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><circle cx="-16" cy="0" r="6" fill="{INK}"/><circle cx="16" cy="0" r="6" fill="{INK}"/><ellipse cy="14" rx="6" ry="4" fill="#FF8FB8"/><path d="M-30,-34 L-30,-20 M30,-34 L30,-20" stroke="#FF8FB8" stroke-width="6"/><path d="M14,-44 L30,-36 L22,-26Z" fill="#FF5F8F"/>',
    "strawberry": f'<path d="M0,46 Q-46,10 -36,-14 Q-24,-34 0,-24 Q24,-34 36,-14 Q46,10 0,46Z" fill="#FF4F6E" stroke="{INK}" stroke-width="6"/><path d="M-22,-26 L-8,-40 L0,-28 L8,-40 L22,-26 Q0,-16 -22,-26Z" fill="#6EE0B5" stroke="{INK}" stroke-width="4"/>' + "".join(f'<ellipse cx="{x}" cy="{y}" rx="3" ry="5" fill="#FFE27A"/>' for x, y in [(-16, -4), (12, -6), (-4, 10), (18, 14), (-18, 18), (2, 28)]),
    "cloud": f'<path d="M-44,24 Q-60,24 -56,6 Q-52,-12 -34,-10 Q-30,-36 -4,-34 Q20,-44 30,-18 Q56,-20 56,4 Q58,24 40,24Z" fill="#FFFFFF" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><circle cx="-14" cy="2" r="5" fill="{INK}"/><circle cx="14" cy="2" r="5" fill="{INK}"/><path d="M-8,12 Q0,18 8,12" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>',
    "ice_cream": f'<path d="M-24,4 L0,56 L24,4Z" fill="#F7C98B" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/><path d="M-14,16 L8,24 M-6,34 L12,12" stroke="#D9A05E" stroke-width="4"/><circle cy="-18" r="28" fill="#FFB3D1" stroke="{INK}" stroke-width="6"/><circle cx="-8" cy="-48" r="8" fill="#E8345A" stroke="{INK}" stroke-width="4"/>',
    "lollipop": f'<rect x="-4" y="10" width="8" height="46" rx="4" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/><circle cy="-14" r="34" fill="#7FD3FF" stroke="{INK}" stroke-width="6"/><path d="M0,-14 m-22,0 a22,22 0 1,1 22,22 a14,14 0 1,1 -14,-14 a6,6 0 1,1 6,6" fill="none" stroke="#FFFFFF" stroke-width="7" stroke-linecap="round"/>',
    "bunny": f'<ellipse cx="-16" cy="-36" rx="11" ry="24" fill="#FFFFFF" stroke="{INK}" stroke-width="5"/><ellipse cx="16" cy="-36" rx="11" ry="24" fill="#FFFFFF" stroke="{INK}" stroke-width="5"/><ellipse cx="-16" cy="-34" rx="4" ry="14" fill="#FFB3D1"/><ellipse cx="16" cy="-34" rx="4" ry="14" fill="#FFB3D1"/><circle cy="12" r="34" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/><circle cx="-12" cy="6" r="5" fill="{INK}"/><circle cx="12" cy="6" r="5" fill="{INK}"/><path d="M-5,18 Q0,22 5,18" fill="none" stroke="{INK}" stroke-width="4"/>',
}
STICKER_SETS = [("gems", GEMS), ("cute", CUTE)]


def stickers():
    for set_name, items in STICKER_SETS:
        for name, body in items.items():
            write(f"sticker_{set_name}_{name}", svg(140, 140, f'  <g transform="translate(70,70)">{body}</g>',
                                                    f"Nail sticker: {name.replace('_', ' ')}."))


def sticker_names():
    return [(set_name, f"sticker_{set_name}_{name}") for set_name, items in STICKER_SETS for name in items]


# ---- controls ---------------------------------------------------------------------------------

def round_icon(name, fill, shade, inner, comment, size=150):
    c = size / 2
    r = c - 7
    body = f'''  <circle cx="{c}" cy="{c + 6}" r="{r}" fill="{shade}" stroke="{INK}" stroke-width="6"/>
  <circle cx="{c}" cy="{c - 2}" r="{r}" fill="{fill}" stroke="{INK}" stroke-width="6"/>
  <path d="M{c * 0.4},{c * 0.62} A{r * 0.76},{r * 0.76} 0 0 1 {c * 0.8},{c * 0.26}" fill="none" stroke="#FFFFFF" stroke-width="{size / 17:.0f}" stroke-linecap="round" opacity="0.5"/>
  <g transform="translate({c},{c - 2}) scale({size / 150})" stroke="{INK}" stroke-width="6" stroke-linejoin="round" stroke-linecap="round">{inner}</g>'''
    write(name, svg(size, size, body, comment))


def controls():
    # the sticker's edit frame: a dashed box 300 x 300
    write("edit_frame", svg(300, 300, f'''  <rect x="10" y="10" width="280" height="280" rx="30" fill="#FFFFFF" fill-opacity="0.08" stroke="#FFFFFF" stroke-width="10" stroke-dasharray="26 16"/>
  <rect x="10" y="10" width="280" height="280" rx="30" fill="none" stroke="{INK}" stroke-width="4" stroke-dasharray="26 16" opacity="0.7"/>''',
                            "A sticker's edit frame (its handles sit on the corners)."))
    round_icon("handle_tick", "#8FE3C8", "#3FB58E", '<path d="M-30,0 L-8,24 L32,-24" fill="none" stroke-width="14"/>', "Keep the sticker.", 96)
    round_icon("handle_cross", "#FF9AA8", "#E0566D", '<path d="M-24,-24 L24,24 M24,-24 L-24,24" fill="none" stroke-width="14"/>', "Take the sticker away.", 96)
    round_icon("handle_resize", "#FFE27A", "#E9B62F", '<path d="M-26,26 L26,-26 M2,-26 H26 V-2 M-26,2 V26 H-2" fill="none" stroke-width="10"/>', "Resize the sticker.", 96)
    round_icon("handle_rotate", "#B9A3F0", "#8C6FD1", '<path d="M24,-10 A28,28 0 1 0 20,20" fill="none" stroke-width="10"/><path d="M12,-24 L28,-10 L10,0" fill="none" stroke-width="10"/>', "Turn the sticker.", 96)
    round_icon("icon_undo", "#FFE27A", "#E9B62F", '<path d="M-30,-6 H14 A22,22 0 0 1 14,38 H-6" fill="none" stroke-width="12"/><path d="M-14,-26 L-34,-6 L-14,14" fill="none" stroke-width="12"/>', "Undo the last colour or sticker.")
    round_icon("icon_done", "#8FE3C8", "#3FB58E", '<path d="M-36,2 L-10,30 L38,-28" fill="none" stroke-width="16"/>', "Done with this nail.", 170)
    round_icon("icon_camera", "#FF8FB8", "#D94C86", '<rect x="-44" y="-24" width="88" height="60" rx="12" fill="#FFFFFF"/><path d="M-16,-24 L-8,-38 H8 L16,-24" fill="#FFFFFF"/><circle cy="6" r="18" fill="#8FE7FF"/><circle cx="30" cy="-12" r="4" fill="#FF8FB8" stroke="none"/>', "Take a photo.", 190)
    round_icon("icon_background", "#8FE7FF", "#4FB7D8", '<rect x="-40" y="-32" width="80" height="64" rx="10" fill="#FFFFFF"/><path d="M-40,20 L-12,-8 L8,12 L20,0 L40,20" fill="#8FE3C8"/><circle cx="18" cy="-14" r="8" fill="#FFD23F"/>', "Change the background.")
    round_icon("icon_zoom_girl", "#FFC2DA", "#E88AB0", '<circle r="22" fill="#FFD9C2"/><path d="M-26,4 Q-28,-30 0,-30 Q28,-30 26,4 Q14,-18 -4,-14 Q-18,-12 -26,4Z" fill="#A0522D"/><circle cx="-8" cy="2" r="3" fill="#6B4163"/><circle cx="8" cy="2" r="3" fill="#6B4163"/><path d="M32,20 L44,32" stroke-width="10"/>', "Look closer at the girl.")
    round_icon("icon_zoom_man", "#A8D8FF", "#6AAEE8", '<circle r="22" fill="#FFD9C2"/><path d="M-24,-4 Q-26,-28 0,-28 Q26,-28 24,-4 Q10,-16 -24,-4Z" fill="#5A3A22"/><circle cx="-8" cy="2" r="3" fill="#6B4163"/><circle cx="8" cy="2" r="3" fill="#6B4163"/><path d="M32,20 L44,32" stroke-width="10"/>', "Look closer at the man.")
    round_icon("icon_zoom_props", "#FFE9A8", "#E9B62F", '<path d="M-30,8 L-34,-22 L-16,-8 L0,-30 L16,-8 L34,-22 L30,8Z" fill="#FFD23F"/><circle cx="0" cy="-8" r="5" fill="#FF5F8F" stroke-width="3"/><path d="M-30,18 H30" stroke-width="8"/><path d="M32,24 L44,36" stroke-width="10"/>', "Look closer at the props.")
    round_icon("icon_zoom_out", "#D8F5C2", "#9BD77A", '<circle r="26" fill="#FFFFFF"/><path d="M-12,0 H12" stroke-width="9"/><path d="M20,20 L38,38" stroke-width="12"/>', "Back to the whole picture.")
    round_icon("icon_album", "#FFE27A", "#E9B62F", '<rect x="-38" y="-34" width="76" height="68" rx="8" fill="#FFFFFF"/><rect x="-28" y="-24" width="56" height="38" fill="#8FE7FF"/><path d="M-28,14 L-8,-6 L8,8 L28,-10 V14Z" fill="#8FE3C8"/>', "Open the photo album.")
    round_icon("icon_wall", "#FFC2DA", "#E88AB0", '<rect x="-40" y="-34" width="80" height="68" rx="6" fill="#F9D9BE"/><rect x="-28" y="-22" width="56" height="44" fill="#FFFFFF"/><path d="M0,14 C-18,2 -14,-12 0,-5 C14,-12 18,2 0,14Z" fill="#FF5F8F" stroke-width="4"/><path d="M-12,-34 L0,-46 L12,-34" fill="none" stroke-width="5"/>', "Hang a picture from the gallery on the wall.")
    round_icon("icon_party", "#B9A3F0", "#8C6FD1", '<path d="M-30,34 L-6,-30 L30,6Z" fill="#FFD23F"/><circle cx="20" cy="-26" r="6" fill="#FF8FB8"/><circle cx="34" cy="-6" r="5" fill="#8FE7FF"/><path d="M4,-40 Q10,-50 20,-44" fill="none" stroke-width="5"/>', "Confetti!")
    round_icon("icon_prev", "#FFC2DA", "#E88AB0", '<path d="M14,-30 L-18,0 L14,30" fill="none" stroke-width="16"/>', "Previous picture.")
    round_icon("icon_next_pic", "#FFC2DA", "#E88AB0", '<path d="M-14,-30 L18,0 L-14,30" fill="none" stroke-width="16"/>', "Next picture.")
    round_icon("icon_grid", "#8FE7FF", "#4FB7D8", '<rect x="-34" y="-34" width="30" height="30" rx="6" fill="#FFFFFF"/><rect x="4" y="-34" width="30" height="30" rx="6" fill="#FFFFFF"/><rect x="-34" y="4" width="30" height="30" rx="6" fill="#FFFFFF"/><rect x="4" y="4" width="30" height="30" rx="6" fill="#FFFFFF"/>', "All pictures.")
    round_icon("tab_colours", "#FFFFFF", "#E6D3DE", '<path d="M-10,-40 H10 V-14 H-10Z" fill="#4B2D46"/><path d="M-26,0 Q-26,-14 -12,-14 H12 Q26,-14 26,0 V30 Q26,40 14,40 H-14 Q-26,40 -26,30Z" fill="#FF5F8F"/>', "Colours tab.", 130)
    round_icon("tab_colours_on", "#FF8FB8", "#D94C86", '<path d="M-10,-40 H10 V-14 H-10Z" fill="#4B2D46"/><path d="M-26,0 Q-26,-14 -12,-14 H12 Q26,-14 26,0 V30 Q26,40 14,40 H-14 Q-26,40 -26,30Z" fill="#FFFFFF"/>', "Colours tab, open.", 130)
    round_icon("tab_gems", "#FFFFFF", "#E6D3DE", '<path d="M-34,-10 L-18,-30 H18 L34,-10 L0,34Z" fill="#8FE7FF"/>', "Gem stickers tab.", 130)
    round_icon("tab_gems_on", "#8FE7FF", "#4FB7D8", '<path d="M-34,-10 L-18,-30 H18 L34,-10 L0,34Z" fill="#FFFFFF"/>', "Gem stickers tab, open.", 130)
    round_icon("tab_cute", "#FFFFFF", "#E6D3DE", '<path d="M0,30 C-44,0 -36,-36 0,-16 C36,-36 44,0 0,30Z" fill="#FF8FC7"/>', "Cute stickers tab.", 130)
    round_icon("tab_cute_on", "#FF8FC7", "#D94C86", '<path d="M0,30 C-44,0 -36,-36 0,-16 C36,-36 44,0 0,30Z" fill="#FFFFFF"/>', "Cute stickers tab, open.", 130)
    # item slot backgrounds
    write("slot_off", svg(150, 170, f'<rect x="6" y="10" width="138" height="154" rx="30" fill="#E6D3DE" stroke="{INK}" stroke-width="5"/><rect x="6" y="4" width="138" height="152" rx="30" fill="#FFFFFF" stroke="{INK}" stroke-width="5"/>', "An item slot, not chosen."))
    write("slot_on", svg(150, 170, f'<rect x="6" y="10" width="138" height="154" rx="30" fill="#D94C86" stroke="{INK}" stroke-width="5"/><rect x="6" y="4" width="138" height="152" rx="30" fill="#FFD1E3" stroke="{INK}" stroke-width="5"/><path d="M26,34 Q30,20 46,18" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>', "An item slot, chosen."))
    write("tools_panel", svg(1080, 470, f'<path d="M0,60 Q0,10 60,10 H1020 Q1080,10 1080,60 V470 H0Z" fill="#FFE3EC" stroke="{INK}" stroke-width="8"/><path d="M40,140 H1040" stroke="#F2B6CB" stroke-width="6" stroke-dasharray="2 18" stroke-linecap="round"/>', "The tool tray of the nail studio."))
    # the hold indicator: a ring, and its fill
    write("sticker_hold_ring", svg(120, 120, f'<circle cx="60" cy="60" r="50" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/>', "The hold indicator's ring."))
    write("sticker_hold_fill", svg(100, 100, '<circle cx="50" cy="50" r="44" fill="#FF8FB8"/>', "The hold indicator's fill."))
    write("finger_glow", svg(160, 160, '<circle cx="80" cy="80" r="70" fill="none" stroke="#FFFFFF" stroke-width="12" stroke-dasharray="20 14"/><circle cx="80" cy="80" r="60" fill="#FFF3A8" fill-opacity="0.35"/>', "The glowing ring over the nail to decorate."))


# ---- backgrounds and decorations -------------------------------------------------------------

def nail_bg():
    body = f'''  <defs>
    <pattern id="dots" width="120" height="120" patternUnits="userSpaceOnUse">
      <rect width="120" height="120" fill="#FBE2EE"/><circle cx="30" cy="30" r="10" fill="#FFFFFF" opacity="0.8"/><circle cx="90" cy="90" r="7" fill="#F6C6DC"/>
    </pattern>
  </defs>
  <rect width="1080" height="1920" fill="url(#dots)"/>
  <rect x="0" y="1160" width="1080" height="760" fill="#F8CDB4"/>
  <rect x="0" y="1150" width="1080" height="30" fill="#E8A98A"/>
  <path d="M0,1180 H1080" stroke="{INK}" stroke-width="6"/>
  <g stroke="{INK}" stroke-width="5">
    <rect x="300" y="560" width="480" height="26" rx="12" fill="#F9D9BE"/>
    <rect x="320" y="470" width="46" height="90" rx="12" fill="#FF5F8F"/><rect x="380" y="480" width="46" height="80" rx="12" fill="#6EE0B5"/>
    <rect x="440" y="460" width="46" height="100" rx="12" fill="#B79BFF"/><rect x="500" y="476" width="46" height="84" rx="12" fill="#FFD23F"/>
    <rect x="560" y="466" width="46" height="94" rx="12" fill="#5EB8FF"/><rect x="620" y="480" width="46" height="80" rx="12" fill="#FF7F66"/>
    <rect x="680" y="470" width="46" height="90" rx="12" fill="#FF8FC7"/>
  </g>
  <g fill="#FFFFFF" opacity="0.55"><circle cx="540" cy="900" r="420"/></g>'''
    write("nail_bg", svg(1080, 1920, body, "Nail studio: dotted pink wall, a polish shelf, the peach table; the view shows its middle."))


def photo_bgs():
    garden = f'''  <rect width="1080" height="1920" fill="#BDE8FF"/>
  <circle cx="820" cy="520" r="110" fill="#FFE27A"/><circle cx="820" cy="520" r="150" fill="#FFE27A" opacity="0.3"/>
  <path d="M0,1100 Q270,980 540,1080 Q810,1180 1080,1060 V1920 H0Z" fill="#9BE08A"/>
  <path d="M0,1260 Q300,1160 600,1240 Q860,1300 1080,1220 V1920 H0Z" fill="#7CCF6E"/>
  <g fill="#FFFFFF" opacity="0.9"><ellipse cx="240" cy="600" rx="110" ry="44"/><ellipse cx="320" cy="570" rx="80" ry="44"/><ellipse cx="640" cy="700" rx="90" ry="36"/></g>
  ''' + "".join(f'<g transform="translate({x},{y})"><path d="M0,0 V60" stroke="#3FA36B" stroke-width="8"/>' + "".join(f'<circle cx="{12 * math.cos(math.radians(k * 72)):.1f}" cy="{12 * math.sin(math.radians(k * 72)):.1f}" r="11" fill="{c}"/>' for k in range(5)) + '<circle r="7" fill="#FFD23F"/></g>' for x, y, c in [(120, 1330, "#FF8FC7"), (330, 1400, "#FFFFFF"), (560, 1350, "#B79BFF"), (790, 1420, "#FF7F66"), (960, 1340, "#FFFFFF"), (220, 1560, "#FFD23F"), (700, 1600, "#FF8FC7")])
    night = f'''  <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2E2A6B"/><stop offset="1" stop-color="#8C6FD1"/></linearGradient></defs>
  <rect width="1080" height="1920" fill="url(#sky)"/>
  ''' + "".join(f'<path d="{star_path(r, r * 0.45)}" transform="translate({x},{y})" fill="#FFF1A8"/>' for x, y, r in [(120, 380, 18), (300, 520, 12), (520, 420, 22), (760, 360, 14), (930, 560, 20), (200, 760, 14), (640, 700, 12), (880, 860, 16), (420, 880, 10), (80, 1000, 12)]) + f'''
  <path d="M880,380 A90,90 0 1 0 960,520 A70,70 0 1 1 880,380Z" fill="#FFF1A8"/>
  <path d="M0,1300 Q540,1180 1080,1300 V1920 H0Z" fill="#5A3FA8"/>
  <rect x="0" y="1500" width="1080" height="420" fill="#43307F"/>
  <g fill="#FF8FC7" opacity="0.8">''' + "".join(f'<circle cx="{x}" cy="1500" r="16"/>' for x in range(60, 1080, 120)) + "</g>"
    studio = f'''  <rect width="1080" height="1920" fill="#FFE9D6"/>
  <path d="M140,200 H940 V1500 H140Z" fill="#FFF7EE" stroke="#F2B6CB" stroke-width="20"/>
  <g fill="#FF8FB8">''' + "".join(f'<path d="M{x},200 Q{x + 40},290 {x + 80},200Z"/>' for x in range(140, 940, 80)) + f'''</g>
  <rect x="0" y="1500" width="1080" height="420" fill="#F3B9A0"/>
  <path d="M0,1500 H1080" stroke="{INK}" stroke-width="6"/>
  <g stroke="{INK}" stroke-width="5"><rect x="60" y="1100" width="60" height="400" fill="#FFFFFF"/><circle cx="90" cy="1070" r="60" fill="#FFE27A"/>
  <rect x="960" y="1100" width="60" height="400" fill="#FFFFFF"/><circle cx="990" cy="1070" r="60" fill="#FFE27A"/></g>'''
    for i, (body, what) in enumerate([(garden, "a flower meadow"), (night, "a starry night"), (studio, "a photo studio with bunting")]):
        write(f"photo_bg_{i}", svg(1080, 1920, body, f"Photo background {i}: {what}; the view shows its middle."))


def decorations():
    write("deco_sun", svg(240, 240, f'<g transform="translate(120,120)">' + "".join(f'<path d="M-14,-70 L0,-112 L14,-70Z" transform="rotate({k * 30})" fill="#FFD23F" stroke="{INK}" stroke-width="4"/>' for k in range(12)) + f'<circle r="66" fill="#FFE27A" stroke="{INK}" stroke-width="6"/><circle cx="-22" cy="-10" r="7" fill="{INK}"/><circle cx="22" cy="-10" r="7" fill="{INK}"/><path d="M-24,16 Q0,38 24,16" fill="none" stroke="{INK}" stroke-width="6" stroke-linecap="round"/></g>', "A smiling sun that turns."))
    write("deco_pinwheel", svg(200, 200, '<g transform="translate(100,100)">' + "".join(f'<path d="M0,0 L0,-86 Q50,-60 0,0Z" transform="rotate({k * 90})" fill="{c}" stroke="{INK}" stroke-width="5" stroke-linejoin="round"/>' for k, c in enumerate(["#FF5F8F", "#FFD23F", "#6EE0B5", "#5EB8FF"])) + f'<circle r="12" fill="#FFFFFF" stroke="{INK}" stroke-width="5"/></g>', "A pinwheel that turns."))
    write("deco_heart", svg(120, 110, f'<path d="{HEART}" transform="translate(60,58) scale(1.15)" fill="#FF5F8F" stroke="{INK}" stroke-width="5"/><path d="M28,40 Q30,24 46,22" fill="none" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>', "A bouncing heart."))
    write("deco_balloon", svg(140, 220, f'<path d="M70,150 Q60,180 76,200 Q86,212 70,220" fill="none" stroke="{INK}" stroke-width="4"/><ellipse cx="70" cy="80" rx="58" ry="72" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/><path d="M62,150 L78,150 L70,162Z" fill="#FFFFFF" stroke="{INK}" stroke-width="4"/><path d="M36,54 Q40,30 62,24" fill="none" stroke="#FFFFFF" stroke-width="10" stroke-linecap="round"/><path d="M36,54 Q40,30 62,24" fill="none" stroke="{INK}" stroke-width="2" opacity="0.2"/>', "A white balloon (tinted at run time) that floats up and counts."))
    write("prop_crown", svg(220, 160, f'<path d="M20,140 L10,30 L65,80 L110,10 L155,80 L210,30 L200,140Z" fill="#FFC94D" stroke="{INK}" stroke-width="7" stroke-linejoin="round"/><circle cx="110" cy="105" r="16" fill="#FF4F7B" stroke="{INK}" stroke-width="4"/><circle cx="55" cy="112" r="10" fill="#4F7BFF"/><circle cx="165" cy="112" r="10" fill="#4FD18B"/>', "A golden crown to drag onto a guest."))
    write("prop_glasses", svg(260, 110, f'<g stroke="{INK}" stroke-width="7"><path d="M10,30 H250" /><path d="M20,30 H115 Q118,95 66,95 Q16,95 20,30Z" fill="#FF5F8F"/><path d="M145,30 H240 Q244,95 192,95 Q142,95 145,30Z" fill="#FF5F8F"/></g><path d="M40,44 Q46,36 60,36 M166,44 Q172,36 186,36" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round"/>', "Heart-pink sunglasses to drag onto a guest."))
    write("prop_bouquet", svg(200, 260, f'<path d="M100,250 L60,130 H140Z" fill="#8FE3C8" stroke="{INK}" stroke-width="6" stroke-linejoin="round"/>' + "".join(f'<g transform="translate({x},{y})">' + "".join(f'<circle cx="{14 * math.cos(math.radians(k * 72)):.1f}" cy="{14 * math.sin(math.radians(k * 72)):.1f}" r="14" fill="{c}" stroke="{INK}" stroke-width="3"/>' for k in range(5)) + '<circle r="9" fill="#FFD23F"/></g>' for x, y, c in [(60, 90, "#FF8FC7"), (140, 90, "#B79BFF"), (100, 50, "#FF7F66"), (100, 120, "#FFFFFF")]), "A bouquet to drag into the picture."))
    write("photo_label", svg(330, 84, f'<rect x="4" y="4" width="322" height="76" rx="38" fill="#FFFFFF" stroke="#FF8FB8" stroke-width="6"/><text x="165" y="55" font-family="DejaVu Sans" font-weight="bold" font-size="34" text-anchor="middle" fill="#C2407E">Sunny Salon</text><path d="M30,42 l6,-14 l6,14 l-6,14Z" fill="#FFD23F"/><path d="M288,42 l6,-14 l6,14 l-6,14Z" fill="#FFD23F"/>', "The name label drawn into saved photos."))
    write("polaroid", svg(700, 900, f'<rect x="14" y="22" width="672" height="870" rx="24" fill="#E6D3DE"/><rect x="10" y="10" width="680" height="870" rx="24" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/><rect x="50" y="50" width="600" height="660" fill="#F4EEF2"/>', "A photo frame for the picture just taken."))
    write("flash", svg(64, 64, '<rect width="64" height="64" fill="#FFFFFF"/>', "The camera flash."))


def album_art():
    write("album_bg", svg(1080, 1920, f'''  <defs><pattern id="h" width="140" height="140" patternUnits="userSpaceOnUse"><rect width="140" height="140" fill="#FFF1E0"/><path d="{HEART}" transform="translate(35,35) scale(0.3)" fill="#FFD1E3"/><path d="{HEART}" transform="translate(105,105) scale(0.22)" fill="#FFE27A"/></pattern></defs>
  <rect width="1080" height="1920" fill="url(#h)"/>
  <rect x="0" y="0" width="1080" height="230" fill="#FF8FB8"/><path d="M0,230 Q540,290 1080,230" fill="#FF8FB8"/><path d="M0,230 Q540,290 1080,230" fill="none" stroke="{INK}" stroke-width="6"/>''', "The album: hearts paper with a pink header."))
    write("album_cell", svg(486, 672, f'<rect x="10" y="16" width="466" height="650" rx="26" fill="#E6D3DE"/><rect x="6" y="6" width="466" height="650" rx="26" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/><rect x="18" y="18" width="442" height="626" rx="16" fill="#F4EEF2"/>', "An album cell: a white card with a grey well for the thumbnail."))
    write("album_loading", svg(200, 200, '<circle cx="100" cy="100" r="60" fill="none" stroke="#F2B6CB" stroke-width="18" stroke-dasharray="60 34" stroke-linecap="round"/>', "A thumbnail still loading."))
    write("album_broken", svg(300, 400, f'<rect x="6" y="6" width="288" height="388" rx="20" fill="#FFF4F8" stroke="{INK}" stroke-width="6" stroke-dasharray="18 12"/><path d="M90,150 L210,270 M210,150 L90,270" stroke="#E0566D" stroke-width="18" stroke-linecap="round"/><circle cx="150" cy="210" r="90" fill="none" stroke="#E0566D" stroke-width="10"/>', "A picture that will not open."))
    write("album_empty", svg(700, 640, f'''  <ellipse cx="350" cy="590" rx="260" ry="34" fill="#F2D6C4"/>
  <rect x="150" y="160" width="400" height="420" rx="30" fill="#FFC2DA" stroke="{INK}" stroke-width="8"/>
  <rect x="190" y="200" width="320" height="250" rx="14" fill="#FFFFFF" stroke="{INK}" stroke-width="6"/>
  <path d="M190,420 L280,330 L350,390 L410,340 L510,430 V450 H190Z" fill="#8FE3C8"/><circle cx="440" cy="260" r="26" fill="#FFE27A"/>
  <circle cx="270" cy="500" r="10" fill="{INK}"/><circle cx="430" cy="500" r="10" fill="{INK}"/><path d="M320,520 Q350,545 380,520" fill="none" stroke="{INK}" stroke-width="7" stroke-linecap="round"/>
  <path d="M{star_path(40, 18)[1:]}" transform="translate(600,140)" fill="#FFD23F" stroke="{INK}" stroke-width="5"/>
  <path d="M{star_path(26, 12)[1:]}" transform="translate(90,250)" fill="#8FE7FF" stroke="{INK}" stroke-width="4"/>
  <path d="{HEART}" transform="translate(120,100) scale(0.7)" fill="#FF5F8F" stroke="{INK}" stroke-width="5"/>''', "An empty, smiling album waiting for its first photo."))
    write("viewer_frame", svg(960, 1320, f'<rect x="14" y="22" width="932" height="1290" rx="34" fill="#E6D3DE"/><rect x="10" y="10" width="940" height="1290" rx="34" fill="#FFFFFF" stroke="{INK}" stroke-width="7"/>', "The frame around one picture."))


def main():
    ART.mkdir(parents=True, exist_ok=True)
    hand()
    big_finger()
    nail_base()
    nail_colours()
    stickers()
    controls()
    nail_bg()
    photo_bgs()
    decorations()
    album_art()
    print("wrote the nail, photo and album art to", ART.relative_to(ROOT))


if __name__ == "__main__":
    main()
