#!/usr/bin/env python3
"""Writes the shelf's control glyphs (control-<symbol>.svg) into the artwork bundle.

One family: a 24 x 24 grid, 2-unit strokes with round caps and joins, solid black (the program
draws them as templates in its tint colour). Run it again after changing a glyph and commit the
files it writes.
"""
import os
import sys

STROKE = 'fill="none" stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'
FILL = 'fill="#000"'


def s(d):
    return f'<path d="{d}" {STROKE}/>'


def f(d, rule="nonzero"):
    return f'<path d="{d}" {FILL} fill-rule="{rule}"/>'


def circle(cx, cy, r, filled=False):
    style = FILL if filled else STROKE
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {style}/>'


def rect(x, y, w, h, r, filled=False, extra=""):
    style = FILL if filled else STROKE
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" {style} {extra}/>'


def circle_d(cx, cy, r):
    return f"M{cx - r} {cy}a{r} {r} 0 1 0 {2 * r} 0a{r} {r} 0 1 0 {-2 * r} 0z"


def thick_polyline(points, width):
    """The outline of a polyline of `width` with mitred joins and flat ends, as path data, so a
    stroke can be cut out of a filled shape (the SVG renderer here has no masks)."""
    import math

    half = width / 2

    def normal(a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        return (-dy / length * half, dx / length * half)

    def side(pts, sign):
        out = []
        for i, p in enumerate(pts):
            if i == 0:
                n = normal(pts[0], pts[1])
            elif i == len(pts) - 1:
                n = normal(pts[-2], pts[-1])
            else:
                n1, n2 = normal(pts[i - 1], p), normal(p, pts[i + 1])
                mx, my = n1[0] + n2[0], n1[1] + n2[1]
                scale = (half * half) / (mx * n1[0] + my * n1[1]) if (mx or my) else 1
                n = (mx * scale, my * scale)
            out.append((p[0] + sign * n[0], p[1] + sign * n[1]))
        return out

    left, right = side(points, 1), side(points, -1)
    ring = left + list(reversed(right))
    return "M" + "L".join(f"{x:.2f} {y:.2f}" for x, y in ring) + "z"


def sampled_curve(p0, c1, c2, p1, steps=10):
    pts = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        pts.append(tuple(u**3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t**3 * d for a, b, c, d in zip(p0, c1, c2, p1)))
    return pts


# A filled disc with shapes cut out of it (even-odd filling; the cut-outs must not overlap).
def cut_disc(*holes):
    return f'<path d="{circle_d(12, 12, 10)}{"".join(holes)}" fill="#000" fill-rule="evenodd"/>'


def rounded_bar(x, y, w, h):
    r = min(w, h) / 2
    return f"M{x + r} {y}h{w - 2 * r}a{r} {r} 0 0 1 {r} {r}v{h - 2 * r}a{r} {r} 0 0 1 {-r} {r}h{-(w - 2 * r)}a{r} {r} 0 0 1 {-r} {-r}v{-(h - 2 * r)}a{r} {r} 0 0 1 {r} {-r}z"


PIN_HEAD = "M9 3h6l-1 6 3 3.5H7L10 9z"
PIN = s(PIN_HEAD) + s("M12 12.5V21")

HAND = ("M8 12V6a1.5 1.5 0 0 1 3 0v5l.1-7a1.5 1.5 0 0 1 3 0v7l.1-5.5a1.5 1.5 0 0 1 3 0V14"
        "l.6-2.2a1.5 1.5 0 0 1 2.9.8L19 17.5a6 6 0 0 1-6 4.5h-1a6 6 0 0 1-5.3-3.2L4.4 14"
        "a1.5 1.5 0 0 1 2.6-1.5z")

DOC = "M6 3h8l4 4v13a1 1 0 0 1-1 1H6a1 1 0 0 1-1-1V4a1 1 0 0 1 1-1zM14 3v4h4"

glyphs = {
    "xmark": s("M6 6l12 12M18 6L6 18"),
    "pin": PIN,
    "pin.fill": f(PIN_HEAD) + s(PIN_HEAD) + s("M12 12.5V21"),
    "doc": s(DOC),
    "doc.on.doc": s("M9 7h7l3 3v10a1 1 0 0 1-1 1H9a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1z")
    + s("M5 16V4a1 1 0 0 1 1-1h8"),
    "checkmark": s("M5 12.5l4.5 4.5L19 7"),
    "checkmark.circle": circle(12, 12, 9.5) + s("M7.5 12.3l3 3 6-6.3"),
    "checkmark.circle.fill": cut_disc(thick_polyline([(7.3, 12.2), (10.5, 15.4), (16.7, 9)], 2.2)),
    "photo": rect(3, 5, 18, 14, 2) + s("M3.5 17l5-5 4 4 3-3 5 5") + circle(15.5, 9, 1.5, True),
    "link": s("M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1")
    + s("M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"),
    "text.alignleft": s("M4 6h16M4 10h10M4 14h16M4 18h10"),
    "trash": s("M4 6.5h16M9.5 6.5V4h5v2.5M6.5 6.5l1 13.5h9l1-13.5M10.5 10.5v6M13.5 10.5v6"),
    "arrow.uturn.backward": s("M9 5L4.5 9.5 9 14") + s("M5 9.5h9.5a5 5 0 0 1 0 10H11"),
    "basket.fill": f("M2.5 9.5h19l-2.2 10a1.5 1.5 0 0 1-1.5 1.2H6.2a1.5 1.5 0 0 1-1.5-1.2z")
    + s("M7 9.5l4-6M17 9.5l-4-6"),
    "tray.fill": f("M3 13h5l1.5 2.5h5L16 13h5v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z")
    + s("M3 13l2.5-8h13L21 13"),
    "exclamationmark.circle.fill": cut_disc(rounded_bar(10.9, 5.8, 2.2, 8.4), circle_d(12, 17.2, 1.35)),
    "exclamationmark.triangle.fill": '<path d="M10.3 3.5a2 2 0 0 1 3.4 0l8.3 14.5a2 2 0 0 1-1.7 3H3.7a2 2 0 0 1-1.7-3z'
    + rounded_bar(10.9, 8.3, 2.2, 6.6) + circle_d(12, 17.6, 1.25) + '" fill="#000" fill-rule="evenodd"/>',
    "questionmark.circle.fill": cut_disc(
        thick_polyline(sampled_curve((8.9, 9.4), (8.9, 5.6), (15.3, 5.6), (15.2, 9.2))
                       + sampled_curve((15.2, 9.2), (15.1, 11.3), (12, 11.4), (12, 13.4))[1:] + [(12, 14.3)], 2.2),
        circle_d(12, 17.4, 1.35)),
    "hand.draw.fill": f(HAND, "nonzero").replace("/>", ' transform="translate(2.5 0) scale(0.92)"/>')
    + s("M4.5 7.5c-1.6 2.6-1.6 5.4 0 8").replace('stroke-width="2"', 'stroke-width="1.7"'),
    "hand.raised.fill": f(HAND),
    "hand.raised.circle": circle(12, 12, 10) + f(HAND).replace("/>", ' transform="translate(4.4 4.2) scale(0.64)"/>'),
    "cursorarrow": '<path d="M6 3l12.5 11.5-5.6.6 3.3 6.1-2.7 1.4-3.2-6.2L6 20.5z" fill="#000" stroke="#000" '
    'stroke-width="1.2" stroke-linejoin="round"/>',
    "arrow.right": s("M4 12h15M13 6l6 6-6 6"),
    "arrow.down.circle": circle(12, 12, 9.5) + s("M12 7v9.5M8 12.8l4 4 4-4"),
    "arrow.clockwise.circle": circle(12, 12, 9.5) + s("M16.2 10a4.5 4.5 0 1 0 .3 3.5") + s("M16.6 6.8v3.4h-3.4"),
    "chevron.right": s("M9 5l7 7-7 7"),
    "chevron.left": s("M15 5l-7 7 7 7"),
    "app.dashed": rect(3.5, 3.5, 17, 17, 5, extra='stroke-dasharray="3.2 2.6"'),
    "wifi": s("M2.5 9a14 14 0 0 1 19 0M5.5 12.3a9.5 9.5 0 0 1 13 0M8.6 15.5a5 5 0 0 1 6.8 0") + circle(12, 19, 1.6, True),
    "gearshape.fill": '<circle cx="12" cy="12" r="5.3" fill="none" stroke="#000" stroke-width="3.4"/>'
    + "".join(f'<rect x="10.3" y="1.8" width="3.4" height="5.2" rx="1" fill="#000" transform="rotate({a} 12 12)"/>' for a in range(0, 360, 45)),
    "accessibility": circle(12, 12, 10) + circle(12, 7, 1.5, True) + s("M7 10l5 1 5-1M12 11v3.5l-2.5 4.5M12 14.5l2.5 4.5"),
    "bell.badge.fill": f("M11 3.6a6 6 0 0 0-5 5.9v4L4 17h14.5l-2-3.5v-2") + f("M9.5 18.5h5a2.5 2.5 0 0 1-5 0z")
    + circle(18, 6, 3.6, True),
    "location.fill": f("M20.5 3.5L3.5 10.5l7.2 2.8 2.8 7.2z", "nonzero") + s("M20.5 3.5L3.5 10.5l7.2 2.8 2.8 7.2z").replace('stroke-width="2"', 'stroke-width="1.5"'),
    "person.crop.circle.fill": cut_disc(circle_d(12, 9.3, 3.5), "M5.6 18.6a7.6 7.4 0 0 1 12.8 0a8.6 8.6 0 0 1-12.8 0z"),
    "keyboard.fill": '<path d="M4.5 5h15a2.5 2.5 0 0 1 2.5 2.5v9.5a2.5 2.5 0 0 1-2.5 2.5h-15A2.5 2.5 0 0 1 2 17V7.5A2.5 2.5 0 0 1 4.5 5z'
    + "".join(f"M{x} {y}h2v2h-2z" for y in (8, 11.5) for x in (5, 8.5, 12, 15.5)) + "M7 15h10v2H7z" + '" fill="#000" fill-rule="evenodd"/>',
    "record.circle": circle(12, 12, 9.5) + circle(12, 12, 5, True),
    "square.grid.2x2": rect(3.5, 3.5, 7, 7, 1.5) + rect(13.5, 3.5, 7, 7, 1.5) + rect(3.5, 13.5, 7, 7, 1.5) + rect(13.5, 13.5, 7, 7, 1.5),
    "list.bullet": s("M9 6h11M9 12h11M9 18h11") + circle(4.5, 6, 1.4, True) + circle(4.5, 12, 1.4, True) + circle(4.5, 18, 1.4, True),
    "rectangle.split.3x1": rect(2.5, 5, 19, 14, 2) + s("M8.8 5v14M15.2 5v14"),
    "square.and.arrow.up": s("M8 10H6.5a1 1 0 0 0-1 1v9a1 1 0 0 0 1 1h11a1 1 0 0 0 1-1v-9a1 1 0 0 0-1-1H16") + s("M12 15V3M8 6.5L12 3l4 3.5"),
    "ellipsis": circle(5, 12, 1.8, True) + circle(12, 12, 1.8, True) + circle(19, 12, 1.8, True),
    "magnifyingglass": circle(10.5, 10.5, 6.5) + s("M15.5 15.5L20.5 20.5"),
    "clock": circle(12, 12, 9.5) + s("M12 7v5.3l3.5 2"),
    "desktopcomputer": rect(2.5, 4, 19, 12.5, 2) + s("M12 16.5V20M8 20.5h8"),
}


def write(folder):
    for name, body in glyphs.items():
        svg = (
            '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            + body
            + "</svg>\n"
        )
        with open(os.path.join(folder, f"control-{name}.svg"), "w") as out:
            out.write(svg)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../app/resources/Trovane_Trovane.bundle")
    write(target)
    print(f"{len(glyphs)} glyphs written to {os.path.normpath(target)}")
