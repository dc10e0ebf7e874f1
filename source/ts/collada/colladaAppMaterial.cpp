// Materials of a COLLADA document: the common profile's shading model read
// into colours, maps and flags, and the engine Material made from them.
#include "ts/collada/colladaAppMaterial.h"

#include <cctype>
#include <cmath>

#include <dom/domCommon_color_or_texture_type.h>
#include <dom/domCommon_float_or_param_type.h>
#include <dom/domCommon_transparent_type.h>
#include <dom/domInstance_effect.h>
#include <dom/domProfile_COMMON.h>

#include "console/runtime/consoleVariables.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "ts/collada/colladaSources.h"
#include "ts/collada/colladaUtils.h"
#include "ts/loader/tsShapeLoader.h"

// Reads the look of a COLLADA material into plain colours, flags and image paths, then builds an
// engine Material from them. The constructor follows the material to its effect, reads the one
// shading model present and turns its transparency into blend flags; buildMaterial later maps
// those flags to a blend operation. Both steps use TSShapeLoader::sourcePath, so it must name the
// shape before a material is constructed. Script names are made by replacing each byte that is not
// an ASCII letter, digit or underscore with an underscore and putting one before a leading digit:
// "2nd wall" becomes "_2nd_wall".
String makeScriptIdentifier(const String& text)
{
    String out;
    const char* bytes = text.c_str();
    if (std::isdigit(static_cast<unsigned char>(bytes[0])))
        out += '_';
    for (std::uint32_t k = 0; k < text.length(); ++k)
    {
        const unsigned char c = static_cast<unsigned char>(bytes[k]);
        out += (std::isalnum(c) && c < 0x80) || c == '_' ? char(c) : '_';
    }
    return out;
}

namespace
{
/// The four values of the element's <color> as red, green, blue and alpha;
/// a short colour sets the channels it has, and none leaves color alone.
template <class Element>
void colladaReadColor(const Element* element, ColorF& color)
{
    const auto* own = element ? element->getColor().cast() : nullptr;
    if (!own)
        return;
    // Channels are filled in order until either side runs out, so a three-value colour keeps the
    // alpha the caller had set.
    float* channels[4] = {&color.red, &color.green, &color.blue, &color.alpha};
    const domFx_color_common& values = own->getValue();
    for (std::size_t k = 0; k < 4 && k < values.getCount(); ++k)
        *channels[k] = float(values[k]);
}

/// The value of the element's <float>; a <param> or nothing leaves value alone.
void colladaReadFloat(const domCommon_float_or_param_type* element, float& value)
{
    const domCommon_float_or_param_type::domFloat* own = element ? element->getFloat().cast() : nullptr;
    if (own)
        value = float(own->getValue());
}

/// The opacity left after a model's <transparency> and <transparent>.
template <class Model>
float colladaReadTransparency(const Model* model)
{
    // The defaults decide what a missing element means. With neither element present the result is
    // 1 - 1 * 1 = 0, which the constructor treats as fully opaque.
    float t = 1.0f;
    colladaReadFloat(model->getTransparency(), t);
    ColorF color(1.0f, 1.0f, 1.0f, 1.0f);
    const domCommon_transparent_type* transparent = model->getTransparent();
    if (transparent)
        colladaReadColor(transparent, color);
    if (!transparent || transparent->getOpaque() == FX_OPAQUE_ENUM_A_ONE)
        return 1.0f - color.alpha * t;
    // The other opaque modes use the mean of the three colour channels and ignore alpha: (0.2,
    // 0.4, 0.6) with a transparency of 0.5 gives 0.4 * 0.5 = 0.2.
    return (color.red + color.green + color.blue) / 3.0f * t;
}

/// Reads one shading model: its specular colour and power, and its
/// transparency into t.
template <class Model>
void colladaReadModel(const Model* model, const domCommon_color_or_texture_type* specularElement,
                      const domCommon_float_or_param_type* powerElement, ColladaAppMaterial& material,
                      float& t)
{
    colladaReadColor(specularElement, material.specular);
    // Starts from the material's present value, so a model without a power sends that value
    // through the same scaling and clamping.
    float power = material.specularPower;
    colladaReadFloat(powerElement, power);
    // A power that is no number keeps the default.
    if (!std::isnan(power))
    {
        // Values up to 1 are taken as a fraction of 128, larger ones as the power itself; the
        // result is then held in [1, 128]. So 0.5 gives 64, 20 stays 20, 0 ends at 1 and 300 at
        // 128. A NaN would fail both clamp comparisons and be stored, hence the test above.
        if (power <= 1.0f)
            power *= 128.0f;
        material.specularPower = power < 1.0f ? 1.0f : power > 128.0f ? 128.0f : power;
    }
    t = colladaReadTransparency(model);
}
} // namespace

ColladaAppMaterial::ColladaAppMaterial(const domMaterial* material) : materialElement(material)
{
    const domInstance_effect* instance = material ? material->getInstance_effect().cast() : nullptr;
    daeElement* effect = instance ? instance->getUrl().getElement() : nullptr;
    // The URL may resolve to nothing or to an element of another kind; the static_cast is valid
    // only after this type check.
    if (effect && effect->typeID() == domEffect::ID())
        effectElement = static_cast<const domEffect*>(effect);
    // Created even when no effect was found, so the reads of its members below need no null test.
    // This object owns it and the destructor deletes it.
    effectExtension = new ColladaExtension_effect(effectElement);

    const domProfile_COMMON* profile = ColladaUtils::findCommonProfile(effectElement);
    const domCommon_color_or_texture_type* diffuse = ColladaUtils::findDiffuse(effectElement);
    const domCommon_color_or_texture_type* specularElement = ColladaUtils::findSpecular(effectElement);

    if (effectExtension->wrapU)
        flags |= WrapU;
    if (effectExtension->wrapV)
        flags |= WrapV;

    const domProfile_COMMON::domTechnique* technique = profile ? profile->getTechnique().cast() : nullptr;
    if (technique)
    {
        // Stays 0 when the technique holds none of the four models, which then counts as opaque.
        float t = 0.0f;
        if (const auto* constant = technique->getConstant().cast())
        {
            // The constant model has no diffuse colour, so white leaves a texture untinted. For
            // this model and Lambert, which have no specular term, reflective and reflectivity
            // fill the specular colour and power.
            diffuseColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
            colladaReadModel(constant, constant->getReflective(), constant->getReflectivity(), *this, t);
        }
        else if (const auto* lambert = technique->getLambert().cast())
        {
            colladaReadColor(lambert->getDiffuse().cast(), diffuseColor);
            colladaReadModel(lambert, lambert->getReflective(), lambert->getReflectivity(), *this, t);
        }
        else if (const auto* phong = technique->getPhong().cast())
        {
            colladaReadColor(phong->getDiffuse().cast(), diffuseColor);
            colladaReadModel(phong, phong->getSpecular(), phong->getShininess(), *this, t);
        }
        else if (const auto* blinn = technique->getBlinn().cast())
        {
            colladaReadColor(blinn->getDiffuse().cast(), diffuseColor);
            colladaReadModel(blinn, blinn->getSpecular(), blinn->getShininess(), *this, t);
        }

        // Alpha is set here from t and replaces any alpha read with the diffuse colour. Values
        // outside [0, 1] select a blend mode, and their excess becomes the alpha: t = 1.25 gives
        // additive with 0.25, t = -0.25 subtractive with 0.25. A negative t arises, for example,
        // from a transparency of 1.25 with no transparent colour, as 1 - 1.25.
        if (t == 0.0f)
            diffuseColor.alpha = 1.0f;
        else if (t > 1.0f)
        {
            flags |= Translucent | Additive;
            diffuseColor.alpha = t - 1.0f;
        }
        else if (t < 0.0f)
        {
            flags |= Translucent | Subtractive;
            diffuseColor.alpha = -t;
        }
        else
        {
            flags |= Translucent;
            diffuseColor.alpha = t;
        }
    }

    doubleSided = effectExtension->doubleSided;

    const Quenor::Path& shapePath = TSShapeLoader::sourcePath;
    diffuseMap = ColladaUtils::findSamplerImagePath(
        effectElement, ColladaUtils::findTextureSampler(effectElement, diffuse), shapePath);
    specularMap = ColladaUtils::findSamplerImagePath(
        effectElement, ColladaUtils::findTextureSampler(effectElement, specularElement), shapePath);
    normalMap =
        ColladaUtils::findSamplerImagePath(effectElement, effectExtension->normalMapSampler, shapePath);

    name = ColladaUtils::importOptions().matNamePrefix;
    name += elementNameOrId(material);
}

// A material known only by name has no document element behind it; it gets wrapping in both
// directions, and a null name becomes an empty one.
ColladaAppMaterial::ColladaAppMaterial(const char* bareName) : name(bareName ? bareName : "")
{
    flags = WrapU | WrapV;
}

ColladaAppMaterial::~ColladaAppMaterial()
{
    delete effectExtension;
}

Material* ColladaAppMaterial::buildMaterial(const Quenor::Path& scriptPath)
{
    const String fileId = makeScriptIdentifier(TSShapeLoader::sourcePath.getFileName());
    String objectName = makeScriptIdentifier(name);
    // Prefixing with the shape's name keeps equal material names of different shapes apart:
    // "brick" in shape "House" becomes "House_brick". A name that already begins with it in any
    // letter case, such as "house_roof", is left as it is.
    if (objectName.compare(fileId, fileId.length(), String::NoCase) != 0)
    {
        String prefixed = fileId;
        prefixed += "_";
        prefixed += objectName;
        objectName = prefixed;
    }

    // The constructor sets Translucent together with Additive or Subtractive, so the two special
    // modes must be tested first; otherwise they would end up as LerpAlpha.
    std::int32_t blendOp = Material::None;
    if (flags & Additive)
        blendOp = Material::Add;
    else if (flags & Subtractive)
        blendOp = Material::Sub;
    else if (flags & Translucent)
        blendOp = Material::LerpAlpha;

    MaterialManager* manager = MaterialManager::get();
    if (!manager)
        return nullptr;
    // The script variable is pointed at scriptPath only while the material is created. Its old
    // value is copied first, since the returned text may not survive the overwrite, and it is put
    // back before the null test so that a failed creation restores it too.
    const char* kept = Con::getVariableText("$Con::File");
    const String previous(kept ? kept : "");
    Con::setVariableText("$Con::File", scriptPath.getFullPath().c_str());
    Material* material = manager->createMaterial(objectName, name);
    Con::setVariableText("$Con::File", previous.c_str());
    if (!material)
        return nullptr;

    material->mDiffuseMapFilename[0] = diffuseMap;
    material->mNormalMapFilename[0] = normalMap;
    material->mSpecularMapFilename[0] = specularMap;
    material->mDiffuse[0] = diffuseColor;
    material->mSpecular[0] = specular;
    material->mSpecularPower[0] = specularPower;
    material->mDoubleSided = doubleSided || (effectExtension && effectExtension->doubleSided);
    material->mTranslucent = (flags & Translucent) != 0;
    material->mTranslucentBlendOp = blendOp;
    return material;
}
