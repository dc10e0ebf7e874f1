#!/usr/bin/env python3
"""Writes character database seeds for fuzz/CharacterDatabaseFuzz: files of
the layouts 20 to 23, built field by field with struct so that the seeds do
not come from the engine's own writer. Each holds two records (the second
with an inventory) behind an exact index.

Usage: tools/charDatabaseSeeds.py fuzz/corpus/CharacterDatabaseFuzz
"""
import os
import struct
import sys

EMPTY_ITEM = 10500


def short_text(text):
    data = text.encode("utf-8")[:31]
    return struct.pack("<B", len(data)) + data


def item(item_id, count, first_property=0):
    return struct.pack("<ii", item_id, count) + struct.pack(
        "<32i", *[first_property + p if first_property else 0 for p in range(32)])


def record(version, char_id, name, inventory):
    out = struct.pack("<i", char_id) + short_text(name)
    out += struct.pack("<16i", *range(16))
    out += struct.pack("<6i", 5, 6, 7, 8, 9, 10)
    skill_words = 13 if version >= 22 else 23
    out += struct.pack("<%di" % skill_words, *[i % 7 for i in range(skill_words)])
    out += struct.pack("<ii", 20, 2)  # HP, max-HP modifier
    if version > 22:
        out += struct.pack("<i", 3)  # HP regeneration
    out += struct.pack("<ii", 9, 1)  # AP, max-AP modifier
    if version >= 22:
        out += struct.pack("<i", 4)
    else:
        out += struct.pack("<3i", 1, 1, 2)
    out += struct.pack("<I", 10) + b"".join(item(EMPTY_ITEM, 1) for _ in range(10))
    out += struct.pack("<I", len(inventory)) + b"".join(inventory)
    out += struct.pack("<i", 0)
    if version > 20:
        out += short_text("portrait%d.png" % char_id)
    return out


def database(version, records):
    index = b""
    offset = 8 + 8 * len(records)
    for char_id, body in records:
        index += struct.pack("<iI", char_id, offset)
        offset += len(body)
    return struct.pack("<II", version, len(records)) + index + b"".join(body for _, body in records)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for version in (20, 21, 22, 23):
        records = [
            (1, record(version, 1, "Ardo", [])),
            (2, record(version, 2, "Bel", [item(200, 3, 100), item(203, 40)])),
        ]
        with open(os.path.join(folder, "version%d.dat" % version), "wb") as out:
            out.write(database(version, records))


if __name__ == "__main__":
    main()
