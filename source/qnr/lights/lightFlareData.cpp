// The lens-flare datablock: fields, element count and the network form.
#include "qnr/lights/lightFlareData.h"

#include <algorithm>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "math/mathTypes.h"

namespace
{
// The flare's elements live in parallel arrays, in which the first distance of -1 ends the list.
// loadResources turns that marker into mElementCount and builds an index buffer of that size, and
// loads the texture when not on a server. packData sends mElementCount entries, so the count must
// be current before packing. unpackData fills the arrays and the count but touches no graphics
// resource; preload does that afterwards through loadResources.
constexpr const char* kLightFlareDataDoc =
    "@brief Defines a light flare effect usable by scene lights.\n\n@ingroup Lighting\n";
} // namespace

// Set by constant initialisation before the object below is constructed with its address, so the
// -1 cannot replace an id written later.
std::int32_t TypeLightFlareDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<LightFlareData> gTypeLightFlareDataRef(&TypeLightFlareDataRef,
                                                                   "TypeLightFlareDataRef");
} // namespace

ConcreteClassRep<LightFlareData> LightFlareData::sClassRep("LightFlareData", "TypeLightFlareData",
                                                           &SimDataBlock::sClassRep, "", kLightFlareDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* LightFlareData::staticGetType()
{
    // Created on first use, which makes the order of static objects across source files
    // irrelevant: asking for the parent's info here builds it if needed.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<LightFlareData, _Private::_ConcreteClassBase<LightFlareData>>>
        sType("LightFlareData", &EngineExportScope::root(), kLightFlareDataDoc,
              SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LightFlareData::getType() const
{
    return staticGetType();
}

// Every distance starts at the end marker, so a new datablock has no elements until script or the
// network sets the first distance.
LightFlareData::LightFlareData()
{
    for (std::uint32_t i = 0; i < MaxElements; ++i)
    {
        mElementRect[i] = RectF();
        mElementDist[i] = -1.0f;
        mElementScale[i] = 0.0f;
        mElementTint[i] = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
        mElementRotate[i] = false;
        mElementUseLightColor[i] = false;
    }
}

// The element fields are registered as arrays of MaxElements, so script sets them by index. An
// element needs a distance other than -1, and so does every element before it, or loadResources
// does not count it.
void LightFlareData::initPersistFields()
{
    using F = LightFlareData;
    beginFieldGroup("LightFlareData");
    addTypedField("overallScale", TypeF32, fieldOffset(&F::mScale),
                  "Size scale applied to all elements of the flare.");
    addTypedField("occlusionRadius", TypeF32, fieldOffset(&F::mOcclusionRadius),
                  "If positive an occlusion query is used to test flare visibility, else it uses simple "
                  "raycasts.");
    addTypedField("renderReflectPass", TypeBool, fieldOffset(&F::mRenderReflectPass),
                  "If false the flare does not render in reflections, else only non-zero distance elements "
                  "are rendered.");
    endFieldGroup("LightFlareData");
    beginFieldGroup("FlareElements");
    addTypedField("flareEnabled", TypeBool, fieldOffset(&F::mFlareEnabled),
                  "Allows the user to disable this flare globally for any lights referencing it.");
    addTypedField("flareTexture", TypeImageFilename, fieldOffset(&F::mFlareTextureName),
                  "The texture / sprite sheet for this flare.");
    addTypedField("elementRect", TypeRectF, fieldOffset(&F::mElementRect), MaxElements,
                  "A rectangle specified in pixels of the flareTexture image.");
    addTypedField("elementDist", TypeF32, fieldOffset(&F::mElementDist), MaxElements,
                  "Where this element appears along the flare beam.");
    addTypedField("elementScale", TypeF32, fieldOffset(&F::mElementScale), MaxElements,
                  "Size scale applied to this element.");
    addTypedField("elementTint", TypeColorF, fieldOffset(&F::mElementTint), MaxElements,
                  "Used to modulate this element's color if elementUseLightColor is false.");
    addTypedField(
        "elementRotate", TypeBool, fieldOffset(&F::mElementRotate), MaxElements,
        "Defines if this element orients to point along the flare beam or if it is always upright.");
    addTypedField("elementUseLightColor", TypeBool, fieldOffset(&F::mElementUseLightColor), MaxElements,
                  "If true this element's color is modulated by the light color. If false, elementTint will "
                  "be used.");
    endFieldGroup("FlareElements");
    Parent::registerFields();
}

// Derives everything that depends on the element list and can be run again after an edit. It
// returns true even without a device, buffer or texture, so missing graphics do not fail the
// preload.
bool LightFlareData::loadResources(bool server)
{
    mElementCount = 0;
    // The bound is tested first, so a full list does not read past the array. Distances 0, 0.5,
    // -1, 1 give a count of 2: the fourth is ignored because the scan stops at the gap. The
    // comparison is exact, so -0.5 or -1.5 is an ordinary distance.
    while (mElementCount < MaxElements && mElementDist[mElementCount] != -1.0f)
        ++mElementCount;

    // Two triangles per quad; a count of 0 keeps the buffer there was.
    if (mElementCount > 0 && GFXDevice::get())
    {
        // Sized by indices and then by triangles: 3 elements need 18 indices and 6 triangles.
        mFlarePrimBuffer.set(GFXDevice::get(), mElementCount * 6, mElementCount * 2, StaticBuffer,
                             "LightFlareData");
        // An empty handle or a failed lock gives null and skips both the fill and the unlock, so
        // unlock is reached only with the buffer locked.
        if (std::uint16_t* indices =
                mFlarePrimBuffer ? mFlarePrimBuffer->lock(0, mElementCount * 6) : nullptr)
        {
            for (std::uint32_t j = 0; j < mElementCount; ++j)
            {
                // Each element owns four consecutive vertices, and its two triangles share the
                // edge between corners 1 and 3. For j = 2 the base is 8 and the indices are 8, 9,
                // 11 and 9, 11, 10. The vertices must therefore be laid out four per element, in
                // element order.
                const auto base = static_cast<std::uint16_t>(j * 4);
                const std::uint16_t quad[6] = {base,
                                               static_cast<std::uint16_t>(base + 1),
                                               static_cast<std::uint16_t>(base + 3),
                                               static_cast<std::uint16_t>(base + 1),
                                               static_cast<std::uint16_t>(base + 3),
                                               static_cast<std::uint16_t>(base + 2)};
                std::copy(quad, quad + 6, indices + j * 6);
            }
            mFlarePrimBuffer->unlock();
        }
    }

    // A server needs no image, and an empty name has nothing to load. The pointer is tested before
    // its first character is read.
    if (!server && mFlareTextureName.c_str() && mFlareTextureName.c_str()[0] && GFXDevice::get())
    {
        // A texture that fails to load leaves the handle empty.
        (void)mFlareTexture.setFromFile(mFlareTextureName.c_str(), &GFXDefaultStaticDiffuseProfile,
                                        "FlareTexture");
    }
    return true;
}

// The parent's checks come first; if they fail, neither the count nor the buffer is touched.
bool LightFlareData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    return loadResources(server);
}

void LightFlareData::inspectPostApply()
{
    Parent::inspectPostApply();
    // Passing false asks for the texture as well. The recount matters here because an edited
    // distance can lengthen or shorten the list, and the index buffer must match.
    loadResources(false);
}

// unpackData reads this same sequence, so a change to the order or to a type must be made in both.
void LightFlareData::packData(BitStream* stream)
{
    stream->writeFlag(mFlareEnabled);
    stream->writeString(mFlareTextureName.c_str() ? mFlareTextureName.c_str() : "");
    stream->write(mScale);
    stream->write(mOcclusionRadius);
    stream->writeFlag(mRenderReflectPass);
    // Bounds the loop by the array size, and the same bounded number goes on the wire, so the
    // receiver reads as many elements as are written.
    const std::uint32_t count = std::min(mElementCount, MaxElements);
    stream->write(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        stream->write(mElementRect[i].point.x);
        stream->write(mElementRect[i].point.y);
        stream->write(mElementRect[i].extent.x);
        stream->write(mElementRect[i].extent.y);
        stream->write(mElementDist[i]);
        stream->write(mElementScale[i]);
        stream->writeColorF(mElementTint[i]);
        stream->writeFlag(mElementRotate[i]);
        stream->writeFlag(mElementUseLightColor[i]);
    }
}

void LightFlareData::unpackData(BitStream* stream)
{
    // Read into a copy and take it only when the stream held all of it.
    const bool enabled = stream->readFlag();
    char texture[256];
    float scale = 0.0f;
    float radius = 0.0f;
    if (!stream->readString(texture) || !stream->read(&scale) || !stream->read(&radius))
        return;
    // Flags are read as separate statements because the result is the value itself; a failed read
    // shows up only in the hasError test further down.
    const bool reflect = stream->readFlag();
    std::uint32_t count = 0;
    if (!stream->read(&count))
        return;
    // The count comes from the stream, so it is limited before it indexes the local arrays, which
    // hold MaxElements entries.
    count = std::min(count, MaxElements);
    RectF rects[MaxElements];
    float dists[MaxElements];
    float scales[MaxElements];
    ColorF tints[MaxElements];
    bool rotates[MaxElements];
    bool lightColors[MaxElements];
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!stream->read(&rects[i].point.x) || !stream->read(&rects[i].point.y) ||
            !stream->read(&rects[i].extent.x) || !stream->read(&rects[i].extent.y) ||
            !stream->read(&dists[i]) || !stream->read(&scales[i]) || !stream->readColorF(&tints[i]))
            return;
        rotates[i] = stream->readFlag();
        lightColors[i] = stream->readFlag();
    }
    // Catches a stream that ran out on a flag, such as the last two of the final element, which
    // the read chain above does not test. Past this point nothing can return early, so the members
    // change together.
    if (stream->hasError())
        return;
    mFlareEnabled = enabled;
    // The name was read into a local buffer that ends with this call, so the member takes the
    // string table's entry instead of pointing at the buffer.
    mFlareTextureName = StringTable::get().insert(texture);
    mScale = scale;
    mOcclusionRadius = radius;
    mRenderReflectPass = reflect;
    mElementCount = count;
    // Entries from count onward are not written. In a newly constructed datablock they still hold
    // -1, so loadResources stops at the number received.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        mElementRect[i] = rects[i];
        mElementDist[i] = dists[i];
        mElementScale[i] = scales[i];
        mElementTint[i] = tints[i];
        mElementRotate[i] = rotates[i];
        mElementUseLightColor[i] = lightColors[i];
    }
}

namespace
{
// Gives the script method below a plain function to bind. Through inspectPostApply it recounts the
// elements and reloads the resources after a console edit.
void lightFlareDataApply(LightFlareData* data)
{
    data->inspectPostApply();
}
} // namespace

ENGINE_SCRIPT_METHOD0(
    LightFlareData, apply, lightFlareDataApply, "virtual void apply()",
    "Intended as a helper to developers and editor scripts.\nForce trigger an inspectPostApply\n");
ENGINE_EXPORT_CREATE(LightFlareData);
ENGINE_EXPORT_STATIC_GET_TYPE(LightFlareData);
