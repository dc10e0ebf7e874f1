// Values the sound system shares between its datablocks, sources and
// devices: the playback status, the distance models, the channels a
// parameter can drive and the two reverb blocks (per sound and per
// environment) with the ranges they are kept in.
//
// Contract: plain values, no threads of their own. clampValues also turns a
// value that is not a finite number into the field's default.
#pragma once

#include <cstdint>

/// Playback status of sources and voices (console type TypeSFXStatus). Only
/// Playing, Stopped and Paused have names; the others are internal states.
enum SFXStatus : std::int32_t
{
    SFXStatusNull = 0,
    SFXStatusPlaying = 1,
    SFXStatusStopped = 2,
    SFXStatusPaused = 3,
    /// Asked to play, waiting for its buffer to receive data.
    SFXStatusBlocked = 4,
    /// One thread is carrying out a transition; nobody else may change it.
    SFXStatusTransition = 5,
};

/// Volume attenuation over distance (console type TypeSFXDistanceModel).
enum SFXDistanceModel : std::int32_t
{
    SFXDistanceModelLinear = 0,
    SFXDistanceModelLogarithmic = 1,
};

extern std::int32_t TypeSFXStatus;
extern std::int32_t TypeSFXDistanceModel;

/// The source property a sound parameter controls (console type
/// TypeSFXChannel, names matched without case).
enum SFXChannel : std::int32_t
{
    SFXChannelVolume = 0,
    SFXChannelPitch,
    SFXChannelPriority,
    SFXChannelPositionX,
    SFXChannelPositionY,
    SFXChannelPositionZ,
    SFXChannelRotationX,
    SFXChannelRotationY,
    SFXChannelRotationZ,
    SFXChannelVelocityX,
    SFXChannelVelocityY,
    SFXChannelVelocityZ,
    SFXChannelReferenceDistance,
    SFXChannelMaxDistance,
    SFXChannelConeInsideAngle,
    SFXChannelConeOutsideAngle,
    SFXChannelConeOutsideVolume,
    SFXChannelCursor,
    SFXChannelStatus,
    SFXChannelUser0,
    SFXChannelUser1,
    SFXChannelUser2,
    SFXChannelUser3,
};

extern std::int32_t TypeSFXChannel;

/// Reverb of one sound (EAX 2.0 / I3DL2 per-source model).
struct SFXSourceReverbSettings
{
    std::int32_t mDirect = 0;
    std::int32_t mDirectHF = 0;
    std::int32_t mRoom = 0;
    std::int32_t mRoomHF = 0;
    std::int32_t mObstruction = 0;
    float mObstructionLFRatio = 0.0f;
    std::int32_t mOcclusion = 0;
    float mOcclusionLFRatio = 0.25f;
    float mOcclusionRoomRatio = 1.5f;
    float mOcclusionDirectRatio = 1.0f;
    std::int32_t mExclusion = 0;
    float mExclusionLFRatio = 1.0f;
    std::int32_t mOutsideVolumeHF = 0;
    float mDopplerFactor = 0.0f;
    float mReverbRolloffFactor = 0.0f;
    float mRoomRolloffFactor = 0.0f;
    float mAirAbsorptionFactor = 1.0f;
    std::int32_t mFlags = 0;

    /// Every value into its range; the flags are left alone.
    void clampValues();
};

/// Reverb of an environment (EAX 2.0 / I3DL2 listener model). The 29 words
/// are in the order the network form sends them.
struct SFXReverbSettings
{
    float mEnvSize = 7.5f;
    float mEnvDiffusion = 1.0f;
    std::int32_t mRoom = -1000;
    std::int32_t mRoomHF = -100;
    std::int32_t mRoomLF = 0;
    float mDecayTime = 1.49f;
    float mDecayHFRatio = 0.83f;
    float mDecayLFRatio = 1.0f;
    std::int32_t mReflections = -2602;
    float mReflectionsDelay = 0.007f;
    float mReflectionsPan[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t mReverb = 200;
    float mReverbDelay = 0.011f;
    float mReverbPan[3] = {0.0f, 0.0f, 0.0f};
    float mEchoTime = 0.25f;
    float mEchoDepth = 0.0f;
    float mModulationTime = 0.25f;
    float mModulationDepth = 0.0f;
    float mAirAbsorptionHF = -5.0f;
    float mHFReference = 5000.0f;
    float mLFReference = 250.0f;
    float mRoomRolloffFactor = 0.0f;
    float mDiffusion = 100.0f;
    float mDensity = 100.0f;
    std::int32_t mFlags = 0;

    /// Every ranged value into its range; pan vectors and flags untouched.
    /// A pan element that is not finite becomes 0.
    void clampValues();
};

/// x when finite, else fallback.
float sfxFiniteOr(float x, float fallback);

class BitStream;
/// Reads a raw float; a stream that has run out leaves value as it was.
void sfxReadFloat(BitStream* stream, float& value);
