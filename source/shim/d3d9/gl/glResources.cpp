/*
 * Keeps Direct3D 9 buffers, textures, queries and shaders as OpenGL objects. Buffers and images
 * pair the GL object with bytes in system memory: a lock hands out a pointer into those bytes, and
 * the unlock uploads them unless an image was locked for reading only. Render targets also go the
 * other way, read back from the card when they are locked. Surfaces and volumes taken from a
 * texture are views that hold a reference to it, while the storage and its lock state stay in the
 * texture. Shader text is wrapped by create(), compiled by createFromGlsl() and handed out by
 * shader(). The GL calls need a current context.
 */
#include "shim/d3d9/gl/glResources.h"

#include "shim/d3d9/gl/glContext.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// ---- Formats ---------------------------------------------------------------

bool GLFormat::of(D3DFORMAT d3dFormat, GLFormat& out)
{
    // The reset clears flags and swizzle left from an earlier use of the same object, since the
    // cases below set only what differs from the defaults.
    out = GLFormat();
    auto set = [&](GLenum internalFormat, GLenum format, GLenum type, UINT bytes)
    {
        out.internalFormat = internalFormat;
        out.format = format;
        out.type = type;
        // For plain formats this is the size of one texel, for compressed ones the size of one
        // block of 4 by 4 texels; pitch() and the lock offsets count on that.
        out.bytes = bytes;
    };
    auto swizzle = [&](GLint r, GLint g, GLint b, GLint a)
    {
        out.swizzle[0] = r;
        out.swizzle[1] = g;
        out.swizzle[2] = b;
        out.swizzle[3] = a;
    };
    switch (d3dFormat)
    {
    // Direct3D names bytes from the high end: A8R8G8B8 is B, G, R, A in memory.
    case D3DFMT_A8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4);
        break;
    case D3DFMT_X8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4);
        // The X byte holds whatever the caller left there, so sampling takes alpha as one instead
        // of reading it.
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case D3DFMT_R8G8B8:
        set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3);
        break;
    case D3DFMT_R5G6B5:
        set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2);
        break;
    // The _REV type puts the first component, blue, in the lowest bits and alpha in the top bit,
    // which is how A1R5G5B5 lies in its 16-bit word.
    case D3DFMT_A1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2);
        break;
    case D3DFMT_X1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        break;
    case D3DFMT_A8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
        // The core profile has no alpha-only or luminance formats. The single channel is stored as
        // red, and the swizzle makes a sample read (0, 0, 0, A).
        swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        break;
    case D3DFMT_L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    case D3DFMT_A8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2);
        // The low byte is the luminance and lands in red, the high byte is the alpha and lands in
        // green; a sample reads (L, L, L, A).
        swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN);
        break;
    case D3DFMT_L16:
        set(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2);
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    case D3DFMT_G16R16:
        set(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4);
        break;
    case D3DFMT_A16B16G16R16:
        set(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8);
        break;
    case D3DFMT_A2R10G10B10:
        set(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4);
        break;
    case D3DFMT_R16F:
        set(GL_R16F, GL_RED, GL_HALF_FLOAT, 2);
        break;
    case D3DFMT_G16R16F:
        set(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4);
        break;
    case D3DFMT_A16B16G16R16F:
        set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8);
        break;
    case D3DFMT_R32F:
        set(GL_R32F, GL_RED, GL_FLOAT, 4);
        break;
    case D3DFMT_A32B32G32R32F:
        set(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16);
        break;
    case D3DFMT_DXT1:
        set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8);
        out.compressed = true;
        break;
    // DXT2 differs from DXT3 only in that its colours are premultiplied by alpha, as DXT4 does
    // from DXT5. The blocks are laid out the same, so each pair shares a GL format.
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        set(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16);
        out.compressed = true;
        break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16);
        out.compressed = true;
        break;
    // All three take the packed depth and stencil format, so even D24X8 gets stencil bits on the
    // card.
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24FS8:
        set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4);
        out.depth = true;
        break;
    case D3DFMT_D16:
        set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2);
        out.depth = true;
        break;
    case D3DFMT_D32:
        set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4);
        out.depth = true;
        break;
    default:
        // An unknown format leaves out at its defaults; CheckDeviceFormat turns this answer into
        // D3DERR_NOTAVAILABLE.
        return false;
    }
    return true;
}

// Bytes in one row of texels, or in one row of blocks when compressed. A DXT1 image 10 wide has
// (10 + 3) / 4 = 3 blocks of 8 bytes, so 24. Plain rows are not padded: 5 texels of R8G8B8 take 15
// bytes, which is why specify() and readBack() set an alignment of 1.
UINT GLFormat::pitch(UINT width) const
{
    return compressed ? std::max(1u, (width + 3) / 4) * bytes : width * bytes;
}

// Counts the rows that pitch() measures: a compressed image 10 high has 3 rows of blocks, and one
// of 2 high still has a whole one.
UINT GLFormat::rows(UINT height) const
{
    return compressed ? std::max(1u, (height + 3) / 4) : height;
}

// ---- Multisampling ----------------------------------------------------------

DWORD GLSampling::qualityLevels(D3DMULTISAMPLE_TYPE type, int maxSamples)
{
    // One level means that only quality 0 is valid; zero levels means that the type is not
    // supported.
    if (type == D3DMULTISAMPLE_NONE)
        return 1;
    if (type == D3DMULTISAMPLE_NONMASKABLE)
    {
        DWORD levels = 0;
        // Each power of two up to the limit is one quality level. With maxSamples = 8 the loop
        // counts 2, 4 and 8 and gives 3 levels.
        for (int samples = 2; samples <= 16 && samples <= maxSamples; samples *= 2)
            ++levels;
        return levels;
    }
    // The other types name their sample count directly, so with maxSamples = 8 a type of 4 has one
    // level and a type of 16 has none.
    return type >= 2 && type <= 16 && static_cast<int>(type) <= maxSamples ? 1 : 0;
}

bool GLSampling::of(D3DMULTISAMPLE_TYPE type, DWORD quality, int maxSamples, GLSampling& out)
{
    out = GLSampling{};
    if (type == D3DMULTISAMPLE_NONE)
        return true;
    // This also turns away unsupported types: they have zero levels, and any quality is at least
    // zero.
    if (quality >= qualityLevels(type, maxSamples))
        return false;
    out.type = type;
    out.quality = quality;
    // Undoes the count in qualityLevels(): quality 0, 1 and 2 give 2, 4 and 8 samples.
    out.samples = type == D3DMULTISAMPLE_NONMASKABLE ? 2u << quality : type;
    return true;
}

// ---- Buffers ---------------------------------------------------------------

GLBufferStorage::GLBufferStorage(UINT length, bool dynamic) : mBytes(length), mDynamic(dynamic)
{
    glGenBuffers(1, &mName);
    // The copy-write target is used for uploads because no draw reads from it. Binding to the
    // element array target instead would change the vertex array object that is bound at the time.
    glBindBuffer(GL_COPY_WRITE_BUFFER, mName);
    glBufferData(GL_COPY_WRITE_BUFFER, length, nullptr, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

GLBufferStorage::~GLBufferStorage()
{
    glDeleteBuffers(1, &mName);
    ++sDeletions;
}

HRESULT GLBufferStorage::lock(UINT offset, UINT size, void** data, DWORD flags)
{
    // The offset is checked first so that the subtractions below cannot wrap. An offset equal to
    // the length passes and, with size 0, gives an empty lock.
    if (!data || mLocked || offset > mBytes.size())
        return D3DERR_INVALIDCALL;
    // Direct3D takes a size of 0 as everything from the offset to the end.
    if (size == 0)
        size = static_cast<UINT>(mBytes.size()) - offset;
    // Written as a subtraction because offset + size could overflow 32 bits and slip past the
    // test.
    if (size > mBytes.size() - offset)
        return D3DERR_INVALIDCALL;
    mLocked = true;
    mLockOffset = offset;
    mLockSize = size;
    // The flags are only noted here; they choose the way of uploading in unlock(). When both are
    // given, the discard wins.
    mDiscard = (flags & D3DLOCK_DISCARD) != 0;
    mNoOverwrite = (flags & D3DLOCK_NOOVERWRITE) != 0;
    *data = mBytes.data() + offset;
    return S_OK;
}

HRESULT GLBufferStorage::unlock()
{
    if (!mLocked)
        return D3DERR_INVALIDCALL;
    mLocked = false;
    glBindBuffer(GL_COPY_WRITE_BUFFER, mName);
    // A discard lets the driver hand over fresh storage instead of waiting
    // for draws that still read the old bytes. Only the locked range is
    // defined after it: copying the rest too cost the driver's fresh storage
    // a page fault for each of its pages, every frame.
    if (mDiscard)
    {
        // Giving the buffer new storage of the same size and usage detaches the old storage, which
        // queued draws can go on reading.
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(mBytes.size()), nullptr,
                     mDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        if (mLockSize)
            glBufferSubData(GL_COPY_WRITE_BUFFER, mLockOffset, mLockSize, mBytes.data() + mLockOffset);
    }
    else if (mLockSize && mNoOverwrite)
    {
        // The caller promises not to touch bytes queued draws still read, so
        // the range is written without waiting for them: a plain upload into
        // a buffer the driver still reads from first waits for every draw
        // queued before it.
        void* mapped =
            glMapBufferRange(GL_COPY_WRITE_BUFFER, mLockOffset, mLockSize,
                             GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        // The mapping may fail, and glUnmapBuffer may report that the mapped contents were lost.
        // In both cases the range is sent again from the system copy with a plain upload.
        if (mapped)
        {
            std::memcpy(mapped, mBytes.data() + mLockOffset, mLockSize);
            if (!glUnmapBuffer(GL_COPY_WRITE_BUFFER))
                glBufferSubData(GL_COPY_WRITE_BUFFER, mLockOffset, mLockSize, mBytes.data() + mLockOffset);
        }
        else
            glBufferSubData(GL_COPY_WRITE_BUFFER, mLockOffset, mLockSize, mBytes.data() + mLockOffset);
    }
    else if (mLockSize)
        glBufferSubData(GL_COPY_WRITE_BUFFER, mLockOffset, mLockSize, mBytes.data() + mLockOffset);
    return S_OK;
}

// ---- Images ----------------------------------------------------------------

namespace
{
UINT fullChain(UINT width, UINT height, UINT depth)
{
    // The largest side decides, as the smaller ones stay at 1 once they get there: 256 by 64
    // halves eight times and has 9 levels.
    UINT levels = 1;
    for (UINT size = std::max({width, height, depth}); size > 1; size /= 2)
        ++levels;
    return levels;
}

GLenum glFilterCopyFormat(const GLFormat& f)
{
    return f.depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
}
} // namespace

GLImageStorage::GLImageStorage(GLenum target, const GLFormat& format, D3DFORMAT d3dFormat, UINT width,
                               UINT height, UINT depth, UINT levels, DWORD usage, D3DPOOL pool,
                               GLSampling sampling)
    : mTarget(target), mFormat(format), mD3DFormat(d3dFormat), mWidth(width), mHeight(height),
      mDepth(target == GL_TEXTURE_3D ? depth : 1), mUsage(usage), mPool(pool), mSampling(sampling)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    const UINT chain = fullChain(width, height, mDepth);
    // Zero levels asks for the full chain, as in Direct3D, and a larger count than the chain holds
    // is cut down to it.
    mLevels = (levels == 0 || levels > chain) ? chain : levels;
    // Generated mipmaps fill the whole chain, whatever number of levels was asked for.
    if (usage & D3DUSAGE_AUTOGENMIPMAP)
        mLevels = chain;
    const UINT faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    // Only the slots are made here. A copy stays empty until open() first needs it, so images that
    // are never locked cost no system memory for their texels.
    mCopies.resize(faces * mLevels);
    glGenTextures(1, &mName);
    glBindTexture(target, mName);
    // Multisampled images are never sampled, so they take no sampling state.
    if (!multisampled())
    {
        // GL expects a full chain by default; a texture with fewer levels would count as
        // incomplete when sampled with mipmaps.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mLevels - 1));
        glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, mFormat.swizzle);
    }
    // Storage for each face and level is made at once, so later uploads can replace contents
    // without allocating.
    for (UINT face = 0; face < faces; ++face)
        for (UINT level = 0; level < mLevels; ++level)
            specify(face, level, nullptr, false);
}

GLImageStorage::~GLImageStorage()
{
    glDeleteTextures(1, &mName);
    if (mResolved)
        glDeleteTextures(1, &mResolved);
}

UINT GLImageStorage::levelWidth(UINT level) const
{
    // Sides halve separately and stop at 1: a 16 by 2 image is 2 by 1 at level 3, since 2 >> 3
    // would be 0.
    return std::max(1u, mWidth >> level);
}

UINT GLImageStorage::levelHeight(UINT level) const
{
    return std::max(1u, mHeight >> level);
}

UINT GLImageStorage::levelDepth(UINT level) const
{
    return std::max(1u, mDepth >> level);
}

GLenum GLImageStorage::faceTarget(UINT face) const
{
    // The six face targets are consecutive values in the order +X, -X, +Y, -Y, +Z, -Z, which is
    // also Direct3D's order, so the face number can be added.
    return mTarget == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : mTarget;
}

void GLImageStorage::describe(UINT level, D3DSURFACE_DESC& desc, D3DRESOURCETYPE type) const
{
    desc = D3DSURFACE_DESC{
        mD3DFormat,        type, mUsage, mPool, mSampling.type, mSampling.quality, levelWidth(level),
        levelHeight(level)};
}

void GLImageStorage::describe(UINT level, D3DVOLUME_DESC& desc) const
{
    desc = D3DVOLUME_DESC{mD3DFormat,        D3DRTYPE_VOLUME,    mUsage,           mPool,
                          levelWidth(level), levelHeight(level), levelDepth(level)};
}

// The common part of lock() and lockBox(): returns the start of the level's bytes, or null when
// the lock is refused. One lock at a time is allowed for the whole image, whichever face or level
// it is on.
std::uint8_t* GLImageStorage::open(UINT face, UINT level, DWORD flags)
{
    // What is drawn into a multisampled image comes back resolved, for
    // reading only.
    if (level >= mLevels || mLocked >= 0 || mFormat.depth || (multisampled() && !(flags & D3DLOCK_READONLY)))
        return nullptr;
    // The mirror gets its call before the bytes are read back below, so that anything it does to
    // the texture is seen by this lock. Its counterpart is textureWritten() in unlock().
    if (mMirror)
        mMirror->toTexture();
    std::vector<std::uint8_t>& bytes = copy(face, level);
    const std::size_t size = static_cast<std::size_t>(mFormat.pitch(levelWidth(level))) *
                             mFormat.rows(levelHeight(level)) * levelDepth(level);
    // New bytes start as zero. Later locks find what was written last, so images that are not
    // render targets need no read from the card.
    if (bytes.empty())
        bytes.resize(size);
    // What was drawn into a target lives on the card only.
    if (renderTarget())
        readBack(face, level);
    // Face and level are packed into one number: in a cube with 9 levels, face 2 level 3 is 2 * 9
    // + 3 = 21. A negative value means that nothing is locked.
    mLocked = static_cast<int>(face * mLevels + level);
    mLockFlags = flags;
    return bytes.data();
}

HRESULT GLImageStorage::lock(UINT face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || level >= mLevels || mTarget == GL_TEXTURE_3D)
        return D3DERR_INVALIDCALL;
    const UINT w = levelWidth(level), h = levelHeight(level);
    // The signs are tested before the casts, as a negative edge would turn into a huge unsigned
    // number. Empty and reversed rectangles are refused too.
    if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
                 static_cast<UINT>(rect->right) > w || static_cast<UINT>(rect->bottom) > h))
        return D3DERR_INVALIDCALL;
    std::uint8_t* bytes = open(face, level, flags);
    if (!bytes)
        return D3DERR_INVALIDCALL;
    // The pitch is that of the whole level even when a rectangle is locked, because the pointer
    // goes into the full copy.
    const UINT pitch = mFormat.pitch(w);
    std::size_t offset = 0;
    if (rect)
    {
        // Compressed rows and columns count in blocks. In a DXT1 level 256 wide the pitch is 512,
        // so a rectangle at left 8, top 16 starts at 4 * 512 + 2 * 8 = 2064.
        const UINT row = mFormat.compressed ? static_cast<UINT>(rect->top) / 4 : static_cast<UINT>(rect->top);
        const UINT column =
            mFormat.compressed ? static_cast<UINT>(rect->left) / 4 : static_cast<UINT>(rect->left);
        offset = static_cast<std::size_t>(row) * pitch + static_cast<std::size_t>(column) * mFormat.bytes;
    }
    locked->Pitch = static_cast<INT>(pitch);
    locked->pBits = bytes + offset;
    return S_OK;
}

HRESULT GLImageStorage::lockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    if (!locked || level >= mLevels || mTarget != GL_TEXTURE_3D)
        return D3DERR_INVALIDCALL;
    const UINT w = levelWidth(level), h = levelHeight(level), d = levelDepth(level);
    if (box && (box->Left >= box->Right || box->Top >= box->Bottom || box->Front >= box->Back ||
                box->Right > w || box->Bottom > h || box->Back > d))
        return D3DERR_INVALIDCALL;
    std::uint8_t* bytes = open(0, level, flags);
    if (!bytes)
        return D3DERR_INVALIDCALL;
    // For 16 by 16 slices of A8R8G8B8 the row pitch is 64 and the slice pitch 1024; a box at left
    // 2, top 1, front 1 starts at 1024 + 64 + 8 = 1096.
    const std::size_t rowPitch = mFormat.pitch(w), slicePitch = rowPitch * h;
    locked->RowPitch = static_cast<INT>(rowPitch);
    locked->SlicePitch = static_cast<INT>(slicePitch);
    locked->pBits = bytes + (box ? box->Front * slicePitch + box->Top * rowPitch +
                                       static_cast<std::size_t>(box->Left) * mFormat.bytes
                                 : 0);
    return S_OK;
}

HRESULT GLImageStorage::unlock(UINT face, UINT level)
{
    // The face and level must be the ones that were locked. With nothing locked mLocked is
    // negative and matches none.
    if (mLocked != static_cast<int>(face * mLevels + level))
        return D3DERR_INVALIDCALL;
    mLocked = -1;
    if (!(mLockFlags & D3DLOCK_READONLY))
    {
        // The whole level goes up even after a lock of a rectangle; the copy holds the rest of the
        // level as well, so nothing around the rectangle is lost.
        upload(face, level);
        if (mMirror)
            mMirror->textureWritten();
    }
    return S_OK;
}

// Either allocates a level (replace false, bytes may be null) or overwrites one that exists
// (replace true). The texture is left bound to its target, which upload() relies on.
void GLImageStorage::specify(UINT face, UINT level, const void* bytes, bool replace)
{
    const auto w = static_cast<GLsizei>(levelWidth(level)), h = static_cast<GLsizei>(levelHeight(level)),
               d = static_cast<GLsizei>(levelDepth(level));
    const GLenum target = faceTarget(face);
    const auto l = static_cast<GLint>(level);
    glBindTexture(mTarget, mName);
    // Unpack state belongs to the context and may have been changed elsewhere, so it is set before
    // each transfer to match the tightly packed copies.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    if (multisampled())
    {
        // Multisampled storage cannot be filled from memory, so a replace does nothing here. It
        // has a single level and its contents come from drawing.
        if (!replace)
            glTexImage2DMultisample(target, static_cast<GLsizei>(mSampling.samples), mFormat.internalFormat,
                                    w, h, GL_TRUE);
    }
    else if (mFormat.compressed)
    {
        // Compressed images are only ever 2D here; a new one starts out zero.
        const auto size =
            static_cast<GLsizei>(mFormat.pitch(levelWidth(level)) * mFormat.rows(levelHeight(level)));
        // Declared outside the test below so that the zero bytes outlive it and are still there
        // when GL reads them.
        std::vector<std::uint8_t> zero;
        if (!bytes)
        {
            zero.resize(static_cast<std::size_t>(size));
            bytes = zero.data();
        }
        if (replace)
            glCompressedTexSubImage2D(target, l, 0, 0, w, h, mFormat.internalFormat, size, bytes);
        else
            glCompressedTexImage2D(target, l, mFormat.internalFormat, w, h, 0, size, bytes);
    }
    else if (mTarget == GL_TEXTURE_3D)
    {
        if (replace)
            glTexSubImage3D(target, l, 0, 0, 0, w, h, d, mFormat.format, mFormat.type, bytes);
        else
            glTexImage3D(target, l, static_cast<GLint>(mFormat.internalFormat), w, h, d, 0, mFormat.format,
                         mFormat.type, bytes);
    }
    else if (replace)
        glTexSubImage2D(target, l, 0, 0, w, h, mFormat.format, mFormat.type, bytes);
    else
        glTexImage2D(target, l, static_cast<GLint>(mFormat.internalFormat), w, h, 0, mFormat.format,
                     mFormat.type, bytes);
}

void GLImageStorage::upload(UINT face, UINT level)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    specify(face, level, copy(face, level).data(), true);
    // Writing the top level rebuilds the ones beneath it. This works on the texture that specify()
    // has just left bound.
    if ((mUsage & D3DUSAGE_AUTOGENMIPMAP) && level == 0)
        glGenerateMipmap(mTarget);
}

// Fills the copy of one level with what the card holds, through a temporary framebuffer. Rows come
// back in the order in which specify() sends them, so no flip is needed.
void GLImageStorage::readBack(UINT face, UINT level)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    std::vector<std::uint8_t>& bytes = copy(face, level);
    const UINT w = levelWidth(level), h = levelHeight(level);
    if (mFormat.compressed || mFormat.depth)
        return;
    bytes.resize(static_cast<std::size_t>(mFormat.pitch(w)) * h);
    GLint previous = 0;
    // The device's read framebuffer is put back at the end, so a lock between draws does not
    // disturb it.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // A multisampled image cannot be read directly, so its resolved copy is attached. resolve()
    // binds framebuffers of its own but restores the bindings it found, so fbo is bound again when
    // the attachment is made.
    if (multisampled())
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve(), 0);
    else
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, glFilterCopyFormat(mFormat), faceTarget(face), mName,
                               static_cast<GLint>(level));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), mFormat.format, mFormat.type,
                 bytes.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
}

// Averages the samples into a plain 2D texture and returns its name, which stays owned by this
// image. The texture is made at the first call and kept, but the blit runs at each call, so the
// result follows later drawing.
GLuint GLImageStorage::resolve()
{
    [[maybe_unused]] const GLDriverAllocations driver;
    const auto w = static_cast<GLsizei>(mWidth), h = static_cast<GLsizei>(mHeight);
    if (!mResolved)
    {
        glGenTextures(1, &mResolved);
        glBindTexture(GL_TEXTURE_2D, mResolved);
        // The texture has one level only; without this limit it would be incomplete under a
        // mipmapping filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(mFormat.internalFormat), w, h, 0, mFormat.format,
                     mFormat.type, nullptr);
    }
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    GLuint fbos[2] = {};
    glGenFramebuffers(2, fbos);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, mTarget, mName, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mResolved, 0);
    // A lock may resolve between draws: the device's scissor stays as set.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor test clips blits as well, and would leave part of the resolved image stale.
    glDisable(GL_SCISSOR_TEST);
    // Source and destination have the same size, as GL demands when it resolves samples, so the
    // filter makes no difference.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
    glDeleteFramebuffers(2, fbos);
    return mResolved;
}

// Rebuilds the lower levels from the top one on the card alone; the system copies are not touched.
// For a render target open() reads the levels back when they are locked.
void GLImageStorage::generateMips()
{
    [[maybe_unused]] const GLDriverAllocations driver;
    glBindTexture(mTarget, mName);
    glGenerateMipmap(mTarget);
}

// ---- Surfaces and textures -------------------------------------------------

GLSurface::GLSurface(IDirect3DBaseTexture9* owner, GLImageStorage* images, UINT face, UINT level)
    : mOwner(owner), mImages(images), mFace(face), mLevel(level)
{
    // The images live inside the owner, so this reference keeps mImages valid for as long as the
    // surface exists, even after the caller has released the texture.
    mOwner->AddRef();
    images->describe(level, mDesc, D3DRTYPE_SURFACE);
}

// A surface in system memory without a texture behind it: its texels are in mMemory and no GL
// object is made.
GLSurface::GLSurface(D3DFORMAT format, UINT width, UINT height, D3DPOOL pool)
{
    GLFormat f;
    GLFormat::of(format, f);
    mDesc = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, 0, pool, D3DMULTISAMPLE_NONE, 0, width, height};
    mPitch = f.pitch(width);
    mMemory.resize(static_cast<std::size_t>(mPitch) * f.rows(height));
}

GLSurface::~GLSurface()
{
    if (mOwner)
        mOwner->Release();
}

UINT GLSurface::width() const
{
    return mDesc.Width;
}

UINT GLSurface::height() const
{
    return mDesc.Height;
}

HRESULT GLSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = mDesc;
    return S_OK;
}

HRESULT GLSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Surfaces of a texture share the lock state of its storage, so a lock through one surface
    // blocks a lock through another of the same texture.
    if (mImages)
        return mImages->lock(mFace, mLevel, locked, rect, flags);
    if (!locked || (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
                             rect->top >= rect->bottom || static_cast<UINT>(rect->right) > mDesc.Width ||
                             static_cast<UINT>(rect->bottom) > mDesc.Height)))
        return D3DERR_INVALIDCALL;
    GLFormat f;
    GLFormat::of(mDesc.Format, f);
    // The same sum as in GLImageStorage::lock(), with compressed rectangles counted in blocks of
    // four texels.
    const std::size_t offset =
        rect ? static_cast<std::size_t>(f.compressed ? rect->top / 4 : rect->top) * mPitch +
                   static_cast<std::size_t>(f.compressed ? rect->left / 4 : rect->left) * f.bytes
             : 0;
    locked->Pitch = static_cast<INT>(mPitch);
    locked->pBits = mMemory.data() + offset;
    return S_OK;
}

HRESULT GLSurface::UnlockRect()
{
    // Memory surfaces keep no lock state and have nothing to upload, so unlocking them succeeds at
    // any time.
    return mImages ? mImages->unlock(mFace, mLevel) : S_OK;
}

HRESULT GLTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= mImages.levels())
        return D3DERR_INVALIDCALL;
    mImages.describe(level, *desc, D3DRTYPE_SURFACE);
    return S_OK;
}

HRESULT GLTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!surface || level >= mImages.levels())
        return D3DERR_INVALIDCALL;
    *surface = new GLSurface(this, &mImages, 0, level);
    return S_OK;
}

GLVolume::GLVolume(IDirect3DBaseTexture9* owner, GLImageStorage* images, UINT level)
    : mOwner(owner), mImages(images), mLevel(level)
{
    // As with GLSurface, the reference keeps the texture that holds mImages alive; the destructor
    // gives it back.
    mOwner->AddRef();
}

GLVolume::~GLVolume()
{
    mOwner->Release();
}

HRESULT GLVolume::GetDesc(D3DVOLUME_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    mImages->describe(mLevel, *desc);
    return S_OK;
}

HRESULT GLVolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    if (!desc || level >= mImages.levels())
        return D3DERR_INVALIDCALL;
    mImages.describe(level, *desc);
    return S_OK;
}

HRESULT GLVolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume9** volume)
{
    if (!volume || level >= mImages.levels())
        return D3DERR_INVALIDCALL;
    *volume = new GLVolume(this, &mImages, level);
    return S_OK;
}

HRESULT GLCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= mImages.levels())
        return D3DERR_INVALIDCALL;
    mImages.describe(level, *desc, D3DRTYPE_SURFACE);
    return S_OK;
}

HRESULT GLCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    // The face must be 0 to 5, because faceTarget() adds it to the first face's target without a
    // check.
    if (!surface || face >= 6 || level >= mImages.levels())
        return D3DERR_INVALIDCALL;
    *surface = new GLSurface(this, &mImages, face, level);
    return S_OK;
}

// Finds the storage behind any of the three texture kinds. The casts rely on GetType() alone, so
// the texture must be one of this back end's own classes.
GLImageStorage* imagesOf(IDirect3DBaseTexture9* texture)
{
    if (!texture)
        return nullptr;
    if (texture->GetType() == D3DRTYPE_TEXTURE)
        return &static_cast<GLTexture*>(texture)->images();
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        return &static_cast<GLCubeTexture*>(texture)->images();
    if (texture->GetType() == D3DRTYPE_VOLUMETEXTURE)
        return &static_cast<GLVolumeTexture*>(texture)->images();
    return nullptr;
}

// ---- Queries ---------------------------------------------------------------

GLQuery::GLQuery(D3DQUERYTYPE type) : mType(type)
{
    // Only occlusion queries need a query object; an event gets a fence each time it is issued.
    if (type == D3DQUERYTYPE_OCCLUSION)
        glGenQueries(1, &mQuery);
}

GLQuery::~GLQuery()
{
    // A query still counting is ended before its name is deleted, so that the target is free for
    // the next one.
    if (mActive)
        glEndQuery(GL_SAMPLES_PASSED);
    if (mQuery)
        glDeleteQueries(1, &mQuery);
    if (mFence)
        glDeleteSync(mFence);
}

HRESULT GLQuery::Issue(DWORD flags)
{
    if (mType == D3DQUERYTYPE_EVENT)
    {
        // An event marks a single point in the command stream, so it has an end but no beginning.
        if (!(flags & D3DISSUE_END))
            return D3DERR_INVALIDCALL;
        // Issuing again moves the event to the present point, and the fence of the earlier one is
        // no longer needed.
        if (mFence)
            glDeleteSync(mFence);
        mFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        mIssued = true;
        return S_OK;
    }
    if (flags & D3DISSUE_BEGIN)
    {
        // GL allows one running query for this target, so a second begin ends the first and starts
        // the count afresh.
        if (mActive)
            glEndQuery(GL_SAMPLES_PASSED);
        glBeginQuery(GL_SAMPLES_PASSED, mQuery);
        mActive = true;
        // An earlier result is out of date from here on: GetData() refuses until the matching end
        // is issued.
        mIssued = false;
        return S_OK;
    }
    if (flags & D3DISSUE_END)
    {
        if (!mActive)
            return D3DERR_INVALIDCALL;
        glEndQuery(GL_SAMPLES_PASSED);
        mActive = false;
        mIssued = true;
        return S_OK;
    }
    return D3DERR_INVALIDCALL;
}

namespace
{
// How long a flushed poll of an event waits for it at most: a fraction of a
// frame, so a poll still answers soon.
constexpr GLuint64 kFlushedPollWaitNs = 200000;
} // namespace

// Answers S_OK with the result, S_FALSE while the card is still busy, or an error when nothing was
// issued. A null or too small buffer is left unwritten but still gets the status, so a caller can
// poll without one.
HRESULT GLQuery::GetData(void* data, DWORD size, DWORD flags)
{
    if (!mIssued)
        return D3DERR_INVALIDCALL;
    if (mType == D3DQUERYTYPE_EVENT)
    {
        // A caller that flushes polls until the commands are done: each
        // poll waits a moment in the driver for them, rather than come back
        // at once and take the driver's locks again and again from a loop
        // while its threads draw.
        const bool flush = (flags & D3DGETDATA_FLUSH) != 0;
        // The flush bit makes sure the fence itself reaches the card, as a wait on an unsent one
        // would not end by itself. Without the flag the timeout is 0 and the call only looks.
        const GLenum state =
            glClientWaitSync(mFence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, flush ? kFlushedPollWaitNs : 0);
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED)
            return S_FALSE;
        if (data && size >= sizeof(BOOL))
            *static_cast<BOOL*>(data) = 1;
        return S_OK;
    }
    if (flags & D3DGETDATA_FLUSH)
        glFlush();
    GLuint available = 0;
    glGetQueryObjectuiv(mQuery, GL_QUERY_RESULT_AVAILABLE, &available);
    // Asking for the result itself would block until the card is done, so availability is tested
    // first.
    if (!available)
        return S_FALSE;
    GLuint samples = 0;
    glGetQueryObjectuiv(mQuery, GL_QUERY_RESULT, &samples);
    if (data && size >= sizeof(DWORD))
        *static_cast<DWORD*>(data) = samples;
    return S_OK;
}

// ---- Shaders ---------------------------------------------------------------

namespace
{
std::uint64_t nextShaderSerial()
{
    static std::atomic<std::uint64_t> serial{0};
    // Counts from 1, so no stage gets 0. Unlike GL names, which may be handed out again after a
    // deletion, a serial tells an old shader from a new one.
    return ++serial;
}

// The attribute inputs a vertex stage's text declares at file scope
// ("in vec4 qa_TEXCOORD8;", perhaps behind a layout qualifier), in order.
std::vector<std::string> attributeNames(const std::string& glsl)
{
    std::vector<std::string> names;
    const std::string prefix = D3DXShaderBlob::kAttributePrefix;
    std::size_t start = 0;
    while (start < glsl.size())
    {
        std::size_t end = glsl.find('\n', start);
        if (end == std::string::npos)
            end = glsl.size();
        std::string line = glsl.substr(start, end - start);
        start = end + 1;
        // The qualifier is cut off up to its closing bracket: "layout(location = 0) in vec4
        // qa_COLOR0;" goes on as "in vec4 qa_COLOR0;". If it does not close on this line the line
        // becomes empty and is skipped.
        if (line.compare(0, 7, "layout(") == 0)
        {
            const std::size_t close = line.find(") ");
            line = close == std::string::npos ? std::string() : line.substr(close + 2);
        }
        const std::size_t semicolon = line.find(';');
        if (line.compare(0, 3, "in ") != 0 || semicolon == std::string::npos)
            continue;
        // The name is the last word before the semicolon. A space is sure to be found, as the line
        // starts with "in ".
        const std::size_t space = line.rfind(' ', semicolon);
        const std::string name = line.substr(space + 1, semicolon - space - 1);
        // Inputs without the prefix are left out, and a name declared twice is listed once.
        if (name.compare(0, prefix.size(), prefix) == 0 &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

// Renames the shader's own entry so that a wrapper can run after it.
bool renameEntry(std::string& glsl)
{
    const std::size_t at = glsl.find("void main()");
    if (at == std::string::npos)
        return false;
    // 11 is the length of "void main()". The match is exact, so text that writes its entry in
    // another way makes create() fail.
    glsl.replace(at, 11, "void qmain()");
    return true;
}

// The name of the pixel stage's first colour output, or empty.
std::string colorOutput(const std::string& glsl)
{
    const char* const marker = "layout(location = 0) out vec4 ";
    const std::size_t at = glsl.find(marker);
    if (at == std::string::npos)
        return std::string();
    const std::size_t begin = at + std::strlen(marker);
    const std::size_t end = glsl.find(';', begin);
    return end == std::string::npos ? std::string() : glsl.substr(begin, end - begin);
}
} // namespace

namespace
{
/// Defined ahead of a pixel stage's text to leave its alpha test out.
constexpr const char* kWithoutAlphaTest = "#define Q_WITHOUT_ALPHA_TEST 1\n";
} // namespace

// GL puts off the deletion of a shader that is still attached to a program, so programs linked
// from this stage keep working.
GLShaderStage::~GLShaderStage()
{
    if (mShader)
        glDeleteShader(mShader);
    if (mShaderWithoutAlphaTest)
        glDeleteShader(mShaderWithoutAlphaTest);
}

// Returns the stage's shader, or for alphaTest false a variant without the discard, compiled at
// the first request. Vertex stages and texts without the switch have an empty mGlsl and get the
// ordinary shader either way.
GLuint GLShaderStage::shader(bool alphaTest) const
{
    if (alphaTest || mGlsl.empty())
        return mShader;
    if (!mWithoutAlphaTestTried)
    {
        // Set before compiling, so that a variant which fails is not tried again at each call; the
        // ordinary shader is then returned in its place.
        mWithoutAlphaTestTried = true;
        [[maybe_unused]] const GLDriverAllocations driver;
        // The define goes after the version line, which must come first.
        std::string glsl = mGlsl;
        // This rfind only looks at position 0, so it tests whether the text starts with #version.
        // After "#version 330" the newline is at 12 and the define goes in at 13.
        const std::size_t line = glsl.rfind("#version", 0) == 0 ? glsl.find('\n') : std::string::npos;
        glsl.insert(line == std::string::npos ? 0 : line + 1, kWithoutAlphaTest);
        const GLuint made = glCreateShader(GL_FRAGMENT_SHADER);
        const char* text = glsl.c_str();
        glShaderSource(made, 1, &text, nullptr);
        glCompileShader(made);
        GLint ok = 0;
        glGetShaderiv(made, GL_COMPILE_STATUS, &ok);
        if (ok)
            mShaderWithoutAlphaTest = made;
        else
            glDeleteShader(made);
    }
    return mShaderWithoutAlphaTest ? mShaderWithoutAlphaTest : mShader;
}

bool GLShaderStage::createFromGlsl(bool pixelStage, const std::string& glsl, std::string& error)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    // Each compile gets a new number, so anything remembered under the old one no longer matches
    // this stage.
    mSerial = nextShaderSerial();
    mInputs.clear();
    mGlsl.clear();
    // The variant belongs to the previous text, so it goes, and the next request may try again.
    if (mShaderWithoutAlphaTest)
        glDeleteShader(mShaderWithoutAlphaTest);
    mShaderWithoutAlphaTest = 0;
    mWithoutAlphaTestTried = false;
    if (!pixelStage)
        mInputs = attributeNames(glsl);
    // Both built-ins depend on which way rows run, and OpenGL counts them from the bottom. This is
    // a plain text search, so a mention in a comment counts too.
    mReadsRowOrder = pixelStage && (glsl.find("gl_FragCoord") != std::string::npos ||
                                    glsl.find("dFdy") != std::string::npos);
    mShader = glCreateShader(pixelStage ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
    const char* text = glsl.c_str();
    glShaderSource(mShader, 1, &text, nullptr);
    glCompileShader(mShader);
    GLint ok = 0;
    glGetShaderiv(mShader, GL_COMPILE_STATUS, &ok);
    if (ok)
    {
        // The text is kept only when it contains the switch; otherwise shader() would compile a
        // second shader identical to the first.
        if (pixelStage && glsl.find("Q_WITHOUT_ALPHA_TEST") != std::string::npos)
            mGlsl = glsl;
        return true;
    }
    char log[2048] = {};
    glGetShaderInfoLog(mShader, sizeof(log), nullptr, log);
    error = log;
    return false;
}

// Adds a new main() that calls the shader's own entry, renamed to qmain(), and then does the extra
// step. Because the step stands outside qmain(), an early return in the shader does not skip it.
bool GLShaderStage::create(D3DXShaderBlob blob, std::string& error)
{
    mBlob = std::move(blob);
    // The edits are made on a copy, so mBlob keeps the text as it was handed in.
    std::string glsl = mBlob.glsl;
    if (!renameEntry(glsl))
    {
        error = "no entry point in the shader text";
        return false;
    }
    // Direct3D 9 samples pixels at their corners, OpenGL at their centres:
    // the vertex stage moves everything by half a pixel. The pixel stage
    // runs the alpha test, which OpenGL's core profile no longer has.
    if (!mBlob.pixelStage)
        glsl += "\nuniform vec2 qHalfPixel;\nvoid main()\n{\n    qmain();\n"
                "    gl_Position.xy += qHalfPixel * gl_Position.w;\n}\n";
    else
    {
        // The alpha test needs a colour to look at. A shader without a first output gets a main()
        // that only calls qmain().
        const std::string output = colorOutput(glsl);
        glsl +=
            "\nuniform int qAlphaFunc;\nuniform float qAlphaRef;\nbool qAlphaPass(float a)\n{\n"
            "    switch (qAlphaFunc)\n    {\n    case 1: return false;\n    case 2: return a < qAlphaRef;\n"
            "    case 3: return a == qAlphaRef;\n    case 4: return a <= qAlphaRef;\n"
            "    case 5: return a > qAlphaRef;\n    case 6: return a != qAlphaRef;\n"
            "    case 7: return a >= qAlphaRef;\n    default: return true;\n    }\n}\n"
            "void main()\n{\n    qmain();\n";
        // The test follows qmain() because the output has its final value only then. The #ifndef
        // is also what makes createFromGlsl() keep the text for the variant.
        if (!output.empty())
            glsl += "#ifndef Q_WITHOUT_ALPHA_TEST\n    if (!qAlphaPass(" + output +
                    ".a))\n        discard;\n#endif\n";
        glsl += "}\n";
    }
    return createFromGlsl(mBlob.pixelStage, glsl, error);
}
