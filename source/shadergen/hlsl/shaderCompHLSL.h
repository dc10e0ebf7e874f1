// The HLSL components: the connector structures ("VertData" into the vertex
// shader, "ConnectData" between the stages) with their texture-coordinate
// register allocation, and the two main-function headers that number and
// list the shader constants.
//
// Contract: main thread only; members and constants are language elements.
#pragma once

#include <cstdint>

#include "shadergen/shaderComp.h"

class ShaderConnectorHLSL : public ShaderConnector
{
public:
    void printStruct(Stream& stream, bool vertex) override;
    void printInMain(Stream& stream, bool vertex) override {}

    Var* addElement(RegisterType kind, std::uint32_t elementCount = 1,
                    std::int32_t registerCount = -1) override;
    void setName(const char* name) override;
    void reset() override;
    /// Below pixel shader 2.0: the sampler-mapped texture coordinates first,
    /// renumbered from TEXCOORD0, since 1.x samples a texture with the
    /// coordinate register of its own number.
    void sortElements() override;

    /// A member of the kind; a texture coordinate at register index, which
    /// moves the counter past it. Null for a kind without a semantic.
    Var* addIndexedElement(std::uint32_t index, RegisterType kind, std::uint32_t elementCount = 1,
                           std::int32_t registerCount = -1);

private:
    /// The member of the kind at register index; the counter is the
    /// caller's.
    Var* makeElement(std::uint32_t index, RegisterType kind, std::uint32_t elementCount);
};

class ParamsDefHLSL : public ParamsDef
{
public:
    /// Sort position 1, then 2, then 3, each in creation order: 4 registers
    /// per "float4x4", 3 per "float3x3", 1 otherwise, times the array size.
    void assignConstantNumbers() override;
};

class VertexParamsDefHLSL : public ParamsDefHLSL
{
public:
    void printStruct(Stream& stream, bool vertex) override;
};

class PixelParamsDefHLSL : public ParamsDefHLSL
{
public:
    void printStruct(Stream& stream, bool vertex) override;
};
