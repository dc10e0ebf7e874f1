// The Direct3D 9 device as the program runs it: adapter listing, device
// creation with its hardware, mixed and software fallbacks, the capability
// reading the renderer consults, the lost-device protocol at the start of a
// frame, resets, transforms, default states and debug markers.
//
// Contract: main thread only. The Direct3D object comes from whichever back
// end Direct3DCreate9 opens (a rendering one, or one with no adapters). No
// device after all three attempts is the end of the process (exit code 1);
// a lost device that does not come back within the wait skips the frame.
#pragma once

#include <cstdint>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/gfxAdapter.h"

class VideoFrameGrabberD3D9;

class GFXPCD3D9Device : public GFXD3D9Device
{
public:
    /// Tests of the device's frame wait this many times for a lost device.
    static constexpr std::uint32_t LostDeviceWaits = 40;
    /// A reset waits at most this many times 100 ms for the device to come
    /// back before its last try.
    static constexpr std::uint32_t ResetWaits = 50;

    /// Takes one reference of d3d; no Direct3D device exists yet.
    GFXPCD3D9Device(IDirect3D9* d3d, std::uint32_t adapterIndex);
    ~GFXPCD3D9Device() override;

    /// The Direct3D object; never null (a back end that cannot draw lists no
    /// adapters).
    static IDirect3D9* openDirect3D();
    /// Appends one adapter per Direct3D adapter.
    static void listAdapters(Vector<GFXAdapter*>& adapters);
    static GFXDevice* createForAdapter(std::uint32_t adapterIndex);

    /// Creates the Direct3D device for the window.
    void initDevice(const GFXVideoMode& mode, PlatformWindow* window) override;
    void enumerateVideoModes() override;
    GFXFormat selectSupportedFormat(GFXTexProfile* profile, const Vector<GFXFormat>& formats, bool texture,
                                    bool mustBlend, bool mustFilter) override;
    void beginDebugEvent(ColorI color, const char* name) override;
    void endDebugEvent() override;
    void setDebugMarker(ColorI color, const char* name) override;
    void applyDefaultStates() override;

    /// The back buffer of the mode: 16 bits give R5G6B5, else X8R8G8B8;
    /// multisampling only when the card reports quality levels for it.
    D3DPRESENT_PARAMETERS setupPresentParams(const GFXVideoMode& mode, HWND window);
    /// Releases the default pool, resets and restores every state.
    void reset(D3DPRESENT_PARAMETERS& params);

    IDirect3D9* getD3DObject() const { return mD3D; }
    bool isOcclusionQuerySupported() const { return mOcclusionQuerySupported; }
    /// The present parameters of the window that owns swap chain 0.
    const D3DPRESENT_PARAMETERS& getPresentParams() const { return mPresentParams; }

    /// An empty cubemap linked to the device.
    GFXCubemap* createCubemap() override;
    /// An empty texture target linked to the device.
    GFXTextureTarget* allocTextureTarget() override;
    /// The first window creates the Direct3D device.
    GFXWindowTarget* allocWindowTarget(PlatformWindow* window) override;
    /// An event-query fence when the card has event queries, else the
    /// general fence; linked to the device.
    GFXFence* createFence() override;
    /// Null when the card has no occlusion queries.
    GFXOcclusionQuery* createOcclusionQuery() override;
    bool clampMultisampleQuality(D3DFORMAT format, DWORD& quality) const override;

protected:
    bool beginSceneInternal() override;
    void applyMatrix(MatrixKind kind, const MatrixF& matrix) override;

    // What the device leaves to the rest of the engine until their parts
    // are in place.
    GFXShader* createShader() override;

    /// Seams of the process: ending it and waiting.
    virtual void exitProcess(std::int32_t code);
    virtual void sleepMilliseconds(std::uint32_t ms);

    /// The multisample quality for a level on the adapter, and the type:
    /// none when the level is 0 or the card reports no quality levels.
    void chooseMultisample(D3DFORMAT format, std::uint32_t level, D3DMULTISAMPLE_TYPE& type, DWORD& quality);
    /// Reads the caps into the shader versions, sampler and target counts.
    void readCaps();

    IDirect3D9* mD3D = nullptr;
    D3DPRESENT_PARAMETERS mPresentParams{};
    bool mOcclusionQuerySupported = false;
    /// -1 until asked, then 0 when event queries exist, 1 when not.
    std::int32_t mEventQuerySupport = -1;
    float mVertexShaderVersion = 0.0f;
    /// Handed to the video capture while this device lives.
    VideoFrameGrabberD3D9* mFrameGrabber = nullptr;
};
