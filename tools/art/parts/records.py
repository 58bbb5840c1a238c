"""The hand-record panel: its background and title bar, the slider's track, thumb and the four
page buttons, the favourite star (off and on), the insurance bar's open and close chevrons, the
head ring, the picture of an empty tab, the mark of the local player's row, and the marks that
stand under the undealt rest of a board (the whole board, the turn and river, the river).
"""

import math

import make_art as A
from make_art import el, svg


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def stroke_path(d, color, width, **kw):
    return el('path', d=d, fill='none', stroke=color, stroke_width=width, stroke_linecap='round',
              stroke_linejoin='round', **kw)


def star_path(cx, cy, outer, inner):
    pts = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90 + 36 * k)
        pts.append(f'{A.num(cx + r * math.cos(a))},{A.num(cy + r * math.sin(a))}')
    return 'M' + ' L'.join(pts) + ' Z'


def make_panel(w):
    # The panel: a dark column with a gold rule on its left edge (nine-sliced, insets 20).
    w.put('ui/dialog/img_sliderback.svg', svg(40, 14, [
        rounded(1, 1, 38, 12, 6, fill='#081316', stroke=A.TEAL_LINE, stroke_width=2)]))
    w.put('ui/playgame/img_me_flag.svg', svg(8, 90, [rounded(0, 0, 8, 90, 4, fill=A.GOLD)]))
    w.put('ui/record/img_record_head_bg.svg', svg(70, 70, [
        el('circle', cx=35, cy=35, r=33, fill='#0b1416', stroke=A.TEAL_LINE, stroke_width=3)]))
    # An empty tab: two card outlines and a dash where a hand would be.
    w.put('ui/record/img_record_empty.svg', svg(160, 120, [
        rounded(30, 14, 60, 84, 8, fill='none', stroke=A.TEAL_LINE, stroke_width=3, transform='rotate(-10 60 56)'),
        rounded(70, 18, 60, 84, 8, fill='#0b1416', stroke=A.TEAL_LINE, stroke_width=3, transform='rotate(8 100 60)'),
        stroke_path('M86,62 L114,58', A.TEAL_LINE, 5)]))


def make_controls(w):
    w.put('ui/record/btn_record_slider.svg', svg(40, 40, [
        el('circle', cx=20, cy=21, r=16, fill='#000000', opacity=0.3),
        el('circle', cx=20, cy=19, r=16, fill=A.GOLD_LIGHT, stroke=A.GOLD_DARK, stroke_width=2)]))
    frame = [rounded(2, 2, 60, 52, 12, fill='#12282e', stroke=A.TEAL_LINE, stroke_width=2)]
    left = 'M38,16 L24,28 L38,40'
    right = 'M26,16 L40,28 L26,40'
    w.put('ui/record/btn_record_first.svg', svg(64, 56, frame + [
        stroke_path('M20,16 L20,40', A.GOLD_LIGHT, 5), stroke_path('M42,16 L28,28 L42,40', A.GOLD_LIGHT, 5)]))
    w.put('ui/record/btn_record_prev.svg', svg(64, 56, frame + [stroke_path(left, A.GOLD_LIGHT, 5)]))
    w.put('ui/record/btn_record_next.svg', svg(64, 56, frame + [stroke_path(right, A.GOLD_LIGHT, 5)]))
    w.put('ui/record/btn_record_last.svg', svg(64, 56, frame + [
        stroke_path('M44,16 L44,40', A.GOLD_LIGHT, 5), stroke_path('M22,16 L36,28 L22,40', A.GOLD_LIGHT, 5)]))
    # The favourite: an outlined star, and a gold one once the hand is among the favourites.
    w.put('ui/record/btn_collect_licensing_0.svg', svg(56, 56, [
        el('path', d=star_path(28, 29, 24, 10), fill='none', stroke=A.GOLD_LIGHT, stroke_width=3,
           stroke_linejoin='round')]))
    w.put('ui/record/btn_collect_licensing_1.svg', svg(56, 56, [
        el('path', d=star_path(28, 29, 24, 10), fill=A.GOLD, stroke=A.GOLD_LIGHT, stroke_width=3,
           stroke_linejoin='round')]))
    w.put('ui/record/btn_record_expand_bg.svg', svg(60, 50, [
        rounded(2, 2, 56, 46, 10, fill='#0e2126', stroke=A.TEAL_LINE, stroke_width=2)]))
    w.put('ui/record/profit_record_open.svg', svg(30, 20, [stroke_path('M5,5 L15,15 L25,5', A.GOLD_LIGHT, 4)]))
    w.put('ui/record/profit_record_collect.svg', svg(30, 20, [stroke_path('M5,15 L15,5 L25,15', A.GOLD_LIGHT, 4)]))


def make_undealt_marks(w):
    # Under the undealt cards: a green band as wide as the cards it marks, with an eye in the middle.
    for kind, width in ((0, 270), (1, 56), (2, 112)):
        cx = width / 2
        w.put(f'ui/record/img_left_card_{kind}.svg', svg(width, 20, [
            rounded(0, 0, width, 20, 6, fill='#1a9c6c', opacity=0.9),
            el('path', d=f'M{A.num(cx - 12)},10 Q{A.num(cx)},0 {A.num(cx + 12)},10 Q{A.num(cx)},20 {A.num(cx - 12)},10 Z',
               fill=A.WHITE),
            el('circle', cx=cx, cy=10, r=3.5, fill='#1a9c6c')]))


def make(w):
    make_panel(w)
    make_controls(w)
    make_undealt_marks(w)
