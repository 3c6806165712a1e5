#!/usr/bin/env python3
"""Draws the art of the makeup and dress-up scenes into assets/art/ and writes
assets/art/style_manifest.json, which says where every item picture sits on its base:

    python3 tools/style_art.py

Three bases:
  girl_face  760 x 900, the spa girl's face canvas (same geometry as girl_base: face oval
             centre (380,450) rx 235 ry 262, eyes (255,450) and (505,450), nose (380,535),
             mouth (380,615), ear lobes (146,535) and (614,535)) with open eyes, natural
             lips and no hair, for the makeup scene;
  girl_body  the whole girl in a vest and shorts, her head being girl_face scaled by HEAD_S;
  man_body   the whole man in a vest and boxer shorts, his head drawn on the same face canvas.

Every item is drawn in the coordinates of its base (the face items in face coordinates, the
"_body" copies through the head transform) and written cropped to its own bounding box, so its
picture goes at (x, y) of the base, the top-left corner of the crop. Each item also gets a square
tray icon and each category a round category icon. Long hair comes in two pictures: the front
(over the face) and a back part that goes behind the whole body.

Only the standard library is used; the bounding boxes come from the drawing's own coordinates
(control points included, plus half the stroke), so the crop never cuts a shape.
"""
import json
import math
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
ART = ROOT / "assets" / "art"

INK = "#6B4163"
SKIN, SKIN_SH = "#FFD9C4", "#F5BDA3"
MSKIN, MSKIN_SH = "#F6C9AE", "#E6AE92"
WHITE = "#FFFFFF"
CREAM = "#FFF7F0"

# ---------------------------------------------------------------------------------------------
# A tiny drawing model: shapes know their points, so a picture can be cropped to its content.

_TOK = re.compile(r"[MLHVCSQTZmlhvcsqtz]|[-+]?(?:\d+\.?\d*|\.\d+)")
_ids = [0]


def _fmt(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def path_points(d):
    """Every coordinate pair of an absolute path (end and control points)."""
    toks = _TOK.findall(d)
    pts, i, cmd, cur = [], 0, None, (0.0, 0.0)
    arity = {"M": 1, "L": 1, "T": 1, "C": 3, "S": 2, "Q": 2}
    while i < len(toks):
        t = toks[i]
        if t.isalpha():
            if t.islower() and t not in "z":
                raise ValueError(f"relative path command {t} in {d}")
            cmd = t.upper()
            i += 1
            continue
        if cmd == "H":
            cur = (float(t), cur[1])
            pts.append(cur)
            i += 1
        elif cmd == "V":
            cur = (cur[0], float(t))
            pts.append(cur)
            i += 1
        elif cmd in arity:
            for _ in range(arity[cmd]):
                cur = (float(toks[i]), float(toks[i + 1]))
                pts.append(cur)
                i += 2
            if cmd == "M":
                cmd = "L"
        else:
            raise ValueError(f"bad path {d}")
    return pts


class S:
    """One SVG element with its points (for the crop) and its stroke width."""

    def __init__(self, tag, attrs, pts, sw=0.0):
        self.tag, self.attrs, self.pts, self.sw = tag, attrs, pts, sw

    def bbox(self):
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        pad = self.sw / 2 + 1
        return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)

    def svg(self, k=1.0, icon=False):
        a = dict(self.attrs)
        if self.sw:
            w = self.sw
            if icon and w * k < 2.4:
                w = 2.4 / k
            a["stroke-width"] = _fmt(w)
        body = " ".join(f'{key}="{val}"' for key, val in a.items())
        return f"<{self.tag} {body}/>"


def _style(fill, stroke, sw, extra):
    a = {}
    a["fill"] = fill
    if stroke and sw:
        a["stroke"] = stroke
    for key, val in extra.items():
        a[key.replace("_", "-")] = val
    return a, (sw if stroke else 0)


def P(d, fill="none", stroke=INK, sw=6, **kw):
    a, w = _style(fill, stroke, sw, kw)
    a = {"d": " ".join(d.split()), **a}
    if stroke and sw and "stroke-linejoin" not in a:
        a["stroke-linejoin"] = "round"
    if stroke and sw and fill == "none" and "stroke-linecap" not in a:
        a["stroke-linecap"] = "round"
    return S("path", a, path_points(d), w)


def E(cx, cy, rx, ry, fill, stroke=INK, sw=6, **kw):
    a, w = _style(fill, stroke, sw, kw)
    a = {"cx": _fmt(cx), "cy": _fmt(cy), "rx": _fmt(rx), "ry": _fmt(ry), **a}
    r = max(rx, ry) if "transform" in a else None
    if r:
        pts = [(cx - r, cy - r), (cx + r, cy + r)]
    else:
        pts = [(cx - rx, cy - ry), (cx + rx, cy + ry)]
    return S("ellipse", a, pts, w)


def C(cx, cy, r, fill, stroke=INK, sw=6, **kw):
    a, w = _style(fill, stroke, sw, kw)
    a = {"cx": _fmt(cx), "cy": _fmt(cy), "r": _fmt(r), **a}
    return S("circle", a, [(cx - r, cy - r), (cx + r, cy + r)], w)


def R(x, y, w_, h, fill, stroke=INK, sw=6, rx=0, **kw):
    a, w = _style(fill, stroke, sw, kw)
    a = {"x": _fmt(x), "y": _fmt(y), "width": _fmt(w_), "height": _fmt(h), "rx": _fmt(rx), **a}
    if stroke and sw:
        a.setdefault("stroke-linejoin", "round")
    return S("rect", a, [(x, y), (x + w_, y + h)], w)


class G:
    """A group under an affine transform (a b c d e f), optionally clipped and faded."""

    def __init__(self, children, m=(1, 0, 0, 1, 0, 0), clip=None, opacity=None):
        self.children, self.m, self.clip, self.opacity = list(children), m, clip, opacity

    def _apply(self, x, y):
        a, b, c, d, e, f = self.m
        return (a * x + c * y + e, b * x + d * y + f)

    def scale(self):
        a, b, c, d, _, _ = self.m
        return math.sqrt(abs(a * d - b * c))

    def bbox(self):
        boxes = [ch.bbox() for ch in self.children]
        x0 = min(b[0] for b in boxes)
        y0 = min(b[1] for b in boxes)
        x1 = max(b[2] for b in boxes)
        y1 = max(b[3] for b in boxes)
        if self.clip is not None:
            cb = self.clip.bbox()
            x0, y0, x1, y1 = max(x0, cb[0]), max(y0, cb[1]), min(x1, cb[2]), min(y1, cb[3])
        pts = [self._apply(x, y) for x in (x0, x1) for y in (y0, y1)]
        return (min(p[0] for p in pts), min(p[1] for p in pts),
                max(p[0] for p in pts), max(p[1] for p in pts))

    def svg(self, k=1.0, icon=False):
        kk = k * self.scale()
        inner = "".join(ch.svg(kk, icon) for ch in self.children)
        attrs = ""
        if self.m != (1, 0, 0, 1, 0, 0):
            attrs += ' transform="matrix(' + ",".join(_fmt(v) for v in self.m) + ')"'
        if self.opacity is not None:
            attrs += f' opacity="{self.opacity}"'
        if self.clip is not None:
            _ids[0] += 1
            cid = f"c{_ids[0]}"
            clip = self.clip.svg(kk, icon)
            return (f'<g{attrs}><clipPath id="{cid}">{clip}</clipPath>'
                    f'<g clip-path="url(#{cid})">{inner}</g></g>')
        return f"<g{attrs}>{inner}</g>"


def mirror(shapes, axis):
    """The mirror image of shapes about the vertical line x = axis."""
    return G(shapes, (-1, 0, 0, 1, 2 * axis, 0))


def both(shapes, axis):
    return list(shapes) + [mirror(shapes, axis)]


def move(shapes, dx, dy, s=1.0):
    return G(shapes, (s, 0, 0, s, dx, dy))


def bbox_of(shapes):
    boxes = [sh.bbox() for sh in shapes]
    return (min(b[0] for b in boxes), min(b[1] for b in boxes),
            max(b[2] for b in boxes), max(b[3] for b in boxes))


# ---- path helpers ----------------------------------------------------------------------------

def smooth(pts, closed=True, tension=1.0):
    """A path through the points, smooth except at points given as (x, y, 'c') (corners)."""
    n = len(pts)
    P_ = [(p[0], p[1]) for p in pts]
    corner = [len(p) > 2 for p in pts]

    def tangent(i):
        if corner[i]:
            return (0.0, 0.0)
        if closed:
            a, b = P_[(i - 1) % n], P_[(i + 1) % n]
        else:
            if i == 0 or i == n - 1:
                return (0.0, 0.0)
            a, b = P_[i - 1], P_[i + 1]
        return ((b[0] - a[0]) / 2 * tension, (b[1] - a[1]) / 2 * tension)

    d = f"M{_fmt(P_[0][0])},{_fmt(P_[0][1])}"
    segs = n if closed else n - 1
    for i in range(segs):
        j = (i + 1) % n
        t0, t1 = tangent(i), tangent(j)
        c1 = (P_[i][0] + t0[0] / 3, P_[i][1] + t0[1] / 3)
        c2 = (P_[j][0] - t1[0] / 3, P_[j][1] - t1[1] / 3)
        d += (f" C{_fmt(c1[0])},{_fmt(c1[1])} {_fmt(c2[0])},{_fmt(c2[1])}"
              f" {_fmt(P_[j][0])},{_fmt(P_[j][1])}")
    return d + ("Z" if closed else "")


def poly(pts, closed=True):
    d = "M" + " L".join(f"{_fmt(x)},{_fmt(y)}" for x, y in pts)
    return d + ("Z" if closed else "")


def heart(cx, cy, s):
    """A heart of width about 2s, its middle at (cx, cy)."""
    return (f"M{_fmt(cx)},{_fmt(cy + s * 0.9)} C{_fmt(cx - s * 1.3)},{_fmt(cy + s * 0.1)} "
            f"{_fmt(cx - s * 1.0)},{_fmt(cy - s * 1.0)} {_fmt(cx)},{_fmt(cy - s * 0.45)} "
            f"C{_fmt(cx + s * 1.0)},{_fmt(cy - s * 1.0)} {_fmt(cx + s * 1.3)},{_fmt(cy + s * 0.1)} "
            f"{_fmt(cx)},{_fmt(cy + s * 0.9)}Z")


def star(cx, cy, ro, ri=None, n=5, rot=-90):
    ri = ri if ri is not None else ro * 0.45
    pts = []
    for i in range(2 * n):
        r = ro if i % 2 == 0 else ri
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


def flower_path(cx, cy, r, petals=5, depth=0.35, rot=0):
    """A round-petalled flower outline."""
    pts = []
    steps = petals * 8
    for i in range(steps):
        a = 2 * math.pi * i / steps + math.radians(rot)
        rr = r * (1 - depth + depth * abs(math.cos(petals * a / 2 - math.radians(rot) * petals / 2)))
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return smooth(pts)


def bez(p0, p1, p2, p3, t):
    u = 1 - t
    return (u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
            u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1])


def qbez(p0, p1, p2, t):
    u = 1 - t
    return (u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
            u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1])


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


# ---- writing ---------------------------------------------------------------------------------

written = []


def _svg_doc(w, h, box, body, comment):
    vb = f"{_fmt(box[0])} {_fmt(box[1])} {_fmt(w)} {_fmt(h)}"
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="{vb}">\n'
            f"  <!-- {comment} -->\n  {body}\n</svg>\n")


def write_picture(name, shapes, comment, clamp=None, canvas=None):
    """Writes shapes cropped to their bounding box; returns (x, y, w, h) on the base."""
    if canvas is not None:
        x0, y0, x1, y1 = canvas
    else:
        x0, y0, x1, y1 = bbox_of(shapes)
        x0, y0, x1, y1 = math.floor(x0), math.floor(y0), math.ceil(x1), math.ceil(y1)
        if clamp is not None:
            x0, y0 = max(x0, clamp[0]), max(y0, clamp[1])
            x1, y1 = min(x1, clamp[2]), min(y1, clamp[3])
    w, h = x1 - x0, y1 - y0
    body = "".join(sh.svg() for sh in shapes)
    (ART / f"{name}.svg").write_text(_svg_doc(w, h, (x0, y0), body, comment))
    written.append(name)
    return (x0, y0, w, h)


ICON = 160


def write_icon(name, shapes, comment, tile=("#FFF7F0", "#F2B6CB"), round_=False, fill=118,
               max_scale=3.0):
    """A square tray icon (or a round category button) with the shapes fitted in the middle."""
    x0, y0, x1, y1 = bbox_of(shapes)
    k = min(fill / (x1 - x0), fill / (y1 - y0), max_scale)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    top, shadow = tile
    if round_:
        back = (f'<circle cx="80" cy="86" r="72" fill="{shadow}" stroke="{INK}" stroke-width="6"/>'
                f'<circle cx="80" cy="78" r="72" fill="{top}" stroke="{INK}" stroke-width="6"/>'
                f'<path d="M30,50 Q40,28 62,16" fill="none" stroke="#FFFFFF" stroke-width="9" '
                f'stroke-linecap="round" opacity="0.6"/>')
        oy = 78
    else:
        back = (f'<rect x="5" y="13" width="150" height="142" rx="30" fill="{shadow}" stroke="{INK}" stroke-width="5"/>'
                f'<rect x="5" y="5" width="150" height="142" rx="30" fill="{top}" stroke="{INK}" stroke-width="5"/>'
                f'<path d="M28,22 H70" fill="none" stroke="#FFFFFF" stroke-width="8" '
                f'stroke-linecap="round" opacity="0.7"/>')
        oy = 76
    g = G(shapes, (k, 0, 0, k, 80 - k * cx, oy - k * cy))
    body = back + g.svg(1.0, icon=True)
    (ART / f"{name}.svg").write_text(_svg_doc(ICON, ICON, (0, 0), body, comment))
    written.append(name)


# ---------------------------------------------------------------------------------------------
# Face canvas (760 x 900), shared with the spa's girl_base and man_base.

FACE_W, FACE_H = 760, 900
AX = 380                        # the face's symmetry axis
EYE = "M200,455 C215,405 295,400 310,452 C290,494 222,492 200,455Z"      # left eye opening
LID = "M200,455 C215,405 295,400 310,452"                                # its upper lid
LID_PTS = ((200, 455), (215, 405), (295, 400), (310, 452))
LOWER_LID = "M204,460 C225,490 290,492 308,456"
IRIS = (257, 451, 31)
BROW = "M215,388 Q255,368 295,384"
LIP_UP = ("M318,612 C332,598 350,588 366,596 Q380,604 394,596 C410,588 428,598 442,612 "
          "C410,619 350,619 318,612Z")
LIP_LOW = "M318,612 C350,619 410,619 442,612 C432,646 408,660 380,660 C352,660 328,646 318,612Z"
LIP_LINE = "M318,612 C350,621 410,621 442,612"
CHEEK = (225, 556)              # left cheek (the right one mirrors)
LOBE = (146, 535)               # left ear lobe
EAR = (150, 480, 38, 55)
FACE_OVAL = (380, 450, 235, 262)


def eye_white(skin_sh):
    return [P(EYE, fill=WHITE, stroke=INK, sw=5),
            P("M214,440 C240,418 285,418 300,436", stroke="#E9E4F2", sw=6, opacity="0.9")]


def iris_shapes(col, ring, pupil="#3B2A40", kind="round", glint=WHITE):
    """The iris inside the left eye opening, with the lids drawn again over its edge."""
    cx, cy, r = IRIS
    inner = [C(cx, cy, r, col, stroke=ring, sw=5)]
    if kind == "two":
        inner.append(C(cx, cy, r * 0.62, ring, stroke=None, sw=0, opacity="0.55"))
    if kind == "ring":
        inner.append(C(cx, cy, r * 0.72, "none", stroke=WHITE, sw=3, opacity="0.35"))
    if kind == "heart":
        inner.append(P(heart(cx, cy + 1, 13), fill=pupil, stroke=None, sw=0))
    elif kind == "star":
        inner.append(P(star(cx, cy, 16, 7), fill=pupil, stroke=None, sw=0))
    else:
        inner.append(C(cx, cy + 1, 14, pupil, stroke=None, sw=0))
    inner += [C(cx + 11, cy - 12, 8, glint, stroke=None, sw=0),
              C(cx - 10, cy + 12, 4, glint, stroke=None, sw=0)]
    if kind == "star":
        inner.append(P(star(cx + 11, cy - 12, 9, 3.5, n=4), fill=WHITE, stroke=None, sw=0))
    return [G(inner, clip=P(EYE, fill=WHITE, stroke=None, sw=0)),
            P(EYE, stroke=INK, sw=5), P(LID, stroke=INK, sw=7)]


def girl_head(with_shoulders):
    """The girl's head on the face canvas: neck, ears, face, natural brows, eyes, nose, lips."""
    sh = []
    if with_shoulders:
        sh += [P("M20,900 C30,790 150,740 300,730 H460 C610,740 730,790 740,900Z", fill=SKIN, sw=6)]
    sh += [P("M305,620 H455 V770 Q380,810 305,770Z", fill=SKIN, sw=6),
           P("M305,680 Q380,740 455,680 V720 Q380,770 305,720Z", fill=SKIN_SH, stroke=None, sw=0)]
    if with_shoulders:
        # a cream vest with thin straps; its neckline lies low enough for any necklace
        vest = [P("M210,845 L232,737 L258,734 L246,850Z", fill=CREAM, sw=6)]
        sh += both(vest, AX)
        sh += [P("M60,900 C70,866 120,850 200,846 Q380,884 560,846 C640,850 690,866 700,900Z",
                 fill=CREAM, sw=6),
               P("M200,858 Q380,896 560,858", stroke="#FFB3CC", sw=8)]
    ear = [E(*EAR, fill=SKIN, sw=6), E(152, 482, 16, 28, fill=SKIN_SH, stroke=None, sw=0)]
    sh += both(ear, AX)
    sh += [E(*FACE_OVAL, fill=SKIN, sw=6)]
    sh += both([P(BROW, stroke="#A8715A", sw=10)], AX)
    eye = eye_white(SKIN_SH) + iris_shapes("#8A5A44", "#5E3A2E")
    sh += both(eye, AX)
    sh += [P("M364,532 Q380,552 396,532", stroke="#D9967A", sw=7),
           E(372, 520, 8, 5, fill=WHITE, stroke=None, sw=0, opacity="0.6")]
    sh += lips("#F0828F", "#F49AA6")
    return sh


def lips(up, low, line=INK, gloss=True):
    sh = [P(LIP_LOW, fill=low, sw=6), P(LIP_UP, fill=up, sw=6), P(LIP_LINE, stroke=line, sw=5)]
    if gloss:
        sh.append(P("M360,636 Q380,644 400,636", stroke=WHITE, sw=6, opacity="0.65"))
    return sh


# The man's face: the spa man's geometry with open eyes and no hair.
def man_head():
    sh = [P("M300,620 H460 V770 Q380,810 300,770Z", fill=MSKIN, sw=6),
          P("M300,680 Q380,740 460,680 V720 Q380,770 300,720Z", fill=MSKIN_SH, stroke=None, sw=0)]
    ear = [E(150, 480, 40, 58, fill=MSKIN, sw=6), E(152, 482, 17, 30, fill=MSKIN_SH, stroke=None, sw=0)]
    sh += both(ear, AX)
    sh += [E(*FACE_OVAL, fill=MSKIN, sw=6)]
    sh += both([P("M210,384 Q255,362 300,378", stroke="#7A5040", sw=15)], AX)
    sh += both(eye_white(MSKIN_SH) + iris_shapes("#7A5040", "#4E3226"), AX)
    sh += [P("M362,530 Q380,556 398,530", stroke="#C9866A", sw=8),
           E(372, 516, 8, 5, fill=WHITE, stroke=None, sw=0, opacity="0.55"),
           P("M318,600 Q380,612 442,600 Q434,670 380,672 Q326,670 318,600Z", fill="#D9566E", sw=6),
           P("M346,650 Q380,630 414,650 Q400,668 380,669 Q360,668 346,650Z", fill="#FF9EB5",
             stroke=None, sw=0),
           P("M326,604 Q380,616 434,604 L432,617 Q380,626 328,617Z", fill=WHITE, stroke=None, sw=0),
           both([E(225, 560, 44, 24, fill="#FF9E9E", stroke=None, sw=0, opacity="0.4")], AX)[0],
           mirror([E(225, 560, 44, 24, fill="#FF9E9E", stroke=None, sw=0, opacity="0.4")], AX)]
    return sh


# ---------------------------------------------------------------------------------------------
# Full bodies. The head is the face canvas scaled by HEAD_S about the body's axis.

HEAD_S = 0.56
GIRL_W, GIRL_H = 660, 1360
MAN_W, MAN_H = 700, 1460
BW = 4.5                        # body line weight


def head_xf(body_w):
    return (HEAD_S, 0, 0, HEAD_S, body_w / 2 - AX * HEAD_S, 330 - 450 * HEAD_S)


def on_head(shapes, body_w):
    return G(shapes, head_xf(body_w))


# Girl skeleton (body pixels). Left side of the picture; the right side mirrors about GX.
GX = GIRL_W / 2
G_TORSO = [(290, 498, "c"), (246, 510), (222, 542, "c"), (230, 600), (237, 652), (250, 705),
           (251, 728), (243, 770), (238, 812, "c")]
G_ARM_OUT = [(222, 542), (204, 570), (194, 640), (186, 750), (178, 852)]
G_ARM_IN = [(212, 852), (218, 750), (226, 690), (236, 652)]
G_HAND = (195, 878)
G_LEG_OUT = [(239, 800), (240, 880), (250, 980), (258, 1080), (264, 1200), (268, 1300)]
G_LEG_IN = [(302, 1300), (304, 1200), (307, 1080), (316, 980), (326, 880), (329, 820)]
G_FOOT = (282, 1318)


def side_x(outline, y):
    """x of a side polyline at height y (linear between its points)."""
    pts = [(p[0], p[1]) for p in outline]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if y0 <= y <= y1:
            return x0 + (x1 - x0) * (y - y0) / (y1 - y0)
    return pts[0][0] if y < pts[0][1] else pts[-1][0]


def limb(out, inn):
    return smooth([out[0] + ("c",)] + [p for p in out[1:-1]] + [out[-1] + ("c",)] +
                  [inn[0] + ("c",)] + list(inn[1:-1]) + [inn[-1] + ("c",)])


def girl_body_shapes():
    sh = []
    leg = [P(limb(G_LEG_OUT, G_LEG_IN), fill=SKIN, sw=BW),
           P("M262,1080 Q282,1092 300,1080", stroke=SKIN_SH, sw=4),
           E(*G_FOOT, 31, 19, fill=SKIN, sw=BW)]
    arm = [P(limb(G_ARM_OUT, G_ARM_IN), fill=SKIN, sw=BW),
           E(*G_HAND, 20, 27, fill=SKIN, sw=BW),
           P("M188,892 Q195,900 203,893", stroke=SKIN_SH, sw=3.5)]
    sh += both(leg, GX) + both(arm, GX)
    torso = [p for p in G_TORSO] + [(GIRL_W - p[0], p[1]) + tuple(p[2:]) for p in reversed(G_TORSO)]
    sh.append(P(smooth(torso), fill=SKIN, sw=BW))
    # vest and shorts
    vest = G_side_garment(552, 742, neck=((292, 548), (330, 585)), ease=2)
    sh.append(P(vest, fill=CREAM, sw=BW))
    sh += both([P("M256,554 L266,507 L279,504 L274,560Z", fill=CREAM, sw=BW)], GX)
    sh.append(P("M258,570 Q330,604 402,570", stroke="#FFB3CC", sw=5))
    sh.append(P(shorts_path(GIRL_W, 726, 852, G_TORSO, G_LEG_OUT, G_LEG_IN, ease=2), fill="#F4E1F0",
                sw=BW))
    sh.append(on_head(girl_head(False), GIRL_W))
    return sh


def G_side_garment(top_y, hem_y, neck, ease=4):
    """A sleeveless torso piece from the neckline down to hem_y, following the girl's sides."""
    return torso_piece(GIRL_W, G_TORSO, top_y, hem_y, neck, ease)


def torso_piece(W, torso, top_y, hem_y, neck, ease=4, hem_drop=6, flare=0):
    (nx, ny), (mx, my) = neck
    left = [(side_x(torso, y) - ease - flare * max(0, (y - 700) / max(1, hem_y - 700)), y)
            for y in range(int(top_y), int(hem_y), 40)]
    left[0] = (left[0][0], top_y)
    pts = [(nx, ny, "c")] + left[1:] + [(left[-1][0] - 0 , hem_y, "c")]
    pts[1:-1] = [p for p in pts[1:-1] if p[1] < hem_y - 10]
    pts += [(W / 2, hem_y + hem_drop)]
    pts += [(W - p[0], p[1]) + tuple(p[2:]) for p in reversed(pts[:-1])]
    pts += [(W / 2 + (W / 2 - nx) * 0.55, my - (my - ny) * 0.35), (mx, my),
            (W / 2 - (W / 2 - nx) * 0.55, my - (my - ny) * 0.35)]
    return smooth(pts)


def shorts_path(W, waist_y, hem_y, torso, leg_out, leg_in, ease=3, crotch=None):
    lx = side_x(torso, waist_y) - ease
    hx = min(side_x(torso, min(hem_y, 812)), side_x(leg_out, hem_y)) - ease - 2
    ix = side_x(leg_in, hem_y) + 4
    cy = crotch or min(hem_y - 30, 880)
    pts = [(lx, waist_y, "c"), (side_x(torso, (waist_y + 812) / 2) - ease, (waist_y + 812) / 2),
           (hx, hem_y, "c"), (ix, hem_y + 2, "c"), (W / 2, cy, "c"),
           (W - ix, hem_y + 2, "c"), (W - hx, hem_y, "c"),
           (W - side_x(torso, (waist_y + 812) / 2) + ease, (waist_y + 812) / 2),
           (W - lx, waist_y, "c")]
    return smooth(pts)


# Man skeleton (body pixels).
MX = MAN_W / 2
M_TORSO = [(300, 498, "c"), (252, 510), (214, 548, "c"), (218, 610), (226, 680), (240, 740),
           (244, 780), (240, 820), (238, 862, "c")]
M_ARM_OUT = [(214, 548), (194, 580), (184, 660), (178, 780), (170, 902)]
M_ARM_IN = [(208, 902), (214, 780), (220, 720), (226, 680)]
M_HAND = (190, 930)
M_LEG_OUT = [(240, 850), (242, 950), (252, 1060), (258, 1160), (264, 1290), (268, 1398)]
M_LEG_IN = [(308, 1398), (310, 1290), (314, 1160), (320, 1060), (336, 950), (346, 868)]
M_FOOT = (288, 1418)


def man_body_shapes():
    sh = []
    leg = [P(limb(M_LEG_OUT, M_LEG_IN), fill=MSKIN, sw=BW),
           P("M262,1160 Q286,1172 310,1160", stroke=MSKIN_SH, sw=4),
           E(*M_FOOT, 34, 20, fill=MSKIN, sw=BW)]
    arm = [P(limb(M_ARM_OUT, M_ARM_IN), fill=MSKIN, sw=BW),
           E(*M_HAND, 22, 30, fill=MSKIN, sw=BW),
           P("M182,946 Q190,954 199,947", stroke=MSKIN_SH, sw=3.5)]
    sh += both(leg, MX) + both(arm, MX)
    torso = [p for p in M_TORSO] + [(MAN_W - p[0], p[1]) + tuple(p[2:]) for p in reversed(M_TORSO)]
    sh.append(P(smooth(torso), fill=MSKIN, sw=BW))
    sh.append(P(torso_piece(MAN_W, M_TORSO, 560, 800, ((298, 560), (350, 600)), ease=2),
                fill=WHITE, sw=BW))
    sh += both([P("M262,564 L270,508 L286,505 L280,570Z", fill=WHITE, sw=BW)], MX)
    sh.append(P(shorts_path(MAN_W, 780, 950, M_TORSO, M_LEG_OUT, M_LEG_IN, ease=2), fill="#B8C7E0",
                sw=BW))
    sh.append(P("M300,800 V870 M400,800 V870", stroke="#8FA2C6", sw=4))
    sh.append(on_head(man_head(), MAN_W))
    return sh


def write_bases():
    man = {}
    man["girl_face"] = write_picture("girl_face", girl_head(True),
                                     "Makeup face: the spa girl's face canvas with open eyes, natural lips, no hair.",
                                     canvas=(0, 0, FACE_W, FACE_H))
    man["girl_body"] = write_picture("girl_body", girl_body_shapes(),
                                     "The whole girl in a vest and shorts; her head is girl_face scaled by 0.56.",
                                     canvas=(0, 0, GIRL_W, GIRL_H))
    man["man_body"] = write_picture("man_body", man_body_shapes(),
                                    "The whole man in a vest and boxer shorts, no hair.",
                                    canvas=(0, 0, MAN_W, MAN_H))
    return {k: {"sprite": k, "w": v[2], "h": v[3]} for k, v in man.items()}


def main():
    manifest = write_bases()
    (ART / "style_manifest.json").write_text(json.dumps(manifest, indent=1) + "\n")
    print(f"{len(written)} pictures")


if __name__ == "__main__":
    main()
