// 25,000 imposters a frame through the imposter bin (staged into 26
// volatile batches of at most 999 quads, drawn against its one index
// buffer) on the Direct3D 9 layer over OpenGL, against a plain OpenGL 3.3
// loop drawing the same quads with one glDrawElementsInstanced, both on the
// same driver through SDL's offscreen video. Each frame ends when the
// driver has finished it.
#include "shim/sdlHeaders.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "glEngineWorld.h"
#include "materials/matInstance.h"
#include "materials/materialFeatureTypes.h"
#include "renderInstance/renderImposterMgr.h"
#include "renderInstance/renderPassManager.h"
#include "shim/d3d9/d3d9.h"

namespace
{
constexpr int kImposters = 25000;
constexpr int kSize = 256;

/// Imposter i: a small quad at a place of its own, the same in both runs.
ImposterVertexRecord imposter(int i)
{
    ImposterVertexRecord record{};
    // Both coordinates run from -1.00 to 0.99 and depend on i modulo 200: imposter 6 sits at
    // (-0.78, -0.94), and so does 206. The 25,000 quads therefore stack 125 deep on 200 positions.
    record.center.set(static_cast<float>((i * 37) % 200) / 100.0f - 1.0f,
                      static_cast<float>((i * 101) % 200) / 100.0f - 1.0f, 0.5f);
    // The plain shader scales the corner offsets by this, so a quad is 0.04 wide in clip space,
    // about 5 of the 256 pixels.
    record.params[0] = 0.02f;
    record.params[1] = 1.0f;
    record.upVec.set(0.0f, 1.0f, 0.0f);
    record.rightVec.set(1.0f, 0.0f, 0.0f);
    return record;
}

// ---- The engine ------------------------------------------------------------------------

class EngineScene
{
public:
    // Leaves mReady false if the world has no device or the material fails to build. Callers must
    // test it before frame(), which uses the pass and the material without checking.
    EngineScene() : mWorld(kSize)
    {
        if (!mWorld.ready())
            return;
        // The script creates the material under this name, and the lookup further down finds it by
        // the same name, so this has to run first.
        Con::evaluateText("new Material(BenchImposterMaterial) { diffuseColor[0] = \"0.5 1 0.5 1\"; };");
        mPass = new RenderPassManager;
        (void)mPass->addToSim();
        mBin = new RenderImposterMgr();
        mPass->addManager(mBin);
        mLayout = ImposterVertexRecord::makeLayout();
        mMaterial = std::make_unique<MatInstance>(
            dynamic_cast<Material*>(Sim::lookupObject("BenchImposterMaterial")));
        // Just a transform and a flat colour, to match the work of the plain OpenGL shaders.
        MaterialFeatureSet features;
        for (const MaterialFeatureType* kind : {&MFT_ImposterVert, &MFT_VertTransform, &MFT_DiffuseColor})
            features.setFeature(*kind, true);
        // Depth testing and culling are off, as in the OpenGL loop, so overlapping quads are all
        // shaded in both runs. The description is added before init() builds the material.
        GFXStateBlockSpec plain;
        plain.setDepth(false, false);
        plain.setCulling(GFXCullNone);
        mMaterial->addStateBlockDesc(plain);
        mReady = mMaterial->init(features, &mLayout);
    }
    ~EngineScene()
    {
        // The material goes first, while the pass and the device still exist. mPass is null if the
        // constructor returned early.
        mMaterial.reset();
        if (mPass)
            mPass->deleteObject();
    }
    // Two copies would both delete the same pass.
    EngineScene(const EngineScene&) = delete;
    EngineScene& operator=(const EngineScene&) = delete;

    /// One frame: every imposter submitted and the pass drawn.
    void frame()
    {
        GFXPCD3D9Device* device = mWorld.device();
        IDirect3DDevice9* api = device->getDevice();
        // The counters hold this frame's totals.
        GFXDevice::raiseDeviceEvent(GFXDevice::deStartOfFrame);
        api->BeginScene();
        device->setViewport(RectI(0, 0, kSize, kSize));
        device->clear(1, ColorI(0, 0, 0, 255), 1.0f, 0);
        // All the quads share one material, so its hash is worked out once a frame and serves as
        // the sort key of each instance.
        const std::uint32_t key = mMaterial->getSortText().getHashCaseSensitive();
        for (int i = 0; i < kImposters; ++i)
        {
            auto* inst = mPass->allocInst<ImposterQuadRenderInst>();
            inst->setType(RenderImposterMgr::RIT_Imposter);
            inst->mat = mMaterial.get();
            inst->primaryKey = 1;
            inst->secondaryKey = key;
            inst->state = mRecords[static_cast<std::size_t>(i)];
            mPass->addInst(inst);
        }
        // Runs after the last addInst, because it draws what the loop has put into the bins.
        mPass->renderBins(nullptr);
        api->EndScene();
        // Waits inside the timed frame, as glFinish does in the OpenGL loop.
        mWorld.finish();
    }

    bool mReady = false;

private:
    // Declared first so that it is destroyed last, after the members that depend on its device.
    bench::GLEngineWorld mWorld;
    RenderPassManager* mPass = nullptr;
    RenderImposterMgr* mBin = nullptr;
    GFXVertexLayout mLayout;
    std::unique_ptr<MatInstance> mMaterial;
    // Filled once with the scene, so a frame pays for submitting the records and not for computing
    // them.
    std::vector<ImposterVertexRecord> mRecords = []
    {
        std::vector<ImposterVertexRecord> all;
        for (int i = 0; i < kImposters; ++i)
            all.push_back(imposter(i));
        return all;
    }();
};

void ImposterBin(benchmark::State& state)
{
    EngineScene scene;
    if (!scene.mReady)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL, or the imposter material did not build");
        return;
    }
    for (auto _ : state)
        scene.frame();
    state.counters["imposters/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kImposters, benchmark::Counter::kIsRate);
    // Read after the loop. The start-of-frame event is raised in each frame, so this is the last
    // frame's count and not a total over the run.
    state.counters["batches"] = static_cast<double>(Con::getVariableInt("$ImposterStats::batches", 0));
    state.counters["triangles"] = static_cast<double>(Con::getVariableInt("$ImposterStats::polyCount", 0));
}

// ---- Plain OpenGL ----------------------------------------------------------------------

// Each instance is one imposter; the corner comes from the vertex id.
const char* const kGLVertex = R"(#version 330
in vec3 center;
in vec2 params;
in vec3 upVec;
in vec3 rightVec;
void main()
{
    int corner = gl_VertexID;
    vec2 offset = vec2(corner == 1 || corner == 2 ? 1.0 : -1.0, corner >= 2 ? -1.0 : 1.0);
    vec3 position = center + (rightVec * offset.x + upVec * offset.y) * params.x;
    gl_Position = vec4(position, 1.0);
}
)";
// The same colour as the engine material's diffuseColor.
const char* const kGLPixel = R"(#version 330
out vec4 fragColor;
void main() { fragColor = vec4(0.5, 1.0, 0.5, 1.0); }
)";

void OpenGLDrawElementsInstanced(benchmark::State& state)
{
    bench::PlainGLWorld gl(kSize);
    if (!gl.ready())
    {
        state.SkipWithError(gl.why());
        return;
    }
    (void)gl.useProgram(kGLVertex, kGLPixel, {"center", "params", "upVec", "rightVec"});

    std::vector<ImposterVertexRecord> records;
    for (int i = 0; i < kImposters; ++i)
        records.push_back(imposter(i));
    // With indexed drawing gl_VertexID is the index itself, so 0 to 3 become the corners (-1, 1),
    // (1, 1), (1, -1) and (-1, -1), drawn as two triangles.
    const std::uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    GLuint vao = 0, buffers[2] = {};
    glGenVertexArrays(1, &vao);
    // The vertex array must be bound before the buffers are set up, because it records the index
    // buffer binding and the attribute pointers.
    glBindVertexArray(vao);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(records.size() * sizeof(ImposterVertexRecord));
    // Byte offsets into ImposterVertexRecord, in the order of the names given to useProgram. The
    // centre takes 12 bytes but params starts at 16, so these must be updated with the record's
    // layout.
    const std::uintptr_t offsets[] = {0, 16, 24, 36};
    const GLint sizes[] = {3, 2, 3, 3};
    for (GLuint a = 0; a < 4; ++a)
    {
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(ImposterVertexRecord),
                              reinterpret_cast<const void*>(offsets[a]));
        // Advances the attribute once per instance, so the four corners of a quad read the same
        // record.
        glVertexAttribDivisor(a, 1);
        glEnableVertexAttribArray(a);
    }
    glViewport(0, 0, kSize, kSize);
    glDisable(GL_DEPTH_TEST);

    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The frame's records go up as the bin's do: a fresh buffer each frame.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
        // The null upload above gives the buffer new storage under the same name, so the attribute
        // pointers stay valid and no earlier draw has to be waited for.
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, records.data());
        // The null pointer means offset 0 in the bound index buffer. Six indices for 25,000
        // instances make 50,000 triangles.
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, kImposters);
        // Without this the loop would time the queuing of commands and not the drawing.
        glFinish();
    }
    state.counters["imposters/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kImposters, benchmark::Counter::kIsRate);
    // Deleted while gl, and with it the context, is still alive.
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao);
}
} // namespace

BENCHMARK(ImposterBin)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGLDrawElementsInstanced)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
