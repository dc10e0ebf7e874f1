// Drawing: the framebuffer of the current targets, Direct3D's render and
// sampler states as OpenGL state, linked programs and their uniforms, vertex
// input from the declaration, and the draws and clears themselves.

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "shim/d3d9/gl/glDevice.h"
#include "shim/sdlHeaders.h"

namespace
{
using namespace D3D9GL;

// Codes 1 to 8 step through OpenGL's eight comparisons, which are numbered in the same order from
// GL_NEVER, so 4 gives GL_NEVER + 3, which is GL_LEQUAL. Zero or a code above 8 lets everything
// pass.
GLenum glCompare(DWORD code)
{
    return code >= 1 && code <= 8 ? GL_NEVER + (code - 1) : GL_ALWAYS;
}

// The default takes in both the plain factor of one and any code not listed. The combined codes 12
// and 13 have no entry of their own here, so applyRenderStates() turns them into ordinary factors
// when they stand as the source.
GLenum glBlendFactor(DWORD code)
{
    switch (code)
    {
    case kBlendZero:
        return GL_ZERO;
    case kBlendSrcColor:
        return GL_SRC_COLOR;
    case kBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
        return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
        return GL_DST_COLOR;
    case kBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case kBlendFactor:
        return GL_CONSTANT_COLOR;
    case kBlendInvFactor:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// A code not listed, zero included, falls back to addition, so a state that was never set still
// gives a valid equation.
GLenum glBlendOp(DWORD code)
{
    switch (code)
    {
    case kBlendOpSubtract:
        return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin:
        return GL_MIN;
    case kBlendOpMax:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The names cross over: the saturating Direct3D operations match OpenGL's plain GL_INCR and
// GL_DECR, which clamp, while the plain ones need the wrapping variants. An unknown code keeps the
// stencil value.
GLenum glStencilOp(DWORD code)
{
    switch (code)
    {
    case kStencilZero:
        return GL_ZERO;
    case kStencilReplace:
        return GL_REPLACE;
    case kStencilIncrSat:
        return GL_INCR;
    case kStencilDecrSat:
        return GL_DECR;
    case kStencilInvert:
        return GL_INVERT;
    case kStencilIncr:
        return GL_INCR_WRAP;
    case kStencilDecr:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// The result is signed because glSamplerParameteri takes it as a parameter value. Unlisted codes,
// zero included, repeat the texture.
GLint glAddress(DWORD code)
{
    switch (code)
    {
    case kAddressMirror:
    case kAddressMirrorOnce:
        return GL_MIRRORED_REPEAT;
    case kAddressClamp:
        return GL_CLAMP_TO_EDGE;
    case kAddressBorder:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Direct3D passes float states as the raw bits of a DWORD, so 0x3F800000 means 1.0. Copying the
// bytes keeps those bits, where a cast would convert the number and a pointer cast would break the
// aliasing rules.
float floatBits(DWORD value)
{
    float f = 0.0f;
    std::memcpy(&f, &value, sizeof(f));
    return f;
}

// Direct3D's vertex usages by number, as the shader text names its inputs.
constexpr const char* kUsageNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",     "PSIZE",
                                       "TEXCOORD", "TANGENT",     "BINORMAL",     "TESSFACTOR", "POSITIONT",
                                       "COLOR",    "FOG",         "DEPTH",        "SAMPLE"};
// The place of a name in the table is itself the usage number that usageOfAttribute() returns and
// that is later compared with a declaration element's Usage. The entries must therefore keep their
// order, and a new one may only go at its own number.
constexpr std::uint8_t kUsageCount = sizeof(kUsageNames) / sizeof(kUsageNames[0]);

// The usage and index of an input named by the attribute prefix and a
// semantic ("qa_TEXCOORD12"); false for a semantic Direct3D 9 has no usage for.
bool usageOfAttribute(const std::string& name, std::uint8_t& usage, std::uint8_t& index)
{
    // The name is taken to start with the prefix; that is not checked here. The digits are then
    // peeled off the end, never going back into the prefix.
    const std::size_t prefix = std::strlen(D3DXShaderBlob::kAttributePrefix);
    std::size_t digits = name.size();
    while (digits > prefix && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    // The index must be written out: a name without digits is refused. Allowing two digits at most
    // also keeps std::stoi below within range, whatever the shader calls its inputs.
    if (digits == name.size() || name.size() - digits > 2)
        return false;
    const int number = std::stoi(name.substr(digits));
    if (number > 15)
        return false;
    // For "qa_TEXCOORD12" this leaves "TEXCOORD", found at place 5 of the table, so the result is
    // usage 5 and index 12. The outputs are written only on success.
    const std::string semantic = name.substr(prefix, digits - prefix);
    for (std::uint8_t u = 0; u < kUsageCount; ++u)
        if (semantic == kUsageNames[u])
        {
            usage = u;
            index = static_cast<std::uint8_t>(number);
            return true;
        }
    return false;
}

// A pre-transformed position feeds the same input as a position.
std::uint8_t inputUsage(std::uint8_t usage)
{
    return usage == D3DDECLUSAGE_POSITIONT ? D3DDECLUSAGE_POSITION : usage;
}

// Row by column product for Direct3D's row vectors, so the left matrix acts first: world times
// view times projection. The result has to start at zero because the terms are added up in place.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}
} // namespace

// The first render target decides the size. Without one, the size of the device's back buffer
// stands in.
void GLDevice::targetSize(UINT& width, UINT& height) const
{
    const auto* target = static_cast<const GLSurface*>(mTargets[0]);
    width = target ? target->width() : mParams.BackBufferWidth;
    height = target ? target->height() : mParams.BackBufferHeight;
}

// Decides where the next draw or clear lands, brings the newest picture there first, and then
// binds it. It may flip mBoundWindow and mark render states and rectangles dirty, so it has to run
// before applyRenderStates() and applyTargetRects().
void GLDevice::bindFramebuffer(bool needsTexture)
{
    bool intoWindow = false;
    if (mBackBuffer && mTargets[0] == mBackBuffer)
    {
        const bool alone = !mTargets[1] && !mTargets[2] && !mTargets[3];
        // The flag sticks for the frame: one draw with depth or with a second target sends the
        // later ones to the texture too, which avoids copying the picture back and forth between
        // draws.
        if (needsTexture || !alone)
            mTextureThisFrame = true;
        // The flags come first, so the fit is looked up only when nothing else already rules the
        // window out.
        intoWindow = !mTextureThisFrame && !mTextureLastFrame && backBufferFitsWindow();
        if (intoWindow)
        {
            // The order matters: the window first receives whatever the texture alone holds, and
            // only then is the texture marked stale, since the coming draw will change the window
            // and not the texture. The other branch does the same the other way round.
            textureToWindow();
            mTextureCurrent = false;
        }
        else
        {
            windowToTexture();
            mWindowCurrent = false;
        }
    }
    if (intoWindow != mBoundWindow)
    {
        // The window's rows run from the bottom: Direct3D's top row goes to
        // its last, and the viewport and scissor turn over with it.
        mBoundWindow = intoWindow;
        // The clip origin and the dirty marks belong together. A viewport or scissor computed for
        // the other row order would land mirrored vertically, so both are sent again even though
        // their Direct3D values have not changed.
        glClipControl(intoWindow ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        mFramebufferDirty = true;
        forgetAppliedStates();
    }
    // A depth surface's clear left for later is done before anything may
    // draw with it.
    if (!intoWindow)
        applyPendingDepthClear();
    // Copies and presents that bind framebuffers of their own mark it dirty;
    // the images' own reads put back the bindings they found.
    if (!mFramebufferDirty)
        return;
    // Cleared only after the pending depth clear has had its turn, because that clear binds a
    // framebuffer of its own and sets this flag again through releaseDepthOnly(). Testing the flag
    // earlier would leave the draw on the wrong framebuffer.
    mFramebufferDirty = false;
    if (intoWindow)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // One framebuffer object serves all target combinations, so each colour slot is written again,
    // and an empty slot is detached so that no texture from an earlier set of targets stays
    // attached.
    glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    GLenum drawBuffers[kRenderTargets];
    for (UINT i = 0; i < kRenderTargets; ++i)
    {
        const auto* target = static_cast<const GLSurface*>(mTargets[i]);
        if (target)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i,
                                   target->images()->faceTarget(target->face()), target->images()->name(),
                                   static_cast<GLint>(target->level()));
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        drawBuffers[i] = target ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    // Slot i keeps output i of the pixel stage even when a slot before it is empty: targets 0 and
    // 2 alone give attachment 0, none, attachment 2, none.
    glDrawBuffers(kRenderTargets, drawBuffers);
    const auto* depth = static_cast<const GLSurface*>(mDepth);
    // Detaching the combined point empties depth and stencil together. Without it, a depth-only
    // surface bound after one with stencil would leave the old stencil image attached beside the
    // new depth image.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (depth)
    {
        const bool stencil = depth->images()->format().format == GL_DEPTH_STENCIL;
        glFramebufferTexture2D(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               depth->images()->faceTarget(0), depth->images()->name(), 0);
    }
}

// Sends the whole set of states whenever the dirty flag is up. Depth and stencil tests also depend
// on whether a depth surface is set, so changing that surface must raise the flag just as changing
// a state does.
void GLDevice::applyRenderStates()
{
    if (!mRenderStatesDirty)
        return;
    mRenderStatesDirty = false;
    const auto& rs = mRenderStates;
    if (rs[D3DRS_ZENABLE] && mDepth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    glDepthFunc(glCompare(rs[D3DRS_ZFUNC]));

    // Direct3D's front faces are clockwise on screen, and OpenGL judges the
    // winding in window rows counted from the top just as Direct3D does.
    glFrontFace(GL_CW);
    if (rs[D3DRS_CULLMODE] == kCullNone)
        glDisable(GL_CULL_FACE);
    else
    {
        glEnable(GL_CULL_FACE);
        // Clockwise faces are GL_FRONT after the call above, so culling clockwise means culling
        // the front. Any mode other than none or clockwise culls the back, the counter-clockwise
        // faces.
        glCullFace(rs[D3DRS_CULLMODE] == kCullCW ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == kFillPoint       ? GL_POINT
                                     : rs[D3DRS_FILLMODE] == kFillWireframe ? GL_LINE
                                                                            : GL_FILL);

    if (rs[D3DRS_ALPHABLENDENABLE])
    {
        glEnable(GL_BLEND);
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        const DWORD src = rs[D3DRS_SRCBLEND], dst = rs[D3DRS_DESTBLEND];
        // The "both" factors set the source and destination at once.
        const auto pair = [](DWORD s, DWORD d, GLenum& gs, GLenum& gd)
        {
            // Only the source code is tested for 12 and 13, and it then overrides the destination
            // as well. With source 12 and any destination, the result is GL_SRC_ALPHA with
            // GL_ONE_MINUS_SRC_ALPHA.
            gs = glBlendFactor(s == 12 ? kBlendSrcAlpha : s == 13 ? kBlendInvSrcAlpha : s);
            gd = glBlendFactor(s == 12 ? kBlendInvSrcAlpha : s == 13 ? kBlendSrcAlpha : d);
        };
        GLenum cs, cd, as, ad;
        pair(src, dst, cs, cd);
        // Without separate alpha blending, the alpha channel takes the colour factors, and its own
        // states are ignored even if they were set. The equation below follows the same rule.
        pair(separate ? rs[D3DRS_SRCBLENDALPHA] : src, separate ? rs[D3DRS_DESTBLENDALPHA] : dst, as, ad);
        glBlendFuncSeparate(cs, cd, as, ad);
        glBlendEquationSeparate(glBlendOp(rs[D3DRS_BLENDOP]),
                                glBlendOp(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));
        // The constant is packed as alpha, red, green, blue from the top byte down, while OpenGL
        // wants red first: 0x80FF0000 becomes 1, 0, 0 and an alpha of 128 / 255, about 0.5.
        const DWORD f = rs[kRsBlendFactor];
        glBlendColor(((f >> 16) & 255) / 255.0f, ((f >> 8) & 255) / 255.0f, (f & 255) / 255.0f,
                     ((f >> 24) & 255) / 255.0f);
    }
    else
        glDisable(GL_BLEND);
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);

    // When the test is off, the write mask and operations are left as they were. That does no
    // harm, since OpenGL writes no stencil from draws with the test disabled, and switching it on
    // has to raise the dirty flag, which sends them all again.
    if (rs[D3DRS_STENCILENABLE] && mDepth)
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(glCompare(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF]),
                      rs[D3DRS_STENCILMASK]);
        glStencilOp(glStencilOp(rs[D3DRS_STENCILFAIL]), glStencilOp(rs[D3DRS_STENCILZFAIL]),
                    glStencilOp(rs[D3DRS_STENCILPASS]));
        glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
    }
    else
        glDisable(GL_STENCIL_TEST);

    // Both states hold float bits, so they are decoded before they are compared with zero; the
    // offset is switched on if either one counts.
    const float bias = floatBits(rs[D3DRS_DEPTHBIAS]), slope = floatBits(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f)
    {
        // A bias of 0.0001 becomes about 1678 steps, with 16777215 being the largest 24-bit depth
        // value. The slope factor needs no scaling, as both interfaces multiply it by the
        // polygon's depth slope.
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Direct3D's bias is in depth units, OpenGL's in steps of a 24-bit buffer.
        glPolygonOffset(slope, bias * 16777215.0f);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
}

// Kept apart from applyRenderStates() with a dirty flag of its own. It reads mBoundWindow, so it
// gives the right rows only once bindFramebuffer() has settled where the draw goes.
void GLDevice::applyTargetRects()
{
    if (!mTargetRectsDirty)
        return;
    mTargetRectsDirty = false;
    // OpenGL wants the rectangle's lowest row in the window's count, which is Direct3D's bottom
    // edge turned over. With a back buffer 720 high, a viewport at Y 100 and 200 high starts at
    // row 720 - 300 = 420.
    const GLint viewportTop = mBoundWindow ? windowRow(static_cast<GLint>(mViewport.Y + mViewport.Height))
                                           : static_cast<GLint>(mViewport.Y);
    glViewport(static_cast<GLint>(mViewport.X), viewportTop, static_cast<GLsizei>(mViewport.Width),
               static_cast<GLsizei>(mViewport.Height));
    glDepthRange(mViewport.MinZ, mViewport.MaxZ);
    if (mRenderStates[kRsScissorTest])
    {
        glEnable(GL_SCISSOR_TEST);
        // The same turn as for the viewport. An inside-out rectangle is given a size of zero,
        // which draws nothing, because OpenGL rejects a negative size and would keep the previous
        // scissor.
        glScissor(mScissor.left, mBoundWindow ? windowRow(mScissor.bottom) : mScissor.top,
                  std::max(0, mScissor.right - mScissor.left), std::max(0, mScissor.bottom - mScissor.top));
    }
    else
        glDisable(GL_SCISSOR_TEST);
}

// The dirty flag only says that some sampler may have changed. Each one is then compared with the
// values its object was last given, and only the differing parameters are sent.
void GLDevice::applySamplers()
{
    if (!mSamplersDirty)
        return;
    mSamplersDirty = false;
    for (UINT i = 0; i < kSamplers; ++i)
    {
        const auto& s = mSamplerStates[i];
        auto& applied = mAppliedSamplerStates[i];
        // Before the first pass, the applied values are merely zeros and say nothing about what
        // the sampler object holds, so every parameter is sent once no matter how the comparison
        // comes out.
        const bool all = (mSamplersNeverApplied & (1u << i)) != 0;
        if (!all && s == applied)
            continue;
        mSamplersNeverApplied &= ~(1u << i);
        const auto changed = [&](std::initializer_list<DWORD> types)
        {
            for (const DWORD t : types)
                if (all || s[t] != applied[t])
                    return true;
            return false;
        };
        const GLuint sampler = mSamplerObjects[i];
        if (changed({D3DSAMP_ADDRESSU}))
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glAddress(s[D3DSAMP_ADDRESSU]));
        if (changed({D3DSAMP_ADDRESSV}))
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glAddress(s[D3DSAMP_ADDRESSV]));
        if (changed({D3DSAMP_ADDRESSW}))
            glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glAddress(s[D3DSAMP_ADDRESSW]));
        if (changed({D3DSAMP_BORDERCOLOR}))
        {
            const DWORD c = s[D3DSAMP_BORDERCOLOR];
            const float border[4] = {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f,
                                     (c & 255) / 255.0f, ((c >> 24) & 255) / 255.0f};
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        }
        // Any filter code from linear upwards, such as anisotropic, counts as linear here.
        const bool magLinear = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        const bool minLinear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        if (changed({D3DSAMP_MAGFILTER}))
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        // OpenGL folds minification and mip selection into one parameter, so a change to either
        // state sends the pair again. Point minification with linear mips gives
        // GL_NEAREST_MIPMAP_LINEAR; with no mip filter, only the top level is sampled.
        if (changed({D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER}))
        {
            GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
            if (s[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
                minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else if (s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
                minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        }
        // Direct3D names the most detailed level that may be used, counted from 0 as the largest.
        // As a minimum level of detail, a value of 2 keeps sampling from going sharper than level
        // 2.
        if (changed({D3DSAMP_MAXMIPLEVEL}))
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]));
        if (changed({D3DSAMP_MIPMAPLODBIAS}))
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, floatBits(s[D3DSAMP_MIPMAPLODBIAS]));
        applied = s;
    }
}

// Pairs the program's active uniforms with the constants the shader blob lists, by name, and notes
// for each which registers feed it. useProgram() calls this once after linking, for stages that
// have no single float register array; uploadMembers() then works from the list.
void GLDevice::findMembers(GLuint program, const char* fileName, const D3DXShaderBlob& blob,
                           std::vector<Program::Member>& out)
{
    GLint active = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    for (GLint i = 0; i < active; ++i)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        // "<file>.<member>" or "<file>.<member>[0]"; the file names the stage.
        const std::string full(name);
        const std::size_t dot = full.find('.');
        if (dot == std::string::npos || full.compare(0, std::strlen(fileName), fileName) != 0)
            continue;
        // Cuts out the part between the dot and any bracket: "file.bones[0]" gives "bones".
        // Without a bracket the search yields npos, the length comes out huge, and substr stops at
        // the end of the string.
        const std::string member = full.substr(dot + 1, full.find('[', dot) - dot - 1);
        for (const D3DXShaderConstant& c : blob.constants)
        {
            // Samplers are left out because they take a texture unit, not register contents;
            // useProgram() assigns those.
            if (c.registerSet == D3DXRS_SAMPLER || c.name != member)
                continue;
            Program::Member m;
            m.registerSet = c.registerSet;
            m.location = glGetUniformLocation(program, name);
            m.type = type;
            // The linker may report a shorter array than the shader declared when its last
            // elements are unused. Taking the smaller count keeps the upload within both, and a
            // constant listed with no elements counts as one.
            m.count = std::min<GLint>(size, static_cast<GLint>(std::max(c.elements, 1u)));
            m.firstRegister = c.registerIndex;
            // Twelve registers over three elements make four per element. Both limits of at least
            // 1 guard the division and give each element a register of its own.
            m.registersPerElement = std::max(c.registerCount / std::max(c.elements, 1u), 1u);
            // A column-major HLSL matrix is the transpose of its GLSL form,
            // so its registers are the GLSL rows.
            m.transpose = c.parameterClass == D3DXPC_MATRIX_COLUMNS ? GL_TRUE : GL_FALSE;
            if (m.location >= 0)
                out.push_back(m);
        }
    }
}

namespace
{
// Components per register and registers per element of a uniform's GL
// type (a matrix takes one register per row or column); false for types
// that hold no constants.
bool uniformShape(GLenum type, UINT& components, UINT& columns)
{
    columns = 1;
    switch (type)
    {
    case GL_FLOAT:
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_BOOL:
        components = 1;
        return true;
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_UNSIGNED_INT_VEC2:
    case GL_BOOL_VEC2:
        components = 2;
        return true;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_UNSIGNED_INT_VEC3:
    case GL_BOOL_VEC3:
        components = 3;
        return true;
    case GL_FLOAT_VEC4:
    case GL_INT_VEC4:
    case GL_UNSIGNED_INT_VEC4:
    case GL_BOOL_VEC4:
        components = 4;
        return true;
    case GL_FLOAT_MAT2:
        components = columns = 2;
        return true;
    case GL_FLOAT_MAT3:
        components = columns = 3;
        return true;
    case GL_FLOAT_MAT4:
        components = columns = 4;
        return true;
    default:
        return false;
    }
}

// The member's values in GL order from the register file; registers past
// the file read as zero.
template <class T>
void packMember(const std::vector<T>& registers, UINT perRegister, UINT first, UINT registersPerElement,
                GLint count, UINT components, UINT columns, std::vector<T>& packed)
{
    // The caller's vector is reused from one member to the next, so it is emptied first, which
    // keeps its storage.
    packed.clear();
    for (GLint e = 0; e < count; ++e)
        for (UINT col = 0; col < columns; ++col)
        {
            // The first value sits at (first + element * registers per element + column) * values
            // per register. For first register 10, four registers per element, element 2 and
            // column 1, that is (10 + 8 + 1) * 4 = 76. The size_t cast keeps the sum from being
            // done in 32 bits.
            const std::size_t base =
                (static_cast<std::size_t>(first) + e * registersPerElement + col) * perRegister;
            // A matrix may occupy fewer registers than its type has columns. The missing ones
            // become zero; reading on would pick up the first register of the next element or of
            // another constant.
            for (UINT k = 0; k < components; ++k)
                packed.push_back(
                    base + k < registers.size() && col < registersPerElement ? registers[base + k] : T{});
        }
}
} // namespace

// Sends each member from the register file that its register set names. The glUniform calls act on
// the program in use, so the caller must have made the members' program current.
void GLDevice::uploadMembers(const std::vector<Program::Member>& members, const Constants& constants)
{
    std::vector<float> floats;
    std::vector<GLint> ints;
    for (const Program::Member& m : members)
    {
        UINT components = 4, columns = 1;
        if (!uniformShape(m.type, components, columns))
            continue;
        const GLint n = m.count;
        if (m.registerSet == D3DXRS_FLOAT4)
        {
            packMember(constants.floats, 4, m.firstRegister, m.registersPerElement, n, components, columns,
                       floats);
            switch (m.type)
            {
            case GL_FLOAT:
                glUniform1fv(m.location, n, floats.data());
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(m.location, n, floats.data());
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(m.location, n, floats.data());
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(m.location, n, floats.data());
                break;
            case GL_FLOAT_MAT2:
                glUniformMatrix2fv(m.location, n, m.transpose, floats.data());
                break;
            case GL_FLOAT_MAT3:
                glUniformMatrix3fv(m.location, n, m.transpose, floats.data());
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(m.location, n, m.transpose, floats.data());
                break;
            default:
                break;
            }
            continue;
        }
        // Past this point only scalars and vectors are handled, since there are no integer or bool
        // matrix uniforms.
        if (columns != 1)
            continue;
        // Integer registers are four ints each; bool registers one bool,
        // which SPIR-V keeps as an unsigned integer.
        if (m.registerSet == D3DXRS_INT4)
            packMember(constants.ints, 4, m.firstRegister, m.registersPerElement, n, components, 1, ints);
        else
        {
            // A bool register holds one value: a bool vector's components
            // are consecutive registers.
            packMember(constants.bools, 1, m.firstRegister, components, n, components, 1, ints);
            // A Direct3D BOOL may be any nonzero integer. It is brought down to 1, so a shader
            // that compares the value with 1 sees true.
            for (GLint& v : ints)
                v = v != 0 ? 1 : 0;
        }
        switch (m.type)
        {
        case GL_UNSIGNED_INT:
        case GL_UNSIGNED_INT_VEC2:
        case GL_UNSIGNED_INT_VEC3:
        case GL_UNSIGNED_INT_VEC4:
        {
            const std::vector<GLuint> unsignedInts(ints.begin(), ints.end());
            const GLuint* v = unsignedInts.data();
            components == 1   ? glUniform1uiv(m.location, n, v)
            : components == 2 ? glUniform2uiv(m.location, n, v)
            : components == 3 ? glUniform3uiv(m.location, n, v)
                              : glUniform4uiv(m.location, n, v);
            break;
        }
        default:
        {
            // Signed integers and GLSL bools both load through the int calls.
            const GLint* v = ints.data();
            components == 1   ? glUniform1iv(m.location, n, v)
            : components == 2 ? glUniform2iv(m.location, n, v)
            : components == 3 ? glUniform3iv(m.location, n, v)
                              : glUniform4iv(m.location, n, v);
            break;
        }
        }
    }
}

// Finds or links the program for the stages set now, makes it current, and uploads what changed
// since that program last drew. Uniform values belong to a program, so what was sent is remembered
// per program. Null means the stages did not link; nothing is stored then, so the next draw tries
// again.
GLDevice::Program* GLDevice::useProgram()
{
    // A stage without a shader set falls back to the generated one, so a fixed-function stage may
    // be paired with a real shader on either side.
    const GLShaderStage& vs = mVertexShader ? mVertexShader->stage : mFixedVertex;
    const GLShaderStage& ps = mPixelShader ? mPixelShader->stage : mFixedPixel;
    // A test that always passes counts as no test, so such draws share the program built without
    // the alpha test.
    const bool alphaTest =
        mRenderStates[D3DRS_ALPHATESTENABLE] && mRenderStates[D3DRS_ALPHAFUNC] != kCmpAlways;
    const auto key = std::make_tuple(vs.serial(), ps.serial(), alphaTest);
    auto found = mPrograms.find(key);
    if (found == mPrograms.end())
    {
        Program p;
        p.name = glCreateProgram();
        glAttachShader(p.name, vs.shader());
        glAttachShader(p.name, ps.shader(alphaTest));
        // Attribute locations take effect only at linking, so they have to be bound between
        // creating the program and the link call.
        bindAttributes(p, vs);
        glLinkProgram(p.name);
        GLint ok = 0;
        glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            char log[2048] = {};
            glGetProgramInfoLog(p.name, sizeof(log), nullptr, log);
            SDL_LogError(SDL_LOG_CATEGORY_RENDER, "Direct3D 9 on OpenGL: shaders do not link: %s", log);
            glDeleteProgram(p.name);
            return nullptr;
        }
        p.vertexFile = glGetUniformLocation(p.name, D3DXShaderBlob::kVertexRegisterFile);
        p.pixelFile = glGetUniformLocation(p.name, D3DXShaderBlob::kPixelRegisterFile);
        // The generated stages are recognised by address and get no registers, since their values
        // arrive through the named uniforms looked up below.
        p.vertexRegisters = &vs == &mFixedVertex ? 0 : vs.blob().floatRegisters;
        p.pixelRegisters = &ps == &mFixedPixel ? 0 : ps.blob().floatRegisters;
        // A shader stage with no float register count may still have constants, held as separate
        // uniforms. Those are matched by name, so a stage is fed either as one array or member by
        // member, and both ways can share one "seen" version.
        if (&vs != &mFixedVertex && vs.blob().floatRegisters == 0)
            findMembers(p.name, D3DXShaderBlob::kVertexRegisterFile, vs.blob(), p.vertexMembers);
        if (&ps != &mFixedPixel && ps.blob().floatRegisters == 0)
            findMembers(p.name, D3DXShaderBlob::kPixelRegisterFile, ps.blob(), p.pixelMembers);
        // A uniform the linked stages do not use gets location -1. Some of these locations are
        // tested below to skip a whole group, and OpenGL ignores a set call for location -1, so
        // the rest need no test.
        p.halfPixel = glGetUniformLocation(p.name, "qHalfPixel");
        p.alphaFunc = glGetUniformLocation(p.name, "qAlphaFunc");
        p.alphaRef = glGetUniformLocation(p.name, "qAlphaRef");
        p.worldViewProj = glGetUniformLocation(p.name, "qWorldViewProj");
        p.stageColor = glGetUniformLocation(p.name, "qStageColor");
        p.stageAlpha = glGetUniformLocation(p.name, "qStageAlpha");
        p.textureFactor = glGetUniformLocation(p.name, "qTextureFactor");
        p.hasTexture = glGetUniformLocation(p.name, "qHasTexture");
        p.lighting = glGetUniformLocation(p.name, "qLighting");
        p.world = glGetUniformLocation(p.name, "qWorld");
        p.ambientLight = glGetUniformLocation(p.name, "qAmbientLight");
        p.materialDiffuse = glGetUniformLocation(p.name, "qMaterialDiffuse");
        p.materialAmbient = glGetUniformLocation(p.name, "qMaterialAmbient");
        p.lightDirection = glGetUniformLocation(p.name, "qLightDirection");
        p.lightColor = glGetUniformLocation(p.name, "qLightColor");
        p.lightOn = glGetUniformLocation(p.name, "qLightOn");
        // The sampler uniforms below are set on the program in use, so it is made current now and
        // recorded, which also spares the switch further down.
        glUseProgram(p.name);
        mCurrentProgram = p.name;
        // Samplers use the texture unit of their register.
        for (UINT unit = 0; unit < kSamplers; ++unit)
        {
            const std::string name = D3DXShaderBlob::kPixelSamplerPrefix + std::to_string(unit);
            const GLint location = glGetUniformLocation(p.name, name.c_str());
            if (location >= 0)
                glUniform1i(location, static_cast<GLint>(unit));
        }
        // The program is copied into the map only once it is complete. Map entries keep their
        // address when others are added, so the pointer returned to draw() stays good while more
        // programs are linked.
        found = mPrograms.emplace(key, p).first;
    }
    Program& p = found->second;
    if (mCurrentProgram != p.name)
    {
        glUseProgram(p.name);
        mCurrentProgram = p.name;
    }
    // A program starts having seen version 0 while the register files start at version 1, so its
    // first use always uploads. After that, any number of constant changes between two draws costs
    // one upload.
    if (p.vertexFile >= 0 && p.vertexRegisters && p.vertexConstantsSeen != mVertexConstants.version)
    {
        glUniform4fv(p.vertexFile, static_cast<GLsizei>(p.vertexRegisters), mVertexConstants.floats.data());
        p.vertexConstantsSeen = mVertexConstants.version;
    }
    if (p.pixelFile >= 0 && p.pixelRegisters && p.pixelConstantsSeen != mPixelConstants.version)
    {
        glUniform4fv(p.pixelFile, static_cast<GLsizei>(p.pixelRegisters), mPixelConstants.floats.data());
        p.pixelConstantsSeen = mPixelConstants.version;
    }
    if (!p.vertexMembers.empty() && p.vertexConstantsSeen != mVertexConstants.version)
    {
        uploadMembers(p.vertexMembers, mVertexConstants);
        p.vertexConstantsSeen = mVertexConstants.version;
    }
    if (!p.pixelMembers.empty() && p.pixelConstantsSeen != mPixelConstants.version)
    {
        uploadMembers(p.pixelMembers, mPixelConstants);
        p.pixelConstantsSeen = mPixelConstants.version;
    }
    // Direct3D 9 puts pixel centres on whole coordinates, OpenGL half a pixel
    // further on: the shift moves every vertex by half a pixel. It stops 1/64
    // of that short, so a quad whose edge would sit exactly on a row or column
    // of centres covers it under OpenGL's tie rule as under Direct3D's.
    Program::Uniforms& u = p.uniforms;
    // On first use the remembered values are just zeros, not what the program holds, so each group
    // is sent once even when its value happens to be zero.
    const bool all = !p.uniformsSet;
    p.uniformsSet = true;
    if (p.halfPixel >= 0)
    {
        // Clip space is 2 wide, so 1 / width is half a pixel. At a width of 800 the shift is 63 /
        // 64 / 800, about 0.00123, or 63 / 128 of a pixel. It is negative in y because clip space
        // counts upwards while Direct3D's rows count down.
        constexpr float kShift = 63.0f / 64.0f;
        const float half[2] = {kShift / static_cast<float>(mViewport.Width),
                               -kShift / static_cast<float>(mViewport.Height)};
        if (all || std::memcmp(half, u.halfPixel, sizeof(half)) != 0)
        {
            glUniform2f(p.halfPixel, half[0], half[1]);
            std::memcpy(u.halfPixel, half, sizeof(half));
        }
    }
    if (p.alphaFunc >= 0)
    {
        const GLint func = mRenderStates[D3DRS_ALPHATESTENABLE]
                               ? static_cast<GLint>(mRenderStates[D3DRS_ALPHAFUNC])
                               : static_cast<GLint>(kCmpAlways);
        // Only the low byte of the reference counts, scaled to the 0 to 1 range of the shader's
        // alpha: 128 becomes about 0.502.
        const float ref = static_cast<float>(mRenderStates[D3DRS_ALPHAREF] & 255) / 255.0f;
        if (all || func != u.alphaFunc)
            glUniform1i(p.alphaFunc, func);
        if (all || ref != u.alphaRef)
            glUniform1f(p.alphaRef, ref);
        u.alphaFunc = func;
        u.alphaRef = ref;
    }
    if (p.worldViewProj >= 0)
    {
        // Direct3D's row vectors times row-major matrices read as OpenGL's
        // column-major matrix times a column vector.
        const D3DMATRIX wvp = multiply(multiply(mWorld, mView), mProjection);
        if (all || std::memcmp(&wvp, &u.worldViewProj, sizeof(wvp)) != 0)
        {
            glUniformMatrix4fv(p.worldViewProj, 1, GL_FALSE, &wvp.m[0][0]);
            u.worldViewProj = wvp;
        }
        const auto& s = mStageStates[0];
        // The operation and argument codes go to the shader as Direct3D numbers them, so the
        // generated shader text must test for those same numbers.
        const GLint color[3] = {static_cast<GLint>(s[D3DTSS_COLOROP]),
                                static_cast<GLint>(s[D3DTSS_COLORARG1]),
                                static_cast<GLint>(s[D3DTSS_COLORARG2])};
        const GLint alpha[3] = {static_cast<GLint>(s[D3DTSS_ALPHAOP]),
                                static_cast<GLint>(s[D3DTSS_ALPHAARG1]),
                                static_cast<GLint>(s[D3DTSS_ALPHAARG2])};
        if (all || std::memcmp(color, u.stageColor, sizeof(color)) != 0)
        {
            glUniform3i(p.stageColor, color[0], color[1], color[2]);
            std::memcpy(u.stageColor, color, sizeof(color));
        }
        if (all || std::memcmp(alpha, u.stageAlpha, sizeof(alpha)) != 0)
        {
            glUniform3i(p.stageAlpha, alpha[0], alpha[1], alpha[2]);
            std::memcpy(u.stageAlpha, alpha, sizeof(alpha));
        }
        const DWORD f = mRenderStates[D3DRS_TEXTUREFACTOR];
        if (all || f != u.textureFactor)
        {
            glUniform4f(p.textureFactor, ((f >> 16) & 255) / 255.0f, ((f >> 8) & 255) / 255.0f,
                        (f & 255) / 255.0f, ((f >> 24) & 255) / 255.0f);
            u.textureFactor = f;
        }
        const GLint hasTexture = mTextures[0] ? 1 : 0;
        if (all || hasTexture != u.hasTexture)
        {
            glUniform1i(p.hasTexture, hasTexture);
            u.hasTexture = hasTexture;
        }
    }
    if (p.lighting >= 0)
    {
        // Vertices without normals keep their colour, as this back end drew
        // them before it lit anything.
        bool hasNormal = false;
        if (mDeclaration)
            for (const D3DVERTEXELEMENT9& e : mDeclaration->elements())
                hasNormal |= e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0;
        // Lighting needs both the render state and a normal of index 0 in the current declaration,
        // so the same program can draw lit and unlit vertices in turn. When it is off, the
        // remaining lighting uniforms keep their old values.
        const bool lighting = mRenderStates[D3DRS_LIGHTING] != 0 && hasNormal;
        glUniform1i(p.lighting, lighting ? 1 : 0);
        if (lighting)
        {
            glUniformMatrix4fv(p.world, 1, GL_FALSE, &mWorld.m[0][0]);
            const DWORD a = mRenderStates[D3DRS_AMBIENT];
            glUniform4f(p.ambientLight, ((a >> 16) & 255) / 255.0f, ((a >> 8) & 255) / 255.0f,
                        (a & 255) / 255.0f, ((a >> 24) & 255) / 255.0f);
            const D3DCOLORVALUE& d = mMaterial.Diffuse;
            const D3DCOLORVALUE& m = mMaterial.Ambient;
            glUniform4f(p.materialDiffuse, d.r, d.g, d.b, d.a);
            glUniform4f(p.materialAmbient, m.r, m.g, m.b, m.a);
            GLfloat directions[6] = {};
            GLfloat colors[8] = {};
            GLint on[2] = {};
            for (int i = 0; i < 2; ++i)
            {
                const D3DLIGHT9& light = mLights[static_cast<std::size_t>(i)];
                // A light counts only if it is enabled and directional. A point or spot light in
                // slot 0 or 1 is sent as switched off, and its direction and colour then go along
                // unused.
                on[i] = mLightOn[static_cast<std::size_t>(i)] && light.Type == D3DLIGHT_DIRECTIONAL ? 1 : 0;
                // Both lights are packed back to back to match the uniform arrays: light 1 has its
                // direction at places 3 to 5 and its colour at places 4 to 7.
                directions[i * 3 + 0] = light.Direction.x;
                directions[i * 3 + 1] = light.Direction.y;
                directions[i * 3 + 2] = light.Direction.z;
                colors[i * 4 + 0] = light.Diffuse.r;
                colors[i * 4 + 1] = light.Diffuse.g;
                colors[i * 4 + 2] = light.Diffuse.b;
                colors[i * 4 + 3] = light.Diffuse.a;
            }
            glUniform3fv(p.lightDirection, 2, directions);
            glUniform4fv(p.lightColor, 2, colors);
            glUniform1iv(p.lightOn, 2, on);
        }
    }
    return &p;
}

// A plain search is enough, as bindAttributes() never stores more than kVertexAttributes entries.
// Setting the same shader beside another pixel stage uses another program with a list of its own.
GLint GLDevice::Program::locationOf(std::uint8_t usage, std::uint8_t index) const
{
    for (const Attribute& a : attributes)
        if (a.usage == usage && a.index == index)
            return static_cast<GLint>(a.location);
    return -1;
}

// Parses the vertex stage's input names, sorts them by usage and index, and numbers them from 0. A
// stage reading a position, a normal and one texture coordinate gets 0, 1 and 2 in that order,
// whatever order it declares them in.
void GLDevice::bindAttributes(Program& p, const GLShaderStage& vs)
{
    // Locations go in usage order, so the position takes location 0.
    std::vector<std::pair<Program::Attribute, const std::string*>> declared;
    std::vector<const std::string*> unplaced;
    for (const std::string& name : vs.inputs())
    {
        Program::Attribute a;
        if (usageOfAttribute(name, a.usage, a.index))
            declared.emplace_back(a, &name);
        else
            unplaced.push_back(&name);
    }
    std::sort(declared.begin(), declared.end(),
              [](const auto& l, const auto& r)
              { return std::tie(l.first.usage, l.first.index) < std::tie(r.first.usage, r.first.index); });
    for (auto& [a, name] : declared)
    {
        // Once all locations are taken, the inputs last in usage order go without. They are
        // missing from p.attributes, so setUpVertexInput() skips the declaration elements meant
        // for them.
        if (p.attributes.size() == kVertexAttributes)
        {
            unplaced.push_back(name);
            continue;
        }
        a.location = static_cast<GLuint>(p.attributes.size());
        glBindAttribLocation(p.name, a.location, name->c_str());
        p.attributes.push_back(a);
    }
    // The insertion succeeds only the first time a vertex stage turns up here, so the warning
    // appears once per stage even though it is linked again for each pixel stage it is paired
    // with.
    if (unplaced.empty() || !mUnplacedInputsReported.insert(vs.serial()).second)
        return;
    std::string names;
    for (const std::string* name : unplaced)
        names += (names.empty() ? "" : ", ") + name->substr(std::strlen(D3DXShaderBlob::kAttributePrefix));
    Con::warnLine("GLDevice::useProgram - vertex inputs left without an attribute location (all %u taken, "
                  "or not a vertex usage): %s",
                  kVertexAttributes, names.c_str());
}

// Points the vertex array at the streams the declaration names, for the inputs this program reads.
// It returns false, and draw() then fails, without a declaration, when a stream that is read has
// no buffer, or for an element type it does not know.
bool GLDevice::setUpVertexInput(const Program& p)
{
    if (!mDeclaration)
        return false;
    // The device's one vertex array stays bound. A deleted buffer leaves
    // the array, and its name may come back for another buffer: then every
    // source is set again.
    const bool sourcesKnown = mAttributeBufferDeletions == GLBufferStorage::deletions();
    std::uint32_t enabled = 0;
    for (const D3DVERTEXELEMENT9& e : mDeclaration->elements())
    {
        // An element the vertex stage does not read is skipped, as Direct3D does.
        const GLint location = p.locationOf(inputUsage(e.Usage), e.UsageIndex);
        if (location < 0)
            continue;
        const Stream& stream = mStreams[e.Stream];
        if (!stream.buffer)
            return false;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        GLboolean normalized = GL_FALSE;
        switch (e.Type)
        {
        case kFloat1:
        case kFloat2:
        case kFloat3:
        case kFloat4:
            // The four float types are numbered one after another from 0, so the type plus one is
            // the number of components.
            size = e.Type + 1;
            break;
        case kColor:
            // A packed colour lies in memory as blue, green, red, alpha. GL_BGRA in place of a
            // size puts the channels right, and OpenGL accepts it here only with normalized
            // unsigned bytes.
            size = GL_BGRA;
            type = GL_UNSIGNED_BYTE;
            normalized = GL_TRUE;
            break;
        case kUByte4:
        case kUByte4N:
            type = GL_UNSIGNED_BYTE;
            // Plain bytes reach the shader as 0.0 to 255.0, which suits bone indices, and the N
            // type as 0.0 to 1.0. The short types below make the same distinction.
            normalized = e.Type == kUByte4N;
            break;
        case kShort2:
        case kShort4:
        case kShort2N:
        case kShort4N:
            size = e.Type == kShort2 || e.Type == kShort2N ? 2 : 4;
            type = GL_SHORT;
            normalized = e.Type == kShort2N || e.Type == kShort4N;
            break;
        case kHalf2:
        case kHalf4:
            size = e.Type == kHalf2 ? 2 : 4;
            type = GL_HALF_FLOAT;
            break;
        default:
            return false;
        }
        // Instance data advances once per so many instances, and only when
        // the geometry on stream 0 is drawn instanced.
        const bool instancing = (mStreams[0].frequency & D3DSTREAMSOURCE_INDEXEDDATA) != 0;
        // The flag bit is stripped to leave the count: a stream set to
        // D3DSTREAMSOURCE_INSTANCEDATA | 1 gets divisor 1, a new element for each instance.
        // Divisor 0 advances per vertex.
        const GLuint divisor = instancing && (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA)
                                   ? stream.frequency & ~D3DSTREAMSOURCE_INSTANCEDATA
                                   : 0;
        // The offset adds the stream's start to the element's place within a vertex: a stream
        // offset of 256 and an element at 12 give 268.
        const AttributeSource source{stream.buffer->storage().name(),
                                     size,
                                     type,
                                     normalized,
                                     static_cast<GLsizei>(stream.stride),
                                     static_cast<std::uintptr_t>(stream.offset) + e.Offset,
                                     divisor};
        AttributeSource& current = mAttributeSources[static_cast<std::size_t>(location)];
        const auto at = static_cast<GLuint>(location);
        if (current.divisor != source.divisor || !sourcesKnown)
            glVertexAttribDivisor(at, divisor);
        if (!(current == source) || !sourcesKnown)
        {
            // glVertexAttribPointer takes its buffer from the array binding at the moment of the
            // call, so the right buffer must be bound just before. The binding has no effect on
            // the attribute afterwards.
            glBindBuffer(GL_ARRAY_BUFFER, source.buffer);
            glVertexAttribPointer(at, size, type, normalized, source.stride,
                                  reinterpret_cast<const void*>(source.offset));
        }
        current = source;
        if (!(mEnabledAttributes & (1u << location)))
        {
            glEnableVertexAttribArray(at);
            mEnabledAttributes |= 1u << location;
        }
        enabled |= 1u << location;
    }
    // Arrays left on from an earlier draw are switched off, as their buffers may be too short for
    // this one or gone. With locations 0, 1 and 3 enabled and only 0 and 1 needed, location 3 is
    // disabled.
    for (GLuint location = 0; location < kVertexAttributes; ++location)
        if ((mEnabledAttributes & ~enabled) & (1u << location))
            glDisableVertexAttribArray(location);
    mEnabledAttributes = enabled;
    // Recorded only once all the sources have been set. If the method leaves early, the old count
    // stays, and the next draw sets every source again.
    mAttributeBufferDeletions = GLBufferStorage::deletions();
    // Vertices without a colour are white in Direct3D.
    const GLint color = p.locationOf(D3DDECLUSAGE_COLOR, 0);
    // A location whose array is disabled supplies this constant to all vertices. The value is kept
    // by the context, not by the vertex array.
    if (color >= 0 && !(enabled & (1u << color)))
        glVertexAttrib4f(static_cast<GLuint>(color), 1.0f, 1.0f, 1.0f, 1.0f);
    return true;
}

// Shared by indexed and plain draws. It turns primitives into a vertex count, applies pending
// state, picks the program, sets up inputs and textures, and then draws. Lists multiply the count,
// while strips and fans add to it: four triangles take 12 vertices as a list but 6 as a strip.
HRESULT GLDevice::draw(D3DPRIMITIVETYPE type, UINT primitiveCount, bool indexed, INT baseVertex,
                       UINT startVertex, UINT startIndex)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    GLenum mode = GL_TRIANGLES;
    GLsizei count = 0;
    const auto n = static_cast<GLsizei>(primitiveCount);
    switch (type)
    {
    case kPointList:
        mode = GL_POINTS;
        count = n;
        break;
    case kLineList:
        mode = GL_LINES;
        count = n * 2;
        break;
    case kLineStrip:
        mode = GL_LINE_STRIP;
        count = n + 1;
        break;
    case kTriangleList:
        count = n * 3;
        break;
    case kTriangleStrip:
        mode = GL_TRIANGLE_STRIP;
        count = n + 2;
        break;
    case kTriangleFan:
        mode = GL_TRIANGLE_FAN;
        count = n + 2;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    // Stops before any state is touched. Without this, a strip of no triangles would still ask for
    // two vertices. An unknown primitive type has already failed above, even with a count of zero.
    if (primitiveCount == 0)
        return S_OK;
    // A depth surface alone does not force the texture: either the depth or the stencil test must
    // be on. A shader that reads its pixel's row does force it, because the rows are counted the
    // other way in the window.
    bindFramebuffer((mDepth && (mRenderStates[D3DRS_ZENABLE] || mRenderStates[D3DRS_STENCILENABLE])) ||
                    (mPixelShader && mPixelShader->stage.readsRowOrder()));
    applyRenderStates();
    applyTargetRects();
    applySamplers();
    // Comes after the framebuffer and rectangles, and before the vertex input, which needs the
    // locations this program was linked with.
    const Program* program = useProgram();
    if (!program || !setUpVertexInput(*program))
        return D3DERR_INVALIDCALL;
    for (UINT unit = 0; unit < kSamplers; ++unit)
    {
        // Unit 0 is cleared when no texture is set, in step with the qHasTexture value the
        // generated shader gets. Other empty units are passed over.
        GLImageStorage* images = imagesOf(mTextures[unit]);
        if (!images && unit > 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        if (images)
            glBindTexture(images->target(), images->name());
        else
            glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (indexed)
    {
        if (!mIndices)
            return D3DERR_INVALIDCALL;
        const GLsizeiptr size = mIndices->wide() ? 4 : 2;
        // The whole index range must lie within the buffer: starting at 300 with 100 triangles of
        // 16-bit indices needs (300 + 300) * 2 = 1200 bytes. The cast comes before the sum so that
        // a large start cannot wrap round.
        if ((static_cast<GLsizeiptr>(startIndex) + count) * size > mIndices->storage().length())
            return D3DERR_INVALIDCALL;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices->storage().name());
        const UINT geometry = mStreams[0].frequency;
        // With the indexed-data flag, stream 0's frequency is the number of instances; otherwise
        // one instance is drawn, so the same call covers both cases. OpenGL adds baseVertex to
        // each index after fetching it.
        const auto instances = static_cast<GLsizei>(
            geometry & D3DSTREAMSOURCE_INDEXEDDATA ? geometry & ~D3DSTREAMSOURCE_INDEXEDDATA : 1);
        glDrawElementsInstancedBaseVertex(
            mode, count, mIndices->wide() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex * size)), instances,
            baseVertex);
    }
    else
        glDrawArrays(mode, static_cast<GLint>(startVertex), count);
    return S_OK;
}

HRESULT GLDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    return draw(type, primitiveCount, false, 0, startVertex, 0);
}

// The two unnamed parameters give the range of vertices the indices use. OpenGL's call does not
// need it, so they are ignored.
HRESULT GLDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT, UINT, UINT startIndex,
                                       UINT primitiveCount)
{
    return draw(type, primitiveCount, true, baseVertex, 0, startIndex);
}

// Colour goes to whatever is bound. Depth and stencil go along with it when the texture is bound,
// but are split off when drawing into the window, then either put aside as a pending clear or done
// on a framebuffer of their own.
HRESULT GLDevice::Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    // A clear never asks for the texture by itself, even when it clears depth, so a frame that
    // clears depth without using it can stay in the window.
    bindFramebuffer(false);
    applyRenderStates();
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
    {
        bits |= GL_COLOR_BUFFER_BIT;
        // OpenGL's clears obey the write masks, while Direct3D's ignore them. Each mask is
        // therefore opened for the buffer being cleared, and the states are marked dirty at the
        // end to bring the masks back.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                     ((color >> 24) & 255) / 255.0f);
    }
    if ((flags & D3DCLEAR_ZBUFFER) && mDepth)
    {
        bits |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(z);
    }
    if ((flags & D3DCLEAR_STENCIL) && mDepth)
    {
        bits |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFFFFFFFFu);
        glClearStencil(static_cast<GLint>(stencil));
    }
    // A clear covers the viewport, or the given rectangles within it. The
    // window has no depth of its own: the depth surface is cleared apart,
    // when a draw needs it (a framebuffer bound for the clear alone would
    // cost the rasteriser a pass over the window).
    const GLbitfield depthBits = mBoundWindow ? bits & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT) : 0;
    const auto* list = static_cast<const RECT*>(rects);
    clearRects(rectCount, list, bits & ~depthBits, mBoundWindow);
    if (depthBits)
    {
        const auto* depth = static_cast<const GLSurface*>(mDepth);
        // Only a clear of the entire depth surface can wait, since a pending clear stores values
        // but no rectangle. A viewport larger than the surface counts as whole too.
        const bool whole = !(list && rectCount) && mViewport.X == 0 && mViewport.Y == 0 &&
                           mViewport.Width >= depth->width() && mViewport.Height >= depth->height();
        // An earlier clear is carried out first if this one covers only part, so that the smaller
        // clear lands on top of it, or if it belongs to another surface, as there is room for just
        // one.
        if (mPendingDepthClear.surface && (!whole || mPendingDepthClear.surface != mDepth))
            applyPendingDepthClear();
        if (whole)
        {
            replaceSurfaceRef(mPendingDepthClear.surface, mDepth);
            // Clears of the same surface merge: depth to 1.0 and then stencil to 0 become one
            // clear with both bits. For the same bit, the later value wins, as it would if both
            // had been done.
            mPendingDepthClear.bits |= depthBits;
            if (depthBits & GL_DEPTH_BUFFER_BIT)
                mPendingDepthClear.z = z;
            if (depthBits & GL_STENCIL_BUFFER_BIT)
                mPendingDepthClear.stencil = static_cast<GLint>(stencil);
        }
        else
        {
            // The clear done first set values of its own.
            bindDepthOnly(*depth);
            glDepthMask(GL_TRUE);
            glClearDepth(z);
            glStencilMask(0xFFFFFFFFu);
            glClearStencil(static_cast<GLint>(stencil));
            // The depth surface keeps Direct3D's row order even while colour goes to the window,
            // so its rectangles are not turned over.
            clearRects(rectCount, list, depthBits, false);
            releaseDepthOnly();
        }
    }
    // The masks and the scissor now hold the clear's settings, not the caller's; without this the
    // next draw would use them.
    forgetAppliedStates();
    return S_OK;
}

// Makes a new framebuffer for each use and leaves it bound, so each call must be paired with
// releaseDepthOnly() before another begins, or the name in mDepthOnlyFramebuffer is lost.
void GLDevice::bindDepthOnly(const GLSurface& depth)
{
    glGenFramebuffers(1, &mDepthOnlyFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, mDepthOnlyFramebuffer);
    const bool withStencil = depth.images()->format().format == GL_DEPTH_STENCIL;
    glFramebufferTexture2D(GL_FRAMEBUFFER, withStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                           depth.images()->faceTarget(0), depth.images()->name(), 0);
    // There is no colour attachment, so the draw buffer is switched off; OpenGL 3.3 treats a
    // framebuffer whose draw buffer names a missing attachment as incomplete.
    glDrawBuffer(GL_NONE);
}

// Deleting the bound framebuffer makes OpenGL fall back to framebuffer 0, the window. The dirty
// mark makes bindFramebuffer() bind the right one before the next draw.
void GLDevice::releaseDepthOnly()
{
    glDeleteFramebuffers(1, &mDepthOnlyFramebuffer);
    mDepthOnlyFramebuffer = 0;
    mFramebufferDirty = true;
    forgetAppliedStates();
}

// Returns at once when nothing is waiting. Otherwise it changes the framebuffer binding, the masks
// and the scissor test, and relies on releaseDepthOnly() to mark them all for sending again.
void GLDevice::applyPendingDepthClear()
{
    IDirect3DSurface9* surface = mPendingDepthClear.surface;
    if (!surface)
        return;
    [[maybe_unused]] const GLDriverAllocations driver;
    bindDepthOnly(*static_cast<const GLSurface*>(surface));
    // The clear was put aside as one of the whole surface, so a scissor left from earlier drawing
    // must not cut it down.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(mPendingDepthClear.z);
    glStencilMask(0xFFFFFFFFu);
    glClearStencil(mPendingDepthClear.stencil);
    glClear(mPendingDepthClear.bits);
    releaseDepthOnly();
    // Gives up the reference that kept the surface alive until now. The bits must be reset as
    // well, because Clear() adds to them, and old ones would otherwise creep into the next pending
    // clear.
    replaceSurfaceRef(mPendingDepthClear.surface, nullptr);
    mPendingDepthClear = PendingDepthClear{};
}

// glClear ignores the viewport but obeys the scissor, so each area is set as a scissor rectangle.
// The test stays enabled afterwards, so the caller has to mark the applied states as forgotten.
void GLDevice::clearRects(DWORD rectCount, const RECT* list, GLbitfield bits, bool windowRows)
{
    if (!bits)
        return;
    glEnable(GL_SCISSOR_TEST);
    const DWORD passes = list && rectCount ? rectCount : 1;
    for (DWORD i = 0; i < passes; ++i)
    {
        LONG left = static_cast<LONG>(mViewport.X), top = static_cast<LONG>(mViewport.Y);
        LONG right = left + static_cast<LONG>(mViewport.Width),
             bottom = top + static_cast<LONG>(mViewport.Height);
        if (list && rectCount)
        {
            // Each rectangle is cut to the viewport: 600 to 700 in a viewport ending at 640 clears
            // 600 to 640.
            left = std::max(left, list[i].left);
            top = std::max(top, list[i].top);
            right = std::min(right, list[i].right);
            bottom = std::min(bottom, list[i].bottom);
        }
        // A rectangle outside the viewport, or an empty one, is skipped. It would give glScissor a
        // negative size, which fails and leaves the previous rectangle to be cleared again.
        if (right <= left || bottom <= top)
            continue;
        // In a window 480 high, rows 10 to 50 start at 480 - 50 = 430 and keep their height of 40.
        glScissor(left, windowRows ? windowRow(bottom) : top, right - left, bottom - top);
        glClear(bits);
    }
}
