#!/usr/bin/env python3
"""Writes save-file seeds for fuzz/SaveGameFuzz: the 12-byte header and a
save description in the form of each version from 96 to 221 at which the
description's layout changes, built field by field with struct so that the
seeds do not come from the engine's own writer.

Usage: tools/saveDescriptionSeeds.py fuzz/corpus/SaveGameFuzz
"""
import os
import struct
import sys


def short_text(text):
    data = text.encode("utf-8")[:255]
    return struct.pack("<B", len(data)) + data


def text(value):
    data = value.encode("utf-8")
    if len(data) <= 254:
        return struct.pack("<B", len(data)) + data
    return struct.pack("<BH", 255, len(data)) + data


def description(version):
    out = short_text("Seed of %d" % version)
    if version >= 96:
        out += struct.pack("<ii", 1, 1700000000) + text("Ann")
    out += short_text("crypt")
    if version >= 217:
        out += text("The crypt below the hill")
    out += struct.pack("<B", 0)
    if version >= 209:
        out += struct.pack("<B", 1)
    if version >= 211:
        out += struct.pack("<B", 0)
    if version >= 209:
        out += struct.pack("<iB", 2, 0)
    if version >= 217:
        out += text("Hard, Ironman")
    if version >= 221:
        modules = ["core", "vorlith"]
        out += struct.pack("<I", len(modules)) + b"".join(text(m) for m in modules)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/SaveGameFuzz"
    os.makedirs(folder, exist_ok=True)
    for version in (96, 208, 209, 210, 211, 216, 217, 218, 219, 220, 221):
        header = struct.pack("<III", version, 753, 23)
        with open(os.path.join(folder, "description%d" % version), "wb") as out:
            out.write(header + description(version))


if __name__ == "__main__":
    main()
