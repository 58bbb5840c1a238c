"""The turn ring's travelling particle, the star sparks it leaves behind and the win burst's
emitter: the pictures, the sheet, the skeleton and the particle files they are loaded from."""

import json
import math

import make_art as A


def snow():
    defs = [A.radial_gradient('glow', [(0, '#ffffff'), (0.35, '#fff4c4'), (1, '#ffd75a', 0)], 16, 16, 16)]
    body = [A.el('circle', cx=16, cy=16, r=16, fill='url(#glow)')]
    return A.svg(32, 32, body, defs)


def star():
    c, r0, r1 = 32, 30, 6
    pts = []
    for i in range(8):
        r = r0 if i % 2 == 0 else r1
        a = math.radians(i * 45 - 90)
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    d = 'M' + ' L'.join(f'{A.num(x)},{A.num(y)}' for x, y in pts) + ' Z'
    defs = [A.radial_gradient('core', [(0, '#ffffff'), (0.5, '#fff1a8'), (1, '#f3c33a')], 32, 32, 30)]
    body = [A.el('circle', cx=32, cy=32, r=12, fill='#fff6c8', opacity=0.45),
            A.el('path', d=d, fill='url(#core)')]
    return A.svg(64, 64, body, defs)


def dump(obj):
    return json.dumps(obj, indent=2, sort_keys=True) + '\n'


def make(w):
    w.put('animations/delay_time/s_snow.svg', snow())
    w.put('animations/delay_time/NewAnimation0.svg', star())
    w.put('animations/delay_time/particle_texture.plist', dump({
        'texture': 's_snow.png',
        # About ten alive at a time: a short bright tail, cheap enough for nine rings at once.
        'maxParticles': 14, 'emissionRate': 28, 'duration': -1,
        'life': 0.35, 'lifeVar': 0.1,
        'startSize': 26, 'startSizeVar': 4, 'endSize': 6,
        'speed': 18, 'speedVar': 10, 'angle': 90, 'angleVar': 180,
        'startColor': [255, 246, 200, 255], 'endColor': [255, 190, 70, 0],
        'posVar': [2, 2],
    }))
    w.put('animations/delay_time/NewAnimation0.plist', dump({
        'image': 'NewAnimation0.png',
        'frames': {'delay_time_star.png': {'x': 0, 'y': 0, 'w': 64, 'h': 64}},
    }))
    w.put('animations/delay_time/NewAnimation.ExportJson', dump({
        'sheets': ['NewAnimation0.plist'],
        'parts': [{'name': 'star', 'frame': 'delay_time_star.png', 'x': 0, 'y': 0, 'z': 0}],
        'movements': [{'name': 'NewAnimation', 'duration': 0.6, 'loop': True, 'tracks': {
            'star': [{'t': 0, 'scale': 0.2, 'opacity': 0, 'rotation': 0},
                     {'t': 0.2, 'scale': 1, 'opacity': 255, 'rotation': 40},
                     {'t': 0.6, 'scale': 0.3, 'opacity': 0, 'rotation': 90}]}}],
    }))
    # The seat's win burst sets its own picture (the largest chip of the amount), count and speed.
    w.put('animations/win/particle_win.plist', dump({
        'maxParticles': 12, 'emissionRate': 60, 'duration': 0.5,
        'life': 0.9, 'lifeVar': 0.2,
        'startSize': 34, 'startSizeVar': 6, 'endSize': 26,
        'speed': 260, 'speedVar': 200, 'angle': 90, 'angleVar': 70,
        'gravity': [0, -700],
        'startColor': [255, 255, 255, 255], 'endColor': [255, 255, 255, 0],
        'autoRemove': True,
    }))
