/*
 * Compiles short HLSL sources through D3DXCompileShader and checks what comes out: the GLSL held
 * in the code blob, the constant table, the register numbers and the error text. Each test fills a
 * Compiled by way of compile(), asserts on its result, and only then reads the blob or looks
 * constants up by name, since both helpers dereference pointers that a failed compile leaves null.
 * MapInclude serves include files from memory and records which were opened. The last two tests
 * turn to the readers, feeding them foreign, cut and altered bytes that they must refuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "shim/d3dx9/d3dx9.h"
#include "shim/d3dx9/d3dxShaderBlob.h"
#include "support/logCapture.h"

namespace
{
// The shape the shader generator writes: structs of semantics, uniforms as
// parameters of main with their registers.
const char* const kVertexShader = R"(#if QUENOR_SM != 30
#error wrong shader model
#endif
struct VertData
{
   float3 position        : POSITION;
   float4 diffuse         : COLOR;
   float2 texCoord        : TEXCOORD0;
};
struct ConnectData
{
   float4 hpos            : POSITION;
   float4 vertColor       : COLOR;
   float2 out_texCoord    : TEXCOORD0;
};
ConnectData main( VertData IN,
                  uniform float4x4 modelview       : register(C10),
                  uniform float4 lights[8]         : register(C20),
                  uniform bool useLights
)
{
   ConnectData OUT;
   OUT.hpos = mul(modelview, float4(IN.position.xyz, 1));
   if (useLights)
      OUT.hpos.x += lights[3].x;
   OUT.vertColor = IN.diffuse;
   OUT.out_texCoord = IN.texCoord;
   return OUT;
}
)";

// The registers here are what the tests look for later: S3 shows up as qps_3 in the GLSL, C2 as
// qpc[2], and clip() as discard. Renumbering a register means changing those expectations too.
const char* const kPixelShader = R"(struct ConnectData
{
   float4 vertColor       : COLOR;
   float2 texCoord        : TEXCOORD0;
};
struct Fragout
{
   float4 col : COLOR0;
};
Fragout main( ConnectData IN,
              uniform sampler2D diffuseMap : register(S3),
              uniform float4 tint          : register(C2)
)
{
   Fragout OUT;
   OUT.col = tex2D(diffuseMap, IN.texCoord) * IN.vertColor * tint;
   clip(OUT.col.a - 0.5);
   return OUT;
}
)";

// The pair of nulls ends the list. The vertex source runs into its #error unless QUENOR_SM expands
// to 30, so a successful compile also proves that macros reach the preprocessor.
const D3DXMACRO kSM30[] = {{"QUENOR_SM", "30"}, {nullptr, nullptr}};

// Owns the outputs of one compile. Copying is deleted because two copies would each release the
// same pointers.
struct Compiled
{
    // Starts as a failure, so an object that was never compiled into cannot pass for a success.
    HRESULT result = E_FAIL;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* table = nullptr;

    Compiled() = default;
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled()
    {
        // The casts to the shared base let one loop release three different interfaces. Null
        // entries are normal, as a failed compile yields no code and no table.
        for (D3D9Object* o : {static_cast<D3D9Object*>(code), static_cast<D3D9Object*>(errors),
                              static_cast<D3D9Object*>(table)})
            if (o)
                o->Release();
    }
    std::string errorText() const
    {
        // Reads the buffer as a null-terminated string. Without a buffer it gives an empty text,
        // so tests can stream it into a message whatever the outcome.
        return errors ? std::string(static_cast<const char*>(errors->GetBufferPointer())) : std::string();
    }
    D3DXShaderBlob blob() const
    {
        // Call only after a successful compile, because code is dereferenced. The check is an
        // EXPECT since gtest's ASSERT macros return without a value and cannot stand in a function
        // that returns one. When reading fails, the reason in why goes into the test output.
        D3DXShaderBlob b;
        std::string why;
        EXPECT_TRUE(
            b.read(static_cast<const std::uint8_t*>(code->GetBufferPointer()), code->GetBufferSize(), why))
            << why;
        return b;
    }
    // The description of the constant of that name; Name is null when absent.
    D3DXCONSTANT_DESC find(const char* name) const
    {
        // Walks the top-level constants by index and compares names, which tests the enumeration
        // as well as the entry itself. It needs a non-null table. count goes in as 1, the room for
        // descriptions that desc offers.
        D3DXCONSTANTTABLE_DESC tableDesc{};
        EXPECT_EQ(table->GetDesc(&tableDesc), S_OK);
        for (UINT i = 0; i < tableDesc.Constants; ++i)
        {
            D3DXCONSTANT_DESC desc{};
            UINT count = 1;
            EXPECT_EQ(table->GetConstantDesc(table->GetConstant(nullptr, i), &desc, &count), S_OK);
            if (std::strcmp(desc.Name, name) == 0)
                return desc;
        }
        return D3DXCONSTANT_DESC{};
    }
};

// The entry point is fixed to main and the flags to 0. Pass a fresh Compiled each time: the output
// pointers are handed over as they are, and nothing here releases what they held before.
void compile(Compiled& out, const std::string& source, const char* profile, ID3DXInclude* include = nullptr,
             const D3DXMACRO* macros = kSM30)
{
    out.result = D3DXCompileShader(source.c_str(), static_cast<UINT>(source.size()), macros, include, "main",
                                   profile, 0, &out.code, &out.errors, &out.table);
}

// Files by path; resolves like the engine's include handler: beside the
// including file first, then the name alone.
class MapInclude final : public ID3DXInclude
{
public:
    // Open hands out pointers into these strings instead of copies, so the entries must stay
    // unchanged while a compile runs.
    std::map<std::string, std::string> files;
    // A stack whose top is the folder of the file being read now. The first entry stands for the
    // folder of the main source, which is passed as text and has no path of its own.
    std::vector<std::string> folders{"shaders/lighting"};
    // Resolved paths in the order they were opened, not the names as written in the #include
    // lines.
    std::vector<std::string> opened;
    int closes = 0;

    HRESULT Open(D3DXINCLUDE_TYPE, const char* fileName, const void*, const void** data, UINT* bytes) override
    {
        // With shaders/lighting on top, deeper/inner.hlsl is tried as
        // shaders/lighting/deeper/inner.hlsl first. The stack must not be empty here, which holds
        // as long as each Close matches a successful Open.
        for (const std::string& path : {folders.back() + "/" + fileName, std::string(fileName)})
        {
            auto it = files.find(path);
            if (it == files.end())
                continue;
            opened.push_back(path);
            // A path without a slash is pushed whole, because rfind gives npos and substr then
            // keeps everything. After self.hlsl the next lookup tries self.hlsl/self.hlsl, misses,
            // and finds the bare name again, so the self-include test really recurses.
            folders.push_back(path.substr(0, path.rfind('/')));
            *data = it->second.c_str();
            *bytes = static_cast<UINT>(it->second.size());
            return S_OK;
        }
        // Nothing was pushed on this path, so a failed Open must not be followed by a Close.
        return E_FAIL;
    }
    HRESULT Close(const void*) override
    {
        ++closes;
        // Returns to the includer's folder, so that its next #include resolves beside it and not
        // beside the file just finished.
        folders.pop_back();
        return S_OK;
    }
};
} // namespace

TEST(D3DXCompileShader, GeneratorPairCompilesToGlsl330)
{
    Compiled vs, ps;
    compile(vs, kVertexShader, "vs_3_0");
    ASSERT_EQ(vs.result, S_OK) << vs.errorText();
    compile(ps, kPixelShader, "ps_3_0");
    ASSERT_EQ(ps.result, S_OK) << ps.errorText();

    const D3DXShaderBlob v = vs.blob(), p = ps.blob();
    EXPECT_FALSE(v.pixelStage);
    EXPECT_TRUE(p.pixelStage);
    EXPECT_EQ(v.major, 3u);
    // rfind with position 0 can match only at the start, so this demands that the version line
    // comes first, as GLSL requires.
    EXPECT_EQ(v.glsl.rfind("#version 330", 0), 0u) << v.glsl;
    EXPECT_NE(v.glsl.find("gl_Position"), std::string::npos) << v.glsl;
    // Vertex inputs and the varyings both stages share are named by semantic.
    for (const char* name : {"qa_POSITION0", "qa_COLOR0", "qa_TEXCOORD0", "qv_COLOR0", "qv_TEXCOORD0"})
        EXPECT_NE(v.glsl.find(name), std::string::npos) << name << "\n" << v.glsl;
    for (const char* name : {"qv_COLOR0", "qv_TEXCOORD0", "qps_3", "qpc[2]", "discard"})
        EXPECT_NE(p.glsl.find(name), std::string::npos) << name << "\n" << p.glsl;
    // The count is the highest register plus one, not the number of constants: tint alone sits in
    // c2, which makes 3.
    EXPECT_EQ(p.floatRegisters, 3u);
}

TEST(D3DXCompileShader, ConstantTableMatchesRegisters)
{
    Compiled vs, ps;
    compile(vs, kVertexShader, "vs_3_0");
    ASSERT_EQ(vs.result, S_OK) << vs.errorText();
    compile(ps, kPixelShader, "ps_3_0");
    ASSERT_EQ(ps.result, S_OK) << ps.errorText();

    // A column-major float4x4 takes one register per column, so modelview covers c10 to c13.
    const D3DXCONSTANT_DESC matrix = vs.find("modelview");
    ASSERT_NE(matrix.Name, nullptr);
    EXPECT_EQ(matrix.RegisterSet, D3DXRS_FLOAT4);
    EXPECT_EQ(matrix.RegisterIndex, 10u);
    EXPECT_EQ(matrix.RegisterCount, 4u);
    EXPECT_EQ(matrix.Class, D3DXPC_MATRIX_COLUMNS);
    EXPECT_EQ(matrix.Rows, 4u);
    EXPECT_EQ(matrix.Columns, 4u);
    EXPECT_EQ(matrix.Elements, 1u);

    // The shader reads only lights[3], yet the table must report the whole declared array, c20 to
    // c27.
    const D3DXCONSTANT_DESC lights = vs.find("lights");
    ASSERT_NE(lights.Name, nullptr);
    EXPECT_EQ(lights.RegisterIndex, 20u);
    EXPECT_EQ(lights.RegisterCount, 8u);
    EXPECT_EQ(lights.Class, D3DXPC_VECTOR);
    EXPECT_EQ(lights.Columns, 4u);
    EXPECT_EQ(lights.Elements, 8u);

    // useLights declares no register, so only its set and type are checked and its index is left
    // open.
    const D3DXCONSTANT_DESC flag = vs.find("useLights");
    ASSERT_NE(flag.Name, nullptr);
    EXPECT_EQ(flag.RegisterSet, D3DXRS_BOOL);
    EXPECT_EQ(flag.Type, D3DXPT_BOOL);

    const D3DXCONSTANT_DESC sampler = ps.find("diffuseMap");
    ASSERT_NE(sampler.Name, nullptr);
    EXPECT_EQ(sampler.RegisterSet, D3DXRS_SAMPLER);
    EXPECT_EQ(sampler.RegisterIndex, 3u);
    EXPECT_EQ(sampler.Type, D3DXPT_SAMPLER2D);
    const D3DXCONSTANT_DESC tint = ps.find("tint");
    ASSERT_NE(tint.Name, nullptr);
    EXPECT_EQ(tint.RegisterIndex, 2u);
    EXPECT_EQ(tint.Class, D3DXPC_VECTOR);

    // The table read back from the code is the same table.
    ID3DXConstantTable* again = nullptr;
    // The call takes no size, only the start of the code. The table it returns is separate from
    // the one ps owns, which is why it is released by hand below.
    ASSERT_EQ(D3DXGetShaderConstantTable(static_cast<const DWORD*>(ps.code->GetBufferPointer()), &again),
              S_OK);
    D3DXCONSTANTTABLE_DESC desc{};
    ASSERT_EQ(again->GetDesc(&desc), S_OK);
    // The two are diffuseMap and tint: samplers count as constants too.
    EXPECT_EQ(desc.Constants, 2u);
    again->Release();
}

TEST(D3DXCompileShader, MatrixShapesTakeTheirRegisters)
{
    // {declaration, name, register count, class, rows, columns}
    struct Case
    {
        const char* declaration;
        UINT registers;
        D3DXPARAMETER_CLASS parameterClass;
        UINT rows, columns;
    };
    // Column-major matrices take one register per column, row_major ones one per row, and arrays
    // multiply that. So float4x3 needs 3, the same shape as row_major 4, float3x4 needs 4, and two
    // float4x4 need 2 * 4 = 8. Rows and Columns keep the declared shape whatever the packing.
    const Case cases[] = {
        {"float4x3 m : register(c4)", 3, D3DXPC_MATRIX_COLUMNS, 4, 3},
        {"row_major float4x3 m : register(c4)", 4, D3DXPC_MATRIX_ROWS, 4, 3},
        {"float3x4 m : register(c4)", 4, D3DXPC_MATRIX_COLUMNS, 3, 4},
        {"float4x4 m[2] : register(c4)", 8, D3DXPC_MATRIX_COLUMNS, 4, 4},
    };
    for (const Case& c : cases)
    {
        // The body suits every case: m[1][1] is a scalar on a plain matrix but a whole row on the
        // array, and the cast to float takes its first component.
        const std::string source = std::string("uniform ") + c.declaration +
                                   ";\nfloat4 main(float4 p : TEXCOORD0) : COLOR { return p.xxxx * "
                                   "(float)m[1][1] + p; }\n";
        Compiled ps;
        compile(ps, source, "ps_3_0");
        ASSERT_EQ(ps.result, S_OK) << c.declaration << "\n" << ps.errorText();
        const D3DXCONSTANT_DESC d = ps.find("m");
        ASSERT_NE(d.Name, nullptr) << c.declaration;
        EXPECT_EQ(d.RegisterIndex, 4u) << c.declaration;
        EXPECT_EQ(d.RegisterCount, c.registers) << c.declaration;
        EXPECT_EQ(d.Class, c.parameterClass) << c.declaration;
        EXPECT_EQ(d.Rows, c.rows) << c.declaration;
        EXPECT_EQ(d.Columns, c.columns) << c.declaration;
    }
}

TEST(D3DXCompileShader, IntegerConstantsLeaveTheRegisterFile)
{
    Compiled ps;
    compile(ps,
            "uniform int count;\nuniform float4 c : register(c1);\n"
            "float4 main(float4 p : TEXCOORD0) : COLOR { return p * count + c; }\n",
            "ps_3_0");
    ASSERT_EQ(ps.result, S_OK) << ps.errorText();
    // count declares no register, so only its set is checked. c still reports register 1 in the
    // table although the blob has no float array for it to live in.
    EXPECT_EQ(ps.find("count").RegisterSet, D3DXRS_INT4);
    EXPECT_EQ(ps.find("c").RegisterIndex, 1u);
    // Mixed kinds cannot share one vec4 array: they stay plain uniforms.
    EXPECT_EQ(ps.blob().floatRegisters, 0u);
}

TEST(D3DXCompileShader, IntegerAndBoolConstantsKeepTheirRegisters)
{
    // Declared registers are kept; the others fill the lowest free ones.
    Compiled ps;
    // Covers globals and a parameter of main, declared and undeclared registers, and the form of
    // register() that names the stage before the register.
    compile(ps,
            "uniform int4 loops : register(i2);\nuniform bool on : register(b3);\nuniform int plain;\n"
            "uniform bool also;\n"
            "float4 main(uniform int4 more : register(ps, i5), float4 p : TEXCOORD0) : COLOR\n"
            "{ return on && also ? p * loops.x * plain * more.y : p; }\n",
            "ps_3_0");
    ASSERT_EQ(ps.result, S_OK) << ps.errorText();
    // {name, register set, register}
    const std::tuple<const char*, D3DXREGISTER_SET, UINT> cases[] = {
        {"loops", D3DXRS_INT4, 2}, {"on", D3DXRS_BOOL, 3},   {"plain", D3DXRS_INT4, 0},
        {"also", D3DXRS_BOOL, 0},  {"more", D3DXRS_INT4, 5},
    };
    // Integer and bool registers are numbered apart, so plain and also can both get 0. With i2 and
    // i5 declared, the lowest free integer register is i0; with b3 declared, the lowest free bool
    // register is b0.
    for (const auto& [name, set, index] : cases)
    {
        const D3DXCONSTANT_DESC d = ps.find(name);
        ASSERT_NE(d.Name, nullptr) << name;
        EXPECT_EQ(d.RegisterSet, set) << name;
        EXPECT_EQ(d.RegisterIndex, index) << name;
    }

    // Two constants claim i1. The message names b, the later declaration, as the one at fault.
    Compiled clash;
    compile(clash,
            "uniform int a : register(i1);\nuniform int b : register(i1);\n"
            "float4 main(float4 p : TEXCOORD0) : COLOR { return p * a * b; }\n",
            "ps_3_0");
    EXPECT_EQ(clash.result, E_FAIL);
    EXPECT_NE(clash.errorText().find("register i1 of 'b' is already taken"), std::string::npos)
        << clash.errorText();
    // Sixteen registers run from b0 to b15. flags[0] would fit in b15, but flags[1] would need
    // b16, so the extent of the array counts and not just its first register.
    Compiled past;
    compile(past,
            "uniform bool flags[2] : register(b15);\n"
            "float4 main(float4 p : TEXCOORD0) : COLOR { return flags[1] ? p : -p; }\n",
            "ps_3_0");
    EXPECT_EQ(past.result, E_FAIL);
    EXPECT_NE(past.errorText().find("register b15 of 'flags' is past the 16 the stage has"),
              std::string::npos)
        << past.errorText();
}

TEST(D3DXCompileShader, IncludesResolveBesideTheirIncluder)
{
    MapInclude include;
    include.files["shaders/lighting/common.hlsl"] =
        "#include \"deeper/inner.hlsl\"\nfloat4 common() { return inner(); }\n";
    include.files["shaders/lighting/deeper/inner.hlsl"] =
        "#include \"leaf.hlsl\"\nfloat4 inner() { return leaf(); }\n";
    include.files["shaders/lighting/deeper/leaf.hlsl"] = "float4 leaf() { return float4(1, 0, 0, 1); }\n";
    // A decoy that cannot compile. It would be picked if leaf.hlsl were looked up beside the main
    // source instead of beside inner.hlsl, which includes it.
    include.files["shaders/lighting/leaf.hlsl"] = "this is not the file\n";
    Compiled ps;
    compile(ps, "#include \"common.hlsl\"\nfloat4 main() : COLOR { return common(); }\n", "ps_2_0", &include);
    ASSERT_EQ(ps.result, S_OK) << ps.errorText();
    const std::vector<std::string> expected = {"shaders/lighting/common.hlsl",
                                               "shaders/lighting/deeper/inner.hlsl",
                                               "shaders/lighting/deeper/leaf.hlsl"};
    // Compares order as well as paths, with each file opened once.
    EXPECT_EQ(include.opened, expected);
    // One Close for each of the three opens, which leaves the folder stack as it began.
    EXPECT_EQ(include.closes, 3);
}

TEST(D3DXCompileShader, BadSourcesFailWithMessages)
{
    MapInclude include;
    // Includes itself without a guard, so only a limit on the nesting depth can end the compile.
    include.files["self.hlsl"] = "#include \"self.hlsl\"\n";
    // {source, profile, text the messages must hold}
    struct Case
    {
        std::string source;
        const char* profile;
        const char* expected;
        // Arguments that are refused, such as an unsupported profile, give D3DERR_INVALIDCALL,
        // while sources that do not compile give E_FAIL.
        HRESULT result;
    };
    // The first source claims another path through #line, with a Windows line end, and the message
    // must use that path. The last one is valid HLSL that merely lacks main.
    const Case cases[] = {
        {"#line 1 \"shaders/common/bad.hlsl\"\r\nfloat4 main() : COLOR { return undefinedThing; }\n",
         "ps_3_0", "shaders/common/bad.hlsl", E_FAIL},
        {"float4 main( : COLOR {\n", "ps_3_0", "ERROR", E_FAIL},
        {"#include \"missing.hlsl\"\nfloat4 main() : COLOR { return 0; }\n", "ps_3_0", "missing.hlsl",
         E_FAIL},
        {"#include \"self.hlsl\"\nfloat4 main() : COLOR { return 0; }\n", "ps_3_0", "nested too deeply",
         E_FAIL},
        {"float4 main() : COLOR { return 0; }\n", "gs_4_0", "bad source, entry point or profile",
         D3DERR_INVALIDCALL},
        {"float4 other() : COLOR { return 0; }\n", "ps_3_0", "Entry point not found", E_FAIL},
    };
    for (const Case& c : cases)
    {
        Compiled ps;
        compile(ps, c.source, c.profile, &include);
        EXPECT_EQ(ps.result, c.result) << c.source;
        // A failure must leave both outputs null, so that callers have nothing to release but the
        // messages.
        EXPECT_EQ(ps.code, nullptr);
        EXPECT_EQ(ps.table, nullptr);
        EXPECT_NE(ps.errorText().find(c.expected), std::string::npos) << c.source << "\n" << ps.errorText();
    }
    // A macro name with spaces is a bad argument, not a bad source, hence D3DERR_INVALIDCALL even
    // though the shader itself is fine.
    const D3DXMACRO badMacro[] = {{"not a name", "1"}, {nullptr, nullptr}};
    Compiled ps;
    compile(ps, "float4 main() : COLOR { return 0; }\n", "ps_3_0", nullptr, badMacro);
    EXPECT_EQ(ps.result, D3DERR_INVALIDCALL);
}

TEST(D3DXCompileShader, RegistersPastTheShaderModelFail)
{
    // A pixel stage using float constants up to `floats`, a sampler at `sampler` and an interpolator at
    // TEXCOORD`texCoord`.
    const auto pixel = [](int floats, int sampler, int texCoord)
    {
        // Reading k[floats - 1] makes the last array element count as used, so pixel(33, 0, 0)
        // needs exactly 33 registers. For samplers and texture coordinates the need is the index
        // plus one: sampler 4 asks for 5.
        return "struct In { float2 uv : TEXCOORD" + std::to_string(texCoord) +
               "; };\n"
               "float4 main(In IN, uniform float4 k[" +
               std::to_string(floats) + "] : register(C0), uniform sampler2D map : register(S" +
               std::to_string(sampler) + ")) : COLOR\n{ return tex2D(map, IN.uv) * k[" +
               std::to_string(floats - 1) + "]; }\n";
    };
    const auto vertex = [](int texCoord, bool samples)
    {
        // The sampler is declared in both variants but read only when samples is true. vertex(7,
        // false) must compile for vs_2_0, which has no samplers, so a sampler that is never read
        // does not count against the limit.
        return "struct Out { float4 hpos : POSITION; float2 uv : TEXCOORD" + std::to_string(texCoord) +
               "; };\n"
               "Out main(float4 p : POSITION, uniform sampler2D height : register(S3))\n"
               "{ Out OUT; OUT.hpos = p; OUT.uv = p.xy; " +
               std::string(samples ? "OUT.hpos.y += tex2Dlod(height, float4(p.xy, 0, 0)).x; " : "") +
               "return OUT; }\n";
    };
    // {source, profile, an empty text when it compiles, else what the messages hold}
    const std::tuple<std::string, const char*, const char*> cases[] = {
        {pixel(32, 15, 7), "ps_2_0", ""},
        {pixel(33, 0, 0), "ps_2_0", "ps_2_0 has 32 float constant registers; the shader needs 33"},
        {pixel(33, 0, 0), "ps_3_0", ""},
        {pixel(225, 0, 0), "ps_3_0", "ps_3_0 has 224 float constant registers; the shader needs 225"},
        {pixel(1, 0, 8), "ps_2_0", "ps_2_0 has 8 texture coordinate registers; the shader needs 9"},
        {pixel(1, 0, 9), "ps_3_0", ""},
        {pixel(1, 0, 10), "ps_3_0", "ps_3_0 has 10 texture coordinate registers; the shader needs 11"},
        {pixel(1, 4, 0), "ps_1_1", "ps_1_1 has 4 sampler registers; the shader needs 5"},
        {vertex(7, false), "vs_2_0", ""},
        {vertex(8, false), "vs_2_0", "vs_2_0 has 8 texture coordinate registers; the shader needs 9"},
        {vertex(0, true), "vs_3_0", ""},
        {vertex(0, true), "vs_2_0", "vs_2_0 has 0 sampler registers; the shader needs 4"},
    };
    for (const auto& [source, profile, expected] : cases)
    {
        // Most limits are tried on both sides. pixel(32, 15, 7) fills ps_2_0 to its last constant
        // and texture coordinate, and one more of either is refused. An empty expected text marks
        // the cases that must compile.
        Compiled shader;
        compile(shader, source, profile);
        if (*expected == 0)
            EXPECT_EQ(shader.result, S_OK) << profile << "\n" << source << shader.errorText();
        else
        {
            EXPECT_EQ(shader.result, E_FAIL) << profile << "\n" << source;
            EXPECT_EQ(shader.code, nullptr);
            EXPECT_NE(shader.errorText().find(expected), std::string::npos) << shader.errorText();
        }
    }
}

TEST(D3DXGetShaderConstantTable, RefusesWhatIsNotABlob)
{
    // Must exist before the calls below, whose log lines it is asked about.
    test::LogCapture log;
    ID3DXConstantTable* table = nullptr;
    // Windows bytecode: the ps_3_0 version token, then an end token.
    ID3DXBuffer* windows = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(8, &windows), S_OK);
    // The same two tokens are used twice, first copied into a D3DX buffer and then straight from
    // the stack. Only where the bytes live differs, so the two log messages show which check
    // refused them.
    const std::uint32_t tokens[2] = {0xFFFF0300u, 0x0000FFFFu};
    std::memcpy(windows->GetBufferPointer(), tokens, sizeof(tokens));
    EXPECT_EQ(D3DXGetShaderConstantTable(static_cast<const DWORD*>(windows->GetBufferPointer()), &table),
              D3DERR_INVALIDCALL);
    EXPECT_TRUE(log.contains("D3DXGetShaderConstantTable - Direct3D bytecode cannot run here"));
    windows->Release();
    // Bytes outside any D3DX buffer are never read.
    EXPECT_EQ(D3DXGetShaderConstantTable(tokens, &table), D3DERR_INVALIDCALL);
    EXPECT_TRUE(log.contains("D3DXGetShaderConstantTable - code not in a D3DX buffer"));
    EXPECT_EQ(table, nullptr);
}

TEST(D3DXShaderBlob, EveryCutOrCorruptBlobIsRefused)
{
    Compiled ps;
    compile(ps, kPixelShader, "ps_3_0");
    ASSERT_EQ(ps.result, S_OK) << ps.errorText();
    const auto* bytes = static_cast<const std::uint8_t*>(ps.code->GetBufferPointer());
    const std::size_t size = ps.code->GetBufferSize();
    // Tries each proper prefix, from empty to one byte short. The full size is left out, because
    // that blob is valid.
    for (std::size_t cut = 0; cut < size; ++cut)
    {
        D3DXShaderBlob blob;
        std::string why;
        EXPECT_FALSE(blob.read(bytes, cut, why)) << cut;
    }
    // A constant count of a billion in a small file.
    std::vector<std::uint8_t> huge(bytes, bytes + size);
    const std::size_t glslLength = ps.blob().glsl.size();
    // The constant count follows 28 fixed bytes and the GLSL text, so with 100 bytes of text it
    // would start at byte 128. A change to the blob's layout must change this sum too, or the
    // patch below overwrites something else.
    const std::size_t countAt = 4 + 5 * 4 + 4 + glslLength;
    const std::uint32_t billion = 1000000000u;
    // The offset depends on the text length and may be unaligned, so the value is copied bytewise
    // instead of stored through a pointer.
    std::memcpy(&huge[countAt], &billion, 4);
    D3DXShaderBlob blob;
    std::string why;
    EXPECT_FALSE(blob.read(huge.data(), huge.size(), why));
    // The exact reason proves that the count check refused the blob and not some later read
    // running out of data.
    EXPECT_EQ(why, "count exceeds data");
}
