#include <gtest/gtest.h>

#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsPlugin.h"

namespace
{
/// Back-ends that count how many of each kind were made.
struct CountingPlugin : PhysicsPlugin
{
    static inline int madeA = 0;
    static inline int madeB = 0;
    PhysicsCollisionShape* createCollision() override { return nullptr; }
    static PhysicsPlugin* createA()
    {
        ++madeA;
        return new CountingPlugin;
    }
    static PhysicsPlugin* createB()
    {
        ++madeB;
        return new CountingPlugin;
    }
    static PhysicsPlugin* refuse() { return nullptr; }
};

/// Leaves the registry and the active plug-in as they were.
struct RegistryScope
{
    ~RegistryScope()
    {
        if (PhysicsPlugin::getSingleton())
            PhysicsPlugin::getSingleton()->destroy();
        for (const char* name : {"physicstesta", "physicstestb", "physicstestnone"})
            PhysicsPlugin::getRegistry().erase(name);
    }
};
} // namespace

TEST(PhysicsPlugin, TheProgramRegistersNoBackEnd)
{
    EXPECT_TRUE(PhysicsPlugin::getRegistry().empty());
    for (const char* name : {"", "default", "Bullet"})
        EXPECT_FALSE(PhysicsPlugin::activate(name)) << name;
    EXPECT_FALSE(PhysicsPlugin::isPresent());
}

TEST(PhysicsPlugin, ActivationFindsNamesWithoutCaseAndFallsBackToTheFirstEntry)
{
    RegistryScope scope;
    CountingPlugin::madeA = CountingPlugin::madeB = 0;
    PhysicsPlugin::registerPlugin("PhysicsTestB", &CountingPlugin::createB);
    PhysicsPlugin::registerPlugin("PhysicsTestA", &CountingPlugin::createA);
    PhysicsPlugin::registerPlugin("PhysicsTestNone", &CountingPlugin::refuse);

    ASSERT_TRUE(PhysicsPlugin::activate("physicstestb"));
    EXPECT_EQ(CountingPlugin::madeB, 1);
    EXPECT_TRUE(PhysicsPlugin::isPresent());
    // A second activation ends the first plug-in; an unknown name and a
    // refusing back-end both take the first entry in the registry's order.
    ASSERT_TRUE(PhysicsPlugin::activate("nothing"));
    EXPECT_EQ(CountingPlugin::madeA, 1);
    ASSERT_TRUE(PhysicsPlugin::activate("PHYSICSTESTNONE"));
    EXPECT_EQ(CountingPlugin::madeA, 2);

    PhysicsPlugin::getSingleton()->destroy();
    EXPECT_FALSE(PhysicsPlugin::isPresent());
}
