"""Replays fasta.cs: prints what it prints for the n given."""
import sys
from qsfloat import f32, through_text

ALU = ("GGCCGGGCGCGGTGGCTCACGCCTGTAATCCCAGCACTTTGGGAGGCCGAGGCGGGCGGATCACCTGAGG"
       "TCAGGAGTTCGAGACCAGCCTGGCCAACATGGTGAAACCCCGTCTCTACTAAAAATACAAAAATTAGCCGG"
       "GCGTGGTGGCGCGCGCCTGTAATCCCAGCTACTCGGGAGGCTGAGGCAGGAGAATCGCTTGAACCCGGGAG"
       "GCGGAGGTTGCAGTGAGCCGAGATCGCGCCACTGCACTCCAGCCTGGGCGACAGAGCGAGACTCCGTCTCAAAAA")
# The frequencies arrive as numeric arguments: narrowed.
IUB = [(s, f32(p)) for s, p in [
    ("a", 0.27), ("c", 0.12), ("g", 0.12), ("t", 0.27), ("B", 0.02), ("D", 0.02), ("H", 0.02),
    ("K", 0.02), ("M", 0.02), ("N", 0.02), ("R", 0.02), ("S", 0.02), ("V", 0.02), ("W", 0.02),
    ("Y", 0.02)]]
HOMO = [(s, f32(p)) for s, p in [
    ("a", 0.3029549426680), ("c", 0.1979883004921), ("g", 0.1975473066391),
    ("t", 0.3015094502008)]]
LINE = 60
last = 42
drawn = [0, 0, 0, 0]


def fasta_random(maximum):
    global last
    last = (last * 3877 + 29573) % 139968
    # "return <expression>;" narrows the number.
    return f32(maximum * last / 139968)


def repeat_fasta(name, s, n):
    s2 = s + s
    pos = lines = 0
    line = ""
    while n > 0:
        m = min(n, LINE)
        line = s2[pos:pos + m]
        pos += m
        if pos >= len(s):
            pos -= len(s)
        lines += 1
        n -= m
    print(name, lines, line)


def random_fasta(name, table, n):
    cumulative = []
    p = 0.0
    for _, probability in table:
        p = f32(p + probability)
        cumulative.append(p)
    lines = 0
    line = ""
    while n > 0:
        m = min(n, LINE)
        line = ""
        for _ in range(m):
            # "%r = fastaRandom(1);" stores the result's text.
            r = through_text(fasta_random(1))
            k = 0
            while k < len(table) - 1 and r >= cumulative[k]:
                k += 1
            line += table[k][0]
            if k < 4:
                drawn[k] += 1
        lines += 1
        n -= m
    print(name, lines, line)


n = int(sys.argv[1]) if len(sys.argv) > 1 else 75000
repeat_fasta("ONE", ALU, 2 * n)
random_fasta("TWO", IUB, 3 * n)
random_fasta("THREE", HOMO, 5 * n)
print("acgt", *drawn)
