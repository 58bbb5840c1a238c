"""The all-in decision's pictures: the frame of the paid
delay button and the arrow that marks a notice that opens the leader's panel.
"""

import make_art as A
from make_art import el, svg


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def vertical(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0%" y1="0%" x2="0%" y2="100%">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')



def delay_frame():
    return svg(60, 52, [
        rounded(1, 1, 58, 50, 16, fill='url(#pill)', stroke=A.GOLD, stroke_width=2),
    ], [vertical('pill', '#1f5059', '#0f2a30')])


def arrow():
    return svg(28, 40, [
        el('path', d='M6,4 L22,20 L6,36', fill='none', stroke=A.GOLD_LIGHT, stroke_width=5,
           stroke_linecap='round', stroke_linejoin='round'),
    ])


def make(w):
    w.put('ui/risk/img_delay_bg.svg', delay_frame())
    w.put('ui/risk/img_narow.svg', arrow())
