"""The chat side panels and the thrown expressions: the panels' background, the chat panel's
input frame, send and back buttons, its speech bubbles and speaker icons (still and playing),
the emoji picker's page marks, and for each of the ten interactive expressions the picture that
flies from the thrower and the skeletal animation that plays on the target (a sheet of parts,
the sheet's frame list and the movement file)."""

import json
import math

import make_art as A
from make_art import el, svg
from . import chrome as _chrome


def dump(obj):
    return json.dumps(obj, indent=2, sort_keys=True) + '\n'


def rounded(x, y, w, h, r, **kw):
    return el('rect', x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), **kw)


def stroke(d, width, color, opacity=None):
    return el('path', d=d, fill='none', stroke=color, stroke_width=float(width), stroke_linecap='round',
              stroke_linejoin='round', opacity=opacity)


def group(body, tx=0, ty=0, s=1, rot=0, flip=False):
    sx = -s if flip else s
    m = f'translate({A.num(tx)} {A.num(ty)}) rotate({A.num(rot)}) scale({A.num(sx)} {A.num(s)})'
    return [f'<g transform="{m}">'] + list(body) + ['</g>']


# --------------------------------------------------------------------------------------------
# Panels
# --------------------------------------------------------------------------------------------

def input_frame():
    return svg(120, 64, [rounded(1.5, 1.5, 117, 61, 30, fill='#ffffff', stroke='#9fb4b8', stroke_width=3)])


def round_button(icon, fill):
    defs = [A.linear_gradient('rb', [(0, A.shade(fill, 1.35)), (1, fill)])]
    return svg(96, 64, [rounded(2, 2, 92, 60, 30, fill='url(#rb)', stroke=A.GOLD_LIGHT, stroke_width=2.5)] + icon, defs)


def send_icon():
    # A paper plane: the sign for sending that needs no words.
    return [el('path', d='M30,33 L68,16 L56,50 L46,38 Z', fill=A.WHITE),
            el('path', d='M46,38 L68,16 L42,44 Z', fill='#cfe8ea'),
            stroke('M46,38 L44,48', 3, A.WHITE)]


def back_icon():
    return [stroke('M36,20 L60,44 M60,20 L36,44', 6, A.WHITE)]


def bubble(fill, line, tail_left):
    # Nine-sliced by the panels (the corners stay round): the tail points at the head.
    w, h = 60, 48
    body = [rounded(6, 1, w - 12, h - 2, 14, fill=fill, stroke=line, stroke_width=1.5)]
    if tail_left:
        body.append(el('path', d='M7,14 L0,20 L7,26 Z', fill=fill))
    else:
        body.append(el('path', d=f'M{w - 7},14 L{w},20 L{w - 7},26 Z', fill=fill))
    return svg(w, h, body)


def speaker(n, color, right):
    # A speaker with n of three waves lit; `right` points it at the right edge (own rows).
    body = [el('path', d='M4,12 L10,12 L17,5 L17,27 L10,20 L4,20 Z', fill=color)]
    for k in range(3):
        r = 6 + 5 * k
        body.append(el('path', d=f'M{20 + k},{16 - r * 0.7:.1f} A{r},{r} 0 0,1 {20 + k},{16 + r * 0.7:.1f}',
                       fill='none', stroke=color, stroke_width=2.6, stroke_linecap='round',
                       opacity=1 if k < n else 0.2))
    return svg(36, 32, group(body, 36, 0, flip=True) if not right else body)


def head_frame():
    return svg(80, 80, [el('circle', cx=40, cy=40, r=38, fill='#0f2429', stroke=A.GOLD, stroke_width=3)])


def make_panels(w):
    w.put('ui/game_chat/chat_input_bg.svg', input_frame())
    w.put('ui/game_chat/btn_chat_send.svg', round_button(send_icon(), '#1f8a63'))
    w.put('ui/game_chat/btn_chat_cancel.svg', round_button(back_icon(), '#8a3a2a'))
    w.put('ui/game_chat/chat_bubble_left.svg', bubble('#ffffff', '#c9c9c9', True))
    w.put('ui/game_chat/chat_bubble_right.svg', bubble('#9be27a', '#6fb552', False))
    w.put('ui/game_chat/chat_head_bg.svg', head_frame())
    for n in (1, 2, 3):
        w.put(f'ui/game_chat/img_chat_voice_record_left_time_{n}.svg', speaker(n, '#27313a', False))
        w.put(f'ui/game_chat/img_chat_voice_record_right_time_{n}.svg', speaker(n, '#1d4a22', True))
    w.put('ui/game_chat/img_chat_voice_left.svg', speaker(3, '#27313a', False))
    w.put('ui/game_chat/img_chat_voice_right.svg', speaker(3, '#1d4a22', True))
    w.put('ui/game_chat/img_house_master.svg', svg(36, 36, [
        el('circle', cx=18, cy=18, r=17, fill='#9c7a22'),
        el('path', d='M8,24 L8,12 L13,17 L18,9 L23,17 L28,12 L28,24 Z', fill=A.GOLD_LIGHT)]))
    w.put('ui/game_chat/face_dot.svg', svg(20, 20, [el('circle', cx=10, cy=10, r=6, fill='#ffffff', opacity=0.35)]))
    w.put('ui/game_chat/face_dot_on.svg', svg(20, 20, [el('circle', cx=10, cy=10, r=7, fill=A.GOLD_LIGHT)]))


# --------------------------------------------------------------------------------------------
# The thrown expressions
# --------------------------------------------------------------------------------------------

def tomato(s=1.0):
    return [el('circle', cx=0, cy=4 * s, r=26 * s, fill='#e8352e', stroke='#a31c17', stroke_width=2 * s),
            el('ellipse', cx=-9 * s, cy=-6 * s, rx=7 * s, ry=4 * s, fill='#ff8a80', opacity=0.7),
            el('path', d=f'M{-12 * s},{-20 * s} L0,{-12 * s} L{12 * s},{-20 * s} L{4 * s},{-24 * s} L0,{-30 * s} '
                         f'L{-4 * s},{-24 * s} Z', fill='#3c9a3c')]


def chicken():
    return [el('ellipse', cx=0, cy=8, rx=24, ry=20, fill='#f5f0e6', stroke='#b9a98a', stroke_width=2),
            el('circle', cx=16, cy=-14, r=12, fill='#f5f0e6', stroke='#b9a98a', stroke_width=2),
            el('path', d='M12,-26 L15,-33 L18,-27 L22,-32 L23,-24 Z', fill='#e0362c'),
            el('path', d='M27,-15 L36,-12 L27,-9 Z', fill='#f2a51a'),
            el('circle', cx=18, cy=-16, r=2.2, fill='#1b1b1f'),
            el('path', d='M-24,2 C-34,-6 -34,14 -22,16 Z', fill='#e6dccb'),
            stroke('M-6,27 L-8,36 M6,27 L8,36', 3, '#f2a51a')]


def bucket():
    return [el('path', d='M-24,-24 L24,-24 L18,28 L-18,28 Z', fill='#a9c7d8', stroke='#5d8aa3', stroke_width=3),
            el('ellipse', cx=0, cy=-24, rx=24, ry=6, fill='#4aa3e8', stroke='#5d8aa3', stroke_width=2),
            stroke('M-24,-24 C-24,-46 24,-46 24,-24', 3, '#5d8aa3')]


def mug():
    return [rounded(-18, -18, 32, 44, 6, fill='#f3b33a', stroke='#9c7a22', stroke_width=2.5),
            stroke('M14,-6 C28,-6 28,16 14,16', 4, '#9c7a22'),
            el('ellipse', cx=-2, cy=-20, rx=19, ry=8, fill='#fffbe8', stroke='#e8dcb0', stroke_width=1.5),
            el('circle', cx=-10, cy=-26, r=6, fill='#fffbe8')]


def fish():
    return [el('path', d='M-30,0 C-18,-20 14,-20 24,0 C14,20 -18,20 -30,0 Z', fill='#4a90d9', stroke='#2a5f9a',
               stroke_width=2),
            el('path', d='M22,0 L38,-14 L34,0 L38,14 Z', fill='#2a5f9a'),
            el('circle', cx=-18, cy=-4, r=3, fill='#ffffff'), el('circle', cx=-18, cy=-4, r=1.5, fill='#1b1b1f'),
            stroke('M-4,-10 C0,-4 0,4 -4,10', 2, '#9cc6f0')]


def thumb():
    return [el('path', d='M-22,-2 L-12,-2 L-12,26 L-22,26 Z', fill='#d98f1a'),
            el('path', d='M-10,-2 L-2,-24 C6,-26 8,-16 5,-6 L20,-6 C26,-6 27,1 24,4 C27,6 26,12 22,13 '
                         'C25,16 23,21 19,21 C21,24 18,28 14,28 L-10,28 Z', fill='#f3b33a', stroke='#b07a12',
               stroke_width=2)]


def rose():
    return [stroke('M0,10 C-4,24 4,34 0,46', 4, '#3c9a3c'),
            el('path', d='M0,28 C-14,20 -18,32 -4,34 Z', fill='#3c9a3c'),
            el('circle', cx=0, cy=-6, r=18, fill='#d62b4d', stroke='#8f1430', stroke_width=2),
            stroke('M-8,-8 C-4,-16 6,-14 6,-6 C6,0 -2,2 -4,-4', 2.5, '#8f1430')]


def lips():
    return [el('path', d='M-26,0 C-16,-14 -6,-12 0,-6 C6,-12 16,-14 26,0 C16,14 -16,14 -26,0 Z', fill='#e0245e',
               stroke='#9a0f3a', stroke_width=2),
            stroke('M-22,0 C-10,4 10,4 22,0', 2, '#9a0f3a')]


def heart(s=1.0, fill='#ff4f7a'):
    return [el('path', d=f'M0,{8 * s} C{-14 * s},{-2 * s} {-10 * s},{-14 * s} 0,{-6 * s} '
                         f'C{10 * s},{-14 * s} {14 * s},{-2 * s} 0,{8 * s} Z', fill=fill)]


def hand():
    return [el('path', d='M-20,-6 C-20,-16 -8,-16 -6,-8 L-4,-20 C-2,-26 6,-26 6,-18 L6,-8 C8,-14 16,-14 16,-6 '
                         'L16,14 C16,24 6,28 -4,28 L-10,28 C-18,28 -22,20 -20,12 Z', fill='#3b3b44', stroke='#1b1b1f',
               stroke_width=2),
            rounded(-16, 26, 30, 10, 3, fill='#26262b')]


def coin():
    return [el('circle', cx=0, cy=0, r=14, fill=A.GOLD_LIGHT, stroke=A.GOLD_DARK, stroke_width=2.5),
            A.text_centered('$' if '$' in A.GLYPHS else '0', 0, -8, 16, 3, A.GOLD_DARK)]


def bomb():
    return [el('circle', cx=0, cy=6, r=24, fill='#26262b', stroke='#000000', stroke_width=2),
            el('ellipse', cx=-9, cy=-4, rx=7, ry=4, fill='#5a5a66'),
            rounded(-8, -24, 16, 10, 2, fill='#3b3b44'),
            stroke('M0,-24 C4,-34 12,-34 16,-40', 3, '#9c7a22')]


def flash():
    pts = []
    for k in range(16):
        a = math.radians(k * 22.5)
        r = 44 if k % 2 == 0 else 22
        pts.append(f'{A.num(r * math.cos(a))},{A.num(r * math.sin(a))}')
    return [el('path', d='M' + ' L'.join(pts) + ' Z', fill='#ffb13b'),
            el('circle', cx=0, cy=0, r=18, fill='#fff3b0')]


def spark(color=A.GOLD_LIGHT):
    return [el('path', d='M0,-12 L3,-3 L12,0 L3,3 L0,12 L-3,3 L-12,0 L-3,-3 Z', fill=color)]


def drop(color='#4aa3e8'):
    return [el('path', d='M0,-10 C6,-2 8,3 8,6 C8,11 -8,11 -8,6 C-8,3 -6,-2 0,-10 Z', fill=color)]


def splat():
    body = [el('ellipse', cx=0, cy=0, rx=30, ry=20, fill='#d92a24')]
    for k in range(7):
        a = math.radians(k * 51)
        body.append(el('circle', cx=A.num(30 * math.cos(a)), cy=A.num(20 * math.sin(a)), r=7, fill='#d92a24'))
    body.append(el('path', d='M-8,-12 L0,-6 L8,-12 L2,-16 Z', fill='#3c9a3c'))
    return body


def petal():
    return [el('ellipse', cx=0, cy=0, rx=6, ry=9, fill='#e8416a')]


def smoke():
    return [el('circle', cx=-10, cy=4, r=14, fill='#8a8f96', opacity=0.8),
            el('circle', cx=8, cy=-4, r=16, fill='#a3a8ae', opacity=0.8),
            el('circle', cx=12, cy=10, r=10, fill='#7a7f86', opacity=0.8)]


# What each expression flies as (drawn in a 64 x 64 box at its centre).
FLYING = {
    'xihongshi': lambda: tomato(0.9), 'zhuaji': chicken, 'bingtong': bucket, 'niubei': mug, 'dayu': fish,
    'dianzan': thumb, 'meigui': rose, 'qinwen': lips, 'xiaotou': hand, 'zhadan': bomb,
}


def key(t, **kw):
    out = {'t': round(t, 3)}
    for k, v in kw.items():
        out[k] = round(v, 2) if isinstance(v, float) else v
    return out


# Each skeleton: its parts (name, drawing, cell size, rest x, y, z) and one movement's tracks.
def tracks_xihongshi():
    parts = [('tomato', tomato(1.2), 80, 0, 0, 1), ('splat', splat(), 80, 0, -4, 0)]
    for k in range(4):
        parts.append((f'drop{k}', drop('#e8352e'), 24, 0, 0, 2))
    tr = {'tomato': [key(0, scale=1.0), key(0.12, scaleX=1.4, scaleY=0.5), key(0.25, scaleX=1.6, scaleY=0.3, opacity=0)],
          'splat': [key(0, scale=0.2, opacity=0), key(0.12, scale=0.4, opacity=255), key(0.3, scale=1.2),
                    key(1.2, scale=1.2), key(1.6, scale=1.2, opacity=0)]}
    for k in range(4):
        a = math.radians(30 + k * 40)
        tr[f'drop{k}'] = [key(0, opacity=0), key(0.12, opacity=255),
                          key(0.6, x=60 * math.cos(a), y=40 * math.sin(a) - 30.0, opacity=200),
                          key(1.0, x=70 * math.cos(a), y=40 * math.sin(a) - 70.0, opacity=0)]
    return parts, tr, 1.6


def tracks_zhuaji():
    parts = [('chicken', chicken(), 90, 0, 0, 1), ('feather0', petal(), 24, 0, 0, 2), ('feather1', petal(), 24, 0, 0, 2)]
    tr = {'chicken': [key(0, scale=0.6), key(0.2, scale=1.1), key(0.3, rotation=-18), key(0.45, rotation=12),
                      key(0.6, rotation=-18), key(0.75, rotation=12), key(0.9, rotation=-18), key(1.05, rotation=0),
                      key(1.5, rotation=0, opacity=255), key(1.8, opacity=0)],
          'feather0': [key(0, opacity=0), key(0.3, opacity=255), key(1.2, x=-40.0, y=-50.0, rotation=180, opacity=0)],
          'feather1': [key(0, opacity=0), key(0.6, opacity=255), key(1.4, x=45.0, y=-40.0, rotation=-160, opacity=0)]}
    return parts, tr, 1.8


def tracks_bingtong():
    parts = [('bucket', bucket(), 70, 0, 40, 1)]
    for k in range(5):
        parts.append((f'water{k}', drop(), 24, 0, 20, 2))
    tr = {'bucket': [key(0, rotation=0), key(0.3, rotation=-110), key(1.0, rotation=-110, opacity=255),
                     key(1.4, rotation=-110, opacity=0)]}
    for k in range(5):
        x = -30.0 + k * 15
        tr[f'water{k}'] = [key(0, opacity=0), key(0.3 + 0.05 * k, x=x, y=0.0, opacity=255),
                           key(1.0 + 0.05 * k, x=x, y=-90.0, opacity=255), key(1.3, x=x, y=-100.0, opacity=0)]
    return parts, tr, 1.4


def tracks_niubei():
    parts = [('mug_l', mug(), 64, -40, 0, 1), ('mug_r', mug(), 64, 40, 0, 1), ('foam', flash(), 96, 0, 20, 2)]
    tr = {'mug_l': [key(0, x=-20.0), key(0.35, x=16.0, rotation=20), key(0.5, x=8.0, rotation=10),
                    key(1.2, x=8.0, rotation=10, opacity=255), key(1.5, opacity=0)],
          'mug_r': [key(0, x=20.0, scaleX=-1.0), key(0.35, x=-16.0, rotation=-20, scaleX=-1.0),
                    key(0.5, x=-8.0, rotation=-10, scaleX=-1.0), key(1.2, x=-8.0, rotation=-10, scaleX=-1.0, opacity=255),
                    key(1.5, scaleX=-1.0, opacity=0)],
          'foam': [key(0, scale=0.1, opacity=0), key(0.35, scale=0.2, opacity=255), key(0.7, scale=0.8, opacity=0)]}
    return parts, tr, 1.5


def tracks_dayu():
    parts = [('fish', fish(), 80, 0, 0, 1)]
    for k in range(3):
        parts.append((f'bubble{k}', [el('circle', cx=0, cy=0, r=7, fill='none', stroke='#9cc6f0', stroke_width=2.5)],
                      20, -20 + 14 * k, 10, 2))
    tr = {'fish': [key(0, scale=0.7)] + [key(0.2 + 0.2 * k, scale=1.0, rotation=15 if k % 2 else -15) for k in range(6)]
          + [key(1.5, rotation=0, opacity=255), key(1.8, opacity=0)]}
    for k in range(3):
        tr[f'bubble{k}'] = [key(0, opacity=0), key(0.3 + 0.3 * k, y=0.0, opacity=255),
                            key(1.2 + 0.2 * k, y=60.0, opacity=0)]
    return parts, tr, 1.8


def tracks_dianzan():
    parts = [('thumb', thumb(), 70, 0, 0, 1)]
    for k in range(4):
        parts.append((f'spark{k}', spark(), 28, 0, 0, 2))
    tr = {'thumb': [key(0, scale=0.3), key(0.25, scale=1.4), key(0.4, scale=1.0), key(0.55, scale=1.2),
                    key(0.7, scale=1.0), key(1.3, scale=1.0, opacity=255), key(1.6, opacity=0)]}
    for k in range(4):
        a = math.radians(45 + 90 * k)
        tr[f'spark{k}'] = [key(0, opacity=0, scale=0.2), key(0.3, opacity=255, scale=1.0),
                           key(0.9, x=50 * math.cos(a), y=50 * math.sin(a), rotation=90, opacity=0, scale=0.6)]
    return parts, tr, 1.6


def tracks_meigui():
    parts = [('rose', rose(), 64, 0, 0, 1)]
    for k in range(4):
        parts.append((f'petal{k}', petal(), 20, -24 + 16 * k, 20, 2))
    tr = {'rose': [key(0, scale=0.2, rotation=-30), key(0.4, scale=1.2, rotation=10), key(0.6, scale=1.0, rotation=0),
                   key(1.5, scale=1.0, opacity=255), key(1.8, opacity=0)]}
    for k in range(4):
        tr[f'petal{k}'] = [key(0, opacity=0), key(0.4 + 0.15 * k, y=0.0, opacity=255),
                           key(1.4 + 0.1 * k, y=-70.0, x=(-1) ** k * 14.0, rotation=200, opacity=0)]
    return parts, tr, 1.8


def tracks_qinwen():
    parts = [('lips', lips(), 64, 0, 0, 1)]
    for k in range(3):
        parts.append((f'heart{k}', heart(1.4), 40, -24 + 24 * k, 10, 2))
    tr = {'lips': [key(0, scale=0.5), key(0.2, scale=1.3), key(0.35, scale=0.9), key(0.5, scale=1.2),
                   key(0.65, scale=1.0), key(1.3, opacity=255), key(1.6, opacity=0)]}
    for k in range(3):
        tr[f'heart{k}'] = [key(0, opacity=0, scale=0.4), key(0.3 + 0.15 * k, y=0.0, opacity=255, scale=1.0),
                           key(1.3 + 0.1 * k, y=80.0, opacity=0, scale=1.3)]
    return parts, tr, 1.6


def tracks_xiaotou():
    parts = [('coin', coin(), 36, 0, 0, 1), ('hand', hand(), 64, 0, 0, 2)]
    tr = {'hand': [key(0, x=60.0, y=30.0, opacity=0), key(0.3, x=0.0, y=0.0, opacity=255), key(0.5, x=0.0, y=0.0),
                   key(1.0, x=-70.0, y=40.0, opacity=255), key(1.2, x=-90.0, y=50.0, opacity=0)],
          'coin': [key(0, opacity=255), key(0.5, x=0.0, y=0.0), key(1.0, x=-70.0, y=40.0, opacity=255),
                   key(1.2, x=-90.0, y=50.0, opacity=0)]}
    return parts, tr, 1.3


def tracks_zhadan():
    parts = [('bomb', bomb(), 70, 0, 0, 1), ('flash', flash(), 96, 0, 0, 2), ('smoke', smoke(), 64, 0, 10, 3)]
    shake = [key(0.1 * k, x=(-4.0 if k % 2 else 4.0), rotation=(-6 if k % 2 else 6)) for k in range(1, 6)]
    tr = {'bomb': [key(0, scale=0.8)] + shake + [key(0.6, scale=1.1, opacity=255), key(0.65, opacity=0)],
          'flash': [key(0, opacity=0, scale=0.2), key(0.6, opacity=0, scale=0.3), key(0.7, opacity=255, scale=1.4),
                    key(1.1, opacity=0, scale=1.8)],
          'smoke': [key(0, opacity=0), key(0.7, opacity=0, scale=0.6), key(0.9, opacity=230, scale=1.2),
                    key(1.6, y=40.0, opacity=0, scale=1.6)]}
    return parts, tr, 1.6


SKELETONS = {
    'xihongshi': tracks_xihongshi, 'zhuaji': tracks_zhuaji, 'bingtong': tracks_bingtong, 'niubei': tracks_niubei,
    'dayu': tracks_dayu, 'dianzan': tracks_dianzan, 'meigui': tracks_meigui, 'qinwen': tracks_qinwen,
    'xiaotou': tracks_xiaotou, 'zhadan': tracks_zhadan,
}


def make_skeleton(w, name):
    parts, tracks, duration = SKELETONS[name]()
    body, frames, entries = [], {}, []
    x = 0
    for part, drawing, cell, px, py, z in parts:
        body += group(drawing, x + cell / 2, cell / 2)
        frames[f'{name}_{part}.png'] = {'x': x, 'y': 0, 'w': cell, 'h': cell}
        entries.append({'name': part, 'frame': f'{name}_{part}.png', 'x': px, 'y': py, 'z': z})
        x += cell
    height = max(p[2] for p in parts)
    folder = f'animations/phiz/{name}/'
    w.put(folder + f'{name}0.svg', svg(x, height, body))
    w.put(folder + f'{name}0.plist', dump({'image': f'{name}0.png', 'frames': frames}))
    w.put(folder + f'{name}.ExportJson', dump({
        'sheets': [f'{name}0.plist'], 'parts': entries,
        'movements': [{'name': 'Animation1', 'duration': duration, 'loop': False, 'tracks': tracks}]}))


def make_expressions(w):
    for n, name in enumerate(_chrome.PHIZ, start=1):
        w.put(f'ui/game_chat/phiz/interactPhizReady{n:03d}.svg', svg(80, 80, group(FLYING[name](), 40, 40, 1.1)))
        make_skeleton(w, name)
    # The chicken's nest, left where the chicken lands.
    nest = [el('ellipse', cx=0, cy=8, rx=30, ry=12, fill='#9c6a2a', stroke='#6a4416', stroke_width=2),
            stroke('M-26,4 C-10,12 10,0 26,8 M-22,12 C-6,4 12,16 24,10', 2, '#c9934a'),
            el('ellipse', cx=-6, cy=0, rx=7, ry=9, fill='#fffbe8'), el('ellipse', cx=7, cy=1, rx=6, ry=8, fill='#f3ead0')]
    w.put('ui/game_chat/phiz/interactPhizReady022.svg', svg(70, 40, group(nest, 35, 18)))


def make(w):
    make_panels(w)
    make_expressions(w)
