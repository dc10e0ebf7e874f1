// The Direct3D 9 resources of the OpenGL back end: vertex declarations,
// vertex and index buffers, textures, cube and volume textures, surfaces
// (multisampled ones too), queries and shaders. Images keep Direct3D's row order (row 0 is the top) in
// OpenGL's row 0, so uploads, render targets and read-backs need no flips.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shim/d3d9/gl/glApi.h"
#include "shim/d3dx9/d3dxShaderBlob.h"

/// How a Direct3D format is stored in OpenGL.
struct GLFormat
{
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    /// Bytes of one pixel, or of one 4 x 4 block when compressed.
    UINT bytes = 0;
    bool compressed = false;
    bool depth = false;

    /// False for formats the back end does not store.
    static bool of(D3DFORMAT d3dFormat, GLFormat& out);
    /// Bytes of one row of pixels (of blocks when compressed).
    UINT pitch(UINT width) const;
    /// Rows of pixels (of blocks when compressed).
    UINT rows(UINT height) const;
};

class GLVertexDeclaration final : public IDirect3DVertexDeclaration9
{
public:
    explicit GLVertexDeclaration(std::vector<D3DVERTEXELEMENT9> elements) : mElements(std::move(elements)) {}
    const std::vector<D3DVERTEXELEMENT9>& elements() const { return mElements; }

private:
    std::vector<D3DVERTEXELEMENT9> mElements;
};

/// Bytes kept on this side as well, so that a lock never waits for the card
/// and hands out exactly the range asked for.
class GLBufferStorage
{
public:
    GLBufferStorage(UINT length, bool dynamic);
    ~GLBufferStorage();
    GLBufferStorage(const GLBufferStorage&) = delete;
    GLBufferStorage& operator=(const GLBufferStorage&) = delete;
    HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT unlock();
    GLuint name() const { return mName; }
    UINT length() const { return static_cast<UINT>(mBytes.size()); }
    /// Counts the buffers deleted so far (main thread only).
    static std::uint64_t deletions() { return sDeletions; }

private:
    static inline std::uint64_t sDeletions = 0;
    GLuint mName = 0;
    std::vector<std::uint8_t> mBytes;
    bool mDynamic;
    bool mLocked = false;
    UINT mLockOffset = 0;
    UINT mLockSize = 0;
    bool mDiscard = false;
    bool mNoOverwrite = false;
};

class GLVertexBuffer final : public IDirect3DVertexBuffer9
{
public:
    GLVertexBuffer(UINT length, bool dynamic) : mStorage(length, dynamic) {}
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return mStorage.lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return mStorage.unlock(); }
    GLBufferStorage& storage() { return mStorage; }

private:
    GLBufferStorage mStorage;
};

class GLIndexBuffer final : public IDirect3DIndexBuffer9
{
public:
    GLIndexBuffer(UINT length, bool dynamic, bool wide) : mStorage(length, dynamic), mWide(wide) {}
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override
    {
        return mStorage.lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return mStorage.unlock(); }
    GLBufferStorage& storage() { return mStorage; }
    /// 32-bit indices rather than 16-bit ones.
    bool wide() const { return mWide; }

private:
    GLBufferStorage mStorage;
    bool mWide;
};

/// How a render target or depth-stencil surface is multisampled: the
/// Direct3D type and quality it was made with and the OpenGL sample count
/// (0 when it is not multisampled).
struct GLSampling
{
    D3DMULTISAMPLE_TYPE type = D3DMULTISAMPLE_NONE;
    DWORD quality = 0;
    UINT samples = 0;

    /// The quality levels a type offers when the driver takes up to
    /// maxSamples samples: the non-maskable type has one level per sample
    /// count of 2, 4, 8 and 16 it takes, a count type (2 to 16) one level
    /// when it is taken; 0 for types not offered.
    static DWORD qualityLevels(D3DMULTISAMPLE_TYPE type, int maxSamples);
    /// False for a type or quality not offered.
    static bool of(D3DMULTISAMPLE_TYPE type, DWORD quality, int maxSamples, GLSampling& out);
};

/// Keeps a second home of an image that may hold a newer picture than its
/// texture (the window a device's back buffer is drawn straight into).
class GLImageMirror
{
public:
    /// Brings the newer picture into the texture before it is read or written here.
    virtual void toTexture() = 0;
    /// The texture was written here: the other home is out of date.
    virtual void textureWritten() = 0;

protected:
    ~GLImageMirror() = default;
};

/// The images of a 2D texture, of the six faces of a cube texture, of the
/// slices of a volume texture or of a multisampled surface, with a copy of
/// every level on this side that locks read and write (multisampled images
/// lock for reading only, resolved).
class GLImageStorage
{
public:
    /// depth is 1 except for volume textures (GL_TEXTURE_3D); sampling is
    /// only given for GL_TEXTURE_2D_MULTISAMPLE.
    GLImageStorage(GLenum target, const GLFormat& format, D3DFORMAT d3dFormat, UINT width, UINT height,
                   UINT depth, UINT levels, DWORD usage, D3DPOOL pool, GLSampling sampling = {});
    ~GLImageStorage();
    GLImageStorage(const GLImageStorage&) = delete;
    GLImageStorage& operator=(const GLImageStorage&) = delete;

    GLenum target() const { return mTarget; }
    GLuint name() const { return mName; }
    UINT levels() const { return mLevels; }
    UINT levelWidth(UINT level) const;
    UINT levelHeight(UINT level) const;
    UINT levelDepth(UINT level) const;
    const GLFormat& format() const { return mFormat; }
    void describe(UINT level, D3DSURFACE_DESC& desc, D3DRESOURCETYPE type) const;
    void describe(UINT level, D3DVOLUME_DESC& desc) const;
    HRESULT lock(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT lockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    HRESULT unlock(UINT face, UINT level);
    /// The card's image of a face (GL_TEXTURE_2D, GL_TEXTURE_3D or a cube face target).
    GLenum faceTarget(UINT face) const;
    /// Copies what was drawn into a face level back into its copy here.
    void readBack(UINT face, UINT level);
    void generateMips();
    bool renderTarget() const { return (mUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0; }
    bool multisampled() const { return mSampling.samples != 0; }
    /// A single-sampled 2D texture holding the multisampled colour image
    /// resolved now (kept for the next resolve).
    GLuint resolve();
    /// The image's other home, asked before every lock and told after a
    /// write through one; null for none (not owned).
    void setMirror(GLImageMirror* mirror) { mMirror = mirror; }
    GLImageMirror* mirror() const { return mMirror; }

private:
    std::vector<std::uint8_t>& copy(UINT face, UINT level) { return mCopies[face * mLevels + level]; }
    /// Opens the one lock on a face level: its copy, read back from the card
    /// for targets; null when the level cannot be locked now.
    std::uint8_t* open(UINT face, UINT level, DWORD flags);
    /// Gives a face level its image on the card: a new one, or (replace) the
    /// bytes of an existing one.
    void specify(UINT face, UINT level, const void* bytes, bool replace);
    void upload(UINT face, UINT level);

    GLenum mTarget;
    GLFormat mFormat;
    D3DFORMAT mD3DFormat;
    UINT mWidth, mHeight, mDepth, mLevels;
    DWORD mUsage;
    D3DPOOL mPool;
    GLSampling mSampling;
    GLuint mName = 0;
    GLuint mResolved = 0;
    std::vector<std::vector<std::uint8_t>> mCopies;
    // The one lock open at a time: face * levels + level, or -1.
    int mLocked = -1;
    DWORD mLockFlags = 0;
    GLImageMirror* mMirror = nullptr;
};

/// A surface: one face level of a texture (holding a reference to it) or a
/// plain system-memory image.
class GLSurface final : public IDirect3DSurface9
{
public:
    GLSurface(IDirect3DBaseTexture9* owner, GLImageStorage* images, UINT face, UINT level);
    GLSurface(D3DFORMAT format, UINT width, UINT height, D3DPOOL pool);
    ~GLSurface() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    /// Null for system-memory surfaces.
    GLImageStorage* images() const { return mImages; }
    UINT face() const { return mFace; }
    UINT level() const { return mLevel; }
    UINT width() const;
    UINT height() const;
    D3DFORMAT d3dFormat() const { return mDesc.Format; }
    /// The system-memory bytes and their pitch; empty for texture levels.
    std::vector<std::uint8_t>& memory() { return mMemory; }
    UINT memoryPitch() const { return mPitch; }

private:
    IDirect3DBaseTexture9* mOwner = nullptr;
    GLImageStorage* mImages = nullptr;
    UINT mFace = 0;
    UINT mLevel = 0;
    D3DSURFACE_DESC mDesc{};
    std::vector<std::uint8_t> mMemory;
    UINT mPitch = 0;
};

class GLTexture final : public IDirect3DTexture9
{
public:
    /// A multisampled texture (sampling.samples set) is one level that is
    /// drawn into and resolved, never sampled.
    GLTexture(const GLFormat& format, D3DFORMAT d3dFormat, UINT width, UINT height, UINT levels, DWORD usage,
              D3DPOOL pool, GLSampling sampling = {})
        : mImages(sampling.samples ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, format, d3dFormat, width,
                  height, 1, sampling.samples ? 1 : levels, usage, pool, sampling)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return mImages.levels(); }
    void GenerateMipSubLevels() override { mImages.generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override
    {
        return mImages.lock(0, level, locked, rect, flags);
    }
    HRESULT UnlockRect(UINT level) override { return mImages.unlock(0, level); }
    GLImageStorage& images() { return mImages; }

private:
    GLImageStorage mImages;
};

class GLCubeTexture final : public IDirect3DCubeTexture9
{
public:
    GLCubeTexture(const GLFormat& format, D3DFORMAT d3dFormat, UINT edge, UINT levels, DWORD usage,
                  D3DPOOL pool)
        : mImages(GL_TEXTURE_CUBE_MAP, format, d3dFormat, edge, edge, 1, levels, usage, pool)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
    DWORD GetLevelCount() override { return mImages.levels(); }
    void GenerateMipSubLevels() override { mImages.generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override
    {
        return face < 6 ? mImages.lock(face, level, locked, rect, flags) : D3DERR_INVALIDCALL;
    }
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override
    {
        return face < 6 ? mImages.unlock(face, level) : D3DERR_INVALIDCALL;
    }
    GLImageStorage& images() { return mImages; }

private:
    GLImageStorage mImages;
};

/// One level of a volume texture (holding a reference to the texture).
class GLVolume final : public IDirect3DVolume9
{
public:
    GLVolume(IDirect3DBaseTexture9* owner, GLImageStorage* images, UINT level);
    ~GLVolume() override;
    HRESULT GetDesc(D3DVOLUME_DESC* desc) override;
    HRESULT LockBox(D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override
    {
        return mImages->lockBox(mLevel, locked, box, flags);
    }
    HRESULT UnlockBox() override { return mImages->unlock(0, mLevel); }

private:
    IDirect3DBaseTexture9* mOwner;
    GLImageStorage* mImages;
    UINT mLevel;
};

class GLVolumeTexture final : public IDirect3DVolumeTexture9
{
public:
    GLVolumeTexture(const GLFormat& format, D3DFORMAT d3dFormat, UINT width, UINT height, UINT depth,
                    UINT levels, DWORD usage, D3DPOOL pool)
        : mImages(GL_TEXTURE_3D, format, d3dFormat, width, height, depth, levels, usage, pool)
    {
    }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
    DWORD GetLevelCount() override { return mImages.levels(); }
    void GenerateMipSubLevels() override { mImages.generateMips(); }
    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volume) override;
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override
    {
        return mImages.lockBox(level, locked, box, flags);
    }
    HRESULT UnlockBox(UINT level) override { return mImages.unlock(0, level); }
    GLImageStorage& images() { return mImages; }

private:
    GLImageStorage mImages;
};

/// The images behind any texture this back end made.
GLImageStorage* imagesOf(IDirect3DBaseTexture9* texture);

/// Event queries are fences; occlusion queries count samples.
class GLQuery final : public IDirect3DQuery9
{
public:
    explicit GLQuery(D3DQUERYTYPE type);
    ~GLQuery() override;
    D3DQUERYTYPE GetType() override { return mType; }
    DWORD GetDataSize() override { return mType == D3DQUERYTYPE_EVENT ? sizeof(BOOL) : sizeof(DWORD); }
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;

private:
    D3DQUERYTYPE mType;
    GLuint mQuery = 0;
    GLsync mFence = nullptr;
    bool mActive = false;
    bool mIssued = false;
};

/// One compiled shader stage: the blob's GLSL, wrapped for Direct3D's pixel
/// centres (vertex stage) or alpha test (pixel stage), as a shader object.
class GLShaderStage
{
public:
    GLShaderStage() = default;
    ~GLShaderStage();
    GLShaderStage(const GLShaderStage&) = delete;
    GLShaderStage& operator=(const GLShaderStage&) = delete;
    /// Compiles the stage; false with the driver's log in error.
    bool create(D3DXShaderBlob blob, std::string& error);
    /// Compiles GLSL written by the back end itself.
    bool createFromGlsl(bool pixelStage, const std::string& glsl, std::string& error);
    GLuint shader() const { return mShader; }
    /// The stage's shader for a draw whose alpha test is on or off. Off, a
    /// pixel stage that tests alpha is the same text made without the test
    /// (on first use): a shader that may discard keeps the rasteriser from
    /// its fast paths for every pixel. The stage's own shader where that
    /// cannot be made.
    GLuint shader(bool alphaTest) const;
    const D3DXShaderBlob& blob() const { return mBlob; }
    /// A number no other stage of this run has, for caching linked programs.
    std::uint64_t serial() const { return mSerial; }
    /// The vertex inputs the stage's text declares, by their GLSL names
    /// (the attribute prefix and a semantic), each once.
    const std::vector<std::string>& inputs() const { return mInputs; }
    /// A pixel stage reading where its pixel lies or how values change down
    /// the rows: it must draw into images whose rows run as Direct3D's do.
    bool readsRowOrder() const { return mReadsRowOrder; }

private:
    D3DXShaderBlob mBlob;
    std::vector<std::string> mInputs;
    GLuint mShader = 0;
    std::uint64_t mSerial = 0;
    /// A pixel stage's text, kept while the stage without its alpha test is
    /// not made yet.
    std::string mGlsl;
    mutable GLuint mShaderWithoutAlphaTest = 0;
    mutable bool mWithoutAlphaTestTried = false;
    bool mReadsRowOrder = false;
};

class GLVertexShader final : public IDirect3DVertexShader9
{
public:
    GLShaderStage stage;
};

class GLPixelShader final : public IDirect3DPixelShader9
{
public:
    GLShaderStage stage;
};
