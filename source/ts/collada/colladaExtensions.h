// Readers of the vendor data that exporters leave in <extra> elements: the
// technique of one profile, whose free-form children carry named values.
#pragma once

#include <cstdint>

#include <dom/domAnimation_clip.h>
#include <dom/domEffect.h>
#include <dom/domExtra.h>
#include <dom/domFx_sampler2D_common.h>
#include <dom/domTechnique.h>

#include "core/util/tVector.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"

/// True for "true" in any case, or for text whose float value is not 0.
bool textToBool(const char* text);

/// The first <technique> of that exact profile in the <extra>s, in order.
const domTechnique* findTechniqueByProfile(const domExtra_Array& extras, const char* profile);
const domTechnique* findTechniqueByProfile(const domExtra* extra, const char* profile);

/// A technique value that an animation may drive.
struct AnimatableValue
{
    const daeElement* element = nullptr;
    double defaultValue = 0.0;

    /// The element's number with the active curves applied at time (when not
    /// negative); defaultValue without an element or when its text is blank.
    double valueAt(float time) const;
    /// True when curves drive the element.
    bool isAnimated() const;
};

class ColladaExtension
{
public:
    ColladaExtension() = default;
    ColladaExtension(const ColladaExtension&) = delete;
    ColladaExtension& operator=(const ColladaExtension&) = delete;
    virtual ~ColladaExtension() = default;

    /// The first free-form child of the technique with that name.
    const daeElement* findValueElement(const char* name) const;
    // Each read gives the default when the value is missing or blank.
    void readBool(const char* name, bool& value, bool defaultValue) const;
    void readAnimatable(const char* name, AnimatableValue& value, double defaultValue) const;
    void readInt(const char* name, std::int32_t& value, std::int32_t defaultValue) const;
    void readFloat(const char* name, float& value, float defaultValue) const;

    /// Where reads take their values from; none reads every default.
    const domTechnique* technique = nullptr;
};

/// An effect's wrapping, sidedness, bump map and texture placement.
class ColladaExtension_effect : public ColladaExtension
{
public:
    explicit ColladaExtension_effect(const domEffect* effect);

    /// Moves a texture coordinate by the placement at time. The noise is
    /// drawn from the global generator when the time changes, so calls for
    /// one time agree.
    void textureTransformAt(Point2F& texCoord, float time);
    bool hasAnimatedPlacement() const;

    float cachedTime = -2.0f;
    MatrixF textureTransform{true};
    bool doubleSided = false;
    bool wrapU = true;
    bool wrapV = true;
    bool mirrorU = false;
    bool mirrorV = false;
    AnimatableValue repeatU{nullptr, 1.0};
    AnimatableValue repeatV{nullptr, 1.0};
    AnimatableValue offsetU;
    AnimatableValue offsetV;
    AnimatableValue rotateUV;
    AnimatableValue noiseU;
    AnimatableValue noiseV;
    const domFx_sampler2D_common* normalMapSampler = nullptr;
};

/// A clip's looping, blending, triggers and priority.
class ColladaExtension_animation_clip : public ColladaExtension
{
public:
    struct Trigger
    {
        float time = 0.0f;
        std::int32_t state = 0;
    };

    explicit ColladaExtension_animation_clip(const domAnimation_clip* clip);

    bool cyclic = false;
    bool blend = false;
    std::int32_t numTriggers = 0;
    Vector<Trigger> triggers;
    float blendReferenceTime = 0.0f;
    float priority = 5.0f;
};
