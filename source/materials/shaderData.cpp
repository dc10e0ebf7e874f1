// ShaderData: its fields, the parsed defines, the shader cache and the
// sampler check.
#include "materials/shaderData.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/fileSystemFunctions.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "shadergen/conditionerFeature.h"

// Turns shader data declared in script into compiled shaders and keeps them per object.
// Registration puts the object on a shared list and fixes its sampler names; getShader then looks
// up the caller's macro list in the object's cache and, on a miss, has makeShader pick the files
// for the current device, put the parsed defines in front of the macros and compile. A newly
// compiled shader has its samplers compared with the declared names, which only writes console
// messages. Activating a light manager walks the shared list and reloads the cached shaders of
// every object still on it.
std::int32_t TypeShaderDataRef = -1;

namespace
{
constexpr const char* kShaderDataDoc =
    "@brief Special type of data block that stores information about a handwritten shader.\n\n"
    "To use hand written shaders, a ShaderData datablock must be used. This datablock refers only to the "
    "vertex and pixel shader filenames and a hardware target level. Shaders are API specific, so DirectX "
    "and OpenGL shaders must be explicitly identified.\n\n@ingroup Shaders\n";

SimObjectRefConsoleBaseType<ShaderData> gTypeShaderDataRef(&TypeShaderDataRef, "TypeShaderDataRef");

// The list is a function-local static, so it is built on first use and is ready even for a caller
// that runs during static initialization.
Vector<ShaderData*>& shaderDataList()
{
    static Vector<ShaderData*> sList;
    return sList;
}

// A space is not a separator: in "A=1; B=2" the second unit is " B=2" and its macro name keeps the
// leading space.
bool isDefineSeparator(char c)
{
    return c == ';' || c == '\n' || c == '\t';
}

// Applying it twice changes nothing: "diffuseMap" becomes "$diffuseMap", and "$diffuseMap" stays
// as it is. That lets onAdd, makeShader and getSamplerIndex each call it without knowing whether
// another already has.
String withDollar(const String& name)
{
    return name.startsWith("$") ? name : String("$") + name;
}
} // namespace

ConcreteClassRep<ShaderData> ShaderData::sClassRep("ShaderData", "TypeShaderData", &SimObject::sClassRep, "",
                                                   kShaderDataDoc);

const EngineTypeInfo* ShaderData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ShaderData, _Private::_ConcreteClassBase<ShaderData>>>
        sType("ShaderData", &EngineExportScope::root(), kShaderDataDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ShaderData::getType() const
{
    return staticGetType();
}

// mRTParams has no initializer in the class, so without this loop an object whose script sets no
// rtParams would hold indeterminate flags, and checkSamplers would act on them.
ShaderData::ShaderData()
{
    for (bool& marked : mRTParams)
        marked = false;
}

ShaderData::~ShaderData() = default;

void ShaderData::registerFields()
{
    using S = ShaderData;
    addTypedField("DXVertexShaderFile", TypeStringFilename, fieldOffset(&S::mDXVertexShaderName),
                  "@brief %Path to the DirectX vertex shader file to use for this ShaderData.\n\n"
                  "It must contain only one program and no pixel shader, just the vertex shader.");
    addTypedField("DXPixelShaderFile", TypeStringFilename, fieldOffset(&S::mDXPixelShaderName),
                  "@brief %Path to the DirectX pixel shader file to use for this ShaderData.\n\n"
                  "It must contain only one program and no vertex shader, just the pixel shader.");
    addTypedField("OGLVertexShaderFile", TypeStringFilename, fieldOffset(&S::mOGLVertexShaderName),
                  "@brief %Path to an OpenGL vertex shader file to use for this ShaderData.\n\n"
                  "It must contain only one program and no pixel shader, just the vertex shader.");
    addTypedField("OGLPixelShaderFile", TypeStringFilename, fieldOffset(&S::mOGLPixelShaderName),
                  "@brief %Path to an OpenGL pixel shader file to use for this ShaderData.\n\n"
                  "It must contain only one program and no vertex shader, just the pixel shader.");
    addTypedField("useDevicePixVersion", TypeBool, fieldOffset(&S::mUseDevicePixVersion),
                  "@brief If true, the maximum pixel shader version offered by the graphics card will be "
                  "used.\n\nOtherwise, the script-defined pixel shader version will be used.\n\n");
    addTypedField("pixVersion", TypeF32, fieldOffset(&S::mPixVersion),
                  "@brief Indicates target level the shader should be compiled.\n\n"
                  "Valid numbers at the time of this writing are 1.1, 1.4, 2.0, and 3.0. The shader will not "
                  "run properly if the hardware does not support the level of shader compiled.");
    addTypedField("defines", TypeRealString, fieldOffset(&S::mDefines),
                  "@brief String of case-sensitive defines passed to the shader compiler.\n\n"
                  "The string should be delimited by a semicolon, tab, or newline character.");
    // An array field with NumTextures elements: script indices 0 to 7 land in mSamplerNames at the
    // same position. That position is what getSamplerIndex returns, and it also pairs a name with
    // its rtParams flag.
    addTypedField(
        "samplerNames", TypeRealString, fieldOffset(&S::mSamplerNames), NumTextures,
        "@brief Indicates names of samplers present in shader. Order is important.\n\n"
        "Order of sampler names are used to assert correct sampler register/location. Other objects "
        "(GFXStateBlockData, PostEffect...) use index number to link samplers.");
    addTypedField("rtParams", TypeBool, fieldOffset(&S::mRTParams), NumTextures, "");
    Parent::registerFields();
}

void ShaderData::consoleInit()
{
    // Registration may run once per script-engine start: subscribe once.
    using Sig = LightManager::ActivationSignal::DelegateSig;
    LightManager::activationSignal().removeDelegate(Sig(&ShaderData::onLightManagerActivate));
    LightManager::activationSignal().subscribe(Sig(&ShaderData::onLightManagerActivate), 0.5f);
}

// Only activation matters; the signal's deactivation call is ignored, so switching managers does
// not rebuild for the one going away.
void ShaderData::onLightManagerActivate(const char*, bool activating)
{
    if (activating)
        rebuildAllShaders();
}

// ---- Registration -------------------------------------------------------------------------

bool ShaderData::onAdd()
{
    // The parent goes first: when it refuses the object, nothing has been put on the shared list
    // that would have to be taken off again.
    if (!Parent::onAdd())
        return false;
    // The vector and the flag are reset together. parseDefines appends, so clearing the flag alone
    // would make an object registered a second time carry its macros twice.
    mParsedMacros.clear();
    mMacrosParsed = false;
    shaderDataList().push_back(this);
    // Names are stored with the "$" because getSamplerIndex puts one on the name it searches for
    // and compares whole strings. Empty slots stay empty, so they match no search: even an empty
    // name is looked up as "$".
    for (String& name : mSamplerNames)
        if (!name.isEmpty())
            name = withDollar(name);
    return true;
}

void ShaderData::onRemove()
{
    Vector<ShaderData*>& list = shaderDataList();
    // An object whose onAdd stopped early is not on the list, so not finding it is an accepted
    // case.
    const auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(static_cast<std::uint32_t>(found - list.begin()));
    Parent::onRemove();
}

const Vector<ShaderData*>& ShaderData::getShaderDataList()
{
    return shaderDataList();
}

// ---- Defines ------------------------------------------------------------------------------

// defines -> unit { (';' | '\n' | '\t') unit }
// unit    -> name [ '=' value [ '=' ignored ] ]
void ShaderData::parseDefines()
{
    // Set before the text is read, so a defines string that is empty or yields no macro still
    // counts as parsed and is not scanned again on each request.
    mMacrosParsed = true;
    const char* name = getName().isNull() ? "" : getName().c_str();
    const char* text = mDefines.c_str();
    while (*text)
    {
        const char* end = text;
        while (*end && !isDefineSeparator(*end))
            ++end;
        std::size_t length = static_cast<std::size_t>(end - text);
        const char* unit = text;
        // Moves to the next unit before any skip or cut below, using the uncut end. The rest of an
        // overlong define is therefore dropped and not read as a new unit, and at the terminating
        // zero the pointer stays put, which ends the loop.
        text = *end ? end + 1 : end;
        // Doubled or trailing separators give empty units: "A;;B;" yields just A and B.
        if (length == 0)
            continue;
        if (length > MaxDefineLength)
        {
            Con::warnLine("ShaderData(%s) define longer than %u characters cut", name, MaxDefineLength);
            length = MaxDefineLength;
        }
        const std::string view(unit, length);
        const std::size_t first = view.find('=');
        // "A=1" gives name A and value 1, "B" gives name B with no value set, and "A=1=2" gives
        // value 1, since the value ends at the second "=".
        ShaderMacro macro;
        if (first == std::string::npos)
            macro.name = view.c_str();
        else
        {
            macro.name = view.substr(0, first).c_str();
            const std::size_t second = view.find('=', first + 1);
            macro.value =
                view.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1)
                    .c_str();
        }
        // Catches units such as "=3", where nothing stands before the first "=".
        if (macro.name.isEmpty())
        {
            Con::errorLine("ShaderData(%s) define without a name skipped: %s", name, view.c_str());
            continue;
        }
        mParsedMacros.push_back(macro);
    }
}

const Vector<ShaderMacro>& ShaderData::getParsedMacros()
{
    if (!mMacrosParsed)
        parseDefines();
    return mParsedMacros;
}

// ---- Shaders ------------------------------------------------------------------------------

GFXShader* ShaderData::getShader(const Vector<ShaderMacro>& macros)
{
    // The compiler tells macros apart by letter case, so the cache does too:
    // "A=1" and "a=1" are two shaders.
    const std::string key = ShaderMacro::stringize(macros).c_str();
    // A hit returns without touching files or the device. The object's own defines are not part of
    // the key, because they are the same for each entry. The returned pointer is borrowed: the
    // cache holds the reference.
    const auto found = mShaders.find(key);
    if (found != mShaders.end())
        return found->second.getPointer();
    StrongRef<GFXShader> shader = makeShader(macros);
    if (shader.isNull())
        return nullptr;
    checkSamplers(shader.getPointer());
    mShaders.emplace(key, shader);
    return shader.getPointer();
}

StrongRef<GFXShader> ShaderData::makeShader(const Vector<ShaderMacro>& macros)
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return nullptr;
    const char* name = getName().isNull() ? "" : getName().c_str();

    // The device can raise the version but never lower it. With the flag on, a script value of 2.0
    // on a 3.0 device compiles as 3.0, while 3.0 on a 2.0 device stays 3.0.
    float pixVersion = mPixVersion;
    if (mUseDevicePixVersion && device->getPixelShaderVersion() > pixVersion)
        pixVersion = device->getPixelShaderVersion();
    // A script's shader is worth every word the compiler has about it.
    GFXShader::compileReportFlags() = {true, true};

    const String* vertexFile = nullptr;
    const String* pixelFile = nullptr;
    switch (device->adapterType())
    {
    case OpenGL:
        vertexFile = &mOGLVertexShaderName;
        pixelFile = &mOGLPixelShaderName;
        break;
    case Direct3D9:
    case Direct3D9_360:
        vertexFile = &mDXVertexShaderName;
        pixelFile = &mDXPixelShaderName;
        break;
    default:
        return nullptr;
    }
    // A missing file is the script's mistake: say so here rather than let
    // the compiler stop on it.
    for (const String* file : {vertexFile, pixelFile})
    {
        // An unset name is allowed and passed on as an empty path. The vertex file is checked
        // first and a missing one ends the function, so if both are missing the pixel file is not
        // reported until the vertex file is found.
        if (file->isEmpty())
            continue;
        if (Quenor::FS::isFile(Quenor::Path(*file)))
        {
            // Forgetting the file once it is found lets a later disappearance be reported again.
            mReportedMissing.erase(file->c_str());
            continue;
        }
        if (mReportedMissing.insert(file->c_str()).second)
            Con::errorLine("ShaderData(%s) cannot find shader file '%s'", name, file->c_str());
        return nullptr;
    }

    // Works on a copy, so one caller's extra macros do not leak into the parsed defines used for
    // the next shader.
    Vector<ShaderMacro> compileMacros = getParsedMacros();
    for (const ShaderMacro& macro : macros)
        compileMacros.push_back(macro);
    Vector<String> samplers;
    // All eight slots are passed on, unnamed ones as "$", so each name keeps its index: with only
    // slot 2 set, its name is still the third entry.
    for (const String& sampler : mSamplerNames)
        samplers.push_back(withDollar(sampler));

    StrongRef<GFXShader> shader = device->createShader();
    if (shader.isNull())
        return nullptr;
    if (!shader->init(Quenor::Path(*vertexFile), Quenor::Path(*pixelFile), pixVersion, compileMacros,
                      samplers))
        return nullptr;
    return shader;
}

// Reports mismatches and changes nothing; the shader is cached and returned whatever it finds. It
// runs once per cache entry, since hits and reloads do not come through here.
void ShaderData::checkSamplers(GFXShader* shader)
{
    const char* name = getName().isNull() ? "" : getName().c_str();
    const Vector<GFXShaderConstDesc> constants = shader->getShaderConstDesc();
    for (const GFXShaderConstDesc& constant : constants)
    {
        if (constant.constType != GFXSCT_Sampler)
            continue;
        std::int32_t index = -1;
        if (!getSamplerIndex(constant.name, index))
        {
            Con::errorLine("ShaderData(%s) sampler %s not defined", name, constant.name.c_str());
            continue;
        }
        // For a sampler in slot 3 whose rtParams flag is set, the compiled constants must also
        // contain "$rtParams3", in any letter case.
        if (!mRTParams[index])
            continue;
        const String rtParams = String::format("$rtParams%d", index);
        const bool declared = std::any_of(constants.begin(), constants.end(),
                                          [&](const GFXShaderConstDesc& other)
                                          { return other.name.equal(rtParams, String::NoCase); });
        if (!declared)
            Con::errorLine("ShaderData(%s) sampler[%d] used but rtParams%d not used in shader compilation. "
                           "Possible error",
                           name, index, index);
    }
}

// Cache entries are reloaded, not replaced, so pointers handed out earlier by getShader stay the
// ones in the cache.
void ShaderData::rebuildShaders()
{
    // Hand-written shaders may include the conditioners' methods, whether or
    // not a shader generator is there to bring the include up to date.
    ConditionerFeature::updateConditionerFileIfOutOfDate();
    for (auto& [key, shader] : mShaders)
    {
        (void)key;
        // Recompiles in place and tells the shader's users to look up
        // their constants again.
        (void)shader->reload();
    }
}

void ShaderData::rebuildAllShaders()
{
    // A rebuild may register or remove shader data: walk a copy.
    const Vector<ShaderData*> list = shaderDataList();
    // The live list is searched before each call and the copied pointer is only compared, so an
    // object removed during the walk is skipped without being dereferenced. One added meanwhile is
    // not visited.
    for (ShaderData* data : list)
        if (std::find(shaderDataList().begin(), shaderDataList().end(), data) != shaderDataList().end())
            data->rebuildShaders();
}

bool ShaderData::getSamplerIndex(const String& name, std::int32_t& index) const
{
    const String wanted = withDollar(name);
    // The lowest matching slot wins when a name is declared twice.
    for (std::uint32_t i = 0; i < NumTextures; ++i)
    {
        if (mSamplerNames[i].equal(wanted, String::NoCase))
        {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    index = -1;
    return false;
}

// ---- Script methods and exports -----------------------------------------------------------

namespace
{
// Body of the script method reload: it rebuilds this one object's shaders, unlike
// rebuildAllShaders.
void shaderDataReload(ShaderData* data)
{
    data->rebuildShaders();
}
} // namespace

ENGINE_EXPORT_CREATE(ShaderData);
ENGINE_EXPORT_STATIC_GET_TYPE(ShaderData);
ENGINE_SCRIPT_METHOD0(
    ShaderData, reload, shaderDataReload, "virtual void reload()",
    "@brief Rebuilds all the vertex and pixel shader instances created from this ShaderData.\n\n"
    "@tsexample\n// Rebuild the shader instances from ShaderData CloudLayerShader\n"
    "CloudLayerShader.reload();\n@endtsexample\n\n");
