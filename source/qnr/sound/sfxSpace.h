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
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypes.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "qnr/sound/sfx3DWorld.h"
#include "scene/scenePolyhedralObject.h"
#include "scene/sceneSpace.h"
#include "sfx/sfxAmbience.h"

template <class Base>
class SceneAmbientSoundObject : public Base
{
    using Parent = Base;

public:
    /// Dirty bit of the ambience in the ghost update: the first one the base
    /// leaves free (0x40 on a sound space, 0x100 on a zone).
    static constexpr std::uint32_t SoundAmbienceMask = Base::NextFreeMask;
    static constexpr std::uint32_t NextFreeMask = SoundAmbienceMask << 1;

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

    /// The "soundAmbience" field in group "Sound".
    static void registerAmbienceField()
    {
        ConsoleObject::beginFieldGroup("Sound");
        ConsoleObject::addGuardedField(
            "soundAmbience", TypeSFXAmbienceName, fieldOffset(&SceneAmbientSoundObject::mSoundAmbience),
            &setSoundAmbienceField, nullptr, "Ambient sound environment for the space.");
        ConsoleObject::endFieldGroup("Sound");
    }

protected:
    WeakRefPtr<SFXAmbience> mSoundAmbience;

private:
    /// A name or id of an SFXAmbience; anything else stores none.
    static bool setSoundAmbienceField(void* object, const char*, const char* data)
    {
        SimObject* found = data && *data ? Sim::lookupObject(data) : nullptr;
        static_cast<SceneAmbientSoundObject*>(static_cast<SimObject*>(object))
            ->setSoundAmbience(dynamic_cast<SFXAmbience*>(found));
        return false;
    }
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
};

/// Console type of a reference to a space by name or id.
extern std::int32_t TypeSFXSpaceRef;
