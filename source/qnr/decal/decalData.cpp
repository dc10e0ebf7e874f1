// The decal datablock: fields, frame rectangles, the material and its
// instance, the network form and the lookup by name.
#include "qnr/decal/decalData.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialManager.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kDecalDataDoc =
    "@brief A datablock describing an individual decal.\n\n"
    "The textures defined by the decal Material can be divided into multiple rectangular sub-textures, "
    "each of which is used by an instance of the decal.\n\n"
    "@ingroup FX\n";

// Compares without regard to case and treats null as empty text, so a null name equals an empty
// one.
bool sameText(const char* a, const char* b)
{
    return strcasecmp(a ? a : "", b ? b : "") == 0;
}

/// A material instance for the decal layout that tests depth without writing it.
std::unique_ptr<BaseMatInstance> makeDecalInstance(BaseMaterialDefinition* definition)
{
    // init below takes its features from the manager, so without one no instance can be made.
    // Callers must expect null from here.
    MaterialManager* manager = MaterialManager::get();
    if (!definition || !manager)
        return nullptr;
    std::unique_ptr<BaseMatInstance> instance(definition->createMatInstance());
    if (!instance)
        return nullptr;
    GFXStateBlockSpec states;
    states.setDepth(true, false);
    instance->addStateBlockDesc(states);
    // The unique_ptr destroys an instance whose init fails, so a half-prepared one is not handed
    // out.
    if (!instance->init(manager->getDefaultFeatures(), DecalData::getVertexLayout()))
        return nullptr;
    return instance;
}

// Null when no object has this name or the object is not a Material; makeDecalInstance accepts
// that null.
Material* warningMaterial()
{
    return dynamic_cast<Material*>(Sim::lookupObject("WarningMaterial"));
}
} // namespace

std::int32_t TypeDecalDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<DecalData> gTypeDecalDataRef(&TypeDecalDataRef, "TypeDecalDataRef");
} // namespace

ConcreteClassRep<DecalData> DecalData::sClassRep("DecalData", "TypeDecalData", &SimDataBlock::sClassRep, "",
                                                 kDecalDataDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::DataBlockKind);

const EngineTypeInfo* DecalData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<DecalData, _Private::_ConcreteClassBase<DecalData>>> sType(
        "DecalData", &EngineExportScope::root(), kDecalDataDoc, SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DecalData::getType() const
{
    return staticGetType();
}

DecalData::DecalData()
{
    // Each frame starts as the whole texture, so an index is drawable even before a grid or
    // hand-written rectangles are set.
    std::fill(std::begin(textureCoords), std::end(textureCoords), RectF(0.0f, 0.0f, 1.0f, 1.0f));
}

DecalData::~DecalData() = default;

void DecalData::initPersistFields()
{
    using D = DecalData;
    beginFieldGroup("Decal");
    addTypedField("size", TypeF32, fieldOffset(&D::size),
                  "Width and height of the decal in meters before scale is applied.");
    addTypedField("material", TypeMaterialName, fieldOffset(&D::material), "Material to use for this decal.");
    addTypedField("lifeSpan", TypeS32, fieldOffset(&D::lifeSpan),
                  "Time (in milliseconds) before this decal will be automatically deleted.");
    addTypedField("fadeTime", TypeS32, fieldOffset(&D::fadeTime),
                  "Time (in milliseconds) over which the decal fades out before it is deleted at the end of "
                  "its lifetime.");
    addTypedField("growSize", TypeF32, fieldOffset(&D::growSize), "Width/height in meters to grow to.");
    addTypedField("growTime", TypeS32, fieldOffset(&D::growTime),
                  "Milliseconds of sim time for decal to grow to target size.");
    endFieldGroup("Decal");

    beginFieldGroup("Rendering");
    addTypedField("fadeStartPixelSize", TypeF32, fieldOffset(&D::fadeStartPixelSize),
                  "Size in pixels at which decals of this type begin to fade; a negative value disables "
                  "screen-size fading.");
    addTypedField("fadeEndPixelSize", TypeF32, fieldOffset(&D::fadeEndPixelSize),
                  "Size in pixels at which decals of this type are fully faded.");
    addTypedField("renderPriority", TypeS8, fieldOffset(&D::renderPriority),
                  "Default renderPriority for decals of this type (determines draw order when decals "
                  "overlap).");
    addTypedField("clippingAngle", TypeF32, fieldOffset(&D::clippingAngle),
                  "The angle in degrees used to clip geometry that faces away from the decal projection "
                  "direction.");
    endFieldGroup("Rendering");

    beginFieldGroup("Texturing");
    addTypedField("frame", TypeS32, fieldOffset(&D::frame),
                  "Index of the texture rectangle within the imagemap to use for this decal.");
    addTypedField("randomize", TypeBool, fieldOffset(&D::randomize),
                  "If true, a random frame from the imagemap is selected for each instance of the decal.");
    addTypedField("textureCoordCount", TypeS32, fieldOffset(&D::textureCoordCount),
                  "Number of individual frames in the imagemap (maximum 16).");
    addTypedField("texRows", TypeS32, fieldOffset(&D::texRows), "Number of rows in the imagemap.");
    addTypedField("texCols", TypeS32, fieldOffset(&D::texCols), "Number of columns in the imagemap.");
    addTypedField("textureCoords", TypeRectF, fieldOffset(&D::textureCoords), MaxFrames,
                  "One rectangle (top-left x, top-left y, extent x, extent y) of UV coordinates per frame, "
                  "for imagemaps whose frames are not a regular grid.");
    endFieldGroup("Texturing");
    // The parent's fields are registered after the decal's own groups.
    Parent::registerFields();
}

// Finds the set by name or creates it on first use. Null means the new set could not be
// registered, and both callers check for that.
SimSet* DecalData::getDataSet()
{
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("DecalDataSet")))
        return set;
    auto* set = new SimSet;
    if (!set->addToSim("DecalDataSet"))
    {
        // The set was not registered, so it is still owned here and has to be deleted.
        delete set;
        return nullptr;
    }
    Sim::getRootGroup()->addObject(set);
    return set;
}

bool DecalData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (size < 0.0f)
    {
        Con::warnLine("DecalData::onAdd: size < 0");
        size = 0.0f;
    }
    // Membership is what lets findDatablock see this datablock. If there is no set, the add still
    // succeeds but the lookup will not find it.
    if (SimSet* set = getDataSet())
        set->addObject(this);
    // A 1 by 1 grid is left alone so that rectangles given through textureCoords, for frames that
    // form no regular grid, survive registration.
    if (texRows > 1 || texCols > 1)
        computeTextureRects();
    // Every frame index must name one of the rectangles.
    textureCoordCount = std::clamp(textureCoordCount, 0, MaxFrames - 1);
    return true;
}

// Keeps the values derived from a field in step when it is edited on a registered datablock. The
// texture grid is not recomputed here; that takes inspectPostApply or the script's postApply.
void DecalData::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // Writes made before registration stop here, so a material named in the definition is looked
    // up later, by getMaterial.
    if (!isProperlyAdded())
        return;
    if (sameText(slotName, "material"))
    {
        material = String(newValue ? newValue : "");
        updateMaterial();
    }
    else if (sameText(slotName, "name"))
        lookupName = String(getName().isNull() ? "" : getName().c_str());
    else if (sameText(slotName, "renderPriority"))
    {
        // Raises zero and negative priorities to 1; values from 2 up stay as given.
        if (renderPriority < 2)
            renderPriority = 1;
    }
}

// Unlike onAdd this also runs for a 1 by 1 grid, where the first rectangle becomes the whole
// texture again and textureCoordCount becomes 0.
void DecalData::inspectPostApply()
{
    computeTextureRects();
}

bool DecalData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // The server takes the lookup name from the object's own name. packData sends it, and a
    // client's findDatablock compares against that copy rather than the object name.
    if (server)
        lookupName = String(getName().isNull() ? "" : getName().c_str());
    return true;
}

// Lays texRows by texCols equal rectangles over the texture and sets textureCoordCount to the
// index of the last one. For 2 rows and 3 columns that is 5, and rectangle 2 (second column, first
// row) starts at x 0, y 1/3 with extent 1/2 by 1/3.
void DecalData::computeTextureRects()
{
    textureCoords[0] = RectF(0.0f, 0.0f, 1.0f, 1.0f);
    // In 64 bits: a large grid must not wrap below 16.
    const std::int64_t frames = std::int64_t(texRows) * texCols - 1;
    // The grid is laid out with at least one row and one column, so a
    // negative count on one side does not make room for the other's.
    const std::int64_t cells = std::int64_t(std::max(texRows, 1)) * std::max(texCols, 1);
    // A 4 by 4 grid passes with frames 15 and cells 16, while 1 by 17 fails with frames 16. With
    // 20 rows and 0 columns frames is only -1, and the cells test is what keeps the loops below
    // inside the table.
    if (frames >= MaxFrames || cells > MaxFrames)
    {
        Con::warnLine("Coordinate max must be lower than 16 to be a valid decal !");
        texRows = texCols = 1;
        textureCoordCount = 1;
        return;
    }
    // Holds the last index, not the number of cells; chooseFrame adds the one back.
    textureCoordCount = std::int32_t(frames);
    // A single cell needs nothing beyond the whole-texture rectangle set above. A negative frame
    // leaves the other rectangles as they were.
    if (frame < 0 || (texRows <= 1 && texCols <= 1))
        return;
    // The zero is never used: a side with a single row or column is skipped in the loop.
    const float rowStep = texRows > 1 ? 1.0f / float(texRows) : 0.0f;
    const float colStep = texCols > 1 ? 1.0f / float(texCols) : 0.0f;
    // Rows step along the texture's x axis, columns along its y axis.
    for (std::int32_t c = 1; c <= std::max(texCols, 1); ++c)
        for (std::int32_t r = 1; r <= std::max(texRows, 1); ++r)
        {
            // Rows vary fastest. In a 2 row, 3 column grid, c = 3 and r = 2 give (3 - 1) * 2 + 1 =
            // 5, the last cell.
            RectF& rect = textureCoords[(c - 1) * std::max(texRows, 1) + (r - 1)];
            // On a side that is not divided the rectangle keeps its earlier position and extent,
            // which is the full side unless something else was set.
            if (texRows > 1)
            {
                rect.point.x = float(r - 1) * rowStep;
                rect.extent.x = rowStep;
            }
            if (texCols > 1)
            {
                rect.point.y = float(c - 1) * colStep;
                rect.extent.y = colStep;
            }
        }
}

// Resolves the material name to an object. An empty or unknown name leaves materialRef as it was,
// so an earlier material stays in use.
void DecalData::updateMaterial()
{
    if (material.isEmpty())
        return;
    auto* found = dynamic_cast<Material*>(Sim::lookupObject(material.c_str()));
    if (!found)
    {
        // The name may have arrived through unpackData, so it goes through printablePeerText
        // before it is logged.
        Con::warnLine("DecalData::unpackUpdate, failed to find Material of name %s!",
                      NetConnection::printablePeerText(material.c_str()).c_str());
        return;
    }
    materialRef = found;
    // Only an instance that already exists is rebuilt; the first one is left to
    // getMaterialInstance, so naming a material does not by itself create rendering state.
    if (materialInstance)
        initMaterial();
}

void DecalData::initMaterial()
{
    // The old instance is destroyed before the new one is built, so pointers from an earlier
    // getMaterialInstance call are invalid after this.
    materialInstance.reset();
    Material* source = materialRef.getPointer() ? materialRef.getPointer() : warningMaterial();
    // Records which reference the instance was built for, so getMaterialInstance can notice a
    // later change. It stays null when the warning material stood in for a missing reference.
    mInstanceMaterial = materialRef.getPointer();
    materialInstance = makeDecalInstance(source);
    if (!materialInstance)
    {
        Con::errorLine("DecalData::_initMaterial - failed to create material instance for '%s'",
                       material.c_str());
        // Second try, for a named material that cannot produce an instance. If this fails too,
        // materialInstance stays null.
        materialInstance = makeDecalInstance(warningMaterial());
    }
}

// Repeats the lookup while the reference is empty, so a material registered after this datablock
// is still found. Once the warning material has been stored, the name is not tried again here
// until updateMaterial runs. Null is returned only if the warning material is missing as well.
Material* DecalData::getMaterial()
{
    if (!materialRef.getPointer())
        updateMaterial();
    if (!materialRef.getPointer())
        materialRef = warningMaterial();
    return materialRef.getPointer();
}

// Creates the instance on first use and rebuilds it when the reference has moved to another
// material. The datablock keeps ownership, and the result is null when neither the material nor
// the warning material yields an instance.
BaseMatInstance* DecalData::getMaterialInstance()
{
    // A data that names no material keeps the instance its owner gave it
    // (a projected shadow's): its material reference is only the warning
    // material standing in for the name.
    if (!materialInstance ||
        (!material.isEmpty() && mInstanceMaterial.getPointer() != materialRef.getPointer()))
        initMaterial();
    return materialInstance.get();
}

std::int32_t DecalData::chooseFrame() const
{
    // The 64-bit arithmetic keeps the added one below from overflowing at the largest
    // textureCoordCount.
    const std::int64_t base = randomize ? std::int64_t(globalRandom.nextInt()) : std::int64_t(frame);
    // textureCoordCount is the last index, so 3 means four frames and a frame of 6 wraps to 6 % 4
    // = 2. Zero or less counts as one frame, which makes the index 0.
    const std::int64_t count = textureCoordCount > 0 ? std::int64_t(textureCoordCount) + 1 : 1;
    const std::int64_t index = base % count;
    // A negative frame (or count above the table) names no rectangle.
    return std::int32_t(std::clamp<std::int64_t>(index, 0, MaxFrames - 1));
}

// Returns the first datablock whose lookupName matches, ignoring case, or null. An empty or null
// name matches a datablock whose lookupName is empty.
DecalData* DecalData::findDatablock(const char* name)
{
    SimSet* set = getDataSet();
    if (!set)
        return nullptr;
    for (SimSetTreeIterator it(set); !it.atEnd(); ++it)
    {
        SimObject* object = *it;
        const InternedString className = object->getClassRep()->getClassName();
        // The static_cast below relies on this exact class name test. An object of any other
        // class, even one derived from DecalData, is reported and skipped.
        if (std::strcmp(className.isNull() ? "" : className.c_str(), "DecalData") != 0)
        {
            Con::errorLine("DecalData::findDatablock - found a class %s object in DecalDataSet!",
                           className.c_str());
            continue;
        }
        auto* data = static_cast<DecalData*>(object);
        if (sameText(data->lookupName.c_str(), name))
            return data;
    }
    return nullptr;
}

// Built once and shared by each decal instance. Vertex data drawn with these instances has to
// follow this element order and these types.
const GFXVertexLayout* DecalData::getVertexLayout()
{
    static const GFXVertexLayout sLayout = []
    {
        GFXVertexLayout layout;
        layout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::TANGENT, GFXDeclType_Float3);
        layout.addElement(GFXSemantic::COLOR, GFXDeclType_Color);
        layout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        return layout;
    }();
    return &sLayout;
}

// ---- Network form ---------------------------------------------------------------

void DecalData::packData(BitStream* stream)
{
    // Values carry no tags, so unpackData must read the same fields in the same order and widths;
    // a field added here has to be added there at the same place.
    Parent::packData(stream);
    stream->writeString(lookupName);
    stream->write(size);
    stream->writeString(material);
    stream->write(lifeSpan);
    stream->write(fadeTime);
    stream->write(textureCoordCount);
    // The count itself is sent unclamped and only the loop is bounded, so a count outside the
    // table writes no rectangle beyond it, and unpackData rejects it. A count of 3 sends three
    // rectangles of four floats.
    for (std::int32_t i = 0; i < std::clamp(textureCoordCount, 0, MaxFrames); ++i)
    {
        stream->write(textureCoords[i].point.x);
        stream->write(textureCoords[i].point.y);
        stream->write(textureCoords[i].extent.x);
        stream->write(textureCoords[i].extent.y);
    }
    stream->write(fadeStartPixelSize);
    stream->write(fadeEndPixelSize);
    stream->write(renderPriority);
    stream->write(clippingMask);
    stream->write(clippingAngle);
    stream->write(texRows);
    stream->write(texCols);
    stream->write(frame);
    stream->write(std::uint8_t(randomize ? 1 : 0));
    stream->write(growSize);
    stream->write(growTime);
}

void DecalData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    (void)stream->readString(lookupName);
    (void)stream->read(&size);
    (void)stream->readString(material);
    // Must follow the read of the name it resolves. An unknown material only warns, and unpacking
    // goes on.
    updateMaterial();
    (void)stream->read(&lifeSpan);
    (void)stream->read(&fadeTime);
    // Read into a local so that a rejected count never reaches textureCoordCount. On rejection the
    // fields read before it keep their new values and the ones after it their old ones.
    std::int32_t count = 0;
    (void)stream->read(&count);
    // A peer's count outside the table fails the stream.
    if (count < 0 || count > MaxFrames)
    {
        stream->setError();
        return;
    }
    textureCoordCount = count;
    for (std::int32_t i = 0; i < count; ++i)
    {
        (void)stream->read(&textureCoords[i].point.x);
        (void)stream->read(&textureCoords[i].point.y);
        (void)stream->read(&textureCoords[i].extent.x);
        (void)stream->read(&textureCoords[i].extent.y);
    }
    (void)stream->read(&fadeStartPixelSize);
    (void)stream->read(&fadeEndPixelSize);
    (void)stream->read(&renderPriority);
    (void)stream->read(&clippingMask);
    (void)stream->read(&clippingAngle);
    (void)stream->read(&texRows);
    (void)stream->read(&texCols);
    (void)stream->read(&frame);
    std::uint8_t random = 0;
    (void)stream->read(&random);
    // The flag travels as a whole byte, and any nonzero value reads as true.
    randomize = random != 0;
    (void)stream->read(&growSize);
    (void)stream->read(&growTime);
}

// ---- Script interface ------------------------------------------------------------

namespace
{
// Gives scripts the same recalculation as inspectPostApply, needed after they change texRows or
// texCols on a registered datablock.
void decalDataPostApply(DecalData* data)
{
    data->inspectPostApply();
}
} // namespace

ENGINE_SCRIPT_METHOD0(DecalData, postApply, decalDataPostApply, "void postApply()",
                      "Recompute the imagemap sub-texture rectangles for this DecalData.\n"
                      "@tsexample\n"
                      "// Inform the decal object to update its imagemap information.\n"
                      "%decalData.postApply();\n"
                      "@endtsexample\n");
ENGINE_EXPORT_CREATE(DecalData);
ENGINE_EXPORT_STATIC_GET_TYPE(DecalData);
