// 10,000 textured quads a frame through the Direct3D 9 layer on OpenGL
// (volatile vertices, the fixed-function stage 0) against SDL's renderer
// drawing the same quads with SDL_RenderGeometry, both on the same OpenGL
// driver through SDL's offscreen video. Each frame ends when the card has
// finished it.
#include "shim/sdlHeaders.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shim/d3d9/d3d9.h"

namespace
{
// Draws the same blended, textured quads through two paths and reports quads per second for each.
// Both sides share the quad placement, the texture pattern and the vertex colour, so the work on
// the card is comparable. The Direct3D side refills a vertex buffer in batches and waits on an
// event query, while the SDL side hands over the frame in one call and reads back a pixel. Setup
// and teardown stay outside the timed loops, but writing the vertices is part of the measured
// frame.
constexpr int kQuads = 10000;
constexpr int kSize = 512;
constexpr int kQuadsPerLock = 4096; // 16,384 vertices: the engine's volatile buffer

// The layout is 24 bytes with no padding: position at 0, colour at 12, texture coordinates at 16.
// The vertex declaration repeats these offsets, so a change here must be made there too.
struct Vertex
{
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

// Quad i: a 16 x 16 square at a place of its own, the same in both runs.
void quadRect(int i, float& left, float& top)
{
    // The remainder is at most 495, so the far edge stays within 511 and no quad is clipped. Quad
    // 14, for example, lands at left 518 % 496 = 22 and top 1414 % 496 = 422.
    left = static_cast<float>((i * 37) % (kSize - 16));
    top = static_cast<float>((i * 101) % (kSize - 16));
}

void useOffscreenVideo()
{
    // SDL reads this variable when its video subsystem starts, so it must be set before either
    // benchmark initializes anything.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

void D3D9OnOpenGL(benchmark::State& state)
{
    useOffscreenVideo();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (d3d->GetAdapterCount() == 0)
    {
        state.SkipWithError("no OpenGL 3.3 core context");
        d3d->Release();
        return;
    }
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = params.BackBufferHeight = kSize;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
    // The offsets follow Vertex, and the entry with stream 0xFF ends the list.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, 2, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, 4, 0, D3DDECLUSAGE_COLOR, 0},
                                          {0, 16, 1, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->CreateVertexDeclaration(elements, &declaration);
    IDirect3DVertexBuffer9* vertices = nullptr;
    // Room for one batch only; a frame refills it for each of its draws.
    device->CreateVertexBuffer(kQuadsPerLock * 4 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                               D3DPOOL_DEFAULT, &vertices, nullptr);
    IDirect3DIndexBuffer9* indices = nullptr;
    device->CreateIndexBuffer(kQuadsPerLock * 6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                              &indices, nullptr);
    void* bytes = nullptr;
    indices->Lock(0, 0, &bytes, 0);
    auto* index = static_cast<std::uint16_t*>(bytes);
    for (int q = 0; q < kQuadsPerLock; ++q)
    {
        // The largest base is 4095 * 4 = 16380, so even its fourth corner, 16383, fits a 16-bit
        // index.
        const auto base = static_cast<std::uint16_t>(q * 4);
        // Two triangles share the edge between corners 1 and 2. Quad 2 gives 8, 9, 10 and 10, 9,
        // 11.
        const std::uint16_t quad[6] = {base,
                                       static_cast<std::uint16_t>(base + 1),
                                       static_cast<std::uint16_t>(base + 2),
                                       static_cast<std::uint16_t>(base + 2),
                                       static_cast<std::uint16_t>(base + 1),
                                       static_cast<std::uint16_t>(base + 3)};
        std::memcpy(index + q * 6, quad, sizeof(quad));
    }
    indices->Unlock();
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Red grows with x and green with y: x = 3, y = 2 gives 0xFF302080.
            const std::uint32_t texel =
                0xFF000000u | static_cast<std::uint32_t>(x * 16 << 16 | y * 16 << 8 | 128);
            // Rows are stepped by the returned pitch, since a locked surface may have rows longer
            // than 16 * 4 bytes.
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
        }
    texture->UnlockRect(0);
    IDirect3DQuery9* fence = nullptr;
    device->CreateQuery(D3DQUERYTYPE_EVENT, &fence);

    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, vertices, 0, sizeof(Vertex));
    device->SetIndices(indices);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // Value 1 is Direct3D's "no culling", so the winding of the triangles does not matter.
    device->SetRenderState(D3DRS_CULLMODE, 1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Factors 5 and 6 are source alpha and inverse source alpha in Direct3D 9, the same colour mix
    // as SDL_BLENDMODE_BLEND in the other run.
    device->SetRenderState(D3DRS_SRCBLEND, 5);
    device->SetRenderState(D3DRS_DESTBLEND, 6);
    // No transform is set, so positions are given directly in clip space. Direct3D 9 puts pixel
    // centres at whole coordinates, hence the half-pixel shift: pixel 0 maps to -0.5 / 512 * 2 -
    // 1, about -1.002. The Y version also flips the axis, as clip space points up.
    const auto ndcX = [](float px) { return (px - 0.5f) / kSize * 2.0f - 1.0f; };
    const auto ndcY = [](float py) { return 1.0f - (py - 0.5f) / kSize * 2.0f; };
    for (auto _ : state)
    {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // 10,000 quads take three draws, of 4096, 4096 and 1808 quads.
        for (int first = 0; first < kQuads; first += kQuadsPerLock)
        {
            const int count = std::min(kQuadsPerLock, kQuads - first);
            // Discarding lets the driver hand out fresh storage while the card may still be
            // reading the previous batch, so the lock need not wait for that draw.
            vertices->Lock(0, static_cast<UINT>(count * 4 * sizeof(Vertex)), &bytes, D3DLOCK_DISCARD);
            auto* v = static_cast<Vertex*>(bytes);
            for (int q = 0; q < count; ++q)
            {
                float left = 0, top = 0;
                quadRect(first + q, left, top);
                const float l = ndcX(left), t = ndcY(top), r = ndcX(left + 16), b = ndcY(top + 16);
                // Corners go top left, top right, bottom left, bottom right, the order the index
                // pattern expects. Alpha 0xC0 is the 192 used in the SDL run.
                v[q * 4 + 0] = {l, t, 0.5f, 0xC0FFFFFFu, 0, 0};
                v[q * 4 + 1] = {r, t, 0.5f, 0xC0FFFFFFu, 1, 0};
                v[q * 4 + 2] = {l, b, 0.5f, 0xC0FFFFFFu, 0, 1};
                v[q * 4 + 3] = {r, b, 0.5f, 0xC0FFFFFFu, 1, 1};
            }
            vertices->Unlock();
            // Type 4 is a triangle list. Every batch starts at vertex 0 and index 0, so the one
            // static index buffer serves them all.
            device->DrawIndexedPrimitive(4, 0, 0, static_cast<UINT>(count * 4), 0,
                                         static_cast<UINT>(count * 2));
        }
        device->EndScene();
        // The query is issued after the frame's draws, so it signals only once they are finished.
        // The flush flag in the loop pushes queued commands to the card; without it the wait might
        // never end.
        fence->Issue(D3DISSUE_END);
        BOOL done = 0;
        while (fence->GetData(&done, sizeof(done), D3DGETDATA_FLUSH) == S_FALSE)
        {
        }
    }
    // The rate counter multiplies the quads of one frame by the iterations and divides by the
    // elapsed time.
    state.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(kQuads), benchmark::Counter::kIsIterationInvariantRate);
    // The objects made by the device are released before it, and the device before the interface
    // that created it. The casts give the braced list a single element type.
    for (D3D9Object* o : {static_cast<D3D9Object*>(fence), static_cast<D3D9Object*>(texture),
                          static_cast<D3D9Object*>(indices), static_cast<D3D9Object*>(vertices),
                          static_cast<D3D9Object*>(declaration), static_cast<D3D9Object*>(device),
                          static_cast<D3D9Object*>(d3d)})
        o->Release();
}

void SDLRenderGeometry(benchmark::State& state)
{
    useOffscreenVideo();
    // The hint is read when the renderer is created, so it has to come first.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError("no SDL video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, kSize, kSize, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    // A failed window also yields a null renderer, so the single check below covers both failures.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer)
    {
        state.SkipWithError("no SDL OpenGL renderer");
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // The hint is only a preference, so the label records which driver SDL really chose.
    state.SetLabel(info.name);
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
    std::vector<std::uint32_t> texels(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels[y * 16 + x] = 0xFF000000u | static_cast<std::uint32_t>(x * 16 << 16 | y * 16 << 8 | 128);
    // The pitch is 16 texels * 4 bytes = 64.
    SDL_UpdateTexture(texture, nullptr, texels.data(), 64);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The whole frame goes out in one call, so the indices run on through all 40,000 vertices
    // instead of restarting per batch.
    std::vector<SDL_Vertex> vertices(kQuads * 4);
    std::vector<int> indices(kQuads * 6);
    for (int q = 0; q < kQuads; ++q)
    {
        const int quad[6] = {q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 2, q * 4 + 1, q * 4 + 3};
        std::memcpy(&indices[q * 6], quad, sizeof(quad));
    }
    std::uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int q = 0; q < kQuads; ++q)
        {
            float left = 0, top = 0;
            quadRect(q, left, top);
            const SDL_Color c{255, 255, 255, 192};
            // SDL takes pixel coordinates with the origin at the top left, so neither the
            // clip-space mapping nor the half-pixel shift is needed.
            vertices[q * 4 + 0] = {{left, top}, c, {0, 0}};
            vertices[q * 4 + 1] = {{left + 16, top}, c, {1, 0}};
            vertices[q * 4 + 2] = {{left, top + 16}, c, {0, 1}};
            vertices[q * 4 + 3] = {{left + 16, top + 16}, c, {1, 1}};
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), kQuads * 4, indices.data(), kQuads * 6);
        // Reading a pixel back waits for the frame, as the fence does above.
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(kQuads), benchmark::Counter::kIsIterationInvariantRate);
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order.
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
} // namespace

// Wall time is used because CPU time would leave out any time the thread sleeps while waiting for
// the card.
BENCHMARK(D3D9OnOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SDLRenderGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
