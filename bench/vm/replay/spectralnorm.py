"""Replays spectralnorm.cs: prints what it prints for the side given."""
import math
import sys
from qsfloat import f32, float_length, through_text


def A(i, j):
    ij = f32(i + j)
    # A number returned by "return <expression>;" is narrowed.
    return f32(1.0 / (ij * (ij + 1) / 2 + i + 1))


def multiply_av(n, v, av):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s = f32(s + A(i, j) * v[j])
        av[i] = s


def multiply_atv(n, v, atv):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s = f32(s + A(j, i) * v[j])
        atv[i] = s


n = int(sys.argv[1]) if len(sys.argv) > 1 else 250
u = [1.0] * n
v = [0.0] * n
tmp = [0.0] * n
for _ in range(10):
    multiply_av(n, u, tmp)
    multiply_atv(n, tmp, v)
    multiply_av(n, v, tmp)
    multiply_atv(n, tmp, u)
vBv = vv = 0.0
for i in range(n):
    vBv = f32(vBv + u[i] * v[i])
    vv = f32(vv + v[i] * v[i])
# mSqrt's result is handed to mFloatLength as its text.
print(float_length(through_text(f32(math.sqrt(f32(vBv / vv)))), 9))
