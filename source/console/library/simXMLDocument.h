// SimXMLDocument: one XML document held in memory behind a cursor-style
// interface: a stack of current elements moved by push and pop, a cursor over
// the current element's attributes, and load, parse, build and save.
//
// Contract: the document exists from onAdd to onRemove; every stack entry and
// the attribute cursor point into it, and every clearing operation empties
// both. A null stack top (left by a failed nextSiblingElement) counts as no
// current element; popElement removes it. No operation prints anything:
// failures show in results and in getErrorDesc. Text results are owned by the
// document (or are constants) and stay valid until the document changes.
// File names are native paths, used as given. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/sim/simObject.h"
#include "core/util/tVector.h"

class TiXmlDocument;
class TiXmlElement;
class TiXmlAttribute;
class TiXmlNode;

class SimXMLDocument : public SimObject
{
public:
    static ConcreteClassRep<SimXMLDocument> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    /// Elements nested deeper than this in a loaded or parsed text are refused:
    /// the XML library parses and frees recursively.
    static constexpr std::uint32_t MaxNestingDepth = 512;
    /// Files larger than this are refused by loadFile.
    static constexpr std::uint64_t MaxFileSize = 64ull << 20;

    SimXMLDocument();
    ~SimXMLDocument() override;

    bool processArguments(std::int32_t argc, const char** argv) override { return argc == 0; }
    bool onAdd() override;
    void onRemove() override;

    // ---- Document ------------------------------------------------------------
    void reset();
    void clear() { reset(); }
    bool loadFile(const char* fileName);
    bool saveFile(const char* fileName);
    void parse(const char* xmlString);
    /// The last error's description; "No document" before onAdd.
    const char* getErrorDesc() const;
    void clearError();

    // ---- Navigation ----------------------------------------------------------
    bool pushFirstChildElement(const char* name);
    /// A negative index counts as 0; only element children count.
    bool pushChildElement(std::int32_t index);
    /// Replaces the top in place; when there is none the top becomes null.
    bool nextSiblingElement(const char* name);
    const char* elementValue() const;
    void popElement();

    // ---- Attributes of the current element ------------------------------------
    const char* attribute(const char* attributeName) const;
    float attributeF32(const char* attributeName) const;
    std::int32_t attributeS32(const char* attributeName) const;
    bool attributeExists(const char* attributeName) const;
    const char* firstAttribute();
    const char* lastAttribute();
    const char* nextAttribute();
    const char* prevAttribute();
    void setAttribute(const char* attributeName, const char* value);
    /// "Name" and one "Property" child per written field of the object.
    void setObjectAttributes(const char* objectID);

    // ---- Building ------------------------------------------------------------
    void pushNewElement(const char* name);
    void addNewElement(const char* name);
    void addHeader();
    void addComment(const char* comment);
    const char* readComment(std::int32_t index);
    void addText(const char* text);
    const char* getText() const;
    void removeText();
    void addData(const char* text) { addText(text); }
    const char* getData() const { return getText(); }

    /// The document itself, for code that walks it directly; null before onAdd.
    TiXmlDocument* getDocument() const { return mDocument.get(); }
    /// Entries on the element stack, a null top included.
    std::uint32_t getStackDepth() const { return mElementStack.size(); }

private:
    TiXmlElement* currentElement() const;
    /// The current element, or the document when the stack is empty; null
    /// when the top is null or there is no document.
    TiXmlNode* parentNode() const;
    static constexpr std::size_t SpareTerminators = 16;
    /// Parses text into the cleared document; text gets spare terminators.
    bool parseText(std::string& text);

    std::unique_ptr<TiXmlDocument> mDocument;
    Vector<TiXmlElement*> mElementStack;
    TiXmlAttribute* mCurrentAttribute = nullptr;
    /// Set when the document was refused before the library saw it (too
    /// deep, too large); it then stands in for the library's description.
    std::string mGuardError;
};
