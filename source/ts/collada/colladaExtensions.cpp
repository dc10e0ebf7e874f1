// Vendor <extra> data: technique look-up, value reads, the effect's texture
// placement and the clip's settings.
#include "ts/collada/colladaExtensions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <dom/domAny.h>
#include <dom/domCommon_newparam_type.h>
#include <dom/domProfile_COMMON.h>

#include "math/mRandom.h"
#include "ts/collada/colladaUtils.h"

// Reads vendor settings out of the free-form elements of a document's techniques. A technique is
// found by its profile name, a child element by its tag name, and the child's text is converted,
// with the caller's default standing in when the element is absent or blank. The effect and clip
// constructors do this once, pointing the shared technique member at one vendor block after
// another. Values that may be animated keep their element instead, so their text and curves are
// evaluated for each time asked.
bool textToBool(const char* text)
{
    if (!text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    return std::strtof(text, nullptr) != 0.0f;
}

const domTechnique* findTechniqueByProfile(const domExtra* extra, const char* profile)
{
    if (!extra || !profile)
        return nullptr;
    const domTechnique_Array& techniques = extra->getTechnique_array();
    for (std::size_t k = 0; k < techniques.getCount(); ++k)
    {
        // A technique without a profile is passed over. The comparison is case-sensitive, and the
        // first match wins.
        const char* own = techniques[k]->getProfile();
        if (own && std::strcmp(own, profile) == 0)
            return techniques[k];
    }
    return nullptr;
}

const domTechnique* findTechniqueByProfile(const domExtra_Array& extras, const char* profile)
{
    // Extras are tried in document order, and one that is null or lacks the profile just lets the
    // search go on.
    for (std::size_t i = 0; i < extras.getCount(); ++i)
        if (const domTechnique* technique = findTechniqueByProfile(extras[i], profile))
            return technique;
    return nullptr;
}

namespace
{
/// The text of a free-form element; "" when it has none.
const char* colladaFreeText(const daeElement* element)
{
    // The type is checked before the cast below, since only domAny elements carry free text.
    // Callers always get a string, so they can parse it without a null test.
    if (!element || element->typeID() != domAny::ID())
        return "";
    const char* text = static_cast<const domAny*>(element)->getValue();
    return text ? text : "";
}

/// Whether a value's text holds nothing but blanks: such a value, as
/// exporters and the document repairs write them, is its default.
bool colladaBlank(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    return *text == '\0';
}

/// The first free-form child of parent named name.
const daeElement* colladaFreeChild(const daeElement* parent, const char* name)
{
    if (!parent)
        return nullptr;
    // Only direct children are searched. The cast is there because the element is const here while
    // the list is fetched through a non-const pointer.
    const daeElementRefArray& children = const_cast<daeElement*>(parent)->getChildren();
    for (std::size_t k = 0; k < children.getCount(); ++k)
    {
        const daeElement* child = children[k];
        if (child->typeID() == domAny::ID() && std::strcmp(child->getElementName(), name) == 0)
            return child;
    }
    return nullptr;
}
} // namespace

// ---- AnimatableValue

double AnimatableValue::valueAt(float time) const
{
    if (!element)
        return defaultValue;
    const char* text = colladaFreeText(element);
    // The static text is the starting value, and a curve list bound to the element is then applied
    // to it at the given time.
    double value = colladaBlank(text) ? defaultValue : std::strtod(text, nullptr);
    if (const AnimCurveList* list = AnimCurveList::of(element))
        list->apply(time, &value, 1);
    return value;
}

bool AnimatableValue::isAnimated() const
{
    // Depends on the curve lists attached to the element, so the answer can change once a clip's
    // channels are bound.
    return element && AnimCurveList::of(element);
}

// ---- ColladaExtension

const daeElement* ColladaExtension::findValueElement(const char* name) const
{
    // With no technique this gives null, so every read below falls back to its default and callers
    // needn't check for a missing vendor block.
    return technique && name ? colladaFreeChild(technique, name) : nullptr;
}

void ColladaExtension::readBool(const char* name, bool& value, bool defaultValue) const
{
    value = defaultValue;
    if (const daeElement* element = findValueElement(name);
        element && !colladaBlank(colladaFreeText(element)))
        value = textToBool(colladaFreeText(element));
}

void ColladaExtension::readAnimatable(const char* name, AnimatableValue& value, double defaultValue) const
{
    value.defaultValue = defaultValue;
    // Keeps a pointer into the document rather than a number, so the document must live as long as
    // the value is used. It also stays valid when technique is pointed elsewhere.
    value.element = findValueElement(name);
}

void ColladaExtension::readInt(const char* name, std::int32_t& value, std::int32_t defaultValue) const
{
    value = defaultValue;
    if (const daeElement* element = findValueElement(name);
        element && !colladaBlank(colladaFreeText(element)))
    {
        const long read = std::strtol(colladaFreeText(element), nullptr, 10);
        // Clamps instead of truncating: "3000000000" becomes 2147483647.
        value = read > INT32_MAX ? INT32_MAX : read < INT32_MIN ? INT32_MIN : std::int32_t(read);
    }
}

void ColladaExtension::readFloat(const char* name, float& value, float defaultValue) const
{
    value = defaultValue;
    if (const daeElement* element = findValueElement(name);
        element && !colladaBlank(colladaFreeText(element)))
        value = std::strtof(colladaFreeText(element), nullptr);
}

// ---- ColladaExtension_effect

namespace
{
/// The sampler of the common profile's <newparam> that a scoped id within
/// the effect names; null otherwise.
const domFx_sampler2D_common* colladaSamplerNamed(const domEffect* effect, const char* sid)
{
    if (!effect || !sid || !*sid)
        return nullptr;
    daeElement* found = ColladaUtils::resolveSid(sid, effect);
    // The cast below relies on this type check. The parent check limits the match to parameters
    // directly under the common profile.
    if (!found || found->typeID() != domCommon_newparam_type::ID() || !found->getParent() ||
        found->getParent()->typeID() != domProfile_COMMON::ID())
        return nullptr;
    return static_cast<const domCommon_newparam_type*>(found)->getSampler2D();
}

/// Whether a wrap element asks for mirroring, and whether it wraps.
template <class Wrap>
void colladaReadWrap(const Wrap& wrap, bool& mirror, bool& wraps)
{
    // Mirroring implies wrapping. MIRROR gives true and true, WRAP or a missing element gives
    // false and true, and other modes give false for both.
    mirror = wrap && wrap->getValue() == FX_SAMPLER_WRAP_COMMON_MIRROR;
    wraps = mirror || !wrap || wrap->getValue() == FX_SAMPLER_WRAP_COMMON_WRAP;
}
} // namespace

ColladaExtension_effect::ColladaExtension_effect(const domEffect* effect)
{
    if (!effect)
        return;
    const domProfile_COMMON* profile = ColladaUtils::findCommonProfile(effect);

    // From here technique acts as a cursor: each read looks in the block it was last set to, so
    // the order of assignments and reads must be kept.
    technique = findTechniqueByProfile(effect->getExtra_array(), "MAX3D");
    readBool("double_sided", doubleSided, false);
    technique = profile ? findTechniqueByProfile(profile->getExtra_array(), "GOOGLEEARTH") : nullptr;
    // A value in this block overrides the one just read from MAX3D. If the element is blank, the
    // earlier value is passed as the default and stays.
    if (findValueElement("double_sided"))
        readBool("double_sided", doubleSided, doubleSided);

    const domCommon_color_or_texture_type* diffuse = ColladaUtils::findDiffuse(effect);
    if (const domFx_sampler2D_common* sampler = ColladaUtils::findTextureSampler(effect, diffuse))
    {
        colladaReadWrap(sampler->getWrap_s(), mirrorU, wrapU);
        colladaReadWrap(sampler->getWrap_t(), mirrorV, wrapV);
    }

    const domCommon_color_or_texture_type::domTexture* texture =
        diffuse ? diffuse->getTexture().cast() : nullptr;
    technique = texture ? findTechniqueByProfile(texture->getExtra(), "MAYA") : nullptr;
    // The sampler's modes serve as defaults, so this block changes only what it states. With a
    // sampler set to MIRROR and wrapU "0", mirrorU stays true while wrapU becomes false.
    readBool("wrapU", wrapU, wrapU);
    readBool("wrapV", wrapV, wrapV);
    readBool("mirrorU", mirrorU, mirrorU);
    readBool("mirrorV", mirrorV, mirrorV);
    readAnimatable("repeatU", repeatU, 1.0);
    readAnimatable("repeatV", repeatV, 1.0);
    readAnimatable("offsetU", offsetU, 0.0);
    readAnimatable("offsetV", offsetV, 0.0);
    readAnimatable("rotateUV", rotateUV, 0.0);
    readAnimatable("noiseU", noiseU, 0.0);
    readAnimatable("noiseV", noiseV, 0.0);

    if (profile)
    {
        const domProfile_COMMON::domTechnique* common = profile->getTechnique();
        technique = common ? findTechniqueByProfile(common->getExtra_array(), "FCOLLADA") : nullptr;
        const daeElement* bump = findValueElement("bump");
        // bump may be null here; the look-up then returns null too, so one test of bumpTexture
        // covers both levels.
        const daeElement* bumpTexture = colladaFreeChild(bump, "texture");
        if (bumpTexture)
        {
            const std::string sid = const_cast<daeElement*>(bumpTexture)->getAttribute("texture");
            normalMapSampler = colladaSamplerNamed(effect, sid.c_str());
        }
    }
}

void ColladaExtension_effect::textureTransformAt(Point2F& texCoord, float time)
{
    // The matrix is rebuilt only when the time changes, so all coordinates transformed in a row
    // for one time share the same noise. Written as a negated equality, the test also rebuilds for
    // a NaN time.
    if (!(time == cachedTime))
    {
        textureTransform.set(Point3F(0.0f, 0.0f, float(rotateUV.valueAt(time))));
        const double r1 = double(globalRandom.nextInt()) * (1.0 / 2147483648.0);
        const double r2 = double(globalRandom.nextInt()) * (1.0 / 2147483648.0);
        // V takes the first random number and U the second; swapping them would change the
        // placement a given random sequence produces.
        textureTransform[7] = float(offsetV.valueAt(time) + noiseV.valueAt(time) * r1);
        textureTransform[3] = float(offsetU.valueAt(time) + noiseU.valueAt(time) * r2);
        textureTransform[11] = 0.0f;
        textureTransform.scale(Point3F(float(repeatU.valueAt(time)), float(repeatV.valueAt(time)), 1.0f));
        cachedTime = time;
    }
    const MatrixF& m = textureTransform;
    // Copied because texCoord.x is overwritten before y is computed from both old coordinates.
    const Point2F in = texCoord;
    texCoord.x = m[0] * in.x + m[1] * in.y + m[3];
    texCoord.y = m[4] * in.x + m[5] * in.y + m[7];
}

bool ColladaExtension_effect::hasAnimatedPlacement() const
{
    // Looks at curves only, not at whether a value differs from its default.
    return repeatU.isAnimated() || repeatV.isAnimated() || offsetU.isAnimated() || offsetV.isAnimated() ||
           rotateUV.isAnimated() || noiseU.isAnimated() || noiseV.isAnimated();
}

// ---- ColladaExtension_animation_clip

ColladaExtension_animation_clip::ColladaExtension_animation_clip(const domAnimation_clip* clip)
{
    technique = clip ? findTechniqueByProfile(clip->getExtra_array(), "Quenor") : nullptr;
    readBool("cyclic", cyclic, false);
    readBool("blend", blend, false);
    readInt("num_triggers", numTriggers, 0);
    // Every trigger is read from elements of the technique: a count beyond
    // them claims triggers the document does not hold.
    const std::int32_t held =
        technique ? std::int32_t(const_cast<domTechnique*>(technique)->getChildren().getCount()) : 0;
    // With 6 child elements a claimed 1000 becomes 6, and a negative count becomes 0. Without a
    // technique held is 0, so the loop doesn't run.
    numTriggers = numTriggers < 0 ? 0 : numTriggers > held ? held : numTriggers;
    for (std::int32_t i = 0; i < numTriggers; ++i)
    {
        char name[32];
        Trigger trigger;
        // Numbering starts at 0, as in "trigger_time0" and "trigger_state0". A trigger lacking
        // either element is still added, with 0 for that part, so the list always has numTriggers
        // entries.
        std::snprintf(name, sizeof(name), "trigger_time%d", int(i));
        readFloat(name, trigger.time, 0.0f);
        std::snprintf(name, sizeof(name), "trigger_state%d", int(i));
        readInt(name, trigger.state, 0);
        triggers.push_back(trigger);
    }
    readFloat("blendReferenceTime", blendReferenceTime, 0.0f);
    readFloat("priority", priority, 5.0f);
}
