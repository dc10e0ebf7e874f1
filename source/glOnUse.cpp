// The program's side of the OpenGL library: the program does not link it,
// so that a start that opens no window (a plain script) does not load it
// and the dispatch library it pulls in. It is loaded the first time the
// Direct3D 9 layer's OpenGL back end calls one of its functions, and each
// function below hands its call to the library's own. The tests and
// benchmarks link it through the engine library.
// A function the back end starts calling needs one here too: the program's
// link names it missing otherwise.
#include "libraryOnUse.h"
#include "shim/d3d9/gl/glApi.h"

namespace
{
// The forwarders below all name this one library, which offers the OpenGL functions without those
// of a window system.
constexpr const char* kOpenGL = "libOpenGL.so.0";
} // namespace

// C linkage and the exact signature of the GL header let the linker settle the back end's calls
// here. The arguments pass through unchanged, so the rules noted on the functions below are
// OpenGL's own and bind the caller.
extern "C" void APIENTRY glActiveTexture(GLenum texture)
{
    QUENOR_ON_USE_BIND(kOpenGL, glActiveTexture)(texture);
}

extern "C" void APIENTRY glAttachShader(GLuint program, GLuint shader)
{
    QUENOR_ON_USE_BIND(kOpenGL, glAttachShader)(program, shader);
}

// Only one query can be active on a target at a time; glEndQuery closes it.
extern "C" void APIENTRY glBeginQuery(GLenum target, GLuint id)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBeginQuery)(target, id);
}

// Takes effect at the next glLinkProgram, so a call after linking changes nothing until the
// program is linked again.
extern "C" void APIENTRY glBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBindAttribLocation)(program, index, name);
}

// The element array binding is stored in the bound vertex array, unlike the GL_ARRAY_BUFFER
// binding.
extern "C" void APIENTRY glBindBuffer(GLenum target, GLuint buffer)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBindBuffer)(target, buffer);
}

// GL_FRAMEBUFFER sets both the read and the draw binding; name 0 is the default framebuffer.
extern "C" void APIENTRY glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBindFramebuffer)(target, framebuffer);
}

// The unit is a plain index here, 2 and not GL_TEXTURE2 as in glActiveTexture. A bound sampler
// overrides the texture's own filter and wrap settings; 0 gives them back.
extern "C" void APIENTRY glBindSampler(GLuint unit, GLuint sampler)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBindSampler)(unit, sampler);
}

// Acts on the unit last chosen with glActiveTexture.
extern "C" void APIENTRY glBindTexture(GLenum target, GLuint texture)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBindTexture)(target, texture);
}

extern "C" void APIENTRY glBindVertexArray(GLuint array)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBindVertexArray)(array);
}

// Matters only while a blend factor refers to the constant colour or alpha.
extern "C" void APIENTRY glBlendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBlendColor)(red, green, blue, alpha);
}

extern "C" void APIENTRY glBlendEquationSeparate(GLenum modeRGB, GLenum modeAlpha)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBlendEquationSeparate)(modeRGB, modeAlpha);
}

extern "C" void APIENTRY glBlendFuncSeparate(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha,
                                             GLenum dfactorAlpha)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBlendFuncSeparate)(sfactorRGB, dfactorRGB, sfactorAlpha, dfactorAlpha);
}

// Copies from the read to the draw framebuffer. Swapping dstY0 and dstY1 turns the image upside
// down; depth and stencil copies accept GL_NEAREST only.
extern "C" void APIENTRY glBlitFramebuffer(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0,
                                           GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask,
                                           GLenum filter)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBlitFramebuffer)
    (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter);
}

// Gives the buffer new storage each time. Null data reserves the size and leaves the contents
// undefined.
extern "C" void APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBufferData)(target, size, data, usage);
}

// Writes into existing storage and cannot enlarge it: in a buffer of 256 bytes, offset 192 leaves
// room for 64.
extern "C" void APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    QUENOR_ON_USE_BIND(kOpenGL, glBufferSubData)(target, offset, size, data);
}

// The scissor box and the colour, depth and stencil write masks limit a clear too, so a mask left
// off keeps the old contents.
extern "C" void APIENTRY glClear(GLbitfield mask)
{
    QUENOR_ON_USE_BIND(kOpenGL, glClear)(mask);
}

extern "C" void APIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    QUENOR_ON_USE_BIND(kOpenGL, glClearColor)(red, green, blue, alpha);
}

// Only stores the value, which is clamped to 0 to 1; glClear applies it.
extern "C" void APIENTRY glClearDepth(GLdouble depth)
{
    QUENOR_ON_USE_BIND(kOpenGL, glClearDepth)(depth);
}

extern "C" void APIENTRY glClearStencil(GLint s)
{
    QUENOR_ON_USE_BIND(kOpenGL, glClearStencil)(s);
}

// The timeout is in nanoseconds, so 1000000 waits at most a millisecond. The result has to reach
// the caller, as running out of time is told by it and not by an error.
extern "C" GLenum APIENTRY glClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glClientWaitSync)(sync, flags, timeout);
}

// Chooses between a clip depth of -1 to 1, OpenGL's default, and the 0 to 1 that Direct3D uses.
extern "C" void APIENTRY glClipControl(GLenum origin, GLenum depth)
{
    QUENOR_ON_USE_BIND(kOpenGL, glClipControl)(origin, depth);
}

extern "C" void APIENTRY glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    QUENOR_ON_USE_BIND(kOpenGL, glColorMask)(red, green, blue, alpha);
}

// Returns nothing even when the source is wrong; the outcome is read with glGetShaderiv and the
// text with glGetShaderInfoLog.
extern "C" void APIENTRY glCompileShader(GLuint shader)
{
    QUENOR_ON_USE_BIND(kOpenGL, glCompileShader)(shader);
}

// imageSize must match the size and format exactly: 64 x 64 in DXT1 is 16 * 16 blocks of 8 bytes,
// 2048 in all.
extern "C" void APIENTRY glCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat,
                                                GLsizei width, GLsizei height, GLint border,
                                                GLsizei imageSize, const void* data)
{
    QUENOR_ON_USE_BIND(kOpenGL, glCompressedTexImage2D)
    (target, level, internalformat, width, height, border, imageSize, data);
}

// For formats with 4 x 4 blocks the offsets must be multiples of 4, and so must the sizes, except
// where the region reaches the edge of the level.
extern "C" void APIENTRY glCompressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                                   GLsizei width, GLsizei height, GLenum format,
                                                   GLsizei imageSize, const void* data)
{
    QUENOR_ON_USE_BIND(kOpenGL, glCompressedTexSubImage2D)
    (target, level, xoffset, yoffset, width, height, format, imageSize, data);
}

// Answers 0 on failure, which is never a valid program name.
extern "C" GLuint APIENTRY glCreateProgram(void)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glCreateProgram)();
}

extern "C" GLuint APIENTRY glCreateShader(GLenum type)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glCreateShader)(type);
}

extern "C" void APIENTRY glCullFace(GLenum mode)
{
    QUENOR_ON_USE_BIND(kOpenGL, glCullFace)(mode);
}

// Zeros and names not in use are skipped without an error.
extern "C" void APIENTRY glDeleteBuffers(GLsizei n, const GLuint* buffers)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteBuffers)(n, buffers);
}

extern "C" void APIENTRY glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteFramebuffers)(n, framebuffers);
}

// A program that is current is only marked, and goes once another one takes its place.
extern "C" void APIENTRY glDeleteProgram(GLuint program)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteProgram)(program);
}

extern "C" void APIENTRY glDeleteQueries(GLsizei n, const GLuint* ids)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteQueries)(n, ids);
}

extern "C" void APIENTRY glDeleteSamplers(GLsizei count, const GLuint* samplers)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteSamplers)(count, samplers);
}

// A shader still attached to a program lives on until it is detached or the program goes, so it
// may be deleted right after linking.
extern "C" void APIENTRY glDeleteShader(GLuint shader)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteShader)(shader);
}

// Ends the life of a fence from glFenceSync; a null sync is ignored.
extern "C" void APIENTRY glDeleteSync(GLsync sync)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteSync)(sync);
}

// A texture bound in the current context is unbound, so its units fall back to texture 0.
extern "C" void APIENTRY glDeleteTextures(GLsizei n, const GLuint* textures)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteTextures)(n, textures);
}

extern "C" void APIENTRY glDeleteVertexArrays(GLsizei n, const GLuint* arrays)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDeleteVertexArrays)(n, arrays);
}

extern "C" void APIENTRY glDepthFunc(GLenum func)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDepthFunc)(func);
}

// Also governs glClear: with the flag off, a depth clear has no effect.
extern "C" void APIENTRY glDepthMask(GLboolean flag)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDepthMask)(flag);
}

// n may be greater than f, which reverses the depth mapping.
extern "C" void APIENTRY glDepthRange(GLdouble n, GLdouble f)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDepthRange)(n, f);
}

extern "C" void APIENTRY glDisable(GLenum cap)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDisable)(cap);
}

extern "C" void APIENTRY glDisableVertexAttribArray(GLuint index)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDisableVertexAttribArray)(index);
}

extern "C" void APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDrawArrays)(mode, first, count);
}

// The choice is stored in the bound draw framebuffer, not in the context as a whole, and so is
// that of glDrawBuffers.
extern "C" void APIENTRY glDrawBuffer(GLenum buf)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDrawBuffer)(buf);
}

extern "C" void APIENTRY glDrawBuffers(GLsizei n, const GLenum* bufs)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDrawBuffers)(n, bufs);
}

// With an element buffer bound, indices is a byte offset: index 30 of a 16-bit list is at 60.
// basevertex is added to each index read, so index 5 with base 100 fetches vertex 105.
extern "C" void APIENTRY glDrawElementsInstancedBaseVertex(GLenum mode, GLsizei count, GLenum type,
                                                           const void* indices, GLsizei instancecount,
                                                           GLint basevertex)
{
    QUENOR_ON_USE_BIND(kOpenGL, glDrawElementsInstancedBaseVertex)
    (mode, count, type, indices, instancecount, basevertex);
}

extern "C" void APIENTRY glEnable(GLenum cap)
{
    QUENOR_ON_USE_BIND(kOpenGL, glEnable)(cap);
}

// The switch is stored in the bound vertex array. An attribute left off reads the constant from
// glVertexAttrib4f.
extern "C" void APIENTRY glEnableVertexAttribArray(GLuint index)
{
    QUENOR_ON_USE_BIND(kOpenGL, glEnableVertexAttribArray)(index);
}

extern "C" void APIENTRY glEndQuery(GLenum target)
{
    QUENOR_ON_USE_BIND(kOpenGL, glEndQuery)(target);
}

// The caller owns the returned fence: it is waited on with glClientWaitSync and released with
// glDeleteSync.
extern "C" GLsync APIENTRY glFenceSync(GLenum condition, GLbitfield flags)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glFenceSync)(condition, flags);
}

// Sends the commands on their way without waiting for them to finish.
extern "C" void APIENTRY glFlush(void)
{
    QUENOR_ON_USE_BIND(kOpenGL, glFlush)();
}

// Texture 0 detaches whatever was attached there.
extern "C" void APIENTRY glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                                GLuint texture, GLint level)
{
    QUENOR_ON_USE_BIND(kOpenGL, glFramebufferTexture2D)(target, attachment, textarget, texture, level);
}

// Decides which winding counts as front, and so which faces glCullFace removes.
extern "C" void APIENTRY glFrontFace(GLenum mode)
{
    QUENOR_ON_USE_BIND(kOpenGL, glFrontFace)(mode);
}

// Only reserves names; the buffer object itself comes into being at its first bind.
extern "C" void APIENTRY glGenBuffers(GLsizei n, GLuint* buffers)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGenBuffers)(n, buffers);
}

extern "C" void APIENTRY glGenFramebuffers(GLsizei n, GLuint* framebuffers)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGenFramebuffers)(n, framebuffers);
}

extern "C" void APIENTRY glGenQueries(GLsizei n, GLuint* ids)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGenQueries)(n, ids);
}

extern "C" void APIENTRY glGenSamplers(GLsizei count, GLuint* samplers)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGenSamplers)(count, samplers);
}

extern "C" void APIENTRY glGenTextures(GLsizei n, GLuint* textures)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGenTextures)(n, textures);
}

extern "C" void APIENTRY glGenVertexArrays(GLsizei n, GLuint* arrays)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGenVertexArrays)(n, arrays);
}

// Computes the smaller levels from the base level, so it has to follow the upload of that level.
extern "C" void APIENTRY glGenerateMipmap(GLenum target)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGenerateMipmap)(target);
}

// bufSize counts the closing zero, while the length returned does not. Arrays are named with a
// trailing "[0]".
extern "C" void APIENTRY glGetActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length,
                                            GLint* size, GLenum* type, GLchar* name)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetActiveUniform)(program, index, bufSize, length, size, type, name);
}

extern "C" void APIENTRY glGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname,
                                                               GLint* params)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetFramebufferAttachmentParameteriv)(target, attachment, pname, params);
}

// How many integers are written depends on pname: GL_VIEWPORT fills four, so data must have room
// for them.
extern "C" void APIENTRY glGetIntegerv(GLenum pname, GLint* data)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetIntegerv)(pname, data);
}

extern "C" void APIENTRY glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length,
                                             GLchar* infoLog)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetProgramInfoLog)(program, bufSize, length, infoLog);
}

// The place to read GL_LINK_STATUS, since glLinkProgram itself returns nothing.
extern "C" void APIENTRY glGetProgramiv(GLuint program, GLenum pname, GLint* params)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetProgramiv)(program, pname, params);
}

// Asking for GL_QUERY_RESULT waits for the GPU; GL_QUERY_RESULT_AVAILABLE answers without waiting.
extern "C" void APIENTRY glGetQueryObjectuiv(GLuint id, GLenum pname, GLuint* params)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetQueryObjectuiv)(id, pname, params);
}

extern "C" void APIENTRY glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetShaderInfoLog)(shader, bufSize, length, infoLog);
}

extern "C" void APIENTRY glGetShaderiv(GLuint shader, GLenum pname, GLint* params)
{
    QUENOR_ON_USE_BIND(kOpenGL, glGetShaderiv)(shader, pname, params);
}

// The string belongs to OpenGL and must not be freed; an error gives null.
extern "C" const GLubyte* APIENTRY glGetString(GLenum name)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glGetString)(name);
}

// Gives -1 for a name that is not an active uniform, also one the compiler dropped as unused. The
// glUniform calls ignore location -1 silently.
extern "C" GLint APIENTRY glGetUniformLocation(GLuint program, const GLchar* name)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glGetUniformLocation)(program, name);
}

extern "C" GLboolean APIENTRY glIsEnabled(GLenum cap)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glIsEnabled)(cap);
}

// A successful link sets the uniforms back to their initial values and may move their locations,
// so both have to be fetched and set again.
extern "C" void APIENTRY glLinkProgram(GLuint program)
{
    QUENOR_ON_USE_BIND(kOpenGL, glLinkProgram)(program);
}

// Null means that the mapping failed. The pointer is good until glUnmapBuffer.
extern "C" void* APIENTRY glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length,
                                           GLbitfield access)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glMapBufferRange)(target, offset, length, access);
}

// Row alignment is 4 by default: a row of five 3-byte pixels, 15 bytes, is taken to occupy 16.
extern "C" void APIENTRY glPixelStorei(GLenum pname, GLint param)
{
    QUENOR_ON_USE_BIND(kOpenGL, glPixelStorei)(pname, param);
}

extern "C" void APIENTRY glPolygonMode(GLenum face, GLenum mode)
{
    QUENOR_ON_USE_BIND(kOpenGL, glPolygonMode)(face, mode);
}

// Has an effect only while the matching polygon offset capability is enabled.
extern "C" void APIENTRY glPolygonOffset(GLfloat factor, GLfloat units)
{
    QUENOR_ON_USE_BIND(kOpenGL, glPolygonOffset)(factor, units);
}

// y counts from the bottom row. With a pixel pack buffer bound, pixels is a byte offset into it
// and not an address.
extern "C" void APIENTRY glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                      GLenum type, void* pixels)
{
    QUENOR_ON_USE_BIND(kOpenGL, glReadPixels)(x, y, width, height, format, type, pixels);
}

extern "C" void APIENTRY glSamplerParameterf(GLuint sampler, GLenum pname, GLfloat param)
{
    QUENOR_ON_USE_BIND(kOpenGL, glSamplerParameterf)(sampler, pname, param);
}

// The vector form is needed for the border colour, which takes four floats.
extern "C" void APIENTRY glSamplerParameterfv(GLuint sampler, GLenum pname, const GLfloat* param)
{
    QUENOR_ON_USE_BIND(kOpenGL, glSamplerParameterfv)(sampler, pname, param);
}

extern "C" void APIENTRY glSamplerParameteri(GLuint sampler, GLenum pname, GLint param)
{
    QUENOR_ON_USE_BIND(kOpenGL, glSamplerParameteri)(sampler, pname, param);
}

// The box is measured from the lower left: in a target 100 high, a box 20 high that starts 10
// below the top has y = 100 - 10 - 20 = 70.
extern "C" void APIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    QUENOR_ON_USE_BIND(kOpenGL, glScissor)(x, y, width, height);
}

// The text is copied, so the caller may free it afterwards. A null length means that each string
// ends with a zero.
extern "C" void APIENTRY glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string,
                                        const GLint* length)
{
    QUENOR_ON_USE_BIND(kOpenGL, glShaderSource)(shader, count, string, length);
}

// The mask applies to both the reference and the stored value before they are compared;
// glStencilMask limits the writes instead.
extern "C" void APIENTRY glStencilFunc(GLenum func, GLint ref, GLuint mask)
{
    QUENOR_ON_USE_BIND(kOpenGL, glStencilFunc)(func, ref, mask);
}

extern "C" void APIENTRY glStencilMask(GLuint mask)
{
    QUENOR_ON_USE_BIND(kOpenGL, glStencilMask)(mask);
}

// The three actions are for a failed stencil test, a failed depth test and both passed, in that
// order.
extern "C" void APIENTRY glStencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
    QUENOR_ON_USE_BIND(kOpenGL, glStencilOp)(fail, zfail, zpass);
}

// Null pixels reserve the level without filling it, provided no pixel unpack buffer is bound; with
// one bound, the pointer is an offset into it.
extern "C" void APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                      GLsizei height, GLint border, GLenum format, GLenum type,
                                      const void* pixels)
{
    QUENOR_ON_USE_BIND(kOpenGL, glTexImage2D)
    (target, level, internalformat, width, height, border, format, type, pixels);
}

// Takes no level and no pixels: a multisample texture has a single level and is filled by
// rendering.
extern "C" void APIENTRY glTexImage2DMultisample(GLenum target, GLsizei samples, GLenum internalformat,
                                                 GLsizei width, GLsizei height,
                                                 GLboolean fixedsamplelocations)
{
    QUENOR_ON_USE_BIND(kOpenGL, glTexImage2DMultisample)
    (target, samples, internalformat, width, height, fixedsamplelocations);
}

extern "C" void APIENTRY glTexImage3D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                                      GLsizei height, GLsizei depth, GLint border, GLenum format, GLenum type,
                                      const void* pixels)
{
    QUENOR_ON_USE_BIND(kOpenGL, glTexImage3D)
    (target, level, internalformat, width, height, depth, border, format, type, pixels);
}

// The default minification filter expects mipmaps, so a texture with one level needs another
// filter or a lower GL_TEXTURE_MAX_LEVEL to be complete.
extern "C" void APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    QUENOR_ON_USE_BIND(kOpenGL, glTexParameteri)(target, pname, param);
}

extern "C" void APIENTRY glTexParameteriv(GLenum target, GLenum pname, const GLint* params)
{
    QUENOR_ON_USE_BIND(kOpenGL, glTexParameteriv)(target, pname, params);
}

// The region must lie inside a level that already has storage.
extern "C" void APIENTRY glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                         GLsizei width, GLsizei height, GLenum format, GLenum type,
                                         const void* pixels)
{
    QUENOR_ON_USE_BIND(kOpenGL, glTexSubImage2D)
    (target, level, xoffset, yoffset, width, height, format, type, pixels);
}

extern "C" void APIENTRY glTexSubImage3D(GLenum target, GLint level, GLint xoffset, GLint yoffset,
                                         GLint zoffset, GLsizei width, GLsizei height, GLsizei depth,
                                         GLenum format, GLenum type, const void* pixels)
{
    QUENOR_ON_USE_BIND(kOpenGL, glTexSubImage3D)
    (target, level, xoffset, yoffset, zoffset, width, height, depth, format, type, pixels);
}

// Like the other glUniform calls, this writes to the program now in use, so glUseProgram comes
// first.
extern "C" void APIENTRY glUniform1f(GLint location, GLfloat v0)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform1f)(location, v0);
}

extern "C" void APIENTRY glUniform1fv(GLint location, GLsizei count, const GLfloat* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform1fv)(location, count, value);
}

// Also sets samplers, which take the bare unit number: 2 for GL_TEXTURE2.
extern "C" void APIENTRY glUniform1i(GLint location, GLint v0)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform1i)(location, v0);
}

extern "C" void APIENTRY glUniform1iv(GLint location, GLsizei count, const GLint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform1iv)(location, count, value);
}

extern "C" void APIENTRY glUniform1uiv(GLint location, GLsizei count, const GLuint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform1uiv)(location, count, value);
}

extern "C" void APIENTRY glUniform2f(GLint location, GLfloat v0, GLfloat v1)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform2f)(location, v0, v1);
}

// In the vector forms count is the number of array elements and not of floats: three vec2 values
// are count 3 and six floats.
extern "C" void APIENTRY glUniform2fv(GLint location, GLsizei count, const GLfloat* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform2fv)(location, count, value);
}

extern "C" void APIENTRY glUniform2iv(GLint location, GLsizei count, const GLint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform2iv)(location, count, value);
}

extern "C" void APIENTRY glUniform2uiv(GLint location, GLsizei count, const GLuint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform2uiv)(location, count, value);
}

extern "C" void APIENTRY glUniform3fv(GLint location, GLsizei count, const GLfloat* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform3fv)(location, count, value);
}

extern "C" void APIENTRY glUniform3i(GLint location, GLint v0, GLint v1, GLint v2)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform3i)(location, v0, v1, v2);
}

extern "C" void APIENTRY glUniform3iv(GLint location, GLsizei count, const GLint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform3iv)(location, count, value);
}

extern "C" void APIENTRY glUniform3uiv(GLint location, GLsizei count, const GLuint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform3uiv)(location, count, value);
}

extern "C" void APIENTRY glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform4f)(location, v0, v1, v2, v3);
}

extern "C" void APIENTRY glUniform4fv(GLint location, GLsizei count, const GLfloat* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform4fv)(location, count, value);
}

extern "C" void APIENTRY glUniform4iv(GLint location, GLsizei count, const GLint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform4iv)(location, count, value);
}

extern "C" void APIENTRY glUniform4uiv(GLint location, GLsizei count, const GLuint* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniform4uiv)(location, count, value);
}

extern "C" void APIENTRY glUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose,
                                            const GLfloat* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniformMatrix2fv)(location, count, transpose, value);
}

// Nine floats per matrix, without padding between the columns.
extern "C" void APIENTRY glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose,
                                            const GLfloat* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniformMatrix3fv)(location, count, transpose, value);
}

// With transpose off, the 16 floats are read column by column; row-major data needs GL_TRUE.
extern "C" void APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                                            const GLfloat* value)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUniformMatrix4fv)(location, count, transpose, value);
}

// GL_FALSE says that the contents were lost while mapped and have to be written again, so the
// answer is passed back.
extern "C" GLboolean APIENTRY glUnmapBuffer(GLenum target)
{
    return QUENOR_ON_USE_BIND(kOpenGL, glUnmapBuffer)(target);
}

extern "C" void APIENTRY glUseProgram(GLuint program)
{
    QUENOR_ON_USE_BIND(kOpenGL, glUseProgram)(program);
}

extern "C" void APIENTRY glVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    QUENOR_ON_USE_BIND(kOpenGL, glVertexAttrib4f)(index, x, y, z, w);
}

// 0 steps the attribute once per vertex, 1 once per instance; with 2, instances 0 and 1 share an
// element.
extern "C" void APIENTRY glVertexAttribDivisor(GLuint index, GLuint divisor)
{
    QUENOR_ON_USE_BIND(kOpenGL, glVertexAttribDivisor)(index, divisor);
}

// Records the buffer bound to GL_ARRAY_BUFFER at this moment, with pointer as a byte offset into
// it. Stride 0 means tightly packed, and normalized turns an unsigned byte of 255 into 1.0.
extern "C" void APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                               GLsizei stride, const void* pointer)
{
    QUENOR_ON_USE_BIND(kOpenGL, glVertexAttribPointer)(index, size, type, normalized, stride, pointer);
}

// As with glScissor, x and y give the lower left corner.
extern "C" void APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    QUENOR_ON_USE_BIND(kOpenGL, glViewport)(x, y, width, height);
}
