"""The chip looks of bets and pots (ordinary, small blind, big blind) and the stretchable pill
behind a chip's amount. The win-burst denominations are drawn with the other chips."""

import make_art as A


def marked_chip(body, stripe, dots):
    """A chip whose centre carries `dots` small marks, so the blinds read apart at a glance."""
    svg = A.chip_svg(body, stripe)
    if not dots:
        return svg
    marks = []
    c = 24
    for i in range(dots):
        dx = (i - (dots - 1) / 2) * 8
        marks.append(A.el('circle', cx=float(c + dx), cy=float(c), r=3.2, fill=stripe))
    return svg.replace('\n</svg>', '\n' + '\n'.join(marks) + '\n</svg>')


def chip_bg():
    # 48 x 48 so that the middle third stretches and the rounded ends keep their shape.
    body = [A.el('rect', x=0.5, y=2, width=47, height=44, rx=16, fill='#061612', opacity=0.62,
                 stroke='#d9b44a', stroke_width=1, stroke_opacity=0.35)]
    return A.svg(48, 48, body)


def make(w):
    w.put('chip/img_chips_normal.svg', A.chip_svg('#d8262f', '#ffffff'))
    w.put('chip/img_chips_small_blind.svg', marked_chip('#1f63c9', '#ffffff', 1))
    w.put('chip/img_chips_big_blind.svg', marked_chip('#2b2b30', '#e3c35a', 2))
    w.put('chip/chip_bg.svg', chip_bg())
