#!/usr/bin/env python3
"""Writes the interface pictures of the selection path and of the makeup and dress-up scenes
into assets/art/ (flat SVG, the outline and shading of the spa art):

    python3 tools/style_ui_art.py

Station cards of the menu path (sel_*), the played star, the lock, the "you are here" arrow
and the path's stepping stones; the item slots, category buttons, hand-out marker and the
undo, surprise, done and none buttons of the style scenes (style_*).
"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ART = ROOT / "assets" / "art"
INK = "#6B4163"


def svg(name, w, h, body, note):
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'  <!-- {note} -->\n{body}</svg>\n')
    (ART / f"{name}.svg").write_text(text)


def round_card(fill, shade, r=100, cx=110, cy=104):
    """A round card with its darker rim below, like the spa's round buttons."""
    return (f'  <circle cx="{cx}" cy="{cy + 10}" r="{r}" fill="{shade}" stroke="{INK}" stroke-width="6"/>\n'
            f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{INK}" stroke-width="6"/>\n'
            f'  <path d="M{cx - 66},{cy - 50} A{r - 24},{r - 24} 0 0 1 {cx + 10},{cy - 82}" fill="none" '
            f'stroke="#FFFFFF" stroke-width="12" stroke-linecap="round" opacity="0.5"/>\n')


def g(inner):
    return f'  <g stroke="{INK}" stroke-width="6" stroke-linejoin="round" stroke-linecap="round">\n{inner}  </g>\n'


STATIONS = {
    # name: (card fill, rim, drawing on a 220 x 220 card, note)
    "sel_makeup": ("#FFE3EC", "#F2B6CB", g(
        '    <rect x="58" y="92" width="40" height="74" rx="8" fill="#C2407E"/>\n'
        '    <rect x="62" y="62" width="32" height="34" rx="4" fill="#FFD23F"/>\n'
        '    <path d="M64,62 L64,40 Q78,26 92,40 L92,62Z" fill="#FF4F8B"/>\n'
        '    <path d="M128,168 L150,70" fill="none" stroke-width="12"/>\n'
        '    <path d="M140,74 Q150,36 168,44 Q172,66 158,80Z" fill="#FF8FB8"/>\n'
        '    <circle cx="150" cy="168" r="14" fill="#FFFFFF"/>\n'), "Makeup station: a lipstick and a brush."),
    "sel_dress": ("#E8F4FF", "#B9D7F2", g(
        '    <path d="M88,40 L132,40 L128,74 Q150,96 172,176 H48 Q70,96 92,74Z" fill="#9B7BFF"/>\n'
        '    <path d="M92,74 Q110,88 128,74" fill="none"/>\n'
        '    <path d="M60,150 Q110,166 160,150" fill="none" stroke="#FFFFFF" stroke-width="8"/>\n'
        '    <circle cx="110" cy="112" r="9" fill="#FFD23F"/>\n'), "Dress-up station: a party dress."),
    "sel_nails": ("#FFF4D9", "#F2D79B", g(
        '    <path d="M58,186 V110 Q58,94 72,94 Q86,94 86,110 V70 Q86,54 100,54 Q114,54 114,70 V64 '
        'Q114,48 128,48 Q142,48 142,64 V80 Q142,64 156,64 Q170,64 170,80 V150 Q170,186 134,186Z" fill="#FFD9C4"/>\n'
        '    <rect x="91" y="58" width="18" height="22" rx="8" fill="#FF4F8B" stroke-width="4"/>\n'
        '    <rect x="119" y="52" width="18" height="22" rx="8" fill="#9B7BFF" stroke-width="4"/>\n'
        '    <rect x="147" y="68" width="18" height="22" rx="8" fill="#3FB58E" stroke-width="4"/>\n'
        '    <rect x="63" y="98" width="18" height="22" rx="8" fill="#FFD23F" stroke-width="4"/>\n'),
        "Nail station: a hand with painted nails."),
    "sel_mendress": ("#E3F7EF", "#A9DEC9", g(
        '    <path d="M50,186 L62,80 L96,60 L110,84 L124,60 L158,80 L170,186Z" fill="#4A6FA5"/>\n'
        '    <path d="M96,60 L110,150 L124,60 L110,84Z" fill="#FFFFFF"/>\n'
        '    <path d="M92,70 L110,84 L92,98Z M128,70 L110,84 L128,98Z" fill="#FF4F8B"/>\n'
        '    <circle cx="110" cy="84" r="7" fill="#C2407E"/>\n'), "Men's dress-up station: a jacket with a bow tie."),
    "sel_photo": ("#FFEFE3", "#F2C9A9", g(
        '    <rect x="40" y="74" width="140" height="100" rx="18" fill="#7A8BA8"/>\n'
        '    <rect x="74" y="56" width="56" height="26" rx="8" fill="#7A8BA8"/>\n'
        '    <circle cx="110" cy="124" r="36" fill="#FFFFFF"/>\n'
        '    <circle cx="110" cy="124" r="20" fill="#4A6FA5"/>\n'
        '    <circle cx="156" cy="92" r="7" fill="#FFD23F"/>\n'), "Photo station: a camera."),
    "sel_album": ("#F3E8FF", "#D2B9F2", g(
        '    <rect x="44" y="52" width="132" height="124" rx="12" fill="#C2407E"/>\n'
        '    <rect x="62" y="68" width="96" height="74" rx="6" fill="#FFFFFF"/>\n'
        '    <path d="M68,136 L96,104 L116,124 L130,110 L152,136Z" fill="#6FD08C" stroke-width="4"/>\n'
        '    <circle cx="136" cy="88" r="9" fill="#FFD23F" stroke-width="4"/>\n'
        '    <path d="M62,160 H158" fill="none" stroke="#FFFFFF" stroke-width="6"/>\n'), "Album station: a book of photos."),
    "sel_newday": ("#FFF9D6", "#F2E08F", g(
        '    <path d="M40,150 A70,70 0 0 1 180,150Z" fill="#FFD23F"/>\n'
        '    <path d="M110,60 V36 M160,80 L176,64 M60,80 L44,64 M186,120 H204 M34,120 H16" fill="none" stroke="#FF9A3C" stroke-width="10"/>\n'
        '    <path d="M24,150 H196" fill="none"/>\n'
        '    <path d="M40,176 Q75,162 110,176 Q145,190 180,176" fill="none" stroke="#3FB58E" stroke-width="10"/>\n'),
        "A new day: the sun rising, to start the path again."),
}


def main():
    ART.mkdir(parents=True, exist_ok=True)
    for name, (fill, rim, drawing, note) in STATIONS.items():
        svg(name, 220, 220, round_card(fill, rim) + drawing, note)
    svg("sel_star", 110, 110, g(
        '    <path d="M55,8 L68,40 L102,42 L76,64 L85,98 L55,80 L25,98 L34,64 L8,42 L42,40Z" fill="#FFD23F"/>\n'
        '    <path d="M40,50 L52,62 L72,38" fill="none" stroke="#FFFFFF" stroke-width="8"/>\n'),
        "Played marker: a gold star with a tick.")
    svg("sel_lock", 100, 110, g(
        '    <path d="M28,52 V36 Q28,10 50,10 Q72,10 72,36 V52" fill="none" stroke-width="10"/>\n'
        '    <path d="M28,52 V36 Q28,10 50,10 Q72,10 72,36 V52" fill="none" stroke="#C9C3D1" stroke-width="4"/>\n'
        '    <rect x="14" y="50" width="72" height="54" rx="12" fill="#FFB84D"/>\n'
        '    <circle cx="50" cy="72" r="8" fill="' + INK + '" stroke-width="2"/>\n'
        '    <path d="M50,76 V90" fill="none" stroke-width="6"/>\n'), "A closed station or item: a padlock.")
    svg("sel_here", 110, 120, g(
        '    <path d="M30,8 H80 V56 H104 L55,112 L6,56 H30Z" fill="#FF4F8B"/>\n'
        '    <path d="M42,20 V50" fill="none" stroke="#FFFFFF" stroke-width="8" opacity="0.6"/>\n'),
        "You are here: a bouncing arrow over the next station.")
    svg("sel_stone", 70, 50, '  <ellipse cx="35" cy="28" rx="30" ry="18" fill="#E7B4CB" stroke="' + INK +
        '" stroke-width="4"/>\n  <ellipse cx="30" cy="22" rx="14" ry="6" fill="#FFFFFF" opacity="0.5"/>\n',
        "A stepping stone of the path between stations.")
    svg("style_slot", 180, 180, '  <rect x="8" y="14" width="164" height="160" rx="34" fill="#F2B6CB" stroke="' + INK +
        '" stroke-width="6"/>\n  <rect x="8" y="6" width="164" height="160" rx="34" fill="#FFFFFF" stroke="' + INK +
        '" stroke-width="6"/>\n', "Item slot, not chosen.")
    svg("style_slot_sel", 180, 180, '  <rect x="8" y="14" width="164" height="160" rx="34" fill="#C2407E" stroke="' + INK +
        '" stroke-width="6"/>\n  <rect x="8" y="6" width="164" height="160" rx="34" fill="#FFE066" stroke="' + INK +
        '" stroke-width="6"/>\n  <rect x="22" y="18" width="136" height="136" rx="26" fill="none" stroke="#FFFFFF" '
        'stroke-width="8" opacity="0.8"/>\n', "Item slot, chosen: golden.")
    svg("style_cat", 190, 190, round_card("#FFE3EC", "#D94C86", r=86, cx=95, cy=90), "Category button, closed.")
    svg("style_cat_sel", 190, 190, round_card("#FFE066", "#E0A000", r=86, cx=95, cy=90), "Category button, open.")
    svg("style_marker", 90, 100, g(
        '    <path d="M25,6 H65 V46 H86 L45,94 L4,46 H25Z" fill="#6FD08C"/>\n'), "Hand-out marker: the next category.")
    svg("style_tray", 1080, 250, '  <rect x="0" y="10" width="1080" height="240" fill="#F2B6CB"/>\n'
        '  <rect x="0" y="0" width="1080" height="236" fill="#FFF1F6" stroke="' + INK + '" stroke-width="6"/>\n'
        '  <path d="M0,8 H1080" stroke="#FFFFFF" stroke-width="6" opacity="0.7"/>\n', "The item tray behind the item lists.")
    svg("style_bar", 1080, 250, '  <rect x="0" y="0" width="1080" height="250" fill="#D94C86"/>\n'
        '  <rect x="0" y="0" width="1080" height="240" fill="#FF8FB8" stroke="' + INK + '" stroke-width="6"/>\n'
        '  <g fill="#FFFFFF" opacity="0.35"><circle cx="60" cy="200" r="14"/><circle cx="1020" cy="40" r="18"/>'
        '<circle cx="540" cy="220" r="10"/></g>\n', "The category bar's band.")
    svg("style_undo", 150, 150, round_card("#FFE066", "#E0A000", r=66, cx=75, cy=70) + g(
        '    <path d="M52,56 H90 Q116,56 116,82 Q116,108 90,108 H60" fill="none" stroke-width="12"/>\n'
        '    <path d="M52,56 H90 Q116,56 116,82 Q116,108 90,108 H60" fill="none" stroke="#FFFFFF" stroke-width="4"/>\n'
        '    <path d="M64,34 L36,56 L64,78Z" fill="#FFFFFF"/>\n'), "Undo: a curved arrow going back.")
    svg("style_surprise", 150, 150, round_card("#C9B8FF", "#7B5FD9", r=66, cx=75, cy=70) + g(
        '    <rect x="38" y="36" width="74" height="74" rx="16" fill="#FFFFFF"/>\n'
        '    <circle cx="58" cy="56" r="8" fill="#FF4F8B" stroke-width="3"/>\n'
        '    <circle cx="92" cy="90" r="8" fill="#FF4F8B" stroke-width="3"/>\n'
        '    <circle cx="75" cy="73" r="8" fill="#FF4F8B" stroke-width="3"/>\n'
        '    <path d="M118,22 L122,34 L134,38 L122,42 L118,54 L114,42 L102,38 L114,34Z" fill="#FFD23F" stroke-width="3"/>\n'),
        "Surprise me: a die with a sparkle.")
    svg("style_done", 200, 200, round_card("#8FE3C8", "#3FB58E", r=88, cx=100, cy=94) + g(
        '    <path d="M52,98 L86,132 L150,62" fill="none" stroke-width="26"/>\n'
        '    <path d="M52,98 L86,132 L150,62" fill="none" stroke="#FFFFFF" stroke-width="14"/>\n'),
        "Done: a big tick.")
    svg("style_none", 150, 150, '  <circle cx="75" cy="75" r="56" fill="#FFFFFF" stroke="#C9C3D1" stroke-width="10"/>\n'
        '  <path d="M36,114 L114,36" stroke="#FF4F8B" stroke-width="12" stroke-linecap="round"/>\n',
        "No item: a crossed circle.")
    svg("style_lock", 90, 100, g(
        '    <path d="M24,46 V32 Q24,8 45,8 Q66,8 66,32 V46" fill="none" stroke-width="9"/>\n'
        '    <rect x="10" y="44" width="70" height="50" rx="12" fill="#FFB84D"/>\n'
        '    <circle cx="45" cy="66" r="7" fill="' + INK + '" stroke-width="2"/>\n'), "A locked item: a padlock.")
    svg("style_video", 90, 70, g(
        '    <rect x="6" y="8" width="78" height="54" rx="14" fill="#FF4F8B"/>\n'
        '    <path d="M36,22 L60,35 L36,48Z" fill="#FFFFFF"/>\n'), "Unlocked by a video: a play sign.")
    svg("style_frame", 900, 1200, '  <rect x="10" y="22" width="880" height="1170" rx="60" fill="#F2B6CB" stroke="' + INK +
        '" stroke-width="8"/>\n  <rect x="10" y="10" width="880" height="1170" rx="60" fill="#FFF7FB" stroke="' + INK +
        '" stroke-width="8"/>\n  <rect x="40" y="40" width="820" height="1110" rx="40" fill="none" stroke="#FFB3CC" '
        'stroke-width="10" stroke-dasharray="30 22"/>\n', "The frame of a finished look.")
    print("wrote the interface pictures into", ART.relative_to(ROOT))


if __name__ == "__main__":
    main()
