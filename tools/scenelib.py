"""Building blocks shared by the scene writers (tools/*_scenes.py): nodes, the common
components (pictures, labels, buttons, sparkles), click bindings and the file writer.

Two ways of writing a node serve the writers:
- `node(...)` takes its components ready made (`image(...)`, `text(...)`, `button(...)`):
  the spa, style and nail scenes;
- `placed(...)` is a node that always has a place and a rectangle, with extra keys after
  its children: the economy's and the grown-ups' prefabs, whose helpers build on it.

Canvas units are reference pixels of the 1080 x 1920 screen, origin at its centre, y up.
"""
import json


def bind(node, type_, method, arg=None):
    """A binding of a button, tween or animation event: `method` of `type_` on `node`."""
    b = {"node": node, "type": type_, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def node(name, pos=None, size=None, components=(), children=(), active=True, scale=None, rotation=None,
         pivot=None, round_size=True):
    """A node; places (and sizes, unless `round_size` is off) are kept to two decimals, a scale
    may be one number or [sx, sy]."""
    n = {"name": name}
    if not active:
        n["active"] = False
    if pos is not None:
        n["position"] = [round(v, 2) for v in pos]
    if rotation:
        n["rotation"] = round(rotation, 2)
    if scale is not None:
        n["scale"] = scale if isinstance(scale, list) else [scale, scale]
    if size is not None:
        n["rect"] = {"size": [round(v, 2) for v in size] if round_size else list(size)}
        if pivot is not None:
            n["rect"]["pivot"] = list(pivot)
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def placed(name, pos, size, components, children=None, **keys):
    """A node at `pos` with a rectangle of `size`, then its children, then any other keys
    (`active`, `rotation`, ...) in the order given."""
    n = {"name": name, "position": pos, "rect": {"size": size}, "components": components}
    if children:
        n["children"] = children
    n.update(keys)
    return n


def image(sprite, raycast=False, **extra):
    """An Image component; it takes pointer hits only when `raycast` is set."""
    c = {"type": "Image", "sprite": sprite}
    if not raycast:
        c["raycast_target"] = False
    c.update(extra)
    return c


def text(s, size=48, color="#ffffff", bold=True, **extra):
    """A Text component; `bold=None` leaves the field out (the font's regular face)."""
    c = {"type": "Text", "text": s, "font_size": size, "color": color}
    if bold is not None:
        c["bold"] = bold
    c.update(extra)
    return c


def button(on_click, enabled=True):
    """A Button component with its click bindings."""
    c = {"type": "Button", "on_click": on_click}
    if not enabled:
        c["enabled"] = False
    return c


def sparkles(burst=26, **extra):
    """A burst of sparkles, played when asked; any field may be given other values."""
    c = {"type": "ParticleEffect", "sprite": "sparkle", "burst": burst, "lifetime": 0.9,
         "speed_min": 180, "speed_max": 460, "gravity": [0, -500], "size_start": 56, "size_end": 6,
         "color_start": "#fff6b8ff", "color_end": "#ff9ad200", "play_on_enable": False}
    c.update(extra)
    return c


def write(path, data, indent=1):
    """Writes a scene or prefab file: JSON with the given indent and a final newline."""
    with open(path, "w") as f:
        json.dump(data, f, indent=indent)
        f.write("\n")
