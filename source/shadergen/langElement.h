// The language elements generated shader text is assembled from: variables,
// declarations, literal text and statements built from "@" patterns. Every
// element joins one process-wide list at construction; that list alone owns
// them and deleteAllElements frees them all at once, so elements refer to
// one another freely.
//
// Contract: main thread only; not re-entrant. Names and the other text
// fields keep at most 31 characters.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/util/tVector.h"

class Stream;

/// What the generated code is for: the active device's kind and pixel
/// shader version (HLSL for Direct3D 9 and 3.0 without a device).
namespace ShaderGenTarget
{
bool isOpenGL();
float pixelShaderVersion();
} // namespace ShaderGenTarget

class LangElement
{
public:
    static constexpr std::uint32_t NameSize = 32;

    /// Joins the element list, named "tempName%d" from a counter that is
    /// never reset.
    LangElement();
    LangElement(const LangElement&) = delete;
    LangElement& operator=(const LangElement&) = delete;
    virtual ~LangElement() = default;
    virtual void print(Stream& stream) {}

    const char* getName() const { return mName; }
    void setName(const char* name);

    /// The oldest live element of exactly that name (case-sensitive), of any
    /// class; null when none.
    static LangElement* findByName(const char* name);
    /// Deletes every element and empties the list.
    static void deleteAllElements();
    static const Vector<LangElement*>& getElementList() { return smElementList; }

    /// Copies at most 31 characters of text into a 32-byte field.
    static void copyField(char (&field)[NameSize], const char* text);

protected:
    char mName[NameSize];

private:
    static Vector<LangElement*> smElementList;
    static std::uint32_t smTempNameCount;
};

/// A variable of the generated code: a local, a constant, a structure member
/// or a connector element.
class Var : public LangElement
{
public:
    Var();
    Var(const char* name, const char* typeText);

    void setType(const char* text) { copyField(type, text); }
    void setStructName(const char* name) { copyField(structName, name); }
    void setConnectName(const char* name) { copyField(connectName, name); }

    /// structName "." name ("_" on OpenGL), or the name alone.
    void print(Stream& stream) override;

    /// The next sampler's texture unit; reset with each generation.
    static std::uint32_t nextTextureUnit() { return smTextureUnit++; }
    static void resetTextureUnits() { smTextureUnit = 0; }

    char type[NameSize];
    char structName[NameSize];
    char connectName[NameSize];
    /// 1, 2 or 3: constants are numbered position by position.
    std::int32_t constSortPos = 0;
    /// Constant register, texture unit or texture-coordinate register.
    std::int32_t constNum = 0;
    bool uniform = false;
    bool sampler = false;
    bool mapsToSampler = false;
    std::int32_t arraySize = 1;

private:
    static std::uint32_t smTextureUnit;
};

/// Statements in order, printed back to back; owns none of them.
class MultiLine : public LangElement
{
public:
    void appendStatement(LangElement* statement) { mStatements.push_back(statement); }
    void print(Stream& stream) override;

private:
    Vector<LangElement*> mStatements;
};

class ShaderOp : public LangElement
{
protected:
    LangElement* mInput[2] = {nullptr, nullptr};
};

/// The declaration of a variable: its type, a blank, then the variable.
class DecOp : public ShaderOp
{
public:
    explicit DecOp(Var* var);
    void print(Stream& stream) override;
};

/// Literal text, printed unchanged.
class EchoOp : public ShaderOp
{
public:
    explicit EchoOp(std::string text) : mText(std::move(text)) {}
    void print(Stream& stream) override;

private:
    std::string mText;
};

/// A statement from a pattern whose "@" marks take the operands in order.
/// One whose operand count differs from its "@" count, or that is given a
/// null operand (a name looked up and not found), is broken: it prints
/// nothing and counts in getBrokenCount, which the generator checks after
/// each feature.
class GenOp : public ShaderOp
{
public:
    template <class... Operands>
    explicit GenOp(const std::string& pattern, Operands*... operands)
        : GenOp(pattern, {static_cast<LangElement*>(operands)...})
    {
    }
    GenOp(const std::string& pattern, std::initializer_list<LangElement*> operands);

    void print(Stream& stream) override;
    bool isBroken() const { return mBroken; }

    /// Statements found broken since the process started.
    static std::uint32_t getBrokenCount() { return smBrokenCount; }

private:
    Vector<LangElement*> mElements;
    bool mBroken = false;
    static std::uint32_t smBrokenCount;
};
