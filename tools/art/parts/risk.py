"""The all-in decision's pictures: the frame of the paid
delay button, the arrow that marks a notice that opens the leader's panel, and the
purchase panel's out mark, tie-outs box, slider track and preset marker.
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


def out_mark():
    return svg(18, 18, [
        el('circle', cx=9.0, cy=9.0, r=8.0, fill='#d94a3a', stroke='#ffffff', stroke_width=1.5),
        el('path', d='M5,9 L8,12 L13,6', fill='none', stroke='#ffffff', stroke_width=2,
           stroke_linecap='round', stroke_linejoin='round'),
    ])


def checkbox_bg():
    return svg(34, 34, [rounded(2, 2, 30, 30, 6, fill='#10262b', stroke=A.GOLD, stroke_width=2)])


def checkbox_tick():
    return svg(34, 34, [
        el('path', d='M8,17 L15,24 L27,9', fill='none', stroke=A.GOLD_LIGHT, stroke_width=4,
           stroke_linecap='round', stroke_linejoin='round'),
    ])


def track():
    return svg(40, 14, [rounded(1, 1, 38, 12, 6, fill='url(#trk)', stroke='#0b1d21', stroke_width=1)],
               [vertical('trk', '#0f2a30', '#2b6b76')])


def preset_marker():
    return svg(60, 60, [rounded(2, 2, 56, 56, 14, fill='none', stroke=A.GOLD_LIGHT, stroke_width=3)])


def make(w):
    w.put('ui/risk/img_delay_bg.svg', delay_frame())
    w.put('ui/risk/img_narow.svg', arrow())
    w.put('ui/risk/risk_newdangercardbg.svg', out_mark())
    w.put('ui/risk/img_risk_checkbox_bg.svg', checkbox_bg())
    w.put('ui/risk/img_risk_checkbox_selected.svg', checkbox_tick())
    w.put('ui/risk/img_risk_track.svg', track())
    w.put('ui/risk/img_risk_choose.svg', preset_marker())
