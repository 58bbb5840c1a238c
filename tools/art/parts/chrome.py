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
from . import table as _table  # its module adds the letters S, T, I and B, and has the style rims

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


def icon_autoplay(c):
    # A hand over a play mark: the server plays for me.
    return [el('circle', cx=40, cy=40, r=20, fill='none', stroke=c, stroke_width=3.5),
            el('path', d='M34,30 L52,40 L34,50 Z', fill=c)]


def icon_info(c):
    return [el('circle', cx=40, cy=40, r=20, fill='none', stroke=c, stroke_width=3.5), el('circle', cx=40, cy=30, r=2.8,
                                                                                           fill=c),
            line('M40,37 L40,52', 4, c)]


def icon_rebuy(c):
    # Chips again: a stack with a turning arrow over it.
    return [el('ellipse', cx=40, cy=52, rx=15, ry=6, fill='none', stroke=c, stroke_width=3.5),
            el('ellipse', cx=40, cy=43, rx=15, ry=6, fill='none', stroke=c, stroke_width=3.5),
            line('M26,28 C30,16 50,16 54,28', 3.5, c), line('M48,27 L55,29 L57,22', 3.5, c)]


def icon_addon(c):
    # More chips: a stack with a plus beside it.
    return [el('ellipse', cx=34, cy=52, rx=14, ry=6, fill='none', stroke=c, stroke_width=3.5),
            el('ellipse', cx=34, cy=42, rx=14, ry=6, fill='none', stroke=c, stroke_width=3.5),
            el('ellipse', cx=34, cy=32, rx=14, ry=6, fill='none', stroke=c, stroke_width=3.5),
            line('M56,22 L56,40 M47,31 L65,31', 4, c)]


# Item id -> (word, icon). The owner's row (6) lives in its own folder. 8 and 12 are the
# sit-and-go menu's auto play and contest information, 10 and 11 the tournament's rebuy and add-on.
MENU_ITEMS = {
    1: ('EXIT', icon_exit),
    2: ('STAND UP', icon_stand),
    3: ('BUY CHIPS', icon_chips),
    5: ('RULES', icon_rules),
    6: ('ROOM ADMIN', icon_admin),
    7: ('SETTINGS', icon_settings),
    8: ('AUTO PLAY', icon_autoplay),
    12: ('GAME INFO', icon_info),
    14: ('SIT OUT', icon_away),
    15: ('SHOP', icon_shop),
    16: ('SIT BACK', icon_back),
    17: ('CASH OUT', icon_cashout),
    10: ('REBUY', icon_rebuy),
    11: ('ADD-ON', icon_addon),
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
    # A 60 x 60 plate for nine slices: 24 px corners, the middle 12 px stretch. It follows the
    # table style: the other styles' plates take the rim of that style's head frames.
    defs = [A.linear_gradient('pb', [(0, '#10272c'), (1, '#06121a')])]
    for style, (rim, _) in _table.STYLE_RINGS.items():
        suffix = '' if style == 0 else f'_{style}'
        w.put(f'ui/playgame/img_game_prompt_bg{suffix}.svg', svg(60, 60, [
            rounded(1, 1, 58, 58, 18, fill='url(#pb)', opacity=0.88, stroke=rim, stroke_width=1.5,
                    stroke_opacity=0.6)], defs))


# --------------------------------------------------------------------------------------------
# Focus light
# --------------------------------------------------------------------------------------------

def make_focus_light(w):
    # A beam from the middle of the left edge, widening to the right; the table draws it faint.
    defs = [A.linear_gradient('beam', [(0, '#fff6c8', 1), (0.7, '#fff1a8', 0.85), (1, '#ffe680', 0.25)], 0, 0, 1, 0)]
    w.put('ui/playgame/game_focus_light.svg', svg(420, 160, [
        el('path', d='M0,74 L420,0 L420,160 L0,86 Z', fill='url(#beam)')], defs))




# --------------------------------------------------------------------------------------------
# Seat action tags
# --------------------------------------------------------------------------------------------

TAG_W, TAG_H = 60, 30
# Picture -> (word, fill).
ACTION_TAGS = {
    'userstatus_img1': ('RAISE', '#c0392b'),
    'userstatus_img2': ('ALL IN', '#8e1b5a'),
    'userstatus_img3': ('CALL', '#1f7a4d'),
    'userstatus_img4': ('FOLD', '#5b5f63'),
    'userstatus_img5': ('CHECK', '#1f6d9a'),
    'userstatus_showcards1': ('SHOW', '#b07a12'),
    'userstatus_calltime_img1': ('TIME', '#b8551b'),
    'userstatus_bet': ('BET', '#c0392b'),
    'userstatus_newblind': ('BLIND', '#6a4bb0'),
    'userstatus_straddle': ('STRADDLE', '#2b7f86'),
    'userstatus_buried': ('BURIED', '#4a4a52'),
    'userstatus_showdown': ('SHOWDOWN', '#b07a12'),
}


def fitted_word(word, cx, cy, max_w, height, stroke, color):
    # The stroke font is scaled down until the word fits the plate.
    h = height
    while A.text_width(word, h, stroke) > max_w and h > 6:
        h -= 0.5
    return A.text_centered(word, cx, cy - h / 2, h, stroke * h / height, color)


def action_tag(word, fill):
    body = [rounded(1, 1, TAG_W - 2, TAG_H - 2, 9, fill=fill, stroke=A.WHITE, stroke_width=1.5, stroke_opacity=0.8)]
    body.append(fitted_word(word, TAG_W / 2, TAG_H / 2, TAG_W - 10, 14, 2.6, A.WHITE))
    return svg(TAG_W, TAG_H, body)


def make_action_tags(w):
    for key, (word, fill) in ACTION_TAGS.items():
        w.put(f'ui/playgame/userstatus/{key}.svg', action_tag(word, fill))
    # The away picture over another player's head: a dimmed disc, the word low on it, the middle
    # left to the countdown's seconds.
    w.put('ui/playgame/userstatus/userstatus_occupy_leave_other.svg', svg(110, 110, [
        el('circle', cx=55, cy=55, r=54, fill='#000000', opacity=0.6),
        A.text_centered('AWAY', 55, 78, 14, 2.6, A.GOLD_LIGHT)]))


# --------------------------------------------------------------------------------------------
# Voice bubble, chat strip and speech bubbles
# --------------------------------------------------------------------------------------------

def waves(n, color=A.WHITE):
    # n of three arcs lit, pointing right from a dot.
    body = [el('circle', cx=8, cy=16, r=3.5, fill=color)]
    for k in range(3):
        r = 7 + k * 6
        body.append(el('path', d=f'M{8 + r * 0.6:.1f},{16 - r * 0.8:.1f} A{r},{r} 0 0,1 {8 + r * 0.6:.1f},{16 + r * 0.8:.1f}',
                       fill='none', stroke=color, stroke_width=3, stroke_linecap='round',
                       opacity=1 if k < n else 0.25))
    return body


def make_voice(w):
    w.put('ui/game_chat/img_voice_bg.svg', svg(90, 44, [
        rounded(1, 1, 88, 42, 20, fill='#ffffff', opacity=0.92, stroke=A.GOLD, stroke_width=2)]))
    for n in (1, 2, 3):
        w.put(f'ui/game_chat/img_play_voice_{n}.svg', svg(30, 32, waves(n, '#27313a')))
    for n in (1, 2):
        horn = [el('path', d='M4,12 L10,12 L18,5 L18,27 L10,20 L4,20 Z', fill=A.GOLD_LIGHT)]
        for k in range(n):
            r = 6 + 5 * k
            horn.append(el('path', d=f'M{21 + k},{16 - r * 0.7:.1f} A{r},{r} 0 0,1 {21 + k},{16 + r * 0.7:.1f}',
                           fill='none', stroke=A.GOLD_LIGHT, stroke_width=2.5, stroke_linecap='round'))
        w.put(f'ui/playgame/img_chat_horn_time_{n}.svg', svg(34, 32, horn))
    w.put('ui/game_chat/img_chat_item_bg.svg', svg(300, 40, [
        rounded(0, 2, 300, 36, 18, fill='#000000', opacity=0.5)]))
    w.put('ui/game_chat/img_chat_text.svg', svg(40, 40, [
        rounded(3, 5, 34, 26, 8, fill=A.WHITE), el('path', d='M10,30 L8,38 L18,30 Z', fill=A.WHITE),
        el('circle', cx=12, cy=18, r=2.6, fill='#27313a'), el('circle', cx=20, cy=18, r=2.6, fill='#27313a'),
        el('circle', cx=28, cy=18, r=2.6, fill='#27313a')]))


def speech_bubble(width, tail_left):
    # 44 px high; the tail hangs below the side edge the bubble grows from.
    h = 44
    body = [rounded(1, 1, width - 2, h - 12, 14, fill=A.WHITE, stroke='#c9c9c9', stroke_width=1.5)]
    if tail_left:
        body.append(el('path', d='M14,31 L10,43 L28,31 Z', fill=A.WHITE))
    else:
        body.append(el('path', d=f'M{width - 14},31 L{width - 10},43 L{width - 28},31 Z', fill=A.WHITE))
    return svg(width, h, body)


def make_speech_bubbles(w):
    w.put('ui/game_chat/game_chat1.svg', speech_bubble(70, True))
    w.put('ui/game_chat/game_chat2.svg', speech_bubble(70, False))
    w.put('ui/game_chat/game_chat1_big.svg', speech_bubble(66, True))
    w.put('ui/game_chat/game_chat2_big.svg', speech_bubble(66, False))


# --------------------------------------------------------------------------------------------
# Emoji sheet, interactive expression pictures and the skeletal expressions
# --------------------------------------------------------------------------------------------

EMOJI = 64


def face(cx, cy, r, mood, fill='#ffd34d'):
    """A round face; `mood` picks the eyes and the mouth."""
    body = [el('circle', cx=cx, cy=cy, r=r, fill=fill, stroke='#c98a12', stroke_width=r * 0.06)]
    ex, ey, er = r * 0.36, r * 0.22, r * 0.1
    eyes = mood in ('sleep', 'happy', 'shy', 'love', 'cool')
    for sx in (-1, 1):
        x = cx + sx * ex
        if mood == 'cool':
            body.append(rounded(x - r * 0.28, cy - ey - r * 0.12, r * 0.56, r * 0.26, r * 0.1, fill='#1b1b1f'))
        elif mood == 'love':
            body.append(el('circle', cx=x, cy=cy - ey, r=er * 1.6, fill='#e0245e'))
        elif eyes:
            body.append(line(f'M{x - er * 1.5:.1f},{cy - ey:.1f} Q{x:.1f},{cy - ey - er * 2:.1f} {x + er * 1.5:.1f},{cy - ey:.1f}',
                             r * 0.07, '#5a3a00'))
        else:
            body.append(el('circle', cx=x, cy=cy - ey, r=er, fill='#5a3a00'))
    my = cy + r * 0.35
    if mood in ('sad', 'cry', 'angry', 'pitiful'):
        body.append(line(f'M{cx - r * 0.35:.1f},{my + r * 0.1:.1f} Q{cx:.1f},{my - r * 0.2:.1f} {cx + r * 0.35:.1f},{my + r * 0.1:.1f}',
                         r * 0.08, '#5a3a00'))
    elif mood in ('wow', 'speechless'):
        body.append(el('ellipse', cx=cx, cy=my, rx=r * 0.14, ry=r * 0.18, fill='#5a3a00'))
    else:
        body.append(line(f'M{cx - r * 0.38:.1f},{my - r * 0.08:.1f} Q{cx:.1f},{my + r * 0.3:.1f} {cx + r * 0.38:.1f},{my - r * 0.08:.1f}',
                         r * 0.08, '#5a3a00'))
    if mood == 'cry':
        body.append(el('ellipse', cx=cx - ex, cy=cy + r * 0.05, rx=r * 0.07, ry=r * 0.16, fill='#4aa3e8'))
    if mood in ('shy', 'love'):
        for sx in (-1, 1):
            body.append(el('ellipse', cx=cx + sx * r * 0.55, cy=cy + r * 0.15, rx=r * 0.14, ry=r * 0.08, fill='#f08080',
                           opacity=0.8))
    if mood == 'angry':
        body[0] = el('circle', cx=cx, cy=cy, r=r, fill='#f07a4a', stroke='#b0401a', stroke_width=r * 0.06)
    return body


EMOJI_MOODS = ['happy', 'love', 'wow', 'cool', 'angry', 'cry', 'happy', 'cool', 'sad', 'shy', 'wow', 'shy', 'happy',
               'speechless', 'happy', 'speechless', 'sleep', 'wow', 'angry', 'sleep', 'happy', 'angry', 'love', 'shy',
               'happy', 'love', 'happy', 'wow', 'pitiful', 'happy']


def make_emoji(w):
    cols = 6
    rows = (len(EMOJI_MOODS) + cols - 1) // cols
    body, frames = [], {}
    for i, mood in enumerate(EMOJI_MOODS):
        x, y = (i % cols) * EMOJI, (i // cols) * EMOJI
        body += face(x + EMOJI / 2, y + EMOJI / 2, EMOJI / 2 - 3, mood)
        frames[f'emoji_{i + 1}.png'] = {'x': x, 'y': y, 'w': EMOJI, 'h': EMOJI}
    w.put('ui/game_chat/new_moji.svg', svg(cols * EMOJI, rows * EMOJI, body))
    w.put('ui/game_chat/new_moji.plist', dump({'image': 'new_moji.png', 'frames': frames}))


PHIZ = ['xihongshi', 'zhuaji', 'bingtong', 'niubei', 'dayu', 'dianzan', 'meigui', 'qinwen', 'xiaotou', 'zhadan']
PHIZ_LOOK = {
    'xihongshi': [el('circle', cx=32, cy=36, r=22, fill='#e8352e'), el('path', d='M22,16 L32,22 L42,16 L32,14 Z', fill='#3c9a3c')],
    'zhuaji': [el('circle', cx=32, cy=32, r=10, fill='#e6a73c'), el('ellipse', cx=20, cy=18, rx=6, ry=8, fill='#e6a73c'),
               el('ellipse', cx=44, cy=18, rx=6, ry=8, fill='#e6a73c'), el('ellipse', cx=32, cy=48, rx=16, ry=10, fill='#e6a73c')],
    'bingtong': [rounded(16, 14, 32, 40, 6, fill='#a9c7d8', stroke='#5d8aa3', stroke_width=3)],
    'niubei': [el('path', d='M18,16 L46,16 L40,50 L24,50 Z', fill='#f3d77a', stroke='#9c7a22', stroke_width=3)],
    'dayu': [el('path', d='M8,32 C20,12 40,12 50,32 C40,52 20,52 8,32 Z M50,32 L60,20 L60,44 Z', fill='#4a90d9')],
    'dianzan': [el('path', d='M14,30 L24,30 L24,54 L14,54 Z M26,30 L34,12 C40,12 40,20 38,28 L52,28 C56,28 56,34 54,36 '
                           'L50,52 C49,54 47,54 45,54 L26,54 Z', fill='#f3b33a')],
    'meigui': [el('circle', cx=32, cy=24, r=14, fill='#d62b4d'), line('M32,38 L32,58', 4, '#3c9a3c')],
    'qinwen': [el('path', d='M16,30 C16,18 32,22 32,30 C32,22 48,18 48,30 C48,42 32,48 32,48 C32,48 16,42 16,30 Z',
                  fill='#e0245e')],
    'xiaotou': [el('circle', cx=32, cy=32, r=22, fill='#3b3b44'), rounded(14, 24, 36, 10, 5, fill='#1b1b1f')],
    'zhadan': [el('circle', cx=30, cy=38, r=18, fill='#26262b'), line('M40,22 L48,12', 4, '#9c7a22'),
               el('circle', cx=50, cy=10, r=4, fill='#ff9a2e')],
}


def make_phiz(w):
    for name in PHIZ:
        w.put(f'ui/game_chat/phiz/interact_phiz_small_{name}.svg', svg(64, 64, PHIZ_LOOK[name]))


# Five skeleton groups of six movements each: a face and a sign that each movement moves its
# own way (a movement index picks one of the poses).
EXPRESSION_GROUPS = {
    8: ['cool', 'happy', 'love', 'wow', 'wow', 'happy'],
    9: ['happy', 'shy', 'shy', 'happy', 'shy', 'happy'],
    10: ['sad', 'angry', 'angry', 'pitiful', 'happy', 'speechless'],
    11: ['speechless', 'sad', 'wow', 'happy', 'cry', 'sad'],
    12: ['love', 'love', 'love', 'love', 'love', 'love'],
}


def make_expressions(w):
    for n, moods in EXPRESSION_GROUPS.items():
        name = f'smiley{n}'
        size = 120
        body, frames = [], {}
        for i, mood in enumerate(moods):
            body += face(i * size + size / 2, size / 2, size / 2 - 6, mood)
            frames[f'{name}_face{i}.png'] = {'x': i * size, 'y': 0, 'w': size, 'h': size}
        w.put(f'animations/expression/{name}/{name}0.svg', svg(len(moods) * size, size, body))
        w.put(f'animations/expression/{name}/{name}0.plist', dump({'image': f'{name}0.png', 'frames': frames}))
        parts, movements = [], []
        for i in range(len(moods)):
            parts.append({'name': f'face{i}', 'frame': f'{name}_face{i}.png', 'x': 0, 'y': 0, 'z': i})
        for i in range(len(moods)):
            tracks = {}
            for j in range(len(moods)):
                if j != i:
                    tracks[f'face{j}'] = [{'t': 0, 'opacity': 0}]
            swing = [0, -12, 12, 0] if i % 2 else [0, 8, -8, 0]
            tracks[f'face{i}'] = [{'t': 0, 'scale': 0.8, 'rotation': swing[0], 'opacity': 255},
                                  {'t': 0.4, 'scale': 1.1, 'rotation': swing[1]},
                                  {'t': 0.8, 'scale': 0.95, 'rotation': swing[2]},
                                  {'t': 1.2, 'scale': 1.0, 'rotation': swing[3]}]
            movements.append({'name': f'Animation{i}', 'duration': 1.2, 'loop': True, 'tracks': tracks})
        w.put(f'animations/expression/{name}/{name}.ExportJson', dump({
            'sheets': [f'{name}0.plist'], 'parts': parts, 'movements': movements}))


# --------------------------------------------------------------------------------------------
# All-in, places, the win effect
# --------------------------------------------------------------------------------------------

def make_allin(w):
    w.put('ui/playgame/img_allin.svg', svg(96, 40, [
        rounded(2, 2, 92, 36, 18, fill='#8e1b5a', stroke=A.GOLD_LIGHT, stroke_width=2.5),
        fitted_word('ALL IN', 48, 20, 78, 18, 3.2, A.GOLD_LIGHT)]))
    # The looping glow around the head: a ring that breathes and a spark that circles it.
    defs = [A.radial_gradient('ag', [(0, '#ff7ab8', 0), (0.72, '#ff4f9a', 0), (0.84, '#ff4f9a', 0.85),
                                     (1, '#ff4f9a', 0)], 80, 80, 80)]
    # The ring and the spark side by side on one sheet.
    w.put('animations/allin/allin0.svg', svg(192, 160, [
        el('circle', cx=80, cy=80, r=80, fill='url(#ag)'),
        el('circle', cx=176, cy=16, r=15, fill='#fff0f7', opacity=0.5), el('circle', cx=176, cy=16, r=7, fill='#ffffff')],
        defs))
    w.put('animations/allin/allin0.plist', dump({'image': 'allin0.png', 'frames': {
        'allin_ring.png': {'x': 0, 'y': 0, 'w': 160, 'h': 160},
        'allin_spark.png': {'x': 160, 'y': 0, 'w': 32, 'h': 32}}}))
    spark_track = []
    for k in range(9):
        a = math.radians(90 - k * 45)
        spark_track.append({'t': round(k * 0.2, 3), 'x': round(68 * math.cos(a), 2), 'y': round(68 * math.sin(a), 2)})
    w.put('animations/allin/allin.ExportJson', dump({
        'sheets': ['allin0.plist'],
        'parts': [{'name': 'ring', 'frame': 'allin_ring.png', 'x': 0, 'y': 0, 'z': 0},
                  {'name': 'spark', 'frame': 'allin_spark.png', 'x': 0, 'y': 0, 'z': 1}],
        'movements': [
            {'name': 'Animation1', 'duration': 0.8, 'loop': False,
             'tracks': {'ring': [{'t': 0, 'scale': 0.6, 'opacity': 0}, {'t': 0.8, 'scale': 1, 'opacity': 255}]}},
            {'name': 'Animation2', 'duration': 1.6, 'loop': True,
             'tracks': {'ring': [{'t': 0, 'scale': 0.96, 'opacity': 200}, {'t': 0.8, 'scale': 1.04, 'opacity': 255},
                                 {'t': 1.6, 'scale': 0.96, 'opacity': 200}],
                        'spark': spark_track}}]}))


def make_ranks(w):
    for place in range(2, 10):
        for reward in (False, True):
            fill = '#b07a12' if reward else '#3b4248'
            body = [el('circle', cx=40, cy=40, r=38, fill='#000000', opacity=0.55),
                    el('circle', cx=40, cy=40, r=30, fill=fill, stroke=A.GOLD_LIGHT if reward else '#9aa3a8',
                       stroke_width=3),
                    A.text_centered(str(place), 40, 26, 28, 4.5, A.WHITE)]
            if reward:
                body.append(el('path', d='M24,8 L30,18 L40,6 L50,18 L56,8 L54,22 L26,22 Z', fill=A.GOLD_LIGHT))
            name = 'sng_user_rank_reward' if reward else 'sng_user_rank'
            w.put(f'ui/match/{name}_{place}.svg', svg(80, 80, body))


def make_win(w):
    defs = [A.linear_gradient('pw', [(0, '#fff3b0'), (1, '#d9a520')])]
    w.put('ui/playgame/pop_win.svg', svg(150, 60, [
        rounded(4, 6, 142, 48, 24, fill='#5a1a0a', opacity=0.8, stroke='url(#pw)', stroke_width=3),
        A.text_centered('WIN', 75, 17, 26, 5, '#ffe27a')], defs))
    rays = []
    for k in range(12):
        a = math.radians(k * 30)
        rays.append(el('path', d=f'M100,100 L{100 + 98 * math.cos(a - 0.08):.1f},{100 + 98 * math.sin(a - 0.08):.1f} '
                                 f'L{100 + 98 * math.cos(a + 0.08):.1f},{100 + 98 * math.sin(a + 0.08):.1f} Z',
                       fill='#ffe27a', opacity=0.55))
    word = [rounded(208, 10, 180, 70, 30, fill='#7a1a0a', stroke='#ffe27a', stroke_width=4),
            A.text_centered('WIN', 298, 24, 40, 7, '#ffe27a')]
    w.put('animations/win/win0.svg', svg(400, 200, rays + word))
    w.put('animations/win/win0.plist', dump({'image': 'win0.png', 'frames': {
        'win_rays.png': {'x': 0, 'y': 0, 'w': 200, 'h': 200},
        'win_word.png': {'x': 200, 'y': 0, 'w': 200, 'h': 90}}}))
    w.put('animations/win/win.ExportJson', dump({
        'sheets': ['win0.plist'],
        'parts': [{'name': 'rays', 'frame': 'win_rays.png', 'x': 0, 'y': 0, 'z': 0},
                  {'name': 'word', 'frame': 'win_word.png', 'x': 0, 'y': 0, 'z': 1}],
        'movements': [{'name': 'Animation1', 'duration': 2.0, 'loop': False, 'tracks': {
            'rays': [{'t': 0, 'scale': 0.2, 'opacity': 0, 'rotation': 0},
                     {'t': 0.4, 'scale': 1.1, 'opacity': 255, 'rotation': 30},
                     {'t': 1.6, 'scale': 1.0, 'opacity': 220, 'rotation': 90},
                     {'t': 2.0, 'scale': 1.0, 'opacity': 0, 'rotation': 110}],
            'word': [{'t': 0, 'scale': 0.3, 'opacity': 0}, {'t': 0.3, 'scale': 1.2, 'opacity': 255},
                     {'t': 0.5, 'scale': 1.0}, {'t': 1.7, 'scale': 1.0, 'opacity': 255},
                     {'t': 2.0, 'scale': 1.1, 'opacity': 0}]}}]}))


def make_seat_chrome(w):
    make_action_tags(w)
    make_voice(w)
    make_speech_bubbles(w)
    make_emoji(w)
    make_phiz(w)
    make_expressions(w)
    make_allin(w)
    make_ranks(w)
    make_win(w)


def make_autoplay(w):
    # The back-from-auto-play button over my seat: a lit pill with a play mark; its words come
    # from the text table, on the left part of the pill.
    defs = [A.linear_gradient('ap', [(0, '#2f6d73'), (1, '#0f2429')])]
    w.put('ui/match/sng_btn_cancel_autoplay.svg', svg(150, 70, [
        rounded(3, 5, 144, 60, 30, fill='url(#ap)', opacity=0.95, stroke=A.GOLD, stroke_width=3),
        el('circle', cx=120, cy=35, r=17, fill=A.GOLD_LIGHT),
        el('path', d='M114,25 L130,35 L114,45 Z', fill=A.TEAL_DARK)], defs))


def make(w):
    make_menu(w)
    make_autoplay(w)
    make_prompt(w)
    make_focus_light(w)
    make_seat_chrome(w)
