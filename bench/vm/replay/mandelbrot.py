"""Replays mandelbrot.cs: prints what it prints for the grid side given."""
import sys
from qsfloat import f32, float_length

size = int(sys.argv[1]) if len(sys.argv) > 1 else 160
limit = 800
inside = 0
total = 0
for y in range(size):
    ci = f32(y * 2.5 / size - 1.25)
    for x in range(size):
        cr = f32(x * 2.5 / size - 2.0)
        zr = zi = zr2 = zi2 = 0.0
        i = 0
        while i < limit and zr2 + zi2 <= 4.0:
            zi = f32(2.0 * zr * zi + ci)
            zr = f32(zr2 - zi2 + cr)
            zr2 = f32(zr * zr)
            zi2 = f32(zi * zi)
            i += 1
        if i == limit:
            inside += 1
        total += i
print(inside, float_length(total + 0, 0))
