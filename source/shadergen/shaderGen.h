// The shader generator: turns a pair of feature sets and a vertex layout
// into a vertex and a pixel shader file in the "shadergen:" volume,
// compiles them into a GFXShader and keeps it for the rest of the run. It
// is language-neutral: a back end installs the printer of the fixed text,
// the component factory, the file ending and one feature per kind when the
// device of its kind initialises.
//
// Contract: main thread only; not re-entrant (features and the element list
// are shared). getShader answers null when a file cannot be written, a
// feature built a broken statement, or the compile fails; nothing throws.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/util/delegate.h"
#include "core/util/path.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "core/volume.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"

class MultiLine;
class ShaderComponent;
class ShaderGenComponentFactory;
class ShaderGenPrinter;
class Stream;

/// The fixed text of generated files; supplied by the back end.
class ShaderGenPrinter
{
public:
    virtual ~ShaderGenPrinter() = default;
    virtual void printHeader(Stream& stream) = 0;
    virtual void printMainComment(Stream& stream) = 0;
    virtual void printVertexShaderCloser(Stream& stream) = 0;
    virtual void printPixelShaderOutputStruct(Stream& stream, const MaterialFeatureData& data) = 0;
    virtual void printPixelShaderCloser(Stream& stream) = 0;
    /// The text and a line end.
    virtual void printLine(Stream& stream, const String& text) = 0;
};

class ShaderGen
{
public:
    using InitDelegate = Delegate<void(ShaderGen*)>;
    using FeatureInitSignal = Signal<void(GFXAdapterType)>;

    /// Subscribes to the device events (order 0.5) and to the shaders'
    /// compile signal, which writes the conditioner include when it is out
    /// of date.
    ShaderGen();
    ShaderGen(const ShaderGen&) = delete;
    ShaderGen& operator=(const ShaderGen&) = delete;
    /// Unsubscribes, frees the generation, the cache, the memory volume (and
    /// the "shadergen" mount it made), the printer and the factory.
    virtual ~ShaderGen();

    /// Releases every cached shader.
    virtual void flushGeneratedShaders();

    /// Each deletes the previous object unless it is the same.
    void setPrinter(ShaderGenPrinter* printer);
    void setComponentFactory(ShaderGenComponentFactory* factory);
    void setFileEnding(const String& ending) { mFileEnding = ending; }
    void registerInitDelegate(GFXAdapterType type, const InitDelegate& delegate);
    FeatureInitSignal& getFeatureInitSignal() { return mFeatureInitSignal; }

    /// Runs the back end's set-up for the device's kind, mounts the cache
    /// volume; nothing when initialised or no set-up is known for the kind.
    void initShaderGen();
    bool isInitialized() const { return mInitialized; }

    /// The cached or newly generated and compiled shader; null on failure.
    /// macros may be null.
    GFXShader* getShader(const MaterialFeatureData& data, GFXVertexLayout* layout,
                         const Vector<ShaderMacro>* macros, const Vector<String>& samplers);

    /// Writes both files for one key; false when a file could not be opened
    /// or written, or a feature built a broken statement (each logged).
    bool generateShader(const MaterialFeatureData& data, char* vertexFile, char* pixelFile, float* pixVersion,
                        GFXVertexLayout* layout, const char* cacheName, Vector<ShaderMacro>& macros);

    const Vector<ShaderComponent*>& getComponents() const { return mComponents; }
    GFXVertexLayout& getInstancingFormat() { return mInstancingFormat; }

    /// The process's generator (module "ShaderGen"); null outside its life.
    static ShaderGen* get();
    static void create();
    static void destroy();

private:
    struct CacheEntry
    {
        std::string key;
        StrongRef<GFXShader> shader;
    };

    bool handleDeviceEvent(GFXDevice::GFXDeviceEventType event);
    void walkFeatures(Vector<ShaderMacro>& macros, bool vertex, bool macrosOnly);
    void printDependencies(Stream& stream);
    void printFeatures(Stream& stream);
    bool writeFile(const char* path, bool vertex, Vector<ShaderMacro>& macros);
    void deleteComponents();
    /// The cache slot of the key: a key whose hash another key took gets a
    /// name of its own (the hash, "_" and a number).
    CacheEntry& cacheSlot(const std::string& key, String& name);

    MaterialFeatureData mFeatureData;
    GFXVertexLayout* mVertexLayout = nullptr;
    Vector<ShaderComponent*> mComponents;
    ShaderGenPrinter* mPrinter = nullptr;
    ShaderGenComponentFactory* mComponentFactory = nullptr;
    String mFileEnding;
    MultiLine* mOutput = nullptr;
    GFXVertexLayout mInstancingFormat;
    InitDelegate mInitDelegates[GFXAdapterType_Count];
    FeatureInitSignal mFeatureInitSignal;
    bool mInitialized = false;
    /// Set when a feature broke a statement during the current generation.
    bool mGenerationBroken = false;
    Quenor::FS::FileSystemRef mMemFS;
    Quenor::FS::FileSystemRef mMountedFS;
    std::unordered_map<std::string, CacheEntry> mShaders;
};
