#include "shim/d3d9/gl/glContext.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "shim/d3d9/gl/glApi.h"
#include "shim/sdlHeaders.h"

#if defined(QUENOR_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>

GLDriverAllocations::GLDriverAllocations()
{
    __lsan_disable();
}

GLDriverAllocations::~GLDriverAllocations()
{
    __lsan_enable();
}
#endif

namespace
{
/// The software rasterisers bin every frame into blocks they allocate as it
/// is drawn and free when the next one starts, about a megabyte for a small
/// window. glibc hands memory freed at the top of its heap back to the
/// kernel once it passes a threshold that starts at 128 KiB and only rises
/// as larger blocks come and go, so a frame may fault the same pages in
/// again each time. With such a driver the process keeps what it frees, up
/// to the sizes glibc's own rule would reach.
void keepFrameMemory(const std::string& renderer)
{
#if defined(__GLIBC__)
    if (renderer.find("llvmpipe") == std::string::npos && renderer.find("softpipe") == std::string::npos)
        return;
    constexpr int kMegabyte = 1024 * 1024;
    (void)mallopt(M_MMAP_THRESHOLD, 32 * kMegabyte);
    (void)mallopt(M_TRIM_THRESHOLD, 64 * kMegabyte);
#else
    (void)renderer;
#endif
}
} // namespace

bool GLContext::ownWindow(std::string& error)
{
    mWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    mOwnsWindow = mWindow != nullptr;
    mWindowId = mWindow ? SDL_GetWindowID(mWindow) : 0;
    mCurrent = mWindow;
    if (!mWindow)
        error = std::string("no OpenGL window: ") + SDL_GetError();
    return mWindow != nullptr;
}

std::unique_ptr<GLContext> GLContext::create(SDL_Window* window, std::string& error)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        error = "video is not initialised";
        return nullptr;
    }
    [[maybe_unused]] const GLDriverAllocations driver;
    std::unique_ptr<GLContext> context(new GLContext());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // SDL unloads the driver with the last OpenGL window; the context keeps
    // it for itself, as the window it draws into may go first.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
    {
        error = std::string("no OpenGL driver: ") + SDL_GetError();
        return nullptr;
    }
    context->mLibraryLoaded = true;
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
    {
        context->mWindow = context->mCurrent = window;
        context->mWindowId = SDL_GetWindowID(window);
    }
    else if (!context->ownWindow(error))
        return nullptr;
    context->mContext = SDL_GL_CreateContext(context->mWindow);
    if (!context->mContext)
    {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Direct3D's depth range is 0 to 1, and its rows count down from the top.
    if (!SDL_GL_ExtensionSupported("GL_ARB_clip_control"))
    {
        error = "the OpenGL driver lacks clip control";
        return nullptr;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    context->mRenderer = renderer ? renderer : "OpenGL";
    keepFrameMemory(context->mRenderer);
    const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    context->mVendor = vendor ? vendor : "";
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    context->mVersion = version ? version : "";
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &context->mMaxTextureSize);
    GLint samples[3] = {};
    glGetIntegerv(GL_MAX_SAMPLES, &samples[0]);
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &samples[1]);
    glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &samples[2]);
    context->mMaxSamples = std::min({samples[0], samples[1], samples[2]});
    SDL_GL_SetSwapInterval(0);
    return context;
}

SDL_Window* GLContext::createWindow(const char* title, int x, int y, int width, int height,
                                    std::uint32_t flags)
{
    {
        // Loading the driver for a first OpenGL window allocates as a
        // context does.
        [[maybe_unused]] const GLDriverAllocations driver;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL))
            return window;
    }
    return SDL_CreateWindow(title, x, y, width, height, flags & ~std::uint32_t(SDL_WINDOW_OPENGL));
}

GLContext::~GLContext()
{
    if (mContext)
        SDL_GL_DeleteContext(mContext);
    if (mOwnsWindow)
        SDL_DestroyWindow(mWindow);
    if (mLibraryLoaded)
        SDL_GL_UnloadLibrary();
}

void GLContext::makeCurrent()
{
    if (SDL_GetWindowFromID(mWindowId) != mWindow)
    {
        // The window was destroyed under the device: its resources live on
        // in the context, drawn into a hidden window from now on.
        [[maybe_unused]] const GLDriverAllocations driver;
        std::string error;
        if (!ownWindow(error))
        {
            mCurrent = nullptr;
            SDL_LogError(SDL_LOG_CATEGORY_RENDER, "GLContext::makeCurrent - %s", error.c_str());
            return;
        }
    }
    mCurrent = mWindow;
    SDL_GL_MakeCurrent(mWindow, mContext);
}

bool GLContext::drawInto(SDL_Window* window, std::uint32_t windowId)
{
    if (!window || SDL_GetWindowFromID(windowId) != window ||
        !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
        return false;
    if (SDL_GL_MakeCurrent(window, mContext) != 0)
    {
        SDL_GL_MakeCurrent(mCurrent, mContext);
        return false;
    }
    mCurrent = window;
    return true;
}

bool GLContext::drawsIntoGivenWindow() const
{
    return !mOwnsWindow && mWindow && mCurrent == mWindow && SDL_GetWindowFromID(mWindowId) == mWindow;
}

namespace
{
std::uint32_t gSpoilAfterSwap = 0;
} // namespace

void GLContext::spoilBackBufferAfterSwap(std::uint32_t argb)
{
    gSpoilAfterSwap = argb;
}

void GLContext::swap()
{
    if (!mCurrent)
        return;
    SDL_GL_SwapWindow(mCurrent);
    if (gSpoilAfterSwap == 0)
        return;
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const auto channel = [](std::uint32_t argb, int shift) { return float((argb >> shift) & 255u) / 255.0f; };
    glClearColor(channel(gSpoilAfterSwap, 16), channel(gSpoilAfterSwap, 8), channel(gSpoilAfterSwap, 0),
                 channel(gSpoilAfterSwap, 24));
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

void GLContext::drawableSize(int& width, int& height) const
{
    width = height = 0;
    if (mCurrent)
        SDL_GL_GetDrawableSize(mCurrent, &width, &height);
}
