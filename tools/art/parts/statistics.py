"""The room statistics panel's pictures: the mark over the first player who left (a door with an
arrow going out, no words, so it reads in every language) and the settlement list's fold toggle
(a chevron down while folded, up while open).
"""

import make_art as A
from make_art import el, svg

MARK = '#8a4b4b'
MARK_LINE = '#d98b7d'


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)




def leave_mark():
    """A tag 72 x 26: a door ajar and an arrow leaving through it."""
    body = [rounded(0.5, 0.5, 71, 25, 12.5, fill=MARK, stroke=MARK_LINE, stroke_width=1)]
    # The door frame and the door swung open.
    body.append(el('path', d='M22,6 L14,6 L14,20 L22,20', fill='none', stroke=A.WHITE, stroke_width=2,
                   stroke_linejoin='round', stroke_linecap='round'))
    body.append(el('path', d='M14,6 L21,8.5 L21,22 L14,20 Z', fill=A.WHITE, opacity=0.85))
    # The arrow out.
    body.append(el('path', d='M30,13 L56,13 M49,7 L56,13 L49,19', fill='none', stroke=A.WHITE, stroke_width=2.4,
                   stroke_linejoin='round', stroke_linecap='round'))
    return svg(72, 26, body)


def chevron(up):
    """The fold toggle, 48 x 40: a chevron in a ring."""
    body = [el('circle', cx=24, cy=20, r=17, fill='#2a2c3a', stroke=A.GOLD, stroke_width=1.5)]
    d = 'M15,24 L24,15 L33,24' if up else 'M15,16 L24,25 L33,16'
    body.append(el('path', d=d, fill='none', stroke=A.GOLD_LIGHT, stroke_width=3, stroke_linejoin='round',
                   stroke_linecap='round'))
    return svg(48, 40, body)


def make(w):
    w.put('ui/record/img_leave.svg', leave_mark())
    w.put('ui/record/profitInfoImg_left.svg', leave_mark())
    w.put('ui/record/img_general_open.svg', chevron(False))
    w.put('ui/record/img_general_collect.svg', chevron(True))
