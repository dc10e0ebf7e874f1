/*
 * Builds the vertex and pixel stage of a shader from HLSL source, compiled objects or precompiled
 * files, and ties their constants to named handles and constant buffers. init checks the version,
 * chooses targets and macros, empties the layouts and then compiles or loads both stages; either
 * route fills the float and integer layouts and the sampler list. After that the handles are bound
 * again by name and the live constant buffers rebuilt, so those given out earlier go on working
 * after a reload. Includes go through one shared handler that tracks the folder of the file being
 * read.
 */
#include "gfx/D3D9/gfxD3D9Shader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/stream.h"
#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "platform/platformAssert.h"
#include "shim/d3d9/dxerr.h"

namespace
{
/// Shared by every shader and gone with the last one.
WeakRefPtr<GFXD3DXInclude> gSharedInclude;

std::string lowerKey(const String& name)
{
    std::string key(name.c_str());
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

/// "true" without case, or a number other than 0.
bool forceLoadCompiled()
{
    const char* text = Con::getVariableText("$shaders::forceLoadCSF");
    if (text == nullptr || *text == '\0')
        return false;
    if (String(text).equal("true", String::NoCase))
        return true;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The whole text must be a number: "2" counts as true, while "0.0" and "1x" count as false.
    return end != text && *end == '\0' && value != 0.0;
}

/// The float or integer type of a constant, or -1 for one that takes no
/// layout place. Vectors wider than four and matrices outside two to four
/// registers (arrays of matrices) fall back to the widest form that the
/// registers hold, so the whole array stays addressable.
int floatConstType(const D3DXCONSTANT_DESC& desc)
{
    switch (desc.Class)
    {
    case D3DXPC_SCALAR:
        return 0;
    case D3DXPC_VECTOR:
        // One to four columns give types 0 to 3, so a vector of three columns gives 2. This relies
        // on the layout's type codes keeping that order.
        return static_cast<int>(std::clamp(desc.Columns, 1u, 4u)) - 1;
    case D3DXPC_MATRIX_ROWS:
    case D3DXPC_MATRIX_COLUMNS:
    {
        // RegisterCount covers the whole array, so it is divided by the element count, with 0
        // elements taken as 1. Twelve registers over three elements are 4 each, which gives 4 + 4
        // - 2 = 6, the largest matrix type.
        const UINT perElement = desc.RegisterCount / std::max(desc.Elements, 1u);
        return 4 + static_cast<int>(std::clamp(perElement, 2u, 4u)) - 2;
    }
    default:
        return -1;
    }
}
} // namespace

String GFXD3DXInclude::folderOf(const Quenor::Path& path)
{
    // Other roots stay in the folder name, so an include beside a file is looked up under the same
    // root.
    if (path.getRoot() == String("/"))
        return path.getPath();
    return path.getRootAndPath();
}

HRESULT GFXD3DXInclude::Open(D3DXINCLUDE_TYPE, const char* fileName, const void*, const void** data,
                             UINT* bytes)
{
    // The folder of the including file is tried first, then the name as written. With
    // "shaders/common" on top of the stack, "light.h" is first sought as "shaders/common/light.h".
    const String besides =
        mFolders.empty() ? String(fileName) : String::format("%s/%s", mFolders.back().c_str(), fileName);
    for (const String& candidate : {besides, String(fileName)})
    {
        void* buffer = nullptr;
        std::uint32_t size = 0;
        if (!Quenor::FS::readFile(Quenor::Path(candidate), buffer, size))
            continue;
        // The compiler gets a real pointer even for zero bytes, and Close has an array to delete.
        if (buffer == nullptr) // an empty file
            buffer = new char[1]{0};
        *data = buffer;
        *bytes = size;
        // Pushed only on success, to match the pop in Close. Includes nested in this file are then
        // resolved from its own folder.
        mFolders.push_back(folderOf(Quenor::Path(candidate)));
        return S_OK;
    }
    QUENOR_ASSERT_FATAL(false, String::format("Failed to open include '%s'.", fileName).c_str());
    return E_FAIL;
}

// Pairs with one successful Open: frees its buffer and drops its folder, so the next include is
// resolved from the including file again.
HRESULT GFXD3DXInclude::Close(const void* data)
{
    delete[] static_cast<const char*>(data);
    if (!mFolders.empty())
        mFolders.pop_back();
    return S_OK;
}

GFXD3D9Shader::GFXD3D9Shader(GFXD3D9Device* device) : mDevice(device), mD3DDevice(device->getDevice())
{
    // The weak pointer reads as null once the last holder is gone, and the next shader then makes
    // a fresh handler.
    mInclude = gSharedInclude.getPointer();
    if (!mInclude)
    {
        mInclude = new GFXD3DXInclude;
        gSharedInclude = mInclude;
    }
}

GFXD3D9Shader::~GFXD3D9Shader()
{
    mHandles.clear();
    mVertexFloatLayout.reset();
    mPixelFloatLayout.reset();
    mVertexIntLayout.reset();
    mPixelIntLayout.reset();
    releaseStages();
}

// Nulling the pointers lets both init and the destructor call this without a double release.
void GFXD3D9Shader::releaseStages()
{
    if (mVertexShader)
        mVertexShader->Release();
    if (mPixelShader)
        mPixelShader->Release();
    mVertexShader = nullptr;
    mPixelShader = nullptr;
}

bool GFXD3D9Shader::init(const Quenor::Path& vertexFile, const Quenor::Path& pixelFile, float pixVersion,
                         const Vector<ShaderMacro>& macros)
{
    // The arguments are kept so that init() can later rebuild the shader without them.
    mVertexFile = vertexFile;
    mPixelFile = pixelFile;
    mPixVersion = pixVersion;
    mMacros = macros;
    return init();
}

bool GFXD3D9Shader::init()
{
    // Both version checks come before releaseStages, so a refused version leaves the present
    // stages in place.
    if (mPixVersion > mDevice->getPixelShaderVersion())
    {
        if (GFXShader::compileReportFlags().errors)
            Con::errorLine("GFXD3D9Shader::init - Bad pixel shader version!");
        return false;
    }
    // Below version 1.0 only a vertex stage is possible, so the pixel path has to be empty.
    if (mPixVersion < 1.0f && !mPixelFile.getFullPath().isEmpty())
    {
        if (GFXShader::compileReportFlags().errors)
            Con::errorLine("GFXD3D9Shader::init - Pixel shaders not supported on SM %.1f!", mPixVersion);
        return false;
    }
    // From here on the old stages are gone, and a failure further down doesn't bring them back.
    releaseStages();

    const auto major = static_cast<std::uint32_t>(std::floor(mPixVersion));
    // The factor is slightly above 10 because the float may lie just below its decimal value. For
    // 1.4 the fraction is about 0.39999998; times 10 it would be cut to 3, times 10.01 it is 4.004
    // and gives 4.
    const auto minor = static_cast<std::uint32_t>((mPixVersion - static_cast<float>(major)) * 10.01f);
    char vertexTarget[32];
    char pixelTarget[32];
    std::snprintf(vertexTarget, sizeof vertexTarget, "vs_%u_%u", major, minor);
    std::snprintf(pixelTarget, sizeof pixelTarget, "ps_%u_%u", major, minor);
    // Versions 2.1 and 2.2 select the pixel profiles 2_a and 2_b, since names such as ps_2_1 are
    // not HLSL profiles. The vertex stage uses vs_2_0 with both.
    if (major == 2 && minor == 1)
    {
        std::snprintf(pixelTarget, sizeof pixelTarget, "ps_2_a");
        std::snprintf(vertexTarget, sizeof vertexTarget, "vs_2_0");
    }
    else if (major == 2 && minor == 2)
    {
        std::snprintf(pixelTarget, sizeof pixelTarget, "ps_2_b");
        std::snprintf(vertexTarget, sizeof vertexTarget, "vs_2_0");
    }
    else if (mPixVersion > 1.101f && mPixVersion < 2.0f)
    {
        // Pixel versions 1.2 to 1.4 have no vertex profile of the same number. Version 1.1 already
        // has vs_1_1 from above, and the bound of 1.101 leaves room for its float error.
        std::snprintf(vertexTarget, sizeof vertexTarget, "vs_1_1");
    }

    // Version 3.0 gives "30" and 2.1 gives "21". The string must outlive the compile calls,
    // because the macro list only points to its text.
    const String smText = String::format("%u", major * 10 + minor);
    std::vector<D3DXMACRO> macros;
    // The entries borrow the text of the global and own macros, so neither list may change until
    // both stages are compiled.
    for (const ShaderMacro& macro : GFXShader::getGlobalMacros())
        macros.push_back({macro.name.c_str(), macro.value.c_str()});
    for (const ShaderMacro& macro : mMacros)
        macros.push_back({macro.name.c_str(), macro.value.c_str()});
    macros.push_back({"QUENOR_SM", smText.c_str()});
    // D3DX finds the end of the list by this null pair, so it has to stay last.
    macros.push_back({nullptr, nullptr});

    // Existing layouts are emptied, not replaced, because constant buffers made earlier hold plain
    // pointers to them.
    for (auto* layout : {&mVertexFloatLayout, &mPixelFloatLayout, &mVertexIntLayout, &mPixelIntLayout})
    {
        if (*layout)
            (*layout)->clear();
        else
            *layout = std::make_unique<GFXD3D9ShaderBufferLayout>();
    }
    // Both stages append to these lists, so they are emptied once here and not in the per-stage
    // functions.
    mSamplers.clear();
    mConstants.clear();

    // The precompiled route is taken when the D3DX library is not loaded or the console variable
    // asks for it.
    if (D3DXLoader::d3dxLoaded && !forceLoadCompiled())
    {
        if (!mVertexFile.getFullPath().isEmpty() &&
            !_compileShader(mVertexFile, vertexTarget, macros.data(), *mVertexFloatLayout, *mVertexIntLayout,
                            mSamplers))
            return false;
        if (!mPixelFile.getFullPath().isEmpty() &&
            !_compileShader(mPixelFile, pixelTarget, macros.data(), *mPixelFloatLayout, *mPixelIntLayout,
                            mSamplers))
            return false;
    }
    else
    {
        if (!_loadCompiledShader(mVertexFile, vertexTarget, *mVertexFloatLayout, *mVertexIntLayout,
                                 mSamplers))
        {
            if (GFXShader::compileReportFlags().errors)
                Con::errorLine("GFXD3D9Shader::init - Unable to load precompiled vertex shader for '%s'.",
                               mVertexFile.getFullPath().c_str());
            return false;
        }
        if (!_loadCompiledShader(mPixelFile, pixelTarget, *mPixelFloatLayout, *mPixelIntLayout, mSamplers))
        {
            if (GFXShader::compileReportFlags().errors)
                Con::errorLine("GFXD3D9Shader::init - Unable to load precompiled pixel shader for '%s'.",
                               mPixelFile.getFullPath().c_str());
            return false;
        }
    }

    // Handles are reset in place because callers keep pointers to them. The bind calls below set
    // valid again on those whose constant is present.
    for (auto& [key, handle] : mHandles)
    {
        (void)key;
        const String name = handle->getName();
        handle->clear();
        // A handle keeps its name for lookups while its constant is gone.
        handle->pixelParam.name = name;
    }
    // Binding needs filled layouts. A constant used by both stages shares one handle, which then
    // holds a vertex and a pixel parameter.
    _bindLayoutHandles(*mVertexFloatLayout, true);
    _bindLayoutHandles(*mVertexIntLayout, true);
    _bindLayoutHandles(*mPixelFloatLayout, false);
    _bindLayoutHandles(*mPixelIntLayout, false);
    _bindSamplerHandles(mSamplers);
    _bindInstancingHandles();

    // Dead weak references go first, so the loop below can follow each remaining one. Rebuilding
    // comes last because it depends on the new layouts.
    std::erase_if(mBuffers,
                  [](const WeakRefPtr<GFXD3D9ShaderConstBuffer>& buffer) { return buffer.isNull(); });
    for (const auto& buffer : mBuffers)
        buffer->rebuild();
    return true;
}

// The prefix of the target decides the stage: "ps_" makes a pixel shader, anything else a vertex
// shader.
bool GFXD3D9Shader::createStage(const void* code, const char* target)
{
    const auto* function = static_cast<const DWORD*>(code);
    if (startsWith(target, "ps_"))
        return SUCCEEDED(mD3DDevice->CreatePixelShader(function, &mPixelShader));
    return SUCCEEDED(mD3DDevice->CreateVertexShader(function, &mVertexShader));
}

bool GFXD3D9Shader::_compileShader(const Quenor::Path& file, const char* target, const D3DXMACRO* macros,
                                   GFXD3D9ShaderBufferLayout& floatLayout,
                                   GFXD3D9ShaderBufferLayout& intLayout,
                                   std::vector<GFXShaderConstInfo>& samplers)
{
    DWORD flags = 0;
    // Targets of shader model 1, such as "vs_1_1" or "ps_1_4", match by prefix and are sent to the
    // older D3DX compiler.
    for (const char* legacy : {"vs1", "vs_1", "ps1", "ps_1"})
        if (startsWith(target, legacy))
            flags |= D3DXSHADER_USE_LEGACY_D3DX9_31_DLL;

    const String& extension = file.getExtension();
    const bool isHlsl = extension.equal("hlsl", String::NoCase);
    if (!isHlsl && !extension.equal("obj", String::NoCase))
    {
        if (GFXShader::compileReportFlags().errors)
            Con::errorLine("GFXD3D9Shader::_compileShader - Unsupported shader file type '%s'.",
                           file.getFullPath().c_str());
        return false;
    }

    void* fileBytes = nullptr;
    std::uint32_t fileSize = 0;
    if (!Quenor::FS::readFile(file, fileBytes, fileSize))
    {
        QUENOR_ASSERT_FATAL(false, String::format("GFXD3D9Shader::initShader - failed to open shader '%s'.",
                                                  file.getFullPath().c_str())
                                       .c_str());
        if (GFXShader::compileReportFlags().errors)
            Con::errorLine("GFXD3D9Shader::_compileShader - Failed to open shader file '%s'.",
                           file.getFullPath().c_str());
        return false;
    }
    // Takes ownership of the bytes that were read, so they are freed on each way out below.
    const std::unique_ptr<char[]> contents(static_cast<char*>(fileBytes));

    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    HRESULT hr = E_FAIL;
    if (isHlsl)
    {
        // A compile that stopped early can leave folders on the shared stack. The shader's own
        // folder becomes the bottom entry, from which its direct includes are resolved.
        mInclude->clearFolders();
        mInclude->pushFolder(GFXD3DXInclude::folderOf(file));
        const Quenor::Path absolute = Quenor::FS::getMountSystem().makeAbsolute(file);
        Quenor::Path native;
        const String where =
            Quenor::FS::getNativePath(absolute, native) ? native.getFullPath() : absolute.getFullPath();
        std::string source = std::string("#line 1 \"") + where.c_str() + "\"\r\n";
        source.append(contents.get(), fileSize);
        hr = D3DXLoader::compileShader(source.c_str(), static_cast<UINT>(source.size()), macros, mInclude,
                                       "main", target, flags, &code, &errors, &table);
    }
    else
    {
        // An object file already holds byte code. Copying it into a D3DX buffer lets it share the
        // stage creation and release below with the HLSL route, and its constant table is read
        // from the code itself.
        hr = D3DXLoader::createBuffer(fileSize, &code);
        QUENOR_ASSERT_FATAL(SUCCEEDED(hr), "Unable to create buffer!");
        if (code)
        {
            if (fileSize > 0)
                std::memcpy(code->GetBufferPointer(), contents.get(), fileSize);
            hr = D3DXLoader::getShaderConstantTable(static_cast<const DWORD*>(code->GetBufferPointer()),
                                                    &table);
        }
    }

    if (FAILED(hr) && GFXShader::compileReportFlags().errors)
        Con::errorLine("GFXD3D9Shader::_compileShader - Error compiling shader: %s: %s (%x)",
                       DXGetErrorStringA(hr), DXGetErrorDescriptionA(hr), static_cast<unsigned>(hr));
    // Warnings arrive in this buffer too, so its presence doesn't mean failure; hr decides how the
    // text is reported.
    if (errors)
    {
        std::string text(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        text = text.c_str(); // up to the terminating zero
        if (!text.empty())
            text.pop_back();
        if (FAILED(hr) && GFXShader::compileReportFlags().errors)
            Con::errorLine("   %s", text.c_str());
        else if (SUCCEEDED(hr) && GFXShader::compileReportFlags().warnings)
            Con::warnLine("%s", text.c_str());
    }

    // From here each outcome runs on to the common release at the end, so an early return would
    // leak the D3DX objects.
    bool made = false;
    if (!code && !errors)
    {
        if (GFXShader::compileReportFlags().errors)
            Con::errorLine(
                "GFXD3D9Shader::_compileShader - no compiled code produced; possibly missing file '%s'.",
                file.getFullPath().c_str());
    }
    else if (code && SUCCEEDED(hr))
    {
        made = createStage(code->GetBufferPointer(), target);
        // Constants are read only after the stage exists, so a failed stage adds nothing to the
        // layouts.
        if (made && table)
            _readConstantTable(table, floatLayout, intLayout, samplers);
        if (!made && GFXShader::compileReportFlags().errors)
            Con::errorLine("GFXD3D9Shader::_compileShader - Unable to create shader for '%s'.",
                           file.getFullPath().c_str());
    }
    // Any of the three may be null. The code can go as well, since Direct3D keeps its own copy of
    // it.
    for (D3D9Object* object :
         {static_cast<D3D9Object*>(table), static_cast<D3D9Object*>(code), static_cast<D3D9Object*>(errors)})
        if (object)
            object->Release();
    return made;
}

void GFXD3D9Shader::_readConstantTable(ID3DXConstantTable* table, GFXD3D9ShaderBufferLayout& floatLayout,
                                       GFXD3D9ShaderBufferLayout& intLayout,
                                       std::vector<GFXShaderConstInfo>& samplers)
{
    D3DXCONSTANTTABLE_DESC tableDesc{};
    if (!D3D9Assert(table->GetDesc(&tableDesc), "Unable to get constant table info."))
        return;
    for (UINT i = 0; i < tableDesc.Constants; ++i)
    {
        D3DXHANDLE constant = table->GetConstant(nullptr, i);
        // count goes in as the capacity of descs and comes back as the number filled; only the
        // first description is used.
        D3DXCONSTANT_DESC descs[16]{};
        UINT count = 16;
        // A constant that can't be described is skipped without failing the shader.
        if (constant == nullptr || FAILED(table->GetConstantDesc(constant, descs, &count)) || count == 0 ||
            descs[0].Name == nullptr)
            continue;
        const D3DXCONSTANT_DESC& desc = descs[0];
        // Names get a leading "$" unless they have one: "diffuse" becomes "$diffuse". Handles are
        // looked up in that form.
        const String name = desc.Name[0] == '$' ? String(desc.Name) : String::format("$%s", desc.Name);

        GFXD3D9ShaderBufferLayout* layout = nullptr;
        int type = -1;
        switch (desc.RegisterSet)
        {
        case D3DXRS_INT4:
            type = GenericConstBufferLayout::Int4;
            layout = &intLayout;
            break;
        case D3DXRS_FLOAT4:
            type = floatConstType(desc);
            layout = &floatLayout;
            break;
        case D3DXRS_SAMPLER:
            // Cube samplers lie outside this range and get their own type. Other types leave type
            // at -1 and are not recorded.
            if (desc.Type >= D3DXPT_SAMPLER && desc.Type <= D3DXPT_SAMPLER3D)
                type = SamplerType;
            else if (desc.Type == D3DXPT_SAMPLERCUBE)
                type = CubeSamplerType;
            if (type >= 0)
            {
                // For a sampler the last field holds the register, while the constants recorded
                // below store their element count there.
                const GFXShaderConstInfo info{name, static_cast<std::uint32_t>(type), desc.RegisterIndex};
                samplers.push_back(info);
                mConstants.push_back(info);
            }
            continue;
        default: // bool registers are not set through constant buffers
            continue;
        }
        if (type < 0)
            continue;
        const std::uint32_t elements = std::max(desc.Elements, 1u);
        const std::uint32_t elementSize = getConstantSize(static_cast<std::uint32_t>(type));
        mConstants.push_back({name, static_cast<std::uint32_t>(type), elements});
        // A register is 16 bytes, so the offset is in bytes. Ten 4x4 matrices from register 5 on
        // get offset 80 and size 10 * 64 = 640.
        layout->addParameter(name, static_cast<std::uint32_t>(type), desc.RegisterIndex * 16u,
                             elements * elementSize, elements, elementSize);
    }
}

// Reads the mark, the float layout, the integer layout, the code and the samplers, in that order.
// It stops at the first failure, which can leave the outputs partly filled.
bool GFXD3D9Shader::readCompiledShader(Stream& stream, GFXD3D9ShaderBufferLayout& floatLayout,
                                       GFXD3D9ShaderBufferLayout& intLayout, std::vector<std::uint8_t>& code,
                                       std::vector<GFXShaderConstInfo>& samplers)
{
    char magic[4];
    if (!stream.read(sizeof magic, magic) || std::memcmp(magic, "qcsf", 4) != 0)
        return false;
    if (!floatLayout.read(stream) || !intLayout.read(stream))
        return false;
    const auto remaining = [&stream] { return stream.getStreamSize() - stream.getPosition(); };
    std::uint32_t codeSize = 0;
    // The size is held against the bytes left before resize, so a damaged number can't ask for a
    // huge allocation.
    if (!stream.read(&codeSize) || codeSize == 0 || codeSize > remaining())
        return false;
    code.resize(codeSize);
    if (!stream.read(codeSize, code.data()))
        return false;
    // With 90 bytes left, a count of 10 passes and 11 is refused.
    std::uint32_t samplerCount = 0;
    // A sampler takes at least a length byte and two numbers.
    if (!stream.read(&samplerCount) || samplerCount > remaining() / 9)
        return false;
    for (std::uint32_t i = 0; i < samplerCount; ++i)
    {
        GFXShaderConstInfo info;
        if (!stream.readString(info.name) || !stream.read(&info.constType) ||
            !stream.read(&info.arraySizeOrRegister))
            return false;
        samplers.push_back(info);
    }
    return true;
}

bool GFXD3D9Shader::_loadCompiledShader(const Quenor::Path& file, const char* target,
                                        GFXD3D9ShaderBufferLayout& floatLayout,
                                        GFXD3D9ShaderBufferLayout& intLayout,
                                        std::vector<GFXShaderConstInfo>& samplers)
{
    // Works on a copy with the extension exchanged: "water.hlsl" is loaded from "water.csf".
    Quenor::Path compiled = file;
    compiled.setExtension("csf");
    const std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(compiled.getFullPath(), Quenor::FS::AccessMode::Read));
    if (!stream)
        return false;
    std::vector<std::uint8_t> code;
    if (!readCompiledShader(*stream, floatLayout, intLayout, code, samplers))
        return false;
    stream->close();
    // The code is handed on aligned as Direct3D expects its tokens.
    std::vector<DWORD> aligned((code.size() + 3) / 4);
    // The size is rounded up to whole DWORDs: 10 bytes take (10 + 3) / 4 = 3, and the spare bytes
    // stay zero.
    std::memcpy(aligned.data(), code.data(), code.size());
    return createStage(aligned.data(), target);
}

void GFXD3D9Shader::_bindLayoutHandles(GFXD3D9ShaderBufferLayout& layout, bool vertexStage)
{
    for (std::uint32_t i = 0; i < layout.getParameterCount(); ++i)
    {
        ConstBufferParam param;
        layout.getParameter(i, param);
        // Creates the handle if nobody has asked for this name yet, so each parameter of the
        // layout ends up with one.
        GFXD3D9ShaderConstHandle* handle = getConstHandle(param.name);
        handle->shader = this;
        handle->valid = true;
        if (vertexStage)
        {
            handle->inVertexStage = true;
            handle->vertexParam = param;
        }
        else
        {
            handle->inPixelStage = true;
            handle->pixelParam = param;
        }
    }
}

void GFXD3D9Shader::_bindSamplerHandles(const std::vector<GFXShaderConstInfo>& samplers)
{
    for (const GFXShaderConstInfo& sampler : samplers)
    {
        GFXD3D9ShaderConstHandle* handle = getConstHandle(sampler.name);
        handle->shader = this;
        handle->valid = true;
        handle->inPixelStage = true;
        handle->pixelParam.name = sampler.name;
        handle->pixelParam.constType = sampler.constType;
        // For a sampler the offset carries the register number, not a byte position.
        handle->pixelParam.offset = sampler.arraySizeOrRegister;
    }
}

void GFXD3D9Shader::_bindInstancingHandles()
{
    GFXVertexLayout& format = getInstancingFormat();
    std::uint32_t offset = 0;
    for (std::uint32_t i = 0; i < format.getElementCount();)
    {
        // Neighbouring elements with the same semantic form one constant. Four Float4 elements
        // become a single Float4x4 of 64 bytes; any other run takes the type of its first element.
        const GFXVertexElement& first = format.getElement(i);
        std::uint32_t count = 1;
        std::uint32_t bytes = first.getSizeInBytes();
        while (i + count < format.getElementCount() &&
               format.getElement(i + count).semantic == first.semantic)
            bytes += format.getElement(i + count++).getSizeInBytes();
        const String name = String("$") + first.semantic;
        GFXD3D9ShaderConstHandle* handle = getConstHandle(name);
        handle->shader = this;
        handle->valid = true;
        handle->instancing = true;
        handle->pixelParam.name = name;
        handle->pixelParam.constType = count == 4 && first.type == GFXDeclType_Float4 ? GFXSCT_Float4x4
                                       : first.type == GFXDeclType_Float4             ? GFXSCT_Float4
                                       : first.type == GFXDeclType_Float3             ? GFXSCT_Float3
                                       : first.type == GFXDeclType_Float2             ? GFXSCT_Float2
                                                                                      : GFXSCT_Float;
        // Offsets run on through the instance data in element order: a 64-byte matrix at 0 puts
        // the next constant at 64.
        handle->pixelParam.offset = offset;
        handle->pixelParam.size = bytes;
        offset += bytes;
        // count is at least 1, so the loop moves on even for a lone element.
        i += count;
    }
}

StrongRef<GFXShaderConstBuffer> GFXD3D9Shader::createConstBuffer()
{
    // Null before init has made the layouts. All four are made in the same loop, so testing two is
    // enough.
    if (!mVertexFloatLayout || !mPixelFloatLayout)
        return nullptr;
    auto* buffer = new GFXD3D9ShaderConstBuffer(mD3DDevice, mVertexFloatLayout.get(), mVertexIntLayout.get(),
                                                mPixelFloatLayout.get(), mPixelIntLayout.get());
    buffer->shader = this;
    buffer->linkToDevice(mDevice);
    // The list lets init rebuild the buffer after a reload; as a weak reference it doesn't keep
    // the buffer alive.
    mBuffers.emplace_back(buffer);
    return buffer;
}

GFXD3D9ShaderConstHandle* GFXD3D9Shader::getConstHandle(const String& name)
{
    // A name may be asked for before its constant exists: the handle made here is bound by a later
    // init. Names match without regard to case, and the handle's address stays the same as the map
    // grows.
    auto& slot = mHandles[lowerKey(name)];
    if (!slot)
    {
        slot = std::make_unique<GFXD3D9ShaderConstHandle>();
        slot->shader = this;
        slot->pixelParam.name = name;
    }
    return slot.get();
}

// Unlike getConstHandle this adds nothing and gives null for an unknown name.
GFXD3D9ShaderConstHandle* GFXD3D9Shader::findConstHandle(const String& name) const
{
    const auto it = mHandles.find(lowerKey(name));
    return it == mHandles.end() ? nullptr : it->second.get();
}

std::uint32_t GFXD3D9Shader::getConstantSize(std::uint32_t constType)
{
    // Matrices take one 16-byte register per row, so a 3x3 needs 48 bytes. Scalars and vectors
    // fill a whole register each, and types past Int4 take no space.
    switch (constType)
    {
    case GenericConstBufferLayout::Float2x2:
        return 32;
    case GenericConstBufferLayout::Float3x3:
        return 48;
    case GenericConstBufferLayout::Float4x4:
        return 64;
    default:
        return constType > GenericConstBufferLayout::Int4 ? 0 : 16;
    }
}

bool GFXD3D9Shader::getDisassembly(String& out) const
{
    // Disassembly is not offered here; out is emptied so that no old text remains.
    out = String();
    return false;
}

Vector<GFXShaderConstDesc> GFXD3D9Shader::getShaderConstDesc() const
{
    // The order is that of compiling, vertex stage before pixel stage, and a constant that both
    // stages use appears twice.
    Vector<GFXShaderConstDesc> descs;
    // The compiled constants hold the samplers already, each once.
    for (const GFXShaderConstInfo& constant : mConstants)
        descs.push_back({constant.name, constant.constType, constant.arraySizeOrRegister});
    return descs;
}
