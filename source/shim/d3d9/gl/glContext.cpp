#include "shim/d3d9/gl/glContext.h"

#include <SDL.h>

#include "shim/d3d9/gl/glApi.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Mesa keeps what it allocates for a context until the process ends and
// loses track of it when SDL unloads the driver. Sanitized builds tell the
// leak checker to look away while the driver sets a context up.
class DriverAllocations
{
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations()
    {
        __lsan_disable();
    }
    ~DriverAllocations()
    {
        __lsan_enable();
    }
#else
    DriverAllocations() = default;
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};
} // namespace

std::unique_ptr<GLContext> GLContext::create(SDL_Window* window, std::string& error)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        error = "video is not initialised";
        return nullptr;
    }
    [[maybe_unused]] const DriverAllocations driver;
    std::unique_ptr<GLContext> context(new GLContext());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
        context->mWindow = window;
    else
    {
        context->mWindow = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context->mOwnsWindow = context->mWindow != nullptr;
    }
    if (!context->mWindow)
    {
        error = std::string("no OpenGL window: ") + SDL_GetError();
        return nullptr;
    }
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
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &context->mMaxTextureSize);
    SDL_GL_SetSwapInterval(0);
    return context;
}

GLContext::~GLContext()
{
    if (mContext)
        SDL_GL_DeleteContext(mContext);
    if (mOwnsWindow)
        SDL_DestroyWindow(mWindow);
}

void GLContext::makeCurrent()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
}

void GLContext::swap()
{
    SDL_GL_SwapWindow(mWindow);
}

void GLContext::drawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
}
