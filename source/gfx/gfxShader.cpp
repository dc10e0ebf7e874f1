/*
 * Drives a shader through compiling, reloading and file watching, and keeps the macro list that
 * all shaders share. init() stores the inputs, raises the compile signal and calls the virtual
 * compileStages(), where the device does its work; reload() repeats that step from the stored
 * inputs. After a successful init() the source files are registered with their volumes' change
 * notifiers, whose callback leads back into reload(). Those registrations point at this object, so
 * the destructor has to take them out again.
 */
#include "gfx/gfxShader.h"

#include "console/engine/engineAPI.h"
#include "core/fileSystemChangeNotifier.h"
#include "core/mountSystem.h"

namespace
{
// Only addGlobalMacro() and removeGlobalMacro() change the list; other code gets the const view
// from getGlobalMacros().
Vector<ShaderMacro>& globalShaderMacros()
{
    // Built on first use, so the list does not depend on static order.
    static Vector<ShaderMacro> sMacros;
    return sMacros;
}

// Linear search that returns the index of the first match, or -1. Since addGlobalMacro() appends
// only after a failed search, a name occurs at most once.
std::int32_t findGlobalMacro(const String& name)
{
    const Vector<ShaderMacro>& macros = globalShaderMacros();
    for (std::uint32_t i = 0; i < macros.size(); ++i)
        if (macros[i].name.equal(name))
            return static_cast<std::int32_t>(i);
    return -1;
}
} // namespace

// For example, A with value 1 followed by B without a value gives "A=1;B;". An empty list gives an
// empty text.
String ShaderMacro::stringize(const Vector<ShaderMacro>& macros)
{
    String text;
    for (const ShaderMacro& macro : macros)
    {
        text += macro.name;
        if (!macro.value.isEmpty())
        {
            text += '=';
            text += macro.value;
        }
        text += ';';
    }
    return text;
}

void GFXShader::addGlobalMacro(const String& name, const String& value)
{
    Vector<ShaderMacro>& macros = globalShaderMacros();
    if (const std::int32_t index = findGlobalMacro(name); index >= 0)
    {
        if (!macros[index].value.equal(value))
            macros[index].value = value;
        return;
    }
    macros.push_back(ShaderMacro{name, value});
}

bool GFXShader::removeGlobalMacro(const String& name)
{
    const std::int32_t index = findGlobalMacro(name);
    if (index < 0)
        return false;
    globalShaderMacros().erase(static_cast<std::uint32_t>(index));
    return true;
}

// The reference is to the live list, so later additions and removals show through it.
const Vector<ShaderMacro>& GFXShader::getGlobalMacros()
{
    return globalShaderMacros();
}

// One set of flags serves the whole process: a write through the returned reference holds for
// every shader.
GFXShader::CompileReportFlags& GFXShader::compileReportFlags()
{
    static CompileReportFlags sFlags;
    return sFlags;
}

// ---- Script interface -------------------------------------------------------

namespace
{
void scriptAddGlobalShaderMacro(String name, String value)
{
    GFXShader::addGlobalMacro(name, value);
}

bool scriptRemoveGlobalShaderMacro(String name)
{
    return GFXShader::removeGlobalMacro(name);
}
} // namespace

ENGINE_SCRIPT_FUNCTION(
    addGlobalShaderMacro, scriptAddGlobalShaderMacro,
    "void addGlobalShaderMacro( const char* name, const char* value = NULL )",
    "Adds a global shader macro which will be merged with the script defined macros on every "
    "shader. The macro will replace the value of an existing macro of the same name. For "
    "the new macro to take effect all the shaders in the system need to be reloaded.\n"
    "@ingroup Rendering",
    "");
ENGINE_SCRIPT_FUNCTION(removeGlobalShaderMacro, scriptRemoveGlobalShaderMacro,
                       "bool removeGlobalShaderMacro( const char* name )",
                       "Removes an existing global macro by name. For the change to take effect all the "
                       "shaders in the system need to be reloaded.\n"
                       "@ingroup Rendering");

// The inputs are stored before compiling, so after a failure reload() can still try them again. A
// failed init() returns before the description is built and before the files are watched.
bool GFXShader::init(const Quenor::Path& vertexFile, const Quenor::Path& pixelFile, float pixVersion,
                     const Vector<ShaderMacro>& macros, const Vector<String>& samplerNames)
{
    mVertexFile = vertexFile;
    mPixelFile = pixelFile;
    mPixVersion = pixVersion;
    mMacros = macros;
    mSamplerNames = samplerNames;
    getCompileSignal().notify();
    if (!compileStages())
        return false;
    updateDescription();
    // An edit of either file on disk recompiles the shader, however it
    // was made (shader data, generated features).
    watchSourceFiles();
    return true;
}

// The key rises and the reload signal is raised even when the compile fails, so listeners must not
// take either as proof of success. On success the description is refreshed first, so listeners
// already read the new one; on failure the previous text stays.
bool GFXShader::reload()
{
    getCompileSignal().notify();
    ++mReloadKey;
    const bool compiled = compileStages();
    if (compiled)
        updateDescription();
    mReloadSignal.notify();
    return compiled;
}

void GFXShader::updateDescription()
{
    mDescription =
        String::format("Files: %s, %s Pix Version: %0.2f\nMacros: ", mVertexFile.getFullPath().c_str(),
                       mPixelFile.getFullPath().c_str(), static_cast<double>(mPixVersion));
    mDescription += ShaderMacro::stringize(getGlobalMacros());
    mDescription += ShaderMacro::stringize(mMacros);
}

GFXShader::CompileSignal& GFXShader::getCompileSignal()
{
    // Made on first use, so it does not depend on static order.
    static CompileSignal sSignal;
    return sSignal;
}

GFXShader::~GFXShader()
{
    // Removal needs a delegate equal to the registered one, so it is built from the same method
    // and object. Without removal a later file change would call into a destroyed shader.
    const auto callback =
        Quenor::FS::FileSystemChangeNotifier::ChangeDelegate::fromMethod<&GFXShader::onSourceChanged>(this);
    // Uses the volume kept at registration instead of asking the mount system again, which could
    // by now give another one.
    for (const WatchedFile& watched : mWatched)
        if (watched.fs->getChangeNotifier())
            (void)watched.fs->getChangeNotifier()->removeNotification(watched.path, callback);
}

void GFXShader::watchSourceFiles()
{
    const auto callback =
        Quenor::FS::FileSystemChangeNotifier::ChangeDelegate::fromMethod<&GFXShader::onSourceChanged>(this);
    for (const Quenor::Path* path : {&mVertexFile, &mPixelFile})
    {
        // An empty path counts as known and is skipped. So does a path already watched, which
        // makes repeated calls harmless and registers a file used for both stages once.
        bool known = path->getFullPath().isEmpty();
        for (const WatchedFile& watched : mWatched)
            known = known || watched.path.getFullPath() == path->getFullPath();
        Quenor::FS::FileSystemRef fs =
            known ? Quenor::FS::FileSystemRef() : Quenor::FS::getMountSystem().getFileSystemFor(*path);
        // A file skipped here is not recorded, so a later call tries it again.
        if (fs.isNull() || !fs->getChangeNotifier())
            continue;
        (void)fs->getChangeNotifier()->addNotification(*path, callback);
        mWatched.push_back({*path, fs});
    }
}

// Which file changed does not matter, as both stages are compiled again.
void GFXShader::onSourceChanged(const Quenor::Path&)
{
    (void)reload();
}
