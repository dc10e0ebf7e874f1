// A vertex and pixel shader pair on Direct3D 9, built from two HLSL files
// (or their ".csf" compiled forms) for a pixel-shader version and macros,
// with the named constant handles materials set values through.
//
// Contract: main thread only. Handles and constant buffers given out stay
// usable across rebuilds; a handle whose constant went away stays, not
// valid. Compiled files are outside bytes: every count and size in them is
// bounded by the file before anything is allocated.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/util/path.h"
#include "core/util/refBase.h"
#include "gfx/D3D9/gfxD3D9ShaderConstBuffer.h"
#include "gfx/gfxShader.h"
#include "shim/d3dx9/d3dx9.h"

class GFXD3D9Device;
class Stream;

struct GFXShaderConstInfo
{
    String name;
    std::uint32_t constType = 0;
    /// The element count, or for samplers the register.
    std::uint32_t arraySizeOrRegister = 0;
};

/// Resolves includes beside the file that includes them, then by name alone.
class GFXD3DXInclude : public ID3DXInclude, public StrongRefBase
{
public:
    HRESULT Open(D3DXINCLUDE_TYPE type, const char* fileName, const void* parentData, const void** data,
                 UINT* bytes) override;
    HRESULT Close(const void* data) override;

    void clearFolders() { mFolders.clear(); }
    void pushFolder(const String& folder) { mFolders.push_back(folder); }

    /// The folder part of a path as includes are looked up from it.
    static String folderOf(const Quenor::Path& path);

private:
    std::vector<String> mFolders;
};

class GFXD3D9Shader : public GFXShader
{
public:
    /// Sampler constant types: 2D, 1D and 3D, then cube.
    static constexpr std::uint32_t SamplerType = GFXSCT_Sampler;
    static constexpr std::uint32_t CubeSamplerType = GFXSCT_SamplerCube;

    explicit GFXD3D9Shader(GFXD3D9Device* device);
    ~GFXD3D9Shader() override;
    GFXD3D9Shader(const GFXD3D9Shader&) = delete;
    GFXD3D9Shader& operator=(const GFXD3D9Shader&) = delete;

    using GFXShader::init;
    /// Keeps the files, version and macros, then builds both stages.
    bool init(const Quenor::Path& vertexFile, const Quenor::Path& pixelFile, float pixVersion,
              const Vector<ShaderMacro>& macros);
    /// Builds both stages again from the kept inputs.
    virtual bool init();

    /// Null before the first successful layout set-up.
    StrongRef<GFXShaderConstBuffer> createConstBuffer();
    const std::vector<GFXShaderConstInfo>& getConstantList() const { return mConstants; }
    const std::vector<GFXShaderConstInfo>& getSamplers() const { return mSamplers; }
    /// Never null: an unknown name gets a new handle that is not valid yet.
    GFXD3D9ShaderConstHandle* getConstHandle(const String& name);
    GFXD3D9ShaderConstHandle* findConstHandle(const String& name) const;
    static std::uint32_t getConstantSize(std::uint32_t constType);
    /// Always false with an empty text: no disassembler here.
    bool getDisassembly(String& out) const override;

    GFXShaderConstHandle* getShaderConstHandle(const String& name) override { return getConstHandle(name); }
    GFXShaderConstHandle* findShaderConstHandle(const String& name) override { return findConstHandle(name); }
    StrongRef<GFXShaderConstBuffer> allocConstBuffer() override { return createConstBuffer(); }
    /// The constants, then the samplers.
    Vector<GFXShaderConstDesc> getShaderConstDesc() const override;
    /// Every array element takes whole registers.
    std::uint32_t getAlignmentValue(std::uint32_t constType) const override
    {
        return std::max(getConstantSize(constType), 16u);
    }

    void releaseForReset() override {}
    void resurrect() override {}

    IDirect3DVertexShader9* getVertexShader() const { return mVertexShader; }
    IDirect3DPixelShader9* getPixelShader() const { return mPixelShader; }
    GFXD3D9ShaderBufferLayout* getVertexFloatLayout() const { return mVertexFloatLayout.get(); }
    GFXD3D9ShaderBufferLayout* getPixelFloatLayout() const { return mPixelFloatLayout.get(); }
    GFXD3D9ShaderBufferLayout* getVertexIntLayout() const { return mVertexIntLayout.get(); }
    GFXD3D9ShaderBufferLayout* getPixelIntLayout() const { return mPixelIntLayout.get(); }

    /// The ".csf" form: magic "qcsf", float and integer layouts, code,
    /// samplers. False on a wrong magic, a bad layout, a short read or a
    /// size or count larger than the rest of the stream.
    static bool readCompiledShader(Stream& stream, GFXD3D9ShaderBufferLayout& floatLayout,
                                   GFXD3D9ShaderBufferLayout& intLayout, std::vector<std::uint8_t>& code,
                                   std::vector<GFXShaderConstInfo>& samplers);

    /// Fills the layouts, the sampler list and the constants list from a
    /// D3DX constant table.
    void _readConstantTable(ID3DXConstantTable* table, GFXD3D9ShaderBufferLayout& floatLayout,
                            GFXD3D9ShaderBufferLayout& intLayout, std::vector<GFXShaderConstInfo>& samplers);

protected:
    virtual bool _compileShader(const Quenor::Path& file, const char* target, const D3DXMACRO* macros,
                                GFXD3D9ShaderBufferLayout& floatLayout, GFXD3D9ShaderBufferLayout& intLayout,
                                std::vector<GFXShaderConstInfo>& samplers);
    bool _loadCompiledShader(const Quenor::Path& file, const char* target,
                             GFXD3D9ShaderBufferLayout& floatLayout, GFXD3D9ShaderBufferLayout& intLayout,
                             std::vector<GFXShaderConstInfo>& samplers);
    virtual void _bindLayoutHandles(GFXD3D9ShaderBufferLayout& layout, bool vertexStage);
    virtual void _bindSamplerHandles(const std::vector<GFXShaderConstInfo>& samplers);
    /// One handle per named value of the per-instance record ("$" and the
    /// elements' semantic): its pixel offset is the value's byte offset in
    /// the record; four Float4 elements of one name make a Float4x4.
    void _bindInstancingHandles();

    bool compileStages() override { return init(); }

private:
    bool createStage(const void* code, const char* target);
    void releaseStages();

    GFXD3D9Device* mDevice;
    IDirect3DDevice9* mD3DDevice;
    IDirect3DVertexShader9* mVertexShader = nullptr;
    IDirect3DPixelShader9* mPixelShader = nullptr;
    std::unique_ptr<GFXD3D9ShaderBufferLayout> mVertexFloatLayout;
    std::unique_ptr<GFXD3D9ShaderBufferLayout> mPixelFloatLayout;
    std::unique_ptr<GFXD3D9ShaderBufferLayout> mVertexIntLayout;
    std::unique_ptr<GFXD3D9ShaderBufferLayout> mPixelIntLayout;
    /// Keyed by the lower-case name.
    std::unordered_map<std::string, std::unique_ptr<GFXD3D9ShaderConstHandle>> mHandles;
    std::vector<GFXShaderConstInfo> mSamplers;
    std::vector<GFXShaderConstInfo> mConstants;
    std::vector<WeakRefPtr<GFXD3D9ShaderConstBuffer>> mBuffers;
    StrongRef<GFXD3DXInclude> mInclude;
};
