// One frame of water through the engine on OpenGL: a 1,000 x 1,000 water
// block at spacing 5 (201 x 201 vertices) and the default water plane
// (101 cells), reflection off, drawn with a custom material through the
// Direct3D 9 layer until the driver has finished; beside a plain OpenGL 3.3
// pass drawing the same 48-byte vertices and 16-bit indices with one
// program into a target of the formats of the engine's back buffer. Also
// the plane's mesh rebuild at 252 cells, against filling the same arrays and
// uploading them to OpenGL buffers directly.
#include "shim/sdlHeaders.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "environment/waterBlock.h"
#include "environment/waterPlane.h"
#include "glEngineWorld.h"
#include "platform/posixVolume.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "shim/d3d9/gl/glApi.h"
#include "shim/d3d9/gl/glContext.h"

namespace
{
// Draws equal water meshes along two routes and times both until the GPU is done. EngineWater owns
// the engine's world, scenes, material and water bodies, and its frame runs a body through the
// engine's render path; PlainWater owns bare OpenGL buffers and issues the draw calls itself. Both
// take their camera, field of view, far distance and target size from the constants here and from
// benchCamera, so a change to these affects the two sides alike. blockMesh and planeMesh supply
// the plain side's geometry. The rebuild pair times making the mesh and leaves out drawing it.
constexpr int kSize = 512;
constexpr float kFovY = 1.2f;
constexpr float kFar = 2000.0f;

// The matrix is on the left of mul, so the position is treated as a column vector, as in the plain
// OpenGL shader further down.
const char* const kWaterVertex = R"(struct VertData
{
   float3 position : POSITION;
};
struct ConnectData
{
   float4 hpos : POSITION;
};
ConnectData main(VertData IN, uniform float4x4 modelview)
{
   ConnectData OUT;
   OUT.hpos = mul(modelview, float4(IN.position, 1));
   return OUT;
}
)";
// Alpha is forced to 1, so the output does not depend on the alpha of the colour the engine
// supplies.
const char* const kWaterPixel = R"(float4 main(uniform float4 baseColor) : COLOR0
{
   return float4(baseColor.rgb, 1);
}
)";

/// The shader files, mounted as "waterbench:".
class WaterBenchFolder
{
public:
    WaterBenchFolder()
        : mFolder(std::filesystem::temp_directory_path() / ("waterbench_" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(mFolder);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before anything can read it.
        std::ofstream(mFolder / "waterV.hlsl") << kWaterVertex;
        std::ofstream(mFolder / "waterP.hlsl") << kWaterPixel;
        mFs = new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str()));
        Quenor::FS::getMountSystem().mount(String("waterbench"), mFs);
    }
    ~WaterBenchFolder()
    {
        // Unmounting comes first, so the mount never points at a deleted folder. The error code
        // overload keeps a failed removal from throwing out of the destructor.
        Quenor::FS::getMountSystem().unmountFileSystem(mFs);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    // A copy would unmount and delete the same folder a second time.
    WaterBenchFolder(const WaterBenchFolder&) = delete;
    WaterBenchFolder& operator=(const WaterBenchFolder&) = delete;

private:
    std::filesystem::path mFolder;
    Quenor::FS::FileSystemRef mFs;
};

/// The camera 30 m over the middle of the water, looking down at 45 degrees.
MatrixF benchCamera()
{
    // The angle is in radians: -0.785 is about -45 degrees around x.
    MatrixF camera(Point3F(-0.785f, 0.0f, 0.0f));
    camera.setPosition(Point3F(0.0f, -200.0f, 30.0f));
    return camera;
}

template <class Body>
class BenchGhost : public Body
{
public:
    // The base depends on the template parameter, so the member is found only through this. The
    // flag is in place before the body is added to the simulation.
    BenchGhost() { this->mNetFlags |= NetObject::ClientGhost; }
};

// ---- The engine --------------------------------------------------------------------

class EngineWater
{
public:
    EngineWater()
    {
        // Leaving early keeps mReady false, which callers must check before they add a body or
        // draw a frame.
        if (!mWorld.ready())
            return;
        gClientSceneGraph = new SceneManager(true);
        gServerSceneGraph = new SceneManager(false);
        mFolder = std::make_unique<WaterBenchFolder>();
        mWindowTarget = mWorld.device()->allocWindowTarget(&mWorld.platformWindow());
        // The shader and the state block are created ahead of the material because it refers to
        // them by name. The folder is mounted by now, so the shader paths can resolve.
        Con::evaluateText(
            "new ShaderData(WaterBenchShader) { DXVertexShaderFile = \"waterbench:/waterV.hlsl\"; "
            "DXPixelShaderFile = \"waterbench:/waterP.hlsl\"; pixVersion = 3.0; };"
            "new GFXStateBlockData(WaterBenchState) { cullDefined = true; cullMode = GFXCullNone; };"
            "new CustomMaterial(WaterMat) { shader = WaterBenchShader; stateBlock = WaterBenchState; "
            "version = 3.0; };");
        // Evaluating the script gives no result here, so looking the material up by name shows
        // whether the objects were made.
        mReady = !mWindowTarget.isNull() && Sim::lookupObject("WaterMat");
    }
    ~EngineWater()
    {
        // The bodies go first, then the material, then what the material refers to, then the
        // scenes. The pointers turn null when their object is deleted elsewhere, hence the test.
        for (SimObjectPtr<SimObject>& made : mMade)
            if (made)
                made->deleteObject();
        for (const char* name : {"WaterMat", "WaterBenchState", "WaterBenchShader"})
            if (SimObject* object = Sim::lookupObject(name))
                object->deleteObject();
        // Released by hand while the device still exists; mWorld is destroyed after this body has
        // run.
        mWindowTarget = nullptr;
        mFolder.reset();
        delete gClientSceneGraph;
        delete gServerSceneGraph;
        gClientSceneGraph = gServerSceneGraph = nullptr;
    }
    EngineWater(const EngineWater&) = delete;
    EngineWater& operator=(const EngineWater&) = delete;

    template <class Body>
    Body* add(Body* body)
    {
        if (!body->addToSim())
            return nullptr;
        // Only bodies that joined the simulation are recorded, and the destructor deletes those;
        // callers must not delete them.
        mMade.push_back(body);
        return body;
    }

    /// One frame of the body; true when its material drew.
    bool frame(WaterObject& water)
    {
        GFXPCD3D9Device* device = mWorld.device();
        device->setActiveRenderTarget(mWindowTarget);
        if (!device->beginScene())
            return false;
        device->clear(7, ColorI(20, 30, 40, 255), 1.0f, 0);
        const MatrixF camera = benchCamera();
        ViewFrustum frustum;
        frustum.setFromFov(false, kFovY, 1.0f, 0.1f, kFar, camera);
        // affineInverse works in place, so the camera matrix is copied first. The view is the
        // inverse of the camera's placement.
        MatrixF view = camera;
        view.affineInverse();
        MatrixF projection(true);
        frustum.getProjectionMatrix(projection);
        device->setWorldMatrix(view);
        device->setProjectionMatrix(projection);
        SceneRenderState state(gClientSceneGraph, SPT_Diffuse,
                               SceneCameraView(RectI(0, 0, kSize, kSize), frustum, view, projection));
        // Preparation comes before drawing, and both use the same render state, which carries the
        // camera view built just above.
        water.prepareRender(&state);
        water.renderWaterInstance(nullptr, &state, nullptr);
        device->endScene();
        // Waits for the queued work, so the time of a frame includes the GPU's share and not just
        // the submission.
        mWorld.finish();
        glFinish();
        return water.getMaterialInstance(0) != nullptr;
    }

    bool mReady = false;

private:
    // Declared first so that it is constructed before, and destroyed after, the members that
    // depend on its device.
    bench::GLEngineWorld mWorld{kSize};
    std::unique_ptr<WaterBenchFolder> mFolder;
    StrongRef<GFXWindowTarget> mWindowTarget;
    std::vector<SimObjectPtr<SimObject>> mMade;
};

void EngineWaterBlockFrame(benchmark::State& state)
{
    EngineWater water;
    auto* block = water.mReady ? water.add(new BenchGhost<WaterBlock>()) : nullptr;
    if (!block)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    const float side = static_cast<float>(state.range(0));
    block->setScale(Point3F(side, side, 10.0f));
    block->setGridElementSizeText("5");
    // One untimed frame shows whether the material built, and keeps first-use work out of the
    // loop.
    if (!water.frame(*block))
    {
        state.SkipWithError("the water material did not build");
        return;
    }
    for (auto _ : state)
        (void)water.frame(*block);
    double vertices = 0;
    // Strips repeat their border rows, so this sum is slightly above the number of grid points: a
    // side of 2,000 m has 401 x 401 points but 161,603 vertices.
    for (const GFXVertexBufferRef& strip : block->getVertexBuffers())
        vertices += strip->mNumVerts;
    state.counters["vertices"] = vertices;
}
// 2,000 m has four times the vertices of 1,000 m: the cost should follow.
BENCHMARK(EngineWaterBlockFrame)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void EngineWaterPlaneFrame(benchmark::State& state)
{
    EngineWater water;
    auto* plane = water.mReady ? water.add(new BenchGhost<WaterPlane>()) : nullptr;
    if (!plane)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    if (!water.frame(*plane))
    {
        state.SkipWithError("the water material did not build");
        return;
    }
    for (auto _ : state)
        (void)water.frame(*plane);
    state.counters["vertices"] = plane->getVertexCount();
}
BENCHMARK(EngineWaterPlaneFrame)->Unit(benchmark::kMicrosecond);

void EngineWaterPlaneRebuild252(benchmark::State& state)
{
    EngineWater water;
    auto* plane = water.mReady ? water.add(new BenchGhost<WaterPlane>()) : nullptr;
    if (!plane)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    // 252 cells is the most that 16-bit indices allow: 253 x 253 grid, 1,008 ring and 253 skirt
    // vertices make 65,270, while 253 cells would need 65,782.
    plane->setGridSize(252);
    ViewFrustum frustum;
    frustum.setFromFov(false, kFovY, 1.0f, 0.1f, kFar, benchCamera());
    for (auto _ : state)
        plane->buildMesh(frustum, 400.0f, float(kSize));
    state.counters["vertices"] = plane->getVertexCount();
}
BENCHMARK(EngineWaterPlaneRebuild252)->Unit(benchmark::kMicrosecond);

// ---- Plain OpenGL ------------------------------------------------------------------

/// The block's grid as the engine builds it for a side at spacing 5: strips
/// of rows that 16-bit indices reach, sharing their border rows.
struct PlainMesh
{
    std::vector<WaterVertex> vertices;
    std::vector<std::uint16_t> indices;
};

std::vector<PlainMesh> blockMesh(float side)
{
    const float g = 5.0f;
    const float half = side * 0.5f;
    // One more vertex than cells: 1,000 m at 5 m gives 200 cells and 201 vertices in a row.
    const std::uint32_t w = static_cast<std::uint32_t>(std::ceil(side / g)) + 1;
    const std::uint32_t h = w;
    // Full rows that stay within 65,536 vertices: 326 for 201 columns, so a 1,000 m side fits one
    // strip, and 163 for 401 columns.
    const std::uint32_t rowsPerStrip = 65536 / w;
    std::vector<PlainMesh> strips;
    for (std::uint32_t s = 0;;)
    {
        const std::uint32_t r = std::min(h - s, rowsPerStrip);
        PlainMesh strip;
        for (std::uint32_t j = 0; j < r; ++j)
            for (std::uint32_t k = 0; k < w; ++k)
            {
                // The clamp cuts the last cell short when the side is not a multiple of the
                // spacing: a side of 12 gives -6, -1, 4 and 6.
                const float x = std::min(k * g - half, half);
                const float y = std::min((s + j) * g - half, half);
                strip.vertices.push_back(
                    WaterVertex{Point3F(x, y, 0), Point3F(0, 0, 1), Point2F(x, y), {0, 0, 0, 0}});
            }
        for (std::uint32_t j = 0; j + 1 < r; ++j)
            for (std::uint32_t k = 0; k + 1 < w; ++k)
                for (const std::uint32_t i : {j * w + k, (j + 1) * w + k, j * w + k + 1, (j + 1) * w + k,
                                              (j + 1) * w + k + 1, j * w + k + 1})
                    strip.indices.push_back(static_cast<std::uint16_t>(i));
        strips.push_back(std::move(strip));
        if (s + r >= h)
            break;
        // The next strip starts on the last row of this one, or a row of cells would be missing
        // between them. 401 rows split into strips starting at 0, 162 and 324.
        s = s + r - 1;
    }
    return strips;
}

/// The plane's grid, ring and skirt as the engine builds them for n cells.
void planeMesh(std::uint32_t n, float h, float wide, std::vector<WaterVertex>& v,
               std::vector<std::uint16_t>& idx)
{
    // Clearing keeps the capacity, so repeated rebuilds with the same n do not allocate again.
    v.clear();
    idx.clear();
    const float half = n * 0.5f;
    const auto put = [&](float x, float y, float z, float f) {
        v.push_back(WaterVertex{Point3F(x, y, z), Point3F(0, 0, 1), Point2F(x, y), {f, 0, 0, 0}});
    };
    // The grid comes first, row by row with unit spacing and centred on the origin; vertex (i, j)
    // has index i * (n + 1) + j. The triangles below rely on this order of grid, ring and skirt.
    for (std::uint32_t i = 0; i <= n; ++i)
        for (std::uint32_t j = 0; j <= n; ++j)
            put(j - half, i - half, 0, 0);
    // Each row is a start corner and the extent to the next corner, going round the rectangle. A
    // side leaves out its end corner because the next side begins there, so the ring has 4 * n
    // vertices.
    const float sides[4][4] = {
        {-wide, h, 2 * wide, 0}, {wide, h, 0, -2 * h}, {wide, -h, -2 * wide, 0}, {-wide, -h, 0, 2 * h}};
    for (const auto& s : sides)
        for (std::uint32_t k = 0; k < n; ++k)
            put(s[0] + float(k) / n * s[2], s[1] + float(k) / n * s[3], 0, 0);
    // The skirt stands 50 above the ring's first side and repeats its x positions. It has n + 1
    // vertices because it is open and needs both ends.
    for (std::uint32_t k = 0; k <= n; ++k)
        put(-wide + float(k) / n * 2 * wide, h, 50, 1);
    const auto tri = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        idx.push_back(static_cast<std::uint16_t>(a));
        idx.push_back(static_cast<std::uint16_t>(b));
        idx.push_back(static_cast<std::uint16_t>(c));
    };
    for (std::uint32_t i = 0; i < n; ++i)
        for (std::uint32_t j = 0; j < n; ++j)
        {
            const std::uint32_t l = i * (n + 1) + j;
            // l is the cell's corner with the lowest row and column, and l + n + 1 lies one row
            // further on. Both triangles share the diagonal from l to l + n + 2.
            tri(l, l + n + 1, l + n + 2);
            tri(l, l + n + 2, l + 1);
        }
    const std::uint32_t ring = (n + 1) * (n + 1);
    // The grid's corners in the order of the ring's sides, with the index step along each edge.
    // For n = 2 the starts are 6, 8, 2 and 0 and the steps 1, -3, -1 and 3.
    const std::uint32_t starts[4] = {(n + 1) * n, n * (n + 2), n, 0};
    const std::int64_t steps[4] = {1, -std::int64_t(n + 1), -1, std::int64_t(n + 1)};
    // Declared outside the loop over the sides because it runs on through the whole ring.
    std::uint32_t r = ring;
    for (int s = 0; s < 4; ++s)
    {
        std::uint32_t a = starts[s];
        for (std::uint32_t k = 0; k < n; ++k, ++r)
        {
            // Signed arithmetic, since two of the edges are walked towards lower indices.
            const std::uint32_t a2 = std::uint32_t(std::int64_t(a) + steps[s]);
            // The last ring vertex joins back to the first to close the loop: for n = 2 the ring
            // is 9 to 16, and 16 is followed by 9.
            const std::uint32_t r2 = r + 1 == ring + 4 * n ? ring : r + 1;
            tri(a, r, r2);
            tri(a, r2, a2);
            a = a2;
        }
    }
    for (std::uint32_t k = 0; k < n; ++k)
    {
        // Pairs the skirt with the ring's first side. At the last k, q + 1 is the first vertex of
        // the second side, which is the corner that closes the strip.
        const std::uint32_t q = ring + k, s = ring + 4 * n + k;
        tri(q, s, s + 1);
        tri(q, s + 1, q + 1);
    }
}

const char* const kGLWaterVertex = R"(#version 330
in vec3 position;
uniform mat4 modelview;
void main() { gl_Position = modelview * vec4(position, 1.0); }
)";
const char* const kGLWaterPixel = R"(#version 330
uniform vec4 baseColor;
out vec4 fragColor;
void main() { fragColor = vec4(baseColor.rgb, 1.0); }
)";

/// The same buffers and one program on a plain context.
class PlainWater
{
public:
    PlainWater()
    {
        if (!mWorld.ready() || !mWorld.drawIntoEngineLikeTarget(kSize))
        {
            mReady = false;
            return;
        }
        const GLuint program = mWorld.useProgram(kGLWaterVertex, kGLWaterPixel, {"position"});
        mModelview = glGetUniformLocation(program, "modelview");
        // glUniform acts on the program in use, so this has to follow useProgram. The colour is
        // set once and stays with the program.
        glUniform4f(glGetUniformLocation(program, "baseColor"), 0.0f, 0.0f, 1.0f, 1.0f);
        glViewport(0, 0, kSize, kSize);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
    }
    ~PlainWater()
    {
        // Deleting buffers needs a live context. mWorld still exists here because members are
        // destroyed after this body.
        if (mWorld.ready())
            releaseMeshes();
    }
    PlainWater(const PlainWater&) = delete;
    PlainWater& operator=(const PlainWater&) = delete;

    bool ready() const { return mReady; }

    /// Replaces the meshes with one.
    void upload(const std::vector<WaterVertex>& v, const std::vector<std::uint16_t>& idx)
    {
        releaseMeshes();
        addMesh(v, idx);
    }
    /// One more mesh, in buffers of its own.
    void addMesh(const std::vector<WaterVertex>& v, const std::vector<std::uint16_t>& idx)
    {
        Mesh mesh;
        glGenVertexArrays(1, &mesh.vao);
        // The vertex array is bound first because it records the index buffer binding and the
        // attribute layout made below; frame then binds just the array.
        glBindVertexArray(mesh.vao);
        glGenBuffers(1, &mesh.vbo);
        glGenBuffers(1, &mesh.ibo);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
        // glBufferData copies the data, so the caller may reuse or free its vectors afterwards.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(WaterVertex)), v.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
        // Attribute 0 is position, the one name given to useProgram. The offset of zero relies on
        // the position being the first member of WaterVertex; the rest of the vertex is skipped by
        // the stride.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WaterVertex), nullptr);
        glEnableVertexAttribArray(0);
        mesh.count = GLsizei(idx.size());
        mMeshes.push_back(mesh);
    }

    void frame(const MatrixF& model)
    {
        const MatrixF camera = benchCamera();
        ViewFrustum frustum;
        frustum.setFromFov(false, kFovY, 1.0f, 0.1f, kFar, camera);
        MatrixF view = camera;
        view.affineInverse();
        MatrixF projection(true);
        frustum.getProjectionMatrix(projection);
        // Multiplied as projection, view, model, so that a column vector meets the model matrix
        // first.
        MatrixF mvp = projection;
        mvp.mul(view);
        mvp.mul(model);
        // The same background as the engine's frame, converted from bytes to the range 0 to 1.
        glClearColor(20 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Row-major engine matrices: OpenGL transposes them on upload.
        glUniformMatrix4fv(mModelview, 1, GL_TRUE, mvp.m);
        for (const Mesh& mesh : mMeshes)
        {
            glBindVertexArray(mesh.vao);
            glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }

private:
    // Holds bare handles and frees nothing itself, so copying it into the vector is harmless;
    // releaseMeshes does the deleting.
    struct Mesh
    {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };
    void releaseMeshes()
    {
        for (Mesh& mesh : mMeshes)
        {
            glDeleteBuffers(1, &mesh.vbo);
            glDeleteBuffers(1, &mesh.ibo);
            glDeleteVertexArrays(1, &mesh.vao);
        }
        mMeshes.clear();
    }

    bench::PlainGLWorld mWorld{kSize};
    // Initialised from mWorld, which must therefore stay declared above it. The constructor may
    // still set it to false.
    bool mReady = mWorld.ready();
    std::vector<Mesh> mMeshes;
    GLint mModelview = -1;
};

/// Draws the meshes, placed by model, once per iteration.
void runPlainFrame(benchmark::State& state, const std::vector<PlainMesh>& meshes, const MatrixF& model)
{
    PlainWater water;
    if (!water.ready())
    {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    double vertices = 0;
    for (const PlainMesh& mesh : meshes)
    {
        // Uploading is done once, ahead of the loop, so the timed frames only clear and draw.
        water.addMesh(mesh.vertices, mesh.indices);
        vertices += double(mesh.vertices.size());
    }
    for (auto _ : state)
        water.frame(model);
    state.counters["vertices"] = vertices;
}

void OpenGLWaterBlockFrame(benchmark::State& state)
{
    // The identity places the block at the origin, around which blockMesh centres its vertices.
    runPlainFrame(state, blockMesh(static_cast<float>(state.range(0))), MatrixF(true));
}
BENCHMARK(OpenGLWaterBlockFrame)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void OpenGLWaterPlaneFrame(benchmark::State& state)
{
    MatrixF follow(true);
    // Puts the plane at the camera's x and y, but at height 0.
    follow.setPosition(Point3F(0.0f, -200.0f, 0.0f));
    std::vector<PlainMesh> plane(1);
    // With these constants the ring reaches 0.99 * 2000 = 1980 along y and 512 * 1980 / 400 =
    // 2534.4 along x to either side.
    planeMesh(101, 0.99f * kFar, float(kSize) * 0.99f * kFar / 400.0f, plane[0].vertices, plane[0].indices);
    runPlainFrame(state, plane, follow);
}
BENCHMARK(OpenGLWaterPlaneFrame)->Unit(benchmark::kMicrosecond);

void OpenGLWaterPlaneRebuild252(benchmark::State& state)
{
    PlainWater water;
    if (!water.ready())
    {
        state.SkipWithError("no OpenGL 3.3 core context");
        return;
    }
    std::vector<WaterVertex> v;
    std::vector<std::uint16_t> idx;
    for (auto _ : state)
    {
        planeMesh(252, 0.99f * kFar, float(kSize) * 0.99f * kFar / 400.0f, v, idx);
        // Frees the previous buffers and creates new ones on each pass, so allocation in the
        // driver is part of the measured rebuild.
        water.upload(v, idx);
    }
    state.counters["vertices"] = double(v.size());
}
BENCHMARK(OpenGLWaterPlaneRebuild252)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
