"""The action panel's own pictures: the fold button's digit atlas for the seconds left and the
clear picture of the slider's touch layer."""

import make_art as A


def fold_digits():
    # Ten cells of 20 x 35, "0" to "9": light strokes over a dark rim, readable on the red fold.
    body = []
    for i, ch in enumerate('0123456789'):
        cx = i * 20 + 10
        body.append(A.text_centered(ch, cx, 4, 27, 6.5, '#1b1b1f', opacity=0.85))
        body.append(A.text_centered(ch, cx, 4, 27, 3.5, A.WHITE))
    return A.svg(200, 35, body)


def clear_layer():
    # Nothing to see: the layer only takes touches over the table while the slider is open.
    return A.svg(8, 8, [A.el('rect', x=0, y=0, width=8, height=8, fill='#000000', opacity=0.01)])


def make(w):
    w.put('ui/playgame/fold_count_down.svg', fold_digits())
    w.put('ui/playgame/my_mask_layer.svg', clear_layer())
