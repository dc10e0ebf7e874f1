// SFXSpace: a region of the level that is an ambient sound space. While the
// listener is inside its convex volume (a box unless given another shape)
// its SFXAmbience is in force. The space plays nothing itself: the 3D sound
// world tracks its client ghost and puts its ambience on the ambience stack,
// above every larger space that also contains the listener.
// SceneAmbientSoundObject is the mixin that gives a scene object its
// ambience and sends it to the ghosts.
//
// Contract: main thread only. The ambience is a datablock, not owned; the
// reference reads null once the datablock is deleted.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "core/stream/bitStream.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "qnr/sfx3DWorld.h"
#include "scene/scenePolyhedralObject.h"
#include "scene/sceneSpace.h"
#include "sfx/sfxAmbience.h"

template <class Base>
class SceneAmbientSoundObject : public Base
{
    using Parent = Base;

public:
    /// Dirty bit of the ambience in the ghost update.
    static constexpr std::uint32_t SoundAmbienceMask = 0x40;

    SFXAmbience* getAmbience() const override { return mSoundAmbience.getPointer(); }

    /// The server sends a change to the ghosts; a registered ghost has the
    /// 3D sound world look at it again.
    void setSoundAmbience(SFXAmbience* ambience)
    {
        if (mSoundAmbience.getPointer() == ambience)
            return;
        mSoundAmbience = ambience;
        if (this->isServerObject())
            this->markDirtyBits(SoundAmbienceMask);
        else if (this->isProperlyAdded() && gSFX3DWorld)
            gSFX3DWorld->reevaluateObject(this);
    }

    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override
    {
        const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
        if (stream->writeFlag(mask & SoundAmbienceMask))
            sfxWrite(stream, mSoundAmbience.getPointer());
        return left;
    }

    void unpackUpdate(NetConnection* connection, BitStream* stream) override
    {
        Parent::unpackUpdate(connection, stream);
        if (!stream->readFlag())
            return;
        SFXPendingReference pending;
        sfxReadPending(stream, pending);
        String error;
        WeakRefPtr<SFXAmbience> resolved;
        if (!sfxResolve(resolved, pending, error))
        {
            Con::errorLine("SceneAmbientSoundObject::unpackUpdate - bad packet: %s", error.c_str());
            return;
        }
        setSoundAmbience(resolved.getPointer());
    }

protected:
    WeakRefPtr<SFXAmbience> mSoundAmbience;
};

class SFXSpaceClassRep;

class SFXSpace : public SceneAmbientSoundObject<ScenePolyhedralObject<SceneSpace>>
{
    using Parent = SceneAmbientSoundObject<ScenePolyhedralObject<SceneSpace>>;

public:
    static SFXSpaceClassRep sClassRep;
    AbstractClassRep* getClassRep() const override;
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// A 10 x 10 x 10 box around its position.
    SFXSpace();

    ColorI getEditorColor() const override { return ColorI(244, 135, 18, 45); }

private:
    static bool setSoundAmbienceField(void* object, const char* index, const char* data);
};

/// Console type of a reference to a space by name or id.
extern std::int32_t TypeSFXSpaceRef;
