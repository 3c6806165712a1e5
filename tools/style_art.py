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
ICON_MIN = [2.4]     # thinnest stroke of a tray icon, in icon pixels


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
            if icon and w * k < ICON_MIN[0]:
                w = ICON_MIN[0] / k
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
            attrs += ' transform="matrix(' + ",".join(f"{v:.5f}".rstrip("0").rstrip(".") for v in self.m) + ')"'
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
CROP_MARGIN = 2       # transparent pixels kept round a crop, for the antialiased edge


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
        x0, y0 = math.floor(x0) - CROP_MARGIN, math.floor(y0) - CROP_MARGIN
        x1, y1 = math.ceil(x1) + CROP_MARGIN, math.ceil(y1) + CROP_MARGIN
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
               max_scale=3.0, min_stroke=2.4):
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
    ICON_MIN[0] = min_stroke
    body = back + g.svg(1.0, icon=True)
    ICON_MIN[0] = 2.4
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
LIP_LOW = "M318,612 C350,619 410,619 442,612 C432,640 408,654 380,654 C352,654 328,640 318,612Z"
LIP_LINE = "M318,612 C350,621 410,621 442,612"
CHEEK = (225, 556)              # left cheek (the right one mirrors)
LOBE = (141, 537)               # left ear lobe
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
        sh.append(P("M362,632 Q380,639 398,632", stroke=WHITE, sw=6, opacity="0.65"))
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
GIRL_W, GIRL_H = 660, 1380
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


# Her right hand (on the left of the picture) hangs open with its back to us, fingers down and
# the thumb towards her: the nail studio's hand turned down, so that the nails done there sit
# on these fingers, thumb first as the studio counts them. Each finger: base (x, y) on the
# palm, lean in degrees as the studio's (0 points up, 180 down, clockwise on the picture),
# length and width, all in body pixels.
G_FINGERS = [
    ((214, 870), 158, 18, 10.5),   # thumb
    ((208.6, 890), 175, 22, 9.8),  # index
    ((199, 892), 180, 25, 10.2),   # middle
    ((189.4, 891), 185, 23, 9.8),  # ring
    ((180.6, 887), 190, 18, 9),    # pinky
]
G_NAIL_ASPECT = 1.3   # nail height over width, as the nail studio's
G_WRIST_Y = 853       # the hand below this line is drawn again over the clothes


def girl_nail(i):
    """(nail centre x, y, lean in degrees, nail width) of finger i of the open hand: the nail
    studio's rule, the nail two thirds of the finger's width, set back from the tip."""
    (bx, by), lean, length, width = G_FINGERS[i]
    a = math.radians(lean)
    dx, dy = math.sin(a), -math.cos(a)
    tip = (bx + dx * length, by + dy * length)
    nail_w = width * 0.66
    back = width * 0.5 + nail_w * G_NAIL_ASPECT * 0.22
    return (tip[0] - dx * back, tip[1] - dy * back, lean, nail_w)


def _turned(shapes, x, y, deg):
    a = math.radians(deg)
    return G(shapes, (math.cos(a), math.sin(a), -math.sin(a), math.cos(a), x, y))


def nail_shape(w, h, **style):
    """The nail studio's rounded nail in a w x h box centred on (0, 0), free edge at the top."""
    x0, y0, r = -w / 2, -h / 2, w / 2
    d = (f"M{_fmt(x0)},{_fmt(y0 + h * 0.92)} L{_fmt(x0)},{_fmt(y0 + r)} "
         f"C{_fmt(x0)},{_fmt(y0 - r * 0.33)} {_fmt(x0 + w)},{_fmt(y0 - r * 0.33)} {_fmt(x0 + w)},{_fmt(y0 + r)} "
         f"L{_fmt(x0 + w)},{_fmt(y0 + h * 0.92)} Q0,{_fmt(y0 + h * 1.02)} {_fmt(x0)},{_fmt(y0 + h * 0.92)}Z")
    return P(d, **style)


def girl_open_hand(arm_between=()):
    """The open hand: its outline first, then `arm_between` (drawn over the outline's top, so
    the hand joins the arm without a seam), the skin, the creases and the five bare nails."""
    outline, skin, marks = [], [], []
    palm = smooth([(183, 838, "c"), (207, 838, "c"), (212, 852), (216, 868), (216, 884), (212, 893),
                   (199, 897), (184, 893), (175, 880), (175, 864), (178, 852)])
    outline.append(P(palm, fill=INK, stroke=INK, sw=5.5))
    skin.append(P(palm, fill=SKIN, stroke=None, sw=0))
    for i, ((bx, by), lean, length, width) in enumerate(G_FINGERS):
        outline.append(_turned([R(-width / 2, -length - width / 2, width, length + width / 2 + 10, INK,
                                  stroke=INK, sw=5.5, rx=width / 2)], bx, by, lean))
        skin.append(_turned([R(-width / 2, -length - width / 2, width, length + width / 2 + 10, SKIN,
                               stroke=None, sw=0, rx=width / 2)], bx, by, lean))
        cx, cy, _, nw = girl_nail(i)
        nh = nw * G_NAIL_ASPECT
        marks.append(_turned([nail_shape(nw, nh, fill="#FFEEF1", stroke="#D98FA3", sw=1.2)], cx, cy, lean))
    return outline + list(arm_between) + skin + marks


def girl_hand_overlay():
    """The open hand below the wrist, drawn again over the clothes (a wide skirt would hide it):
    the same pixels as on the body, closed at the wrist by a crease."""
    clip = R(150, G_WRIST_Y, 100, 100, "#000", stroke=None, sw=0)
    return [G(girl_open_hand(), clip=clip), P(f"M179,{G_WRIST_Y + 1} Q195,{G_WRIST_Y + 4} 211,{G_WRIST_Y + 1}",
                                            stroke=INK, sw=3)]


def girl_body_shapes():
    sh = []
    leg = [P(limb(G_LEG_OUT, G_LEG_IN), fill=SKIN, sw=BW),
           P("M262,1080 Q282,1092 300,1080", stroke=SKIN_SH, sw=4),
           E(*G_FOOT, 31, 19, fill=SKIN, sw=BW)]
    arm = P(limb(G_ARM_OUT, G_ARM_IN), fill=SKIN, sw=BW)
    # Her left hand (right of the picture) rests closed: the bags put their fingers over it.
    closed = [E(*G_HAND, 20, 27, fill=SKIN, sw=BW), P("M188,892 Q195,900 203,893", stroke=SKIN_SH, sw=3.5)]
    sh += both(leg, GX) + girl_open_hand(arm_between=[arm]) + [mirror([arm] + closed, GX)]
    torso = [p for p in G_TORSO] + [(GIRL_W - p[0], p[1]) + tuple(p[2:]) for p in reversed(G_TORSO)]
    sh.append(P(smooth(torso), fill=SKIN, sw=BW))
    # vest and shorts
    vest_l = [(224, 562, "c"), (229, 600), (235, 652), (248, 705), (249, 744, "c")]
    vest = vest_l + [(330, 750)] + [(GIRL_W - p[0], p[1]) + tuple(p[2:]) for p in reversed(vest_l)] + \
        [(384, 580), (330, 592), (276, 580)]
    sh += both([P("M254,572 L266,506 L279,504 L270,576Z", fill=CREAM, sw=BW)], GX)
    sh.append(P(smooth(vest), fill=CREAM, sw=BW))
    sh.append(P("M238,578 Q330,618 422,578", stroke="#FFB3CC", sw=5))
    sh.append(P(shorts_path(GIRL_W, 726, 852, G_TORSO, G_LEG_OUT, G_LEG_IN, ease=2), fill="#F4E1F0",
                sw=BW))
    sh.append(on_head(girl_head(False), GIRL_W))
    return sh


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
    vest_l = [(217, 572, "c"), (220, 610), (228, 680), (242, 740), (244, 800, "c")]
    vest = vest_l + [(350, 806)] + [(MAN_W - p[0], p[1]) + tuple(p[2:]) for p in reversed(vest_l)] + \
        [(410, 596), (350, 612), (290, 596)]
    sh += both([P("M258,580 L270,508 L286,505 L276,584Z", fill=WHITE, sw=BW)], MX)
    sh.append(P(smooth(vest), fill=WHITE, sw=BW))
    sh.append(P(shorts_path(MAN_W, 780, 950, M_TORSO, M_LEG_OUT, M_LEG_IN, ease=2), fill="#B8C7E0",
                sw=BW))
    sh.append(P("M300,800 V870 M400,800 V870", stroke="#8FA2C6", sw=4))
    sh.append(on_head(man_head(), MAN_W))
    return sh



# ---------------------------------------------------------------------------------------------
# Makeup items, drawn on the face canvas. Each builder returns (front, back, icon): the picture's
# shapes, the shapes of a second picture behind the body (long hair) or None, and the shapes the
# tray icon shows (usually the item on a piece of the face for context).

def face_context_eye(brow=True):
    sh = [E(255, 440, 95, 78, fill=SKIN, stroke=None, sw=0)] + eye_white(SKIN_SH)
    sh += iris_shapes("#8A5A44", "#5E3A2E")
    if brow:
        sh.append(P(BROW, stroke="#A8715A", sw=10))
    return sh


def blush_items():
    out = []
    cx, cy = CHEEK

    def soft(col, rx, ry, op="0.55", rot=None):
        kw = {"opacity": op}
        if rot is not None:
            kw["transform"] = f"rotate({rot},{cx},{cy})"
        return [E(cx, cy, rx, ry, fill=col, stroke=None, sw=0, **kw),
                E(cx, cy, rx * 0.6, ry * 0.6, fill=col, stroke=None, sw=0, **kw)]

    def dots(col, pts, r=4):
        return [C(x, y, r, col, stroke=None, sw=0) for x, y in pts]

    looks = [
        soft("#FF8FAB", 50, 30),
        soft("#FF7F6E", 38, 38, "0.5"),
        [P(heart(cx - 18, cy, 16), fill="#FF6F9A", stroke=None, sw=0, opacity="0.7"),
         P(heart(cx + 20, cy + 6, 12), fill="#FF6F9A", stroke=None, sw=0, opacity="0.7")],
        soft("#FF9EB5", 46, 26, "0.45") + [P(f"M{cx - 30},{cy + 12} L{cx - 18},{cy - 12} M{cx - 6},{cy + 12} "
                                            f"L{cx + 6},{cy - 12} M{cx + 18},{cy + 12} L{cx + 30},{cy - 12}",
                                            stroke="#F2557E", sw=6)],
        soft("#FFB38A", 48, 28, "0.5") + dots("#C98A62", [(cx - 26, cy - 8), (cx - 8, cy - 16), (cx + 12, cy - 10),
                                                          (cx - 16, cy + 6), (cx + 4, cy + 2), (cx + 26, cy - 2)]),
        soft("#FFA8D8", 44, 26, "0.45") + [P(star(cx - 14, cy - 2, 16), fill="#FF79C0", stroke=None, sw=0),
                                          P(star(cx + 22, cy + 10, 10), fill="#FF79C0", stroke=None, sw=0)],
        soft("#F2607F", 58, 24, "0.45", rot=-18),
        soft("#C9A0F0", 48, 28, "0.55") + dots(WHITE, [(cx - 24, cy - 6), (cx - 4, cy - 14), (cx + 16, cy - 4),
                                                        (cx - 12, cy + 10), (cx + 10, cy + 12), (cx + 30, cy + 2)], 3),
        soft("#FFB070", 46, 28, "0.5") + [P(star(cx + 26, cy - 18, 12, 4, n=4), fill=WHITE, stroke=None, sw=0),
                                         P(star(cx - 30, cy + 16, 7, 2.5, n=4), fill=WHITE, stroke=None, sw=0)],
    ]
    for look in looks:
        ctx = [E(cx, cy, 80, 58, fill=SKIN, stroke=INK, sw=4)]
        out.append((both(look, AX), None, ctx + look))
    return out


def brow_band(thick_mid, thick_end, lift=0, col="#A8715A", tail=0, square=False):
    """A filled brow along the natural brow line, thickest at its arch."""
    p0, p1, p2 = (215, 388), (255, 368 - lift), (295 + tail, 384 - tail * 0.2)
    up, dn = [], []
    for i in range(11):
        t = i / 10
        x, y = qbez(p0, p1, p2, t)
        dx = 2 * (1 - t) * (p1[0] - p0[0]) + 2 * t * (p2[0] - p1[0])
        dy = 2 * (1 - t) * (p1[1] - p0[1]) + 2 * t * (p2[1] - p1[1])
        n = math.hypot(dx, dy)
        nx, ny = -dy / n, dx / n
        w = thick_end + (thick_mid - thick_end) * math.sin(math.pi * min(1, t * 1.25)) if t < 0.8 \
            else thick_end * (1 - t) * 5 + 2
        if square and t < 0.2:
            w = thick_mid
        up.append((x - nx * w / 2, y - ny * w / 2))
        dn.append((x + nx * w / 2, y + ny * w / 2))
    pts = up + [dn[-1] + ("c",)] + list(reversed(dn[:-1]))
    pts[0] = pts[0] + ("c",)
    return P(smooth(pts), fill=col, stroke=None, sw=0)


def brow_items():
    looks = [("#A8715A", 14, 10, 0, 0, False, 0), ("#6B4A3A", 18, 14, 0, 0, True, 0),
             ("#E3B25C", 14, 9, 6, 0, False, 0), ("#4A3A4F", 13, 8, 10, 8, False, 0),
             ("#C0603A", 20, 16, 0, 0, False, 0), ("#8A5A44", 13, 11, -4, 4, True, 0),
             ("#7A5040", 16, 10, 4, 0, False, 1), ("#B07CC6", 14, 10, 2, 0, False, 2),
             ("#5A4148", 22, 12, 8, 6, False, 0)]
    out = []
    for col, tm, te, lift, tail, sq, extra in looks:
        band = [P(BROW, stroke=SKIN, sw=15), brow_band(tm, te, lift, col, tail, sq)]
        if extra == 1:    # feathered: little hairs over the band
            band += [P(" ".join(f"M{x},{y} L{x + 6},{y - 12}" for x, y in
                                [(222, 392), (234, 384), (246, 378), (258, 376), (270, 376), (282, 378)]),
                       stroke="#5A3A2E", sw=3)]
        if extra == 2:    # a little sparkle at the tail
            band += [P(star(300, 372, 9, 3, n=4), fill="#FFE066", stroke=None, sw=0)]
        ctx = face_context_eye(brow=False)
        out.append((both(band, AX), None, ctx + band))
    return out


def eyeball_items():
    looks = [("#8A5A44", "#5E3A2E", "round"), ("#5AA9F0", "#2F6FB8", "ring"),
             ("#5CC98A", "#2E8A5A", "ring"), ("#B0894A", "#4F8A4A", "two"),
             ("#9AA8B8", "#5A6A7E", "ring"), ("#A070E0", "#6A3CB0", "round"),
             ("#F0A030", "#B06A10", "two"), ("#FF7FB0", "#C0407A", "heart"),
             ("#40C8C8", "#1E8080", "star")]
    out = []
    for col, ring, kind in looks:
        eye = iris_shapes(col, ring, kind=kind)
        ctx = [E(255, 450, 90, 62, fill=SKIN, stroke=None, sw=0)] + eye_white(SKIN_SH)
        out.append((both(eye, AX), None, ctx + eye))
    return out


def lid_point(t):
    return bez(*LID_PTS, t)


def lid_normal(t):
    a = bez(*LID_PTS, max(0, t - 0.01))
    b = bez(*LID_PTS, min(1, t + 0.01))
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dy)
    return (dy / n, -dx / n)   # points up and out of the eye


def lashes(ts, length, curl, col=INK, sw=5, lean=0.6):
    d = []
    for t in ts:
        x, y = lid_point(t)
        nx, ny = lid_normal(t)
        L = length * (0.6 + 0.6 * t)
        ox = nx + lean * (t - 0.3)
        tx, ty = x + ox * L, y + ny * L
        cx, cy = x + ox * L * 0.5 + curl, y + ny * L * 0.8
        d.append(f"M{_fmt(x)},{_fmt(y)} Q{_fmt(cx)},{_fmt(cy)} {_fmt(tx)},{_fmt(ty)}")
    return P(" ".join(d), stroke=col, sw=sw)


def lash_items():
    lid = lambda w, col=INK: P(LID, stroke=col, sw=w)
    wing = lambda col, L: P(f"M282,424 C296,434 {_fmt(310 + L * 0.5)},{_fmt(436 - L * 0.2)} {_fmt(312 + L)},{_fmt(430 - L * 0.6)} "
                            f"C{_fmt(316 + L * 0.4)},446 314,454 302,452Z", fill=col, stroke=col, sw=3)
    lower = lambda col=INK, n=5: P(" ".join(
        f"M{_fmt(x)},{_fmt(y)} L{_fmt(x - 2)},{_fmt(y + 10)}" for x, y in
        [bez((204, 460), (225, 490), (290, 492), (308, 456), t) for t in
         [0.25 + 0.6 * i / max(1, n - 1) for i in range(n)]]), stroke=col, sw=3.5)
    looks = [
        [lid(8), lashes([0.75, 0.85, 0.95], 12, 0)],
        [lid(8), lashes([0.3, 0.45, 0.6, 0.72, 0.84, 0.95], 20, 4)],
        [lid(10), wing(INK, 22), lashes([0.8, 0.92], 14, 2)],
        [lid(9), lashes([0.15, 0.28, 0.4, 0.52, 0.64, 0.76, 0.88, 0.98], 18, 6), lower()],
        [lid(7), wing(INK, 14)],
        [lid(8), lashes([0.6, 0.8, 0.95], 16, 3), lower(INK, 7)],
        [lid(9, "#2F6FB8"), wing("#2F6FB8", 18), lashes([0.7, 0.85, 0.97], 15, 2, col="#2F6FB8")],
        [lid(8), lashes([0.2, 0.4, 0.6, 0.8, 0.97], 24, 10, sw=4.5)],
        [lid(8, "#D04A8A"), lashes([0.35, 0.5, 0.65, 0.8, 0.95], 18, 4, col="#D04A8A"),
         P(star(318, 410, 9, 3, n=4), fill="#FFD23F", stroke=None, sw=0)],
    ]
    out = []
    for look in looks:
        ctx = [E(255, 440, 90, 70, fill=SKIN, stroke=None, sw=0)] + eye_white(SKIN_SH) + \
            iris_shapes("#8A5A44", "#5E3A2E")
        out.append((both(look, AX), None, ctx + look))
    return out


SHADOW = "M198,452 C210,402 300,396 312,450 C300,370 205,362 198,452Z"
SHADOW_LOW = "M198,452 C210,402 300,396 312,450 C302,392 208,386 198,452Z"
SHADOW_WING = "M198,452 C210,402 300,396 312,450 C322,442 334,428 342,412 C312,372 205,362 198,452Z"


def shadow_items():
    def sh(d, col, op="0.8"):
        return P(d, fill=col, stroke=None, sw=0, opacity=op)

    def glitter(col, pts):
        return [C(x, y, 3, col, stroke=None, sw=0) for x, y in pts]
    G_PTS = [(222, 420), (240, 408), (262, 404), (284, 410), (298, 420), (252, 394), (274, 396)]
    looks = [
        [sh(SHADOW, "#FF9EC0")],
        [sh(SHADOW, "#7FB8F0")],
        [sh(SHADOW, "#F2C46B")] + glitter(WHITE, G_PTS),
        [sh(SHADOW, "#C9A0F0"), sh(SHADOW_LOW, "#7A4FB0", "0.85")],
        [sh(SHADOW_WING, "#6CCB8A")],
        [sh(SHADOW, "#FF8A8A"), sh(SHADOW_LOW, "#FFD23F", "0.85"),
         P("M200,452 C212,410 298,404 310,450 C300,414 212,418 200,452Z", fill="#8FD4FF", stroke=None, sw=0)],
        [sh(SHADOW, "#FFC2A0")] + [P(star(x, y, 7, 2.5, n=4), fill=WHITE, stroke=None, sw=0)
                                   for x, y in [(232, 408), (262, 398), (290, 410)]],
        [sh(SHADOW_LOW, "#40B8B0", "0.9"), P("M204,430 C230,380 290,378 312,430", stroke="#1E8080", sw=4)],
        [sh(SHADOW_WING, "#C98A62"), sh(SHADOW_LOW, "#8A5A44", "0.8")],
    ]
    out = []
    for look in looks:
        ctx = face_context_eye()
        out.append((both(look, AX), None, ctx[:1] + look + ctx[1:]))
    return out


def lipstick_items():
    looks = [("#F0828F", "#F49AA6", "gloss"), ("#E0344E", "#EE4A62", "matte"),
             ("#FF6FA8", "#FF8FBC", "gloss"), ("#FF7F5E", "#FF9A7A", "gloss"),
             ("#9A3A6A", "#B44E80", "matte"), ("#D9907A", "#E6A690", "gloss"),
             ("#C2185B", "#FF6FA8", "ombre"), ("#FF8FBC", "#FFB3D0", "glitter"),
             ("#B070D0", "#C890E0", "gloss")]
    out = []
    for up, low, finish in looks:
        sh = lips(up, low, gloss=(finish in ("gloss", "ombre", "glitter")))
        if finish == "ombre":
            sh.insert(1, P("M338,620 C360,624 400,624 422,620 C414,636 400,644 380,644 C360,644 346,636 338,620Z",
                           fill="#FF9EC0", stroke=None, sw=0))
        if finish == "glitter":
            sh += [C(x, y, 2.6, WHITE, stroke=None, sw=0) for x, y in
                   [(340, 604), (360, 600), (402, 600), (424, 606), (340, 626), (360, 642), (396, 644), (420, 628)]]
        ctx = [E(380, 622, 110, 70, fill=SKIN, stroke=INK, sw=4)]
        out.append((sh, None, ctx + sh))
    return out


def earring_items():
    x, y = LOBE
    gold, silver = "#FFD23F", "#D8DEE8"
    looks = [
        [C(x, y, 10, WHITE, sw=4), C(x - 3, y - 3, 3, WHITE, stroke=None, sw=0)],
        [C(x - 4, y + 24, 23, "none", stroke=INK, sw=11), C(x - 4, y + 24, 23, "none", stroke=gold, sw=6)],
        [P(f"M{x},{y} V{y + 24}", stroke=gold, sw=4), P(heart(x, y + 38, 15), fill="#FF5C8A", sw=4)],
        [P(f"M{x},{y} V{y + 20}", stroke=silver, sw=4), P(star(x, y + 38, 20), fill=gold, sw=4)],
        [P(f"M{x},{y} V{y + 40}", stroke=gold, sw=4), C(x, y + 20, 5, gold, sw=3),
         P(f"M{x},{y + 42} C{x + 16},{y + 60} {x + 14},{y + 82} {x},{y + 84} C{x - 14},{y + 82} {x - 16},{y + 60} {x},{y + 42}Z",
           fill="#7FD0FF", sw=4)],
        [P(f"M{x},{y} Q{x + 6},{y + 20} {x - 12},{y + 40} M{x},{y} Q{x + 14},{y + 22} {x + 14},{y + 44}",
           stroke="#5FA86A", sw=4),
         C(x - 13, y + 50, 12, "#E8304E", sw=4), C(x + 15, y + 54, 12, "#E8304E", sw=4),
         C(x - 17, y + 46, 3, WHITE, stroke=None, sw=0), C(x + 11, y + 50, 3, WHITE, stroke=None, sw=0)],
        [P(flower_path(x, y + 4, 17, 5, 0.4), fill="#FFB3CC", sw=4), C(x, y + 4, 6, gold, sw=3)],
        [P(f"M{x},{y} V{y + 14}", stroke=gold, sw=4),
         P(f"M{x},{y + 14} L{x + 22},{y + 56} H{x - 22}Z", fill="#5CC9A7", sw=4),
         P(f"M{x},{y + 30} L{x + 10},{y + 50} H{x - 10}Z", fill="#C7F2E4", stroke=None, sw=0)],
        [P(f"M{x},{y} V{y + 16}", stroke=silver, sw=4),
         P(f"M{x + 8},{y + 18} C{x - 24},{y + 20} {x - 26},{y + 62} {x + 8},{y + 66} C{x - 8},{y + 56} {x - 10},{y + 28} {x + 8},{y + 18}Z",
           fill=gold, sw=4),
         P(star(x + 12, y + 44, 9, 4), fill=silver, sw=3)],
    ]
    out = []
    for look in looks:
        ctx = [E(x + 4, y - 14, 15, 22, fill=SKIN, sw=4)]
        out.append((both(look, AX), None, ctx + look))
    return out


NECK_L, NECK_M, NECK_R = (306, 742), (380, 830), (454, 742)   # quadratic along the neck's base


def along(n, p0=NECK_L, p1=NECK_M, p2=NECK_R, t0=0.0, t1=1.0):
    return [qbez(p0, p1, p2, t0 + (t1 - t0) * i / (n - 1)) for i in range(n)]


def chain(col, p0=NECK_L, p1=NECK_M, p2=NECK_R, sw=5):
    return P(f"M{p0[0]},{p0[1]} Q{p1[0]},{p1[1]} {p2[0]},{p2[1]}", stroke=col, sw=sw)


def necklace_items():
    gold, silver = "#FFD23F", "#D8DEE8"
    mid = qbez(NECK_L, NECK_M, NECK_R, 0.5)
    mx, my = mid
    looks = [
        [C(x, y, 8, WHITE, sw=3) for x, y in along(15)],
        [chain(gold), P(heart(mx, my + 16, 14), fill="#FF5C8A", sw=4)],
        [P("M306,704 Q380,744 454,704", stroke=INK, sw=22), P("M306,704 Q380,744 454,704", stroke="#7A4FB0", sw=14),
         C(380, 724, 9, gold, sw=3)],
        [C(x, y, 8, col, sw=3) for (x, y), col in
         zip(along(13), ["#FF6F9A", "#FFD23F", "#5CC9A7", "#7FB8F0", "#C9A0F0"] * 3)],
        [chain(silver, sw=4), P(f"M{mx},{my} V{my + 8}", stroke=silver, sw=4), P(star(mx, my + 22, 17), fill=gold, sw=4)],
        [chain(gold, sw=4), chain(gold, (312, 736), (380, 800), (448, 736), sw=4),
         C(mx, my + 6, 6, "#5CC9A7", sw=3), C(380, 768, 5, "#FF6F9A", sw=3)],
        [chain("#5FA86A", sw=4)] + sum([[P(flower_path(x, y, 11, 5, 0.4), fill=col, sw=3), C(x, y, 3.5, gold, stroke=None, sw=0)]
                                      for (x, y), col in zip(along(7, t0=0.1, t1=0.9), [WHITE, "#FFB3CC"] * 4)], []),
        [chain(silver, sw=4), P(f"M{mx},{my - 2} C{mx + 16},{my + 18} {mx + 12},{my + 36} {mx},{my + 38} "
                                f"C{mx - 12},{my + 36} {mx - 16},{my + 18} {mx},{my - 2}Z", fill="#8FD4FF", sw=4),
         P(f"M{mx - 4},{my + 14} L{mx - 2},{my + 26}", stroke=WHITE, sw=3)],
        [chain(gold, sw=5), E(mx, my + 18, 15, 19, fill=gold, sw=4), E(mx, my + 18, 9, 12, fill="#FFB3CC", stroke=None, sw=0)],
    ]
    out = []
    for look in looks:
        ctx = [P("M290,850 V760 C296,752 302,746 306,742 V690 H454 V742 C458,746 464,752 470,760 V850Z",
                 fill=SKIN, stroke=None, sw=0)]
        out.append((look, None, ctx + look))
    return out


# ---- hair ------------------------------------------------------------------------------------
# Front hair covers the crown and the forehead down to the temples and leaves the ears free,
# so earrings always show; long hair goes on in a back picture behind the body.

SKULL_L = [(124, 440, "c"), (110, 340), (138, 232), (214, 160), (296, 130)]
SKULL_TOP = (380, 122)


def cap(inner, top=SKULL_TOP, skull=SKULL_L):
    """Front hair: the outer skull line (left, top, right) then the hairline given right to left."""
    right = [(FACE_W - p[0], p[1]) + tuple(p[2:]) for p in reversed(skull)]
    return smooth(list(skull) + [top] + right + list(inner))


HAIRLINES = {
    "bangs": [(600, 440, "c"), (598, 380), (586, 326, "c"), (520, 340), (450, 330), (380, 340), (310, 330),
              (240, 340), (174, 326, "c"), (162, 380), (160, 440, "c")],
    "middle": [(600, 440, "c"), (592, 350), (548, 266), (466, 218), (380, 204, "c"), (294, 218), (212, 266),
               (168, 350), (160, 440, "c")],
    "side": [(600, 440, "c"), (592, 372), (566, 326), (490, 296), (410, 268), (336, 226), (300, 178, "c"),
             (256, 226), (200, 292), (166, 362), (160, 440, "c")],
    "wisps": [(600, 440, "c"), (596, 370), (580, 318, "c"), (548, 350, "c"), (520, 300, "c"), (470, 340, "c"),
              (430, 292, "c"), (380, 336, "c"), (330, 290, "c"), (290, 338, "c"), (240, 296, "c"),
              (210, 350, "c"), (180, 312, "c"), (164, 372), (160, 440, "c")],
    "back": [(600, 440, "c"), (592, 330), (540, 240), (460, 196), (380, 188), (300, 196), (220, 240),
             (168, 330), (160, 440, "c")],
}


def curls(pts, r, col, sw=6):
    """A curly mass: circles along a closed outline plus its inside."""
    sh = [P(smooth(pts), fill=col, stroke=INK, sw=sw)]
    ring = []
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        for t in (0.0, 0.5):
            ring.append(lerp(a, b, t))
    sh += [C(x, y, r, col, stroke=INK, sw=sw) for x, y in ring]
    sh.append(P(smooth(pts), fill=col, stroke=None, sw=0))
    return sh


def braid(p0, p1, n, w, col, dark):
    sh = []
    for i in range(n):
        t = (i + 0.5) / n
        x, y = lerp(p0, p1, t)
        ww = w * (1 - 0.25 * t)
        sh.append(E(x, y, ww, (p1[1] - p0[1]) / n * 0.72, fill=col, sw=5))
        sh.append(P(f"M{_fmt(x - ww * 0.6)},{_fmt(y - 6)} Q{_fmt(x)},{_fmt(y + 8)} {_fmt(x + ww * 0.6)},{_fmt(y - 6)}",
                    stroke=dark, sw=4))
    return sh


def girl_hair_items():
    out = []
    cols = [("#A8715A", "#C99078"), ("#F2C46B", "#FFE09A"), ("#4A3A4F", "#6E5A74"), ("#C0603A", "#E08A62"),
            ("#FF9EC0", "#FFC2D7"), ("#7A5040", "#9C6B55"), ("#B89BE0", "#D6C2F2"), ("#D9A066", "#F0C48E"),
            ("#6B4A3A", "#8A6A58"), ("#6FC7C0", "#A6E6DF")]

    def shine(hi, d="M236,206 Q300,162 364,158"):
        return P(d, stroke=hi, sw=14)

    # 0 long straight with bangs
    c, hi = cols[0]
    back = [P(smooth([(132, 300), (92, 460), (84, 700), (96, 860), (140, 930, "c"), (620, 930, "c"), (664, 860),
                      (676, 700), (668, 460), (628, 300), (560, 176), (380, 128), (200, 176)]), fill=c, sw=6),
            P("M120,560 Q118,720 130,880 M640,560 Q642,720 630,880", stroke=hi, sw=10)]
    out.append((back, [P(cap(HAIRLINES["bangs"]), fill=c, sw=6), shine(hi)]))
    # 1 bob with wisps
    c, hi = cols[1]
    back = [P(smooth([(128, 320), (100, 450), (100, 570), (130, 628, "c"), (184, 612), (576, 612), (630, 628, "c"),
                      (660, 570), (660, 450), (632, 320), (560, 176), (380, 128), (200, 176)]), fill=c, sw=6),
            P("M122,470 Q118,540 136,600 M638,470 Q642,540 624,600", stroke=hi, sw=10)]
    out.append((back, [P(cap(HAIRLINES["wisps"]), fill=c, sw=6), shine(hi)]))
    # 2 high ponytail
    c, hi = cols[2]
    back = [P(smooth([(540, 150, "c"), (640, 110), (700, 200), (704, 380), (680, 560), (700, 700, "c"),
                      (630, 600), (630, 420), (640, 280), (590, 200, "c")]), fill=c, sw=6),
            P("M660,180 Q690,300 668,480", stroke=hi, sw=10),
            P(smooth([(132, 320), (118, 420), (130, 470, "c"), (630, 470, "c"), (642, 420), (628, 320), (560, 176),
                      (380, 128), (200, 176)]), fill=c, sw=6)]
    front = [P(cap(HAIRLINES["back"]), fill=c, sw=6), shine(hi), E(560, 160, 22, 30, fill="#FF5C8A", sw=5,
                                                                   transform="rotate(35,560,160)")]
    out.append((back, front))
    # 3 space buns
    c, hi = cols[3]
    front = [C(232, 168, 74, c, sw=6), C(528, 168, 74, c, sw=6),
             P("M200,140 Q230,120 262,130 M496,140 Q526,120 558,130", stroke=hi, sw=10),
             P(cap(HAIRLINES["middle"]), fill=c, sw=6), shine(hi, "M240,226 Q290,190 340,184"),
             P("M190,218 Q232,236 276,218 M484,218 Q528,236 570,218", stroke="#FFD23F", sw=9)]
    out.append((None, front))
    # 4 big curls
    c, hi = cols[4]
    cloud = [(150, 300), (96, 420), (80, 560), (110, 690), (200, 760), (560, 760), (650, 690), (680, 560),
             (664, 420), (610, 300), (540, 170), (380, 120), (220, 170)]
    front_pts = HAIRLINES["wisps"]
    out.append((curls(cloud, 46, c), [P(cap(front_pts), fill=c, sw=6)] +
                [C(x, y, 30, c, sw=6) for x, y in [(170, 240), (250, 170), (380, 140), (510, 170), (590, 240)]] +
                [P(cap(front_pts), fill=c, stroke=None, sw=0), shine(hi, "M250,200 Q300,176 350,172")]))
    # 5 side braid over the shoulder
    c, hi = cols[5]
    back = [P(smooth([(132, 320), (118, 430), (140, 500, "c"), (620, 640, "c"), (684, 640, "c"), (660, 430),
                      (628, 320), (560, 176), (380, 128), (200, 176)]), fill=c, sw=6)]
    front = braid((652, 630), (672, 900), 6, 34, c, "#5A3A2E") + [
        P(cap(HAIRLINES["side"]), fill=c, sw=6), shine(hi), E(672, 900, 18, 10, fill="#5CC9A7", sw=4)]
    out.append((back, front))
    # 6 ballerina top bun
    c, hi = cols[6]
    front = [C(380, 110, 80, c, sw=6), P("M330,80 Q380,50 430,80", stroke=hi, sw=10),
             P(cap(HAIRLINES["back"]), fill=c, sw=6), shine(hi, "M240,226 Q300,184 360,180"),
             P("M312,176 Q380,198 448,176", stroke="#FF5C8A", sw=12)]
    out.append((None, front))
    # 7 long waves with a side parting
    c, hi = cols[7]
    wave = [(132, 300), (96, 420), (120, 520), (84, 620), (116, 720), (90, 820), (120, 880), (160, 930, "c"), (600, 930, "c"),
            (640, 880), (670, 820), (644, 720), (676, 620), (640, 520), (664, 420), (628, 300), (560, 176), (380, 128), (200, 176)]
    back = [P(smooth(wave), fill=c, sw=6), P("M120,580 Q140,640 118,700 M640,580 Q620,640 642,700", stroke=hi, sw=9)]
    out.append((back, [P(cap(HAIRLINES["side"]), fill=c, sw=6), shine(hi)]))
    # 8 short pixie
    c, hi = cols[8]
    pix = [(128, 440, "c"), (114, 340), (140, 236), (214, 166), (296, 138)]
    out.append((None, [P(cap(HAIRLINES["wisps"], top=(380, 130), skull=pix), fill=c, sw=6),
                       shine(hi), P("M500,190 Q560,210 590,260", stroke=hi, sw=8)]))
    # 9 two low pigtails
    c, hi = cols[9]
    tail = [P(smooth([(120, 470, "c"), (70, 520), (58, 640), (90, 760, "c"), (120, 650), (150, 530, "c")]),
              fill=c, sw=6), P("M92,540 Q80,620 92,700", stroke=hi, sw=8)]
    back = both(tail, AX) + [P(smooth([(132, 320), (116, 420), (130, 480, "c"), (630, 480, "c"), (644, 420),
                                       (628, 320), (560, 176), (380, 128), (200, 176)]), fill=c, sw=6)]
    back += both([C(100, 488, 16, "#FFD23F", sw=5)], AX)
    front = [P(cap(HAIRLINES["middle"]), fill=c, sw=6), shine(hi, "M236,240 Q280,200 330,192")]
    out.append((back, front))
    return out



# ---------------------------------------------------------------------------------------------
# Clothes. One set of builders serves both bodies: a body is its skeleton.

class Body:
    def __init__(self, W, torso, arm_out, arm_in, hand, leg_out, leg_in, foot, foot_r, neck, waist, hip,
                 crotch):
        self.W, self.torso, self.arm_out, self.arm_in = W, torso, arm_out, arm_in
        self.hand, self.leg_out, self.leg_in, self.foot, self.foot_r = hand, leg_out, leg_in, foot, foot_r
        self.neck, self.waist, self.hip, self.crotch = neck, waist, hip, crotch
        self.ax = W / 2

    def mx(self, p):
        return (self.W - p[0], p[1]) + tuple(p[2:])

    def side(self, y, ease=0):
        return side_x(self.torso, y) - ease


GIRL = Body(GIRL_W, G_TORSO, G_ARM_OUT, G_ARM_IN, G_HAND, G_LEG_OUT, G_LEG_IN, G_FOOT, (31, 19),
            neck=(290, 498), waist=726, hip=812, crotch=860)
MAN = Body(MAN_W, M_TORSO, M_ARM_OUT, M_ARM_IN, M_HAND, M_LEG_OUT, M_LEG_IN, M_FOOT, (34, 20),
           neck=(300, 498), waist=780, hip=862, crotch=920)


def sleeve(b, end_y, col, ease=5, puff=0, cuff=None, sw=BW, bell=0):
    """A sleeve over the left arm down to end_y (the right one mirrors)."""
    out = [(x - ease, y) for x, y in b.arm_out if y < end_y - 30]
    inn = [(x + ease, y) for x, y in b.arm_in if y < end_y - 30]
    xo = side_x(b.arm_out, end_y) - ease - bell
    xi = side_x(list(reversed(b.arm_in)), end_y) + ease + bell * 0.3
    top = b.arm_out[0]
    pts = [(top[0] + 26, top[1] - 12, "c"), (top[0] - 4 - puff, top[1] + 2 + puff * 0.3)]
    if puff:
        pts.append((top[0] - 10 - puff, top[1] + 40))
    pts += [p for p in out[1:] if p[1] > top[1] + (50 if puff else 10)]
    pts += [(xo, end_y, "c"), (xi, end_y + 2, "c")]
    pts += [p for p in inn[1:] if p[1] < end_y - 10]
    pts += [(b.arm_in[-1][0] + 8, b.arm_in[-1][1] - 10, "c")]
    sh = [P(smooth(pts), fill=col, sw=sw)]
    if cuff:
        sh.append(P(f"M{_fmt(xo + 2)},{_fmt(end_y - 8)} L{_fmt(xi - 2)},{_fmt(end_y - 6)}", stroke=cuff, sw=8))
    return sh


def bodice(b, top_y, hem_y, col, neck="round", depth=40, ease=5, flare=0, drop=8, sw=BW, shoulders=True,
           hem_pts=None):
    """The torso part of a top or dress: shoulders, sides, hem and the neckline."""
    nx, ny = b.neck
    left = []
    if shoulders:
        left.append((nx - 4, ny + 2, "c"))
        left.append((b.torso[1][0] - 4, b.torso[1][1] - 4))
        sx, sy = b.torso[2][0], b.torso[2][1]
        left.append((sx - ease - 2, sy - 2))
        ys = [y for y in (600, 652, 705, b.waist, b.hip) if top_y < y < hem_y - 12]
    else:
        left.append((b.side(top_y, ease), top_y, "c"))
        ys = [y for y in (652, 705, b.waist, b.hip) if top_y + 20 < y < hem_y - 12]
    for y in ys:
        f = flare * max(0.0, (y - b.waist) / max(1.0, hem_y - b.waist))
        left.append((b.side(y, ease) - f, y))
    left.append((b.side(min(hem_y, b.hip + 40), ease) - flare, hem_y, "c"))
    pts = list(left)
    if hem_pts:
        pts += hem_pts
    else:
        pts.append((b.ax, hem_y + drop))
    pts += [b.mx(p) for p in reversed(left)]
    # neckline, right to left
    if not shoulders:
        pts += [(b.W - b.side(top_y, ease) + 30, top_y - 4), (b.ax, top_y + 6), (b.side(top_y, ease) + 30, top_y - 4)]
        return P(smooth(pts), fill=col, sw=sw)
    if neck == "v":
        pts += [(b.W - nx + 2, ny + 6), (b.ax, ny + depth + 30, "c"), (nx - 2, ny + 6)]
    elif neck == "boat":
        pts += [(b.W - nx + 8, ny + 8), (b.ax, ny + 14), (nx - 8, ny + 8)]
    else:
        pts += [(b.W - nx - 4, ny + depth * 0.55), (b.ax, ny + depth), (nx + 4, ny + depth * 0.55)]
    return P(smooth(pts), fill=col, sw=sw)


def skirt_shape(b, top_y, hem_y, col, hem_w, style="a", sw=BW, n=8, ease=4):
    """A skirt from top_y (at the body's sides) flaring to half-width hem_w at hem_y."""
    tl = b.side(top_y, ease)
    hl = b.ax - hem_w
    pts = [(tl, top_y, "c"), (lerp((tl, top_y), (hl, hem_y), 0.5)[0] - 6, (top_y + hem_y) / 2), (hl, hem_y, "c")]
    hem = []
    if style in ("tutu", "scallop"):
        for k in range(n):
            x0 = hl + 2 * hem_w * k / n
            x1 = hl + 2 * hem_w * (k + 1) / n
            hem.append(((x0 + x1) / 2, hem_y + (16 if style == "tutu" else 10)))
            hem.append((x1, hem_y, "c"))
        hem = hem[:-1]
    else:
        hem = [(b.ax, hem_y + 10)]
    pts += hem + [b.mx(p) for p in reversed(pts[:3])]
    sh = [P(smooth(pts), fill=col, sw=sw)]
    if style == "pleat":
        for k in range(1, n):
            xt = tl + (b.W - 2 * tl) * k / n
            xh = hl + 2 * hem_w * k / n
            sh.append(P(f"M{_fmt(xt)},{_fmt(top_y + 14)} L{_fmt(xh)},{_fmt(hem_y + 4)}", stroke=INK, sw=3,
                        opacity="0.45"))
    return sh


def trousers(b, top_y, hem_y, col, ease=6, flare=0, sw=BW, cuff=None):
    """Long or cropped trousers: two tubes over the legs from the waist."""
    lo = [(x - ease, y) for x, y in b.leg_out if top_y + 40 < y < hem_y - 10]
    li = [(x + ease, y) for x, y in b.leg_in if b.crotch < y < hem_y - 10]
    xo = side_x(b.leg_out, hem_y) - ease - flare
    xi = side_x(list(reversed(b.leg_in)), hem_y) + ease + flare * 0.4
    left = [(b.side(top_y, ease - 1), top_y, "c"), (b.side(b.hip, ease), b.hip)] + lo + \
        [(xo, hem_y, "c"), (xi, hem_y + 2, "c")] + sorted(li, key=lambda p: -p[1])
    pts = left + [(b.ax, b.crotch - 10, "c")] + [b.mx(p) for p in reversed(left)]
    sh = [P(smooth(pts), fill=col, sw=sw)]
    if cuff:
        sh += both([P(f"M{_fmt(xo + 3)},{_fmt(hem_y - 10)} L{_fmt(xi - 3)},{_fmt(hem_y - 8)}", stroke=cuff, sw=9)], b.ax)
    return sh


def waistband(b, y, col, h=16, sw=BW):
    x0 = b.side(y, 6)
    return P(f"M{_fmt(x0)},{_fmt(y)} Q{_fmt(b.ax)},{_fmt(y + 8)} {_fmt(b.W - x0)},{_fmt(y)} "
             f"L{_fmt(b.W - x0 + 1)},{_fmt(y + h)} Q{_fmt(b.ax)},{_fmt(y + h + 8)} {_fmt(x0 - 1)},{_fmt(y + h)}Z",
             fill=col, sw=sw)


def dots_in(box, r, col, step=34, op="1"):
    x0, y0, x1, y1 = box
    out = []
    row = 0
    y = y0
    while y <= y1:
        x = x0 + (step / 2 if row % 2 else 0)
        while x <= x1:
            out.append(C(x, y, r, col, stroke=None, sw=0, opacity=op))
            x += step
        y += step * 0.8
        row += 1
    return out


def clipped(shapes, clip_shape):
    c = S(clip_shape.tag, {k: v for k, v in clip_shape.attrs.items() if k not in ("stroke", "stroke-width")},
          clip_shape.pts, 0)
    return G(shapes, clip=c)


def stripes(box, col, step, w, vertical=False):
    x0, y0, x1, y1 = box
    d = []
    if vertical:
        x = x0
        while x <= x1:
            d.append(f"M{_fmt(x)},{_fmt(y0)} V{_fmt(y1)}")
            x += step
    else:
        y = y0
        while y <= y1:
            d.append(f"M{_fmt(x0)},{_fmt(y)} H{_fmt(x1)}")
            y += step
    return P(" ".join(d), stroke=col, sw=w, stroke_linecap="butt")


def girl_tops():
    b = GIRL
    out = []

    def top(col, hem=800, neck="round", depth=40, sl=None, puff=0, extra=(), cuff=None, flare=0, bell=0,
            pattern=None, sleeve_col=None):
        sh = []
        if sl:
            sh += both(sleeve(b, sl, sleeve_col or col, puff=puff, cuff=cuff, bell=bell), b.ax)
        bd = bodice(b, 0, hem, col, neck=neck, depth=depth, flare=flare)
        sh.append(bd)
        if pattern:
            sh.append(clipped(pattern, bd))
            sh.append(P(bd.attrs["d"], stroke=INK, sw=BW))
        sh += list(extra)
        return sh

    # 0 T-shirt with a heart
    out.append(top("#FF8FB8", sl=640, extra=[P(heart(330, 640, 30), fill=WHITE, sw=4)]))
    # 1 striped long-sleeved top
    out.append(top("#8FD4FF", sl=850, cuff="#FFFFFF", neck="boat",
                   pattern=[stripes((200, 540, 460, 820), WHITE, 40, 14)]))
    # 2 frilled tank top (no sleeves, thin straps look)
    out.append(top("#FFD23F", hem=790, neck="round", depth=60,
                   extra=[P(smooth([(242, 600), (286, 618), (330, 624), (374, 618), (418, 600)], closed=False),
                            stroke="#FF8A5C", sw=8)] +
                   [C(x, 600 + abs(x - 330) * -0.02 + 18, 6, "#FF8A5C", stroke=None, sw=0)
                    for x in range(262, 410, 34)]))
    # 3 blouse with puff sleeves and a collar
    out.append(top("#FFFFFF", sl=610, puff=16, cuff="#FF9EC0", neck="round", depth=36,
                   extra=both([P("M292,506 C300,540 318,548 330,540 L330,535 C316,532 304,520 300,502Z",
                                 fill="#FF9EC0", sw=4)], b.ax) +
                   [C(330, y, 5, "#FF9EC0", sw=3) for y in (600, 650, 700, 750)]))
    # 4 cosy jumper with a big star
    out.append(top("#C9A0F0", hem=810, sl=850, cuff="#A07ACF", neck="round", depth=30,
                   extra=[P(star(330, 660, 46), fill="#FFD23F", sw=4), waistband(b, 790, "#A07ACF", 18)]))
    # 5 sailor top with a bow
    out.append(top("#FFFFFF", sl=630, cuff="#3F7FD0", neck="v", depth=30,
                   extra=[P("M286,504 L248,548 L300,580 L330,596 L360,580 L412,548 L374,504 L330,584Z",
                            fill="#3F7FD0", sw=4),
                          P("M330,588 L300,572 L304,608Z M330,588 L360,572 L356,608Z", fill="#FF5C5C", sw=4),
                          C(330, 590, 7, "#FF5C5C", sw=4)]))
    # 6 crop top with ruffled hem
    out.append(top("#5CC9A7", hem=690, sl=600, neck="boat",
                   extra=[P(smooth([(232, 690), (260, 706), (290, 692), (330, 708), (370, 692), (400, 706),
                                    (428, 690)], closed=False), stroke="#FFFFFF", sw=7)]))
    # 7 peplum top with a bell sleeve
    out.append(top("#FF6F6F", hem=790, flare=34, sl=760, bell=12, neck="v", depth=10,
                   extra=[waistband(b, 716, "#FFFFFF", 14)]))
    # 8 polka-dot hoodie with pocket
    out.append(top("#FFB38A", hem=810, sl=850, cuff="#FF8A5C", neck="round", depth=30,
                   pattern=dots_in((220, 540, 440, 820), 7, WHITE),
                   extra=[P("M268,712 H392 L400,780 H260Z", fill="#FF8A5C", sw=4),
                          P("M300,540 L296,600 M360,540 L364,600", stroke=WHITE, sw=5)]))
    return out


def girl_dresses():
    b = GIRL
    out = []

    def dress(col, hem_y, hem_w, style="a", sl=None, puff=0, neck="round", depth=40, belt=None, extra=(),
              skirt_col=None, n=8, layers=None):
        sh = []
        if sl:
            sh += both(sleeve(b, sl, col, puff=puff), b.ax)
        for ly in (layers or []):
            sh += skirt_shape(b, b.waist, ly[0], ly[1], ly[2], style=ly[3], n=n)
        sh += skirt_shape(b, b.waist, hem_y, skirt_col or col, hem_w, style=style, n=n)
        sh.append(bodice(b, 0, b.waist + 12, col, neck=neck, depth=depth, drop=6))
        if belt:
            sh.append(waistband(b, b.waist - 4, belt, 18))
        sh += list(extra)
        return sh

    # 9 party dress with puff sleeves
    out.append(dress("#FF6FA8", 1020, 150, "scallop", sl=610, puff=14, belt="#FFFFFF",
                     extra=[P(heart(330, 740, 12), fill="#FF6FA8", sw=3)] + dots_in((200, 800, 460, 980), 6, WHITE, 46)))
    # 10 princess ball gown, to the ankles
    out.append(dress("#9FD8F5", 1290, 230, "a", sl=600, puff=18, neck="boat", belt="#FFD23F",
                     layers=[(1296, "#D6F0FD", 246, "scallop")],
                     extra=[P(star(330, 650, 18), fill="#FFD23F", sw=3)] +
                     [P(star(x, y, 9, 4), fill=WHITE, stroke=None, sw=0)
                      for x, y in [(250, 900), (400, 960), (300, 1060), (200, 1180), (450, 1160), (330, 1230)]]))
    # 11 ballerina tutu dress, sleeveless
    out.append(dress("#C9A0F0", 930, 190, "tutu", neck="v", depth=20, n=10,
                     layers=[(950, "#E6D6FA", 210, "tutu")],
                     extra=[P(flower_path(330, 728, 16, 5, 0.4), fill="#FFB3CC", sw=3)]))
    # 12 sundress with straps and a sunflower print
    out.append(dress("#FFD23F", 1080, 160, "a", neck="round", depth=70, belt="#FF8A5C",
                     extra=[P(flower_path(x, y, 18, 6, 0.35), fill=WHITE, sw=3) for x, y in
                            [(260, 880), (380, 830), (320, 980), (420, 1020), (230, 1020)]] +
                     [C(x, y, 6, "#FF8A5C", stroke=None, sw=0) for x, y in
                      [(260, 880), (380, 830), (320, 980), (420, 1020), (230, 1020)]]))
    # 13 long mermaid dress, narrow to the knee and flared at the hem
    top_l = [(b.side(b.waist, 4), b.waist, "c"), (b.side(b.hip, 4), b.hip), (256, 980), (250, 1080),
             (214, 1200), (180, 1290, "c")]
    pts = top_l + [q for k in range(6) for q in ((180 + 300 * (k + 0.5) / 6, 1304), (180 + 300 * (k + 1) / 6, 1290, "c"))][:-1]
    pts += [b.mx(p) for p in reversed(top_l)]
    tail = P(smooth(pts), fill="#40B8B0", sw=BW)
    scales = [P(" ".join(f"M{x - 14},{y} Q{x},{y + 14} {x + 14},{y}" for x in range(236 + (r % 2) * 14, 430, 28)
                         for y in [860 + r * 26]), stroke="#A6E6DF", sw=4) for r in range(16)]
    out.append([tail, clipped(scales, tail), P(tail.attrs["d"], stroke=INK, sw=BW),
                bodice(b, 0, b.waist + 12, "#40B8B0", neck="boat", depth=20, drop=6),
                waistband(b, b.waist - 4, "#C9A0F0", 18),
                P(flower_path(282, 600, 16, 5, 0.4), fill="#FFB3CC", sw=3)])
    # 14 winter dress with long sleeves, a collar and pockets
    out.append(dress("#E8504E", 990, 124, "a", sl=850, neck="round", depth=34,
                     extra=both([P("M292,506 C300,540 318,548 330,540 L330,535 C316,532 304,520 300,502Z",
                                   fill=WHITE, sw=4), R(252, 860, 46, 40, "#C0383A", sw=4, rx=8)], b.ax) +
                     [C(330, y, 6, WHITE, sw=3) for y in (590, 640, 690)] +
                     [P(f"M{b.ax - 126},978 Q{b.ax},996 {b.ax + 126},978", stroke=WHITE, sw=8)]))
    return out


def girl_bottoms():
    b = GIRL
    out = []
    # 0 pleated skirt
    out.append(skirt_shape(b, 718, 930, "#FF6F6F", 130, "pleat") + [waistband(b, 712, "#D94A4A", 18)])
    # 1 jeans
    out.append(trousers(b, 718, 1292, "#5A8FD0", cuff="#8FB8F0") + [waistband(b, 712, "#3F6FB0", 18),
               P("M274,760 Q290,800 312,790 M386,760 Q370,800 348,790", stroke="#FFD23F", sw=3)])
    # 2 denim shorts
    out.append([P(shorts_path(GIRL_W, 718, 880, G_TORSO, G_LEG_OUT, G_LEG_IN, ease=6, crotch=850), fill="#7FB8F0", sw=BW),
                waistband(b, 712, "#5A8FD0", 18),
                P("M248,872 L290,874 M370,874 L412,872", stroke=WHITE, sw=4, opacity="0.8")])
    # 3 tutu skirt
    out.append(skirt_shape(b, 718, 880, "#FFB3CC", 170, "tutu", n=10) +
               skirt_shape(b, 718, 860, "#FFD6E4", 150, "tutu", n=9) + [waistband(b, 712, "#FF8FB8", 18)])
    # 4 star leggings
    leg = trousers(b, 718, 1292, "#4A3A4F", ease=3)
    out.append(leg + [clipped([P(star(x, y, 10), fill="#FFD23F", stroke=None, sw=0) for x, y in
                               [(270, 840), (390, 860), (280, 960), (380, 990), (290, 1100), (372, 1120),
                                (284, 1230), (376, 1240), (300, 900), (360, 1050)]], leg[0]),
                      waistband(b, 712, "#6E5A74", 18)])
    # 5 long flowery skirt
    sk = skirt_shape(b, 718, 1160, "#8FE3C8", 150, "a")
    out.append(sk + [clipped([P(flower_path(x, y, 14, 5, 0.4), fill="#FFFFFF", stroke=None, sw=0) for x, y in
                              [(240, 820), (330, 870), (420, 820), (260, 960), (400, 980), (330, 1060),
                               (220, 1100), (440, 1110)]], sk[0]), P(sk[0].attrs["d"], stroke=INK, sw=BW),
                     waistband(b, 712, "#5CC9A7", 18)])
    # 6 flared trousers
    out.append(trousers(b, 718, 1292, "#FFB38A", flare=22) + [waistband(b, 712, "#FF8A5C", 18)])
    # 7 checked shorts with turn-ups
    sh = P(shorts_path(GIRL_W, 718, 950, G_TORSO, G_LEG_OUT, G_LEG_IN, ease=6, crotch=870), fill="#FFD23F", sw=BW)
    out.append([sh, clipped([stripes((220, 720, 440, 960), "#FF8A5C", 30, 6),
                             stripes((220, 720, 440, 960), "#FF8A5C", 30, 6, vertical=True)], sh),
                P(sh.attrs["d"], stroke=INK, sw=BW), waistband(b, 712, "#FF8A5C", 18)])
    # 8 tiered ruffle skirt
    out.append(skirt_shape(b, 718, 1000, "#C9A0F0", 150, "scallop", n=9) +
               skirt_shape(b, 718, 900, "#D6C2F2", 128, "scallop", n=8) +
               skirt_shape(b, 718, 810, "#E6D6FA", 104, "scallop", n=7) + [waistband(b, 712, "#A07ACF", 18)])
    return out


def shoe_pair(b, make):
    left = make(b.foot[0], b.foot[1])
    return both(left, b.ax)


def shoe_makers(b):
    """Shoe drawings for a body's feet; low shoes are drawn for a 31 px foot and scaled to fit."""
    k = b.foot_r[0] / 31
    fit = lambda make: (lambda x, y: [G(make(x, y), (k, 0, 0, k, x * (1 - k), y * (1 - k)))])

    def sneaker(col, sole=WHITE, lace=WHITE):
        return lambda x, y: [P(f"M{x - 30},{y + 14} C{x - 34},{y - 14} {x - 20},{y - 28} {x},{y - 28} "
                               f"C{x + 20},{y - 28} {x + 34},{y - 14} {x + 30},{y + 14}Z", fill=col, sw=BW),
                             R(x - 34, y + 10, 68, 16, sole, sw=BW, rx=8),
                             P(f"M{x - 12},{y - 16} H{x + 12} M{x - 14},{y - 6} H{x + 14}", stroke=lace, sw=4)]

    def flat(col, strap=None, bow=None):
        def f(x, y):
            sh = [P(f"M{x - 31},{y + 4} C{x - 32},{y + 24} {x + 32},{y + 24} {x + 31},{y + 4} "
                    f"C{x + 20},{y - 4} {x - 20},{y - 4} {x - 31},{y + 4}Z", fill=col, sw=BW)]
            if strap:
                sh.append(P(f"M{x - 18},{y - 2} C{x - 14},{y - 22} {x + 14},{y - 22} {x + 18},{y - 2}", stroke=strap, sw=6))
            if bow:
                sh.append(P(f"M{x},{y + 4} L{x - 12},{y - 4} L{x - 12},{y + 12}Z M{x},{y + 4} L{x + 12},{y - 4} "
                            f"L{x + 12},{y + 12}Z", fill=bow, sw=3))
            return sh
        return f

    def boot(col, top, trim=None):
        def f(x, y):
            lo = side_x(b.leg_out, top) - 6
            li = side_x(list(reversed(b.leg_in)), top) + 6
            fw = b.foot_r[0] + 1
            sh = [P(smooth([(lo, top, "c"), (x - fw + 2, y - 30), (x - fw, y + 14, "c"), (x + fw, y + 14, "c"),
                            (x + fw - 4, y - 30), (li, top, "c")]), fill=col, sw=BW),
                  R(x - fw - 2, y + 10, 2 * fw + 4, 14, INK, stroke=None, sw=0, rx=6)]
            if trim:
                sh.append(P(f"M{_fmt(lo)},{top + 6} L{_fmt(li)},{top + 6}", stroke=trim, sw=12))
            return sh
        return f

    def sandal(col):
        return lambda x, y: [R(x - 34, y + 8, 68, 14, col, sw=BW, rx=7),
                             P(f"M{x - 26},{y + 8} L{x + 14},{y - 10} M{x + 26},{y + 8} L{x - 14},{y - 10}", stroke=col, sw=8),
                             P(f"M{x - 26},{y - 22} Q{x},{y - 12} {x + 26},{y - 22}", stroke=col, sw=7),
                             P(flower_path(x, y - 6, 10, 5, 0.4), fill="#FFFFFF", sw=3)]

    def bunny(col):
        def f(x, y):
            return [E(x - 12, y - 34, 9, 22, fill=col, sw=BW, transform=f"rotate(-14,{x - 12},{y - 34})"),
                    E(x + 12, y - 34, 9, 22, fill=col, sw=BW, transform=f"rotate(14,{x + 12},{y - 34})"),
                    E(x, y + 2, 36, 24, fill=col, sw=BW), C(x - 10, y - 2, 3.5, INK, stroke=None, sw=0),
                    C(x + 10, y - 2, 3.5, INK, stroke=None, sw=0), C(x, y + 6, 4, "#FF8FB8", stroke=None, sw=0)]
        return f

    def flipflop(col, strap):
        return lambda x, y: [E(x, y + 14, 34, 12, fill=col, sw=BW),
                             P(f"M{x - 24},{y + 10} L{x},{y - 14} L{x + 24},{y + 10}", stroke=INK, sw=9),
                             P(f"M{x - 24},{y + 10} L{x},{y - 14} L{x + 24},{y + 10}", stroke=strap, sw=5),
                             C(x, y - 14, 5, strap, sw=3)]

    def laced_boot(col, top):
        def f(x, y):
            sh = boot(col, top)(x, y)
            lo = side_x(b.leg_out, top)
            li = side_x(list(reversed(b.leg_in)), top)
            mid = (lo + li) / 2
            sh.append(P(" ".join(f"M{_fmt(mid - 10)},{yy} L{_fmt(mid + 10)},{yy + 10} M{_fmt(mid + 10)},{yy} "
                                 f"L{_fmt(mid - 10)},{yy + 10}" for yy in range(int(top) + 14, int(y) - 20, 22)),
                        stroke="#FFD23F", sw=4))
            return sh
        return f

    return {"sneaker": lambda *a, **kw: fit(sneaker(*a, **kw)), "flipflop": lambda *a: fit(flipflop(*a)),
            "laced_boot": laced_boot, "flat": lambda *a, **kw: fit(flat(*a, **kw)),
            "boot": boot, "sandal": lambda *a: fit(sandal(*a)), "bunny": lambda *a: fit(bunny(*a))}


def girl_shoes():
    b = GIRL
    out = []
    m = shoe_makers(b)
    sneaker, flat, boot, sandal, bunny = m["sneaker"], m["flat"], m["boot"], m["sandal"], m["bunny"]
    out.append(shoe_pair(b, sneaker("#FF6FA8")))
    out.append(shoe_pair(b, flat("#FF5C5C", bow="#FFFFFF")))
    out.append(shoe_pair(b, flat("#4A3A4F", strap="#4A3A4F")))          # Mary Janes
    out.append(shoe_pair(b, boot("#C98A62", 1110, trim="#FFF7F0")))      # knee boots
    out.append(shoe_pair(b, sandal("#FFD23F")))
    out.append(shoe_pair(b, boot("#FFD23F", 1190)))                      # rain boots
    skate = m["laced_boot"]("#FFFFFF", 1236)
    out.append(shoe_pair(b, lambda x, y: [C(x - 18, y + 32, 11, "#FF6FA8", sw=BW), C(x + 18, y + 32, 11, "#FF6FA8", sw=BW)]
                         + skate(x, y)))                                                   # roller skates
    out.append(shoe_pair(b, bunny("#FFFFFF")))
    out.append(shoe_pair(b, flat("#C9A0F0", strap="#FFD23F")))
    return out


def girl_bags():
    b = GIRL
    hx, hy = b.W - b.hand[0], b.hand[1]        # her left hand, on the right of the picture
    fingers = lambda: [P(f"M{hx - 19},{hy - 8} C{hx - 20},{hy + 16} {hx + 20},{hy + 16} {hx + 19},{hy - 8} Z",
                         fill=SKIN, sw=BW),
                       P(f"M{hx - 9},{hy + 4} V{hy + 12} M{hx},{hy + 5} V{hy + 13} M{hx + 9},{hy + 4} V{hy + 12}",
                         stroke=SKIN_SH, sw=3)]
    out = []

    def hand_bag(body_d, col, handle_h=40, extra=()):
        return [P(f"M{hx - 22},{hy + 44} C{hx - 22},{hy - handle_h + 20} {hx + 22},{hy - handle_h + 20} {hx + 22},{hy + 44}",
                  stroke=INK, sw=10), P(f"M{hx - 22},{hy + 44} C{hx - 22},{hy - handle_h + 20} {hx + 22},{hy - handle_h + 20} {hx + 22},{hy + 44}",
                                        stroke=col, sw=5),
                P(body_d, fill=col, sw=BW)] + list(extra) + fingers()

    y0 = hy + 36
    # 0 handbag
    out.append(hand_bag(f"M{hx - 50},{y0} H{hx + 50} L{hx + 58},{y0 + 80} H{hx - 58}Z", "#FF6FA8",
                        extra=[R(hx - 12, y0 + 10, 24, 16, "#FFD23F", sw=3, rx=4)]))
    # 1 heart purse
    out.append(hand_bag(heart(hx, y0 + 38, 48), "#FF5C5C", extra=[P(heart(hx, y0 + 36, 20), fill="#FFB3CC", stroke=None, sw=0)]))
    # 2 cross-body satchel with a long strap from the other shoulder
    sx, sy = 246, 520
    out.append([P(f"M{sx},{sy} L{hx - 14},{hy - 60}", stroke=INK, sw=12), P(f"M{sx},{sy} L{hx - 14},{hy - 60}", stroke="#C98A62", sw=7),
                R(hx - 60, hy - 70, 84, 64, "#C98A62", sw=BW, rx=10),
                P(f"M{hx - 60},{hy - 60} H{hx + 24} V{hy - 36} Q{hx - 18},{hy - 24} {hx - 60},{hy - 36}Z", fill="#A86A48", sw=4),
                C(hx - 18, hy - 32, 6, "#FFD23F", sw=3)])
    # 3 round straw bag
    out.append(hand_bag(f"M{hx - 52},{y0 + 40} C{hx - 52},{y0 - 30} {hx + 52},{y0 - 30} {hx + 52},{y0 + 40} "
                        f"C{hx + 52},{y0 + 110} {hx - 52},{y0 + 110} {hx - 52},{y0 + 40}Z", "#F2C46B",
                        extra=[C(hx, y0 + 40, 30, "none", stroke="#C99768", sw=4),
                               C(hx, y0 + 40, 14, "none", stroke="#C99768", sw=4),
                               P(flower_path(hx + 30, y0 + 4, 14, 5, 0.4), fill="#FF8FB8", sw=3)]))
    # 4 big tote
    out.append(hand_bag(f"M{hx - 56},{y0 + 6} H{hx + 56} L{hx + 50},{y0 + 120} H{hx - 50}Z", "#8FE3C8", handle_h=60,
                        extra=[P(star(hx, y0 + 60, 24), fill=WHITE, sw=3)]))
    # 5 star clutch held flat in the hand
    out.append([P(star(hx, hy + 4, 58, 30), fill="#FFD23F", sw=BW), C(hx, hy + 6, 10, "#FF8A5C", sw=3)] + fingers())
    # 6 bucket bag with a drawstring
    out.append(hand_bag(f"M{hx - 44},{y0 + 10} H{hx + 44} L{hx + 52},{y0 + 100} Q{hx},{y0 + 118} {hx - 52},{y0 + 100}Z",
                        "#C9A0F0", extra=[P(f"M{hx - 44},{y0 + 22} Q{hx},{y0 + 34} {hx + 44},{y0 + 22}", stroke=WHITE, sw=5),
                                          C(hx + 8, y0 + 40, 6, WHITE, sw=3)]))
    # 7 kitty bag
    out.append(hand_bag(f"M{hx - 50},{y0 + 20} L{hx - 44},{y0 - 10} L{hx - 24},{y0 + 8} H{hx + 24} L{hx + 44},{y0 - 10} "
                        f"L{hx + 50},{y0 + 20} C{hx + 56},{y0 + 100} {hx - 56},{y0 + 100} {hx - 50},{y0 + 20}Z", "#FFFFFF",
                        extra=[C(hx - 18, y0 + 40, 5, INK, stroke=None, sw=0), C(hx + 18, y0 + 40, 5, INK, stroke=None, sw=0),
                               P(f"M{hx - 6},{y0 + 52} Q{hx},{y0 + 58} {hx + 6},{y0 + 52}", stroke=INK, sw=3),
                               P(f"M{hx - 50},{y0 + 48} L{hx - 30},{y0 + 50} M{hx + 50},{y0 + 48} L{hx + 30},{y0 + 50}", stroke=INK, sw=3),
                               C(hx - 30, y0 + 56, 6, "#FFB3CC", stroke=None, sw=0), C(hx + 30, y0 + 56, 6, "#FFB3CC", stroke=None, sw=0)]))
    # 8 bowling bag
    out.append(hand_bag(f"M{hx - 62},{y0 + 80} C{hx - 66},{y0 + 10} {hx + 66},{y0 + 10} {hx + 62},{y0 + 80}Z", "#5A8FD0",
                        extra=[P(f"M{hx - 56},{y0 + 50} H{hx + 56}", stroke=WHITE, sw=8),
                               P(f"M{hx - 40},{y0 + 22} Q{hx},{y0 + 14} {hx + 40},{y0 + 22}", stroke=INK, sw=3)]))
    return out


# Hair flowers and glasses are drawn on the face canvas and placed through the head transform.
FLOWER_AT = (548, 226)


def flower_items():
    x, y = FLOWER_AT
    out = []

    def bloom(cx, cy, r, col, centre="#FFD23F", petals=5, depth=0.4, rot=0):
        return [P(flower_path(cx, cy, r, petals, depth, rot), fill=col, sw=5), C(cx, cy, r * 0.3, centre, sw=4)]

    def leaf(cx, cy, ang, L=40):
        a = math.radians(ang)
        tx, ty = cx + L * math.cos(a), cy + L * math.sin(a)
        nx, ny = -math.sin(a) * L * 0.35, math.cos(a) * L * 0.35
        mx_, my_ = (cx + tx) / 2, (cy + ty) / 2
        return P(f"M{_fmt(cx)},{_fmt(cy)} Q{_fmt(mx_ + nx)},{_fmt(my_ + ny)} {_fmt(tx)},{_fmt(ty)} "
                 f"Q{_fmt(mx_ - nx)},{_fmt(my_ - ny)} {_fmt(cx)},{_fmt(cy)}Z", fill="#6CCB8A", sw=4)

    out.append([leaf(x, y, 150), leaf(x, y, 30)] + bloom(x, y, 46, "#FFFFFF"))                        # daisy
    rose = [C(x, y, 40, "#E8304E", sw=5), P(f"M{x - 20},{y} C{x - 20},{y - 24} {x + 20},{y - 24} {x + 18},{y} "
                                           f"C{x + 14},{y + 16} {x - 8},{y + 16} {x - 6},{y - 2} C{x - 4},{y - 12} {x + 8},{y - 10} {x + 6},{y}",
                                           stroke="#A01830", sw=5)]
    out.append([leaf(x, y, 160), leaf(x, y, 100)] + rose)
    out.append([leaf(x, y, 140)] + bloom(x, y, 52, "#FFD23F", centre="#8A5A44", petals=12, depth=0.3))  # sunflower
    out.append(bloom(x, y, 54, "#FF6F6F", centre="#FFD23F", petals=5, depth=0.25) +
               [P(f"M{x},{y} L{x + 26},{y - 30}", stroke="#FFD23F", sw=5), C(x + 28, y - 32, 6, "#FFD23F", sw=3)])  # hibiscus
    crown = []
    for k, (px, py) in enumerate([qbez((150, 330), (380, 20), (610, 330), t / 8) for t in range(9)]):
        if k % 2:
            crown.append(leaf(px, py, -90 + (k - 4) * 22, 30))
    for k, (px, py) in enumerate([qbez((150, 330), (380, 20), (610, 330), t / 8) for t in range(9)]):
        crown += bloom(px, py, 22, ["#FFB3CC", "#FFFFFF", "#C9A0F0"][k % 3], petals=5)
    out.append(crown)                                                                                 # flower crown
    out.append(sum([bloom(px, py, 24, "#FFC2D7", centre="#FF6FA8", petals=5, depth=0.45)
                    for px, py in [(x - 30, y + 10), (x + 20, y - 24), (x + 26, y + 26)]], []))      # cherry blossom
    tulip = lambda cx, cy, col: [P(f"M{cx},{cy + 40} V{cy + 10}", stroke="#5FA86A", sw=6),
                                 P(f"M{cx - 20},{cy - 16} L{cx - 10},{cy - 2} L{cx},{cy - 18} L{cx + 10},{cy - 2} L{cx + 20},{cy - 16} "
                                   f"C{cx + 22},{cy + 14} {cx - 22},{cy + 14} {cx - 20},{cy - 16}Z", fill=col, sw=5)]
    out.append([leaf(x - 10, y + 34, 200, 34)] + tulip(x - 18, y, "#FF8FB8") + tulip(x + 22, y - 8, "#FFD23F"))
    bow = [P(f"M{x},{y} C{x - 40},{y - 50} {x - 70},{y - 10} {x - 60},{y + 20} C{x - 50},{y + 40} {x - 20},{y + 20} {x},{y}Z "
             f"M{x},{y} C{x + 40},{y - 50} {x + 70},{y - 10} {x + 60},{y + 20} C{x + 50},{y + 40} {x + 20},{y + 20} {x},{y}Z",
             fill="#5CC9A7", sw=5)]
    out.append(bow + bloom(x, y, 22, "#FFFFFF", petals=6))                                           # bow and flower
    out.append([leaf(x, y, 170), leaf(x, y, 20)] + bloom(x, y, 44, "#FFFFFF", centre="#FFD23F", petals=5, depth=0.15) +
               [P(f"M{x},{y} L{_fmt(x + 44 * math.cos(math.radians(a)))},{_fmt(y + 44 * math.sin(math.radians(a)))}",
                  stroke="#FFD23F", sw=5) for a in (-90, -18, 54, 126, 198)] + [C(x, y, 12, "#FFD23F", sw=4)])  # frangipani
    return out


def glasses_items():
    out = []

    def frame(lens_d, col, lens="#FFFFFF", op="0.3", sw=8, bridge=True, arm_y=430):
        sh = []
        for d in lens_d:
            sh.append(P(d, fill=lens, stroke=None, sw=0, opacity=op))
        sh.append(P(f"M188,{arm_y} L150,{arm_y - 4} M572,{arm_y} L610,{arm_y - 4}", stroke=col, sw=sw))
        if bridge:
            sh.append(P("M330,438 Q380,418 430,438", stroke=col, sw=sw))
        for d in lens_d:
            sh.append(P(d, stroke=col, sw=sw))
        return sh

    def circle_d(cx, cy, r):
        return (f"M{cx - r},{cy} C{cx - r},{cy - r * 1.33} {cx + r},{cy - r * 1.33} {cx + r},{cy} "
                f"C{cx + r},{cy + r * 1.33} {cx - r},{cy + r * 1.33} {cx - r},{cy}Z")

    # 0 sunglasses pushed up on the hair, so the eyes stay free
    up = [f"M{c - 66},196 C{c - 66},160 {c + 66},160 {c + 66},196 C{c + 66},236 {c - 66},236 {c - 66},196Z"
          for c in (296, 464)]
    out.append([P(d, fill="#3B2A40", stroke=None, sw=0, opacity="0.85") for d in up] +
               [P("M362,192 Q380,180 398,192 M230,196 L206,212 M530,196 L554,212", stroke="#FF5C8A", sw=9)] +
               [P(d, stroke="#FF5C8A", sw=9) for d in up] +
               [P("M252,186 L270,176 M420,186 L438,176", stroke=WHITE, sw=7, opacity="0.6")])
    rnd = [circle_d(255, 450, 72), circle_d(505, 450, 72)]
    out.append(frame(rnd, "#C99768", sw=7))                                                          # round gold
    cat_l = "M184,420 C200,380 300,382 330,420 C336,470 300,506 256,506 C210,506 184,470 184,420Z"
    cat = frame([cat_l], "#FF5C8A", bridge=False) + both([P("M186,418 L170,396 L204,392Z", fill="#FF5C8A", sw=4)], AX)
    out.append(cat[:-1] + [mirror(frame([cat_l], "#FF5C8A", bridge=False), AX), cat[-1],
                           P("M330,438 Q380,418 430,438", stroke="#FF5C8A", sw=8)])           # cat-eye
    out.append(frame([heart(255, 448, 62), heart(505, 448, 62)], "#E8304E", lens="#FF5C8A", op="0.55"))   # heart shades
    out.append(frame([star(255, 448, 80, 44), star(505, 448, 80, 44)], "#FFD23F", lens="#FFE066", op="0.35", sw=7))
    sq = [f"M{c - 70},392 H{c + 70} V500 H{c - 70}Z" for c in (255, 505)]
    out.append(frame(sq, "#4A3A4F", sw=12))                                                          # square black
    av = "M186,410 H324 C330,470 300,506 260,506 C214,506 186,470 186,410Z"
    out.append([P(av, fill="#3B2A40", stroke=None, sw=0, opacity="0.75"), mirror([P(av, fill="#3B2A40", stroke=None, sw=0, opacity="0.75")], AX),
                P("M186,410 H324 M436,410 H574 M324,414 Q380,400 436,414 M186,412 L150,410 M574,412 L610,410", stroke="#C99768", sw=6),
                P(av, stroke="#C99768", sw=6), mirror([P(av, stroke="#C99768", sw=6)], AX),
                P("M206,430 L230,420 M456,430 L480,420", stroke=WHITE, sw=6, opacity="0.6")])             # aviators
    out.append(frame([f"M190,452 C190,400 320,400 320,452 C320,500 190,500 190,452Z",
                      f"M440,452 C440,400 570,400 570,452 C570,500 440,500 440,452Z"], "#5CC9A7", sw=6))  # oval mint
    out.append(frame([circle_d(255, 450, 82), circle_d(505, 450, 82)], "#A07ACF", lens="#C9A0F0", op="0.5", sw=10))
    return out


# ---- the man's clothes -----------------------------------------------------------------------

def man_shirts():
    b = MAN
    out = []

    def shirt(col, sl=650, hem=870, neck="round", depth=34, cuff=None, pattern=None, extra=(), sleeve_col=None):
        sh = []
        if sl:
            sh += both(sleeve(b, sl, sleeve_col or col, cuff=cuff), b.ax)
        bd = bodice(b, 0, hem, col, neck=neck, depth=depth)
        sh.append(bd)
        if pattern:
            sh += [clipped(pattern, bd), P(bd.attrs["d"], stroke=INK, sw=BW)]
        return sh + list(extra)

    collar = lambda col: both([P("M300,500 L286,530 L322,556 L350,540 L350,526Z", fill=col, sw=4)], b.ax)
    # 0 red T-shirt with a star
    out.append(shirt("#E8504E", extra=[P(star(350, 680, 44), fill="#FFD23F", sw=4)]))
    # 1 striped long-sleeved top
    out.append(shirt("#FFFFFF", sl=900, cuff="#3F6FB0", neck="boat",
                     pattern=[stripes((200, 520, 500, 880), "#3F6FB0", 44, 16)]))
    # 2 polo shirt
    out.append(shirt("#5CC9A7", neck="v", depth=6, cuff="#FFFFFF",
                     extra=collar("#FFFFFF") + [C(350, y, 5, WHITE, sw=3) for y in (572, 600)]))
    # 3 holiday shirt with flowers
    flw = [P(flower_path(x, y, 20, 5, 0.4), fill="#FFFFFF", stroke=None, sw=0) for x, y in
           [(260, 600), (340, 640), (430, 590), (290, 720), (410, 700), (250, 820), (350, 800), (450, 820),
            (200, 640), (500, 650)]] + \
          [C(x, y, 6, "#FFD23F", stroke=None, sw=0) for x, y in
           [(260, 600), (340, 640), (430, 590), (290, 720), (410, 700), (250, 820), (350, 800), (450, 820)]]
    out.append(shirt("#FF8A5C", neck="v", depth=20, pattern=flw, extra=collar("#FF8A5C")))
    # 4 white shirt with a tie
    out.append(shirt("#FFFFFF", sl=900, cuff="#E9E4F2", neck="v", depth=10,
                     extra=collar("#FFFFFF") + [P("M338,540 H362 L368,560 H332Z", fill="#E8304E", sw=4),
                                                P("M334,560 H366 L376,700 L350,730 L324,700Z", fill="#E8304E", sw=4),
                                                P("M340,600 L366,620 M334,650 L370,676", stroke="#FFD23F", sw=5)]))
    # 5 zigzag jumper
    out.append(shirt("#7FB8F0", sl=900, cuff="#5A8FD0", neck="round", depth=26,
                     extra=[P("M232,660 L266,630 L300,660 L334,630 L368,660 L402,630 L436,660 L470,630",
                              stroke="#FFFFFF", sw=10), waistband(b, 846, "#5A8FD0", 20)]))
    # 6 sports vest with a number
    out.append(shirt("#FFD23F", sl=None, neck="round", depth=70,
                     extra=[P("M338,650 L352,640 V730 M330,730 H374", stroke="#E8504E", sw=10),
                            P("M236,600 L244,860 M464,600 L456,860", stroke="#E8504E", sw=8)]))
    # 7 hoodie with a pocket and strings
    out.append(shirt("#C9A0F0", sl=900, cuff="#A07ACF", neck="round", depth=30,
                     extra=[P("M300,500 C300,470 400,470 400,500 C392,528 308,528 300,500Z", fill="#A07ACF", sw=4),
                            P("M334,520 L330,590 M366,520 L370,590", stroke=WHITE, sw=5),
                            P("M270,760 H430 L444,846 H256Z", fill="#A07ACF", sw=4)]))
    # 8 checked flannel shirt
    out.append(shirt("#5FA86A", sl=900, cuff="#3F7F4A", neck="v", depth=16,
                     pattern=[stripes((200, 500, 500, 880), "#3F7F4A", 40, 10),
                              stripes((200, 500, 500, 880), "#3F7F4A", 40, 10, vertical=True)],
                     extra=collar("#5FA86A") + [C(350, y, 5, WHITE, sw=3) for y in (600, 660, 720, 780)]))
    return out


def coat(b, col, hem, sl=900, lapel=True, cuff=None, hood=False, gap=36, extra=(), sleeveless=False,
         trim=None, pattern=None):
    """An open coat: two front panels over the shirt and sleeves over its sleeves."""
    sh = []
    if not sleeveless:
        sh += both(sleeve(b, sl, col, ease=9, cuff=cuff), b.ax)
    nx, ny = b.neck
    left = [(nx - 6, ny, "c"), (b.torso[1][0] - 8, b.torso[1][1] - 6), (b.torso[2][0] - 12, b.torso[2][1] - 2)]
    for y in (640, 720, b.waist, b.hip):
        if y < hem - 12:
            left.append((b.side(y, 10 + max(0, (y - b.waist) * 0.08)), y))
    left.append((b.side(min(hem, b.hip + 40), 12) - max(0, (hem - b.hip) * 0.12), hem, "c"))
    inner = [(b.ax - gap, hem + 4, "c"), (b.ax - gap, 720)]
    if lapel:
        inner += [(b.ax - gap, 660, "c"), (b.ax - 70, 580, "c"), (nx + 16, ny + 14, "c")]
    else:
        inner += [(b.ax - gap, 560, "c"), (nx + 14, ny + 10, "c")]
    panel = P(smooth(left + inner), fill=col, sw=BW)
    parts = [panel]
    if pattern:
        parts += [clipped(pattern, panel), P(panel.attrs["d"], stroke=INK, sw=BW)]
    if lapel:
        parts.append(P(f"M{_fmt(b.ax - gap)},660 L{_fmt(b.ax - 70)},580 L{_fmt(nx + 16)},{ny + 14} L{_fmt(nx + 30)},{ny + 60} "
                       f"L{_fmt(b.ax - 58)},620Z", fill=trim or col, sw=4))
    if hood:
        parts.append(P(f"M{nx - 6},{ny} C{nx - 20},{ny - 40} {nx + 20},{ny - 30} {nx + 40},{ny + 30}", stroke=INK, sw=4))
    sh += both(parts, b.ax)
    if hood:
        sh.insert(0, P(f"M{nx - 10},{ny + 4} C{nx - 30},{ny - 50} {b.W - nx + 30},{ny - 50} {b.W - nx + 10},{ny + 4}Z",
                       fill=col, sw=BW))
    return sh + list(extra)


def man_coats():
    b = MAN
    out = []
    out.append(coat(b, "#3F5FA0", 900, cuff="#2F4A80", extra=[C(b.ax - 44, y, 6, "#FFD23F", sw=3) for y in (740, 800)] +
                    [P("M250,780 H300 M400,780 H450", stroke="#2F4A80", sw=6)]))                          # blazer
    out.append(coat(b, "#6FA0D8", 860, lapel=False, cuff="#4F80B8",
                    extra=both([R(252, 620, 56, 40, "#4F80B8", sw=4, rx=6),
                                P("M262,720 L268,840", stroke="#FFD23F", sw=3)], b.ax)))                  # denim
    out.append(coat(b, "#FF8A5C", 880, lapel=False, sleeveless=True,
                    pattern=[stripes((200, 560, 500, 900), "#E86A3C", 50, 5)]))                          # puffer vest
    out.append(coat(b, "#4A3A4F", 870, cuff="#2E2433", trim="#6E5A74",
                    extra=[P("M262,700 L300,760", stroke="#C9C9D9", sw=4), C(300, 760, 5, "#C9C9D9", stroke=None, sw=0)]))  # leather
    out.append(coat(b, "#FFD23F", 1100, lapel=False, hood=True, cuff="#E8B820", gap=30,
                    extra=both([C(b.ax - 42, y, 6, "#E8B820", sw=3) for y in (640, 740, 840, 940)], b.ax)))  # raincoat
    out.append(coat(b, "#E8504E", 880, lapel=False, cuff="#FFFFFF", sl=900,
                    extra=both([P(f"M{_fmt(MAN.side(860, 12))},862 H{b.ax - 36}", stroke=WHITE, sw=12)], b.ax) +
                    [P("M258,640 L276,600 L294,640 L264,616 H288Z", fill=WHITE, sw=3)]))               # varsity
    out.append(coat(b, "#C98A62", 900, lapel=False, cuff="#A86A48", gap=28,
                    pattern=[stripes((200, 500, 500, 920), "#A86A48", 18, 3, vertical=True)],
                    extra=both([C(b.ax - 40, y, 6, "#FFF7F0", sw=3) for y in (640, 720, 800)], b.ax)))  # cardigan
    out.append(coat(b, "#D9B07A", 1150, cuff="#B8905A", trim="#C89E68",
                    extra=[waistband(b, b.waist - 10, "#B8905A", 16)] +
                    both([C(b.ax - 56, y, 6, "#8A6A48", sw=3) for y in (640, 700)], b.ax)))             # trench
    out.append(coat(b, "#5CC9A7", 880, lapel=False, hood=True, cuff="#3FA888",
                    extra=both([P(f"M{b.ax - 36},600 V860", stroke="#C9C9D9", sw=5),
                                P("M250,760 Q280,740 310,760", stroke="#3FA888", sw=6)], b.ax)))       # zip hoodie
    return out


def man_bottoms():
    b = MAN
    out = []
    wb = lambda col: waistband(b, 770, col, 20)
    out.append(trousers(b, 772, 1394, "#4F7FC0", cuff="#7FA8E0") + [wb("#3F6FB0"),
               P("M276,816 Q296,856 320,846 M424,816 Q404,856 380,846", stroke="#FFD23F", sw=3)])       # jeans
    out.append(trousers(b, 772, 1394, "#D9B07A") + [wb("#B8905A"), P("M300,800 L306,840 M400,800 L394,840", stroke="#B8905A", sw=4)])
    out.append([P(shorts_path(MAN_W, 772, 1010, M_TORSO, M_LEG_OUT, M_LEG_IN, ease=7, crotch=940), fill="#5CC9A7", sw=BW),
                wb("#3FA888")])                                                                         # shorts
    cargo = [P(shorts_path(MAN_W, 772, 1090, M_TORSO, M_LEG_OUT, M_LEG_IN, ease=7, crotch=950), fill="#8A9A5A", sw=BW),
             wb("#6A7A40")] + both([R(236, 960, 40, 50, "#6A7A40", sw=4, rx=5)], b.ax)
    out.append(cargo)                                                                                   # cargo shorts
    jog = trousers(b, 772, 1394, "#4A3A4F", ease=8, cuff="#6E5A74")
    out.append(jog + [wb("#6E5A74")] + both([P("M246,800 L256,1060 L270,1380", stroke=WHITE, sw=8)], b.ax))   # joggers
    chk = trousers(b, 772, 1394, "#C0603A")
    out.append(chk + [clipped([stripes((220, 770, 480, 1400), "#8A3A20", 36, 6),
                               stripes((220, 770, 480, 1400), "#8A3A20", 36, 6, vertical=True)], chk[0]),
                      P(chk[0].attrs["d"], stroke=INK, sw=BW), wb("#8A3A20")])                       # checked trousers
    out.append(trousers(b, 772, 1394, "#3B3448") + [wb("#2B2536"), P("M290,880 L300,1380 M410,880 L400,1380",
                                                                      stroke="#5A5068", sw=3)])        # smart trousers
    out.append(trousers(b, 772, 1240, "#7FA8E0", cuff="#B8D0F0") + [wb("#5A8FD0")])                    # rolled-up jeans
    sport = [P(shorts_path(MAN_W, 772, 980, M_TORSO, M_LEG_OUT, M_LEG_IN, ease=7, crotch=930), fill="#E8504E", sw=BW),
             wb("#FFFFFF")] + both([P("M236,790 L232,976", stroke=WHITE, sw=7)], b.ax)
    out.append(sport)                                                                                   # sport shorts
    return out


def man_shoes():
    b = MAN
    m = shoe_makers(b)
    out = []
    pair = lambda make: shoe_pair(b, make)
    out.append(pair(m["sneaker"]("#FFFFFF", sole="#E8504E", lace="#5A8FD0")))
    out.append(pair(m["boot"]("#8A5A44", 1290)))
    out.append(pair(m["flat"]("#8A5A44", strap="#5E3A2E")))                 # loafers
    out.append(pair(m["sandal"]("#C98A62")))
    out.append(pair(m["boot"]("#E8504E", 1340, trim="#FFFFFF")))             # high-tops
    out.append(pair(m["boot"]("#5CC9A7", 1230)))                             # wellies
    out.append(pair(m["flat"]("#2E2433", bow=None)))                         # smart shoes
    out.append(pair(m["flipflop"]("#FFD23F", "#5A8FD0")))
    out.append(pair(m["laced_boot"]("#6B4A3A", 1300)))
    return out


def man_hair_items():
    out = []
    short = [(164, 400, "c"), (168, 330), (196, 280), (260, 250), (330, 244), (400, 250), (470, 240),
             (540, 262), (580, 310), (594, 400, "c")]
    right_to_left = lambda pts: list(reversed(pts))
    skull = [(140, 440, "c"), (118, 330), (146, 226), (220, 150), (300, 118)]

    def front(inner, col, hi, top=(380, 108), sk=skull, extra=()):
        return [P(cap(right_to_left(inner), top=top, skull=sk), fill=col, sw=6),
                P("M250,150 Q320,118 400,124", stroke=hi, sw=14)] + list(extra)
    out.append((None, front(short, "#7A5040", "#9C6B55")))                                              # short
    quiff = [(164, 400, "c"), (170, 320), (220, 262), (300, 236), (380, 226), (460, 230), (540, 250),
             (584, 310), (594, 400, "c")]
    qs = [(140, 440, "c"), (118, 330), (150, 200), (240, 96), (340, 56)]
    out.append((None, front(quiff, "#F2C46B", "#FFE09A", top=(440, 50), sk=qs,
                            extra=[P("M280,120 Q360,70 440,80", stroke="#D9A040", sw=6)])))                   # quiff
    cloud = [(150, 420), (120, 320), (150, 220), (230, 150), (380, 120), (530, 150), (610, 220), (640, 320), (610, 420)]
    out.append((None, curls(cloud[:1] + cloud[1:] + [(560, 330), (380, 280), (200, 330)], 34, "#3B2A30")))   # curly
    buzz = [(166, 400, "c"), (176, 320), (220, 250), (300, 220), (380, 214), (460, 220), (540, 250), (584, 320),
            (594, 400, "c")]
    bs = [(150, 420, "c"), (136, 330), (164, 234), (230, 172), (306, 146)]
    out.append((None, [P(cap(right_to_left(buzz), top=(380, 140), skull=bs), fill="#9C6B55", sw=6),
                       *[C(x, y, 3, "#7A5040", stroke=None, sw=0) for x, y in
                         [(260, 200), (320, 180), (380, 176), (440, 180), (500, 200), (290, 230), (470, 230)]]]))  # buzz
    side = [(164, 400, "c"), (168, 320), (200, 268), (250, 240, "c"), (330, 300), (420, 270), (500, 262), (560, 290),
            (590, 340), (594, 400, "c")]
    out.append((None, front(side, "#4A3A4F", "#6E5A74", extra=[P("M250,240 Q240,180 270,140", stroke="#2E2433", sw=5)])))  # side part
    spikes = [(164, 400, "c"), (170, 320), (220, 270), (300, 250), (380, 246), (460, 250), (540, 270), (584, 320),
              (594, 400, "c")]
    sp_sk = [(140, 440, "c"), (110, 320, "c"), (150, 240, "c"), (150, 150, "c"), (220, 170, "c"), (250, 70, "c"),
             (320, 130, "c"), (350, 40, "c")]
    sp = [(410, 130, "c"), (450, 50, "c"), (480, 140, "c"), (550, 80, "c"), (560, 170, "c"), (620, 150, "c"),
          (610, 240, "c"), (650, 320, "c"), (620, 440, "c")]
    out.append((None, [P(smooth(sp_sk + [(380, 120, "c")] + sp + list(reversed(spikes))), fill="#E8504E", sw=6)]))   # spiky
    long_back = [P(smooth([(140, 320), (110, 460), (110, 640), (160, 700, "c"), (600, 700, "c"), (650, 640), (650, 460),
                           (620, 320), (560, 176), (380, 128), (200, 176)]), fill="#D9A066", sw=6)]
    out.append((long_back, front(list(reversed(HAIRLINES["middle"])), "#D9A066", "#F0C48E")))             # surfer
    afro = [(160, 420), (90, 330), (96, 200), (180, 100), (300, 50), (380, 44), (460, 50), (580, 100), (664, 200),
            (670, 330), (600, 420)]
    out.append((curls(afro, 44, "#3B2A30"), front(short, "#3B2A30", "#5A4148")))                     # afro
    out.append(([C(380, 96, 62, "#6B4A3A", sw=6)], front(list(reversed(HAIRLINES["back"])), "#6B4A3A", "#8A6A58",
                                                          extra=[P("M330,150 Q380,166 430,150", stroke="#FFD23F", sw=10)])))  # bun
    return out


def man_eyeball_items():
    looks = [("#7A5040", "#4E3226", "round"), ("#5AA9F0", "#2F6FB8", "ring"), ("#5CC98A", "#2E8A5A", "ring"),
             ("#9AA8B8", "#5A6A7E", "ring"), ("#B0894A", "#4F8A4A", "two"), ("#3B2A30", "#1E1418", "round"),
             ("#F0A030", "#B06A10", "two"), ("#40C8C8", "#1E8080", "star"), ("#A070E0", "#6A3CB0", "ring")]
    out = []
    for col, ring, kind in looks:
        eye = iris_shapes(col, ring, kind=kind)
        ctx = [E(255, 450, 90, 62, fill=MSKIN, stroke=None, sw=0)] + eye_white(MSKIN_SH)
        out.append((both(eye, AX), None, ctx + eye))
    return out


def write_man(cats):
    clamp = MAN_CLAMP
    hx = head_xf(MAN_W)
    shirts, coats, bottoms, shoes = man_shirts(), man_coats(), man_bottoms(), man_shoes()
    category(cats, "MenBotom", "man_body", "mn", [(sh, None, sh) for sh in bottoms], bottoms[0], clamp=clamp)
    category(cats, "MenShirt", "man_body", "mn", [(sh, None, sh) for sh in shirts], shirts[0], clamp=clamp)
    under = [bodice(MAN, 0, 870, "#DCD3EC", depth=34)]     # the icons show each coat over a plain shirt
    category(cats, "MenCoats", "man_body", "mn", [(sh, None, under + sh) for sh in coats], under + coats[0],
             clamp=clamp)
    hairs = man_hair_items()
    category(cats, "MenHairs", "man_body", "mn", [(f, bk, hair_icon(bk, f, man=True)) for bk, f in hairs],
             [R(-70, -26, 140, 30, "#7FB8F0", sw=6, rx=10)] +
             [R(-62 + 16 * i, 0, 10, 56, "#7FB8F0", sw=4, rx=4) for i in range(8)], xf=hx, clamp=clamp)
    side_shoe = [P("M-92,26 V-8 C-92,-40 -44,-46 -24,-30 L30,-10 C62,-4 92,6 94,26Z", fill="#FFFFFF", sw=6),
                 P("M-30,-22 L-14,-4 M-14,-30 L2,-12 M2,-24 L16,-8", stroke="#5A8FD0", sw=6),
                 R(-98, 22, 196, 20, "#E8504E", sw=6, rx=10), P("M-60,-10 C-40,6 -20,10 0,6", stroke="#E8504E", sw=8)]
    category(cats, "MenShoes", "man_body", "mn", [(sh, None, shoe_icon(MAN, sh, MSKIN)) for sh in shoes], side_shoe, clamp=clamp)
    eyes = man_eyeball_items()
    category(cats, "MenEyeBall", "man_body", "mn", eyes, eyes[1][2], xf=hx, clamp=clamp)


# ---------------------------------------------------------------------------------------------
# Categories and the manifest.

FACE_CLAMP = (0, 0, FACE_W, FACE_H)
GIRL_CLAMP = (0, 0, GIRL_W, GIRL_H)
MAN_CLAMP = (0, 0, MAN_W, MAN_H)


def hair_icon(back, front, man=False):
    skin, sh = (MSKIN, MSKIN_SH) if man else (SKIN, SKIN_SH)
    face = [E(150, 480, 38, 55, fill=skin, sw=6), E(610, 480, 38, 55, fill=skin, sw=6),
            E(*FACE_OVAL, fill=skin, sw=6),
            E(255, 450, 22, 26, fill=INK, stroke=None, sw=0), E(505, 450, 22, 26, fill=INK, stroke=None, sw=0),
            P("M330,610 Q380,650 430,610", stroke=INK, sw=8)]
    return (back or []) + face + front


def category(cats, key, layer, prefix, items, cat_icon, xf=None, clamp=None, icon_names=None,
             icon_key=None, names=None, icon_stroke=2.4):
    """Writes the pictures (and, unless icon_names is given, the icons) of one category."""
    entries = []
    for k, item in enumerate(items):
        front, back, icon_sh = item
        name = names[k] if names else f"{prefix}_{key}_{k}"
        wrap = (lambda shapes: [G(shapes, xf)]) if xf else (lambda shapes: shapes)
        x, y, w, h = write_picture(name, wrap(front), f"{key} item {k} on {layer}: place at its viewBox origin.",
                                   clamp=clamp)
        e = {"picture": name, "icon": None, "x": x, "y": y, "w": w, "h": h}
        if back:
            bn = name + "_back"
            bx, by, bw, bh = write_picture(bn, wrap(back), f"{key} item {k}, the part behind the body on {layer}.",
                                           clamp=clamp)
            e["back"] = {"picture": bn, "x": bx, "y": by, "w": bw, "h": bh}
        if icon_names:
            e["icon"] = icon_names[k]
        else:
            e["icon"] = name + "_icon"
            write_icon(e["icon"], icon_sh, f"Tray icon of {key} item {k}.", min_stroke=icon_stroke)
        entries.append(e)
    cats[key] = {"layer": layer, "items": entries, "icon": f"icon_cat_{icon_key or key}"}
    if cat_icon is not None:
        write_icon(f"icon_cat_{icon_key or key}", cat_icon, f"Category button: {key}.",
                   tile=("#FFF7F0", "#C9A0F0"), round_=True, fill=104, min_stroke=icon_stroke)
    return entries



def shoe_icon(b, shoe, skin):
    """A tray icon's content for a shoe: the left shoe on a short piece of leg."""
    left = shoe[:-1]
    top = bbox_of(left)[1] - 44
    leg = [P(limb(b.leg_out, b.leg_in), fill=skin, sw=BW), E(*b.foot, *b.foot_r, fill=skin, sw=BW)]
    x0 = b.leg_out[0][0] - 60
    return [clipped(leg, R(x0, top, 200, 400, WHITE, stroke=None, sw=0))] + left


def write_dressup(cats):
    b = GIRL
    tops, dresses = girl_tops(), girl_dresses()
    items = [(sh, None, sh) for sh in tops + dresses]
    names = [f"dr_GirlTop_{k}" for k in range(len(tops))] + \
        [f"dr_GirlDress_{k}" for k in range(len(tops), len(tops) + len(dresses))]
    icon = {
        "GirlDress": dresses[0], "GirlBottom": girl_bottoms()[0], "Girlbag": girl_bags()[0],
        "GirlShoe": [P("M-92,24 C-94,-8 -74,-30 -44,-30 C-30,-4 0,-4 14,-18 C44,-12 84,-4 94,18 L94,30 H-92Z",
                       fill="#FF6FA8", sw=6),
                     P("M-40,-28 C-30,-6 0,-6 14,-18", stroke=INK, sw=5),
                     P("M-30,-14 L-6,-40", stroke="#FF6FA8", sw=12), P("M-30,-14 L-6,-40", stroke=INK, sw=3),
                     R(-96, 24, 192, 16, INK, stroke=None, sw=0, rx=8), C(-16, -12, 6, "#FFD23F", sw=3)],
        "GirlFlowers": flower_items()[0],
        "GirlGlasses": glasses_items()[1],
    }
    category(cats, "GirlDress", "girl_body", "dr", items, icon["GirlDress"], clamp=GIRL_CLAMP, names=names)
    category(cats, "GirlBottom", "girl_body", "dr", [(sh, None, sh) for sh in girl_bottoms()], icon["GirlBottom"],
             clamp=GIRL_CLAMP)
    bags = girl_bags()
    category(cats, "Girlbag", "girl_body", "dr", [(sh, None, sh[2:] if k == 2 else sh) for k, sh in enumerate(bags)],
             icon["Girlbag"], clamp=GIRL_CLAMP)
    category(cats, "GirlShoe", "girl_body", "dr", [(sh, None, shoe_icon(GIRL, sh, SKIN)) for sh in girl_shoes()],
             icon["GirlShoe"],
             clamp=GIRL_CLAMP)
    hx = head_xf(GIRL_W)
    fx, fy = FLOWER_AT
    grow = lambda sh: [G(sh, (1.5, 0, 0, 1.5, -0.5 * fx, -0.5 * fy))]
    flowers = [sh if k == 4 else grow(sh) for k, sh in enumerate(flower_items())]   # the crown keeps its size
    category(cats, "GirlFlowers", "girl_body", "dr", [(sh, None, sh) for sh in flowers], icon["GirlFlowers"],
             xf=hx, clamp=GIRL_CLAMP)
    glasses = glasses_items()
    category(cats, "GirlGlasses", "girl_body", "dr", [(sh, None, sh) for sh in glasses],
             icon["GirlGlasses"], xf=hx, clamp=GIRL_CLAMP, icon_stroke=4.5)

MAKEUP = [("Blush", blush_items), ("EyesBrows", brow_items), ("EyeBall", eyeball_items),
          ("EyeLashes", lash_items), ("EyeShades", shadow_items), ("Lipstick", lipstick_items),
          ("Hairs", None), ("Earings", earring_items), ("Necklace", necklace_items)]


def makeup_cat_icons():
    """Category buttons of the makeup bar: a tool or a thing of each kind, no words."""
    ic = {}
    ic["Blush"] = [C(0, 0, 60, "#FFC2D7", sw=6), C(0, 0, 44, "#FF8FAB", sw=4),
                   P("M-20,-18 Q0,-30 18,-20", stroke=WHITE, sw=7, opacity="0.7"),
                   P("M40,40 L90,90", stroke="#C99768", sw=14), P("M30,20 Q50,10 60,30 L50,50 Q30,40 30,20Z",
                                                                   fill="#FFE3EC", sw=5)]
    ic["EyesBrows"] = face_context_eye(brow=False) + [brow_band(24, 18, 4, "#6B4A3A"),
                                                      P("M306,376 L396,316", stroke=INK, sw=20),
                                                      P("M306,376 L396,316", stroke="#FF9EC0", sw=12),
                                                      P("M290,386 L306,376", stroke="#6B4A3A", sw=12)]
    ic["EyeBall"] = [E(255, 450, 80, 50, fill=SKIN, stroke=None, sw=0)] + eye_white(SKIN_SH) + \
        iris_shapes("#5AA9F0", "#2F6FB8", kind="ring") + [lashes([0.6, 0.8, 0.95], 14, 2)]
    ic["EyeLashes"] = [R(-14, -10, 28, 90, "#FF5C8A", sw=6, rx=6), R(-10, -80, 20, 70, "#4A3A4F", sw=5, rx=8),
                       P("M-22,-74 H22 M-22,-60 H22 M-22,-46 H22 M-22,-32 H22", stroke=INK, sw=4)]
    ic["EyeShades"] = [R(-70, -50, 140, 100, "#F2B6CB", sw=6, rx=18)] + \
        [C(x, y, 20, col, sw=4) for (x, y), col in zip([(-38, -16), (0, -16), (38, -16), (-38, 22), (0, 22), (38, 22)],
                                                       ["#C9A0F0", "#7FB8F0", "#6CCB8A", "#F2C46B", "#FF9EC0", "#C98A62"])]
    ic["Lipstick"] = [R(-26, 10, 52, 70, "#FFD23F", sw=6, rx=6), R(-20, -20, 40, 34, "#D8DEE8", sw=5, rx=4),
                      P("M-16,-20 V-62 Q0,-86 16,-70 V-20Z", fill="#E0344E", sw=5),
                      P("M-8,-30 V-56", stroke=WHITE, sw=5, opacity="0.6")]
    ic["Hairs"] = [R(-70, -26, 140, 30, "#FF9EC0", sw=6, rx=10)] + \
        [R(-62 + 16 * i, 0, 10, 56, "#FF9EC0", sw=4, rx=4) for i in range(8)]
    x, y = LOBE
    ic["Earings"] = [E(x + 4, y - 14, 15, 22, fill=SKIN, sw=4), P(f"M{x},{y} V{y + 24}", stroke="#FFD23F", sw=4),
                     P(heart(x, y + 38, 15), fill="#FF5C8A", sw=4)]
    ic["Necklace"] = [C(x, y, 8, WHITE, sw=3) for x, y in along(15)] + [P(heart(380, 808, 14), fill="#FF5C8A", sw=4)]
    return ic


def write_makeup(cats):
    icons = makeup_cat_icons()
    girl_hair = girl_hair_items()
    for key, fn in MAKEUP:
        if fn is None:
            items = [(front, back, hair_icon(back, front)) for back, front in girl_hair]
        else:
            items = fn()
        category(cats, key, "girl_face", "mk", items, icons[key], clamp=FACE_CLAMP,
                 icon_stroke=2.4)
        names = [e["icon"] for e in cats[key]["items"]]
        category(cats, key + "_body", "girl_body", "mk", items, None, xf=head_xf(GIRL_W), clamp=GIRL_CLAMP,
                 icon_names=names, icon_key=key,
                 names=[f"mk_{key}_{k}_body" for k in range(len(items))])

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


def write_girl_hand(manifest):
    """The girl's open hand drawn again over her clothes, and where each of its nails sits
    (centre x, y, lean in degrees, width, in body pixels; thumb first). Written last, so that
    the other pictures keep their clip names."""
    box = write_picture("girl_hand", girl_hand_overlay(), "The girl's open right hand below the wrist, "
                        "drawn over her clothes; at (x, y) of girl_body.")
    manifest["girl_body"]["hand"] = {"sprite": "girl_hand", "box": list(box)}
    manifest["girl_body"]["nails"] = [[round(v, 2) for v in girl_nail(i)] for i in range(len(G_FINGERS))]


# Back to front on each base; "<base>" is the base picture itself, "X/back" the back part of X.
DRAW_ORDER = {
    "girl_face": ["Hairs/back", "<base>", "Necklace", "Earings", "Blush", "EyeShades", "EyeBall", "EyeLashes",
                  "EyesBrows", "Lipstick", "Hairs"],
    "girl_body": ["Hairs_body/back", "<base>", "GirlBottom", "GirlDress", "GirlShoe", "Girlbag", "Necklace_body",
                  "Earings_body", "Blush_body", "EyeShades_body", "EyeBall_body", "EyeLashes_body",
                  "EyesBrows_body", "Lipstick_body", "Hairs_body", "GirlFlowers", "GirlGlasses"],
    "man_body": ["MenHairs/back", "<base>", "MenBotom", "MenShirt", "MenCoats", "MenShoes", "MenEyeBall",
                 "MenHairs"],
}


GENERATED = ("mk_", "dr_", "mn_", "icon_cat_")


def main():
    manifest = write_bases()
    cats = {}
    write_makeup(cats)
    write_dressup(cats)
    write_man(cats)
    write_girl_hand(manifest)
    manifest["categories"] = cats
    manifest["draw_order"] = DRAW_ORDER
    (ART / "style_manifest.json").write_text(json.dumps(manifest, indent=1) + "\n")
    keep = set(written)
    for old in ART.glob("*.svg"):
        if old.stem.startswith(GENERATED) and old.stem not in keep:
            old.unlink()        # an item this script no longer draws
    print(f"{len(written)} pictures")


if __name__ == "__main__":
    main()
