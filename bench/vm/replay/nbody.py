"""Replays nbody.cs: prints what it prints for the number of moves given."""
import math
import sys
from qsfloat import f32, float_length, through_text


def sqrtf(x):
    # mSqrt: a single-precision argument and root.
    return f32(math.sqrt(f32(x)))


solar_mass = f32(4 * 3.141592653589793 * 3.141592653589793)
days_per_year = f32(365.24)
x, y, z, vx, vy, vz, mass = [], [], [], [], [], [], []


def add_body(px, py, pz, pvx, pvy, pvz, pmass):
    # Numeric arguments arrive narrowed to single precision.
    x.append(f32(px))
    y.append(f32(py))
    z.append(f32(pz))
    vx.append(f32(f32(pvx) * days_per_year))
    vy.append(f32(f32(pvy) * days_per_year))
    vz.append(f32(f32(pvz) * days_per_year))
    mass.append(f32(f32(pmass) * solar_mass))


def advance(dt):
    n = len(x)
    for i in range(n):
        for j in range(i + 1, n):
            dx = f32(x[i] - x[j])
            dy = f32(y[i] - y[j])
            dz = f32(z[i] - z[j])
            # A call's result stored in a variable is stored as its text.
            distance = through_text(sqrtf(dx * dx + dy * dy + dz * dz))
            mag = f32(dt / (distance * distance * distance))
            mi = f32(mass[i] * mag)
            mj = f32(mass[j] * mag)
            vx[i] = f32(vx[i] - dx * mj)
            vy[i] = f32(vy[i] - dy * mj)
            vz[i] = f32(vz[i] - dz * mj)
            vx[j] = f32(vx[j] + dx * mi)
            vy[j] = f32(vy[j] + dy * mi)
            vz[j] = f32(vz[j] + dz * mi)
    for i in range(n):
        x[i] = f32(x[i] + dt * vx[i])
        y[i] = f32(y[i] + dt * vy[i])
        z[i] = f32(z[i] + dt * vz[i])


def energy():
    e = 0.0
    n = len(x)
    for i in range(n):
        e = f32(e + 0.5 * mass[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]))
        for j in range(i + 1, n):
            dx = f32(x[i] - x[j])
            dy = f32(y[i] - y[j])
            dz = f32(z[i] - z[j])
            e = f32(e - mass[i] * mass[j] / sqrtf(dx * dx + dy * dy + dz * dz))
    # "return %e;" returns the variable's text.
    return through_text(e)


def offset_momentum():
    px = py = pz = 0.0
    for i in range(len(x)):
        px = f32(px + vx[i] * mass[i])
        py = f32(py + vy[i] * mass[i])
        pz = f32(pz + vz[i] * mass[i])
    vx[0] = f32(-px / solar_mass)
    vy[0] = f32(-py / solar_mass)
    vz[0] = f32(-pz / solar_mass)


add_body(0, 0, 0, 0, 0, 0, 1)
add_body(4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01,
         1.66007664274403694e-03, 7.69901118419740425e-03, -6.90460016972063023e-05,
         9.54791938424326609e-04)
add_body(8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01,
         -2.76742510726862411e-03, 4.99852801234917238e-03, 2.30417297573763929e-05,
         2.85885980666130812e-04)
add_body(1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01,
         2.96460137564761618e-03, 2.37847173959480950e-03, -2.96589568540237556e-05,
         4.36624404335156298e-05)
add_body(1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01,
         2.68067772490389322e-03, 1.62824170038242295e-03, -9.51592254519715870e-05,
         5.15138902046611451e-05)

moves = int(sys.argv[1]) if len(sys.argv) > 1 else 50000
offset_momentum()
print(float_length(energy(), 9))
dt = f32(0.01)
for _ in range(moves):
    advance(dt)
print(float_length(energy(), 9))
