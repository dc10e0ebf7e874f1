#!/usr/bin/env python3
"""A peer on 127.0.0.1 that makes many connection handshakes with a game
server: each from a socket of its own, challenge, key, connect request.
It reports the server's resident memory before and after, and how many
handshakes were accepted and refused, then says goodbye for the accepted
ones so that a real client can connect.

usage: handshakeFlood.py PORT FOLDER COUNT REPORT
FOLDER is the server's working folder (its process is found by it)."""
import os
import socket
import struct
import sys
import time

CHALLENGE_REQUEST, CHALLENGE_RESPONSE = 26, 30
CONNECT_REQUEST, CONNECT_REJECT, CONNECT_ACCEPT, DISCONNECT = 32, 34, 36, 38
CHALLENGE_SIZE = 21
CLASS_CHECK = 0x51E7C0DE


class Bits:
    """Bits in the order the engine writes them: lowest bit of each byte first."""

    def __init__(self):
        self.value = 0
        self.count = 0

    def put(self, number, width):
        self.value |= (number & ((1 << width) - 1)) << self.count
        self.count += width
        return self

    def u32(self, number):
        return self.put(number, 32)

    def text(self, string):
        data = string.encode()
        self.put(0, 1).put(len(data), 8)  # not compressed, length
        for byte in data:
            self.put(byte, 8)
        return self

    def bytes(self):
        return self.value.to_bytes((self.count + 7) // 8, "little")


def server_pid(folder):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/cwd") != folder:
                continue
            if os.path.basename(os.readlink(f"/proc/{entry}/exe")).startswith("vorlith"):
                return int(entry)
        except OSError:
            pass
    return None


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def exchange(sock, port, packet, want, tries=400):
    """Sends packet until a reply of a wanted type comes back."""
    for _ in range(tries):
        sock.sendto(packet, ("127.0.0.1", port))
        end = time.monotonic() + 0.05
        while time.monotonic() < end:
            sock.settimeout(max(0.001, end - time.monotonic()))
            try:
                reply, _ = sock.recvfrom(65536)
            except socket.timeout:
                break
            if reply and reply[0] in want:
                return reply
    return None


def challenge(sequence):
    return Bits().put(CHALLENGE_REQUEST, 8).u32(sequence).bytes().ljust(CHALLENGE_SIZE, b"\0")


def handshake(port, sequence):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    reply = exchange(sock, port, challenge(sequence), {CHALLENGE_RESPONSE})
    if reply is None:
        return sock, None
    key = struct.unpack_from("<4I", reply, 5)
    connect = Bits().put(CONNECT_REQUEST, 8).u32(sequence)
    for word in key:
        connect.u32(word)
    connect.text("GameConnection").u32(0).u32(CLASS_CHECK)
    # The game's part: game string, protocol versions, password, no arguments.
    connect.text("Qel").u32(12).u32(12).text("").u32(0)
    reply = exchange(sock, port, connect.bytes(), {CONNECT_ACCEPT, CONNECT_REJECT})
    return sock, None if reply is None else reply[0]


def main():
    port, folder, count, report = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4]
    pid = None
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    for _ in range(600):
        pid = server_pid(folder)
        if pid and exchange(probe, port, challenge(1), {CHALLENGE_RESPONSE}, tries=1):
            break
        time.sleep(0.05)
    probe.close()
    accepted, refused, lost = [], 0, 0
    time.sleep(0.5)
    before = resident_kb(pid) if pid else 0
    for i in range(count):
        sock, answer = handshake(port, 1000 + i)
        if answer == CONNECT_ACCEPT:
            accepted.append((sock, 1000 + i))
        else:
            refused += answer == CONNECT_REJECT
            lost += answer is None
            sock.close()
    time.sleep(0.5)
    after = resident_kb(pid) if pid else 0
    for sock, sequence in accepted:
        sock.sendto(Bits().put(DISCONNECT, 8).u32(sequence).text("bye").bytes(), ("127.0.0.1", port))
        sock.close()
    with open(report, "w") as out:
        out.write(f"server {pid is not None} accepted {len(accepted)} refused {refused} lost {lost} "
                  f"grew {(after - before) // 1024} MB\n")


main()
