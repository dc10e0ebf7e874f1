// 10,000 draws of one quad mesh a frame through a material instance's pass
// loop (nextPass, applyTransforms, applySceneInfo, applyBuffers, the draw) on
// the Direct3D 9 layer over OpenGL, plain and hardware-instanced, against a
// plain OpenGL 3.3 loop drawing the same mesh with glDrawElements and
// glDrawElementsInstanced, both on the same driver through SDL's offscreen
// video. Each frame ends when the driver has finished it.
#include "shim/sdlHeaders.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/gfxDevice.h"
#include "gfx/video/videoCapture.h"
#include "glEngineWorld.h"
#include "materials/matInstance.h"
#include "materials/materialFeatureTypes.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "math/lazyMatrixSet.h"
#include "shadergen/featureMgr.h"
#include "shadergen/hlsl/shaderGenHLSL.h"
#include "shadergen/langElement.h"
#include "shadergen/shaderGen.h"
#include "shim/d3d9/d3d9.h"

namespace
{
constexpr int kDraws = 10000;
// Instances per OpenGL draw. kDraws must be a multiple of it, since each batch reads kBatch whole
// matrices: 10,000 / 200 gives 50 batches.
constexpr int kBatch = 200;
constexpr int kSize = 256;

/// Draw i's transform: a small quad at a place of its own, the same in
/// both runs.
MatrixF drawTransform(int i)
{
    // Starts from identity and shrinks x and y to a twentieth, so that the quad, 2 units wide,
    // covers 0.1.
    MatrixF m(true);
    m(0, 0) = m(1, 1) = 0.05f;
    // Both coordinates run from -1 to 0.99 in steps of 0.01. Draw 1 gives 37 and 101, which is x =
    // -0.63 and y = 0.01. The positions repeat after 200 draws.
    m.setPosition(Point3F(static_cast<float>((i * 37) % 200) / 100.0f - 1.0f,
                          static_cast<float>((i * 101) % 200) / 100.0f - 1.0f, 0.5f));
    return m;
}

// Copied byte for byte into both vertex buffers. The order and the 32 bytes have to match the
// elements added to mLayout and the stride given to OpenGL.
struct Vertex
{
    float x, y, z, nx, ny, nz, u, v;
};
const Vertex kQuad[4] = {{-1, 1, 0, 0, 0, -1, 0, 0},
                         {1, 1, 0, 0, 0, -1, 1, 0},
                         {-1, -1, 0, 0, 0, -1, 0, 1},
                         {1, -1, 0, 0, 0, -1, 1, 1}};
// Two triangles sharing the edge between corners 1 and 2, both wound the same way.
const std::uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

// ---- The engine ------------------------------------------------------------------------

/// The script engine, the simulation, the device on OpenGL, the material
/// manager and the shader generator.
class EngineScene
{
public:
    EngineScene() : mWorld(kSize)
    {
        // Leaves mReady false and the device pointer null. The caller must test mReady before
        // using instance() or frame().
        if (!mWorld.ready())
            return;
        mDevice = mWorld.device();
        // Position, normal and texture coordinate take 12 + 12 + 8 bytes, the size of Vertex.
        mLayout.addElement(GFXSemantic::POSITION, GFXDeclType_Float3);
        mLayout.addElement(GFXSemantic::NORMAL, GFXDeclType_Float3);
        mLayout.addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2);
        mVertices.set(mDevice, 4, &mLayout, sizeof(Vertex), StaticBuffer);
        // The copy has to take place between lock and unlock, while the returned pointer is valid.
        std::memcpy(mVertices->lock(0, 4), kQuad, sizeof(kQuad));
        mVertices->unlock();
        mIndices.set(mDevice, 6, 2, StaticBuffer);
        std::memcpy(mIndices->lock(0, 6), kIndices, sizeof(kIndices));
        mIndices->unlock();
        // instance() finds the material by this name. The colour equals the one that the OpenGL
        // loop sets as its uniform.
        Con::evaluateText("new Material(BenchQuadMaterial) { diffuseColor[0] = \"0.5 1 0.5 1\"; };");
        mReady = true;
    }
    // Gives up the buffers while mWorld, which supplied their device, is still alive.
    ~EngineScene()
    {
        mVertices = nullptr;
        mIndices = nullptr;
    }
    EngineScene(const EngineScene&) = delete;
    EngineScene& operator=(const EngineScene&) = delete;

    /// An instance of the quad material built for the features.
    std::unique_ptr<MatInstance> instance(bool instanced)
    {
        MaterialFeatureSet features;
        // Only the transform and a flat colour are asked for, which is also all that the plain
        // OpenGL shaders do.
        for (const MaterialFeatureType* kind : {&MFT_VertTransform, &MFT_DiffuseColor})
            features.setFeature(*kind, true);
        if (instanced)
            features.setFeature(MFT_UseInstancing, true);
        auto material =
            std::make_unique<MatInstance>(dynamic_cast<Material*>(Sim::lookupObject("BenchQuadMaterial")));
        GFXStateBlockSpec plain;
        // Depth and culling are off so that every quad is drawn whatever lies beneath it. The
        // OpenGL side disables its depth test and leaves culling at its default, which is off.
        plain.setDepth(false, false);
        plain.setCulling(GFXCullNone);
        material->addStateBlockDesc(plain);
        // A failed build is passed on as null, and the caller skips the benchmark.
        if (!material->init(features, &mLayout))
            return nullptr;
        return material;
    }

    /// One frame of the draws through the pass loop.
    void frame(MatInstance& material)
    {
        IDirect3DDevice9* api = mDevice->getDevice();
        api->BeginScene();
        mDevice->setViewport(RectI(0, 0, kSize, kSize));
        mDevice->clear(1, ColorI(0, 0, 0, 255), 1.0f, 0);
        MaterialSceneData data;
        const MatrixF identity(true);
        // The scene data keeps the address of this local matrix, so the matrix has to live as long
        // as the pass loop.
        data.objectToWorld = &identity;
        data.visibility = 1.0f;
        // With an identity camera and projection, the positions from drawTransform are already
        // clip-space coordinates.
        mMatrices.setWorldToCamera(identity);
        mMatrices.setCameraToScreen(identity);
        const bool instanced = material.isInstanced();
        // Returns true once for each pass to draw, and each pass submits all kDraws quads.
        while (material.nextPass(nullptr, data))
        {
            for (int i = 0; i < kDraws; ++i)
            {
                // The object's matrix must be set before applyTransforms, which takes it from
                // mMatrices.
                mMatrices.setObjectToWorld(mTransforms[static_cast<std::size_t>(i)]);
                material.applyTransforms(mMatrices, nullptr);
                material.applySceneInfo(nullptr, data);
                // When instancing, the values just applied belong to the current instance, and
                // advancing moves on to the next. Nothing is drawn until the batch is full, so the
                // loop skips the draw below.
                if (instanced)
                {
                    // A full batch is drawn and the next one opened.
                    if (!material.advanceInstance())
                    {
                        drawBatch(material);
                        (void)material.advanceInstance();
                    }
                    continue;
                }
                material.applyBuffers(&mVertices, &mIndices);
                mDevice->drawIndexedPrimitive(GFXTriangleList, 0, 0, 4, 0, 2);
            }
            // The loop draws a batch only when it is full, so the instances gathered since then
            // are drawn here, before the next pass begins.
            if (instanced)
                drawBatch(material);
        }
        api->EndScene();
        // Waits for the driver, so that the frame's time includes the execution of the draws and
        // not just their submission.
        finish();
    }

    // Draws what has been gathered so far. The draw call has the same arguments as a single quad
    // and names no instance count, so it depends on the applyBuffers call before it.
    void drawBatch(MatInstance& material)
    {
        material.applyBuffers(&mVertices, &mIndices);
        mDevice->drawIndexedPrimitive(GFXTriangleList, 0, 0, 4, 0, 2);
    }

    void finish() { mWorld.finish(); }

    bool mReady = false;
    // Computed once when the scene is constructed, so the timed frames only read the matrices.
    std::vector<MatrixF> mTransforms = []
    {
        std::vector<MatrixF> all;
        for (int i = 0; i < kDraws; ++i)
            all.push_back(drawTransform(i));
        return all;
    }();

private:
    bench::GLEngineWorld mWorld;
    // Borrowed from mWorld and not released here.
    GFXPCD3D9Device* mDevice = nullptr;
    GFXVertexLayout mLayout;
    GFXVertexBufferRef mVertices;
    GFXPrimitiveBufferRef mIndices;
    LazyMatrixSet mMatrices;
};

void MaterialPassLoop(benchmark::State& state, bool instanced)
{
    EngineScene scene;
    if (!scene.mReady)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    // Declared after the scene, so it is destroyed first, while the device and the layout passed
    // to init still exist.
    std::unique_ptr<MatInstance> material = scene.instance(instanced);
    // A material can build and still not be instanced. Without this comparison the plain path
    // could be reported under the instanced name.
    if (!material || material->isInstanced() != instanced)
    {
        state.SkipWithError("the material did not build as asked");
        return;
    }
    for (auto _ : state)
        scene.frame(*material);
    // kIsRate divides the total by the measured time: 10 iterations in one second show as 100,000
    // draws a second.
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDraws, benchmark::Counter::kIsRate);
}

void MaterialPassLoopPlain(benchmark::State& state)
{
    MaterialPassLoop(state, false);
}
void MaterialPassLoopInstanced(benchmark::State& state)
{
    MaterialPassLoop(state, true);
}

// ---- Plain OpenGL ----------------------------------------------------------------------

const char* const kGLVertex = R"(#version 330
in vec3 position;
in vec4 row0;
in vec4 row1;
in vec4 row2;
in vec4 row3;
uniform mat4 uniformTransform;
uniform int instanced;
void main()
{
    mat4 m = instanced != 0 ? transpose(mat4(row0, row1, row2, row3)) : uniformTransform;
    gl_Position = m * vec4(position, 1.0);
}
)";
const char* const kGLPixel = R"(#version 330
uniform vec4 color;
out vec4 fragColor;
void main() { fragColor = color; }
)";

void OpenGLLoop(benchmark::State& state, bool instanced)
{
    bench::PlainGLWorld gl(kSize);
    if (!gl.ready())
    {
        state.SkipWithError(gl.why());
        return;
    }
    // The order of the names matters: the attribute calls below use location 0 for the position
    // and 1 to 4 for the matrix rows.
    const GLuint program = gl.useProgram(kGLVertex, kGLPixel, {"position", "row0", "row1", "row2", "row3"});
    const GLint transformAt = glGetUniformLocation(program, "uniformTransform");
    // The glUniform calls act on the program in use, so they have to follow useProgram.
    glUniform1i(glGetUniformLocation(program, "instanced"), instanced ? 1 : 0);
    glUniform4f(glGetUniformLocation(program, "color"), 0.5f, 1.0f, 0.5f, 1.0f);

    GLuint vao = 0, buffers[3] = {};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(3, buffers);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call.
    // The position therefore stays tied to this buffer after another is bound for the matrix rows.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(0);
    // The vertex array object remembers the index buffer, so it must be bound first and this
    // binding left in place.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    // Stays bound from here on, because the buffer updates in the timed loop go to whatever is
    // bound to GL_ARRAY_BUFFER.
    glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ARRAY_BUFFER, kBatch * sizeof(MatrixF), nullptr, GL_STREAM_DRAW);
    // Passes one matrix as four attributes of 16 bytes each, at offsets 0, 16, 32 and 48. The
    // divisor of 1 advances them once per instance and not per vertex. The shader's mat4
    // constructor takes the rows as columns, which is why it transposes the result.
    for (GLuint r = 0; r < 4; ++r)
    {
        glVertexAttribPointer(1 + r, 4, GL_FLOAT, GL_FALSE, sizeof(MatrixF),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(r * 16)));
        glVertexAttribDivisor(1 + r, 1);
        glEnableVertexAttribArray(1 + r);
    }
    glViewport(0, 0, kSize, kSize);
    glDisable(GL_DEPTH_TEST);
    std::vector<MatrixF> transforms;
    for (int i = 0; i < kDraws; ++i)
        transforms.push_back(drawTransform(i));

    for (auto _ : state)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (instanced)
        {
            for (int first = 0; first < kDraws; first += kBatch)
            {
                // Orphaned first, so the driver never waits for the last batch.
                glBufferData(GL_ARRAY_BUFFER, kBatch * sizeof(MatrixF), nullptr, GL_STREAM_DRAW);
                // Copies 200 consecutive matrices, which requires MatrixF to be nothing but its 16
                // floats, 64 bytes, as the attribute offsets also assume.
                glBufferSubData(GL_ARRAY_BUFFER, 0, kBatch * sizeof(MatrixF), &transforms[first]);
                glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, kBatch);
            }
        }
        else
        {
            for (int i = 0; i < kDraws; ++i)
            {
                // Row-major engine matrices: transposed on the way in.
                glUniformMatrix4fv(transformAt, 1, GL_TRUE, transforms[static_cast<std::size_t>(i)].m);
                glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
            }
        }
        // Blocks until the driver has executed the frame, to match finish() on the engine side.
        glFinish();
    }
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDraws, benchmark::Counter::kIsRate);
    // Deleted while gl, and with it the context, still exists.
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &vao);
}

void OpenGLDrawElements(benchmark::State& state)
{
    OpenGLLoop(state, false);
}
void OpenGLDrawElementsInstanced(benchmark::State& state)
{
    OpenGLLoop(state, true);
}
} // namespace

// Registered so that each engine run is followed by its OpenGL counterpart in the output.
BENCHMARK(MaterialPassLoopPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGLDrawElements)->Unit(benchmark::kMillisecond);
BENCHMARK(MaterialPassLoopInstanced)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGLDrawElementsInstanced)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
