// TheoraTextureObject: a script object publishing a Theora video under a
// texture target name, so that a material whose map is "#<name>" samples the
// video's current frame.
//
// Contract:
// - The name is held from a successful add until remove; an add that finds
//   the name taken is refused.
// - Playback starts only through play. Each texture request refreshes the
//   video; with loop set, the first request after the end restarts it.
// - Main thread only; the global thread pool decodes.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simObject.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "gfx/video/theoraTexture.h"
#include "materials/namedTexTarget.h"
#include "sfx/sfxDescription.h"

extern std::int32_t TypeTheoraTextureObjectRef;

class TheoraTextureObject : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<TheoraTextureObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    TheoraTextureObject();
    /// Plays on the given clock (the tick-count clock when null).
    explicit TheoraTextureObject(std::unique_ptr<TheoraTexture::Clock> clock);
    ~TheoraTextureObject() override;

    bool onAdd() override;
    void onRemove() override;

    void play();
    void stop();
    void pause();

    bool isPlaying() const { return mIsPlaying; }
    TheoraTexture& getTheoraTexture() { return mTheoraTexture; }
    NamedTexTarget& getTexTarget() { return mTexTarget; }

    String mFilename;
    String mTexTargetName;
    WeakRefPtr<SFXDescription> mSFXDescription;
    bool mLoop = false;

private:
    /// What the named target answers a material with.
    GFXTextureObject* getTexture(std::uint32_t index);

    bool mIsPlaying = false;
    TheoraTexture mTheoraTexture;
    NamedTexTarget mTexTarget;
};
