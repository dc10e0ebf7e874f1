// AccumulationVolume: level volumes that lay an accumulation texture (snow,
// sand, moss) over the objects standing inside them. Client volumes and the
// client objects that can take the texture (receivers) are kept in two
// process-wide lists; after every change each receiver gets the texture of
// the last volume, in registration order, that holds its position, or the
// zero texture when none does.
//
// Contract: main thread only. Only a receiver's origin is tested. Entries of
// objects that are gone are dropped from the lists as they are met.
#pragma once

#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "gfx/gfxTextureObject.h"
#include "qnr/level/occlusionVolume.h"

class AccumulationVolume : public ScenePolyhedralSpace
{
    using Parent = ScenePolyhedralSpace;

public:
    static ConcreteClassRep<AccumulationVolume> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Dirty bit of the texture name in the ghost update.
    static constexpr std::uint32_t TextureMask = 1u << 0;

    AccumulationVolume();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;

    /// Names the texture; clients load it (an empty name keeps the loaded
    /// one). Every receiver is reassigned.
    void setTexture(const String& name);
    const String& getTextureFile() const { return mTextureFile; }
    GFXTextureObject* getAccuTexture() const { return mAccuTexture.getPointer(); }

    /// Gives every receiver the texture of the last volume holding it.
    static void reassignAll();
    static void addReceiver(SceneObject* object);
    /// Removes the first entry of object, then reassigns.
    static void removeReceiver(SceneObject* object);
    /// Recomputes the texture of one object as reassignAll does.
    static void assignTexture(SceneObject* object);
    /// The client volumes and receivers now listed (entries still alive).
    static std::uint32_t getVolumeCount();
    static std::uint32_t getReceiverCount();

protected:
    GFXTexHandle mAccuTexture;

private:
    static bool setTextureField(void* object, const char* index, const char* data);
    static const char* getTextureField(void* object, const char* data);

    String mTextureFile;
};

/// Console type of a reference to an accumulation volume by name or id.
extern std::int32_t TypeAccumulationVolumeRef;
