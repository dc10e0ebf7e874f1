// One frame of the "Sky" bin on the Direct3D 9 layer over OpenGL (Mesa's
// llvmpipe through SDL's offscreen video): the sky box with its fog band,
// the sun's corona and three cloud layers, each through its material or
// shader, against a plain OpenGL 3.3 pass drawing the same vertex and index
// data into a target of the formats of the engine's back buffer, with a
// pass-through shader (the cloud layers sampling their texture, as the
// game's shader does, through a sampler of the layers' wrapping and
// filters). Each frame ends when the driver has finished it; each side
// draws one frame before the timed ones, for what the driver compiles on
// first use.
#include "shim/sdlHeaders.h"
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "benchPaths.h"
#include "environment/basicClouds.h"
#include "environment/skyBox.h"
#include "environment/sun.h"
#include "materials/materialManager.h"
#include "skyBenchWorld.h"

namespace
{
// The default cloud layers' texture scale, direction times speed, and
// offset.
const float kCloudScale[3] = {1.0f, 1.0f, 1.0f};
const float kCloudDirection[3][2] = {{0.0005f, 0.0f}, {0.001f, 0.0f}, {0.0003f, 0.0f}};
const float kCloudOffset[3][2] = {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}};

class EngineSky
{
public:
    EngineSky() : mWorld("skybench", skyscene::shaderFiles(bench::gameFolder()))
    {
        if (!mWorld.ready())
            return;
        // The material manager came up after the device: it takes the
        // device's default features now, as the game's does when its device
        // starts. Without them the fog band's generated material has no pass
        // and the band, which the plain pass draws, is left out.
        MaterialManager::get()->flushAndReinitAll();
        skyscene::declareMaterials("skybench");
        // The clouds' shader comes from the game folder of the build; without
        // it the layers would draw nothing and the frame would be cut short.
        mReady = skyscene::addObjects([this](SceneObject* object) { return mWorld.add(object); });
    }

    void frame() { mWorld.frame(); }

    bool mReady = false;

private:
    bench::SkyBenchWorld mWorld;
};

void SkyBin(benchmark::State& state)
{
    EngineSky sky;
    if (!sky.mReady)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL, the clouds' shader did not build from the game "
                            "folder, or a sky object did not build");
        return;
    }
    // The first frame links and compiles what the driver makes on first use.
    sky.frame();
    for (auto _ : state)
        sky.frame();
}

// ---- Plain OpenGL ----------------------------------------------------------------------

void OpenGLPassThrough(benchmark::State& state)
{
    bench::PlainGLWorld gl(bench::kSkyBenchSize);
    if (!gl.ready())
    {
        state.SkipWithError(gl.why());
        return;
    }
    if (!gl.drawIntoEngineLikeTarget(bench::kSkyBenchSize))
    {
        state.SkipWithError("no framebuffer of the engine's back buffer's formats");
        return;
    }
    // The cloud layers sample their texture as the game's shader does (the
    // bench gives them no picture: both sides sample an empty unit), with
    // the coordinates scaled and scrolled as the engine's layers are.
    static const char* const cloudVertex = R"(#version 330
uniform mat4 mvp;
uniform float accumTime;
uniform float texScale;
uniform vec2 texDirection;
uniform vec2 texOffset;
in vec3 position;
in vec2 uv;
out vec2 texCoord;
void main()
{
   gl_Position = mvp * vec4(position, 1.0);
   texCoord = uv * texScale + texOffset + texDirection * accumTime;
}
)";
    static const char* const cloudPixel = R"(#version 330
uniform sampler2D diffuseMap;
in vec2 texCoord;
out vec4 fragColor;
void main() { fragColor = texture(diffuseMap, texCoord); }
)";
    const GLuint clouds = gl.useProgram(cloudVertex, cloudPixel, {"position", "uv"});
    const GLint cloudScale = glGetUniformLocation(clouds, "texScale");
    const GLint cloudDirection = glGetUniformLocation(clouds, "texDirection");
    const GLint cloudOffset = glGetUniformLocation(clouds, "texOffset");
    // The camera's projection times its view, as each program's "mvp".
    const auto setViewProjection = [](GLuint program) {
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, bench::kSkyBenchFar,
                           bench::skyBenchCamera());
        MatrixF mvp(true);
        frustum.getProjectionMatrix(mvp);
        mvp.mul(bench::skyBenchWorldToCamera());
        glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_TRUE, mvp.m);
    };
    {
        setViewProjection(clouds);
        glUniform1i(glGetUniformLocation(clouds, "diffuseMap"), 0);
        glUniform1f(glGetUniformLocation(clouds, "accumTime"), 0.0f);
    }
    const GLuint sky = bench::skyGLProgram(gl);
    // The band as the game's material draws it: its vertex colour, fogged.
    static const char* const bandVertex = R"(#version 330
uniform mat4 mvp;
in vec3 position;
in vec4 colour;
out vec4 vColour;
out vec3 vPos;
void main() { gl_Position = mvp * vec4(position, 1.0); vColour = colour; vPos = position; }
)";
    static const char* const bandPixel = R"(#version 330
uniform vec4 fog[3];
in vec4 vColour;
in vec3 vPos;
out vec4 fragColor;
void main()
{
   float f = clamp(exp(-fog[2].x * max(length(vPos - fog[1].xyz) - fog[2].y, 0.0)), 0.0, 1.0);
   fragColor = vec4(mix(fog[0].xyz, vColour.xyz, vec3(f)), vColour.w);
}
)";
    const GLuint bandProgram = gl.useProgram(bandVertex, bandPixel, {"position", "colour"});
    {
        setViewProjection(bandProgram);
        const float fog[12] = {0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        glUniform4fv(glGetUniformLocation(bandProgram, "fog"), 3, fog);
    }

    std::vector<std::uint8_t> box(36 * 32), band(SkyBox::FogBandVertexCount * 16);
    SkyBox::fillBox(true, box.data());
    SkyBox::fillFogBandVertices(0.3f, ColorF(0.5f, 0.5f, 0.5f, 1.0f), band.data());
    std::vector<float> dome(BasicClouds::VertexCount * 5);
    std::vector<std::uint16_t> indices(BasicClouds::TriangleCount * 3);
    BasicClouds::fillDomeIndices(indices.data());
    const bench::SkyGLMesh boxMesh = bench::skyGLMesh(box.data(), box.size(), 32, 36, GL_STATIC_DRAW);
    const bench::SkyGLMesh bandMesh =
        bench::skyGLMesh(band.data(), band.size(), 16, GLsizei(SkyBox::FogBandVertexCount), GL_STATIC_DRAW);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 16, reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(1);
    bench::SkyGLMesh domes[3];
    const float heights[3] = {4.0f, 3.0f, 2.0f};
    GLuint indexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    for (int layer = 0; layer < 3; ++layer)
    {
        BasicClouds::fillDome(heights[layer], dome.data());
        domes[layer] = bench::skyGLMesh(dome.data(), dome.size() * sizeof(float), 20, GLsizei(indices.size()),
                                        GL_STATIC_DRAW);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(1);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    }
    // The corona's four vertices go up every frame, as the sun refills them.
    const float corner[4][6] = {
        {-5, 90, -5, 0, 0, 0}, {-5, 90, 5, 0, 1, 0}, {5, 90, 5, 1, 1, 0}, {5, 90, -5, 1, 0, 0}};
    const bench::SkyGLMesh corona = bench::skyGLMesh(nullptr, sizeof(corner), 24, 4, GL_STREAM_DRAW);
    // The layers' sampler, as theirs: wrapping, linear within and between
    // the mip levels.
    GLuint cloudSampler = 0;
    glGenSamplers(1, &cloudSampler);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glSamplerParameteri(cloudSampler, wrap, GL_REPEAT);
    glSamplerParameteri(cloudSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(cloudSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindSampler(0, cloudSampler);
    glViewport(0, 0, bench::kSkyBenchSize, bench::kSkyBenchSize);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const auto frame = [&]
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(sky);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glBindVertexArray(boxMesh.vao);
        glDrawArrays(GL_TRIANGLES, 0, boxMesh.count);
        glEnable(GL_BLEND);
        glBindVertexArray(bandMesh.vao);
        glUseProgram(bandProgram);
        glDrawArrays(GL_TRIANGLES, 0, bandMesh.count);
        glUseProgram(sky);
        glBindVertexArray(corona.vao);
        glBindBuffer(GL_ARRAY_BUFFER, corona.buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corner), corner, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(clouds);
        for (int layer = 0; layer < 3; ++layer)
        {
            glUniform1f(cloudScale, kCloudScale[layer]);
            glUniform2f(cloudDirection, kCloudDirection[layer][0], kCloudDirection[layer][1]);
            glUniform2f(cloudOffset, kCloudOffset[layer][0], kCloudOffset[layer][1]);
            glBindVertexArray(domes[layer].vao);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glDrawElements(GL_TRIANGLES, domes[layer].count, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    };
    // One untimed frame first, as on the engine's side.
    frame();
    for (auto _ : state)
        frame();
    glBindSampler(0, 0);
    glDeleteSamplers(1, &cloudSampler);
    for (const bench::SkyGLMesh* mesh : {&boxMesh, &bandMesh, &corona})
        bench::releaseSkyGLMesh(*mesh);
    for (const bench::SkyGLMesh& mesh : domes)
        bench::releaseSkyGLMesh(mesh);
    glDeleteBuffers(1, &indexBuffer);
}
} // namespace

BENCHMARK(SkyBin)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGLPassThrough)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
