// An OpenGL 3.3 core context on an SDL window, the surface every resource
// of the OpenGL back end of the Direct3D 9 layer lives in.
//
// Contract: main thread only. A context is current from creation until it is
// destroyed; the back end never makes another one current meanwhile. It may
// draw into other OpenGL windows for a while (extra swap chains), and falls
// back to a hidden window of its own when the window it drew into is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/util/addressSanitizer.h"

struct SDL_Window;

/// Mesa keeps what it allocates for a context, and for the shaders and
/// programs it compiles, until the process ends, and loses track of it when
/// SDL unloads the driver. Sanitized builds tell the leak checker to look
/// away while such a driver call runs; this object spans one.
class GLDriverAllocations
{
public:
#if defined(QUENOR_ADDRESS_SANITIZER)
    GLDriverAllocations();
    ~GLDriverAllocations();
#else
    GLDriverAllocations() = default;
#endif
    GLDriverAllocations(const GLDriverAllocations&) = delete;
    GLDriverAllocations& operator=(const GLDriverAllocations&) = delete;
};

class GLContext
{
public:
    /// A context drawing into window when it is an OpenGL window, otherwise
    /// into a hidden window of its own; null (with the reason in error) when
    /// the platform cannot make an OpenGL 3.3 core context with clip
    /// control. SDL's video must be initialised by the caller.
    static std::unique_ptr<GLContext> create(SDL_Window* window, std::string& error);
    /// An SDL window a context can draw into when the platform has OpenGL,
    /// otherwise a plain one with the same flags; null when neither can be
    /// made. SDL's video must be initialised by the caller.
    static SDL_Window* createWindow(const char* title, int x, int y, int width, int height,
                                    std::uint32_t flags);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    /// The window the context draws into.
    SDL_Window* window() const { return mWindow; }
    /// The context draws into the window it was made for (not a hidden one
    /// of its own), which still lives, and draws into it now.
    bool drawsIntoGivenWindow() const;
    /// The renderer's name (GL_RENDERER).
    const std::string& renderer() const { return mRenderer; }
    /// The driver's maker (GL_VENDOR) and version text (GL_VERSION).
    const std::string& vendor() const { return mVendor; }
    const std::string& version() const { return mVersion; }
    int maxTextureSize() const { return mMaxTextureSize; }
    /// The most samples a multisampled colour or depth image may take.
    int maxSamples() const { return mMaxSamples; }
    /// Draws into the context's window again (a hidden one of its own when
    /// that window has been destroyed).
    void makeCurrent();
    /// Draws into another live OpenGL window until the next makeCurrent();
    /// false, and no change, when the window is gone or not an OpenGL one.
    bool drawInto(SDL_Window* window, std::uint32_t windowId);
    /// Shows what was drawn into the window drawn into now.
    void swap();
    /// For tests: every swap after this leaves the window's back buffer
    /// cleared to that colour (0 stops it), as a driver that keeps nothing
    /// of a shown frame may leave it.
    static void spoilBackBufferAfterSwap(std::uint32_t argb);
    /// The drawable size in pixels of the window drawn into now.
    void drawableSize(int& width, int& height) const;

private:
    GLContext() = default;
    bool ownWindow(std::string& error);

    SDL_Window* mWindow = nullptr;
    std::uint32_t mWindowId = 0;
    SDL_Window* mCurrent = nullptr;
    bool mOwnsWindow = false;
    bool mLibraryLoaded = false;
    void* mContext = nullptr;
    std::string mRenderer;
    std::string mVendor;
    std::string mVersion;
    int mMaxTextureSize = 0;
    int mMaxSamples = 0;
};
