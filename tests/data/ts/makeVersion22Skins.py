#!/usr/bin/env python3
# Packs version22skins.dts by hand: the legacy skin layout of files before
# version 23. One object with one empty mesh slot, two details (the second
# holds no skins) and two skins, the second in no detail's range.
import struct

w32, w16, w8 = [], [], []
guard = [0]

def g():
    w32.append(guard[0]); w16.append(guard[0] & 0xffff); w8.append(guard[0] & 0xff); guard[0] += 1

def f(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]

NONE = 0xffffffff
# header: nodes, objects, decals, sub-shapes, legacy materials, five keyframe
# counts, object states, decal states, triggers, details, meshes, skins,
# names, smallest size, smallest detail
w32 += [1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 1, 2, 2, 16, 1]; g()
w32 += [f(1.0), f(0.5), f(0), f(0), f(0), f(-1), f(-1), f(-1), f(1), f(1), f(1)]; g()
w32 += [0, NONE, NONE, NONE, NONE]; g()                 # node Root
w32 += [1, 1, 0, 0, NONE, 0]; g()                      # object Body: one slot
g(); g()                                               # decals, legacy materials
w32 += [0, 0, 0]; g()                                  # sub-shape starts
w32 += [1, 1, 0]; g()                                  # sub-shape counts
w16 += [0, 0, 0, 32767]; w32 += [f(0)] * 3; g()        # default transform
g()                                                    # scales
w32 += [f(1.0), 0, 0]; g()                             # one object state
g(); g()                                               # decal states, triggers
w32 += [NONE, 0, 0, f(32.0), f(-1), f(-1), 0]          # details of 7 words
w32 += [NONE, 0, 1, f(16.0), f(-1), f(-1), 0]; g()
w32 += [4]; g()                                        # the empty mesh slot
w8 += list(b'Root\0Body\0'); g()
w32 += [0, NONE, 1, 0]; g()                            # first skins, skin counts

def skin():
    g()
    w32.extend([1, 1, NONE])                           # frames, material frames, not shared
    w32.extend([f(0), f(0), f(0), f(1), f(1), f(0), f(0.5), f(0.5), f(0), 0])
    w32.append(0)                                      # no base positions
    w32.append(3); w32.extend([f(0), f(0), f(1), f(0), f(0), f(1)])   # texture coordinates
    w32.append(1); w32.append(0); w16.extend([0, 3])   # one triangle list
    w32.append(3); w16.extend([0, 1, 2])
    w32.append(0)                                      # legacy count
    w32.extend([3, 0]); g()                            # vertices per frame, flags
    w32.append(3)
    w32.extend([f(0), f(0), f(0), f(1), f(0), f(0), f(0), f(1), f(0)])
    w32.extend([f(0), f(0), f(1)] * 3); w8.extend([0, 0, 0])
    w32.append(1); w32.extend([f(1), 0, 0, 0, 0, f(1), 0, 0, 0, 0, f(1), 0, 0, 0, 0, f(1)])
    w32.append(3); w32.extend([0, 1, 2, 0, 0, 0, f(1), f(1), f(1)])
    w32.append(1); w32.append(0); g()

skin(); skin(); g()

def pad(part, per):
    while len(part) % per: part.append(0)

pad(w16, 2); pad(w8, 4)
block = struct.pack('<%dI' % len(w32), *w32) + struct.pack('<%dH' % len(w16), *w16) + bytes(w8)
n32, n16, n8 = len(w32), len(w16) // 2, len(w8) // 4
out = struct.pack('<4I', 22, n32 + n16 + n8, n32, n32 + n16) + block
out += struct.pack('<i', 0)                                     # no sequences
out += bytes([1]) + struct.pack('<i', 1) + bytes([4]) + b'skin' + struct.pack('<I', 0)
out += struct.pack('<3i', 0, -1, -1) + struct.pack('<2f', 1.0, 1.0)
open('version22skins.dts', 'wb').write(out)
