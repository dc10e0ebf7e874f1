// CubemapData's loading of faces and its registration with scripts and the
// engine interface.
#include "gfx/sim/cubemapData.h"

#include "console/console.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"

namespace
{
// Loads up to six named face images, builds a static cube map from them, and describes the class
// to scripts and the engine interface. createMap and updateFaces share one path: loadFaces fills
// mCubeFace from mCubeFaceFile, and only when it reports no failure does buildFromFaces hand those
// textures to a new cube map from the device. createMap stops at once while mCubemap is set;
// updateFaces goes through the whole path on each call.
constexpr const char* kCubemapDataDoc =
    "@brief Used to create static or dynamic cubemaps.\n\n"
    "This object is used with Material, WaterBlock and other objects for cubemap reflections.\n\n"
    "A simple declaration of a static cubemap:\n"
    "@tsexample\n"
    "singleton CubemapData( SkyboxCubemap )\n"
    "{\n"
    "   cubeFace[0] = \"./skybox_1\";\n"
    "   cubeFace[1] = \"./skybox_2\";\n"
    "   cubeFace[2] = \"./skybox_3\";\n"
    "   cubeFace[3] = \"./skybox_4\";\n"
    "   cubeFace[4] = \"./skybox_5\";\n"
    "   cubeFace[5] = \"./skybox_6\";\n"
    "};\n"
    "@endtsexample\n"
    "@note The dynamic cubemap functionality in CubemapData has been depreciated in favor of ReflectorDesc.\n"
    "@see ReflectorDesc\n"
    "@ingroup GFX\n";
} // namespace

std::int32_t TypeCubemapDataRef = -1;

ConcreteClassRep<CubemapData> CubemapData::sClassRep("CubemapData", "TypeCubemapData", &SimObject::sClassRep,
                                                     "GFX", kCubemapDataDoc);

const EngineTypeInfo* CubemapData::staticGetType()
{
    // Built on the first call. Evaluating the arguments calls SimObject::staticGetType, so the
    // parent's type is there before this one refers to it.
    static EngineAPI::Lasting<EngineClassTypeInfo<CubemapData, _Private::_ConcreteClassBase<CubemapData>>>
        sType("CubemapData", &EngineExportScope::root(), kCubemapDataDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CubemapData::getType() const
{
    return staticGetType();
}

void CubemapData::registerFields()
{
    addTypedField("cubeFace", TypeStringFilename, fieldOffset(&CubemapData::mCubeFaceFile),
                  static_cast<std::int32_t>(FaceCount),
                  "@brief The 6 cubemap face textures for a static cubemap.\n\n"
                  "They are in the following order:\n"
                  "  - cubeFace[0] is -X\n"
                  "  - cubeFace[1] is +X\n"
                  "  - cubeFace[2] is -Z\n"
                  "  - cubeFace[3] is +Z\n"
                  "  - cubeFace[4] is -Y\n"
                  "  - cubeFace[5] is +Y\n");
    SimObject::registerFields();
}

CubemapData::~CubemapData()
{
    // Members are destroyed in reverse order of declaration, which would release the faces before
    // the cube map. Clearing the handles here lets go of the cube map first.
    mCubemap = nullptr;
    for (GFXTexHandle& face : mCubeFace)
        face = nullptr;
}

bool CubemapData::onAdd()
{
    // Faces load on first use, not when the declaration runs.
    return SimObject::onAdd();
}

bool CubemapData::loadFaces(const char* caller, std::int32_t line)
{
    bool allLoaded = true;
    // A failure does not end the loop, so one call reports every bad name: if faces 1 and 4 fail,
    // two error lines appear and faces 0, 2, 3 and 5 are still loaded.
    for (std::uint32_t i = 0; i < FaceCount; ++i)
    {
        // A face without a name counts as no failure, and its mCubeFace handle is left as it was.
        if (mCubeFaceFile[i].isEmpty())
            continue;
        // The caller's name and line serve only as text for this description and the error line;
        // they do not affect what is loaded.
        const String description =
            String::format("%s() - mCubeFace[%d] (line %d)", caller, static_cast<int>(i), line);
        if (!mCubeFace[i].setFromFile(mCubeFaceFile[i], &GFXDefaultStaticDiffuseProfile, description))
        {
            Con::errorLine("%s - Failed to load texture '%s'", caller, mCubeFaceFile[i].c_str());
            allLoaded = false;
        }
    }
    return allLoaded;
}

void CubemapData::buildFromFaces()
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
    {
        Con::errorLine("CubemapData::createMap - no graphics device");
        return;
    }
    // A null result leaves mCubemap null, so the next createMap starts again from loading the
    // faces.
    mCubemap = device->createCubemap();
    if (mCubemap)
        mCubemap->initStatic(mCubeFace);
}

void CubemapData::createMap()
{
    if (mCubemap)
        return;
    if (!loadFaces("CubemapData::createMap", 103))
        return;
    buildFromFaces();
}

void CubemapData::updateFaces()
{
    if (!loadFaces("CubemapData::updateFaces", 126))
        return;
    // Reached only after every named face has loaded, so a bad file name cannot cost the object
    // its old cube map. The old handle is dropped before the replacement is requested; if building
    // then fails, mCubemap stays null until a later createMap or updateFaces succeeds.
    mCubemap = nullptr;
    buildFromFaces();
}

// ---------------------------------------------------------------------------
// Script methods and engine exports

namespace
{
void cubemapUpdateFaces(CubemapData* object)
{
    object->updateFaces();
}

String cubemapGetFilename(CubemapData* object)
{
    return String(object->getFilename().c_str());
}

SimObjectRefConsoleBaseType<CubemapData> gTypeCubemapDataRef(&TypeCubemapDataRef, "TypeCubemapDataRef");
} // namespace

ENGINE_EXPORT_CREATE(CubemapData);
ENGINE_EXPORT_STATIC_GET_TYPE(CubemapData);
ENGINE_SCRIPT_METHOD0(CubemapData, updateFaces, cubemapUpdateFaces, "virtual void updateFaces()",
                      "Update the assigned cubemaps faces.");
ENGINE_SCRIPT_METHOD0(
    CubemapData, getFilename, cubemapGetFilename, "virtual const char* getFilename()",
    "Returns the script filename of where the CubemapData object was defined.  This is used by "
    "the material editor.");
