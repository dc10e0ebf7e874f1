// A glow-like post-effect chain at 1280 x 720: a bright pass into a
// half-size target, a horizontal and a vertical blur at half size, and a
// combine of the back buffer with the blur into the window. The engine runs
// it as a script-defined PostEffect tree on the Direct3D 9 layer over
// OpenGL; the reference makes the same four passes (and the back-buffer
// copy the engine's "$backBuffer" input needs) in plain OpenGL 3.3 calls
// with the same shaders written in GLSL, on the same driver through SDL's
// offscreen video. Each frame ends when the driver has finished it.
#include "shim/sdlHeaders.h"
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/mountSystem.h"
#include "glEngineWorld.h"
#include "platform/posixVolume.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectManager.h"
#include "shim/d3d9/d3d9.h"
#include "shim/d3d9/gl/glApi.h"
#include "shim/d3d9/gl/glContext.h"

namespace
{
// Both chains take their full size from these two numbers. The reference halves them with integer
// division to 640 x 360, while the engine's script asks for a scale of 0.5, so even values keep
// the two workloads alike.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// ---- The shaders, in HLSL for the engine --------------------------------------------------

const char* const kQuadVertex = R"(struct VertIn
{
   float3 pos : POSITION;
   float2 uv : TEXCOORD0;
   float3 ray : TEXCOORD1;
};
struct VertOut
{
   float4 hpos : POSITION;
   float2 uv : TEXCOORD0;
};
VertOut main(VertIn IN)
{
   VertOut OUT;
   OUT.hpos = float4(IN.pos, 1);
   OUT.uv = IN.uv;
   return OUT;
}
)";
// Keeps what lies above one half and stretches it back to the range 0 to 1. The clear colour's
// red, 200/255 = 0.784, becomes 0.569; its green, 0.471, and blue, 0.157, become 0.
const char* const kBrightPixel = R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0)) : COLOR0
{
   float4 c = tex2D(inputTex, uv);
   return max(c - 0.5, 0) * 2;
}
)";
// BLUR_X and BLUR_Y are not declared here: they come from the defines of the ShaderData, so one
// file gives both blur directions. The five weights add up to one (0.375 + 2 * 0.25 + 2 * 0.0625),
// so a flat area keeps its brightness. kGLBlur must keep the same weights and offsets for the
// comparison to hold.
const char* const kBlurPixel = R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0),
            uniform float2 oneOverTargetSize) : COLOR0
{
   float2 step = oneOverTargetSize * float2(BLUR_X, BLUR_Y);
   float4 sum = tex2D(inputTex, uv) * 0.375;
   sum += (tex2D(inputTex, uv + step) + tex2D(inputTex, uv - step)) * 0.25;
   sum += (tex2D(inputTex, uv + step * 2) + tex2D(inputTex, uv - step * 2)) * 0.0625;
   return sum;
}
)";
const char* const kCombinePixel = R"(float4 main(float2 uv : TEXCOORD0,
            uniform sampler2D inputTex : register(S0),
            uniform sampler2D bloomTex : register(S1)) : COLOR0
{
   return tex2D(inputTex, uv) + tex2D(bloomTex, uv);
}
)";

/// A folder of the shader files, mounted as "pfxbench:".
class BenchFolder
{
public:
    // The process id in the folder's name keeps two runs at the same time from writing over each
    // other's files. The working directory is read before the mount, so that the destructor can
    // put back the one that was current beforehand.
    BenchFolder()
        : mFolder(std::filesystem::temp_directory_path() / ("pfxbench_" + std::to_string(getpid()))),
          mSavedCwd(Quenor::FS::getMountSystem().getCwd())
    {
        std::filesystem::create_directories(mFolder);
        write("quadV.hlsl", kQuadVertex);
        write("brightP.hlsl", kBrightPixel);
        write("blurP.hlsl", kBlurPixel);
        write("combineP.hlsl", kCombinePixel);
        mFs = new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str()));
        Quenor::FS::getMountSystem().mount(String("pfxbench"), mFs);
    }
    // The file system is unmounted before its folder disappears from the disk. Removal takes an
    // error code because a throw from a destructor would end the program; a folder that cannot be
    // removed is simply left behind.
    ~BenchFolder()
    {
        Quenor::FS::getMountSystem().unmountFileSystem(mFs);
        Quenor::FS::getMountSystem().setCwd(mSavedCwd);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    // A copy would unmount the same file system and remove the same folder a second time.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

private:
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the constructor goes on to mount the folder.
    void write(const char* name, const char* text) const { std::ofstream(mFolder / name) << text; }

    std::filesystem::path mFolder;
    Quenor::Path mSavedCwd;
    Quenor::FS::FileSystemRef mFs;
};

// ---- The engine ------------------------------------------------------------------------------

class EngineChain
{
public:
    // The order matters: the script names files under "pfxbench:", so the folder is mounted before
    // the script runs. Without a ready world the constructor stops at once, leaving mFolder empty
    // and mReady false, and the destructor then has nothing to take down.
    EngineChain()
    {
        if (!mWorld.ready())
            return;
        PostEffectManager::create();
        mFolder = std::make_unique<BenchFolder>();
        mWindowTarget = mWorld.device()->allocWindowTarget(&mWorld.platformWindow());
        // The state block and the shaders come first because the effects refer to them by name.
        // The three inner effects are members of PfxBenchGlow, which is what frame() walks when it
        // checks them. The half size is asked for once, on the outer effect; the combine names no
        // target.
        Con::evaluateText(
            "new GFXStateBlockData(PfxBenchState) { zDefined = true; zEnable = false; zWriteEnable = false; "
            "cullDefined = true; cullMode = \"GFXCullNone\"; };"
            "new ShaderData(PfxBenchBright) { DXVertexShaderFile = \"pfxbench:/quadV.hlsl\"; "
            "DXPixelShaderFile = \"pfxbench:/brightP.hlsl\"; pixVersion = 2.0; samplerNames[0] = "
            "\"$inputTex\"; };"
            "new ShaderData(PfxBenchBlurH) { DXVertexShaderFile = \"pfxbench:/quadV.hlsl\"; "
            "DXPixelShaderFile = \"pfxbench:/blurP.hlsl\"; pixVersion = 2.0; samplerNames[0] = "
            "\"$inputTex\"; "
            "defines = \"BLUR_X=1;BLUR_Y=0\"; };"
            "new ShaderData(PfxBenchBlurV) { DXVertexShaderFile = \"pfxbench:/quadV.hlsl\"; "
            "DXPixelShaderFile = \"pfxbench:/blurP.hlsl\"; pixVersion = 2.0; samplerNames[0] = "
            "\"$inputTex\"; "
            "defines = \"BLUR_X=0;BLUR_Y=1\"; };"
            "new ShaderData(PfxBenchCombine) { DXVertexShaderFile = \"pfxbench:/quadV.hlsl\"; "
            "DXPixelShaderFile = \"pfxbench:/combineP.hlsl\"; pixVersion = 2.0; "
            "samplerNames[0] = \"$inputTex\"; samplerNames[1] = \"$bloomTex\"; };"
            "new PostEffect(PfxBenchGlow) { shader = PfxBenchBright; stateBlock = PfxBenchState; "
            "texture[0] = \"$backBuffer\"; target = \"$outTex\"; targetScale = \"0.5 0.5\";"
            "  new PostEffect() { shader = PfxBenchBlurH; stateBlock = PfxBenchState; texture[0] = "
            "\"$inTex\"; "
            "    target = \"$outTex\"; };"
            "  new PostEffect() { shader = PfxBenchBlurV; stateBlock = PfxBenchState; texture[0] = "
            "\"$inTex\"; "
            "    target = \"$outTex\"; };"
            "  new PostEffect() { shader = PfxBenchCombine; stateBlock = PfxBenchState; "
            "    texture[0] = \"$backBuffer\"; texture[1] = \"$inTex\"; };"
            "};");
        // An object of another type turns into null here, so a script that did not make the effect
        // shows up as mReady being false instead of as a bad pointer in frame().
        mGlow = dynamic_cast<PostEffect*>(Sim::lookupObject("PfxBenchGlow"));
        mReady = mGlow && !mWindowTarget.isNull();
    }
    /// The chain and the post-effect manager go before the world shuts the
    /// simulation and the device down.
    ~EngineChain()
    {
        // mFolder is set right after the manager is created, so an empty one means that the
        // constructor returned early and there is no manager to destroy.
        if (!mFolder)
            return;
        if (mGlow)
            mGlow->deleteObject();
        mWindowTarget = nullptr;
        mFolder.reset();
        PostEffectManager::destroy();
    }
    EngineChain(const EngineChain&) = delete;
    EngineChain& operator=(const EngineChain&) = delete;

    /// One frame: the scene colour, then the chain; true when every effect drew.
    bool frame()
    {
        // Call this only when mReady is true: mGlow and the window target are used without a
        // further test.
        GFXPCD3D9Device* device = mWorld.device();
        device->setActiveRenderTarget(mWindowTarget);
        if (!device->beginScene())
            return false;
        // The same colour as the reference's glClearColor, so both chains work on the same flat
        // picture.
        device->clear(1, ColorI(200, 120, 40, 255), 1.0f, 0);
        GFXTexHandle chain;
        mGlow->renderEffect(nullptr, chain);
        device->endScene();
        mWorld.finish();
        // The layer's context is current here: wait for the driver as the
        // reference does, whatever the event query answered.
        glFinish();
        // Validity is asked after the drawing, so the answer covers what this frame did to build
        // the effects. The outer effect is tested by itself because the loop below sees only its
        // members.
        if (!mGlow->isValid())
            return false;
        // A member that is not a PostEffect counts as a failure too, since the cast then gives
        // null.
        for (SimObject* member : *mGlow)
            if (auto* effect = dynamic_cast<PostEffect*>(member); !effect || !effect->isValid())
                return false;
        return true;
    }

    bool mReady = false;

private:
    // Declared before the folder and the window target, so it is built before them and destroyed
    // after them.
    bench::GLEngineWorld mWorld{kWidth, kHeight};
    std::unique_ptr<BenchFolder> mFolder;
    StrongRef<GFXWindowTarget> mWindowTarget;
    // A plain pointer into the simulation; the destructor ends the object with deleteObject().
    PostEffect* mGlow = nullptr;
};

void PostEffectGlowChain(benchmark::State& state)
{
    // The library may call this function several times while it looks for a good iteration count,
    // and each call builds and tears down its own chain outside the timed loop.
    EngineChain chain;
    if (!chain.mReady)
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    // This frame is untimed. It shows whether the effects work and takes the cost of first use out
    // of the measurement.
    if (!chain.frame())
    {
        state.SkipWithError("the chain's shaders did not build");
        return;
    }
    for (auto _ : state)
        (void)chain.frame();
    // kIsRate divides the count by the measured time: 500 iterations in 2 seconds are reported as
    // 250 frames/s.
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- Plain OpenGL ------------------------------------------------------------------------------

const char* const kGLVertex = R"(#version 330
in vec3 position;
in vec2 texCoord;
out vec2 uv;
void main()
{
    uv = texCoord;
    gl_Position = vec4(position, 1.0);
}
)";
const char* const kGLBright = R"(#version 330
in vec2 uv;
uniform sampler2D inputTex;
out vec4 fragColor;
void main() { fragColor = max(texture(inputTex, uv) - 0.5, 0.0) * 2.0; }
)";
// The direction is a uniform here, so one program serves both blurs where the engine builds two
// shaders from defines.
const char* const kGLBlur = R"(#version 330
in vec2 uv;
uniform sampler2D inputTex;
uniform vec2 oneOverTargetSize;
uniform vec2 direction;
out vec4 fragColor;
void main()
{
    vec2 step = oneOverTargetSize * direction;
    vec4 sum = texture(inputTex, uv) * 0.375;
    sum += (texture(inputTex, uv + step) + texture(inputTex, uv - step)) * 0.25;
    sum += (texture(inputTex, uv + step * 2.0) + texture(inputTex, uv - step * 2.0)) * 0.0625;
    fragColor = sum;
}
)";
const char* const kGLCombine = R"(#version 330
in vec2 uv;
uniform sampler2D inputTex;
uniform sampler2D bloomTex;
out vec4 fragColor;
void main() { fragColor = texture(inputTex, uv) + texture(bloomTex, uv); }
)";

GLuint glProgram(const char* pixel)
{
    auto stage = [](GLenum kind, const char* text)
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    const GLuint vs = stage(GL_VERTEX_SHADER, kGLVertex);
    const GLuint ps = stage(GL_FRAGMENT_SHADER, pixel);
    glAttachShader(program, vs);
    glAttachShader(program, ps);
    // Attribute locations take effect at the next link, so they are bound before it. They match
    // the indices 0 and 1 of the vertex array in OpenGLGlowChain.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "texCoord");
    glLinkProgram(program);
    // An attached shader is only marked for deletion and lives on until its program is deleted.
    glDeleteShader(vs);
    glDeleteShader(ps);
    // glUniform1i writes to the program in use, so the program has to be current first.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "inputTex"), 0);
    // The bright and blur programs have no bloomTex; their location is -1, which OpenGL silently
    // ignores.
    glUniform1i(glGetUniformLocation(program, "bloomTex"), 1);
    return program;
}

GLuint glTarget(int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps. With only level 0 filled, the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps the blur's outer samples, up to two texels past the border, from wrapping
    // round to the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void OpenGLGlowChain(benchmark::State& state)
{
    // SDL reads this variable when the video subsystem starts, so it is set before the call below.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError("no SDL video");
        return;
    }
    SDL_Window* window = GLContext::createWindow("", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    std::string error;
    // Without a window no context is tried, so the one test of context below covers both failures.
    std::unique_ptr<GLContext> context = window ? GLContext::create(window, error) : nullptr;
    if (!context)
    {
        state.SkipWithError("no OpenGL 3.3 core context");
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    const GLuint bright = glProgram(kGLBright);
    const GLuint blur = glProgram(kGLBlur);
    const GLuint combine = glProgram(kGLCombine);
    const GLint blurStep = glGetUniformLocation(blur, "oneOverTargetSize");
    const GLint blurDirection = glGetUniformLocation(blur, "direction");

    // The quad as the engine draws it: a fan, position then coordinate.
    const float quad[] = {-1, -1, 0, 0, 0, -1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    // Each vertex is five floats, 20 bytes: the position at offset 0 and the coordinate at offset
    // 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);

    const int halfW = kWidth / 2, halfH = kHeight / 2;
    // The back buffer is a texture of a framebuffer, as on the Direct3D 9
    // layer; "$backBuffer" is a blit of it.
    const GLuint backBuffer = glTarget(kWidth, kHeight);
    const GLuint backCopy = glTarget(kWidth, kHeight);
    GLuint backFbo[2] = {};
    glGenFramebuffers(2, backFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo[0]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backCopy, 0);
    // One target for each half-size pass: the bright pass fills half[0], the horizontal blur
    // half[1] and the vertical blur half[2]. No pass reads the texture it draws into.
    const GLuint half[3] = {glTarget(halfW, halfH), glTarget(halfW, halfH), glTarget(halfW, halfH)};
    GLuint fbo[3] = {};
    glGenFramebuffers(3, fbo);
    for (int i = 0; i < 3; ++i)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, half[i], 0);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    // Unit 0 takes the input and unit 1 the second texture, as glProgram set the samplers. Passing
    // 0 as second clears unit 1, so half[2] does not stay bound from one frame's combine into the
    // next frame's blur. The vertex array stays bound throughout.
    auto pass = [&](GLuint program, GLuint target, int width, int height, GLuint input, GLuint second)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width, height);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, second);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    };
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, backFbo[0]);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(200 / 255.0f, 120 / 255.0f, 40 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The combine reads the scene while it draws into backBuffer, and sampling a texture that
        // is also the render target is undefined, so it reads this copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo[0]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backFbo[1]);
        glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        pass(bright, fbo[0], halfW, halfH, backCopy, 0);
        // The uniforms below go to the program in use, so blur is made current before pass() does
        // so itself.
        glUseProgram(blur);
        glUniform2f(blurStep, 1.0f / halfW, 1.0f / halfH);
        glUniform2f(blurDirection, 1, 0);
        pass(blur, fbo[1], halfW, halfH, half[0], 0);
        // The blur program is still current from the pass before, and its step size is kept with
        // it; only the direction changes.
        glUniform2f(blurDirection, 0, 1);
        pass(blur, fbo[2], halfW, halfH, half[1], 0);
        // Red comes to 0.784 + 0.569 = 1.353 here, which the 8-bit target clamps to 1.
        pass(combine, backFbo[0], kWidth, kHeight, backCopy, half[2]);
        // Without this wait an iteration could end with its commands merely queued, and the time
        // would not cover the drawing.
        glFinish();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The OpenGL objects are deleted while their context still exists; after them go the context,
    // its window and last the video subsystem.
    glDeleteFramebuffers(3, fbo);
    glDeleteFramebuffers(2, backFbo);
    glDeleteTextures(3, half);
    glDeleteTextures(1, &backCopy);
    glDeleteTextures(1, &backBuffer);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    for (GLuint program : {bright, blur, combine})
        glDeleteProgram(program);
    context.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace

// Wall-clock time is used because waiting for the driver may cost this thread little processor
// time.
BENCHMARK(PostEffectGlowChain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenGLGlowChain)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
