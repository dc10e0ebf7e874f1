// The shader generator: 100 distinct feature sets generated into the memory
// volume and compiled cold through the Direct3D 9 layer's HLSL compiler,
// the generation alone, a cache hit of getShader, and, side by side, bare
// glslang (HLSL front end to SPIR-V) plus SPIRV-Cross (to GLSL 330)
// compiling the same files.
#ifndef ENABLE_HLSL
#define ENABLE_HLSL 1
#endif
#include <benchmark/benchmark.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_glsl.hpp>

#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderFeatureHLSL.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "shim/d3dx9/d3dx9.h"

namespace
{
// GeneratorSetup builds this many sets, and every benchmark here that reports items counts one per
// set, so the per-item time is the cost of one shader pair.
constexpr int kFeatureSets = 100;

// Returns an empty string when the read fails or yields no buffer, so a caller cannot tell a
// missing file from an empty one.
std::string readVolumeFile(const Quenor::Path& path)
{
    void* buffer = nullptr;
    std::uint32_t size = 0;
    if (!Quenor::FS::readFile(path, buffer, size) || !buffer)
        return std::string();
    // The buffer arrives as a raw pointer that has to be released. Holding it as a char array
    // frees it after the string has copied exactly size bytes, so the text needs no terminating
    // zero.
    std::unique_ptr<char[]> owned(static_cast<char*>(buffer));
    return std::string(owned.get(), size);
}

/// Both stages through the layer's D3DXCompileShader, as GFXD3D9Shader
/// compiles them, without a device to create them on.
class CompilingShader : public GFXShader
{
public:
    // Both reset hooks are empty because compile() releases its bytecode at once, which leaves
    // nothing to drop or rebuild.
    void releaseForReset() override {}
    void resurrect() override {}

protected:
    bool compileStages() override
    {
        // The entries only borrow the character pointers of mMacros, so this array must not
        // outlive the two compile() calls below.
        std::vector<D3DXMACRO> macros;
        for (const ShaderMacro& macro : mMacros)
            macros.push_back({macro.name.c_str(), macro.value.c_str()});
        // D3DXCompileShader finds the end of the macro array by an entry of nulls, so this one is
        // needed even when mMacros is empty.
        macros.push_back({nullptr, nullptr});
        // A failed vertex stage ends the work here, and the pixel file is then neither read nor
        // compiled.
        return compile(mVertexFile, "vs_3_0", macros) && compile(mPixelFile, "ps_3_0", macros);
    }

private:
    static bool compile(const Quenor::Path& file, const char* profile, const std::vector<D3DXMACRO>& macros)
    {
        const std::string text = readVolumeFile(file);
        // Starts as null because a failed compile may leave no buffer to release. The bytecode
        // itself is dropped, since only the success of the compile counts here.
        ID3DXBuffer* code = nullptr;
        const HRESULT hr = D3DXCompileShader(text.data(), static_cast<UINT>(text.size()), macros.data(),
                                             nullptr, "main", profile, 0, &code, nullptr, nullptr);
        if (code)
            code->Release();
        return SUCCEEDED(hr);
    }
};

/// What the generator asks of a Direct3D 9 device, with no window.
class BenchDevice : public GFXNullDevice
{
public:
    GFXAdapterType adapterType() override { return Direct3D9; }
    float getPixelShaderVersion() const override { return 3.0f; }
    // This is the hook that brings the HLSL compiler into the measurement: a shader created
    // through this device compiles its files in CompilingShader::compileStages.
    GFXShader* createShader() override { return new CompilingShader; }
};

/// A pixel feature that writes a colour of its index into "col".
class IndexedColorFeature : public ShaderFeatureHLSL
{
public:
    void emitPixelCode(Vector<ShaderComponent*>& components, const MaterialFeatureData& data) override
    {
        // The index goes into the source text, so sets with different indices give different
        // shaders. Index 29 gives "float4( 29.0 / 255.0, 0.5, 0.25, 1.0 )".
        const String colour = String::format("float4( %d.0 / 255.0, 0.5, 0.25, 1.0 )", mProcessIndex);
        mOutput = new GenOp("   @;\r\n", blendColor(new EchoOp(colour.c_str()), Add));
    }
    String displayName() override { return String("Indexed Color"); }
};

/// The device, the generator with the HLSL back end on the memory volume,
/// and the feature sets: the transform and one indexed colour each.
struct GeneratorSetup
{
    // The order matters: the cache path is set and the feature manager exists before the generator
    // is initialised, and the HLSL back end is registered before initShaderGen runs. The device is
    // a member, so it already exists when this body starts.
    GeneratorSetup()
    {
        Con::setVariableText("$shaderGen::cachePath", "shadergen:");
        ShaderGenFeatureMgr::create();
        generator = std::make_unique<ShaderGen>();
        ShaderGenHLSL::registerWith(generator.get());
        generator->initShaderGen();
        ShaderGenFeatureMgr::get()->addFeature(MFT_DiffuseColor, new IndexedColorFeature);
        for (int i = 0; i < kFeatureSets; ++i)
        {
            // Set i gets i % 4 + 1 colours with indices from i * 4 upward. Set 7 holds 28 to 31,
            // set 8 only 32, and set 99 ends at 399. The index ranges never overlap, so no two
            // sets are equal and none can be served from another's cache entry.
            MaterialFeatureData data;
            data.features.insert(MFT_VertTransform);
            for (int k = 0; k <= i % 4; ++k)
                data.features.insert(MFT_DiffuseColor, i * 4 + k);
            sets.push_back(data);
        }
    }
    // Tears down in the reverse order of the constructor: the generator goes while the feature
    // manager still exists, and the language elements left over from generation are freed last.
    ~GeneratorSetup()
    {
        generator.reset();
        ShaderGenFeatureMgr::destroy();
        LangElement::deleteAllElements();
    }

    // Declared first, so it is constructed before the generator and destroyed after it.
    BenchDevice device;
    std::unique_ptr<ShaderGen> generator;
    std::vector<MaterialFeatureData> sets;
};

void ShaderGen_Generate100ColdAndCompile(benchmark::State& state)
{
    GeneratorSetup setup;
    for (auto _ : state)
    {
        // Empties the cache inside the timed loop. Without it, only the first iteration would
        // generate and compile, and the later ones would measure cache hits.
        setup.generator->flushGeneratedShaders();
        for (const MaterialFeatureData& data : setup.sets)
            if (!setup.generator->getShader(data, GFXVertexLayout::getPosTexVertex(), nullptr, {}))
            {
                state.SkipWithError("a generated shader did not compile");
                return;
            }
    }
    state.SetItemsProcessed(state.iterations() * kFeatureSets);
}
BENCHMARK(ShaderGen_Generate100ColdAndCompile)->Unit(benchmark::kMillisecond);

/// The text alone: both files of the 100 sets written, nothing compiled.
void ShaderGen_Generate100TextOnly(benchmark::State& state)
{
    GeneratorSetup setup;
    // Outputs of generateShader, overwritten for each set and not read here.
    char vertex[256];
    char pixel[256];
    float version = 0.0f;
    for (auto _ : state)
        for (std::size_t i = 0; i < setup.sets.size(); ++i)
        {
            // A new list for each set keeps the macros of one shader from piling up in the next.
            Vector<ShaderMacro> macros;
            // The names run from "text0" to "text99" and repeat in each iteration. Calling
            // generateShader directly goes past getShader, so this loop needs no flush.
            const String name = String::format("text%u", static_cast<unsigned>(i));
            if (!setup.generator->generateShader(setup.sets[i], vertex, pixel, &version,
                                                 GFXVertexLayout::getPosTexVertex(), name.c_str(), macros))
            {
                state.SkipWithError("a shader was not generated");
                return;
            }
        }
    state.SetItemsProcessed(state.iterations() * kFeatureSets);
}
BENCHMARK(ShaderGen_Generate100TextOnly)->Unit(benchmark::kMillisecond);

void ShaderGen_GetShaderCacheHit(benchmark::State& state)
{
    GeneratorSetup setup;
    // Set 7 is one of the largest, with the transform and four colours.
    const MaterialFeatureData& data = setup.sets[7];
    GFXVertexLayout* layout = GFXVertexLayout::getPosTexVertex();
    // This first call compiles the shader and fills the cache before timing starts, so that the
    // loop measures lookups alone.
    if (!setup.generator->getShader(data, layout, nullptr, {}))
    {
        state.SkipWithError("the shader did not compile");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.generator->getShader(data, layout, nullptr, {}));
}
BENCHMARK(ShaderGen_GetShaderCacheHit);

/// glslang's HLSL front end and SPIRV-Cross on one file, as bare as they
/// go: DX9-compatible parsing, SPIR-V with the legalisation passes, GLSL 330.
bool bareCompile(const std::string& text, bool pixel)
{
    const EShLanguage stage = pixel ? EShLangFragment : EShLangVertex;
    glslang::TShader shader(stage);
    const char* source = text.c_str();
    const int length = static_cast<int>(text.size());
    // glslang keeps these pointers instead of copying the text, so source, length and text must
    // stay alive until parse has returned.
    shader.setStringsWithLengths(&source, &length, 1);
    shader.setEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Gives a binding to resources that declare none, as SPIR-V for Vulkan expects.
    shader.setAutoMapBindings(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                                   EShMsgHlslOffsets | EShMsgHlslDX9Compatible);
    if (!shader.parse(GetDefaultResources(), 100, false, messages))
        return false;
    glslang::TProgram program;
    // The program refers to the shader without owning it. The shader is declared earlier and is
    // therefore destroyed later.
    program.addShader(&shader);
    if (!program.link(messages))
        return false;
    std::vector<std::uint32_t> spirv;
    glslang::SpvOptions options;
    options.disableOptimizer = false;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, nullptr, &options);
    spirv_cross::CompilerGLSL glsl(std::move(spirv));
    spirv_cross::CompilerGLSL::Options glslOptions;
    glslOptions.version = 330;
    glslOptions.es = false;
    glsl.set_common_options(glslOptions);
    // Empty output counts as a failure, like a refused parse or link.
    return !glsl.compile().empty();
}

/// The generated files with the two rewrites glslang needs (POSITION out of
/// the vertex shader, uniforms at file scope) already made by hand.
std::vector<std::pair<std::string, bool>> generatedFiles()
{
    // Returns two entries for each set, the vertex file and then the pixel file, with the flag
    // true for pixel. One shader that fails makes the whole result empty, which the caller treats
    // as an error.
    GeneratorSetup setup;
    std::vector<std::pair<std::string, bool>> files;
    for (const MaterialFeatureData& data : setup.sets)
    {
        GFXShader* shader = setup.generator->getShader(data, GFXVertexLayout::getPosTexVertex(), nullptr, {});
        if (!shader)
            return {};
        // "Files: shadergen:/<name>_V.hlsl, shadergen:/<name>_P.hlsl ..."
        const std::string description = shader->getDescription().c_str();
        // For "Files: shadergen:/abc_V.hlsl, ..." start is 7 and end is 21, so base is
        // "shadergen:/abc", to which either suffix can be added.
        const std::size_t start = description.find("shadergen:/");
        const std::size_t end = description.find("_V.hlsl", start);
        const std::string base = description.substr(start, end - start);
        for (const bool pixel : {false, true})
        {
            // For the vertex file, the loop below replaces the 11 characters of ": POSITION;" and
            // searches on from the same place. It ends because the new text does not contain the
            // old one.
            std::string text = readVolumeFile(Quenor::Path((base + (pixel ? "_P.hlsl" : "_V.hlsl")).c_str()));
            if (!pixel)
                for (std::size_t at = text.find(": POSITION;"); at != std::string::npos;
                     at = text.find(": POSITION;", at))
                    text.replace(at, 11, ": SV_Position;");
            // The uniform parameters of main, as file-scope declarations.
            const std::size_t open = text.find("main( ");
            // The range from open to close holds "main( " and the parameters, but not the line
            // break and bracket that end the list, so these survive the replacement below.
            const std::size_t close = text.find("\r\n)", open);
            std::string params = text.substr(open, close - open);
            std::string globals;
            for (std::size_t at = params.find("uniform"); at != std::string::npos;
                 at = params.find("uniform", at))
            {
                // A declaration runs from "uniform" to the next comma. The last parameter has
                // none, so substr takes the rest and at moves to the end of params, which stops
                // the loop.
                const std::size_t stop = params.find_first_of(",", at);
                globals += params.substr(at, stop - at) + ";\r\n";
                at = stop == std::string::npos ? params.size() : stop;
            }
            // Only the first parameter stays in main, so it has to be the shader's input and not a
            // uniform. A list without a comma is left as it is.
            const std::size_t comma = params.find(',');
            if (comma != std::string::npos)
                text.replace(open, close - open, params.substr(0, comma));
            // The replacement began at open, so open is still valid here. The globals go in right
            // after the line break before main, ahead of its return type.
            text.insert(text.rfind("\r\n", open) + 2, globals);
            files.emplace_back(text, pixel);
        }
    }
    return files;
}

void Bare_GlslangSpirvCross100(benchmark::State& state)
{
    // glslang needs this once per process before the first TShader is created.
    glslang::InitializeProcess();
    // Generating, compiling and rewriting the files happens before the loop, so none of it is
    // timed.
    const std::vector<std::pair<std::string, bool>> files = generatedFiles();
    if (files.empty())
    {
        state.SkipWithError("the generated shaders did not compile");
        return;
    }
    for (auto _ : state)
        for (const auto& [text, pixel] : files)
            if (!bareCompile(text, pixel))
            {
                state.SkipWithError("glslang refused a generated file");
                return;
            }
    // Counts sets and not files: each item is a vertex and a pixel file, as in the cold benchmark.
    state.SetItemsProcessed(state.iterations() * kFeatureSets);
}
BENCHMARK(Bare_GlslangSpirvCross100)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
