// The compiled form of one HLSL shader stage: GLSL 330 text for the OpenGL
// back end plus the constant table that D3DX reports for it.
//
// Layout (little-endian u32 unless noted): magic "QGSL", format version,
// stage (0 vertex, 1 pixel), shader model major, minor, float register
// count of the flattened register file (0 when the constants are plain
// uniforms), GLSL byte count and bytes, constant count, then per constant:
// name byte count and bytes, register set, register index, register count,
// class, type, rows, columns, elements, bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shim/d3dx9/d3dx9.h"

struct D3DXShaderConstant
{
    std::string name;
    D3DXREGISTER_SET registerSet = D3DXRS_FLOAT4;
    UINT registerIndex = 0;
    UINT registerCount = 0;
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 0;
    UINT columns = 0;
    UINT elements = 1;
    UINT bytes = 0;
};

struct D3DXShaderBlob
{
    /// The names the GLSL text gives the register files and samplers of each
    /// stage (distinct, as one program links both), the vertex inputs and the
    /// varyings between the stages.
    static constexpr const char* kVertexRegisterFile = "qvc";
    static constexpr const char* kPixelRegisterFile = "qpc";
    static constexpr const char* kVertexSamplerPrefix = "qvs_";
    static constexpr const char* kPixelSamplerPrefix = "qps_";
    static constexpr const char* kAttributePrefix = "qa_";
    static constexpr const char* kVaryingPrefix = "qv_";

    bool pixelStage = false;
    UINT major = 0;
    UINT minor = 0;
    UINT floatRegisters = 0;
    std::string glsl;
    std::vector<D3DXShaderConstant> constants;

    std::vector<std::uint8_t> write() const;
    /// False with a short reason when the bytes are not a whole blob.
    bool read(const std::uint8_t* data, std::size_t size, std::string& error);
};

/// True when the bytes start like Direct3D 9 bytecode (a vs/ps version token).
bool isDirect3DBytecode(const std::uint8_t* data, std::size_t size);
