// D3DXCompileShader: Direct3D 9 HLSL through glslang's HLSL front end (its
// DX9-compatible mode, HLSL block offsets) to SPIR-V, then SPIRV-Cross to
// GLSL 330. The float constants become one vec4 array indexed by register
// number (the device's register file), samplers are named by register and
// vertex inputs and varyings by semantic, since GLSL 330 has no locations for
// varyings.

// The installed glslang is built with its HLSL front end and the SPIR-V
// optimiser; its headers only show that part of the interface when told so.
#ifndef ENABLE_HLSL
#define ENABLE_HLSL 1
#endif
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "shim/d3dx9/d3dxConstantTable.h"
#include "shim/d3dx9/d3dxHlslText.h"

namespace
{
// Deep enough for any real shader; a file that includes itself stops here.
constexpr std::size_t kMaxIncludeDepth = 16;

// glslang's process-wide tables live from the first compile to exit.
class GlslangProcess
{
public:
    // The function-local static is built on the first call and skipped on later ones, so
    // InitializeProcess runs once. Its destructor runs at normal program exit and calls
    // FinalizeProcess.
    static void ensure() { static GlslangProcess process; }
    ~GlslangProcess() { glslang::FinalizeProcess(); }

private:
    GlslangProcess() { glslang::InitializeProcess(); }
};

// Filled by parseProfile, which may have written some fields already when it returns false, so
// read it only after success. The minor field also encodes the letter profiles: "a" is 1 and "b"
// is 2.
struct ShaderProfile
{
    std::string name;
    bool pixelStage = false;
    bool software = false;
    UINT major = 0;
    UINT minor = 0;
};

// The registers a shader model gives one stage: float constants, samplers
// and texture-coordinate interpolators (inputs of a pixel stage, outputs of
// a vertex stage).
struct RegisterLimits
{
    UINT floats = 0;
    UINT samplers = 0;
    UINT texCoords = 0;
};

// The software test must come first: "vs_2_sw" has major 2 and would otherwise get the
// 256-constant row instead of 8192. Major 3 falls through to the last return of its stage. For
// example, "ps_1_4" gives 8 floats, 6 samplers and 6 texture coordinates, while "ps_2_a" shares
// the plain major 2 row.
RegisterLimits registerLimits(const ShaderProfile& p)
{
    if (p.software)
        return {8192, 16, 10};
    if (p.pixelStage)
    {
        if (p.major == 1)
            return p.minor >= 4 ? RegisterLimits{8, 6, 6} : RegisterLimits{8, 4, 4};
        if (p.major == 2)
            return {32, 16, 8};
        return {224, 16, 10};
    }
    if (p.major == 1)
        return {96, 0, 8};
    if (p.major == 2)
        return {256, 0, 8};
    return {256, 4, 10};
}

// profile -> ("vs" | "ps") '_' digit '_' (digit | 'a' | 'b' | "sw")
bool parseProfile(const char* profile, ShaderProfile& out)
{
    // The length test comes before the indexed reads, so short strings never reach profile[4]. Six
    // characters is the shortest valid form, as in "ps_3_0", and guarantees at least one character
    // for the minor part.
    if (!profile || std::strlen(profile) < 6 || profile[2] != '_' || profile[4] != '_')
        return false;
    if (std::strncmp(profile, "vs", 2) != 0 && std::strncmp(profile, "ps", 2) != 0)
        return false;
    out.name = profile;
    out.pixelStage = profile[0] == 'p';
    if (profile[3] < '1' || profile[3] > '3')
        return false;
    out.major = static_cast<UINT>(profile[3] - '0');
    const char* minor = profile + 5;
    // The whole remainder has to match, so trailing characters are refused: "ps_3_00" fails on
    // minor[1]. "ps_2_b" yields minor 2; "vs_3_sw" sets software and leaves minor at 0.
    if (std::strcmp(minor, "a") == 0)
        out.minor = 1;
    else if (std::strcmp(minor, "b") == 0)
        out.minor = 2;
    else if (std::strcmp(minor, "sw") == 0)
        out.software = true;
    else if (std::isdigit(static_cast<unsigned char>(minor[0])) && minor[1] == 0)
        out.minor = static_cast<UINT>(minor[0] - '0');
    else
        return false;
    return true;
}

// Accepts a letter or underscore followed by letters, digits or underscores; null and the empty
// string fail. Macro names are pasted into "#define" lines, where a space or newline would change
// the meaning of the source. The unsigned char casts matter because the ctype functions are
// undefined for negative values.
bool isName(const char* s)
{
    if (!s || !(std::isalpha(static_cast<unsigned char>(*s)) || *s == '_'))
        return false;
    for (; *s; ++s)
        if (!std::isalnum(static_cast<unsigned char>(*s)) && *s != '_')
            return false;
    return true;
}

// Hands the caller's ID3DXInclude to glslang.
class IncludeBridge final : public glslang::TShader::Includer
{
public:
    // Keeps a reference to the error string, so the string must outlive the bridge. compileHlsl
    // declares it first for that reason.
    IncludeBridge(ID3DXInclude* include, bool vertexStage, std::string& errors)
        : mInclude(include), mVertexStage(vertexStage), mErrors(errors)
    {
    }
    IncludeResult* includeLocal(const char* headerName, const char* includerName, size_t depth) override
    {
        return open(D3DXINC_LOCAL, headerName, includerName, depth);
    }
    IncludeResult* includeSystem(const char* headerName, const char* includerName, size_t depth) override
    {
        return open(D3DXINC_SYSTEM, headerName, includerName, depth);
    }
    void releaseInclude(IncludeResult* result) override
    {
        if (!result)
            return;
        // A result exists only after open succeeded, so mInclude is not null here. The handler
        // gets back the very pointer its Open returned, not the copied text.
        auto* opened = static_cast<Opened*>(result->userData);
        mInclude->Close(opened->data);
        delete opened;
        delete result;
    }

private:
    // Travels through glslang as the result's userData. The IncludeResult points into text, so
    // this object must live until releaseInclude deletes both.
    struct Opened
    {
        const void* data;
        std::string text;
    };

    // Shared by both include forms. A null return tells glslang that the include failed; the
    // reason goes to mErrors, which compileHlsl puts ahead of glslang's own log. The handler is
    // always given null as the parent data.
    IncludeResult* open(D3DXINCLUDE_TYPE type, const char* headerName, const char*, size_t depth)
    {
        if (!mInclude)
        {
            mErrors += std::string("no include handler for '") + headerName + "'\n";
            return nullptr;
        }
        // Depth 16 is still opened and depth 17 is refused, which ends a recursive include before
        // the handler is asked again.
        if (depth > kMaxIncludeDepth)
        {
            mErrors += std::string("includes nested too deeply at '") + headerName + "'\n";
            return nullptr;
        }
        const void* data = nullptr;
        UINT bytes = 0;
        // A handler that reports success but gives a null pointer with a non-zero size is treated
        // as failed, because the copy below would read through null.
        if (FAILED(mInclude->Open(type, headerName, nullptr, &data, &bytes)) || (!data && bytes))
        {
            mErrors += std::string("cannot open include '") + headerName + "'\n";
            return nullptr;
        }
        auto* opened = new Opened{data, std::string(static_cast<const char*>(data), bytes)};
        // A text that ends in a zero (as include handlers hand them out) stops there.
        opened->text.resize(std::strlen(opened->text.c_str()));
        // Included text does not pass through the rewrite that D3DXCompileShader applies to the
        // main source, so it is done here. It has to precede the IncludeResult, which captures the
        // text's address and size.
        if (mVertexStage)
            HlslText::renamePositionSemantic(opened->text);
        return new IncludeResult(headerName, opened->text.data(), opened->text.size(), opened);
    }

    ID3DXInclude* mInclude;
    bool mVertexStage;
    std::string& mErrors;
};

// A null out means the caller does not want the buffer. If allocation fails, *out stays null and
// nothing else reports it. Size 0 still makes a buffer but copies nothing.
void setBuffer(ID3DXBuffer** out, const void* data, std::size_t size)
{
    if (!out)
        return;
    *out = nullptr;
    if (SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(size), out)) && size)
        std::memcpy((*out)->GetBufferPointer(), data, size);
}

void setText(ID3DXBuffer** out, const std::string& text)
{
    // Error buffers are zero-terminated texts, the zero counted in the size.
    setBuffer(out, text.c_str(), text.size() + 1);
}

// Carries everything one compile produces. messages gathers text from each step in order and may
// be non-empty on success, when it holds warnings. The stage and version in blob are set before
// compileHlsl runs; reflection adds the constants and the GLSL.
struct CompileOutput
{
    D3DXShaderBlob blob;
    std::string messages;
};

// The constant's description from its SPIR-V type inside the global block.
bool describeFloatOrInt(const spirv_cross::CompilerGLSL& glsl, const spirv_cross::SPIRType& block,
                        std::uint32_t blockId, std::uint32_t member, D3DXShaderConstant& c)
{
    const spirv_cross::SPIRType& type = glsl.get_type(block.member_types[member]);
    // A type without array dimensions counts as one element. Arrays of more than one dimension, or
    // of unknown length, are refused, and the caller then leaves the constant out of the table.
    const UINT elements = type.array.empty() ? 1 : type.array[0];
    if (type.array.size() > 1 || elements == 0)
        return false;
    c.elements = elements;
    UINT registersPerElement = 1;
    if (type.columns > 1)
    {
        // An HLSL floatRxC is R SPIR-V columns of C-vectors; column_major
        // (SPIR-V RowMajor) keeps one HLSL column per register.
        const bool hlslColumnMajor = glsl.has_member_decoration(blockId, member, spv::DecorationRowMajor);
        c.parameterClass = hlslColumnMajor ? D3DXPC_MATRIX_COLUMNS : D3DXPC_MATRIX_ROWS;
        c.rows = type.columns;
        c.columns = type.vecsize;
        // For float4x3, SPIR-V has 4 columns of 3-vectors, giving rows 4 and columns 3.
        // Column-major storage takes 3 registers per element, row-major takes 4.
        registersPerElement = hlslColumnMajor ? c.columns : c.rows;
    }
    else
    {
        c.parameterClass = type.vecsize > 1 ? D3DXPC_VECTOR : D3DXPC_SCALAR;
        c.rows = 1;
        c.columns = type.vecsize;
    }
    c.registerCount = registersPerElement * elements;
    // Bytes count the components alone, without register padding: float3 v[2] takes 2 registers
    // but 24 bytes, not 32. A component is 4 bytes whether float, int or bool.
    c.bytes = c.rows * c.columns * 4 * elements;
    return true;
}

// A pixel shader input Direct3D 9 fills itself rather than from a varying.
struct PixelInput
{
    std::string name;
    bool face; // VFACE, else VPOS
    std::uint32_t components;
};

// Turns the declarations of the pixel position and face inputs into their
// values from OpenGL's built-ins: VPOS is the pixel's column and row with
// integer centres (the device renders rows from the top, so the window row
// is Direct3D's), VFACE +1 on front faces and -1 on back faces.
bool pixelInputsFromBuiltIns(std::string& glslText, const std::vector<PixelInput>& inputs,
                             std::string& messages)
{
    static const char* const kVectors[] = {"float", "vec2", "vec3", "vec4"};
    for (const PixelInput& in : inputs)
    {
        // Checked before the table lookup below, which indexes by components minus one.
        if (in.components < 1 || in.components > 4)
        {
            messages +=
                "cannot read '" + in.name + "' with " + std::to_string(in.components) + " components\n";
            return false;
        }
        const std::string type = kVectors[in.components - 1];
        // This must match SPIRV-Cross's output character for character. The leading newline ties
        // it to the start of a line, and the semicolon keeps a name ending in 1 from matching one
        // ending in 12.
        const std::string declaration = "\nin " + type + " " + in.name + ";";
        const std::size_t at = glslText.find(declaration);
        if (at == std::string::npos)
            continue; // never read
        // OpenGL puts pixel centres at halves, so a gl_FragCoord.x of 10.5 becomes column 10.
        const char* value = in.face ? "(gl_FrontFacing ? 1.0 : -1.0)" : "(gl_FragCoord.xy - vec2(0.5))";
        std::string expression;
        // The value is widened to the declared type so that existing swizzles still compile. A
        // three-component position becomes vec3((gl_FragCoord.xy - vec2(0.5)), 0.0); a
        // one-component one takes .x.
        if (in.face)
            expression = in.components == 1 ? value : type + "(" + value + ")";
        else if (in.components == 1)
            expression = std::string(value) + ".x";
        else if (in.components == 2)
            expression = value;
        else
            expression = type + "(" + value + (in.components == 3 ? ", 0.0)" : ", 0.0, 0.0)");
        // The macro takes the place of the declaration, so later uses of the name expand to the
        // built-in expression. The kept newline is needed because a preprocessor directive must
        // begin its line.
        glslText.replace(at, declaration.size(), "\n#define " + in.name + " " + expression);
    }
    return true;
}

// Shader model 3 stages have 16 integer and 16 bool registers.
constexpr UINT kIntOrBoolRegisters = 16;

// Marks [first, first + count) of an integer or bool file taken; false when
// part of it already was.
bool takeRegisters(std::vector<bool>& taken, UINT first, UINT count)
{
    // Grows the file on demand, so an index past the vector's end means a free register, a
    // convention firstFreeRegisters relies on.
    if (taken.size() < first + count)
        taken.resize(first + count, false);
    bool free = true;
    // The loop does not stop at a clash: the whole range ends up marked even when the result is
    // false. With 0 and 1 taken, asking for first 1 and count 2 returns false and also marks 2.
    for (UINT r = first; r < first + count; ++r)
    {
        free = free && !taken[r];
        taken[r] = true;
    }
    return free;
}

// Finds the lowest run of count free registers. With 0 and 2 taken, count 1 gives 1 and count 2
// gives 3. The search ends because registers past the vector's end count as free. It marks
// nothing; the caller does that with takeRegisters.
UINT firstFreeRegisters(const std::vector<bool>& taken, UINT count)
{
    for (UINT first = 0;; ++first)
    {
        bool free = true;
        for (UINT r = first; r < first + count && free; ++r)
            free = r >= taken.size() || !taken[r];
        if (free)
            return first;
    }
}

// The index of a "TEXCOORDn" semantic, or -1 for any other.
long texCoordIndex(const std::string& normalized)
{
    static constexpr std::string_view kTexCoord = "TEXCOORD";
    // At most nine digits may follow the prefix, so the index cannot overflow even a 32-bit long.
    if (normalized.compare(0, kTexCoord.size(), kTexCoord) != 0 || normalized.size() > kTexCoord.size() + 9)
        return -1;
    long index = 0;
    for (std::size_t i = kTexCoord.size(); i < normalized.size(); ++i)
    {
        if (!std::isdigit(static_cast<unsigned char>(normalized[i])))
            return -1;
        index = index * 10 + (normalized[i] - '0');
    }
    return index;
}

// False, with the reason, when the constants, samplers or interpolators the
// compiled stage uses do not fit the registers of its shader model.
bool fitsRegisters(const ShaderProfile& profile, const std::vector<D3DXShaderConstant>& constants,
                   long highestTexCoord, std::string& messages)
{
    const RegisterLimits limits = registerLimits(profile);
    UINT floats = 0;
    UINT samplers = 0;
    // Need is measured by the highest register reached, not by the number used, so gaps count. A
    // constant at register 220 spanning 4 registers needs 224, which just fits ps_3_0. Samplers
    // take one register each.
    for (const D3DXShaderConstant& c : constants)
        if (c.registerSet == D3DXRS_FLOAT4)
            floats = std::max(floats, c.registerIndex + c.registerCount);
        else if (c.registerSet == D3DXRS_SAMPLER)
            samplers = std::max(samplers, c.registerIndex + 1);
    // Always returns false, so a failing check can add its message and leave in one statement.
    const auto tooMany = [&](const char* what, unsigned long needed, UINT has)
    {
        messages += profile.name + " has " + std::to_string(has) + " " + what +
                    " registers; the shader needs " + std::to_string(needed) + "\n";
        return false;
    };
    if (floats > limits.floats)
        return tooMany("float constant", floats, limits.floats);
    if (samplers > limits.samplers)
        return tooMany("sampler", samplers, limits.samplers);
    // Compared as signed long because -1 stands for no texture coordinate; as unsigned it would
    // exceed every limit. On ps_2_0, TEXCOORD8 needs 9 registers where there are 8 and is refused.
    if (highestTexCoord >= static_cast<long>(limits.texCoords))
        return tooMany("texture coordinate", static_cast<unsigned long>(highestTexCoord) + 1,
                       limits.texCoords);
    return true;
}

// Works out the register layout from the SPIR-V, renames the resources, then emits the GLSL.
// Names, decorations and options must all be settled before glsl.compile(), which writes them into
// the text. SPIRV-Cross signals failure by throwing, which compileHlsl catches.
bool reflectAndTranslate(const std::vector<std::uint32_t>& spirv, glslang::TProgram& program,
                         const ShaderProfile& profile,
                         const std::map<std::string, HlslText::DeclaredRegister>& declared,
                         CompileOutput& out)
{
    const bool pixelStage = profile.pixelStage;
    spirv_cross::CompilerGLSL glsl(spirv);
    spirv_cross::CompilerGLSL::Options options;
    options.version = 330;
    options.es = false;
    options.enable_420pack_extension = false;
    glsl.set_common_options(options);
    const spirv_cross::ShaderResources resources = glsl.get_shader_resources();

    // Which globals were declared bool: SPIR-V keeps them as uint.
    std::set<std::string> boolNames;
    for (int i = 0; i < program.getNumUniformVariables(); ++i)
    {
        const glslang::TObjectReflection& u = program.getUniform(i);
        if (u.getType() && u.getType()->getBasicType() == glslang::EbtBool)
            boolNames.insert(u.name);
    }

    // Float constants go into a single array per stage, so a second block would have no place in
    // the register numbering.
    if (resources.uniform_buffers.size() > 1)
    {
        out.messages += "constant buffers are not supported; declare constants at file scope\n";
        return false;
    }
    // SPIRV-Cross can flatten a block to one array only when its members share a basic type, so a
    // single integer or bool member turns this off for the whole block.
    bool flatten = true;
    UINT floatRegisters = 0;
    // Integer and bool registers are files of their own in Direct3D 9, and
    // glslang drops their numbers: the ones the text declares are taken
    // from it, the rest fill the lowest free registers in the order declared.
    std::vector<bool> intTaken, boolTaken;
    std::vector<std::pair<std::size_t, bool>> unplaced; // constant, is bool
    for (const spirv_cross::Resource& ub : resources.uniform_buffers)
    {
        const spirv_cross::SPIRType& block = glsl.get_type(ub.base_type_id);
        std::set<std::uint32_t> active;
        // Collects the members the shader really accesses. Others still occupy space in the block
        // but get no entry in the constant table.
        for (const spirv_cross::BufferRange& range : glsl.get_active_buffer_ranges(ub.id))
            active.insert(range.index);
        for (std::uint32_t m = 0; m < block.member_types.size(); ++m)
        {
            const spirv_cross::SPIRType& type = glsl.get_type(block.member_types[m]);
            const UINT offset = glsl.type_struct_member_offset(block, m);
            const UINT end = offset + static_cast<UINT>(glsl.get_declared_struct_member_size(block, m));
            D3DXShaderConstant c;
            c.name = glsl.get_member_name(ub.base_type_id, m);
            if (type.basetype == spirv_cross::SPIRType::Float)
            {
                // Rounds the end up to whole registers: a float3 at offset 16 ends at 28 and makes
                // the count 2. This comes before the tests that may drop the constant, so the
                // array covers unread and undescribed members too.
                floatRegisters = std::max(floatRegisters, (end + 15) / 16);
                if (!describeFloatOrInt(glsl, block, ub.base_type_id, m, c))
                    continue;
                c.registerSet = D3DXRS_FLOAT4;
                c.type = D3DXPT_FLOAT;
                // A register is 16 bytes, so a member at offset 32 starts at register 2. HLSL
                // offsets were requested from glslang for this.
                c.registerIndex = offset / 16;
            }
            else
            {
                flatten = false;
                const bool isBool = boolNames.count(c.name) != 0;
                if (!describeFloatOrInt(glsl, block, ub.base_type_id, m, c))
                    continue;
                c.registerSet = isBool ? D3DXRS_BOOL : D3DXRS_INT4;
                c.type = isBool ? D3DXPT_BOOL : D3DXPT_INT;
                const auto reg = declared.find(c.name);
                // A declared register counts only if it belongs to the matching file. An int
                // declared with a "c" register, for instance, is placed automatically like one
                // with no declaration.
                if (reg != declared.end() && reg->second.set == (isBool ? 'b' : 'i'))
                {
                    c.registerIndex = reg->second.index;
                    // The whole range must fit: 4 registers starting at 14 would reach 18 and are
                    // refused.
                    if (c.registerIndex + c.registerCount > kIntOrBoolRegisters)
                    {
                        out.messages += "register " + std::string(1, reg->second.set) +
                                        std::to_string(c.registerIndex) + " of '" + c.name +
                                        "' is past the " + std::to_string(kIntOrBoolRegisters) +
                                        " the stage has\n";
                        return false;
                    }
                    // Done before the check for use, so an unread constant with a declared
                    // register still reserves it, and a clash with it is still an error.
                    if (!takeRegisters(isBool ? boolTaken : intTaken, c.registerIndex, c.registerCount))
                    {
                        out.messages += "register " + std::string(1, reg->second.set) +
                                        std::to_string(c.registerIndex) + " of '" + c.name +
                                        "' is already taken\n";
                        return false;
                    }
                }
                else
                    unplaced.emplace_back(out.blob.constants.size(), isBool);
            }
            if (active.count(m))
                out.blob.constants.push_back(std::move(c));
            else if (!unplaced.empty() && unplaced.back().first == out.blob.constants.size())
                unplaced.pop_back();
        }
        // Runs after the whole block has been walked, so registers declared later are already
        // taken. Given "int a; int b : register(i0);", with both read, a gets register 1.
        for (const auto& [index, isBool] : unplaced)
        {
            D3DXShaderConstant& c = out.blob.constants[index];
            std::vector<bool>& taken = isBool ? boolTaken : intTaken;
            c.registerIndex = firstFreeRegisters(taken, c.registerCount);
            takeRegisters(taken, c.registerIndex, c.registerCount);
        }
        const char* fileName =
            pixelStage ? D3DXShaderBlob::kPixelRegisterFile : D3DXShaderBlob::kVertexRegisterFile;
        glsl.set_name(ub.id, fileName);
        glsl.set_name(ub.base_type_id, fileName);
        if (flatten)
            glsl.flatten_buffer_block(ub.id);
        else
        {
            // The current options are copied so that the GLSL version and the other settings
            // survive. The members are then emitted as ordinary uniforms, without a uniform block.
            spirv_cross::CompilerGLSL::Options plain = glsl.get_common_options();
            plain.emit_uniform_buffer_as_plain_uniforms = true;
            glsl.set_common_options(plain);
        }
    }
    // Non-zero only when the constants are one flattened array; mixed blocks and shaders without
    // constants give 0.
    out.blob.floatRegisters = flatten ? floatRegisters : 0;

    for (const spirv_cross::Resource& sampler : resources.sampled_images)
    {
        const spirv_cross::SPIRType& type = glsl.get_type(sampler.type_id);
        D3DXShaderConstant c;
        c.name = sampler.name;
        c.registerSet = D3DXRS_SAMPLER;
        // The binding comes from the sampler's declared register, or from mapIO, which assigns one
        // when none was declared.
        c.registerIndex = glsl.get_decoration(sampler.id, spv::DecorationBinding);
        c.registerCount = 1;
        c.parameterClass = D3DXPC_OBJECT;
        switch (type.image.dim)
        {
        case spv::Dim1D:
            c.type = D3DXPT_SAMPLER1D;
            break;
        case spv::Dim3D:
            c.type = D3DXPT_SAMPLER3D;
            break;
        case spv::DimCube:
            c.type = D3DXPT_SAMPLERCUBE;
            break;
        default:
            c.type = D3DXPT_SAMPLER2D;
            break;
        }
        c.rows = c.columns = c.elements = 1;
        // The table keeps the HLSL name, copied above, while the GLSL gets the stage's prefix and
        // the register number, so the two names differ from here on.
        glsl.set_name(sampler.id, (pixelStage ? D3DXShaderBlob::kPixelSamplerPrefix
                                              : D3DXShaderBlob::kVertexSamplerPrefix) +
                                      std::to_string(c.registerIndex));
        out.blob.constants.push_back(std::move(c));
    }

    // Vertex inputs and the varyings between the stages by semantic.
    // glslang splits an array member into one variable per element and tags
    // them all with the array's semantic: "TEXCOORD2" for every element of
    // "float4 m[4] : TEXCOORD2". The elements take TEXCOORD2 to TEXCOORD5,
    // as on Direct3D, in their order.
    long highestTexCoord = -1; // of the interpolators
    // Renames the variables that carry a semantic and skips the rest. repeats starts at 0 for each
    // raw semantic, so the first variable keeps its own index and each repeat moves up by one.
    // Vertex inputs pass interpolators as false, since their texture coordinates do not use
    // interpolator registers.
    const auto renameBySemantic = [&](const spirv_cross::SmallVector<spirv_cross::Resource>& list,
                                      const char* prefix, bool interpolators)
    {
        std::map<std::string, unsigned> repeats;
        for (const spirv_cross::Resource& r : list)
        {
            const std::string& semantic = glsl.get_decoration_string(r.id, spv::DecorationUserSemantic);
            if (semantic.empty())
                continue;
            const std::string named =
                HlslText::offsetSemantic(HlslText::normalizedSemantic(semantic), repeats[semantic]++);
            if (interpolators)
                highestTexCoord = std::max(highestTexCoord, texCoordIndex(named));
            glsl.set_name(r.id, prefix + named);
            glsl.unset_decoration(r.id, spv::DecorationLocation);
        }
    };
    if (pixelStage)
        renameBySemantic(resources.stage_inputs, D3DXShaderBlob::kVaryingPrefix, true);
    else
    {
        renameBySemantic(resources.stage_inputs, D3DXShaderBlob::kAttributePrefix, false);
        renameBySemantic(resources.stage_outputs, D3DXShaderBlob::kVaryingPrefix, true);
    }
    // Needs the complete constant list and highestTexCoord, so it follows the sampler and semantic
    // passes. It saves emitting GLSL for a shader that is refused anyway.
    if (!fitsRegisters(profile, out.blob.constants, highestTexCoord, out.messages))
        return false;
    std::vector<PixelInput> pixelInputs;
    if (pixelStage)
        for (const spirv_cross::Resource& r : resources.stage_inputs)
        {
            const std::string semantic =
                HlslText::normalizedSemantic(glsl.get_decoration_string(r.id, spv::DecorationUserSemantic));
            const bool face = semantic == "VFACE0";
            if (!face && semantic != "VPOS0")
                continue;
            // Overrides the varying name given above. The id suffix keeps names unique, and the
            // same name is stored so that the emitted declaration can be found after compile().
            const std::string name = std::string(face ? "q_VFACE" : "q_VPOS") + std::to_string(r.id);
            glsl.set_name(r.id, name);
            pixelInputs.push_back({name, face, glsl.get_type(r.type_id).vecsize});
        }
    out.blob.glsl = glsl.compile();
    return pixelInputsFromBuiltIns(out.blob.glsl, pixelInputs, out.messages);
}

bool compileHlsl(const std::string& source, const ShaderProfile& profile, const char* entry,
                 ID3DXInclude* include, CompileOutput& out)
{
    GlslangProcess::ensure();
    const EShLanguage stage = profile.pixelStage ? EShLangFragment : EShLangVertex;
    glslang::TShader shader(stage);
    // glslang keeps these pointers rather than copying the text, so source, text and length must
    // stay alive and unchanged until parsing ends.
    const char* text = source.c_str();
    const int length = static_cast<int>(source.size());
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEntryPoint(entry);
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write each variable's HLSL semantic into the SPIR-V. Without it the
    // UserSemantic strings would be empty, and reflectAndTranslate could neither rename varyings
    // nor recognise VPOS and VFACE.
    shader.setEnvTargetHlslFunctionality1();
    // Lets mapIO give bindings to samplers that declare no register.
    shader.setAutoMapBindings(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslOffsets | EShMsgHlslDX9Compatible);
    std::string includeErrors;
    IncludeBridge includer(include, !profile.pixelStage, includeErrors);
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages, includer);
    // Both logs are taken before the result is tested, so warnings from a successful parse reach
    // the caller as well.
    out.messages += includeErrors;
    out.messages += shader.getInfoLog();
    if (!parsed)
        return false;

    // Declared after the shader, so it is destroyed first; it holds a pointer to the shader, not a
    // copy.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO())
    {
        out.messages += program.getInfoLog();
        return false;
    }
    if (program.getIntermediate(stage)->getNumEntryPoints() == 0)
    {
        out.messages += std::string("ERROR: entry point '") + entry + "' not found\n";
        return false;
    }
    // Must run before reflectAndTranslate, which asks the program for its uniforms to tell bool
    // from uint.
    program.buildReflection();
    std::vector<std::uint32_t> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions spvOptions;
    spvOptions.disableOptimizer = false; // HLSL needs the legalisation passes
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &logger, &spvOptions);
    out.messages += logger.getAllMessages();
    if (spirv.empty())
        return false;
    try
    {
        return reflectAndTranslate(spirv, program, profile, HlslText::declaredRegisters(source), out);
    }
    catch (const spirv_cross::CompilerError& e)
    {
        out.messages += std::string("cannot translate to GLSL: ") + e.what() + "\n";
        return false;
    }
}
} // namespace

HRESULT D3DXCompileShader(const char* srcData, UINT srcLength, const D3DXMACRO* defines,
                          ID3DXInclude* include, const char* functionName, const char* profile, DWORD,
                          ID3DXBuffer** shader, ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable)
{
    // Outputs are cleared before any check, so every failure path leaves null rather than a stale
    // pointer; errorMsgs may then receive a text.
    if (shader)
        *shader = nullptr;
    if (errorMsgs)
        *errorMsgs = nullptr;
    if (constantTable)
        *constantTable = nullptr;
    ShaderProfile parsedProfile;
    if (!srcData || !isName(functionName) || !parseProfile(profile, parsedProfile))
    {
        setText(errorMsgs,
                std::string("D3DXCompileShader - invalid call: bad source, entry point or profile '") +
                    (profile ? profile : "") + "'\n");
        return D3DERR_INVALIDCALL;
    }

    std::string source;
    // The list ends at an entry with a null Name, and a null defines means no macros. An entry
    // {"N", "4"} becomes the line "#define N 4"; a null Definition gives an empty macro.
    for (const D3DXMACRO* m = defines; m && m->Name; ++m)
    {
        if (!isName(m->Name))
        {
            setText(errorMsgs, std::string("D3DXCompileShader - invalid macro name '") + m->Name + "'\n");
            return D3DERR_INVALIDCALL;
        }
        std::string value = m->Definition ? m->Definition : "";
        // A line break in the value would end the directive and leave the rest as stray source, so
        // breaks become spaces.
        for (char& c : value)
            c = c == '\n' || c == '\r' ? ' ' : c;
        source += "#define " + std::string(m->Name) + " " + value + "\n";
    }
    // The macros take lines of their own; the text's own numbering starts after them.
    std::string body(srcData, strnlen(srcData, srcLength));
    // These rewrites touch the body alone, before it is joined to the macro lines, so macro
    // definitions reach the preprocessor as the caller wrote them.
    HlslText::hoistUniformParameters(body, functionName);
    if (!parsedProfile.pixelStage)
        HlslText::renamePositionSemantic(body);
    source += body;

    CompileOutput out;
    out.blob.pixelStage = parsedProfile.pixelStage;
    out.blob.major = parsedProfile.major;
    out.blob.minor = parsedProfile.minor;
    const bool compiled = compileHlsl(source, parsedProfile, functionName, include, out);
    if (!compiled)
    {
        // Some failures leave no text, such as empty SPIR-V without a log. The fallback ensures a
        // caller who asked for messages gets one with E_FAIL.
        setText(errorMsgs, out.messages.empty() ? std::string("compilation failed\n") : out.messages);
        return E_FAIL;
    }
    if (!out.messages.empty())
        setText(errorMsgs, out.messages);
    const std::vector<std::uint8_t> bytes = out.blob.write();
    // With a null shader the blob is still built but not handed out, so a caller can compile just
    // for the messages or the constant table.
    setBuffer(shader, bytes.data(), bytes.size());
    if (constantTable)
        *constantTable = makeD3DXConstantTable(out.blob.constants);
    return S_OK;
}
