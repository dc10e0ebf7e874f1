// RigidBody: the state of one rigid body (momenta as the primary state,
// velocities and world inertia derived from them) with its integration and
// impulse operations; and the contact response a rigid shape runs on the
// contacts of each sub-step: impulses for approaching contacts, spring-like
// forces for resting ones, and the rest test that puts a body to sleep.
//
// Contract: plain data, main thread only. Lengths in world units, times in
// seconds. A resting body is neither integrated nor queried for contacts by
// its owner; any impulse wakes it.
#pragma once

#include <cstdint>
#include <functional>

#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"

struct Contact;
struct ContactList;

struct RigidBody
{
    /// The gravity constant of rigid shapes, units per second squared.
    static constexpr float Gravity = -20.0f;

    RigidBody();

    void zeroForces();
    /// Integrates one sub-step of dt seconds.
    void advance(float dt);
    void updateWorldInertia();
    void deriveVelocities();
    void updateWorldMassCenter();
    /// Applies impulse j at arm r (from the world mass centre); wakes the body.
    void addImpulse(const Point3F& r, const Point3F& j);
    Point3F pointVelocity(const Point3F& r) const { return mCross(angularVelocity, r) + linearVelocity; }
    Point3F armTo(const Point3F& p) const { return p - worldMassCenter; }
    /// The impulse that changes the velocity of the point at arm r by one
    /// unit along the unit direction n.
    float impulsePerUnitSpeed(const Point3F& r, const Point3F& n) const;
    float kineticEnergy() const;
    /// The impulse response, with restitution and friction, to a contact at
    /// world point p with surface normal n; nothing when it separates.
    void resolveImpact(const Point3F& p, const Point3F& n);
    MatrixF toMatrix() const;
    void fromMatrix(const MatrixF& m);
    /// The inertia of a unit sphere of the body's mass.
    void useSphereInertia();
    void setMassCenter(const Point3F& c);
    void putToRest();

    MatrixF inertia{true};
    MatrixF inverseInertia{true};
    MatrixF worldInverseInertia{true};
    Point3F force{0.0f, 0.0f, 0.0f};
    Point3F forceMoment{0.0f, 0.0f, 0.0f};
    Point3F linearVelocity{0.0f, 0.0f, 0.0f};
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F linearMomentum{0.0f, 0.0f, 0.0f};
    Point3F angularVelocity{0.0f, 0.0f, 0.0f};
    QuaternionF orientation{0.0f, 0.0f, 0.0f, 1.0f};
    Point3F angularMomentum{0.0f, 0.0f, 0.0f};
    Point3F localMassCenter{0.0f, 0.0f, 0.0f};
    Point3F worldMassCenter{0.0f, 0.0f, 0.0f};
    float mass = 1.0f;
    float inverseMass = 1.0f;
    float restitution = 0.3f;
    float friction = 0.5f;
    bool resting = false;
};

namespace RigidContacts
{
/// Told of every impact resolved against a contact, with the contact point's
/// velocity before the impulse.
using ImpactListener = std::function<void(const Contact& contact, const Point3F& velocity)>;

/// Passes over the contacts nearer than collisionTol until a pass resolves
/// nothing, resolving each approaching faster than contactTol; true when
/// anything was resolved.
bool resolveImpacts(RigidBody& body, const ContactList& list, float collisionTol, float contactTol,
                    const ImpactListener& onImpact = {});
/// Pushes the body out of the contacts that neither approach nor separate
/// faster than contactTol, with friction, over dt seconds.
void resolveRestingContacts(RigidBody& body, const ContactList& list, float dt, float collisionTol,
                            float contactTol);
/// The rest test after a sub-step of dt seconds: with contacts and a kinetic
/// energy below that of one gravity step, restSteps counts up and past 10 the
/// body is put to rest; without contacts restSteps is 0.
void restTest(RigidBody& body, bool hasContacts, float dt, std::int32_t& restSteps);
} // namespace RigidContacts
