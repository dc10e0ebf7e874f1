#!/usr/bin/env python3
# Packs version21.dts by hand: two nodes, one sequence of two keyframes on
# node 1 with its blend, cyclic and path bytes set, no meshes.
import struct

w32, w16, w8 = [], [], []
guard = [0]

def g():
    w32.append(guard[0]); w16.append(guard[0] & 0xffff); w8.append(guard[0] & 0xff); guard[0] += 1

def f(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]

# header: nodes, objects, decals, sub-shapes, legacy materials, node states,
# object states, decal states, triggers, details, meshes, skins, names,
# smallest size, smallest detail
w32 += [2, 0, 0, 1, 0, 4, 0, 0, 0, 1, 0, 0, 3, 32, 0]; g()
w32 += [f(1.0), f(0.5), f(0), f(0), f(0), f(-1), f(-1), f(-1), f(1), f(1), f(1)]; g()
w32 += [0, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 1, 0, 0xffffffff, 0xffffffff, 0xffffffff]; g()
g(); g(); g()                          # objects, decals, legacy materials
w32 += [0, 0, 0]; g()                  # sub-shape starts
w32 += [2, 0, 0]; g()                  # sub-shape counts
w16 += [0, 0, 0, 32767] * 4            # 2 default rotations, 2 keyframes
w32 += [f(0)] * 3 + [f(0), f(0), f(1)] + [f(0), f(0), f(1)] + [f(0), f(0), f(2)]
g()
g(); g(); g()                          # object states, decal states, triggers
w32 += [0xffffffff, 0, 0, f(32.0), f(-1), f(-1), 0]; g()   # one 7-word detail
g()                                    # meshes
w8 += list(b'Root\0Arm\0Swing\0'); g()
w32 += [0, 0]; g(); g()                # legacy skin tables, no skins

def pad(part, per):
    while len(part) % per: part.append(0)

pad(w16, 2); pad(w8, 4)
block = struct.pack('<%dI' % len(w32), *w32) + struct.pack('<%dH' % len(w16), *w16) + bytes(w8)
n32, n16, n8 = len(w32), len(w16) // 2, len(w8) // 4
out = struct.pack('<4I', 21, n32 + n16 + n8, n32, n32 + n16) + block
seq = struct.pack('<iif', 2, 2, 1.0) + bytes([1, 1, 1]) + struct.pack('<iiii', 0, 0, 0, 2)
seq += struct.pack('<iiiif', 0, 0, 0, 0, 0.0)
seq += struct.pack('<3I', 0, 1, 2)                 # rotation nodes {1}
seq += struct.pack('<2I', 0, 0) * 5                # two legacy sets, three object sets
out += struct.pack('<i', 1) + seq
out += bytes([1]) + struct.pack('<i', 0)           # empty material list
open('version21.dts', 'wb').write(out)
