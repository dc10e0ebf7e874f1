// Shaders as the device binds them, their constant buffers, and the
// process-wide list of preprocessor macros every shader compilation receives
// ahead of the shader's own. A device's shader compiles from two files, a
// pixel-shader version, macros and sampler names; the shader generator also
// gives it the per-instance vertex elements its features added.
//
// Contract: main thread only. Changing the global list affects only later
// compilations.
#pragma once

#include "core/util/path.h"
#include "core/volume.h"
#include <cstdint>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"
#include "gfx/gfxResource.h"
#include "gfx/gfxVertexLayout.h"

/// One macro: NAME=value, or just NAME when the value is empty.
struct ShaderMacro
{
    String name;
    String value;

    /// "NAME=value;" or "NAME;" per macro, in list order.
    static String stringize(const Vector<ShaderMacro>& macros);
};

class GFXShader;
struct ColorF;
struct MatrixF;
struct Plane3F;
struct Point2F;
struct Point3F;
struct Point4F;

/// The types a shader constant has; samplers have codes of the device's
/// above Int4.
enum GFXShaderConstType : std::uint32_t
{
    GFXSCT_Float = 0,
    GFXSCT_Float2 = 1,
    GFXSCT_Float3 = 2,
    GFXSCT_Float4 = 3,
    GFXSCT_Float2x2 = 4,
    GFXSCT_Float3x3 = 5,
    GFXSCT_Float4x4 = 6,
    GFXSCT_Int = 7,
    GFXSCT_Int2 = 8,
    GFXSCT_Int3 = 9,
    GFXSCT_Int4 = 10,
    /// Texture samplers: 2D, 1D and 3D, then cube.
    GFXSCT_Sampler = 11,
    GFXSCT_SamplerCube = 12,
};

/// One constant a compiled shader declares.
struct GFXShaderConstDesc
{
    String name;
    std::uint32_t constType = GFXSCT_Float;
    std::uint32_t arraySize = 1;
};

/// A named constant of a shader, looked up by "$" and the uniform's name.
/// It stays usable across rebuilds; it is not valid while the shader lacks
/// the constant.
class GFXShaderConstHandle
{
public:
    virtual ~GFXShaderConstHandle() = default;
    virtual const String& getName() const = 0;
    virtual std::uint32_t getType() const = 0;
    virtual std::uint32_t getArraySize() const = 0;
    virtual bool isValid() const = 0;
    /// The sampler register of a sampler; -1 for any other constant.
    virtual std::int32_t getSamplerRegister() const = 0;
};

/// The constants of one shader, activated before each draw. Setters ignore
/// a null or invalid handle. Vectors, colours and planes set four floats
/// or fewer; arrays give element count, element size (16 bytes for vector
/// elements) and the data; matrices name their constant type (Float4x4 or
/// Float3x3).
class GFXShaderConstBuffer : public StrongRefBase
{
public:
    virtual GFXShader* getShader() = 0;
    virtual void set(GFXShaderConstHandle* handle, float value) = 0;
    virtual void set(GFXShaderConstHandle* handle, const Point2F& value) = 0;
    virtual void set(GFXShaderConstHandle* handle, const Point3F& value) = 0;
    virtual void set(GFXShaderConstHandle* handle, const Point4F& value) = 0;
    virtual void set(GFXShaderConstHandle* handle, const Plane3F& value) = 0;
    virtual void set(GFXShaderConstHandle* handle, const ColorF& value) = 0;
    virtual void set(GFXShaderConstHandle* handle, std::int32_t value) = 0;
    virtual void setArray(GFXShaderConstHandle* handle, std::uint32_t count, std::uint32_t elementSize,
                          const void* data, std::uint32_t constType) = 0;
    virtual void set(GFXShaderConstHandle* handle, const MatrixF& matrix, std::uint32_t matrixType) = 0;
    virtual void set(GFXShaderConstHandle* handle, const MatrixF* matrices, std::uint32_t count,
                     std::uint32_t matrixType) = 0;

    /// True for a new buffer and after a device reset, until cleared: the
    /// owner must set every value again.
    bool wasLost() const { return mWasLost; }
    void setWasLost(bool lost) { mWasLost = lost; }

    /// Where per-instance constants go; callers point it at the record first.
    std::uint8_t* instancePtr = nullptr;

protected:
    bool mWasLost = true;
};

class GFXShader : public StrongRefBase, public GFXResource
{
public:
    using ReloadSignal = Signal<void()>;
    using CompileSignal = Signal<void()>;

    GFXShader() = default;
    GFXShader(const GFXShader&) = delete;
    GFXShader& operator=(const GFXShader&) = delete;
    /// Stops watching the source files.
    ~GFXShader() override;

    String describeResource() override { return mDescription; }

    /// Keeps the inputs and compiles both stages; false on failure, with
    /// the device's own messages. A success refreshes the description and
    /// watches both source files.
    virtual bool init(const Quenor::Path& vertexFile, const Quenor::Path& pixelFile, float pixVersion,
                      const Vector<ShaderMacro>& macros, const Vector<String>& samplerNames);
    /// Compiles again from the kept inputs, counts the reload and tells the
    /// reload signal; false when the compile failed.
    bool reload();
    ReloadSignal& getReloadSignal() { return mReloadSignal; }
    /// From now on a change of either source file on disk reloads the
    /// shader; nothing for files of volumes that report no changes.
    void watchSourceFiles();
    std::uint32_t getReloadKey() const { return mReloadKey; }

    /// "Files: %s, %s Pix Version: %0.2f\nMacros: " and the global and own
    /// macros, as of the last successful compile.
    const String& getDescription() const { return mDescription; }
    const Vector<String>& getSamplerNames() const { return mSamplerNames; }

    /// Never null: an unknown name gets a handle that is not valid.
    virtual GFXShaderConstHandle* getShaderConstHandle(const String& name) { return nullptr; }
    /// Null when the shader has no handle of the name.
    virtual GFXShaderConstHandle* findShaderConstHandle(const String& name) { return nullptr; }
    /// A buffer of this shader's constants; null before a successful compile.
    virtual StrongRef<GFXShaderConstBuffer> allocConstBuffer() { return nullptr; }
    virtual Vector<GFXShaderConstDesc> getShaderConstDesc() const { return {}; }
    /// The byte stride of array elements of the constant type.
    virtual std::uint32_t getAlignmentValue(std::uint32_t constType) const { return 16; }
    /// False, with an empty text, when the device has no disassembly.
    virtual bool getDisassembly(String& out) const
    {
        out = String();
        return false;
    }

    /// The per-instance vertex elements the shader reads (a copy).
    void setInstancingFormat(const GFXVertexLayout& layout) { mInstancingFormat = layout; }
    GFXVertexLayout& getInstancingFormat() { return mInstancingFormat; }

    /// Replaces the value of a macro of the same name (case-sensitive), keeping
    /// its place, or appends a new one.
    static void addGlobalMacro(const String& name, const String& value = String());
    /// Removes the first macro of the name; false when there is none.
    static bool removeGlobalMacro(const String& name);
    static const Vector<ShaderMacro>& getGlobalMacros();
    /// Raised before every compile (init and reload), so that generated
    /// include files are brought up to date first.
    static CompileSignal& getCompileSignal();

    /// Whether the device logs what a compile reports: its error lines and
    /// the compiler's warning text. Process-wide; whoever builds shaders sets
    /// them first. Both are on until someone says otherwise.
    struct CompileReportFlags
    {
        bool errors = true;
        bool warnings = true;
    };
    static CompileReportFlags& compileReportFlags();

protected:
    /// Compiles both stages from the kept inputs; false without a device.
    virtual bool compileStages() { return false; }
    void updateDescription();

    Quenor::Path mVertexFile;
    Quenor::Path mPixelFile;
    float mPixVersion = 0.0f;
    Vector<ShaderMacro> mMacros;
    Vector<String> mSamplerNames;

private:
    struct WatchedFile
    {
        /// As given to the notifier.
        Quenor::Path path;
        /// The volume whose notifier holds the registration.
        Quenor::FS::FileSystemRef fs;
    };

    void onSourceChanged(const Quenor::Path& path);

    Vector<WatchedFile> mWatched;
    String mDescription;
    GFXVertexLayout mInstancingFormat;
    ReloadSignal mReloadSignal;
    std::uint32_t mReloadKey = 0;
};
