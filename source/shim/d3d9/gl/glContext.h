// An OpenGL 3.3 core context on an SDL window, the surface every resource
// of the OpenGL back end of the Direct3D 9 layer lives in.
//
// Contract: main thread only. A context is current from creation until it is
// destroyed; the back end never makes another one current meanwhile.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

class GLContext
{
public:
    /// A context drawing into window when it is an OpenGL window, otherwise
    /// into a hidden window of its own; null (with the reason in error) when
    /// the platform cannot make an OpenGL 3.3 core context with clip
    /// control. SDL's video must be initialised by the caller.
    static std::unique_ptr<GLContext> create(SDL_Window* window, std::string& error);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    SDL_Window* window() const { return mWindow; }
    /// The renderer's name (GL_RENDERER).
    const std::string& renderer() const { return mRenderer; }
    int maxTextureSize() const { return mMaxTextureSize; }
    void makeCurrent();
    void swap();
    /// The window's drawable size in pixels.
    void drawableSize(int& width, int& height) const;

private:
    GLContext() = default;
    SDL_Window* mWindow = nullptr;
    bool mOwnsWindow = false;
    void* mContext = nullptr;
    std::string mRenderer;
    int mMaxTextureSize = 0;
};
