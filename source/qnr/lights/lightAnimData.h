// LightAnimData: the datablock that animates a light's position offset,
// rotation, colour and brightness. Each component follows a string of
// letters: "A" is one value, "Z" another and the letters between the 24
// steps between them; time runs through the string once per period, with or
// without smoothing between letters. Animated lights keep a
// LightAnimationState and call animate every frame while they submit their
// light; the result is written into the light's LightInfo.
//
// Contract: main thread only. Keys of any length or characters are read
// only within the string; a negative animation time wraps into the period;
// a state whose period is 0 or less leaves the light at its base values.
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/strings/stringTable.h"
#include "math/mColor.h"
#include "math/mMatrix.h"

struct LightInfo;

/// What an animated light keeps of its own; the datablock only reads it.
struct LightAnimationState
{
    bool active = true;
    /// Added to the animation time, to offset neighbouring lights.
    float animationPhase = 0.0f;
    /// Seconds of simulation time per playback.
    float animationPeriod = 1.0f;
    /// The full brightness the brightness channel scales.
    float brightness = 1.0f;
    /// The base transform the offset and rotation modify.
    MatrixF transform{true};
    ColorF color{0.0f, 0.0f, 0.0f, 1.0f};
};

class LightAnimData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    /// One animated quantity of Count components.
    template <std::uint32_t Count>
    struct AnimChannel
    {
        float valueA[Count] = {};
        float valueZ[Count] = {};
        float period[Count] = {};
        InternedString keys[Count];
        bool smooth[Count] = {};
        std::uint32_t keyLength[Count] = {};
        float timeScale[Count] = {};

        /// Derives the key lengths and time scales; a one-letter string or
        /// a period of 0 or less does not animate.
        void updateKey();
        /// Writes each animated component of out (time in seconds); true
        /// when any component animated.
        bool evaluate(double time, float* out, float multiplier) const;
        void pack(BitStream* stream) const;
        /// False when the stream ran short; the channel is then unchanged.
        bool unpack(BitStream* stream);
    };

    static ConcreteClassRep<LightAnimData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool preload(bool server, String& errorText) override;
    void inspectPostApply() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    void updateKeys();
    /// Writes the light's transform, colour and brightness for the current
    /// simulation time.
    virtual void animate(LightInfo* light, const LightAnimationState* state);
    /// The same at a given simulation time in milliseconds.
    void animateAt(double simTimeMs, LightInfo* light, const LightAnimationState* state) const;

    AnimChannel<3> mOffset;
    AnimChannel<3> mRot;
    AnimChannel<3> mColor;
    AnimChannel<1> mBrightness;
};

/// Console type of a LightAnimData pointer given by id or name.
extern std::int32_t TypeLightAnimDataRef;
