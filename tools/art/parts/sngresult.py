"""The sit-and-go result dialog's pictures: the cup of a paid place and the cup of a place out of
the money, the champion's emblem, the ordinal suffixes of a place (won and lost forms), and the
two bitmap fonts of the place's digits (a glyph sheet and its description, one pair each).
"""

import json

import make_art as A
from make_art import el, svg
from parts import dialogs as D

# Colours of a paid place and of a place out of the money: (light, body, dark).
WIN = ('#fbe7a1', A.GOLD, A.GOLD_DARK)
LOSE = ('#d7dde2', '#8f9aa3', '#4d5860')


def cup(colors, tag):
    """A trophy 220 x 200: a bowl with two handles on a stem and a two-step base."""
    light, body, dark = colors
    defs = [A.linear_gradient(f'{tag}_bowl', [(0, light), (0.55, body), (1, dark)], x1=0, y1=0, x2=1, y2=0),
            A.linear_gradient(f'{tag}_base', [(0, body), (1, dark)])]
    bowl = 'M50,18 L170,18 C170,88 148,122 110,126 C72,122 50,88 50,18 Z'
    handle = 'M{a},34 C{b},34 {c},72 {d},92'
    body_els = [
        el('path', d=handle.format(a=54, b=14, c=18, d=70), fill='none', stroke=body, stroke_width=9,
           stroke_linecap='round'),
        el('path', d=handle.format(a=166, b=206, c=202, d=150), fill='none', stroke=body, stroke_width=9,
           stroke_linecap='round'),
        el('path', d=bowl, fill=f'url(#{tag}_bowl)', stroke=dark, stroke_width=3),
        el('rect', x=44, y=12, width=132, height=12, rx=6, fill=light, stroke=dark, stroke_width=2),
        el('rect', x=100, y=124, width=20, height=30, fill=f'url(#{tag}_base)'),
        el('rect', x=76, y=152, width=68, height=14, rx=4, fill=body, stroke=dark, stroke_width=2),
        el('rect', x=60, y=166, width=100, height=24, rx=5, fill=f'url(#{tag}_base)', stroke=dark, stroke_width=2),
        # A highlight down the bowl's left side.
        el('path', d='M70,30 C70,70 80,98 96,112', fill='none', stroke=A.WHITE, stroke_width=6,
           stroke_linecap='round', opacity=0.45),
    ]
    return svg(220, 200, body_els, defs)



def emblem():
    """The champion's emblem 200 x 150: a gold medal with a 1 between two ribbon tails."""
    light, body, dark = WIN
    defs = [A.radial_gradient('medal', [(0, light), (0.7, body), (1, dark)], 100, 60, 62)]
    out = [
        el('path', d='M66,92 L40,146 L62,136 L74,150 L92,102 Z', fill='#b8232f', stroke='#7d1720', stroke_width=2),
        el('path', d='M134,92 L160,146 L138,136 L126,150 L108,102 Z', fill='#b8232f', stroke='#7d1720',
           stroke_width=2),
        el('circle', cx=100, cy=66, r=58, fill='url(#medal)', stroke=dark, stroke_width=4),
        el('circle', cx=100, cy=66, r=46, fill='none', stroke=light, stroke_width=3, opacity=0.8),
    ]
    out += D.write('1', 100, 36, 60, dark, stroke=10, anchor='center')
    return svg(200, 150, out, defs)


def suffix(text, colors):
    """An ordinal suffix 64 x 44, its letters standing on the picture's foot."""
    light, body, dark = colors
    out = D.write(text, 32, 6, 36, dark, stroke=8, anchor='center')
    out += D.write(text, 32, 6, 36, light if colors is WIN else body, stroke=5, anchor='center')
    return svg(64, 44, out)


# The digits' cells in a font sheet.
CELL_W, CELL_H, ADVANCE = 52, 80, 50


def font(colors):
    """The glyph sheet of the digits 0 to 9 in one row, and its description."""
    light, body, dark = colors
    out = []
    glyphs = {}
    for i, d in enumerate('0123456789'):
        cx = i * CELL_W + CELL_W / 2
        out += D.write(d, cx, 8, 68, dark, stroke=12, anchor='center')
        out += D.write(d, cx, 8, 68, light if colors is WIN else body, stroke=7, anchor='center')
        glyphs[d] = {'x': i * CELL_W, 'y': 0, 'w': CELL_W, 'h': CELL_H, 'xoffset': 0, 'yoffset': 0,
                     'advance': ADVANCE}
    return svg(CELL_W * 10, CELL_H, out), glyphs


def make(w):
    w.put('ui/match/sng_settle_win.svg', cup(WIN, 'win'))
    w.put('ui/match/sng_settle_lose.svg', cup(LOSE, 'lose'))
    w.put('ui/match/sng_settle_first.svg', emblem())
    for text, name in (('ST', 'st'), ('ND', 'nd'), ('RD', 'rd'), ('TH', 'th')):
        w.put(f'ui/match/settle_{name}_lose.svg', suffix(text, LOSE))
        if name != 'st':
            w.put(f'ui/match/settle_{name}_win.svg', suffix(text, WIN))
    for kind, colors in (('win', WIN), ('lose', LOSE)):
        sheet, glyphs = font(colors)
        w.put(f'ui/match/settle_font_{kind}.svg', sheet)
        # The digits stand on the line's foot, so a number lines up with a suffix's foot.
        w.put(f'ui/match/settle_font_{kind}.fnt',
              json.dumps({'image': f'settle_font_{kind}.png', 'lineHeight': CELL_H, 'base': CELL_H,
                          'glyphs': glyphs}, indent=1, sort_keys=True) + '\n')
