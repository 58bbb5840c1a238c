"""The chip looks of bets and pots (ordinary, small blind, big blind) and the stretchable pill
behind a chip's amount. The win-burst denominations are drawn with the other chips."""

import make_art as A


# The pots' rows lie 40 units apart (0.555 and 0.585 of the screen height) and heaps stand at
# 0.92: a chip of 36 stays clear of the row above.
SIZE = 36


def chip(body, stripe):
    return A.chip_svg(body, stripe, SIZE)


def chip_bg():
    # As tall as a chip, its ends rounded within the outer thirds that nine-slicing keeps; opaque,
    # so that the slices' shared edges do not show as seams.
    body = [A.el('rect', x=0, y=1, width=SIZE, height=SIZE - 2, rx=12, fill='#0b2520')]
    return A.svg(SIZE, SIZE, body)


def make(w):
    # Ordinary bets red, small blinds blue, big blinds black and gold.
    w.put('chip/img_chips_normal.svg', chip('#d8262f', '#ffffff'))
    w.put('chip/img_chips_small_blind.svg', chip('#1f63c9', '#ffffff'))
    w.put('chip/img_chips_big_blind.svg', chip('#2b2b30', '#e3c35a'))
    w.put('chip/chip_bg.svg', chip_bg())
