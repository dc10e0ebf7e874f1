// Custom materials: one pass, special texture names, dynamic-field
// constants.
#include "materials/processedCustomMaterial.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/sim/simFieldDictionary.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlockData.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/sim/cubemapData.h"
#include "lighting/lightManager.h"
#include "materials/customMaterialDefinition.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "materials/namedTexTarget.h"
#include "materials/shaderData.h"
#include "materials/shaderMaterialParameters.h"

// Draws a material that brings its own shader, in a single pass. Setup turns each texture field
// into a kind, either a loaded file, a named target or a marker for something the scene supplies,
// then gets the shader and resolves its constants. For a draw, the pass setup binds state, shader,
// textures and constants in that order, choosing each texture by the stored kind. Parameter blocks
// start from the base class's values and are then overlaid with the material's dynamic fields,
// parsed from text according to the constant's type.
ProcessedCustomMaterial::ProcessedCustomMaterial(CustomMaterial& material) : mCustomMaterial(&material)
{
    // The inherited pointer and the typed one refer to the same object.
    mMaterial = &material;
}

bool ProcessedCustomMaterial::init(const MaterialFeatureSet& features, const GFXVertexLayout* vertexFormat,
                                   const MaterialFeaturesDelegate& featuresDelegate)
{
    mVertexFormat = vertexFormat;
    ShaderData* shaderData = mCustomMaterial->getShaderData();
    // A material without shader data counts as initialized but has no passes, so there is nothing
    // to draw.
    if (!shaderData)
        return true;

    auto* pass = new ShaderRenderPassData;
    // The pass must be in the list before the next two calls, because both work on mPasses[0] and
    // do nothing while the list is empty.
    mPasses.push_back(pass);
    loadStageTextures();
    createFirstPassStateBlocks();
    mSortText = String();

    // The conditioner macros were collected while loading the textures, so the shader can only be
    // requested after that step. User macros follow them.
    Vector<ShaderMacro> macros = mConditionerMacros;
    for (const ShaderMacro& macro : mUserMacros)
        macros.push_back(macro);
    GFXShader* shader = shaderData->getShader(macros);
    if (!shader)
    {
        delete pass;
        // Clearing the list keeps the deleted pass from being reached later.
        mPasses.clear();
        return false;
    }
    pass->shader = shader;
    pass->handles.init(shader);
    for (std::uint32_t i = 0; i < CustomMaterial::MaxTexUnits; ++i)
        pass->handles.texHandles[i] = shader->getShaderConstHandle(mCustomMaterial->getSamplerName(i));

    // The parameter steps come after the shader is set on the pass.
    initMaterialParameters();
    mDefaultParams = allocMaterialParameters();
    setMaterialParameters(mDefaultParams, 0);
    buildSortText();

    for (std::uint32_t i = 0; i < mMaxTex; ++i)
    {
        const String& name = pass->samplerNames[i];
        if (name.isEmpty())
            continue;
        // Looks the handle up again for the units in use, with a '$' put in front when it is
        // lacking: "diffuseMap" is sought as "$diffuseMap".
        pass->handles.texHandles[i] =
            shader->getShaderConstHandle(name.c_str()[0] == '$' ? name : String("$") + name);
    }
    return true;
}

void ProcessedCustomMaterial::loadStageTextures()
{
    // Runs once per object: a later call leaves textures, kinds and macros as they are.
    if (mTexturesLoaded || mPasses.empty())
        return;
    mTexturesLoaded = true;
    mConditionerMacros.clear();
    RenderPassData* pass = mPasses[0];

    struct Special
    {
        const char* name;
        std::int32_t kind;
    };
    // These names load nothing here; only the kind is stored, and the texture is chosen at draw
    // time. Letter case does not matter.
    static const Special kSpecial[] = {
        {"$dynamiclight", StageTexKind::DynamicLight},
        {"$dynamicShadowMap", StageTexKind::DynamicShadowMap},
        {"$dynamiclightmask", StageTexKind::DynamicLightMask},
        {"$lightmap", StageTexKind::Lightmap},
        {"$dynamicCubemap", StageTexKind::DynamicCube},
        {"$backbuff", StageTexKind::BackBuffer},
        {"$reflectbuff", StageTexKind::ReflectBuffer},
        {"$miscbuff", StageTexKind::MiscBuffer},
    };

    for (std::uint32_t i = 0; i < CustomMaterial::MaxTexUnits; ++i)
    {
        // Plain is the kind of an empty unit and of one whose texture could not be loaded; the
        // switch in applyTextureStages binds nothing for it.
        pass->texKinds[i] = StageTexKind::Plain;
        const String& file = mCustomMaterial->getTexFilename(i);
        if (file.isEmpty())
            continue;
        const char* text = file.c_str();
        bool used = false;
        for (const Special& special : kSpecial)
        {
            if (strcasecmp(text, special.name) == 0)
            {
                pass->texKinds[i] = special.kind;
                used = true;
                break;
            }
        }
        if (!used && strcasecmp(text, "$cubemap") == 0)
        {
            // The unit only gets the Cube kind here; the cubemap itself is created after the loop.
            if (mCustomMaterial->getCubemap())
            {
                pass->texKinds[i] = StageTexKind::Cube;
                used = true;
            }
            else
                mCustomMaterial->logError("Could not find CubemapData - %s",
                                          mCustomMaterial->mCubemapName.c_str());
        }
        else if (!used && text[0] == '#')
        {
            // The unit counts as used even when no target holds the name yet. "#depth" looks up
            // "depth"; a target that is found also adds its conditioner macros for the shader.
            pass->texKinds[i] = StageTexKind::NamedTarget;
            NamedTexTarget* target = NamedTexTarget::lookup(String(text + 1));
            pass->texSlots[i].texTarget = target;
            if (target)
                target->getShaderMacros(mConditionerMacros);
            used = true;
        }
        else if (!used && !(text[0] == '$' && strcasecmp(text, "$cubemap") == 0))
        {
            // Anything else is taken as a texture file. On failure the unit stays Plain and gets
            // no sampler name.
            pass->texSlots[i].texObject = _createTexture(text, &GFXDefaultStaticDiffuseProfile);
            if (!pass->texSlots[i].texObject.isNull())
            {
                pass->texKinds[i] = StageTexKind::Standard;
                used = true;
            }
            else
                mCustomMaterial->logError("Failed to load texture %s", getTexturePath(file).c_str());
        }
        if (used)
        {
            pass->samplerNames[i] = mCustomMaterial->getSamplerName(i);
            // One past the highest used unit, not the number of used units: with units 0 and 3 in
            // use it is 4, and units 1 and 2 stay as gaps with empty sampler names.
            mMaxTex = i + 1;
        }
    }
    pass->numTex = mMaxTex;

    // Created whenever the material has a cubemap, even if no unit asks for "$cubemap".
    if (CubemapData* cubemap = mCustomMaterial->getCubemap())
    {
        cubemap->createMap();
        pass->cubemap = cubemap->mCubemap;
        if (pass->cubemap.isNull())
            mCustomMaterial->logError("Failed to load cubemap");
    }
    // The target this material writes to adds its macros as well, so the shader can encode its
    // output.
    if (!mCustomMaterial->mOutputTarget.isEmpty())
        if (NamedTexTarget* target = NamedTexTarget::lookup(mCustomMaterial->mOutputTarget))
            target->getShaderMacros(mConditionerMacros);
    // Only the first glow flag counts, as there is one pass.
    mHasGlow = mCustomMaterial->mGlow[0];
}

void ProcessedCustomMaterial::createFirstPassStateBlocks()
{
    if (!mPasses.empty())
        createPassStateBlocks(mPasses[0]);
}

// The base class fills the description first, so the material's own state block data is laid over
// those defaults.
void ProcessedCustomMaterial::initPassStateBlockDesc(RenderPassData* pass, GFXStateBlockSpec& desc)
{
    ProcessedMaterial::initPassStateBlockDesc(pass, desc);
    if (mCustomMaterial->mStateBlockData)
        desc.overlay(mCustomMaterial->mStateBlockData->getState());
}

// The answer is the same for each pass and depends on the material's definition, not on whether
// the cubemap loaded.
bool ProcessedCustomMaterial::passHasCubemap(std::uint32_t pass)
{
    return mCustomMaterial->getCubemap() != nullptr;
}

// Returns false, with nothing bound, when the pass or the device is absent.
bool ProcessedCustomMaterial::preparePass(SceneRenderState* state, const MaterialSceneData& sceneData,
                                          std::uint32_t pass)
{
    GFXDevice* device = GFXDevice::get();
    ShaderRenderPassData* data = getShaderPass(pass);
    if (!data || !device)
        return false;
    bindRenderState(state, sceneData, pass);
    if (!data->shader.isNull())
        device->bindShader(data->shader.getPointer());
    else
        device->unbindShaders();
    applyTextureStages(state, sceneData, pass);
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(pass);
    // The pass's buffer is made current before the constants are filled in.
    device->setShaderConstBuffer(buffer);
    setTextureTransforms(pass);
    setMaterialConstants(state, sceneData, pass);
    // Light constants need a scene state; without one the step is left out.
    if (state)
        if (LightManager* lm = LightManager::findActive())
            lm->applyPassLightConstants(this, nullptr, sceneData, state, pass, buffer);
    // Written only when the shader has this constant; the time is 0 without a material manager.
    if (buffer && isValidHandle(data->handles.accumTime))
        buffer->set(data->handles.accumTime,
                    MaterialManager::get() ? MaterialManager::get()->getTotalTime() : 0.0f);
    return true;
}

// Each unit is offered first to the light manager, then to the shared scene textures, and only
// then to the switch on its kind. The first that takes it ends the work for that unit.
void ProcessedCustomMaterial::applyTextureStages(SceneRenderState* state, const MaterialSceneData& sceneData,
                                                 std::uint32_t pass)
{
    GFXDevice* device = GFXDevice::get();
    ShaderRenderPassData* data = getShaderPass(pass);
    if (!data || !device)
        return;
    GFXShaderConstBuffer* buffer = getShaderConstBuffer(pass);
    for (std::uint32_t i = 0; i < mMaxTex && i < RenderPassData::TexSlotCount; ++i)
    {
        const std::int32_t kind = data->texKinds[i];
        if (state && lightManagerClaims(state, sceneData, kind, i, buffer, &data->handles))
            continue;
        GFXShaderConstHandle* handle = data->handles.texHandles[i];
        if (!isValidHandle(handle))
            continue;
        // The shader decides the texture unit, not the index in the material: if the sampler of
        // index 2 has register 0, its texture goes to unit 0. A negative register means there is
        // no sampler to bind.
        const std::int32_t reg = handle->getSamplerRegister();
        if (reg < 0)
            continue;
        const auto unit = static_cast<std::uint32_t>(reg);
        // The render target parameter handles are read only for units below 16; a higher unit
        // passes null.
        if (bindSceneTexture(kind, unit, sceneData, unit < 16 ? data->handles.rtParamsHandles[unit] : nullptr,
                             buffer))
            continue;
        switch (kind)
        {
        case StageTexKind::Standard:
        case StageTexKind::Bump:
        case 2:
        case 10:
            device->bindTexture(unit, data->texSlots[i].texObject.getPointer());
            break;
        case StageTexKind::Cube:
            device->bindCubemap(unit, data->cubemap.getPointer());
            break;
        case StageTexKind::ReflectBuffer:
            device->bindTexture(unit, sceneData.reflectionTex);
            break;
        case StageTexKind::MiscBuffer:
            device->bindTexture(unit, sceneData.miscTex);
            break;
        case StageTexKind::NamedTarget:
            // The target is resolved through the slot at draw time, so the texture it holds then
            // is the one used.
            bindNamedTarget(*data, i, unit, unit < 16 ? data->handles.rtParamsHandles[unit] : nullptr,
                            buffer);
            break;
        default:
            break;
        }
    }
}

// The dynamic fields are applied on top of the base block, so a field named like a constant
// replaces that constant's starting value. Without a field dictionary the base block is returned
// unchanged.
MaterialParameters* ProcessedCustomMaterial::allocMaterialParameters()
{
    MaterialParameters* params = ProcessedShaderMaterial::allocMaterialParameters();
    if (mCustomMaterial->getFieldDictionary())
        for (const GFXShaderConstDesc& desc : params->getShaderConstDesc())
            setFromDynamicField(params, desc);
    return params;
}

namespace
{
/// Up to count numbers of the text; how many were read.
std::uint32_t readNumbers(const char* text, double* out, std::uint32_t count)
{
    // strtod skips leading white space, so blanks separate the numbers. Reading stops at the first
    // thing that is no number: "1 2 x" yields 2, and the other slots of out keep what the caller
    // put there.
    std::uint32_t read = 0;
    while (read < count)
    {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // No progress means no number was found; without this test a zero that is not in the text
        // would be counted.
        if (end == text)
            break;
        out[read++] = value;
        text = end;
    }
    return read;
}

// Counts runs of non-blank characters, whether numeric or not: "1 0  x" gives 3.
std::uint32_t countWords(const char* text)
{
    std::uint32_t words = 0;
    bool inWord = false;
    for (; *text; ++text)
    {
        const bool blank = *text == ' ' || *text == '\t' || *text == '\n' || *text == '\r';
        if (!blank && !inWord)
            ++words;
        inWord = !blank;
    }
    return words;
}

// With floorIt, -1.5 becomes -2; without it the cast cuts toward zero and gives -1.
std::int32_t toInt(double value, bool floorIt)
{
    const double v = floorIt ? std::floor(value) : value;
    // Written as a negation so that NaN fails too. Such values give 0, because casting a double
    // outside the int range is undefined.
    if (!(v > -2147483648.0 && v < 2147483647.0))
        return 0;
    return static_cast<std::int32_t>(v);
}
} // namespace

// Sets one constant from the dynamic field of the same name. A constant without a field, or with a
// field that has no value, keeps what the block already holds.
void ProcessedCustomMaterial::setFromDynamicField(MaterialParameters* params, const GFXShaderConstDesc& desc)
{
    const char* name = desc.name.c_str();
    if (!name[0])
        return;
    // Skips the leading '$' of the constant name: "$tint" reads the field "tint".
    const SimFieldDictionary::Entry* entry =
        mCustomMaterial->getFieldDictionary()->findDynamicField(String(name + 1));
    if (!entry || !entry->value())
        return;
    const char* text = entry->value();
    MaterialParameterHandle* handle = getMaterialParameterHandle(desc.name);
    // Zeros stand in for missing numbers: "0.5 0.25" for a Float4 sets (0.5, 0.25, 0, 0).
    double v[16] = {};
    // One dot anywhere in the text switches all components of an integer vector to rounding down:
    // "1 -2.5 3" gives (1, -3, 3).
    const bool hasDot = std::strchr(text, '.') != nullptr;
    switch (desc.constType)
    {
    case GFXSCT_Float:
        readNumbers(text, v, 1);
        params->set(handle, static_cast<float>(v[0]));
        break;
    case GFXSCT_Float2:
        readNumbers(text, v, 2);
        params->set(handle, Point2F(static_cast<float>(v[0]), static_cast<float>(v[1])));
        break;
    case GFXSCT_Float3:
        readNumbers(text, v, 3);
        params->set(handle,
                    Point3F(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])));
        break;
    case GFXSCT_Float4:
        readNumbers(text, v, 4);
        params->set(handle, Point4F(static_cast<float>(v[0]), static_cast<float>(v[1]),
                                    static_cast<float>(v[2]), static_cast<float>(v[3])));
        break;
    case GFXSCT_Float4x4:
    {
        // A matrix is set completely or not at all: it needs 16 words and 16 readable numbers,
        // otherwise the error is logged and the old value stays.
        if (countWords(text) < 16 || readNumbers(text, v, 16) < 16)
        {
            Con::errorLine("Error setting %s, parse error: %s", name, text);
            break;
        }
        // The numbers fill the matrix column by column.
        MatrixF matrix;
        // For example, v[13] goes to row 1 of column 3.
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                matrix(row, column) = static_cast<float>(v[column * 4 + row]);
        params->set(handle, matrix, GFXSCT_Float4x4);
        break;
    }
    // A single integer is cut toward zero with or without a dot: "2.7" gives 2.
    case GFXSCT_Int:
        readNumbers(text, v, 1);
        params->set(handle, toInt(v[0], false));
        break;
    case GFXSCT_Int2:
        readNumbers(text, v, 2);
        params->set(handle, Point2I(toInt(v[0], hasDot), toInt(v[1], hasDot)));
        break;
    case GFXSCT_Int3:
        readNumbers(text, v, 3);
        params->set(handle, Point3I(toInt(v[0], hasDot), toInt(v[1], hasDot), toInt(v[2], hasDot)));
        break;
    case GFXSCT_Int4:
        readNumbers(text, v, 4);
        params->set(handle, Point4I(toInt(v[0], hasDot), toInt(v[1], hasDot), toInt(v[2], hasDot),
                                    toInt(v[3], hasDot)));
        break;
    default: // Float2x2 and Float3x3 keep their values.
        break;
    }
}
