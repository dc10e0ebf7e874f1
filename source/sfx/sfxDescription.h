// SFXDescription: the datablock saying how a sound plays - volume and pitch,
// looping and streaming, 3D distances and cone, fades, priority, the source
// group its sounds join, the parameters they link to and an optional reverb
// of their own. The console type "TypeSFXDescriptionName" keeps a weak
// reference to a description found by name or id.
//
// Contract: main thread only. clampFields keeps every field in its range
// (a value that is not a finite number becomes the field's default); onAdd,
// inspectPostApply and unpackData end with it. A reference held through the
// console type reads null once the description is deleted.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"
#include "math/mEase.h"
#include "math/mPoint3.h"
#include "sfx/sfxCommon.h"

class SFXSource;

class SFXDescription : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<SFXDescription> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Per-sound reverb flags (REVERB_ script constants).
    enum
    {
        ReverbDirectHFAuto = 1,
        ReverbRoomAuto = 2,
        ReverbRoomHFAuto = 4,
        ReverbInstance0 = 16,
        ReverbInstance1 = 32,
        ReverbInstance2 = 64,
        ReverbInstance3 = 128,
    };

    static constexpr std::uint32_t MaxNumParameters = 8;

    /// Joins "SFXDescriptionSet", maps a legacy "channel" field to a source
    /// group, then clamps.
    bool onAdd() override;
    /// Clamps, then tells every source playing with this description.
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    /// Ends with clampFields, so a description updated in place stays valid.
    void unpackData(BitStream* stream) override;

    void clampFields();

    float mVolume = 1.0f;
    float mPitch = 1.0f;
    bool mIsLooping = false;
    /// Read from its file while playing rather than loaded whole.
    bool mIsStreaming = false;
    bool mIs3D = false;
    bool mUseHardware = false;
    bool mUseCustomReverb = false;
    float mMinDistance = 1.0f;
    float mMaxDistance = 100.0f;
    std::int32_t mConeInsideAngle = 360;
    std::int32_t mConeOutsideAngle = 360;
    float mConeOutsideVolume = 1.0f;
    float mRolloffFactor = -1.0f;
    Point3F mScatterDistance{0.0f, 0.0f, 0.0f};
    WeakRefPtr<SFXSource> mSourceGroup;
    float mFadeInTime = 0.0f;
    float mFadeOutTime = 0.0f;
    EaseF mFadeInEase;
    EaseF mFadeOutEase;
    bool mFadeLoops = false;
    std::int32_t mStreamPacketSize = 8;
    std::int32_t mStreamReadAhead = 3;
    SFXSourceReverbSettings mReverb;
    InternedString mParameters[MaxNumParameters];
    float mPriority = 1.0f;
};

/// Console type of a WeakRefPtr<SFXDescription> given by object name or id;
/// reads back the description's name, or the empty text for none or an
/// unnamed description.
extern std::int32_t TypeSFXDescriptionName;
/// Console type of a reference to a description by name or id.
extern std::int32_t TypeSFXDescriptionRef;
