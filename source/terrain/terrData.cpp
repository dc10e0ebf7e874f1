// The terrain block: registration, fields, the ghost update, height and
// normal queries, edits, materials and the script functions.
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "collision/rayHitInfo.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/fileSystemFunctions.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureProfile.h"
#include "materials/materialManager.h"
#include "math/mathIO.h"
#include "platform/dialogs/platformMessageBox.h"
#include "qnr/physics/physicsCollision.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"
#include "scene/sceneContainer.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "sim/netConnection.h"
#include "terrain/terrCell.h"
#include "terrain/terrCellMaterial.h"
#include "terrain/terrCollision.h"
#include "terrain/terrMaterial.h"

namespace
{
constexpr const char* kTerrainBlockDoc = "@brief Represent a terrain object in a Quenor 3D level\n\n"
                                         "@tsexample\n"
                                         "new TerrainBlock(theTerrain)\n"
                                         "{\n"
                                         "   terrainFile = \"art/terrains/Deathball Desert_0.ter\";\n"
                                         "   squareSize = \"2\";\n"
                                         "   tile = \"0\";\n"
                                         "   baseTexSize = \"1024\";\n"
                                         "   screenError = \"16\";\n"
                                         "   position = \"-1024 -1024 179.978\";\n"
                                         "   rotation = \"1 0 0 0\";\n"
                                         "   scale = \"1 1 1\";\n"
                                         "   isRenderEnabled = \"true\";\n"
                                         "   canSaveDynamicFields = \"1\";\n"
                                         "};\n"
                                         "@endtsexample\n\n"
                                         "@see TerrainMaterial\n\n"
                                         "@ingroup Terrain\n";

// The setter of the format field matches script text against these names without regard to case,
// and the same rows back both the console type and the engine type. A format added here also needs
// its entry in the extension array below, because that array is indexed by the enum value.
constexpr EnumTable::Value kBaseTexFormatValues[] = {
    {TerrainBlock::NONE, "NONE", "No cached terrain."},
    {TerrainBlock::DDS, "DDS", "Cache the terrain in a DDS format."},
    {TerrainBlock::PNG, "PNG", "Cache the terrain in a PNG format."},
    {TerrainBlock::JPG, "JPG", "Cache the terrain in a JPG format."},
};
constexpr EnumTable kBaseTexFormatTable{static_cast<std::uint32_t>(std::size(kBaseTexFormatValues)),
                                        kBaseTexFormatValues};
// Indexed by BaseTexFormat, so the order must follow the enum. The first entry is empty because
// NONE has no image format of its own.
constexpr const char* kBaseTexFormatExtensions[] = {"", "dds", "png", "jpg"};

/// The largest texture side the card takes; 1024 when its profile does not say.
std::uint32_t terrainMaxTextureSize()
{
    // The fallback covers three cases: no device yet, a device without a profiler, and a profile
    // that answers 0. The result caps light map sizes both in the field setter and in
    // unpackUpdate, so a zero here would shrink every light map to nothing.
    std::uint32_t size = 1024;
    if (GFXDevice* device = GFXDevice::get())
        if (GFXCardProfiler* profiler = device->getCardProfiler())
            size = profiler->queryProfile("maxTextureSize", 1024);
    return size ? size : 1024;
}
/// Longest terrain file name save takes, the added ".ter" included.
constexpr std::uint32_t kTerrainSaveNameLength = 255;

/// The terrain folder of the preferences, with its trailing slash.
String terrainFolder()
{
    const char* folder = Con::getVariableText("$pref::Directories::Terrain");
    return String(folder && *folder ? folder : "art/terrains/");
}

// A vector of length zero, or one whose length is NaN, fails the comparison and comes back as
// straight up, so callers get a usable normal and no division by zero. For example (3, 0, 4) has
// length 5 and gives (0.6, 0, 0.8).
Point3F terrainNormalised(const Point3F& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Point3F(v.x / length, v.y / length, v.z / length) : Point3F(0.0f, 0.0f, 1.0f);
}
} // namespace

const EngineTypeInfo& engineEnumType(TerrainBlock::BaseTexFormat)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<TerrainBlock::BaseTexFormat>> sType(
        "baseTexFormat", &EngineExportScope::root(), "", EngineTypeKindEnum, &kBaseTexFormatTable);
    return *sType;
}

// Both ids start at -1 and are handed by address to the console type objects below. The field
// table reads TypebaseTexFormat when initPersistFields runs, so that must happen after the type
// has been given its id.
std::int32_t TypebaseTexFormat = -1;
std::int32_t TypeTerrainBlockRef = -1;

namespace
{
EnumConsoleBaseType gTypebaseTexFormat(&TypebaseTexFormat, "TypebaseTexFormat", "baseTexFormat",
                                       &engineEnumType(TerrainBlock::BaseTexFormat{}));
SimObjectRefConsoleBaseType<TerrainBlock> gTypeTerrainBlockRef(&TypeTerrainBlockRef, "TypeTerrainBlockRef");
} // namespace

ConcreteClassRep<TerrainBlock> TerrainBlock::sClassRep("TerrainBlock", "TypeTerrainBlock",
                                                       &SceneObject::sClassRep, "", kTerrainBlockDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::NetObjectKind);

// Listeners get the kind of change, the block and the range of samples it touches. It is raised by
// updateGrid, updateGridMaterials and, on clients, setTransform.
TerrainBlock::UpdateSignal TerrainBlock::smUpdateSignal;
bool TerrainBlock::smDebugRender = false;
float TerrainBlock::smLODScale = 1.0f;
float TerrainBlock::smDetailScale = 1.0f;

const EngineTypeInfo* TerrainBlock::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<TerrainBlock, _Private::_ConcreteClassBase<TerrainBlock>>>
        sType("TerrainBlock", &EngineExportScope::root(), kTerrainBlockDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TerrainBlock::getType() const
{
    return staticGetType();
}

// ---- Life -----------------------------------------------------------------------

TerrainBlock::TerrainBlock()
{
    // TerrainObjectType is what findTerrainUnderWorldPoint tests before it casts a ray, so a block
    // that loses this bit is skipped by the script height queries.
    setTypeMask(StaticObjectType | TerrainObjectType);
    mNetFlags |= Ghostable | ScopeAlways;
}

TerrainBlock::~TerrainBlock()
{
    // Pieces name their terrain; none may outlive one.
    TerrainConvex::getList().deleteAll();
    releaseDrawing();
    // onRemove has already deleted the body and cleared the pointer for a block that was
    // registered and removed, in which case this deletes null and does nothing.
    delete mPhysicsRep;
}

void TerrainBlock::initPersistFields()
{
    // Guarded fields go through a setter that clamps or rejects the text and does the follow-up
    // work. The typed ones are written straight into the member, so a change to them reaches
    // clients only with the next update that is sent, which inspectPostApply triggers after an
    // edit in the inspector.
    beginFieldGroup("Media");
    addGuardedField("terrainFile", TypeStringFilename, fieldOffset(&TerrainBlock::mTerrFileName),
                    &setTerrainFileField, nullptr, "The source terrain data file.");
    endFieldGroup("Media");

    beginFieldGroup("Misc");
    addTypedField("castShadows", TypeBool, fieldOffset(&TerrainBlock::mCastShadows),
                  "Allows the terrain to cast shadows onto itself and other objects.");
    addGuardedField("squareSize", TypeF32, fieldOffset(&TerrainBlock::mSquareSize), &setSquareSizeField,
                    nullptr, "Indicates the spacing between points on the XY plane on the terrain.");
    addGuardedField("baseTexSize", TypeS32, fieldOffset(&TerrainBlock::mBaseTexSize), &setBaseTexSizeField,
                    nullptr, "Size of base texture size per meter.");
    addGuardedField("baseTexFormat", TypebaseTexFormat, fieldOffset(&TerrainBlock::mBaseTexFormat),
                    &setBaseTexFormatField, nullptr, "");
    addGuardedField("lightMapSize", TypeS32, fieldOffset(&TerrainBlock::mLightMapSize), &setLightMapSizeField,
                    nullptr, "Light map dimensions in pixels.");
    addTypedField("screenError", TypeS32, fieldOffset(&TerrainBlock::mScreenError), "Not yet implemented.");
    addTypedField("disableOcclusion", TypeBool, fieldOffset(&TerrainBlock::mDisableOcclusion));
    endFieldGroup("Misc");

    // The removal below has to follow this call, since the parent class is what registers the
    // scale field. Terrain has no use for it: setScale forces (1, 1, 1) whatever it is given.
    Parent::initPersistFields();
    (void)removeField("scale");

    Con::addVariable("$TerrainBlock::debugRender", TypeBool, &smDebugRender,
                     "Triggers debug rendering of terrain cells\n\n@ingroup Terrain");
    Con::addVariable(
        "$pref::Terrain::lodScale", TypeF32, &smLODScale,
        "A global LOD scale used to tweak the default terrain screen error value.\n\n@ingroup Terrain");
    Con::addVariable(
        "$pref::Terrain::detailScale", TypeF32, &smDetailScale,
        "A global detail scale used to tweak the material detail distances.\n\n@ingroup Terrain");
}

// ---- Field setters: each stores the value itself ---------------------------

bool TerrainBlock::setTerrainFileField(void* object, const char*, const char* data)
{
    // Once the block is registered the name goes through setFile, which loads it at once and keeps
    // the current file and name when the load fails. The false returned at the end tells the field
    // code not to store the text itself, as with the other setters here.
    auto* block = static_cast<TerrainBlock*>(object);
    const String name(data ? data : "");
    // Before registration the name of a file that exists is only kept:
    // registration loads it and refuses one it cannot read, where the empty
    // name a failed load leaves would stand for "no terrain file" and make a
    // new flat one (as it does for a name that names no file).
    if (!block->isProperlyAdded() && !name.isEmpty() && Quenor::FS::isFile(name))
        block->mTerrFileName = name;
    else
        (void)block->setFile(name);
    return false;
}

bool TerrainBlock::setSquareSizeField(void* object, const char*, const char* data)
{
    static_cast<TerrainBlock*>(object)->setSquareSize(data ? std::strtof(data, nullptr) : 0.0f);
    return false;
}

void TerrainBlock::setSquareSize(float size)
{
    // A terrain without spacing, or with a spacing that is not a number,
    // would divide by it everywhere.
    if (!(size > 0.0f) || !std::isfinite(size))
        return;
    // A change too small to matter is dropped before it dirties anything, because a new spacing
    // makes every client rebuild its quadtree and physics shape.
    if (std::fabs(size - mSquareSize) < 1e-6f)
        return;
    mSquareSize = size;
    // The horizontal extent is the sample count times the spacing, so the box goes stale with it:
    // 256 samples at spacing 2 reach 512, at spacing 4 they reach 1024. A block that is not
    // registered yet gets its box in onAdd.
    if (isServerObject() && isProperlyAdded())
        _updateBounds();
    // HeightMapChangeMask goes along with SizeMask because the client only stores the new spacing
    // when it reads the size. It is the height map flag, read later in the same update, that makes
    // it rebuild its bounds, quadtree and physics.
    markDirtyBits(SizeMask | HeightMapChangeMask);
}

bool TerrainBlock::setBaseTexSizeField(void* object, const char*, const char* data)
{
    auto* terrain = static_cast<TerrainBlock*>(object);
    const long parsed = data ? std::strtol(data, nullptr, 10) : 0;
    // Text that is no number parses as 0, and the range 0 to 2048 is the same one unpackUpdate
    // enforces on the receiving side, so both ends settle on one value.
    const std::int32_t size = std::int32_t(std::clamp(parsed, 0L, 2048L));
    if (size != terrain->mBaseTexSize)
    {
        terrain->mBaseTexSize = size;
        terrain->markDirtyBits(MaterialMask);
    }
    return false;
}

bool TerrainBlock::setBaseTexFormatField(void* object, const char*, const char* data)
{
    auto* terrain = static_cast<TerrainBlock*>(object);
    // A name that matches no row leaves the format as it was. The loop stops at the first match,
    // so the rebuild below runs at most once per call.
    for (const EnumTable::Value& value : kBaseTexFormatValues)
        if (data && strcasecmp(data, value.mName) == 0)
        {
            terrain->mBaseTexFormat = value.mInt;
            terrain->_updateMaterials();
            if (terrain->isClientObject())
            {
                // The layer texture is refreshed before the base texture, and the cache file name
                // is asked for only after the new format is stored, because its extension depends
                // on that format.
                terrain->_updateLayerTexture();
                if (Quenor::FS::compareModifiedTimes(terrain->_getBaseTexCacheFileName(),
                                                     terrain->mTerrFileName) < 0)
                    terrain->updateBaseTexture(true);
            }
            break;
        }
    return false;
}

bool TerrainBlock::setLightMapSizeField(void* object, const char*, const char* data)
{
    auto* terrain = static_cast<TerrainBlock*>(object);
    const long parsed = data ? std::strtol(data, nullptr, 10) : 0;
    // The long is bounded to 0 through 0x40000000, which is two to the power of 30, so that
    // raising it to a power of two still fits in 32 bits.
    std::uint32_t size = parsed < 0 ? 0 : parsed > 0x40000000L ? 0x40000000u : std::uint32_t(parsed);
    // Stepping down by one from a power of two halves it.
    if (size + 1 == terrain->mLightMapSize)
        size = terrain->mLightMapSize / 2;
    // With a current size of 1024, a request for 1023 has just become 512 and stays so. Without
    // that step it would be raised back to 1024 and the value could not be stepped down. A request
    // for 600 becomes 1024, and anything above the card's limit is cut to that limit.
    size = std::min(TerrainFile::raiseToPowerOfTwo(size), terrainMaxTextureSize());
    if (size != terrain->mLightMapSize)
    {
        terrain->mLightMapSize = size;
        terrain->markDirtyBits(MaterialMask);
    }
    return false;
}

// ---- Registration ---------------------------------------------------------

String TerrainBlock::missionTerrainPath()
{
    // Turns the mission's path into one in the terrain folder, so "levels/a.mis" becomes
    // "art/terrains/a.mis" with the default folder. The result still has the mission's extension.
    const char* mission = Con::getVariableText("$Client::MissionFile");
    String path(mission ? mission : "");
    const String folder = terrainFolder();
    // The longer prefix has to go first. Replacing "levels/" first would turn "tools/levels/a.mis"
    // into "tools/art/terrains/a.mis", and the longer pattern would then find nothing.
    path.replace(String("tools/levels/"), folder);
    path.replace(String("levels/"), folder);
    return path;
}

bool TerrainBlock::onAdd()
{
    // Returning false at any point below refuses the registration. The refusals come before the
    // signal subscriptions and before addToScene, so they leave no delegate behind and no entry in
    // the scene.
    if (!Parent::onAdd())
        return false;

    if (mTerrFileName.isEmpty() && isServerObject())
    {
        // A mission without a terrain file gets a flat one named after it.
        String path = missionTerrainPath();
        // The path goes in by address, so create can alter it, and the member takes the value as
        // it stands after the call. The new file then takes the same load path as any other.
        Vector<String> materials;
        materials.push_back(String("warning_material"));
        TerrainFile::create(&path, 256, materials);
        mTerrFileName = path;
    }

    Resource<TerrainFile> file;
    // A client only ever reads a file that lies inside the mounted roots.
    const bool reachable =
        !mTerrFileName.isEmpty() && (isServerObject() || Quenor::FS::getFileSystem(mTerrFileName) != nullptr);
    if (reachable)
        file = ResourceManager::get().load(mTerrFileName);
    if (file.isNull())
    {
        if (isClientObject())
            NetConnection::setLastErrorText("You are missing a file needed to play this mission: %s",
                                            NetConnection::printablePeerText(mTerrFileName.c_str()).c_str());
        return false;
    }
    // This overload also replaces mTerrFileName with the full path of the loaded resource. The
    // base texture cache name and the file time comparisons below are built from that path.
    setFile(file);

    // Declining the question does not stop the mission: the flag stays set, and the block after
    // this one prints the reminder to the console instead.
    if (mFile->needsResaving())
    {
        if (Platform::messageBox(
                "Update Terrain File",
                "You appear to have a Terrain file in an older format. Do you want Quenor to "
                "update it?",
                MBOkCancel, MIQuestion) == MROk)
        {
            mFile->save(mFile->getSourcePath().getFullPath().c_str());
            mFile->setNeedsResaving(false);
        }
    }
    if (mFile->getFileVersion() != TerrainFile::FILE_VERSION || mFile->needsResaving())
    {
        for (int i = 0; i < 3; ++i)
            Con::errorLine(" *********************************************************");
        Con::errorLine(" PLEASE RESAVE THE TERRAIN FILE FOR THIS MISSION!  THANKS!");
        for (int i = 0; i < 3; ++i)
            Con::errorLine(" *********************************************************");
    }

    // The box has to exist before the world box and render transform are derived from it, and all
    // three before addToScene places the block in the scene.
    _updateBounds();
    updateWorldBox();
    setRenderTransform(getTransform());

    if (isClientObject())
    {
        // The server puts the checksum of its file into mCRC at the end of its own onAdd and sends
        // it with the file name. A client that loaded a different file under the same name would
        // collide and draw against other heights than the server, so it is turned away here.
        if (mCRC != mFile.getChecksum())
        {
            NetConnection::setLastErrorText(
                "Your terrain file doesn't match the version that is running on the server.");
            return false;
        }
        // These three prepare what rendering a base texture draws from, so they run before the
        // cache is judged. Only then is it decided whether to render the base texture anew or to
        // read it from the cache file.
        clearLightMap();
        _updateMaterials();
        _updateLayerTexture();
        // A cache older than the terrain file would show the terrain as it
        // was: it is rendered anew, and a current cache saves that render.
        const String cacheName = _getBaseTexCacheFileName();
        if (Quenor::FS::compareModifiedTimes(cacheName, mTerrFileName) < 0)
            updateBaseTexture(false);
        else if (Quenor::FS::isFile(cacheName))
            (void)mBaseTex.setFromFile(cacheName, &GFXDefaultStaticDiffuseProfile,
                                       String("TerrainBlock::mBaseTex"));
        if (MaterialManager* manager = MaterialManager::get())
        {
            manager->flushSignal().subscribe(
                MaterialManager::FlushSignal::DelegateSig::fromMethod<&TerrainBlock::onMaterialsFlushed>(
                    this),
                0.5f);
            // Remembered so that onRemove can tell whether the manager it subscribed to is still
            // the current one before it touches that manager's signal.
            mFlushSource = manager;
        }
        GFXTextureManager::getEventSignal().subscribe(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&TerrainBlock::onTextureEvent>(this),
            0.5f);
        _rebuildQuadtree();
        if (mCell)
            mCell->precreateMaterials();
        mZoningDirty = true;
        SceneZoneSpaceManager::zoningChangedSignal().subscribe(
            Signal<void(SceneZoneSpaceManager*)>::DelegateSig::fromMethod<&TerrainBlock::onZoningChanged>(
                this),
            0.5f);
    }
    else
        mCRC = mFile.getChecksum();

    addToScene();
    _updatePhysics();
    return true;
}

// Throws the old body away and builds a new one, so it serves for the first build as well as for
// each later change of heights or spacing. Every early return after the delete leaves mPhysicsRep
// null, which the other methods treat as a terrain without physics.
void TerrainBlock::_updatePhysics()
{
    PhysicsPlugin* plugin = PhysicsPlugin::getSingleton();
    TerrainFile* file = getFile();
    if (!plugin || !file)
        return;
    delete mPhysicsRep;
    mPhysicsRep = nullptr;

    // A client in the server's process shares the server's shape.
    StrongRef<PhysicsCollisionShape> shape;
    // updateGrid counts on this: the server rebuilds its own shape first and only then passes the
    // edit to its client object, which picks up the new shape here. In the opposite order the
    // client would hold on to the old heights.
    if (isClientObject())
        if (auto* server = dynamic_cast<TerrainBlock*>(getServerObject()))
            if (server->mPhysicsRep)
                shape = server->mPhysicsRep->getCollision();
    if (!shape)
    {
        // One flag per sample, in the same order as the layer map: a sample is a hole when its
        // layer is HoleLayer. A terrain of 256 by 256 samples gives 65536 flags.
        const std::uint32_t size = file->getSize();
        std::unique_ptr<bool[]> holes(new bool[std::size_t(size) * size]);
        for (std::size_t i = 0; i < std::size_t(size) * size; ++i)
            holes[i] = file->mLayerMap[i] == TerrainFile::HoleLayer;
        shape = plugin->createCollision();
        if (!shape)
            return;
        shape->addHeightfield(file->mHeightMap.data(), holes.get(), size, mSquareSize, MatrixF(true));
    }
    PhysicsWorld* world = plugin->getWorld(String(isClientObject() ? "client" : "server"));
    PhysicsBody* body = plugin->createBody();
    if (!body)
        return;
    if (!body->init(shape, 0.0f, 0, this, world))
    {
        delete body;
        return;
    }
    // The height field was added with an identity matrix, so the block's placement comes from the
    // body alone. That is why setTransform only has to move the body and need not rebuild the
    // shape.
    body->setTransform(getTransform());
    mPhysicsRep = body;
}

void TerrainBlock::onRemove()
{
    // Taken down before the block leaves the scene, and set to null so that the destructor, or a
    // late setTransform, does not touch a deleted body.
    delete mPhysicsRep;
    mPhysicsRep = nullptr;
    removeFromScene();
    SceneZoneSpaceManager::zoningChangedSignal().removeDelegate(
        Signal<void(SceneZoneSpaceManager*)>::DelegateSig::fromMethod<&TerrainBlock::onZoningChanged>(this));
    if (isClientObject())
    {
        // The manager may have been destroyed or replaced since onAdd. Comparing it with the
        // current one keeps the block from calling into a manager that is gone.
        if (mFlushSource && MaterialManager::get() == mFlushSource)
            mFlushSource->flushSignal().removeDelegate(
                MaterialManager::FlushSignal::DelegateSig::fromMethod<&TerrainBlock::onMaterialsFlushed>(
                    this));
        mFlushSource = nullptr;
        GFXTextureManager::getEventSignal().removeDelegate(
            GFXTextureManager::EventSignal::DelegateSig::fromMethod<&TerrainBlock::onTextureEvent>(this));
        releaseDrawing();
    }
    Parent::onRemove();
}

void TerrainBlock::inspectPostApply()
{
    Parent::inspectPostApply();
    // The typed fields shown in the inspector are written without a setter, so nothing has marked
    // them yet. This bit sends the screen error and occlusion setting, and the shadow flag and
    // texture format travel with any update.
    markDirtyBits(MiscMask);
}

// ---- The file ---------------------------------------------------------------

bool TerrainBlock::setFile(const String& name)
{
    // Naming the file already in use does not read it again and only reports whether one is
    // loaded. A failure further down leaves the old file and name in place.
    if (name == mTerrFileName)
        return !mFile.isNull();
    if (name.isEmpty())
        return false;
    Resource<TerrainFile> file = ResourceManager::get().load(name);
    if (file.isNull())
        return false;
    setFile(file);
    // The first bit sends name and checksum, the second makes a registered client rebuild
    // everything it derives from the heights.
    markDirtyBits(FileMask | HeightMapChangeMask);
    return true;
}

void TerrainBlock::setFile(const Resource<TerrainFile>& file)
{
    mFile = file;
    mTerrFileName = file.getPath().getFullPath();
}

bool TerrainBlock::save(const char* name)
{
    if (mFile.isNull() || !name)
        return false;
    const std::size_t length = std::strlen(name);
    const char* dot = std::strrchr(name, '.');
    const bool hasExtension = dot && strcasecmp(dot, ".ter") == 0;
    // The limit counts the extension about to be added: a bare name may have 251 characters, since
    // 251 + 4 = 255, while one that already ends in ".ter" may have the full 255. The message
    // prints at most 64 characters of a name that is too long.
    if (length + (hasExtension ? 0 : 4) > kTerrainSaveNameLength)
    {
        Con::errorLine("TerrainBlock::save - the file name '%.64s...' is longer than %u characters", name,
                       unsigned(kTerrainSaveNameLength));
        return false;
    }
    String path(name);
    // The comparison ignores case, so "a.TER" is kept as it is. Any other ending counts as part of
    // the name: "a.mis" is saved as "a.mis.ter".
    if (!hasExtension)
        path += ".ter";
    return mFile->save(path.c_str());
}

String TerrainBlock::_getBaseTexCacheFileName() const
{
    // The cache sits next to the terrain file: "art/a.ter" with the DDS format gives
    // "art/a_basetex.dds". Since it depends on both the file name and the format, it has to be
    // asked for again after either changes.
    Quenor::Path path(mTerrFileName);
    path.setFileName(path.getFileName() + "_basetex");
    // The member is a plain integer, so it is clamped before it indexes the extension array.
    const std::int32_t format = std::clamp(mBaseTexFormat, std::int32_t(NONE), std::int32_t(JPG));
    path.setExtension(String(kBaseTexFormatExtensions[format]));
    return path.getFullPath();
}

void TerrainBlock::_updateBounds()
{
    TerrainFile* file = getFile();
    if (!file || file->mGridMap.empty())
        return;
    // The single square of the top grid level spans the whole terrain, so its lowest and highest
    // heights bound every sample without a walk over the height map. They are only as fresh as the
    // last update of the grid, which is why updateGrid refreshes the file first.
    const TerrainSquare* top = file->findSquare(file->getGridLevels(), 0, 0);
    const float extent = file->getSize() * mSquareSize;
    const Box3F box(0.0f, 0.0f, TerrainFile::heightToMetres(top->minHeight), extent, extent,
                    TerrainFile::heightToMetres(top->maxHeight));
    // An unchanged box stops here, which spares the scene the work of a new world box on edits
    // that stay between the old extremes.
    if (box.minExtents == getObjBox().minExtents && box.maxExtents == getObjBox().maxExtents)
        return;
    // The box recomputes the world box through setTransform; that is no move
    // of the terrain, so it marks nothing and tells no listener.
    mUpdatingBounds = true;
    setObjBox(box);
    mUpdatingBounds = false;
}

Point2I TerrainBlock::getGridPos(const Point3F& worldPoint) const
{
    Point3F point = worldPoint;
    getWorldTransform().mulP(point);
    // Adding half a square before flooring picks the nearest sample instead of the one below. With
    // a spacing of 2, x = 2.9 gives floor(3.9 / 2) = 1 and x = 3 gives floor(4 / 2) = 2. The
    // result is not wrapped or clamped, so a point off the terrain can give a negative number or
    // one past the last sample.
    const float half = mSquareSize * 0.5f;
    return Point2I(std::int32_t(std::floor((point.x + half) / mSquareSize)),
                   std::int32_t(std::floor((point.y + half) / mSquareSize)));
}

// ---- Network -----------------------------------------------------------------

std::uint32_t TerrainBlock::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // What follows is a fixed layout that unpackUpdate reads back in the same order and with the
    // same widths. A field added to one must be added at the same place in the other, or
    // everything after it is misread. The parent's leftover mask is returned unchanged, since this
    // class sends all its own parts at once.
    const std::uint32_t stillDirty = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & TransformMask) != 0))
        MathIO::writeMatrixF(*stream, getTransform());
    if (stream->writeFlag((mask & FileMask) != 0))
    {
        stream->writeString(mTerrFileName);
        stream->write(mCRC);
    }
    if (stream->writeFlag((mask & SizeMask) != 0))
        stream->write(mSquareSize);
    // The shadow flag here and the texture format at the end have no mask bit and are part of each
    // update, whatever caused it.
    stream->writeFlag(mCastShadows);
    if (stream->writeFlag((mask & MaterialMask) != 0))
    {
        stream->write(mBaseTexSize);
        stream->write(mLightMapSize);
    }
    stream->writeFlag((mask & HeightMapChangeMask) != 0);
    if (stream->writeFlag((mask & MiscMask) != 0))
    {
        stream->write(mScreenError);
        stream->write(std::uint8_t(mDisableOcclusion ? 1 : 0));
    }
    stream->write(mBaseTexFormat);
    return stillDirty;
}

void TerrainBlock::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // The first update arrives before the block is registered. In that state the values are only
    // stored and onAdd does the building; on a registered block the same values trigger the
    // rebuilds directly.
    const bool registered = isProperlyAdded();
    if (stream->readFlag())
    {
        MatrixF transform(true);
        if (MathIO::readMatrixF(*stream, transform))
            setTransform(transform);
    }
    if (stream->readFlag())
    {
        String name;
        std::uint32_t crc = 0;
        if (stream->readString(name) && stream->read(&crc))
        {
            // Name and checksum are taken together or not at all. For a block not yet registered,
            // onAdd loads this name and compares the file against this checksum.
            mCRC = crc;
            if (registered)
                setFile(name);
            else
                mTerrFileName = name;
        }
    }
    if (stream->readFlag())
    {
        float size = 0.0f;
        // A spacing that is not a positive number is dropped.
        if (stream->readFinite(&size) && size > 0.0f)
            mSquareSize = size;
    }
    mCastShadows = stream->readFlag();
    if (stream->readFlag())
    {
        std::int32_t baseTexSize = 0;
        std::uint32_t lightMapSize = 0;
        if (stream->read(&baseTexSize) && stream->read(&lightMapSize))
        {
            // The same limits as in the field setters are applied again, since this value comes
            // off the wire. The light map size is also fitted to this machine's own card, so it
            // can end up smaller than the server's.
            baseTexSize = std::clamp(baseTexSize, 0, 2048);
            if (baseTexSize != mBaseTexSize)
            {
                mBaseTexSize = baseTexSize;
                if (registered)
                    updateBaseTexture(false);
            }
            lightMapSize = std::min(TerrainFile::raiseToPowerOfTwo(lightMapSize), terrainMaxTextureSize());
            if (lightMapSize != mLightMapSize)
            {
                mLightMapSize = lightMapSize;
                if (registered)
                {
                    // clearLightMap allocates only when there is no bitmap, so the old one has to
                    // go first. Otherwise it would be cleared at its old size and the new size
                    // would have no effect.
                    mLightMap.reset();
                    clearLightMap();
                }
            }
        }
    }
    // Read after the file and the spacing, so the rebuild uses the new values of both. The flag is
    // tested first because its bit has to be consumed even when the block is not registered.
    if (stream->readFlag() && registered)
    {
        _updateBounds();
        _rebuildQuadtree();
        _updatePhysics();
        mDetailsDirty = true;
        mLayerTexDirty = true;
    }
    if (stream->readFlag())
    {
        std::int32_t screenError = 0;
        if (stream->read(&screenError))
            mScreenError = screenError;
        std::uint8_t occlusion = 0;
        if (stream->read(&occlusion))
            mDisableOcclusion = occlusion != 0;
    }
    std::int32_t format = 0;
    if (stream->read(&format) && format >= NONE && format <= JPG)
        mBaseTexFormat = format;
}

void TerrainBlock::setTransform(const MatrixF& transform)
{
    // The parent runs even during a bounds update, since it is what recomputes the world box. Only
    // the reactions to a real move, below, are skipped.
    Parent::setTransform(transform);
    if (mUpdatingBounds)
        return;
    if (mCell)
    {
        mCell->refreshOrientedBoxes();
        mZoningDirty = true;
    }
    if (mPhysicsRep)
        mPhysicsRep->setTransform(transform);
    setRenderTransform(transform);
    markDirtyBits(TransformMask);
    // A move concerns the whole terrain, so the range runs from sample 0 to the largest 32-bit
    // integer instead of naming the actual size.
    if (isClientObject())
        smUpdateSignal.notify(HeightmapUpdate, this, Point2I(0, 0), Point2I(2147483647, 2147483647));
}

void TerrainBlock::setScale(const Point3F&)
{
    Parent::setScale(Point3F(1.0f, 1.0f, 1.0f));
}

// ---- Heights and normals ------------------------------------------------------

float TerrainBlock::heightAt(std::int64_t x, std::int64_t y) const
{
    // Needs a loaded file, which its callers check first. Coordinates are wrapped, so a neighbour
    // past an edge reads from the opposite side: in a terrain of 256 samples, x = 256 reads sample
    // 0 and x = -1 reads sample 255. That is what lets the last square and the smooth normal work
    // at the border.
    const TerrainFile* file = getFile();
    return TerrainFile::heightToMetres(file->getHeight(file->wrapCoordinate(x), file->wrapCoordinate(y)));
}

bool TerrainBlock::locateSquare(const Point2F& point, std::uint32_t& xi, std::uint32_t& yi, float& fx,
                                float& fy) const
{
    // Takes a point in the terrain's object space and gives the square it falls in plus the
    // position inside it in units of squares. With a spacing of 2, x = 7 is gx = 3.5, so square 3
    // at 0.5.
    const TerrainFile* file = getFile();
    if (!file || file->mGridMap.empty())
        return false;
    const float gx = point.x / mSquareSize;
    const float gy = point.y / mSquareSize;
    const float size = float(file->getSize());
    // Truncated toward zero: a point just before the first sample still
    // uses square 0. NaN fails both tests.
    if (!(gx > -1.0f && gx < size && gy > -1.0f && gy < size))
        return false;
    xi = std::uint32_t(std::int64_t(gx));
    yi = std::uint32_t(std::int64_t(gy));
    if (xi >= file->getSize() || yi >= file->getSize())
        return false;
    // Just before the first sample this goes negative: gx = -0.25 uses square 0 with fx = -0.25,
    // so the plane of that square's triangle is extended outwards a little.
    fx = gx - float(xi);
    fy = gy - float(yi);
    return true;
}

/// Heights and the triangle of one point of a square.
struct TerrainBlock::SquareSample
{
    float bl, br, tl, tr;
    float fx, fy;
    bool split45;
    bool empty;
    /// Lower triangle: fy < 1 - fx without the split, fy < fx with it.
    bool lower() const { return split45 ? fy < fx : fy < 1.0f - fx; }
    // Each branch is the plane through the three corners of its triangle. Take bl = 0, br = 1, tl
    // = 2, tr = 5 at (0.75, 0.5). Without the split the point is in the upper triangle: 1 + (2 -
    // 5) * 0.25 + (5 - 1) * 0.5 = 2.25. With it the point is in the lower one: 0 + 0.75 + (5 - 1)
    // * 0.5 = 2.75. The diagonal therefore changes the height, and collision and drawing must use
    // the same one.
    float height() const
    {
        if (!split45)
            return lower() ? bl + (br - bl) * fx + (tl - bl) * fy
                           : br + (tl - tr) * (1.0f - fx) + (tr - br) * fy;
        return lower() ? bl + (br - bl) * fx + (tr - br) * fy : bl + (tr - tl) * fx + (tl - bl) * fy;
    }
    Point3F normal(float squareSize) const
    {
        // The slope of the triangle's plane gives the normal: the height drop along x, the drop
        // along y, and the spacing as z. Each difference is taken along an edge of the same
        // triangle height() uses. If br lies 2 above bl with a spacing of 2 and y is level, (-2,
        // 0, 2) normalises to about (-0.71, 0, 0.71), leaning away from the rise.
        Point3F n;
        if (!split45)
            n = lower() ? Point3F(bl - br, bl - tl, squareSize) : Point3F(tl - tr, br - tr, squareSize);
        else
            n = lower() ? Point3F(bl - br, br - tr, squareSize) : Point3F(tl - tr, bl - tl, squareSize);
        return terrainNormalised(n);
    }
};

bool TerrainBlock::sampleSquare(const Point2F& point, SquareSample& sample) const
{
    std::uint32_t xi = 0, yi = 0;
    float fx = 0.0f, fy = 0.0f;
    if (!locateSquare(point, xi, yi, fx, fy))
        return false;
    // Level 0 holds the single squares, whose flags carry the direction of the diagonal and
    // whether the square is a hole. The sample is filled in even for a hole, and the callers
    // decide what that means for them.
    const TerrainSquare* square = getFile()->findSquare(0, xi, yi);
    sample = SquareSample{heightAt(xi, yi),
                          heightAt(std::int64_t(xi) + 1, yi),
                          heightAt(xi, std::int64_t(yi) + 1),
                          heightAt(std::int64_t(xi) + 1, std::int64_t(yi) + 1),
                          fx,
                          fy,
                          (square->flags & TerrainSquare::Split45) != 0,
                          (square->flags & TerrainSquare::Empty) != 0};
    return true;
}

bool TerrainBlock::sampleHeight(const Point2F& point, float& height) const
{
    SquareSample sample{};
    if (!sampleSquare(point, sample))
        return false;
    // A hole counts as no ground: the result is false and the output keeps its old value.
    // getNormal differs in that it refuses holes only when skipEmpty is set.
    if (sample.empty)
        return false;
    height = sample.height();
    return true;
}

bool TerrainBlock::getNormal(const Point2F& point, Point3F& normal, bool skipEmpty) const
{
    SquareSample sample{};
    if (!sampleSquare(point, sample))
        return false;
    if (skipEmpty && sample.empty)
        return false;
    normal = sample.normal(mSquareSize);
    return true;
}

bool TerrainBlock::getNormalAndHeight(const Point2F& point, Point3F& normal, float& height) const
{
    SquareSample sample{};
    if (!sampleSquare(point, sample))
        return false;
    if (sample.empty)
        return false;
    normal = sample.normal(mSquareSize);
    height = sample.height();
    return true;
}

bool TerrainBlock::getNormalHeightMaterial(const Point2F& point, Point3F& normal, float& height,
                                           InternedString& material) const
{
    if (!getNormalAndHeight(point, normal, height))
        return false;
    const TerrainFile* file = getFile();
    // The material belongs to the nearest sample, not to the corner of the square as the height
    // does, hence the half added before flooring. With a spacing of 2, x = 7.2 is 3.6 and takes
    // sample 4. Near the far edge the nearest sample can lie one past the last, which the wrapping
    // turns into sample 0.
    const auto nx = std::int64_t(std::floor(point.x / mSquareSize + 0.5f));
    const auto ny = std::int64_t(std::floor(point.y / mSquareSize + 0.5f));
    material = file->getMaterialName(file->wrapCoordinate(nx), file->wrapCoordinate(ny));
    return true;
}

bool TerrainBlock::getSmoothNormal(const Point2F& point, Point3F& normal) const
{
    std::uint32_t xi = 0, yi = 0;
    float fx = 0.0f, fy = 0.0f;
    if (!locateSquare(point, xi, yi, fx, fy))
        return false;
    // Uses the samples on either side of the square's first corner, two squares apart, which is
    // why z is twice the spacing. The place inside the square is ignored, so the normal is the
    // same over the whole square, and holes are not treated specially.
    const std::int64_t x = xi, y = yi;
    normal = terrainNormalised(Point3F(heightAt(x - 1, y) - heightAt(x + 1, y),
                                       heightAt(x, y - 1) - heightAt(x, y + 1), 2.0f * mSquareSize));
    return true;
}

float TerrainBlock::getHeight(const Point2I& sample) const
{
    return getFile() ? heightAt(sample.x, sample.y) : 0.0f;
}

void TerrainBlock::setHeight(const Point2I& sample, float metres)
{
    TerrainFile* file = getFile();
    if (!file)
        return;
    // Changes the one sample and nothing that depends on it here. After a batch of edits
    // updateGrid has to be called over the touched range to bring bounds, physics and listeners up
    // to date.
    file->setHeight(file->wrapCoordinate(sample.x), file->wrapCoordinate(sample.y),
                    TerrainFile::metresToHeight(metres));
}

void TerrainBlock::getMinMaxHeight(float& minHeight, float& maxHeight) const
{
    const TerrainFile* file = getFile();
    if (!file || file->mGridMap.empty())
    {
        minHeight = maxHeight = 0.0f;
        return;
    }
    const TerrainSquare* top = file->findSquare(file->getGridLevels(), 0, 0);
    minHeight = TerrainFile::heightToMetres(top->minHeight);
    maxHeight = TerrainFile::heightToMetres(top->maxHeight);
}

// ---- Edits --------------------------------------------------------------------

void TerrainBlock::updateGrid(const Point2I& min, const Point2I& max, bool updateClient)
{
    TerrainFile* file = getFile();
    if (!file)
        return;
    if (isServerObject())
    {
        // The order matters: the bounds are read from the grid refreshed here, and the server's
        // physics shape must be new before the client object rebuilds, because the client borrows
        // it.
        file->updateGrid(min, max);
        _updateBounds();
        if (mPhysicsRep)
            _updatePhysics();
        smUpdateSignal.notify(HeightmapUpdate, this, min, max);
        // A client object exists here only when server and client share the process. It is called
        // with updateClient off and takes the branch below, which leaves the file's grid alone and
        // refreshes only what the client derives from it.
        if (updateClient)
            if (auto* client = dynamic_cast<TerrainBlock*>(getClientObject()))
                client->updateGrid(min, max, false);
        return;
    }
    _updateBounds();
    mZoningDirty = true;
    smUpdateSignal.notify(HeightmapUpdate, this, min, max);
    if (mCell)
        mCell->refreshRegion(RectI(min.x, min.y, max.x - min.x, max.y - min.y), false);
    // Only an existing body is rebuilt, so an edit does not give physics to a terrain that had
    // none.
    if (mPhysicsRep)
        _updatePhysics();
}

void TerrainBlock::updateGridMaterials(const Point2I& min, const Point2I& max)
{
    // The final argument is what sets this apart from a height edit, which passes false. Bounds
    // and physics are left alone. The layer texture is only marked as stale here.
    if (mCell)
        mCell->refreshRegion(RectI(min.x, min.y, max.x - min.x, max.y - min.y), true);
    mLayerTexDirty = true;
    smUpdateSignal.notify(LayersUpdate, this, min, max);
}

// ---- Materials -------------------------------------------------------------

std::uint32_t TerrainBlock::getMaterialCount() const
{
    return getFile() ? getFile()->mMaterials.size() : 0;
}

TerrainMaterial* TerrainBlock::getMaterial(std::uint32_t index) const
{
    // An index out of range, or a block without a file, gives null, since the count is 0 without
    // one. getMaterialName passes that null on.
    return index < getMaterialCount() ? getFile()->mMaterials[index] : nullptr;
}

const char* TerrainBlock::getMaterialName(std::uint32_t index) const
{
    const TerrainMaterial* material = getMaterial(index);
    return material ? material->getInternalName().c_str() : nullptr;
}

void TerrainBlock::addMaterial(const String& name)
{
    if (!getFile())
        return;
    getFile()->mMaterials.push_back(TerrainMaterial::lookupOrCreate(name.c_str()));
    _materialsChanged();
}

void TerrainBlock::updateMaterial(std::uint32_t index, const String& name)
{
    if (index >= getMaterialCount())
        return;
    getFile()->mMaterials[index] = TerrainMaterial::lookupOrCreate(name.c_str());
    _materialsChanged();
}

void TerrainBlock::removeMaterial(std::uint32_t index)
{
    TerrainFile* file = getFile();
    // The last material cannot be removed, so there is always one left for the layers to point at.
    if (!file || file->mMaterials.size() <= 1 || index >= file->mMaterials.size())
        return;
    file->mMaterials.erase(index);
    // Holes stay holes.
    for (std::uint8_t& layer : file->mLayerMap)
        if (layer >= index && layer != 0 && layer != TerrainFile::HoleLayer)
            --layer;
    _materialsChanged();
}

void TerrainBlock::_materialsChanged()
{
    // Needs a loaded file, which the three callers have made sure of. The file's list is rebuilt
    // at once, while details and layer texture are only flagged, so several changes in a row do
    // not rebuild them each time.
    getFile()->_initMaterialList();
    mDetailsDirty = true;
    mLayerTexDirty = true;
}

// ---- Light map ----------------------------------------------------------------

void TerrainBlock::clearLightMap()
{
    if (!mLightMap)
        mLightMap = std::make_unique<GBitmap>(mLightMapSize, mLightMapSize, false, GFXFormatR8G8B8);
    // Every byte at 255 is full white, meaning fully lit. The size is taken from the bitmap
    // itself, as one given through setLightMap need not match mLightMapSize.
    std::memset(mLightMap->getAddress(0, 0), 255,
                std::size_t(mLightMap->getWidth()) * mLightMap->getHeight() * mLightMap->getBytesPerPixel());
    // getLightMapTex makes a texture only when there is none, so without dropping the old one the
    // new pixels would not be shown.
    dropLightMapTexture();
}

void TerrainBlock::setLightMap(GBitmap* bitmap)
{
    // The block takes ownership and frees the previous bitmap, so the caller must not delete what
    // it passed in.
    mLightMap.reset(bitmap);
    dropLightMapTexture();
}

const GFXTexHandle& TerrainBlock::getLightMapTex()
{
    // The texture is made on first use and kept until the light map changes. It is given a copy of
    // the bitmap, so mLightMap stays with the block for later changes. Without a light map or a
    // device the handle comes back empty.
    if (!mLightMapTex.getPointer() && mLightMap && GFXDevice::get())
        (void)mLightMapTex.setFromBitmap(new GBitmap(*mLightMap), &GFXDefaultStaticDiffuseProfile, true,
                                         String("TerrainBlock::mLightMapTex"));
    return mLightMapTex;
}

// ---- Script interface -----------------------------------------------------------

namespace
{
/// The terrain under a world point: the nearest one a ray straight down
/// (holes solid) meets, on the server.
TerrainBlock* findTerrainUnderWorldPoint(const Point3F& position)
{
    TerrainBlock* found = nullptr;
    float nearest = 0.0f;
    for (SceneObject* object : gServerContainer.getTerrainObjects())
    {
        auto* terrain = dynamic_cast<TerrainBlock*>(object);
        if (!terrain || !(terrain->getTypeMask() & TerrainObjectType) || !terrain->isCollisionEnabled())
            continue;
        // Both ends are copied afresh for each terrain, because mulP changes the point in place
        // and every block has its own object space. The ray is 10000 long, so ground further below
        // the point is not found.
        Point3F start = position;
        Point3F end = position - Point3F(0.0f, 0.0f, 10000.0f);
        terrain->getWorldTransform().mulP(start);
        terrain->getWorldTransform().mulP(end);
        RayHitInfo info;
        // The rays have the same start and length in world space, so their t values can be
        // compared across terrains, and the smallest belongs to the highest ground below the
        // point.
        if (terrain->castRayI(start, end, &info, true) && (!found || info.t < nearest))
        {
            found = terrain;
            nearest = info.t;
        }
    }
    return found;
}

/// The point of a script call: one text of numbers when only the first
/// argument is given, else one number per argument; words and NaN give 0.
Point3F terrainScriptPoint(std::int32_t argc, ScriptValueRef* argv, std::int32_t components)
{
    float values[3] = {0.0f, 0.0f, 0.0f};
    const char* first = argc > 1 ? argv[1].getText() : "";
    // A single text is read number by number and stops at the first part that is no number,
    // leaving the rest at 0: "10 20" read for three components gives (10, 20, 0).
    if (argc == 2 && first && *first)
    {
        const char* cursor = first;
        for (std::int32_t i = 0; i < components; ++i)
        {
            char* end = nullptr;
            const float value = std::strtof(cursor, &end);
            if (end == cursor)
                break;
            values[i] = value;
            cursor = end;
        }
    }
    else if (argc == components + 1)
    {
        bool allGiven = true;
        // Separate arguments are taken all or none, so one empty argument gives the origin instead
        // of a half-filled point. An argument count that fits neither form does the same.
        for (std::int32_t i = 0; i < components; ++i)
            allGiven = allGiven && argv[i + 1].getText() && *argv[i + 1].getText();
        if (allGiven)
            for (std::int32_t i = 0; i < components; ++i)
                values[i] = std::strtof(argv[i + 1].getText(), nullptr);
    }
    for (float& value : values)
        if (!std::isfinite(value))
            value = 0.0f;
    return Point3F(values[0], values[1], values[2]);
}

float terrainHeightBelow(const Point3F& position)
{
    TerrainBlock* terrain = findTerrainUnderWorldPoint(position);
    if (!terrain || terrain->isClientObject())
        return 0.0f;
    const Point3F origin = terrain->getPosition();
    float height = 0.0f;
    // A hole gives 0 here even though the ray above found the terrain through it. The result is
    // then the same as for no terrain at all, so a caller cannot tell either from real ground at
    // height 0.
    if (!terrain->sampleHeight(Point2F(position.x - origin.x, position.y - origin.y), height))
        return 0.0f;
    return height;
}
} // namespace

ConsoleFunction(getTerrainUnderWorldPoint, std::int32_t, 2, 4,
                "(Point3F x/y/z) Gets the terrain block that is located under the given world point.\n"
                "@param x/y/z The world coordinates (floating point values) you wish to query at. These can "
                "be formatted as either a string (\"x y z\") or separately as (x, y, z)\n"
                "@return Returns the ID of the requested terrain block (0 if not found).\n\n@ingroup Terrain")
{
    TerrainBlock* terrain = findTerrainUnderWorldPoint(terrainScriptPoint(argc, argv, 3));
    return terrain ? std::int32_t(terrain->getId()) : 0;
}

ConsoleFunction(getTerrainHeight, float, 2, 3,
                "(Point2 pos) - gets the terrain height at the specified position.\n"
                "@param pos The world space point, minus the z (height) value\n Can be formatted as either "
                "(\"x y\") or (x,y)\n@return Returns the terrain height at the given point as an F32 value.\n"
                "@ingroup Terrain")
{
    const Point3F point = terrainScriptPoint(argc, argv, 2);
    // The caller gives no height, so the search starts at 5000 and with its length of 10000
    // reaches down to -5000. Ground outside that range is not found and gives 0.
    return terrainHeightBelow(Point3F(point.x, point.y, 5000.0f));
}

ConsoleFunction(getTerrainHeightBelowPosition, float, 2, 4,
                "(Point3F pos) - gets the terrain height at the specified position.\n"
                "@param pos The world space point. Can be formatted as either (\"x y z\") or (x,y,z)\n"
                "@note This function is useful if you simply want to grab the terrain height underneath an "
                "object.\n@return Returns the terrain height at the given point as an F32 value.\n"
                "@ingroup Terrain")
{
    return terrainHeightBelow(terrainScriptPoint(argc, argv, 3));
}

namespace
{
const ConsoleExportHeader<bool(const char*)> kTerrainBlockSave{"bool", "( String fileName )", ""};
} // namespace

ConsoleMethod(TerrainBlock, save, bool, 3, 3,
              "@brief Saves the terrain block's terrain file to the specified file name.\n\n"
              "@param fileName Name and path of file to save terrain data to.\n\n"
              "@return True if file save was successful, false otherwise",
              Exported, &kTerrainBlockSave)
{
    // The script's own argument comes third, after the method name and the object. The extension,
    // the length limit and a missing file are dealt with in the method it calls.
    return static_cast<TerrainBlock*>(object)->save(argv[2].getText());
}

ENGINE_EXPORT_CREATE(TerrainBlock);
ENGINE_EXPORT_STATIC_GET_TYPE(TerrainBlock);
