"""What surrounds the hand: the table menu's rows, the prompt box, the focus light, the chat
strip's pictures and the rest-of-board toast, and on every seat its action tags, the voice
bubble, the all-in mark and its animation, the away image, the elimination places, the chat
bubbles, the emoji sheet and the expression animations, the win effect and its animation.

Words are drawn with the shared stroke font; the letters it lacks are added here.
"""

import json
import math

import make_art as A
from make_art import el, svg
from . import table as _table  # noqa: F401  (its module adds the letters S, T, I and B)

EXTRA_GLYPHS = {
    'C': (56, A.parse_path('M56,16 C50,5 41,0 31,0 C13,0 2,20 2,50 C2,80 13,100 31,100 C41,100 50,95 56,84')),
    'E': (50, A.parse_path('M50,0 L4,0 L4,100 L50,100 M4,48 L42,48')),
    'F': (48, A.parse_path('M48,0 L4,0 L4,100 M4,48 L40,48')),
    'G': (60, A.parse_path('M56,16 C50,5 41,0 31,0 C13,0 2,20 2,50 C2,80 13,100 31,100 C45,100 58,92 58,72 '
                           'L58,56 L34,56')),
    'H': (56, A.parse_path('M4,0 L4,100 M52,0 L52,100 M4,48 L52,48')),
    'L': (46, A.parse_path('M4,0 L4,100 L46,100')),
    'M': (70, A.parse_path('M4,100 L4,0 L35,64 L66,0 L66,100')),
    'N': (58, A.parse_path('M4,100 L4,0 L54,100 L54,0')),
    'P': (54, A.parse_path('M4,100 L4,0 L30,0 C46,0 54,10 54,25 C54,40 46,50 30,50 L4,50')),
    'U': (56, A.parse_path('M4,0 L4,66 C4,88 14,100 28,100 C42,100 52,88 52,66 L52,0')),
    'W': (84, A.parse_path('M0,0 L20,100 L42,30 L64,100 L84,0')),
    'Y': (60, A.parse_path('M0,0 L30,48 L60,0 M30,48 L30,100')),
    'X': (58, A.parse_path('M2,0 L56,100 M56,0 L2,100')),
    'Z': (54, A.parse_path('M4,0 L52,0 L2,100 L52,100')),
    '+': (50, A.parse_path('M25,25 L25,75 M0,50 L50,50')),
    '-': (36, A.parse_path('M2,50 L34,50')),
    ' ': (30, []),
}
for _name, _glyph in EXTRA_GLYPHS.items():
    A.GLYPHS.setdefault(_name, _glyph)


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def line(d, width=5, color=A.GOLD_LIGHT, opacity=None):
    return el('path', d=d, fill='none', stroke=color, stroke_width=float(width), stroke_linecap='round',
              stroke_linejoin='round', opacity=opacity)


def dump(obj):
    return json.dumps(obj, indent=2, sort_keys=True) + '\n'


# --------------------------------------------------------------------------------------------
# Table menu
# --------------------------------------------------------------------------------------------

MENU_ITEM_W, MENU_ITEM_H = 275, 80


def icon_exit(c):
    return [line('M22,22 L22,58 L44,58 M22,22 L44,22', 4, c), line('M34,40 L62,40 M52,30 L62,40 L52,50', 4, c)]


def icon_stand(c):
    return [el('circle', cx=40, cy=21, r=7, fill=c), line('M40,30 L40,48 M28,38 L52,38 M40,48 L30,62 M40,48 L50,62', 4, c)]


def icon_chips(c):
    return [el('ellipse', cx=40, cy=50, rx=18, ry=7, fill='none', stroke=c, stroke_width=3.5),
            el('ellipse', cx=40, cy=40, rx=18, ry=7, fill='none', stroke=c, stroke_width=3.5),
            el('ellipse', cx=40, cy=30, rx=18, ry=7, fill='none', stroke=c, stroke_width=3.5)]


def icon_rules(c):
    return [rounded(24, 18, 32, 44, 4, fill='none', stroke=c, stroke_width=3.5),
            line('M31,30 L49,30 M31,40 L49,40 M31,50 L43,50', 3, c)]


def icon_admin(c):
    return [line('M20,56 L24,30 L33,42 L40,24 L47,42 L56,30 L60,56 Z', 3.5, c), line('M20,62 L60,62', 3.5, c)]


def icon_settings(c):
    body = [el('circle', cx=40, cy=40, r=11, fill='none', stroke=c, stroke_width=3.5)]
    for k in range(8):
        a = math.radians(k * 45)
        body.append(line(f'M{A.num(40 + 15 * math.cos(a))},{A.num(40 + 15 * math.sin(a))} '
                         f'L{A.num(40 + 21 * math.cos(a))},{A.num(40 + 21 * math.sin(a))}', 4, c))
    return body


def icon_away(c):
    return [el('circle', cx=40, cy=40, r=18, fill='none', stroke=c, stroke_width=3.5), line('M40,28 L40,40 L49,46', 3.5, c)]


def icon_shop(c):
    return [line('M20,24 L27,24 L33,50 L56,50 L61,32 L30,32', 3.5, c), el('circle', cx=36, cy=58, r=3.5, fill=c),
            el('circle', cx=53, cy=58, r=3.5, fill=c)]


def icon_back(c):
    return [line('M56,30 C56,20 24,20 24,40 C24,58 56,58 56,48', 4, c), line('M16,34 L24,42 L32,34', 4, c)]


def icon_cashout(c):
    return [rounded(18, 26, 44, 28, 5, fill='none', stroke=c, stroke_width=3.5), el('circle', cx=40, cy=40, r=7, fill='none',
                                                                                       stroke=c, stroke_width=3)]


# Item id -> (word, icon). The owner's row (6) lives in its own folder.
MENU_ITEMS = {
    1: ('EXIT', icon_exit),
    2: ('STAND UP', icon_stand),
    3: ('BUY CHIPS', icon_chips),
    5: ('RULES', icon_rules),
    6: ('ROOM ADMIN', icon_admin),
    7: ('SETTINGS', icon_settings),
    14: ('SIT OUT', icon_away),
    15: ('SHOP', icon_shop),
    16: ('SIT BACK', icon_back),
    17: ('CASH OUT', icon_cashout),
}


def menu_item(word, icon, pressed):
    w, h = MENU_ITEM_W, MENU_ITEM_H
    ink = A.GOLD_LIGHT if not pressed else A.WHITE
    body = []
    if pressed:
        defs = [A.linear_gradient('mi', [(0, '#2f6d73'), (1, '#17424a')])]
        body.append(rounded(2, 4, w - 4, h - 8, 14, fill='url(#mi)', stroke=A.GOLD, stroke_width=2))
    else:
        defs = []
        body.append(rounded(2, 4, w - 4, h - 8, 14, fill='#000000', opacity=0.001))
    body += icon(ink)
    size = 24
    body.append(A.text_el(word, 82, (h - size) / 2, size, 4, ink))
    return svg(w, h, body, defs)


def make_menu(w):
    for item_id, (word, icon) in MENU_ITEMS.items():
        for pressed, kind in ((False, 'normal'), (True, 'press')):
            if item_id == 6:
                path = f'ui/playgame/menu/house_6/gamemenu_item_{kind}_6.svg'
            else:
                path = f'ui/playgame/menu/gamemenu_item_{kind}_{item_id}.svg'
            w.put(path, menu_item(word, icon, pressed))
    defs = [A.linear_gradient('mbg', [(0, '#17353b'), (1, '#0a1a1e')])]
    w.put('ui/playgame/menu/menu_bg.svg', svg(60, 60, [
        rounded(1, 1, 58, 58, 16, fill='url(#mbg)', opacity=0.96, stroke=A.GOLD, stroke_width=2, stroke_opacity=0.75)],
        defs))
    w.put('ui/playgame/menu/menu_line.svg', svg(240, 2, [el('rect', x=0, y=0, width=240, height=2, fill=A.GOLD,
                                                            opacity=0.35)]))


# --------------------------------------------------------------------------------------------
# Prompt box
# --------------------------------------------------------------------------------------------

def make_prompt(w):
    # A 60 x 60 plate for nine slices: 24 px corners, the middle 12 px stretch.
    defs = [A.linear_gradient('pb', [(0, '#10272c'), (1, '#06121a')])]
    w.put('ui/playgame/img_game_prompt_bg.svg', svg(60, 60, [
        rounded(1, 1, 58, 58, 18, fill='url(#pb)', opacity=0.88, stroke=A.GOLD, stroke_width=1.5, stroke_opacity=0.6)],
        defs))


# --------------------------------------------------------------------------------------------
# Focus light
# --------------------------------------------------------------------------------------------

def make_focus_light(w):
    # A beam from the middle of the left edge, widening to the right; the table draws it faint.
    defs = [A.linear_gradient('beam', [(0, '#fff6c8', 1), (0.7, '#fff1a8', 0.85), (1, '#ffe680', 0.25)], 0, 0, 1, 0)]
    w.put('ui/playgame/game_focus_light.svg', svg(420, 160, [
        el('path', d='M0,74 L420,0 L420,160 L0,86 Z', fill='url(#beam)')], defs))


def make(w):
    make_menu(w)
    make_prompt(w)
    make_focus_light(w)
