// The fixed pieces a generated shader file is printed from, independent of
// the shading language: the connector structures that carry values into the
// vertex shader and on to the pixel shader, the main functions' parameter
// definitions, and the factory a back end supplies to make the four of them.
//
// Contract: main thread only. Components live from the start of one
// generation to the start of the next; their variables belong to the
// language-element list.
#pragma once

#include <cstdint>

#include "core/util/tVector.h"
#include "shadergen/langElement.h"

class GFXVertexLayout;
class Stream;

class ShaderComponent
{
public:
    virtual ~ShaderComponent() = default;
    /// The component's declaration part of a file; vertex is set while the
    /// vertex file is written.
    virtual void printStruct(Stream& stream, bool vertex) {}
    /// Its part inside the main function.
    virtual void printInMain(Stream& stream, bool vertex) {}
};

/// The kinds of connector element; 4 makes none.
enum RegisterType : std::int32_t
{
    RT_POSITION = 0,
    RT_NORMAL = 1,
    RT_BINORMAL = 2,
    RT_TANGENT = 3,
    RT_COLOR = 5,
    RT_TEXCOORD = 6,
    RT_VPOS = 7,
};

/// A structure whose members are connector elements.
class ShaderConnector : public ShaderComponent
{
public:
    ShaderConnector() { mName[0] = '\0'; }

    /// A new member of the kind. A texture coordinate takes the counter as
    /// its register, and the counter advances by registerCount, or by
    /// elementCount when that is -1. Null for a kind that makes no element.
    virtual Var* addElement(RegisterType kind, std::uint32_t elementCount = 1,
                            std::int32_t registerCount = -1) = 0;
    virtual void setName(const char* name) = 0;
    /// Empties the member list (the members stay in the element list) and
    /// restarts the counter.
    virtual void reset() = 0;
    /// The members' final order before printing.
    virtual void sortElements() = 0;

    const Vector<Var*>& getElements() const { return mElementList; }
    std::uint32_t getTexCoordCounter() const { return mCurTexElem; }
    const char* getName() const { return mName; }

protected:
    Vector<Var*> mElementList;
    std::uint32_t mCurTexElem = 0;
    char mName[LangElement::NameSize];
};

/// The main function's header.
class ParamsDef : public ShaderComponent
{
public:
    /// Numbers the constants before the header is printed.
    virtual void assignConstantNumbers() {}
};

class ShaderGenComponentFactory
{
public:
    virtual ~ShaderGenComponentFactory() = default;
    /// The vertex shader's input, one member per element of the layout.
    virtual ShaderComponent* createVertexInputConnector(const GFXVertexLayout& layout) = 0;
    virtual ShaderComponent* createVertexPixelConnector() = 0;
    virtual ShaderComponent* createVertexParamsDef() = 0;
    virtual ShaderComponent* createPixelParamsDef() = 0;
};
