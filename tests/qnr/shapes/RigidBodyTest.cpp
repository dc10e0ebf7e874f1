// The rigid body: integration, impulses, impacts with restitution and
// friction, resting contacts and the rest test.
#include <gtest/gtest.h>

#include <cmath>

#include "collision/collision.h"
#include "qnr/shapes/rigidBody.h"

namespace
{
constexpr float kStep = 0.032f;
// A distance: contacts this far away or farther are left out.
constexpr float kCollisionTol = 0.1f;
// A speed along the contact normal, which separates an impact from a resting contact. It has the
// same value as the distance above but a different meaning.
constexpr float kContactTol = 0.1f;

/// A unit-sphere-inertia body of the mass at position.
RigidBody makeBody(float mass, const Point3F& position)
{
    RigidBody body;
    // Mass and inverse mass are separate fields and have to agree. Both are set before
    // useSphereInertia, which derives the inertia from the mass.
    body.mass = mass;
    body.inverseMass = 1.0f / mass;
    body.restitution = 0.0f;
    body.friction = 0.5f;
    MatrixF m(true);
    m.setPosition(position);
    body.fromMatrix(m);
    body.useSphereInertia();
    return body;
}

/// Four contacts under a body whose base is at z = 0: normal up.
ContactList floorContacts(float distance = 0.0f)
{
    ContactList list;
    // The points lie evenly around the origin, so equal pushes at all four cancel their torques
    // and a level body does not start to spin.
    for (const Point3F& p :
         {Point3F(-0.5f, -0.5f, 0), Point3F(0.5f, -0.5f, 0), Point3F(0.5f, 0.5f, 0), Point3F(-0.5f, 0.5f, 0)})
    {
        Contact* c = list.increment();
        c->point = p;
        c->normal.set(0, 0, 1);
        c->distance = distance;
    }
    return list;
}

/// One sub-step as a rigid shape runs it: gravity, contact response, the
/// rest test, then integration.
void step(RigidBody& body, const ContactList& list, std::int32_t& restSteps)
{
    // Forces add up until they are cleared, so without this gravity would grow from step to step.
    body.zeroForces();
    body.force.set(0, 0, RigidBody::Gravity * body.mass);
    // A body at rest skips contacts and integration, so it cannot creep while it lies still.
    if (body.resting)
        return;
    (void)RigidContacts::resolveImpacts(body, list, kCollisionTol, kContactTol);
    // Runs after the impacts, so it deals with the slow contacts that resolveImpacts leaves alone.
    RigidContacts::resolveRestingContacts(body, list, kStep, kCollisionTol, kContactTol);
    RigidContacts::restTest(body, list.count != 0, kStep, restSteps);
    // The rest test may just have put the body to rest, and then its position must stay as it is.
    if (!body.resting)
        body.advance(kStep);
}
} // namespace

TEST(RigidBody, ANewBodyAndItsDerivedValues)
{
    RigidBody body;
    EXPECT_EQ(body.orientation.w, 1.0f);
    EXPECT_FLOAT_EQ(body.restitution, 0.3f);
    EXPECT_FLOAT_EQ(body.friction, 0.5f);
    EXPECT_FALSE(body.resting);

    body = makeBody(5.0f, Point3F(1, 2, 3));
    body.setMassCenter(Point3F(0, 0, 1));
    EXPECT_EQ(body.worldMassCenter, Point3F(1, 2, 4));
    // A solid unit sphere has 2/5 of its mass as inertia: 0.4 * 5 = 2, with 0.5 as the inverse.
    EXPECT_FLOAT_EQ(body.inertia(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(body.inverseInertia(2, 2), 0.5f);
    // The matrix holds the body's origin, not the mass centre one unit above it.
    EXPECT_EQ(body.toMatrix().getPosition(), Point3F(1, 2, 3));

    // An impulse at the mass centre only moves; off centre it also spins.
    body.resting = true;
    // The point is relative to the mass centre. The speed gained is 10 / 5 = 2, and the impulse
    // also wakes the body.
    body.addImpulse(Point3F(0, 0, 0), Point3F(10, 0, 0));
    EXPECT_FALSE(body.resting);
    EXPECT_EQ(body.linearVelocity, Point3F(2, 0, 0));
    EXPECT_EQ(body.angularVelocity, Point3F(0, 0, 0));
    body.addImpulse(Point3F(0, 1, 0), Point3F(1, 0, 0));
    // The lever 0 1 0 crossed with the impulse 1 0 0 is 0 0 -1; divided by the inertia of 2 it
    // gives -0.5.
    EXPECT_FLOAT_EQ(body.angularVelocity.z, -0.5f);
    // The second impulse added 1 / 5 to the speed, hence 2.2. The sum is 0.5 * (24.2 + 0.5) =
    // 12.35.
    EXPECT_FLOAT_EQ(body.kineticEnergy(), 0.5f * (5.0f * 2.2f * 2.2f + 0.25f * 2.0f));

    body.putToRest();
    EXPECT_TRUE(body.resting);
    EXPECT_EQ(body.linearMomentum, Point3F(0, 0, 0));
    EXPECT_EQ(body.angularVelocity, Point3F(0, 0, 0));
}

TEST(RigidBody, AdvanceTurnsAboutTheMassCentre)
{
    RigidBody body = makeBody(1.0f, Point3F(0, 0, 0));
    body.setMassCenter(Point3F(1, 0, 0));
    // The inertia is 0.4 for a mass of 1, so this momentum is a spin of pi radians a second.
    body.angularMomentum.set(0, 0, 0.4f * static_cast<float>(M_PI));
    // Momentum is the state that is set here; the velocities stay stale until they are derived
    // from it.
    body.deriveVelocities();
    EXPECT_FLOAT_EQ(body.angularVelocity.z, static_cast<float>(M_PI));
    // Half a turn about the mass centre at (1, 0, 0).
    body.advance(1.0f);
    // The origin lies one unit to the left of the mass centre and swings round to one unit on its
    // right, from x 0 to x 2.
    EXPECT_NEAR(body.position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(body.position.y, 0.0f, 1e-5f);
    EXPECT_NEAR(body.worldMassCenter.x, 1.0f, 1e-5f);
    // Either sign of the quaternion stands for the same half turn.
    EXPECT_NEAR(std::fabs(body.orientation.z), 1.0f, 1e-5f);
}

TEST(RigidBody, AFallingBodyAcceleratesTheSameWhateverItsMass)
{
    for (float mass : {1.0f, 50.0f})
        for (float gravityMod : {1.0f, 0.5f})
        {
            RigidBody body = makeBody(mass, Point3F(0, 0, 10));
            for (int i = 0; i < 10; ++i)
            {
                body.zeroForces();
                body.force.set(0, 0, RigidBody::Gravity * mass * gravityMod);
                body.advance(kStep);
            }
            // Ten steps of 0.032 at -20 give -6.4, or -3.2 with half the gravity.
            EXPECT_NEAR(body.linearVelocity.z, -20.0f * gravityMod * 10 * kStep, 1e-4f) << mass;
            // The position uses the velocity from before each step's change.
            EXPECT_NEAR(body.position.z, 10.0f - 20.0f * gravityMod * kStep * kStep * 45, 1e-4f) << mass;
        }
}

TEST(RigidBody, ImpactsReflectOrStopTheNormalVelocity)
{
    // The normal is +z, so restitution acts on z and friction on x. With 0.5, a fall of -4 turns
    // into a rise of 2 while the x speed of 2 is kept.
    const struct
    {
        float restitution;
        float friction;
        Point3F velocity;
        Point3F expected;
    } cases[] = {
        {1.0f, 0.0f, {0, 0, -3}, {0, 0, 3}},
        {0.0f, 0.0f, {0, 0, -3}, {0, 0, 0}},
        {0.5f, 0.0f, {2, 0, -4}, {2, 0, 2}},
        // Enough friction stops the sliding of the contact point itself.
        {0.0f, 10.0f, {2, 0, -4}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        RigidBody body = makeBody(2.0f, Point3F(0, 0, 0));
        body.restitution = c.restitution;
        body.friction = c.friction;
        body.linearMomentum = c.velocity * body.mass;
        body.deriveVelocities();
        // A contact at the mass centre: no spin is added.
        ContactList list;
        Contact* contact = list.increment();
        contact->point.set(0, 0, 0);
        contact->normal.set(0, 0, 1);
        contact->distance = 0.0f;
        std::int32_t impacts = 0;
        EXPECT_TRUE(RigidContacts::resolveImpacts(body, list, kCollisionTol, kContactTol,
                                                  [&](const Contact&, const Point3F& v)
                                                  {
                                                      ++impacts;
                                                      // The callback has to see the velocity from before
                                                      // the impact, as the strength of the hit can no
                                                      // longer be read afterwards.
                                                      EXPECT_EQ(v, c.velocity);
                                                  }));
        EXPECT_EQ(impacts, 1);
        EXPECT_NEAR(body.linearVelocity.x, c.expected.x, 1e-5f) << c.restitution << " " << c.friction;
        EXPECT_NEAR(body.linearVelocity.z, c.expected.z, 1e-5f) << c.restitution << " " << c.friction;
        // A separating contact is left alone.
        const Point3F after = body.linearVelocity;
        // The body now moves away or has no speed along the normal, so a second call must not push
        // it again.
        body.resolveImpact(Point3F(0, 0, 0), Point3F(0, 0, 1));
        EXPECT_EQ(body.linearVelocity, after);
    }
}

TEST(RigidBody, ContactsAtTheToleranceEdgesAreNeitherImpactsNorResting)
{
    RigidBody body = makeBody(1.0f, Point3F(0, 0, 0));
    // With a mass of 1 the momentum equals the velocity, which puts the approach speed exactly on
    // the tolerance.
    body.linearMomentum.set(0, 0, -kContactTol);
    body.deriveVelocities();
    const ContactList list = floorContacts();
    EXPECT_FALSE(RigidContacts::resolveImpacts(body, list, kCollisionTol, kContactTol));
    RigidContacts::resolveRestingContacts(body, list, kStep, kCollisionTol, kContactTol);
    EXPECT_FLOAT_EQ(body.linearVelocity.z, -kContactTol);
    // Contacts at or beyond the collision tolerance are ignored too.
    body.linearMomentum.set(0, 0, -5);
    body.deriveVelocities();
    EXPECT_FALSE(
        RigidContacts::resolveImpacts(body, floorContacts(kCollisionTol), kCollisionTol, kContactTol));
}

TEST(RigidBody, ABodyOnTheGroundComesToRestAfterElevenQuietSteps)
{
    RigidBody body = makeBody(3.0f, Point3F(0, 0, 0.5f));
    // Half the collision tolerance, so the contacts count in every step; the list stays fixed
    // while the body moves.
    const ContactList list = floorContacts(0.05f);
    std::int32_t restSteps = 0;
    std::int32_t steps = 0;
    // The limit of 100 ends the loop if the body does not settle.
    while (!body.resting && steps < 100)
    {
        step(body, list, restSteps);
        ++steps;
    }
    // One quiet step is not enough: the count has to build up over the steps, and the eleventh
    // puts the body to rest.
    EXPECT_EQ(steps, 11);
    EXPECT_TRUE(body.resting);
    const Point3F restingAt = body.position;
    for (int i = 0; i < 5; ++i)
        step(body, list, restSteps);
    EXPECT_EQ(body.linearVelocity, Point3F(0, 0, 0));
    EXPECT_EQ(body.angularVelocity, Point3F(0, 0, 0));
    // Compared exactly, because a resting body is not integrated at all.
    EXPECT_EQ(body.position, restingAt);

    // Leaving the ground resets the count; an impulse wakes the body.
    RigidContacts::restTest(body, false, kStep, restSteps);
    EXPECT_EQ(restSteps, 0);
    body.addImpulse(Point3F(0, 0, 0), Point3F(0, 0, 30));
    EXPECT_FALSE(body.resting);
}
