#!/usr/bin/env python3
# Packs the old-version shape fixtures by hand:
# - version21.dts: two nodes, one sequence of two keyframes on node 1 with
#   its blend, cyclic and path bytes set, no meshes;
# - version22skins.dts: the legacy skin layout of files before version 23.
#   One object with one empty mesh slot, two details (the second holds no
#   skins) and two skins, the second in no detail's range.
import struct

NONE = 0xffffffff


def f(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


class Block:
    def __init__(self):
        self.w32, self.w16, self.w8, self.guards = [], [], [], 0

    def guard(self):
        self.w32.append(self.guards)
        self.w16.append(self.guards & 0xffff)
        self.w8.append(self.guards & 0xff)
        self.guards += 1

    def pack(self, version):
        w16 = self.w16 + [0] * (len(self.w16) % 2)
        w8 = self.w8 + [0] * (-len(self.w8) % 4)
        n32, n16, n8 = len(self.w32), len(w16) // 2, len(w8) // 4
        data = struct.pack('<%dI' % n32, *self.w32) + struct.pack('<%dH' % len(w16), *w16) + bytes(w8)
        return struct.pack('<4I', version, n32 + n16 + n8, n32, n32 + n16) + data


def version21():
    b = Block()
    w32, w16, w8, g = b.w32, b.w16, b.w8, b.guard
    # header: nodes, objects, decals, sub-shapes, legacy materials, node
    # states, object states, decal states, triggers, details, meshes, skins,
    # names, smallest size, smallest detail
    w32 += [2, 0, 0, 1, 0, 4, 0, 0, 0, 1, 0, 0, 3, 32, 0]; g()
    w32 += [f(1.0), f(0.5), f(0), f(0), f(0), f(-1), f(-1), f(-1), f(1), f(1), f(1)]; g()
    w32 += [0, NONE, NONE, NONE, NONE, 1, 0, NONE, NONE, NONE]; g()
    g(); g(); g()                          # objects, decals, legacy materials
    w32 += [0, 0, 0]; g()                  # sub-shape starts
    w32 += [2, 0, 0]; g()                  # sub-shape counts
    w16 += [0, 0, 0, 32767] * 4            # 2 default rotations, 2 keyframes
    w32 += [f(0)] * 3 + [f(0), f(0), f(1)] + [f(0), f(0), f(1)] + [f(0), f(0), f(2)]
    g()
    g(); g(); g()                          # object states, decal states, triggers
    w32 += [NONE, 0, 0, f(32.0), f(-1), f(-1), 0]; g()   # one 7-word detail
    g()                                    # meshes
    w8 += list(b'Root\0Arm\0Swing\0'); g()
    w32 += [0, 0]; g(); g()                # legacy skin tables, no skins
    out = b.pack(21)
    seq = struct.pack('<iif', 2, 2, 1.0) + bytes([1, 1, 1]) + struct.pack('<iiii', 0, 0, 0, 2)
    seq += struct.pack('<iiiif', 0, 0, 0, 0, 0.0)
    seq += struct.pack('<3I', 0, 1, 2)                 # rotation nodes {1}
    seq += struct.pack('<2I', 0, 0) * 5                # two legacy sets, three object sets
    out += struct.pack('<i', 1) + seq
    out += bytes([1]) + struct.pack('<i', 0)           # empty material list
    return out


def version22skins():
    b = Block()
    w32, w16, w8, g = b.w32, b.w16, b.w8, b.guard
    # header: nodes, objects, decals, sub-shapes, legacy materials, five
    # keyframe counts, object states, decal states, triggers, details,
    # meshes, skins, names, smallest size, smallest detail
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
    out = b.pack(22)
    out += struct.pack('<i', 0)                                     # no sequences
    out += bytes([1]) + struct.pack('<i', 1) + bytes([4]) + b'skin' + struct.pack('<I', 0)
    out += struct.pack('<3i', 0, -1, -1) + struct.pack('<2f', 1.0, 1.0)
    return out


open('version21.dts', 'wb').write(version21())
open('version22skins.dts', 'wb').write(version22skins())
