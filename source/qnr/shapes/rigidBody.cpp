// Rigid body integration, impulses and the per-step contact response.
#include "qnr/shapes/rigidBody.h"

#include <algorithm>
#include <cmath>

#include "collision/collision.h"

RigidBody::RigidBody()
{
    // With localMassCenter zero and an identity orientation the centre of mass coincides with
    // position, so this gives updateWorldMassCenter's result without the rotation.
    worldMassCenter = position;
}

void RigidBody::zeroForces()
{
    force.set(0.0f, 0.0f, 0.0f);
    forceMoment.set(0.0f, 0.0f, 0.0f);
}

// Position and orientation move with the velocities held on entry; only then do the momenta take
// in the forces, and the velocities, world inertia and mass centre are rebuilt from the new state.
// On entry worldMassCenter must match position, since it is the pivot of the turn.
void RigidBody::advance(float dt)
{
    const float a = angularVelocity.length();
    // A body that does not spin skips the turn, which also keeps the division by a below from
    // meeting zero.
    if (a != 0.0f)
    {
        // Half of the step's angle, negated to suit the rotation sense of this quaternion class.
        // At 2 radians per second and dt 0.008 it is -0.008, and k scales the angular velocity to
        // a vector part of length sin(0.008).
        const float half = a * dt * -0.5f;
        const float s = std::sin(half);
        const float c = std::cos(half);
        const float k = s / a;
        const QuaternionF d(angularVelocity.x * k, angularVelocity.y * k, angularVelocity.z * k, c);
        const QuaternionF q = orientation;
        orientation.w = q.w * d.w - q.x * d.x - q.y * d.y - q.z * d.z;
        orientation.x = q.w * d.x + q.x * d.w + q.y * d.z - q.z * d.y;
        orientation.y = q.w * d.y + q.y * d.w + q.z * d.x - q.x * d.z;
        orientation.z = q.w * d.z + q.z * d.w + q.x * d.y - q.y * d.x;
        // Repeated products drift away from unit length, and setMatrix and mulP expect a unit
        // quaternion.
        orientation.normalize();
        // The body turns about its centre of mass.
        Point3F turned;
        d.mulP(position - worldMassCenter, turned);
        position = turned + worldMassCenter;
    }
    angularMomentum += forceMoment * dt;
    position += linearVelocity * dt;
    linearMomentum += force * dt;
    linearVelocity = linearMomentum * inverseMass;
    updateWorldInertia();
    // Must follow updateWorldInertia, because the angular velocity is the angular momentum times
    // the inverse inertia at the new orientation.
    deriveVelocities();
    updateWorldMassCenter();
}

// Computes R * inverseInertia * transpose(R), which carries the body-space inverse inertia into
// world axes.
void RigidBody::updateWorldInertia()
{
    MatrixF r(true);
    orientation.setMatrix(r);
    MatrixF rt;
    r.transposeTo(rt);
    MatrixF left;
    left.mul(r, inverseInertia);
    worldInverseInertia.mul(left, rt);
}

void RigidBody::deriveVelocities()
{
    linearVelocity = linearMomentum * inverseMass;
    angularVelocity = angularMomentum;
    worldInverseInertia.mulV(angularVelocity);
}

void RigidBody::updateWorldMassCenter()
{
    Point3F rotated;
    orientation.mulP(localMassCenter, rotated);
    worldMassCenter = rotated + position;
}

// Changes the momenta first and derives the velocities from them, so a later deriveVelocities
// gives the same result. worldInverseInertia must be current.
void RigidBody::addImpulse(const Point3F& r, const Point3F& j)
{
    resting = false;
    linearMomentum += j;
    linearVelocity = linearMomentum * inverseMass;
    angularMomentum += mCross(r, j);
    angularVelocity = angularMomentum;
    worldInverseInertia.mulV(angularVelocity);
}

// The divisor is the speed gained along n at r per unit of impulse, from spin plus translation.
// With mass 500 and sphere inertia, a hit through the centre gives 1 / 0.002 = 500; an arm of 1
// square to n gives 1 / (0.005 + 0.002), about 143.
float RigidBody::impulsePerUnitSpeed(const Point3F& r, const Point3F& n) const
{
    Point3F spin = mCross(r, n);
    worldInverseInertia.mulV(spin);
    return 1.0f / (mDot(n, mCross(spin, r)) + inverseMass);
}

float RigidBody::kineticEnergy() const
{
    // The spin is taken back into body axes, where the inertia is read from the diagonal alone;
    // that holds for the diagonal matrix useSphereInertia builds.
    QuaternionF inverted = orientation;
    inverted.inverse();
    Point3F w;
    inverted.mulP(angularVelocity, w);
    const float i0 = inverseInertia(0, 0);
    const float i1 = inverseInertia(1, 1);
    const float i2 = inverseInertia(2, 2);
    return 0.5f *
           (mass * mDot(linearVelocity, linearVelocity) + w.x * w.x / i0 + w.y * w.y / i1 + w.z * w.z / i2);
}

void RigidBody::resolveImpact(const Point3F& p, const Point3F& n)
{
    resting = false;
    const Point3F r = armTo(p);
    const Point3F v = pointVelocity(r);
    // Positive while the point closes in on the surface, hence the early return below zero.
    const float vn = -mDot(v, n);
    if (vn < 0.0f)
        return;
    // Stops the approach and adds the bounce: closing at 10 with restitution 0.3 on mass 1, hit
    // through the centre, j is 13 and the point leaves at 3.
    const float j = vn * (1.0f + restitution) * impulsePerUnitSpeed(r, n);
    Point3F impulse = n * j;
    const Point3F t = v + n * vn;
    const float l = t.length();
    if (l != 0.0f)
    {
        const Point3F u = -t / l;
        // Friction gives at most the impulse that stops the sliding, so it cannot reverse it, and
        // at most friction times the normal impulse.
        const float f = std::min(l * impulsePerUnitSpeed(r, u), j * friction);
        impulse += u * f;
    }
    addImpulse(r, impulse);
}

MatrixF RigidBody::toMatrix() const
{
    MatrixF m(true);
    orientation.setMatrix(m);
    m.setPosition(position);
    return m;
}

void RigidBody::fromMatrix(const MatrixF& m)
{
    // Momenta are kept. The world inertia is not rebuilt; with the equal diagonal of
    // useSphereInertia it is the same for every orientation.
    orientation.set(m);
    position = m.getPosition();
    updateWorldMassCenter();
}

void RigidBody::useSphereInertia()
{
    inertia.identity();
    // Two fifths of the mass at radius 1, so mass must be set before the call.
    inertia(0, 0) = inertia(1, 1) = inertia(2, 2) = 0.4f * mass;
    inverseInertia = inertia;
    (void)inverseInertia.invertGeneral();
    updateWorldInertia();
}

void RigidBody::setMassCenter(const Point3F& c)
{
    localMassCenter = c;
    updateWorldMassCenter();
}

void RigidBody::putToRest()
{
    resting = true;
    linearVelocity.set(0.0f, 0.0f, 0.0f);
    // The momenta go to zero along with the velocities, otherwise the next deriveVelocities would
    // bring the motion back.
    linearMomentum.set(0.0f, 0.0f, 0.0f);
    angularVelocity.set(0.0f, 0.0f, 0.0f);
    angularMomentum.set(0.0f, 0.0f, 0.0f);
}

bool RigidContacts::resolveImpacts(RigidBody& body, const ContactList& list, float collisionTol,
                                   float contactTol, const ImpactListener& onImpact)
{
    bool any = false;
    // Each resolution removes the approach of its contact, so the passes end;
    // the bound only guards against values that never settle (NaN).
    for (std::int32_t pass = 0; pass < 64; ++pass)
    {
        bool resolved = false;
        for (std::int32_t i = 0; i < list.count; ++i)
        {
            const Contact& contact = list.contacts[i];
            // Written as a negated comparison so that a NaN distance is skipped too.
            if (!(contact.distance < collisionTol))
                continue;
            // Read afresh for each contact, since an impulse at an earlier one has already changed
            // the body's velocities.
            const Point3F v = body.pointVelocity(body.armTo(contact.point));
            if (mDot(v, contact.normal) < -contactTol)
            {
                body.resolveImpact(contact.point, contact.normal);
                resolved = any = true;
                if (onImpact)
                    onImpact(contact, v);
            }
        }
        if (!resolved)
            break;
    }
    return any;
}

// Sums force and torque over the contacts with the body unchanged, then applies them once, so the
// order of the contacts does not change what each one sees.
void RigidContacts::resolveRestingContacts(RigidBody& body, const ContactList& list, float dt,
                                           float collisionTol, float contactTol)
{
    Point3F p(0.0f, 0.0f, 0.0f);
    Point3F l(0.0f, 0.0f, 0.0f);
    for (std::int32_t i = 0; i < list.count; ++i)
    {
        const Contact& contact = list.contacts[i];
        if (!(contact.distance < collisionTol))
            continue;
        const Point3F r = body.armTo(contact.point);
        const Point3F v = body.pointVelocity(r);
        const float vn = mDot(v, contact.normal);
        if (!(std::fabs(vn) < contactTol))
            continue;
        const float z = 2.0f * std::fabs(body.impulsePerUnitSpeed(r, contact.normal));
        // A spring on depth plus damping on normal speed. With tolerances 0.1, distance 0.05, vn
        // -0.05 and z 2, s is 0.1 + 1.0 = 1.1. A separating contact can make s negative, which
        // slows the separation; friction is then left out.
        const float s = (collisionTol - contact.distance) * z - (vn / contactTol) * z;
        Point3F f = contact.normal * s;
        const Point3F t = v - contact.normal * vn;
        const float tl = t.length();
        if (s > 0.0f && tl != 0.0f)
        {
            const Point3F u = -t / tl;
            const float g = std::min(s * body.friction, tl * body.impulsePerUnitSpeed(r, u));
            f += u * g;
        }
        p += f;
        l += mCross(r, f);
    }
    body.linearMomentum += p * dt;
    body.angularMomentum += l * dt;
    body.deriveVelocities();
}

void RigidContacts::restTest(RigidBody& body, bool hasContacts, float dt, std::int32_t& restSteps)
{
    if (!hasContacts)
    {
        restSteps = 0;
        return;
    }
    const float g = RigidBody::Gravity * dt;
    // The count rises only on low-energy steps with contacts and keeps its value on livelier ones,
    // so the eleventh such step puts the body to rest. For mass 1 and dt 0.008 the limit is 0.25 *
    // 0.16 * 0.16 = 0.0064.
    if (body.kineticEnergy() < 0.5f * (0.5f * body.mass * g * g) && ++restSteps > 10)
        body.putToRest();
}
