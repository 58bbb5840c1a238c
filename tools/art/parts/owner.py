"""The room owner's dialogs, the player cards and the settings: member-row icons (chat, seat,
entry) and their frames, the permission icons, check boxes, the tab underline, the quick-raise
slot buttons, the diamond and gold marks, the sex marks, the voice signature's button and its
three playing frames, and the previews of the table styles and the two card faces.
"""

import make_art as A
from make_art import el, svg

P = A.parse_path


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def stroke_path(d, color, width, **kw):
    return el('path', d=d, fill='none', stroke=color, stroke_width=width, stroke_linecap='round',
              stroke_linejoin='round', **kw)


def group(x, y, body):
    return f'<g transform="translate({x},{y})">' + ''.join(body) + '</g>'


# --------------------------------------------------------------------------------------------
# Icons drawn white, so a tint shows them granted (white) or withheld (dark)
# --------------------------------------------------------------------------------------------

def icon_voice(size=40, color=A.WHITE):
    s = size / 40.0
    return [rounded(14 * s, 5 * s, 12 * s, 20 * s, 6 * s, fill=color),
            stroke_path(f'M{9*s},{19*s} C{9*s},{29*s} {31*s},{29*s} {31*s},{19*s} M{20*s},{28*s} L{20*s},{35*s}',
                        color, 2.6 * s)]


def icon_seat(size=40, color=A.WHITE):
    s = size / 40.0
    return [rounded(11 * s, 5 * s, 18 * s, 16 * s, 4 * s, fill=color),
            rounded(7 * s, 21 * s, 26 * s, 6 * s, 3 * s, fill=color),
            stroke_path(f'M{11*s},{27*s} L{10*s},{36*s} M{29*s},{27*s} L{30*s},{36*s}', color, 3 * s)]


def icon_door(size=40, color=A.WHITE):
    s = size / 40.0
    return [stroke_path(f'M{8*s},{35*s} L{8*s},{5*s} L{26*s},{5*s} L{26*s},{35*s}', color, 2.6 * s),
            stroke_path(f'M{17*s},{20*s} L{35*s},{20*s} M{29*s},{14*s} L{35*s},{20*s} L{29*s},{26*s}', color, 2.6 * s)]


def make_members(w):
    w.put('ui/householder/HouseAdmin_imgStopVoice.svg', svg(40, 40, icon_voice()))
    w.put('ui/householder/HouseAdmin_imgSitdown.svg', svg(40, 40, icon_seat()))
    w.put('ui/householder/HouseAdmin_imgStopIn.svg', svg(40, 40, icon_door()))
    # The head's ring and the manage arrow.
    w.put('ui/householder/HouseAdmin_imgHead.svg', svg(76, 76, [
        el('circle', cx=38, cy=38, r=35, fill='none', stroke=A.GOLD, stroke_width=3)]))
    w.put('ui/householder/HouseAdmin_imgBtnNarrow.svg', svg(60, 60, [
        rounded(1, 1, 58, 58, 14, fill='#0d2a30', stroke=A.TEAL_LINE, stroke_width=2),
        stroke_path('M24,18 L36,30 L24,42', A.GOLD_LIGHT, 4)]))
    # No members yet: an empty seat in a dashed ring.
    w.put('ui/householder/img_no_adminer.svg', svg(200, 160, [
        el('circle', cx=100, cy=80, r=62, fill='none', stroke=A.TEAL_LINE, stroke_width=4, stroke_dasharray='10,8'),
        group(60, 40, icon_seat(80, A.TEAL_LINE))]))
    # The permission dialog's three icons.
    for name, icon in (('img_stopvoice', icon_voice), ('img_stopsitdown', icon_seat), ('img_stopin', icon_door)):
        w.put(f'ui/householder/{name}.svg', svg(48, 48, [
            el('circle', cx=24, cy=24, r=23, fill='#0d2a30', stroke=A.TEAL_LINE, stroke_width=1.5),
            group(6, 6, icon(36, A.GOLD_LIGHT))]))


def make_controls(w):
    w.put('ui/common/img_checkbox_nor.svg', svg(48, 48, [
        rounded(2, 2, 44, 44, 10, fill='#061417', stroke=A.TEAL_LINE, stroke_width=3)]))
    w.put('ui/common/img_checkbox_checked.svg', svg(48, 48, [
        stroke_path('M11,25 L21,35 L38,13', A.GOLD_LIGHT, 6)]))
    w.put('ui/common/tab_bottom_line.svg', svg(120, 6, [rounded(0, 0, 120, 6, 3, fill=A.GOLD_LIGHT)]))
    # Quick-raise slots, nine-sliced.
    w.put('ui/dialog/btn_raise_normal.svg', svg(60, 60, [
        rounded(2, 2, 56, 56, 14, fill='#0d2a30', stroke=A.TEAL_LINE, stroke_width=2.5)]))
    w.put('ui/dialog/btn_raise_selected.svg', svg(60, 60, [
        rounded(2, 2, 56, 56, 14, fill='#123b57', stroke='#4da9ff', stroke_width=3)]))


def diamond(color, edge):
    return [el('path', d='M6,10 L12,3 L24,3 L30,10 L18,33 Z', fill=color, stroke=edge, stroke_width=1.5,
               stroke_linejoin='round'),
            stroke_path('M6,10 L30,10 M12,3 L18,10 L24,3 M18,10 L18,33', edge, 1.2, opacity=0.8)]


def make_marks(w):
    w.put('ui/dialog/img_gamer_diamond.svg', svg(36, 36, diamond('#21effc', '#0b7f8a')))
    w.put('ui/dialog/img_gamer_diamond_dis.svg', svg(36, 36, diamond('#83a2a4', '#4f6466')))
    w.put('ui/dialog/img_gamer_gold.svg', svg(36, 36, [
        el('circle', cx=18, cy=18, r=15, fill=A.GOLD, stroke=A.GOLD_DARK, stroke_width=2),
        el('circle', cx=18, cy=18, r=9, fill='none', stroke=A.GOLD_LIGHT, stroke_width=2)]))
    # Sex marks: the man's arrow and the woman's cross.
    w.put('ui/dialog/img_playinfo_sex_man.svg', svg(32, 32, [
        el('circle', cx=13, cy=19, r=8, fill='none', stroke='#4da9ff', stroke_width=3),
        stroke_path('M19,13 L28,4 M20,4 L28,4 L28,12', '#4da9ff', 3)]))
    w.put('ui/dialog/img_playinfo_sex_woman.svg', svg(32, 32, [
        el('circle', cx=16, cy=11, r=8, fill='none', stroke='#ff6fa8', stroke_width=3),
        stroke_path('M16,19 L16,30 M11,25 L21,25', '#ff6fa8', 3)]))
    # The voice signature's button and the three frames that play in its place.
    w.put('ui/dialog/btn_voice_sign.svg', svg(64, 64, [
        el('circle', cx=32, cy=32, r=30, fill='#0d2a30', stroke=A.GOLD, stroke_width=2.5),
        el('path', d='M24,20 L46,32 L24,44 Z', fill=A.GOLD_LIGHT)]))
    for n in (1, 2, 3):
        waves = [el('circle', cx=32, cy=32, r=30, fill='#0d2a30', stroke=A.GOLD, stroke_width=2.5),
                 el('circle', cx=22, cy=32, r=4, fill=A.GOLD_LIGHT)]
        for k in range(1, n + 1):
            r = 6 + 8 * k
            waves.append(stroke_path(f'M{22 + r * 0.6:.1f},{32 - r * 0.8:.1f} A{r},{r} 0 0 1 {22 + r * 0.6:.1f},{32 + r * 0.8:.1f}',
                                     A.GOLD_LIGHT, 3))
        w.put(f'ui/dialog/img_play_voice2_{n}.svg', svg(64, 64, waves))


TABLE_FELTS = [('#1a7d5c', '#0b4634'), ('#1f5f9e', '#0f2f57'), ('#9e2a2f', '#571016'), ('#5b3a8e', '#2c1a4d')]


def make_previews(w):
    for n, (felt, rim) in enumerate(TABLE_FELTS):
        w.put(f'ui/dialog/game_set_table_{n}.svg', svg(240, 150, [
            rounded(2, 2, 236, 146, 73, fill='#3b2a1a', stroke=A.GOLD_DARK, stroke_width=3),
            rounded(14, 14, 212, 122, 61, fill=felt, stroke=rim, stroke_width=4),
            rounded(70, 62, 100, 26, 13, fill='none', stroke=A.WHITE, stroke_width=2, opacity=0.35)]))
    # Two card faces: the classic one and the white one.
    for n, (paper, ink) in enumerate([('#ffffff', A.RED), ('#f1f1f1', '#222222')]):
        body = [rounded(2, 2, 76, 106, 8, fill=paper, stroke='#888888', stroke_width=2),
                A.text_el('A', 10, 10, 22, 3.2, ink)]
        body += A.suit_els('heart' if n == 0 else 'spade', 23, 45, 34, ink)
        w.put(f'ui/dialog/img_poker_{n}.svg', svg(80, 110, body))


def make(w):
    make_members(w)
    make_controls(w)
    make_marks(w)
    make_previews(w)
