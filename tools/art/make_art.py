#!/usr/bin/env python3
"""Draws the game's pictures as SVG files under res/.

Run it from anywhere: python3 tools/art/make_art.py [--out DIR]. The build turns every
res/<path>.svg into <build>/res/<path>.png. Only files whose content changes are rewritten,
so an unchanged picture is not rasterised again.

The SVG rasteriser used by the build (nanosvg, inside SDL2_image) draws paths, basic shapes,
group transforms, opacity and linear/radial gradients, but no text, clip paths, patterns,
filters or <use>. Everything here keeps to that: letters and digits are drawn with a small
stroke font defined below, suits are filled paths, and patterns are clipped by hand.
"""

import argparse
import importlib
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Palette shared by all pictures.
GOLD = '#d9b44a'
GOLD_LIGHT = '#f3d77a'
GOLD_DARK = '#9c7a22'
TEAL_DARK = '#0f2429'
TEAL = '#17424a'
TEAL_LINE = '#2f6d73'
FELT = '#1a7d5c'
FELT_DARK = '#0b4634'
INK = '#1b1b1f'
RED = '#cf1f2e'
WHITE = '#ffffff'


# --------------------------------------------------------------------------------------------
# Numbers, affine maps and paths
# --------------------------------------------------------------------------------------------

def num(v):
    """Formats a coordinate compactly."""
    s = f'{v:.2f}'.rstrip('0').rstrip('.')
    return '0' if s in ('-0', '') else s


class Affine:
    """x' = a*x + c*y + e, y' = b*x + d*y + f (the SVG matrix order)."""

    def __init__(self, a=1.0, b=0.0, c=0.0, d=1.0, e=0.0, f=0.0):
        self.m = (a, b, c, d, e, f)

    def __call__(self, x, y):
        a, b, c, d, e, f = self.m
        return (a * x + c * y + e, b * x + d * y + f)

    def then(self, other):
        """The map that applies self first and other second."""
        a1, b1, c1, d1, e1, f1 = self.m
        a2, b2, c2, d2, e2, f2 = other.m
        return Affine(a2 * a1 + c2 * b1, b2 * a1 + d2 * b1,
                      a2 * c1 + c2 * d1, b2 * c1 + d2 * d1,
                      a2 * e1 + c2 * f1 + e2, b2 * e1 + d2 * f1 + f2)

    def scale_factor(self):
        a, b, c, d, _, _ = self.m
        return math.sqrt(abs(a * d - b * c))


def translate(x, y):
    return Affine(e=x, f=y)


def scale(sx, sy=None):
    return Affine(a=sx, d=sx if sy is None else sy)


def rotate(deg, cx=0.0, cy=0.0):
    r = math.radians(deg)
    co, si = math.cos(r), math.sin(r)
    return translate(-cx, -cy).then(Affine(co, si, -si, co)).then(translate(cx, cy))


def parse_path(d):
    """Parses a path made of absolute M, L, C and Z commands into a list of segments.

    A segment is ('M', p), ('L', p), ('C', p1, p2, p) or ('Z',) with p an (x, y) pair.
    """
    tokens = re.findall(r'[MLCZ]|-?\d+(?:\.\d+)?', d)
    out = []
    i = 0
    cmd = None
    while i < len(tokens):
        t = tokens[i]
        if t in ('M', 'L', 'C', 'Z'):
            cmd = t
            i += 1
            if t == 'Z':
                out.append(('Z',))
                continue
        n = {'M': 1, 'L': 1, 'C': 3}[cmd]
        pts = []
        for _ in range(n):
            pts.append((float(tokens[i]), float(tokens[i + 1])))
            i += 2
        out.append((cmd, *pts))
        if cmd == 'M':
            cmd = 'L'
    return out


def ellipse_path(cx, cy, rx, ry):
    """An ellipse as four cubic segments, clockwise on screen, starting at the top."""
    k = 0.5522847498
    return [
        ('M', (cx, cy - ry)),
        ('C', (cx + k * rx, cy - ry), (cx + rx, cy - k * ry), (cx + rx, cy)),
        ('C', (cx + rx, cy + k * ry), (cx + k * rx, cy + ry), (cx, cy + ry)),
        ('C', (cx - k * rx, cy + ry), (cx - rx, cy + k * ry), (cx - rx, cy)),
        ('C', (cx - rx, cy - k * ry), (cx - k * rx, cy - ry), (cx, cy - ry)),
        ('Z',),
    ]


def transform_path(segs, m):
    return [(s[0], *[m(*p) for p in s[1:]]) for s in segs]


def path_d(segs):
    parts = []
    for s in segs:
        if s[0] == 'Z':
            parts.append('Z')
        else:
            parts.append(s[0] + ' '.join(f'{num(x)},{num(y)}' for x, y in s[1:]))
    return ' '.join(parts)


def attrs(**kw):
    """Turns keyword arguments into SVG attributes; '_' in names becomes '-'."""
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        if isinstance(v, float):
            v = num(v)
        out.append(f'{k.rstrip("_").replace("_", "-")}="{v}"')
    return ' '.join(out)


def el(tag, **kw):
    return f'<{tag} {attrs(**kw)}/>'


def rounded_rect_path(x, y, w, h, r):
    """A rounded rectangle as a path (for combining with other subpaths)."""
    k = 0.5522847498 * r
    return [
        ('M', (x + r, y)), ('L', (x + w - r, y)),
        ('C', (x + w - r + k, y), (x + w, y + r - k), (x + w, y + r)),
        ('L', (x + w, y + h - r)),
        ('C', (x + w, y + h - r + k), (x + w - r + k, y + h), (x + w - r, y + h)),
        ('L', (x + r, y + h)),
        ('C', (x + r - k, y + h), (x, y + h - r + k), (x, y + h - r)),
        ('L', (x, y + r)),
        ('C', (x, y + r - k), (x + r - k, y), (x + r, y)),
        ('Z',),
    ]


def reverse_path(segs):
    """Reverses the direction of a single closed subpath."""
    cur = None
    items = []
    for s in segs:
        if s[0] == 'M':
            cur = s[1]
        elif s[0] == 'L':
            items.append(('L', cur, s[1]))
            cur = s[1]
        elif s[0] == 'C':
            items.append(('C', cur, s[1], s[2], s[3]))
            cur = s[3]
    out = [('M', cur)]
    for it in reversed(items):
        if it[0] == 'L':
            out.append(('L', it[1]))
        else:
            out.append(('C', it[3], it[2], it[1]))
    out.append(('Z',))
    return out


def linear_gradient(gid, stops, x1=0, y1=0, x2=0, y2=1, units=None):
    s = ''.join(f'<stop offset="{num(o)}" stop-color="{c}"'
                + (f' stop-opacity="{num(a)}"' if a is not None else '') + '/>'
                for o, c, a in [(t + (None,))[:3] for t in stops])
    u = f' gradientUnits="{units}"' if units else ''
    if not units:
        # Fractions of the bounding box are written as percentages: nanosvg reads a plain
        # number there as an offset in user units.
        x1, y1, x2, y2 = (f'{num(v * 100)}%' for v in (x1, y1, x2, y2))
    else:
        x1, y1, x2, y2 = (num(v) for v in (x1, y1, x2, y2))
    return (f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" '
            f'y2="{y2}"{u}>{s}</linearGradient>')


def radial_gradient(gid, stops, cx, cy, r, units='userSpaceOnUse'):
    s = ''.join(f'<stop offset="{num(o)}" stop-color="{c}"'
                + (f' stop-opacity="{num(a)}"' if a is not None else '') + '/>'
                for o, c, a in [(t + (None,))[:3] for t in stops])
    return (f'<radialGradient id="{gid}" cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" '
            f'gradientUnits="{units}">{s}</radialGradient>')


def svg(w, h, body, defs=()):
    d = f'<defs>{"".join(defs)}</defs>\n' if defs else ''
    inner = '\n'.join(body) if isinstance(body, (list, tuple)) else body
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(w)}" height="{num(h)}" '
            f'viewBox="0 0 {num(w)} {num(h)}">\n{d}{inner}\n</svg>\n')


def shade(color, f):
    """Scales a #rrggbb colour towards black (f < 1) or white (f > 1)."""
    r, g, b = (int(color[i:i + 2], 16) for i in (1, 3, 5))
    if f <= 1:
        r, g, b = (round(c * f) for c in (r, g, b))
    else:
        t = f - 1
        r, g, b = (round(c + (255 - c) * t) for c in (r, g, b))
    return '#%02x%02x%02x' % tuple(max(0, min(255, c)) for c in (r, g, b))


# --------------------------------------------------------------------------------------------
# Stroke font: glyph centre lines in a box 100 units high (y down), drawn with round strokes
# --------------------------------------------------------------------------------------------

def _mirror(segs, w, h=100):
    return transform_path(segs, Affine(-1, 0, 0, -1, w, h))


_SIX = parse_path('M52,7 C46,2 39,0 32,0 C14,0 4,20 4,56 C4,86 15,100 31,100 '
                  'C47,100 58,88 58,71 C58,54 47,43 31,43 C18,43 8,51 4,62')

GLYPHS = {
    # name: (advance width, segments)
    'A': (64, parse_path('M0,100 L32,0 L64,100 M11.5,64 L52.5,64')),
    '2': (60, parse_path('M4,24 C6,9 17,0 30,0 C45,0 56,10 56,26 C56,46 38,58 4,100 L58,100')),
    '3': (60, parse_path('M4,12 C10,4 19,0 30,0 C45,0 54,10 54,24 C54,38 44,46 26,46 '
                         'C46,46 58,56 58,72 C58,89 46,100 30,100 C18,100 8,95 2,86')),
    '4': (60, parse_path('M44,100 L44,0 L2,68 L60,68')),
    '5': (60, parse_path('M54,0 L12,0 L7,44 C14,39 22,37 31,37 C47,37 58,49 58,68 '
                         'C58,87 46,100 29,100 C17,100 8,95 2,86')),
    '6': (60, _SIX),
    '7': (60, parse_path('M2,0 L58,0 L22,100')),
    '8': (60, ellipse_path(30, 23, 22, 23) + ellipse_path(30, 73, 27, 27)),
    '9': (60, _mirror(_SIX, 62)),
    '1': (22, parse_path('M0,16 L20,0 L20,100')),
    '0': (44, ellipse_path(22, 50, 22, 50)),
    'J': (54, parse_path('M16,0 L54,0 M44,0 L44,70 C44,90 33,100 22,100 C10,100 3,92 1,80')),
    'Q': (64, ellipse_path(32, 50, 31, 50) + parse_path('M36,68 L64,100')),
    'K': (58, parse_path('M4,0 L4,100 M56,0 L4,64 M22,42 L58,100')),
    'D': (58, parse_path('M4,0 L4,100 L24,100 C46,100 58,80 58,50 C58,20 46,0 24,0 Z')),
    'R': (56, parse_path('M4,100 L4,0 L30,0 C46,0 54,10 54,25 C54,40 46,50 30,50 L4,50 '
                         'M28,50 L56,100')),
    'O': (64, ellipse_path(32, 50, 32, 50)),
    'V': (64, parse_path('M0,0 L32,100 L64,0')),
}


def text_width(text, height, stroke, gap=None, glyphs=None):
    """Width of the centre lines of `text` drawn `height` pixels tall (strokes excluded)."""
    glyphs = GLYPHS if glyphs is None else glyphs
    s = (height - stroke) / 100.0
    gap = stroke * 0.9 if gap is None else gap
    w = sum(glyphs[ch][0] for ch in text) * s
    return w + gap * (len(text) - 1)


def text_path(text, x, y, height, stroke, gap=None, m=None, glyphs=None):
    """Segments of `text` whose ink box (strokes included) has its top left at (x, y); `glyphs`
    is another stroke font of the same form as GLYPHS."""
    glyphs = GLYPHS if glyphs is None else glyphs
    s = (height - stroke) / 100.0
    gap = stroke * 0.9 if gap is None else gap
    segs = []
    cx = x + stroke / 2
    for ch in text:
        w, g = glyphs[ch]
        place = scale(s).then(translate(cx, y + stroke / 2))
        if m is not None:
            place = place.then(m)
        segs += transform_path(g, place)
        cx += w * s + gap
    return segs


def ink_width(text, height, stroke, gap=None):
    return text_width(text, height, stroke, gap) + stroke


def text_el(text, x, y, height, stroke, color, gap=None, m=None, opacity=None, glyphs=None):
    d = path_d(text_path(text, x, y, height, stroke, gap, m, glyphs))
    sw = stroke * (m.scale_factor() if m is not None else 1)
    return el('path', d=d, fill='none', stroke=color, stroke_width=float(sw),
              stroke_linecap='round', stroke_linejoin='round', opacity=opacity)


def text_centered(text, cx, y, height, stroke, color, gap=None, m=None, opacity=None):
    w = ink_width(text, height, stroke, gap)
    return text_el(text, cx - w / 2, y, height, stroke, color, gap, m, opacity)


# --------------------------------------------------------------------------------------------
# Suits: filled shapes in a 100 x 100 box
# --------------------------------------------------------------------------------------------

SUIT_SHAPES = {
    'heart': [parse_path('M50,94 C34,78 3,58 3,31 C3,14 15,4 28,4 C39,4 46,11 50,21 '
                         'C54,11 61,4 72,4 C85,4 97,14 97,31 C97,58 66,78 50,94 Z')],
    'diamond': [parse_path('M50,1 C60,20 74,36 90,50 C74,64 60,80 50,99 '
                           'C40,80 26,64 10,50 C26,36 40,20 50,1 Z')],
    'spade': [parse_path('M50,2 C60,20 95,38 95,62 C95,78 84,87 71,87 C62,87 56,83 53,78 '
                         'C54,88 59,94 67,98 L33,98 C41,94 46,88 47,78 '
                         'C44,83 38,87 29,87 C16,87 5,78 5,62 C5,38 40,20 50,2 Z')],
    'club': [ellipse_path(50, 27, 22, 22), ellipse_path(27, 60, 22, 22),
             ellipse_path(73, 60, 22, 22), ellipse_path(50, 52, 12, 12),
             parse_path('M46.5,58 C46,78 42,90 32,98 L68,98 C58,90 54,78 53.5,58 Z')],
}


def signed_area(segs):
    """Twice the signed area of a subpath's control polygon (positive: clockwise on screen)."""
    pts = [p for s in segs for p in s[1:]]
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]))


def clockwise(segs):
    return segs if signed_area(segs) >= 0 else reverse_path(segs)


def suit_els(shape, x, y, size, color, m=None, opacity=None):
    """Elements of suit `shape` drawn in the square (x, y, size, size)."""
    place = scale(size / 100.0).then(translate(x, y))
    if m is not None:
        place = place.then(m)
    # All subpaths turn the same way, so that overlapping parts add up under the nonzero rule.
    d = ' '.join(path_d(transform_path(clockwise(p), place)) for p in SUIT_SHAPES[shape])
    return [el('path', d=d, fill=color, opacity=opacity)]


# --------------------------------------------------------------------------------------------
# Output
# --------------------------------------------------------------------------------------------

class Writer:
    def __init__(self, res_dir):
        self.res = res_dir
        self.written = 0
        self.total = 0
        self.names = []

    def put(self, rel, text):
        # One picture, one drawer: a second module drawing the same file would silently win.
        if rel in self.names:
            raise SystemExit(f'make_art: {rel} is drawn twice')
        path = os.path.join(self.res, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.total += 1
        self.names.append(rel)
        try:
            with open(path, encoding='utf-8') as f:
                if f.read() == text:
                    return
        except FileNotFoundError:
            pass
        with open(path, 'w', encoding='utf-8', newline='\n') as f:
            f.write(text)
        self.written += 1


# --------------------------------------------------------------------------------------------
# Cards
# --------------------------------------------------------------------------------------------

CARD_W, CARD_H, CARD_R = 120, 168, 10

# File letter -> suit shape.
SUITS = [('r', 'heart'), ('h', 'spade'), ('m', 'club'), ('f', 'diamond')]
RANKS = ['A', '2', '3', '4', '5', '6', '7', '8', '9', '10', 'J', 'Q', 'K']

STYLE_COLORS = {
    # style: suit -> colour
    0: {'heart': RED, 'diamond': RED, 'spade': INK, 'club': INK},
    1: {'heart': '#d0202a', 'diamond': '#1d5fc8', 'spade': '#18181c', 'club': '#1c8a3c'},
    2: {'heart': '#ff5a64', 'diamond': '#ff5a64', 'spade': '#ffffff', 'club': '#ffffff'},
}


def rank_gap(rank, stroke):
    # "10" is set tighter so that it stays about as wide as the other ranks.
    return stroke * 1.45 if rank == '10' else stroke * 0.9


def index_els(rank, shape, color, x, y, rank_h, stroke, suit_size, m=None):
    """A corner index: the rank with the suit under it, centred on each other."""
    gap = rank_gap(rank, stroke)
    rw = ink_width(rank, rank_h, stroke, gap)
    out = [text_el(rank, x, y, rank_h, stroke, color, gap, m)]
    col = max(rw, suit_size)
    sx = x + (col - suit_size) / 2 if rank != '10' else x + (min(rw, col) - suit_size) / 2
    out += suit_els(shape, sx, y + rank_h + rank_h * 0.16, suit_size, color, m)
    return out


def court_mark(rank, fill, line, cx, cy, size):
    """A small crown over the big suit of a court card: three points for a king, five for a
    queen and a plain band with one point for a jack."""
    w, h = size, size * 0.62
    x0, y0 = cx - w / 2, cy - h / 2
    tips = {'K': [0, 0.5, 1], 'Q': [0, 0.25, 0.5, 0.75, 1], 'J': [0.5]}[rank]
    band = h * 0.3
    top = y0 + h * 0.18
    pts = [(x0, y0 + h)]
    if rank == 'J':
        pts += [(x0, y0 + h - band), (cx - w * 0.18, y0 + h - band), (cx, top),
                (cx + w * 0.18, y0 + h - band), (x0 + w, y0 + h - band)]
    else:
        n = len(tips) - 1
        for i, t in enumerate(tips):
            pts.append((x0 + w * t, top))
            if i < n:
                depth = 0.62 if rank == 'K' else 0.5
                pts.append((x0 + w * (t + 0.5 / n), top + (h - band - h * 0.18) * depth + h * 0.05))
    pts.append((x0 + w, y0 + h))
    d = 'M' + ' L'.join(f'{num(x)},{num(y)}' for x, y in pts) + ' Z'
    out = [el('path', d=d, fill=fill, stroke=line, stroke_width=1.5, stroke_linejoin='round')]
    r = size * 0.075
    for t in tips:
        out.append(el('circle', cx=float(x0 + w * t), cy=float(top - r * 0.6), r=float(r), fill=fill,
                      stroke=line, stroke_width=1.2))
    out.append(el('line', x1=float(x0 + 1.5), y1=float(y0 + h - band * 0.5),
                  x2=float(x0 + w - 1.5), y2=float(y0 + h - band * 0.5),
                  stroke=line, stroke_width=1.2, opacity=0.7))
    return out


def card_default(rank, shape):
    color = STYLE_COLORS[0][shape]
    body = [el('rect', x=0.75, y=0.75, width=CARD_W - 1.5, height=CARD_H - 1.5, rx=CARD_R,
               fill=WHITE, stroke='#a9b1b4', stroke_width=1.5)]
    body += index_els(rank, shape, color, 9, 9, 42, 8, 26)
    big = 64
    if rank in ('J', 'Q', 'K'):
        body += suit_els(shape, CARD_W - 12 - 56, CARD_H - 10 - 56, 56, color)
        body += court_mark(rank, GOLD, GOLD_DARK, CARD_W - 12 - 28, 88, 40)
    else:
        body += suit_els(shape, CARD_W - 10 - big, CARD_H - 10 - big, big, color)
    return svg(CARD_W, CARD_H, body)


def card_four_colour(rank, shape):
    color = STYLE_COLORS[1][shape]
    body = [el('rect', x=0.75, y=0.75, width=CARD_W - 1.5, height=CARD_H - 1.5, rx=CARD_R,
               fill='#fbf4e2', stroke='#b9a57a', stroke_width=1.5),
            el('rect', x=5, y=5, width=CARD_W - 10, height=CARD_H - 10, rx=7, fill='none',
               stroke=color, stroke_width=1.5, opacity=0.45)]
    body += index_els(rank, shape, color, 11, 11, 40, 8, 24)
    # The same index, smaller and upside down, in the bottom right corner.
    flip = rotate(180, CARD_W / 2, CARD_H / 2)
    body += index_els(rank, shape, color, 11, 11, 22, 5, 14, m=flip)
    big = 50
    cx, cy = 72, 104
    if rank in ('J', 'Q', 'K'):
        body += suit_els(shape, cx - 22, cy - 14, 44, color)
        body += court_mark(rank, GOLD, GOLD_DARK, cx, cy - 30, 34)
    else:
        body += suit_els(shape, cx - big / 2, cy - big / 2, big, color)
    return svg(CARD_W, CARD_H, body)


def card_dark(rank, shape):
    color = STYLE_COLORS[2][shape]
    defs = [linear_gradient('bg', [(0, '#2c303b'), (1, '#121419')])]
    body = [el('rect', x=0.75, y=0.75, width=CARD_W - 1.5, height=CARD_H - 1.5, rx=CARD_R,
               fill='url(#bg)', stroke='#8a93a0', stroke_width=1.5),
            el('rect', x=5, y=5, width=CARD_W - 10, height=CARD_H - 10, rx=7, fill='none',
               stroke=GOLD, stroke_width=1.5, opacity=0.9)]
    rh, st = 58, 10
    body.append(text_centered(rank, CARD_W / 2, 16, rh, st, WHITE, rank_gap(rank, st)))
    big = 62
    body += suit_els(shape, CARD_W / 2 - big / 2, 90, big, color)
    return svg(CARD_W, CARD_H, body, defs)


CARD_STYLES = [('', card_default), ('_1', card_four_colour), ('_2', card_dark)]


def make_cards(w):
    for suffix, fn in CARD_STYLES:
        for letter, shape in SUITS:
            for i, rank in enumerate(RANKS, start=1):
                w.put(f'card/poker_{letter}{i:02d}{suffix}.svg', fn(rank, shape))


# --------------------------------------------------------------------------------------------
# Card back and the frames of a card turning over
# --------------------------------------------------------------------------------------------

def clip_segment(x0, y0, x1, y1, rx0, ry0, rx1, ry1):
    """Clips a segment to a rectangle (Liang-Barsky); returns None when nothing is left."""
    dx, dy = x1 - x0, y1 - y0
    t0, t1 = 0.0, 1.0
    for p, q in ((-dx, x0 - rx0), (dx, rx1 - x0), (-dy, y0 - ry0), (dy, ry1 - y0)):
        if p == 0:
            if q < 0:
                return None
            continue
        t = q / p
        if p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return None
    return (x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy)


def card_back_els():
    x0, y0, x1, y1 = 7, 7, CARD_W - 7, CARD_H - 7
    out = [el('rect', x=float(x0), y=float(y0), width=float(x1 - x0), height=float(y1 - y0),
              fill='url(#backfill)')]
    # A lattice of diagonal lines, clipped to the inner panel.
    step = 12
    lines = []
    for c in range(-CARD_H, CARD_W + CARD_H, step):
        for a, b, cc, d in ((c, y0, c + (y1 - y0), y1), (c, y1, c + (y1 - y0), y0)):
            seg = clip_segment(a, b, cc, d, x0, y0, x1, y1)
            if seg and math.hypot(seg[2] - seg[0], seg[3] - seg[1]) > 0.5:
                lines.append(f'M{num(seg[0])},{num(seg[1])} L{num(seg[2])},{num(seg[3])}')
    out.append(el('path', d=' '.join(lines), fill='none', stroke='#d2485a', stroke_width=1.3,
                  opacity=0.55))
    # Small diamonds in the lattice cells.
    dots = []
    for yy in range(y0 + step // 2 + 1, y1, step):
        for xx in range(x0 + 3, x1, step):
            cx = xx + ((yy - y0) // step % 2) * 0
            if x0 + 3 < cx < x1 - 3:
                dots.append(f'M{num(cx)},{num(yy - 2.2)} L{num(cx + 2.2)},{num(yy)} '
                            f'L{num(cx)},{num(yy + 2.2)} L{num(cx - 2.2)},{num(yy)} Z')
    out.append(el('path', d=' '.join(dots), fill=GOLD_LIGHT, opacity=0.35))
    # The white margin hides the lattice outside the panel's rounded corners.
    frame = (rounded_rect_path(0.75, 0.75, CARD_W - 1.5, CARD_H - 1.5, CARD_R)
             + reverse_path(rounded_rect_path(x0, y0, x1 - x0, y1 - y0, 6)))
    out.append(el('path', d=path_d(frame), fill=WHITE, fill_rule='evenodd'))
    out.append(el('rect', x=0.75, y=0.75, width=CARD_W - 1.5, height=CARD_H - 1.5, rx=CARD_R,
                  fill='none', stroke='#a9b1b4', stroke_width=1.5))
    out.append(el('rect', x=float(x0), y=float(y0), width=float(x1 - x0), height=float(y1 - y0),
                  rx=6, fill='none', stroke=GOLD, stroke_width=1.5))
    out.append(el('rect', x=float(x0 + 5), y=float(y0 + 5), width=float(x1 - x0 - 10),
                  height=float(y1 - y0 - 10), rx=4, fill='none', stroke=GOLD_LIGHT,
                  stroke_width=1, opacity=0.6))
    # Centre emblem: a gold ring with a spade.
    cx, cy = CARD_W / 2, CARD_H / 2
    out.append(el('ellipse', cx=cx, cy=cy, rx=25, ry=31, fill='#7a1422', stroke=GOLD,
                  stroke_width=2.5))
    out.append(el('ellipse', cx=cx, cy=cy, rx=20, ry=26, fill='none', stroke=GOLD_LIGHT,
                  stroke_width=1, opacity=0.7))
    out += suit_els('spade', cx - 14, cy - 15, 28, GOLD_LIGHT)
    return out


BACK_DEFS = [linear_gradient('backfill', [(0, '#b02536'), (1, '#6d1220')], 0, 0, 1, 1)]


def blank_face_els():
    return [el('rect', x=0.75, y=0.75, width=CARD_W - 1.5, height=CARD_H - 1.5, rx=CARD_R,
               fill=WHITE, stroke='#a9b1b4', stroke_width=1.5),
            el('rect', x=6, y=6, width=CARD_W - 12, height=CARD_H - 12, rx=6, fill='none',
               stroke='#e3e7e8', stroke_width=1.5)]


def make_card_flip(w):
    # (side, visible width fraction): the back narrows, then the face side widens.
    frames = [('back', 1.0), ('back', 0.62), ('back', 0.22),
              ('face', 0.22), ('face', 0.62), ('face', 1.0)]
    for i, (side, sx) in enumerate(frames, start=1):
        inner = card_back_els() if side == 'back' else blank_face_els()
        if sx < 1:
            # Turning away from the light: the narrower, the darker.
            inner.append(el('rect', x=0.75, y=0.75, width=CARD_W - 1.5, height=CARD_H - 1.5,
                            rx=CARD_R, fill='#000000', opacity=round((0.3 if side == 'back' else 0.16) * (1 - sx), 3)))
            tx = CARD_W / 2 * (1 - sx)
            body = [f'<g transform="matrix({num(sx)} 0 0 1 {num(tx)} 0)">'] + inner + ['</g>']
        else:
            body = inner
        w.put(f'animations/fanpai{i:02d}.svg',
              svg(CARD_W, CARD_H, body, BACK_DEFS if side == 'back' else ()))


# --------------------------------------------------------------------------------------------
# Chips
# --------------------------------------------------------------------------------------------

CHIP_COLOURS = [
    # (body, edge stripes and centre)
    ('#ececec', '#2f6fd6'),
    ('#d8262f', '#ffffff'),
    ('#23964a', '#ffffff'),
    ('#1f63c9', '#ffffff'),
    ('#2b2b30', '#e3c35a'),
    ('#7b3fb8', '#ffffff'),
    ('#f07f16', '#ffffff'),
    ('#f1c522', '#7a4a0c'),
    ('#e8559b', '#ffffff'),
    ('#14a6a6', '#ffffff'),
]


def annular_sector(cx, cy, r0, r1, a0, a1, n=6):
    outer = [(cx + r1 * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
              cy + r1 * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
    inner = [(cx + r0 * math.cos(math.radians(a1 - (a1 - a0) * i / n)),
              cy + r0 * math.sin(math.radians(a1 - (a1 - a0) * i / n))) for i in range(n + 1)]
    pts = outer + inner
    return 'M' + ' L'.join(f'{num(x)},{num(y)}' for x, y in pts) + ' Z'


def chip_svg(body, stripe, size=48):
    c = size / 2
    k = size / 48.0
    rim = shade(body, 0.62)
    defs = [radial_gradient('shine', [(0, shade(body, 1.18)), (0.7, body), (1, shade(body, 0.85))],
                            c * 0.8, c * 0.7, c * 1.1)]
    out = [el('circle', cx=c, cy=c + 0.8 * k, r=23 * k, fill='#000000', opacity=0.25),
           el('circle', cx=c, cy=c, r=22.6 * k, fill='url(#shine)', stroke=rim,
              stroke_width=1.0 * k)]
    stripes = ' '.join(annular_sector(c, c, 16 * k, 22.1 * k, a - 10, a + 10)
                       for a in range(-90, 270, 60))
    out.append(el('path', d=stripes, fill=stripe))
    out += [el('circle', cx=c, cy=c, r=15.5 * k, fill=shade(body, 0.78)),
            el('circle', cx=c, cy=c, r=14 * k, fill='url(#shine)'),
            el('circle', cx=c, cy=c, r=11.5 * k, fill='none', stroke=stripe, stroke_width=1.3 * k,
               stroke_dasharray=f'{num(3.2 * k)} {num(2.82 * k)}', opacity=0.9)]
    out += suit_els('diamond', c - 6 * k, c - 6 * k, 12 * k, stripe)
    out.append(el('ellipse', cx=c, cy=c - 9 * k, rx=13 * k, ry=7 * k, fill=WHITE, opacity=0.13))
    return svg(size, size, out, defs)


def make_chips(w):
    w.put('chip/chips_orange_img.svg', chip_svg('#f28a1e', '#ffffff'))
    for i, (body, stripe) in enumerate(CHIP_COLOURS, start=1):
        w.put(f'chip/vok/img_vok_chip_{i}.svg', chip_svg(body, stripe))


# --------------------------------------------------------------------------------------------
# Table
# --------------------------------------------------------------------------------------------

def stadium(x, y, w, h, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h),
              rx=float(min(w, h) / 2), **kw)


def make_table(w):
    W, H = 750, 1334
    defs = [
        radial_gradient('room', [(0, '#1a383e'), (0.55, '#0c1c20'), (1, '#04090b')], 375, 640, 900),
        linear_gradient('rail', [(0, '#8f5c33'), (0.45, '#6a3f1f'), (1, '#3e2310')], 0, 0, 1, 1),
        radial_gradient('felt', [(0, '#1c845f'), (0.6, '#12654a'), (1, '#0a4232')], 375, 600, 560),
    ]
    # Rail and felt outlines (portrait stadiums).
    rx, ry, rw, rh = 38, 150, W - 76, 1034
    fx, fy, fw, fh = rx + 30, ry + 30, rw - 60, rh - 60
    body = [el('rect', x=0, y=0, width=W, height=H, fill='url(#room)')]
    for i, grow in enumerate((26, 18, 11, 5)):
        body.append(stadium(rx - grow, ry - grow + 10, rw + 2 * grow, rh + 2 * grow,
                            fill='#000000', opacity=0.12 + 0.04 * i))
    body += [
        stadium(rx, ry, rw, rh, fill='url(#rail)', stroke='#24140a', stroke_width=3),
        stadium(rx + 4, ry + 4, rw - 8, rh - 8, fill='none', stroke='#c08b57', stroke_width=2,
                opacity=0.45),
        # Leather-like seam along the middle of the rail.
        stadium(rx + 15, ry + 15, rw - 30, rh - 30, fill='none', stroke='#2a170a',
                stroke_width=1.5, stroke_dasharray='6 5', opacity=0.5),
        stadium(fx - 3, fy - 3, fw + 6, fh + 6, fill='#06281e'),
        stadium(fx, fy, fw, fh, fill='url(#felt)'),
        # Soft darkening towards the felt's edge.
        stadium(fx + 4, fy + 4, fw - 8, fh - 8, fill='none', stroke='#000000', stroke_width=8,
                opacity=0.12),
        stadium(fx + 28, fy + 28, fw - 56, fh - 56, fill='none', stroke=GOLD, stroke_width=2,
                opacity=0.33),
        stadium(fx + 34, fy + 34, fw - 68, fh - 68, fill='none', stroke=GOLD, stroke_width=1,
                opacity=0.18),
    ]
    # A faint name and suits in the felt, below the middle where the board cards lie.
    body.append(text_centered('RAROV', W / 2, 780, 46, 6, GOLD_LIGHT, gap=9, opacity=0.16))
    for k, (_, shape) in enumerate(SUITS):
        body += suit_els(shape, W / 2 - 66 + k * 36, 846, 24, GOLD_LIGHT, opacity=0.13)
    w.put('ui/playgame/game_bg_portrait.svg', svg(W, H, body, defs))


def make_table_pieces(w):
    # Dealer button.
    defs = [radial_gradient('disc', [(0, '#ffffff'), (0.75, '#f1f1f1'), (1, '#cfcfcf')], 20, 18, 26)]
    body = [el('circle', cx=24, cy=25.5, r=22, fill='#000000', opacity=0.3),
            el('circle', cx=24, cy=24, r=21.5, fill='url(#disc)', stroke='#8d8d8d', stroke_width=1.5),
            el('circle', cx=24, cy=24, r=17, fill='none', stroke='#b9b9b9', stroke_width=1.2),
            text_centered('D', 24, 12.5, 23, 5, INK)]
    w.put('ui/playgame/game_d.svg', svg(48, 48, body, defs))

    # Countdown rings: a bright outer ring and a lighter, thinner inner one.
    for name, size in (('game_user_timer', 130), ('game_my_timer', 170)):
        c = size / 2
        thick = 9 if size == 130 else 11
        defs = [linear_gradient('ring', [(0, '#e6ff3d'), (0.5, '#9bef3a'), (1, '#3fd66b')])]
        outer = [el('circle', cx=c, cy=c, r=c - thick / 2 - 1, fill='none', stroke='url(#ring)',
                    stroke_width=float(thick))]
        w.put(f'ui/playgame/{name}.svg', svg(size, size, outer, defs))
        defs = [linear_gradient('ring', [(0, '#fbffd0'), (1, '#c9f7b8')])]
        inner = [el('circle', cx=c, cy=c, r=c - thick - 3, fill='none', stroke='url(#ring)',
                    stroke_width=float(thick * 0.55), opacity=0.95)]
        w.put(f'ui/playgame/{name}_1.svg', svg(size, size, inner, defs))

    # The seat buttons are the table part's (parts/table.py).

    # Mask for round heads.
    w.put('game/game_mask_a.svg', svg(100, 100, [el('circle', cx=50, cy=50, r=50, fill=WHITE)]))


# --------------------------------------------------------------------------------------------
# Global pieces: default heads, toast, loading spinner
# --------------------------------------------------------------------------------------------

def head_els(size, round_):
    c = size / 2
    k = size / 120.0
    skin = '#d9e4e8'
    out = []
    if round_:
        out.append(el('circle', cx=c, cy=c, r=c, fill='url(#headbg)'))
    else:
        out.append(el('rect', x=0, y=0, width=size, height=size, rx=12 * k, fill='url(#headbg)'))
    out.append(el('circle', cx=c, cy=46 * k, r=21 * k, fill=skin))
    if round_:
        # The shoulders end on the circle's edge.
        y = 104 * k
        dx = math.sqrt(c * c - (y - c) ** 2)
        d = (f'M{num(c - dx)},{num(y)} C{num(24 * k)},{num(80 * k)} {num(40 * k)},{num(72 * k)} '
             f'{num(c)},{num(72 * k)} C{num(80 * k)},{num(72 * k)} {num(96 * k)},{num(80 * k)} '
             f'{num(c + dx)},{num(y)} A{num(c)},{num(c)} 0 0 1 {num(c - dx)},{num(y)} Z')
    else:
        d = (f'M{num(16 * k)},{num(size)} C{num(18 * k)},{num(84 * k)} {num(36 * k)},{num(72 * k)} '
             f'{num(c)},{num(72 * k)} C{num(84 * k)},{num(72 * k)} {num(102 * k)},{num(84 * k)} '
             f'{num(104 * k)},{num(size)} Z')
    out.append(el('path', d=d, fill=skin))
    return out


def make_global(w):
    defs = [linear_gradient('headbg', [(0, '#6f8f9b'), (1, '#3c5864')])]
    w.put('ui/global/global_default_icon.svg', svg(120, 120, head_els(120, True), defs))
    w.put('ui/global/default_icon.svg', svg(120, 120, head_els(120, False), defs))

    # Nine-sliced by its users with 10-pixel corners (insets 10,10,2,2 and 10,10,10,10 both fit
    # a 30x30 picture whose corner radius stays inside 10 pixels).
    body = [el('rect', x=0.5, y=0.5, width=29, height=29, rx=8, fill='#0b1417', opacity=0.9,
               stroke=GOLD, stroke_width=1, stroke_opacity=0.45)]
    w.put('ui/global/global_toast.svg', svg(30, 30, body))

    # The band the broadcast marquee crosses (nine-sliced with 14-pixel corners).
    body = [el('rect', x=0.5, y=0.5, width=29, height=29, rx=12, fill='#050b0d', opacity=0.72,
               stroke=GOLD_LIGHT, stroke_width=1, stroke_opacity=0.35)]
    w.put('ui/global/broadcast_bg.svg', svg(30, 30, body))

    n = 11
    for k in range(n):
        body = []
        for i in range(n):
            age = (k - i) % n
            a = math.radians(-90 + 360 * i / n)
            body.append(el('circle', cx=40 + 28 * math.cos(a), cy=40 + 28 * math.sin(a),
                           r=5.6 - 0.28 * age, fill=WHITE,
                           opacity=round(max(0.14, 1 - 0.11 * age), 3)))
        w.put(f'ui/global/loading/loading-{k + 1:02d}.svg', svg(80, 80, body))


# --------------------------------------------------------------------------------------------
# Common controls
# --------------------------------------------------------------------------------------------

BUTTON_COLOURS = {
    # name: (top, bottom, lip)
    'blue': ('#55abff', '#1f6ed0', '#134784'),
    'green': ('#5bd884', '#1e9a4b', '#125f2f'),
    'red': ('#ff6d5f', '#cf3128', '#841c17'),
    'gray': ('#bcc4c8', '#7c868b', '#4c5458'),
}


def button_svg(top, bottom, lip, pressed, W=200, H=80, R=20):
    if pressed:
        top, bottom = shade(top, 0.8), shade(bottom, 0.8)
    defs = [linear_gradient('face', [(0, top), (1, bottom)]),
            linear_gradient('inset', [(0, '#000000', 0.22), (1, '#000000', 0)])]
    body = [el('rect', x=2, y=4, width=W - 4, height=H - 5, rx=R, fill='#000000', opacity=0.28)]
    if pressed:
        body += [el('rect', x=2, y=5, width=W - 4, height=H - 7, rx=R, fill='url(#face)',
                    stroke=shade(lip, 0.8), stroke_width=2),
                 el('rect', x=4, y=7, width=W - 8, height=22, rx=16, fill='url(#inset)')]
    else:
        body += [el('rect', x=2, y=2, width=W - 4, height=H - 5, rx=R, fill=lip),
                 el('rect', x=2, y=1, width=W - 4, height=H - 10, rx=R, fill='url(#face)',
                    stroke=shade(lip, 0.9), stroke_width=2),
                 el('rect', x=10, y=6, width=W - 20, height=26, rx=13, fill=WHITE,
                    opacity=0.16)]
    return svg(W, H, body, defs)


def icon(paths_d, extra=()):
    body = [el('path', d=d, fill='none', stroke=WHITE, stroke_width=3, stroke_linecap='round',
               stroke_linejoin='round') for d in paths_d]
    return svg(40, 40, list(body) + list(extra))


def gear_d(cx, cy, r_out, r_in, teeth=8):
    pts = []
    for i in range(teeth):
        a = 360.0 * i / teeth
        for da, r in ((-14, r_in), (-8, r_out), (8, r_out), (14, r_in)):
            t = math.radians(a + da)
            pts.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return 'M' + ' L'.join(f'{num(x)},{num(y)}' for x, y in pts) + ' Z'


def make_common(w):
    for name, (top, bottom, lip) in BUTTON_COLOURS.items():
        w.put(f'ui/common/btn_{name}.svg', button_svg(top, bottom, lip, False))
        w.put(f'ui/common/btn_{name}_press.svg', button_svg(top, bottom, lip, True))

    body = [el('rect', x=3, y=3, width=594, height=394, rx=24, fill='#11252a', stroke=GOLD,
               stroke_width=3),
            el('rect', x=10, y=10, width=580, height=380, rx=18, fill='none', stroke=GOLD_LIGHT,
               stroke_width=1, opacity=0.3)]
    w.put('ui/common/dialog_bg.svg', svg(600, 400, body))

    body = [el('rect', x=1, y=1, width=358, height=718, rx=20, fill='#0c1b1f', opacity=0.94,
               stroke=TEAL_LINE, stroke_width=2)]
    w.put('ui/common/panel_bg.svg', svg(360, 720, body))

    w.put('ui/common/checkbox_bg.svg', svg(48, 48, [
        el('rect', x=3, y=3, width=42, height=42, rx=9, fill='#0c1b1f', stroke=GOLD,
           stroke_width=3)]))
    w.put('ui/common/checkbox_cross.svg', svg(48, 48, [
        el('path', d='M12,25 L21,34 L37,14', fill='none', stroke=GOLD_LIGHT, stroke_width=6,
           stroke_linecap='round', stroke_linejoin='round')]))

    w.put('ui/common/slider_bar.svg', svg(400, 20, [
        el('rect', x=1, y=3, width=398, height=14, rx=7, fill='#081316', stroke=TEAL_LINE,
           stroke_width=2)]))
    defs = [linear_gradient('gold', [(0, GOLD_LIGHT), (1, GOLD_DARK)])]
    w.put('ui/common/slider_progress.svg', svg(400, 20, [
        el('rect', x=1, y=3, width=398, height=14, rx=7, fill='url(#gold)')], defs))
    defs = [radial_gradient('knob', [(0, '#ffffff'), (0.7, '#f2f2f2'), (1, '#cdd2d4')], 17, 16, 20)]
    w.put('ui/common/slider_ball.svg', svg(40, 40, [
        el('circle', cx=20, cy=21.5, r=17, fill='#000000', opacity=0.3),
        el('circle', cx=20, cy=20, r=16, fill='url(#knob)', stroke=GOLD, stroke_width=2.5)], defs))

    w.put('ui/common/progress_bar_bg.svg', svg(400, 28, [
        el('rect', x=1, y=1, width=398, height=26, rx=13, fill='#081316', stroke=TEAL_LINE,
           stroke_width=2)]))
    defs = [linear_gradient('bar', [(0, '#7ee69a'), (1, '#1f9a4c')])]
    w.put('ui/common/progress_bar.svg', svg(400, 28, [
        el('rect', x=4, y=4, width=392, height=20, rx=10, fill='url(#bar)'),
        el('rect', x=10, y=6, width=380, height=6, rx=3, fill=WHITE, opacity=0.25)], defs))

    w.put('ui/common/icon_menu.svg', icon(['M9,11 L31,11', 'M9,20 L31,20', 'M9,29 L31,29']))
    w.put('ui/common/icon_close.svg', icon(['M11,11 L29,29', 'M29,11 L11,29']))
    w.put('ui/common/icon_chat.svg', icon(
        ['M12,8 L28,8 C32,8 34,10 34,14 L34,21 C34,25 32,27 28,27 L20,27 L12,33 L13,27 '
         'L12,27 C8,27 6,25 6,21 L6,14 C6,10 8,8 12,8 Z'],
        [el('circle', cx=cx, cy=17.5, r=1.9, fill=WHITE) for cx in (13.5, 20, 26.5)]))
    w.put('ui/common/icon_sound.svg', icon(
        ['M6,16 L12,16 L19,10 L19,30 L12,24 L6,24 Z', 'M24.5,15 A7,7 0 0 1 24.5,25',
         'M28.5,10.5 A13,13 0 0 1 28.5,29.5']))
    w.put('ui/common/icon_settings.svg', icon([gear_d(20, 20, 15.5, 11.5)],
                                              [el('circle', cx=20, cy=20, r=5, fill='none',
                                                  stroke=WHITE, stroke_width=3)]))


# --------------------------------------------------------------------------------------------
# Start and update screen, new-player guide
# --------------------------------------------------------------------------------------------

def make_hotupdate(w):
    W, H = 750, 1334
    defs = [radial_gradient('glow', [(0, '#1d4a52'), (0.5, '#0e262b'), (1, '#040a0c')], 375, 760, 820),
            linear_gradient('felt', [(0, '#168060'), (1, '#0a3d2e')])]
    body = [el('rect', x=0, y=0, width=W, height=H, fill='url(#glow)')]
    # Faint suits scattered over the background, clear of the logo and the progress area.
    shapes = [s for _, s in SUITS]
    for row in range(9):
        for col in range(6):
            x = 40 + col * 128 + (64 if row % 2 else 0)
            y = 60 + row * 140
            if 230 < y < 620 or x > W - 40:
                continue
            body += suit_els(shapes[(row + col) % 4], x - 14, y - 14, 28, GOLD_LIGHT, opacity=0.06)
    # The curve of a table edge at the bottom.
    body += [el('ellipse', cx=375, cy=1480, rx=620, ry=420, fill='#3e2310'),
             el('ellipse', cx=375, cy=1490, rx=590, ry=400, fill='url(#felt)'),
             el('ellipse', cx=375, cy=1490, rx=560, ry=372, fill='none', stroke=GOLD, stroke_width=2,
                opacity=0.3)]
    w.put('ui/hotupdate/hot_update_bg.svg', svg(W, H, body, defs))

    # The logo: the name in gold strokes between two rules, the four suits under it.
    LW, LH = 600, 300
    defs = [linear_gradient('gold', [(0, GOLD_LIGHT), (1, GOLD_DARK)])]
    body = [text_centered('RAROV', LW / 2 + 3, 63, 108, 17, '#000000', gap=24, opacity=0.45)]
    body.append(text_centered('RAROV', LW / 2, 58, 108, 17, 'url(#gold)', gap=24))
    body += [el('rect', x=70, y=30, width=460, height=4, rx=2, fill=GOLD, opacity=0.8),
             el('rect', x=70, y=190, width=460, height=4, rx=2, fill=GOLD, opacity=0.8)]
    colours = {'heart': '#e0424f', 'diamond': '#e0424f', 'spade': WHITE, 'club': WHITE}
    for k, (_, shape) in enumerate(SUITS):
        body += suit_els(shape, LW / 2 - 118 + k * 64, 222, 44, colours[shape])
    w.put('ui/hotupdate/hot_update_logo.svg', svg(LW, LH, body, defs))

    # Progress bar: a dark track and the fill that a progress node crops from the left.
    w.put('ui/hotupdate/hot_update_loading_bg.svg', svg(600, 36, [
        el('rect', x=1, y=1, width=598, height=34, rx=17, fill='#061012', stroke=GOLD, stroke_width=2,
           stroke_opacity=0.7)]))
    defs = [linear_gradient('bar', [(0, '#ffe58a'), (1, '#c8901e')])]
    w.put('ui/hotupdate/hot_update_loading_content.svg', svg(588, 24, [
        el('rect', x=0, y=0, width=588, height=24, rx=12, fill='url(#bar)'),
        el('rect', x=8, y=3, width=572, height=7, rx=3.5, fill=WHITE, opacity=0.35)], defs))

    top, bottom, lip = BUTTON_COLOURS['gray']
    w.put('ui/hotupdate/hot_update_btn_skip.svg', button_svg(top, bottom, lip, False, 240, 84, 22))
    top, bottom, lip = BUTTON_COLOURS['green']
    w.put('ui/hotupdate/hot_update_btn_update.svg', button_svg(top, bottom, lip, False, 240, 84, 22))


def hand_els(x, y, s=1.0):
    """A pointing hand whose finger tip is at (x, y), pointing up."""
    m = scale(s).then(translate(x, y))
    d = ('M0,0 C6,0 9,4 9,10 L9,38 C12,34 22,34 24,40 C28,36 37,37 38,44 C42,41 51,43 51,51 '
         'L51,76 C51,96 40,108 22,108 L6,108 C-8,108 -16,100 -22,88 L-36,58 C-39,50 -32,44 -25,49 '
         'L-9,64 L-9,10 C-9,4 -6,0 0,0 Z')
    seg = transform_path(parse_path(d), m)
    return [el('path', d=path_d(seg), fill=WHITE, stroke='#2a2f33', stroke_width=3 * s,
               stroke_linejoin='round')]


def ring_els(cx, cy, r):
    return [el('circle', cx=cx, cy=cy, r=r, fill='none', stroke=GOLD_LIGHT, stroke_width=5),
            el('circle', cx=cx, cy=cy, r=r + 12, fill='none', stroke=GOLD_LIGHT, stroke_width=2,
               opacity=0.5)]


def arrow_up_els(cx, y0, y1):
    return [el('path', d=f'M{num(cx)},{num(y1)} L{num(cx)},{num(y0 + 18)}', fill='none',
               stroke=GOLD_LIGHT, stroke_width=7, stroke_linecap='round'),
            el('path', d=f'M{num(cx - 22)},{num(y0 + 26)} L{num(cx)},{num(y0)} L{num(cx + 22)},{num(y0 + 26)}',
               fill='none', stroke=GOLD_LIGHT, stroke_width=7, stroke_linecap='round',
               stroke_linejoin='round')]


def make_guide(w):
    # Step 1 (lower middle of the screen): drag your cards up to fold.
    body = []
    for k, (letter, rank) in enumerate((('h', 'A'), ('r', 'K'))):
        body.append(f'<g transform="translate({70 + k * 74},{150}) rotate({-8 + 16 * k} 60 84)">')
        body.append(el('rect', x=0, y=0, width=120, height=168, rx=10, fill=WHITE, stroke='#a9b1b4',
                       stroke_width=2))
        shape = dict(SUITS)[letter]
        color = STYLE_COLORS[0][shape]
        body += index_els(rank, shape, color, 9, 9, 42, 8, 26)
        body.append('</g>')
    body += arrow_up_els(165, 20, 130)
    body += hand_els(250, 250, 0.9)
    w.put('ui/guide/img_guide_1.svg', svg(330, 360, body))

    # Steps 2 and 3 (top of the screen): a tap on the buttons in the left and right corners.
    for n, cx in ((2, 70), (3, 560)):
        body = ring_els(cx, 60, 40) + hand_els(cx + 14, 92, 0.8)
        w.put(f'ui/guide/img_guide_{n}.svg', svg(630, 200, body))


# --------------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--out', default=os.path.join(ROOT, 'res'),
                    help='resource folder to write into (default: the repository res/)')
    args = ap.parse_args()
    w = Writer(args.out)
    make_cards(w)
    make_card_flip(w)
    make_chips(w)
    make_table(w)
    make_table_pieces(w)
    make_global(w)
    make_common(w)
    make_hotupdate(w)
    make_guide(w)
    # Each part of the table draws its own pictures in tools/art/parts/<part>.py, whose make(w)
    # takes the writer; the parts use this file's helpers (import make_art).
    parts = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'parts')
    if os.path.isdir(parts):
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        for name in sorted(f[:-3] for f in os.listdir(parts) if f.endswith('.py') and not f.startswith('_')):
            importlib.import_module('parts.' + name).make(w)
    print(f'{w.total} pictures, {w.written} written to {args.out}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
