// What the effect tests share: a box shape with or without an "ambient"
// sequence written as shape-file bytes, and a quiet particle emitter
// datablock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "support/tsCollisionFixture.h"
#include "support/tsShapeFixture.h"

namespace test
{
/// A unit box; with seconds > 0 it carries an "ambient" sequence that long.
inline std::string explosionShapeBytes(float seconds)
{
    ShapeBuilder b;
    const std::int32_t root = b.node("root");
    const std::int32_t ss = b.subShape();
    b.object("box", root, makeBoxMesh(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    b.detail("detail2", ss, 2);
    b.shape->bounds = Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
    if (seconds > 0.0f)
    {
        TSShape::Sequence ambient;
        ambient.nameIndex = b.name("ambient");
        ambient.numKeyframes = 2;
        ambient.duration = seconds;
        ambient.sourceData.end = 1;
        ambient.sourceData.total = 2;
        ambient.computeDirtyFlags();
        b.shape->sequences.push_back(ambient);
    }
    TSShape& shape = b.finish();
    const std::vector<std::uint8_t> bytes = writeShapeBytes(shape);
    return std::string(bytes.begin(), bytes.end());
}

/// The block with a datablock id, registered and kept in the datablock
/// group (the kernel deletes it); null when refused.
template <class T>
T* registeredDataBlock(T* block)
{
    if (!block->assignId() || !block->addToSim())
        return nullptr;
    Sim::getDataBlockGroup()->addObject(block);
    return block;
}

/// A registered server effect node in scope of every connection, with
/// ghosting on for the pair's server side.
template <class Node, class EffectData>
Node* scopedServerNode(GamePair& pair, GameBaseData* nodeData, EffectData* effect,
                       const Point3F& at = Point3F(0, 0, 0))
{
    auto* node = new Node();
    EXPECT_TRUE(node->setDataBlock(nodeData));
    node->setEffectDatablock(effect);
    MatrixF transform(true);
    transform.setPosition(at);
    node->setTransform(transform);
    node->setScopeAlways();
    EXPECT_TRUE(node->addToSim());
    if (!pair.server->isGhostingActive())
        pair.server->activateGhosting();
    return node;
}

/// A registered, client-preloaded emitter datablock of one long-lived particle, kept in the
/// datablock group so that the kernel deletes both.
inline ParticleEmitterData* quietEmitterData()
{
    auto* particle = new ParticleData;
    particle->lifetimeMS = 1000;
    if (!particle->addToSim())
        return nullptr;
    Sim::getDataBlockGroup()->addObject(particle);
    auto* data = new ParticleEmitterData;
    data->ejectionVelocity = 0.0f;
    data->velocityVariance = 0.0f;
    data->particleIds = {particle->getId()};
    if (!registeredDataBlock(data))
        return nullptr;
    String error;
    return data->preload(false, error) ? data : nullptr;
}
} // namespace test

namespace test
{
/// One particle at the origin, living a second.
inline void emitOneParticle(ParticleEmitter* emitter)
{
    emitter->emitBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 0.0f, Point3F(0, 0, 0), 1);
}
} // namespace test
