// The fixed text of generated HLSL files and the factory of the four HLSL
// components of a generation.
#pragma once

#include "shadergen/shaderComp.h"
#include "shadergen/shaderGen.h"

class ShaderGenPrinterHLSL : public ShaderGenPrinter
{
public:
    void printHeader(Stream& stream) override;
    void printMainComment(Stream& stream) override;
    void printVertexShaderCloser(Stream& stream) override;
    /// "col" at COLOR0 always, then "col1".."col3" for the targets the
    /// features of the set report.
    void printPixelShaderOutputStruct(Stream& stream, const MaterialFeatureData& data) override;
    void printPixelShaderCloser(Stream& stream) override;
    void printLine(Stream& stream, const String& text) override;
};

class ShaderGenComponentFactoryHLSL : public ShaderGenComponentFactory
{
public:
    /// "VertData": one "IN" member per layout element, named by semantic
    /// ("position", "texCoord2", "tc" and any other semantic).
    ShaderComponent* createVertexInputConnector(const GFXVertexLayout& layout) override;
    ShaderComponent* createVertexPixelConnector() override;
    ShaderComponent* createVertexParamsDef() override;
    ShaderComponent* createPixelParamsDef() override;
};

namespace ShaderGenHLSL
{
/// Stores the HLSL set-up as the generator's initialisation for the "D3D9"
/// and "Xenon" device kinds.
void registerWith(ShaderGen* generator);
} // namespace ShaderGenHLSL
