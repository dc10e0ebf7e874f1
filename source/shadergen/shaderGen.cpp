/*
 * Turns a material's feature set and a vertex layout into a compiled shader, kept under a key made
 * of both plus the caller's macros. On a miss, getShader has generateShader walk the features once
 * for the vertex file and once for the pixel file, then compiles the two from the "shadergen"
 * mount. Each walk collects statements in mOutput and members in the connector, and text is
 * printed only after the walk has ended. initShaderGen has to run first, once a device exists,
 * because it calls the adapter's init delegate and sets up the mount.
 */
#include "shadergen/shaderGen.h"

#include <cstdio>
#include <memory>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/memVolume.h"
#include "core/module.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/hashFunction.h"
#include "platform/platformPaths.h"
#include "platform/posixVolume.h"
#include "shadergen/conditionerFeature.h"
#include "shadergen/featureMgr.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderComp.h"
#include "shadergen/shaderDependency.h"
#include "shadergen/shaderFeature.h"

namespace
{
ShaderGen* gShaderGen = nullptr;

// Both path buffers in getShader have this size, and generateShader bounds its writes with the
// same constant, as it receives only bare pointers.
constexpr std::uint32_t kShaderPathSize = 256;

/// "ShaderGen::GenNewShaders": absent means true.
bool generatesNewShaders()
{
    const char* text = Con::getVariableText("ShaderGen::GenNewShaders");
    // An empty value counts as absent too.
    if (text == nullptr || *text == '\0')
        return true;
    return Con::getVariableBool("ShaderGen::GenNewShaders", true);
}

/// A cache path that is a full native path ("/x", "c:/x") rather than one
/// of a mounted root.
bool isNativeCachePath(const String& path)
{
    return Platform::isFullPath(path.c_str());
}

/// The native folder a cache path names; empty when it has none.
Quenor::Path nativeFolderOf(const String& path)
{
    // The result serves only the write test in initShaderGen; the mount itself is made from the
    // path as configured.
    if (isNativeCachePath(path))
        return Quenor::Path(path);
    Quenor::Path native;
    const Quenor::Path absolute = Quenor::FS::getMountSystem().makeAbsolute(Quenor::Path(path));
    if (Quenor::FS::getNativePath(absolute, native))
        return native;
    return Quenor::Path();
}

/// Before any shader compiles, the conditioner include is brought up to date.
void updateConditionersBeforeCompile()
{
    ConditionerFeature::updateConditionerFileIfOutOfDate();
}
} // namespace

ShaderGen::ShaderGen()
{
    GFXShader::getCompileSignal().subscribe(
        GFXShader::CompileSignal::DelegateSig(&updateConditionersBeforeCompile));
    // The delegate carries this object's address, so the destructor has to remove an equal one
    // before the object goes.
    GFXDevice::getDeviceEventSignal().subscribe(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&ShaderGen::handleDeviceEvent>(this), 0.5f);
}

ShaderGen::~ShaderGen()
{
    GFXShader::getCompileSignal().removeDelegate(
        GFXShader::CompileSignal::DelegateSig(&updateConditionersBeforeCompile));
    GFXDevice::getDeviceEventSignal().removeDelegate(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&ShaderGen::handleDeviceEvent>(this));
    deleteComponents();
    LangElement::deleteAllElements();
    mShaders.clear();
    if (!mMountedFS.isNull())
        Quenor::FS::getMountSystem().unmountFileSystem(mMountedFS);
    // With memory storage both members refer to the same file system, so both references are
    // dropped.
    mMountedFS = nullptr;
    mMemFS = nullptr;
    mFeatureInitSignal.removeAll();
    delete mComponentFactory;
    delete mPrinter;
}

bool ShaderGen::handleDeviceEvent(GFXDevice::GFXDeviceEventType event)
{
    if (event == GFXDevice::deInit)
        initShaderGen();
    else if (event == GFXDevice::deDestroy)
        flushGeneratedShaders();
    return true;
}

void ShaderGen::flushGeneratedShaders()
{
    // Drops the keys along with the shaders, so the next request for a key generates and compiles
    // again. The mount and mInitialized stay as they are.
    mShaders.clear();
}

void ShaderGen::setPrinter(ShaderGenPrinter* printer)
{
    // The generator owns the printer. Setting the one already installed must not delete it, or
    // mPrinter would be left dangling.
    if (printer != mPrinter)
        delete mPrinter;
    mPrinter = printer;
}

void ShaderGen::setComponentFactory(ShaderGenComponentFactory* factory)
{
    // Owned in the same way as the printer, with the same guard against deleting the factory being
    // installed.
    if (factory != mComponentFactory)
        delete mComponentFactory;
    mComponentFactory = factory;
}

void ShaderGen::registerInitDelegate(GFXAdapterType type, const InitDelegate& delegate)
{
    if (type >= 0 && type < GFXAdapterType_Count)
        mInitDelegates[type] = delegate;
}

void ShaderGen::initShaderGen()
{
    GFXDevice* device = GFXDevice::get();
    // Runs to completion once. The returns up to here and for an adapter without a delegate leave
    // mInitialized unset, so a later device event can try again.
    if (mInitialized || !device)
        return;
    const GFXAdapterType type = device->adapterType();
    if (type < 0 || type >= GFXAdapterType_Count || !mInitDelegates[type])
        return;
    // The delegate comes before the signal, so subscribers to the signal find its work already
    // done.
    mInitDelegates[type](this);
    mFeatureInitSignal.notify(type);
    mInitialized = true;

    const char* pref = Con::getVariableText("$shaderGen::cachePath");
    String path(pref ? pref : "");
    Con::printLine("ShaderGen::initShaderGen() - the path from preferences is: %s", path.c_str());
    // A path of a volume with no native folder cannot be tested: it counts
    // as unwritable.
    const Quenor::Path native =
        path.isEmpty() || path.equal("shadergen:") ? Quenor::Path() : nativeFolderOf(path);
    // An empty path and "shadergen:" both ask for memory storage and skip the test. Any other path
    // has to name a writable native folder, or it is emptied here and so takes the memory branch
    // below.
    if (!path.isEmpty() && !path.equal("shadergen:") &&
        (native.getFullPath().isEmpty() || !Platform::verifyWriteAccess(native)))
    {
        Con::warnLine("ShaderGen: Write permission unavailable, switching to virtualized memory storage");
        path = String();
    }

    Quenor::FS::MountSystem& mounts = Quenor::FS::getMountSystem();
    // An earlier mount has to go before the same root name is mounted again.
    if (!mMountedFS.isNull())
        mounts.unmountFileSystem(mMountedFS);
    if (path.isEmpty() || path.equal("shadergen:"))
    {
        mMemFS = new Quenor::Mem::MemFileSystem(String("shadergen:/"));
        mMountedFS = mMemFS;
        mounts.mount(String("shadergen"), mMountedFS);
    }
    else if (isNativeCachePath(path))
    {
        mMemFS = nullptr;
        mMountedFS = Platform::createNativeFS(path + "/");
        mounts.mount(String("shadergen"), mMountedFS);
    }
    else
    {
        mMemFS = nullptr;
        // The path lies under another mounted root, so "shadergen" is redirected there and the
        // file system behind it is asked for afterwards, to have something to unmount later.
        mounts.mountRedirect(String("shadergen"), Quenor::Path(path + "/"));
        mMountedFS = mounts.getFileSystem(Quenor::Path("shadergen:/"));
    }
    // A native folder can still hold this include from an earlier run. It is removed here, and the
    // compile signal handler brings it up to date before a shader compiles.
    mounts.removePath(Quenor::Path("shadergen:/autogenConditioners.h"));
}

ShaderGen::CacheEntry& ShaderGen::cacheSlot(const std::string& key, String& name)
{
    // The hash only shortens the file name; the full key text decides identity. If two keys both
    // hash to 1f, the first one asked for gets "1f", and the second finds that slot taken by
    // another key and moves on to "1f_1".
    const std::uint32_t hash = hashBytes(key.data(), key.size());
    for (std::uint32_t attempt = 0;; ++attempt)
    {
        name = attempt == 0 ? String::format("%x", hash) : String::format("%x_%u", hash, attempt);
        CacheEntry& entry = mShaders[name.c_str()];
        // An empty key marks a slot that the lookup has just created, which the caller's key then
        // claims.
        if (entry.key.empty())
            entry.key = key;
        if (entry.key == key)
            return entry;
    }
}

GFXShader* ShaderGen::getShader(const MaterialFeatureData& data, GFXVertexLayout* layout,
                                const Vector<ShaderMacro>* macros, const Vector<String>& samplers)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !layout)
        return nullptr;

    std::string key = layout->getDescription().c_str();
    key += data.features.getDescription().c_str();
    if (macros && !macros->empty())
        key += ShaderMacro::stringize(*macros).c_str();

    String cacheName;
    // This reference into mShaders is written to at the very end, so flushGeneratedShaders must
    // not run in between. A failed attempt leaves the slot without a shader, and the next request
    // tries again.
    CacheEntry& entry = cacheSlot(key, cacheName);
    if (!entry.shader.isNull())
        return entry.shader.getPointer();

    // A copy, because the feature walks append their own macros and the caller's list has to stay
    // unchanged.
    Vector<ShaderMacro> shaderMacros;
    shaderMacros.push_back(ShaderMacro{String("QUENOR_SHADERGEN"), String()});
    if (macros)
        for (const ShaderMacro& macro : *macros)
            shaderMacros.push_back(macro);

    char vertexFile[kShaderPathSize];
    char pixelFile[kShaderPathSize];
    float pixVersion = 0.0f;
    if (!generateShader(data, vertexFile, pixelFile, &pixVersion, layout, cacheName.c_str(), shaderMacros))
        return nullptr;
    // With generation switched off, generateShader succeeds without writing anything, so both
    // files must already be on the mount.
    if (!generatesNewShaders() &&
        (!Quenor::FS::isFile(Quenor::Path(vertexFile)) || !Quenor::FS::isFile(Quenor::Path(pixelFile))))
    {
        Con::errorLine("ShaderGen::getShader() - no cached shader files \"%s\" and \"%s\".", vertexFile,
                       pixelFile);
        return nullptr;
    }

    StrongRef<GFXShader> shader = device->createShader();
    if (shader.isNull())
        return nullptr;
    // Features fill this format through a pointer while they emit code, so it can be read only
    // after generateShader.
    shader->setInstancingFormat(mInstancingFormat);
    // init brings the conditioner include up to date first (the compile
    // signal this generator listens to).
    if (!shader->init(Quenor::Path(vertexFile), Quenor::Path(pixelFile), pixVersion, shaderMacros, samplers))
    {
        Con::errorLine("ShaderGen::getShader() - failed to compile the shader for the features:\n%s",
                       data.features.getDescription().c_str());
        return nullptr;
    }
    shader->watchSourceFiles();
    // Stored only once compiled, so a slot never hands out a shader whose init failed.
    entry.shader = shader;
    return shader.getPointer();
}

void ShaderGen::deleteComponents()
{
    for (ShaderComponent* component : mComponents)
        delete component;
    mComponents.clear();
}

bool ShaderGen::generateShader(const MaterialFeatureData& data, char* vertexFile, char* pixelFile,
                               float* pixVersion, GFXVertexLayout* layout, const char* cacheName,
                               Vector<ShaderMacro>& macros)
{
    mFeatureData = data;
    mVertexLayout = layout;

    // The old components still list variables that the previous generation deleted at its end, so
    // they are rebuilt and never reused.
    deleteComponents();
    LangElement::deleteAllElements();
    Var::resetTextureUnits();
    if (!mComponentFactory || !mPrinter)
    {
        Con::errorLine("ShaderGen::generateShader() - no shader back end is installed.");
        return false;
    }
    // The order is fixed, as later code addresses these by index: 0 vertex input, 1
    // vertex-to-pixel connector, 2 vertex parameters, 3 pixel parameters. Entry 1 is cast to
    // ShaderConnector, so the factory has to return one.
    mComponents.push_back(mComponentFactory->createVertexInputConnector(*layout));
    mComponents.push_back(mComponentFactory->createVertexPixelConnector());
    mComponents.push_back(mComponentFactory->createVertexParamsDef());
    mComponents.push_back(mComponentFactory->createPixelParamsDef());

    // With the name "1f" and the ending "hlsl" the files are "shadergen:/1f_V.hlsl" and
    // "shadergen:/1f_P.hlsl".
    std::snprintf(vertexFile, kShaderPathSize, "shadergen:/%s_V.%s", cacheName, mFileEnding.c_str());
    std::snprintf(pixelFile, kShaderPathSize, "shadergen:/%s_P.%s", cacheName, mFileEnding.c_str());
    *pixVersion = GFXDevice::get() ? GFXDevice::get()->getPixelShaderVersion() : 0.0f;

    auto* connector = static_cast<ShaderConnector*>(mComponents[1]);
    if (!generatesNewShaders())
    {
        // Collects only macros, the vertex ones before the pixel ones, which is the order the
        // writing branch produces as well.
        walkFeatures(macros, true, true);
        connector->sortElements();
        walkFeatures(macros, false, true);
        connector->sortElements();
        return true;
    }

    // A broken statement does not stop the writing. Both files are still walked, so errors from
    // either are logged, and the flag fails the generation at the end.
    mGenerationBroken = false;
    mInstancingFormat.clear();
    if (!writeFile(vertexFile, true, macros))
        return false;
    // The pixel walk builds the connector anew from an empty list and a restarted register
    // counter. Registers agree between the two files only if features add the same elements in the
    // same order in both walks. The vertex input connector is not reset and lists deleted
    // variables from here on, so pixel code must not touch it.
    connector->reset();
    LangElement::deleteAllElements();
    const bool written = writeFile(pixelFile, false, macros);
    LangElement::deleteAllElements();
    return written && !mGenerationBroken;
}

bool ShaderGen::writeFile(const char* path, bool vertex, Vector<ShaderMacro>& macros)
{
    // Whole or not at all: another game compiling the same shader must
    // never read half of it.
    SafeFileWrite file{String(path)};
    if (!file.open())
    {
        Con::errorLine("ShaderGen::generateShader() - failed to open shader stream \"%s\".", path);
        return false;
    }
    FileStream* stream = &file.stream();
    // The element list owns this like any other element; deleteAllElements frees it.
    mOutput = new MultiLine;
    // All features run before the first line is printed, because any of them may add connector
    // members or constants that the structures and the main header have to declare.
    walkFeatures(macros, vertex, false);
    static_cast<ShaderConnector*>(mComponents[1])->sortElements();

    mPrinter->printHeader(*stream);
    printDependencies(*stream);
    printFeatures(*stream);
    if (vertex)
    {
        mComponents[0]->printStruct(*stream, true);
        mComponents[1]->printStruct(*stream, true);
        mPrinter->printMainComment(*stream);
        mComponents[2]->printStruct(*stream, true);
        mComponents[0]->printInMain(*stream, true);
        mOutput->print(*stream);
        mPrinter->printVertexShaderCloser(*stream);
    }
    else
    {
        mComponents[1]->printStruct(*stream, false);
        mPrinter->printPixelShaderOutputStruct(*stream, mFeatureData);
        mPrinter->printMainComment(*stream);
        mComponents[3]->printStruct(*stream, false);
        mComponents[1]->printInMain(*stream, false);
        mOutput->print(*stream);
        mPrinter->printPixelShaderCloser(*stream);
    }
    if (!file.commit())
    {
        Con::errorLine("ShaderGen::generateShader() - failed to write shader file \"%s\".", path);
        return false;
    }
    return true;
}

void ShaderGen::walkFeatures(Vector<ShaderMacro>& macros, bool vertex, bool macrosOnly)
{
    ShaderGenFeatureMgr* manager = ShaderGenFeatureMgr::get();
    if (!manager)
        return;
    const MaterialFeatureSet& features = mFeatureData.features;
    for (std::uint32_t i = 0; i < features.getCount(); ++i)
    {
        std::int32_t index = -1;
        const MaterialFeatureType* kind = features.getAt(i, &index);
        // A kind with no registered feature is passed over without a message.
        ShaderFeature* feature = manager->getByType(*kind);
        if (!feature)
            continue;
        // Stays -1 for a feature without an index, which also decides how its comment line is
        // written below.
        feature->setProcessIndex(index);
        if (vertex)
            feature->addVertexMacros(macros, mFeatureData);
        else
            feature->addPixelMacros(macros, mFeatureData);
        if (macrosOnly)
        {
            feature->reset();
            continue;
        }

        feature->setInstancingFormat(&mInstancingFormat);
        // The count covers the whole process and only grows, so a difference after the call
        // belongs to this feature.
        const std::uint32_t brokenBefore = GenOp::getBrokenCount();
        if (vertex)
            feature->emitVertexCode(mComponents, mFeatureData);
        else
            feature->emitPixelCode(mComponents, mFeatureData);
        const String name = feature->displayName();
        if (GenOp::getBrokenCount() != brokenBefore)
        {
            Con::errorLine(
                "ShaderGen::generateShader() - the feature \"%s\" needs a value this shader does not have.",
                name.c_str());
            mGenerationBroken = true;
        }
        // Literal text, not a pattern: a display name may hold an "@".
        mOutput->appendStatement(new EchoOp(
            index < 0 ? String::format("   // %s\r\n", name.c_str()).c_str()
                      : String::format("   // %s %d\r\n", name.c_str(), static_cast<int>(index)).c_str()));
        if (LangElement* output = feature->getOutput())
            mOutput->appendStatement(output);
        // Clears the output statement, so it has to follow getOutput. One object serves several
        // entries of the set: detail layers 0 and 2 pass through the same feature, and the second
        // must not see the first one's output or index.
        feature->reset();
        mOutput->appendStatement(new EchoOp("   \r\n"));
    }
}

void ShaderGen::printDependencies(Stream& stream)
{
    ShaderGenFeatureMgr* manager = ShaderGenFeatureMgr::get();
    if (!manager)
        return;
    Vector<ShaderDependency*> dependencies;
    // Goes through the registered features, not the material's set, so the order of the include
    // lines follows registration.
    for (std::uint32_t i = 0; i < manager->getCount(); ++i)
    {
        const ShaderGenFeatureMgr::Entry& entry = manager->getAt(i);
        if (mFeatureData.features.hasFeature(*entry.type))
            for (ShaderDependency* dependency : entry.feature->dependencies())
                dependencies.push_back(dependency);
    }
    // Of equal dependencies the last one stays.
    for (std::uint32_t i = 0; i < dependencies.size();)
    {
        // Of A, B, A the first A has an equal at position 2 and is erased, leaving B, A. The index
        // stays put after an erase because the next entry has moved into its place.
        bool repeated = false;
        for (std::uint32_t j = 0; j < dependencies.size() && !repeated; ++j)
            repeated = j != i && *dependencies[i] == *dependencies[j];
        if (repeated)
            dependencies.erase(i);
        else
            ++i;
    }
    if (dependencies.empty())
        return;
    mPrinter->printLine(stream, String("// Dependencies:"));
    for (ShaderDependency* dependency : dependencies)
        dependency->print(stream);
    mPrinter->printLine(stream, String());
}

void ShaderGen::printFeatures(Stream& stream)
{
    mPrinter->printLine(stream, String("// Features:"));
    ShaderGenFeatureMgr* manager = ShaderGenFeatureMgr::get();
    const MaterialFeatureSet& features = mFeatureData.features;
    // Without a manager the loop is skipped and just the heading and the blank line are printed.
    for (std::uint32_t i = 0; manager && i < features.getCount(); ++i)
    {
        std::int32_t index = -1;
        const MaterialFeatureType* kind = features.getAt(i, &index);
        ShaderFeature* feature = manager->getByType(*kind);
        if (!feature)
            continue;
        const String name = feature->displayName();
        mPrinter->printLine(stream, index < 0
                                        ? String::format("// %s", name.c_str())
                                        : String::format("// %s %d", name.c_str(), static_cast<int>(index)));
    }
    mPrinter->printLine(stream, String());
}

ShaderGen* ShaderGen::get()
{
    // Null before create and after destroy.
    return gShaderGen;
}

void ShaderGen::create()
{
    if (!gShaderGen)
        gShaderGen = new ShaderGen;
}

void ShaderGen::destroy()
{
    // The destructor runs while the global still points to the object. Clearing it afterwards
    // makes a second destroy harmless and lets create build a new generator.
    delete gShaderGen;
    gShaderGen = nullptr;
}

namespace _ShaderGen
{
struct _ModuleInst final : Module
{
    // The generator has to exist before graphics start, or it would miss the device's init event
    // that triggers initShaderGen.
    Dependency mBeforeGFX{this, ModeInitialize, Dependency::DependencyBefore, "GFX"};
    // It goes down after graphics, so it is still subscribed when the device's destroy event tells
    // it to drop its shaders.
    Dependency mAfterGFX{this, ModeShutdown, Dependency::DependencyAfter, "GFX"};
    const char* getName() const override { return "ShaderGen"; }
    void initialize() override { ShaderGen::create(); }
    void shutdown() override { ShaderGen::destroy(); }
} gInstance;
} // namespace _ShaderGen
