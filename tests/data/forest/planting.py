#!/usr/bin/env python3
"""Writes and reads ".forest" planting files with the struct module alone,
as a level tool outside the engine would.

  planting.py write FILE NAME[,NAME...] INDEX:X:Y:Z:SCALE ...
  planting.py read FILE      prints "names A B", then "item NAME X Y Z SCALE"
"""
import struct
import sys


def write(path, names, items):
    out = bytearray(b"FKDF")
    out += struct.pack("<B", 1)
    out += struct.pack("<I", len(names))
    for name in names:
        data = name.encode()[:255]
        out += struct.pack("<B", len(data)) + data
    out += struct.pack("<I", len(items))
    for index, x, y, z, scale in items:
        # Identity rotation: quaternion (0, 0, 0, 1).
        out += struct.pack("<B3f4ff", index, x, y, z, 0.0, 0.0, 0.0, 1.0, scale)
    with open(path, "wb") as handle:
        handle.write(out)


def read(path):
    with open(path, "rb") as handle:
        data = handle.read()
    if data[:4] != b"FKDF":
        raise SystemExit("not a planting file")
    (version,) = struct.unpack_from("<B", data, 4)
    (count,) = struct.unpack_from("<I", data, 5)
    at = 9
    names = []
    for _ in range(count):
        (length,) = struct.unpack_from("<B", data, at)
        names.append(data[at + 1 : at + 1 + length].decode())
        at += 1 + length
    (items,) = struct.unpack_from("<I", data, at)
    at += 4
    print("version %d" % version)
    print("names " + " ".join(names))
    for _ in range(items):
        index, x, y, z, qx, qy, qz, qw, scale = struct.unpack_from("<B3f4ff", data, at)
        at += 33
        print("item %s %g %g %g %g" % (names[index], x, y, z, scale))
    if at != len(data):
        raise SystemExit("%d bytes after the items" % (len(data) - at))


if __name__ == "__main__":
    if sys.argv[1] == "write":
        items = []
        for text in sys.argv[4:]:
            index, x, y, z, scale = text.split(":")
            items.append((int(index), float(x), float(y), float(z), float(scale)))
        write(sys.argv[2], sys.argv[3].split(","), items)
    else:
        read(sys.argv[2])
