// SimXMLDocument: the element stack and attribute cursor over a TinyXML
// document, its nesting guard, and its object-to-attributes writer.
#include "console/library/simXMLDocument.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "console/compiler/scriptLexer.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/xmlLimits.h"
#include "platform/platformPaths.h"

namespace
{
// Keeps one TinyXML document and lets scripts load, walk, build and save it. A stack of borrowed
// element pointers marks the position: its top is the current element, and the document itself is
// the parent while the stack is empty. Loading and parsing first empty everything, then check the
// text's limits, and only then hand it to the library, so an error description comes either from
// the library or from a separate guard text. The document is created in onAdd and destroyed in
// onRemove. The free functions near the end carry the methods to the engine interface and to
// script.
constexpr const char* kSimXMLDocumentDoc =
    "@brief One XML document in memory, read and built through a stack of current elements.\n\n"
    "The push and pop methods move the stack, a cursor walks the attributes of the current element, "
    "and the document loads from and saves to files.\n\n@ingroup FileSystem";

std::int32_t gTypeSimXMLDocumentRefId = -1;
SimObjectRefConsoleBaseType<SimXMLDocument> gTypeSimXMLDocumentRef(&gTypeSimXMLDocumentRefId,
                                                                   "TypeSimXMLDocumentRef");

/// The file's whole content, null-terminated; false (with the document's
/// error set) when it cannot be opened or read or is too large.
bool readXmlFile(const char* fileName, TiXmlDocument& document, std::string& content, std::string& guardError)
{
    // The name is native, read through the volume that serves it, so that
    // a link does not take it out of the folder it names.
    const Quenor::FS::FileRef file = Quenor::FS::openNativeFileForRead(fileName);
    if (!file)
    {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    const std::uint64_t length = file->getSize();
    // The limit is tested on the 64-bit length, before memory is taken for the text and before the
    // size is narrowed to 32 bits for the read.
    if (length > SimXMLDocument::MaxFileSize)
    {
        file->close();
        document.SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        // The library's generic code only flags the document; this text carries the reason, and
        // getErrorDesc prefers it.
        guardError = "The file is too large to load.";
        return false;
    }
    // An empty file gets the library's own error for an empty document, which tells it apart from
    // one that could not be read.
    if (length == 0)
    {
        file->close();
        document.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    content.resize(static_cast<std::size_t>(length));
    const std::uint32_t got = file->read(content.data(), static_cast<std::uint32_t>(content.size()));
    file->close();
    // A short read counts as a failure, so a partly filled buffer never reaches the parser.
    if (got != content.size())
    {
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    // Line ends become LF as the library's own file loading does, so that
    // text nodes read the same whichever way the file was written.
    std::size_t out = 0;
    // The text is compacted in place. The write position never passes the read position, because
    // each step reads one or two characters and writes one. The six characters "a\r\nb\rc" become
    // the five of "a\nb\nc": the pair gives one line end, and the lone CR gives another.
    for (std::size_t in = 0; in < content.size(); ++in)
    {
        if (content[in] == '\r')
        {
            content[out++] = '\n';
            if (in + 1 < content.size() && content[in + 1] == '\n')
                ++in;
        }
        else
            content[out++] = content[in];
    }
    // Cuts off the leftover tail, which still holds old characters once a CR LF pair has been
    // shortened.
    content.resize(out);
    return true;
}
} // namespace

ConcreteClassRep<SimXMLDocument> SimXMLDocument::sClassRep("SimXMLDocument", "TypeSimXMLDocument",
                                                           &SimObject::sClassRep, "", kSimXMLDocumentDoc);

const EngineTypeInfo* SimXMLDocument::staticGetType()
{
    // Built on the first call rather than at program start, so the parent type is requested at
    // that moment and does not depend on the order in which source files are initialised.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SimXMLDocument, _Private::_ConcreteClassBase<SimXMLDocument>>>
        sType("SimXMLDocument", &EngineExportScope::root(), kSimXMLDocumentDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimXMLDocument::getType() const
{
    return staticGetType();
}

SimXMLDocument::SimXMLDocument() = default;
SimXMLDocument::~SimXMLDocument() = default;

bool SimXMLDocument::onAdd()
{
    (void)SimObject::onAdd();
    // An existing document is kept, so a second onAdd would not replace nodes that the stack may
    // point to.
    if (!mDocument)
        mDocument = std::make_unique<TiXmlDocument>();
    return true;
}

void SimXMLDocument::onRemove()
{
    SimObject::onRemove();
    // The stack and the cursor point into the document, so they are emptied before the document
    // itself is destroyed.
    reset();
    mDocument.reset();
}

// ---------------------------------------------------------------------------
// Document

void SimXMLDocument::reset()
{
    // The cursor and the stack borrow nodes that Clear deletes, so they are dropped first. This
    // also happens without a document, which leaves the object in the same empty state either way.
    mCurrentAttribute = nullptr;
    mElementStack.clear();
    mGuardError.clear();
    if (!mDocument)
        return;
    mDocument->Clear();
    // Clearing the nodes is not relied on to forget the last error; without this an old failure
    // could show after a later, successful parse.
    mDocument->ClearError();
}

// Needs a document, which both callers check for, and lengthens the text it is given, so callers
// pass a string of their own. A false result always leaves the document's error flag set.
bool SimXMLDocument::parseText(std::string& text)
{
    // The library steps over a whole UTF-8 sequence once it has seen its
    // first byte, also past the terminating zero of a truncated one: spare
    // zeros keep every such step inside the buffer.
    text.append(SpareTerminators, '\0');
    // The library descends into nested elements by recursion, so the depth has to be bounded
    // before Parse sees the text; a check on the finished tree would come too late to protect the
    // call stack.
    const XmlLimits::Verdict verdict = XmlLimits::check(text.c_str(), MaxNestingDepth);
    if (verdict != XmlLimits::Verdict::Within)
    {
        // The library has no code of its own for this: its generic error
        // flags the document, and the description says what went wrong.
        mDocument->SetError(TiXmlBase::TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        mGuardError = XmlLimits::describe(verdict);
        return false;
    }
    // Parse returns a position in the text, not a verdict, so its result is ignored and the error
    // flag decides.
    mDocument->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !mDocument->Error();
}

bool SimXMLDocument::loadFile(const char* fileName)
{
    // Emptying comes before any check of the file, so a failed load leaves an empty document with
    // an error, not the previous content.
    reset();
    if (!mDocument)
        return false;
    const char* name = fileName ? fileName : "";
    std::string content;
    // The reader has already set the error on every path that returns false, so there is nothing
    // to add here.
    if (!readXmlFile(name, *mDocument, content, mGuardError))
        return false;
    // The library keeps a document's file name as its value. It is set after reset, because a
    // value set earlier would not be certain to survive the clearing.
    mDocument->SetValue(name);
    return parseText(content);
}

bool SimXMLDocument::saveFile(const char* fileName)
{
    if (!mDocument)
        return false;
    // The name is native, as for loadFile; the text replaces the old file
    // only once it is all on disk, and a missing folder is a failure.
    char fullPath[1024];
    if (!fileName || !*fileName || !Platform::makeFullPath(fileName, fullPath, sizeof(fullPath)))
        return false;
    // The whole document is first printed to memory, so the writer gets a complete text and its
    // size in one call.
    TiXmlPrinter printer;
    mDocument->Accept(&printer);
    return SafeFileWrite::writeFile(String(fullPath), printer.CStr(),
                                    static_cast<std::uint32_t>(printer.Size()),
                                    SafeFileWrite::Folders::MustExist);
}

void SimXMLDocument::parse(const char* xmlString)
{
    reset();
    if (!mDocument)
        return;
    // parseText appends to its argument, so it works on a copy. A null text becomes an empty one
    // and is still parsed, which lets the library report the empty document as an error.
    std::string text(xmlString ? xmlString : "");
    (void)parseText(text);
}

const char* SimXMLDocument::getErrorDesc() const
{
    if (!mDocument)
        return "No document";
    // The guard text wins because in those cases the library knows only its generic error. For a
    // text nested too deeply, the caller reads the description of the limit that was broken.
    return mGuardError.empty() ? mDocument->ErrorDesc() : mGuardError.c_str();
}

void SimXMLDocument::clearError()
{
    // An error can live in two places, the guard text and the library's flag. Both must go, or
    // getErrorDesc would keep returning the guard text after the flag was cleared.
    mGuardError.clear();
    if (mDocument)
        mDocument->ClearError();
}

// ---------------------------------------------------------------------------
// Navigation

TiXmlElement* SimXMLDocument::currentElement() const
{
    // The answer is null in two cases: the stack is empty, or its top is the null entry left by a
    // failed nextSiblingElement. Callers have to test the pointer even after checking that the
    // stack holds something.
    return mElementStack.empty() ? nullptr : mElementStack.last();
}

TiXmlNode* SimXMLDocument::parentNode() const
{
    // A null top is returned as it is and does not fall back to the document. After a failed
    // nextSiblingElement, a push therefore fails instead of quietly continuing at the document's
    // top level.
    if (!mElementStack.empty())
        return mElementStack.last();
    return mDocument.get();
}

bool SimXMLDocument::pushFirstChildElement(const char* name)
{
    // The cursor belongs to the element that was current, so it is dropped before the search; a
    // push that then fails leaves the stack unchanged but the cursor gone.
    mCurrentAttribute = nullptr;
    TiXmlNode* parent = parentNode();
    if (!parent)
        return false;
    // A null name becomes an empty one, which the library compares like any other name; it does
    // not stand for any element.
    TiXmlElement* element = parent->FirstChildElement(name ? name : "");
    if (!element)
        return false;
    mElementStack.push_back(element);
    return true;
}

bool SimXMLDocument::pushChildElement(std::int32_t index)
{
    mCurrentAttribute = nullptr;
    TiXmlNode* parent = parentNode();
    if (!parent)
        return false;
    TiXmlElement* element = parent->FirstChildElement();
    // Only elements are counted, so texts and comments between them do not shift the index. Index
    // 2 takes two steps from the first child element and lands on the third. A negative index
    // takes no step and gives the first one.
    for (std::int32_t i = 0; element && i < index; ++i)
        element = element->NextSiblingElement();
    // Running past the last child ends here with the stack untouched, so the caller must pop only
    // after a push that returned true.
    if (!element)
        return false;
    mElementStack.push_back(element);
    return true;
}

bool SimXMLDocument::nextSiblingElement(const char* name)
{
    mCurrentAttribute = nullptr;
    TiXmlElement* current = currentElement();
    if (!current)
        return false;
    // The top is overwritten even when no sibling is found. With a stack of a and b, where b has
    // no further match, the entries become a and null and the depth stays 2. One push therefore
    // always needs one pop, whether the walk over the siblings ended early or ran out.
    mElementStack.last() = current->NextSiblingElement(name ? name : "");
    return mElementStack.last() != nullptr;
}

const char* SimXMLDocument::elementValue() const
{
    const TiXmlElement* current = currentElement();
    // The text belongs to the element, so the pointer holds only while that element stays in the
    // document with this name.
    return current ? current->Value() : "";
}

void SimXMLDocument::popElement()
{
    // Only the stack entry goes; the element stays in the document, which owns it. This is also
    // how the null entry after a failed nextSiblingElement is removed.
    mElementStack.pop_back();
}

// ---------------------------------------------------------------------------
// Attributes

const char* SimXMLDocument::attribute(const char* attributeName) const
{
    const TiXmlElement* current = currentElement();
    // Both a missing element and a missing attribute end as an empty text, so callers that must
    // tell a missing attribute from an empty one use attributeExists.
    const char* value = current ? current->Attribute(attributeName ? attributeName : "") : nullptr;
    return value ? value : "";
}

float SimXMLDocument::attributeF32(const char* attributeName) const
{
    // An empty or non-numeric text converts to 0, so a missing attribute reads as 0. Trailing
    // characters are ignored: "2.5m" gives 2.5.
    const double value = std::strtod(attribute(attributeName), nullptr);
    // A double beyond the float range has no float to convert to.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    // The mirror case of the one above: "1e39" becomes positive infinity and "-1e39" negative
    // infinity, as the float range ends near 3.4e38.
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::int32_t SimXMLDocument::attributeS32(const char* attributeName) const
{
    // The base is fixed at 10, so "010" reads as 10 and "0x1F" stops at the x and reads as 0. A
    // missing attribute also reads as 0.
    return static_cast<std::int32_t>(std::strtol(attribute(attributeName), nullptr, 10));
}

bool SimXMLDocument::attributeExists(const char* attributeName) const
{
    const TiXmlElement* current = currentElement();
    // Tests the pointer and not the text, so an attribute with an empty value still counts as
    // present.
    return current && current->Attribute(attributeName ? attributeName : "") != nullptr;
}

const char* SimXMLDocument::firstAttribute()
{
    TiXmlElement* current = currentElement();
    if (!current)
        return "";
    // An element without attributes sets the cursor to null, which makes the following
    // nextAttribute and prevAttribute calls answer with an empty text.
    mCurrentAttribute = current->FirstAttribute();
    return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

const char* SimXMLDocument::lastAttribute()
{
    TiXmlElement* current = currentElement();
    if (!current)
        return "";
    // The counterpart of firstAttribute for walking backwards with prevAttribute.
    mCurrentAttribute = current->LastAttribute();
    return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

const char* SimXMLDocument::nextAttribute()
{
    // The walk needs a starting point: without an earlier firstAttribute or lastAttribute that
    // found something, there is no cursor to move.
    if (!currentElement() || !mCurrentAttribute)
        return "";
    // Stepping past the last attribute leaves the cursor null, so prevAttribute cannot step back
    // from there; the walk has to start again with firstAttribute or lastAttribute.
    mCurrentAttribute = mCurrentAttribute->Next();
    return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

const char* SimXMLDocument::prevAttribute()
{
    if (!currentElement() || !mCurrentAttribute)
        return "";
    // Stepping before the first attribute likewise ends the walk, and nextAttribute does not
    // resume it.
    mCurrentAttribute = mCurrentAttribute->Previous();
    return mCurrentAttribute ? mCurrentAttribute->Name() : "";
}

void SimXMLDocument::setAttribute(const char* attributeName, const char* value)
{
    TiXmlElement* current = currentElement();
    // An attribute of the same name gets the new value; otherwise one is added. Nulls become empty
    // texts because the library takes neither a null name nor a null value.
    if (current)
        current->SetAttribute(attributeName ? attributeName : "", value ? value : "");
}

// Writes the object's name as an attribute and appends one child per accepted field. The stack
// does not move, so the element stays current. A second call on the same element overwrites the
// name but appends a second set of children, as nothing here removes the first.
void SimXMLDocument::setObjectAttributes(const char* objectID)
{
    if (!objectID || !*objectID || mElementStack.empty())
        return;
    SimObject* object = Sim::lookupObject(objectID);
    TiXmlElement* current = currentElement();
    if (!object || !current)
        return;

    // An unnamed object still needs a text: the library cannot take a null.
    const char* name = object->getName().c_str();
    current->SetAttribute("Name", name ? name : "");

    // The name is already written by now, so an object without a class representation still leaves
    // its "Name" attribute behind.
    const AbstractClassRep* rep = object->getClassRep();
    if (!rep)
        return;
    // A copy: the filter may run script, which can register fields.
    const AbstractClassRep::FieldList fields = rep->getFieldList();
    for (const AbstractClassRep::Field& field : fields)
    {
        // Skips entries that only mark structure, fields without a name, and array fields, since
        // one child has room for one value and no index.
        if (field.isMarker() || field.name.isNull() || field.elementCount != 1)
            continue;
        // A field without storage has no usable offset, so its memory is not read; it starts from
        // an empty text and leaves the value to its getter.
        const char* read =
            field.noStorage
                ? ""
                : Con::getTypedValueText(field.type, reinterpret_cast<char*>(object) + field.offset, 0,
                                         field.table, field.flags);
        // Fields kept elsewhere (flags) read right only through their getter.
        if (read && field.getter)
            read = field.getter(object, read);
        if (!read)
            continue;
        // The read may sit in a shared buffer that the filter reuses.
        const std::string value(read);
        // The filter is asked twice: here with the plain value, and below with the escaped text
        // that is actually written. A field refused either time leaves no child behind.
        if (!object->fieldWriteFilter(field.name, value.c_str()))
            continue;
        // Allows four characters for each one of the value plus the terminator, so a value of 10
        // characters gets 41. The string is cut to its real length after the expansion.
        std::string escaped(value.size() * 4 + 1, '\0');
        expandEscapes(escaped.data(), value.c_str());
        escaped.resize(std::strlen(escaped.c_str()));
        if (!object->fieldWriteFilter(field.name, escaped.c_str()))
            continue;

        const ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
        // Created only after both filter calls, so a refused field has no node that would need
        // deleting.
        auto* property = new TiXmlElement("Property");
        property->SetAttribute("name", field.name.c_str());
        // The type's name is stored beside the value; a field whose type has no registered entry
        // is written as "TypeString".
        property->SetAttribute("type", type ? type->getTypeName().c_str() : "TypeString");
        property->SetAttribute("data", escaped.c_str());
        // Linking passes ownership to the current element, which is why the node is created with
        // new and not deleted here.
        current->LinkEndChild(property);
    }
}

// ---------------------------------------------------------------------------
// Building

void SimXMLDocument::pushNewElement(const char* name)
{
    // Gives the current element, or the document when the stack is empty. After a failed
    // nextSiblingElement there is no parent, and nothing is created.
    TiXmlNode* parent = parentNode();
    if (!parent)
        return;
    auto* element = new TiXmlElement(name ? name : "");
    parent->LinkEndChild(element);
    // The document owns the element from the link onwards; the stack only borrows it. Each call
    // goes one level deeper and needs its own popElement.
    mElementStack.push_back(element);
}

void SimXMLDocument::addNewElement(const char* name)
{
    if (!mDocument)
        return;
    const std::uint32_t depth = mElementStack.size();
    // From depth 2 on, the entry below the top is the parent of the current element. With a and b
    // on the stack, index 0 gives a, the new element becomes a's last child and takes b's place,
    // and the depth stays 2, so repeated calls build a row of siblings with a single pop at the
    // end.
    if (depth >= 2)
    {
        TiXmlElement* parent = mElementStack[depth - 2];
        // An entry below the top can itself be null; such a level cannot take a child, so nothing
        // is added.
        if (!parent)
            return;
        auto* element = new TiXmlElement(name ? name : "");
        parent->LinkEndChild(element);
        // Only the entry is replaced, so this also fills the null left at the top by a failed
        // nextSiblingElement.
        mElementStack.last() = element;
        return;
    }
    auto* element = new TiXmlElement(name ? name : "");
    mDocument->LinkEndChild(element);
    mElementStack.push_back(element);
}

void SimXMLDocument::addHeader()
{
    // The declaration goes after whatever the document already holds. XML expects it first, so
    // call this on an empty document, before the root element is added.
    if (mDocument)
        mDocument->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "yes"));
}

void SimXMLDocument::addComment(const char* comment)
{
    // The comment goes to the end of the document whatever element is current, whereas readComment
    // looks inside the current element. To read it back, the stack must be empty.
    if (mDocument)
        mDocument->LinkEndChild(new TiXmlComment(comment ? comment : ""));
}

const char* SimXMLDocument::readComment(std::int32_t index)
{
    mCurrentAttribute = nullptr;
    if (!mDocument)
        return "";
    // Both levels step through every kind of child node, so that a comment
    // at any position of an element is found as it is in the document.
    const TiXmlNode* node = nullptr;
    // With an empty stack the document's own children are searched. A null top matches neither
    // branch, so node stays null and the answer is empty.
    if (mElementStack.empty())
        node = mDocument->FirstChild();
    else if (const TiXmlElement* current = currentElement())
        node = current->FirstChild();
    // All nodes count, unlike in pushChildElement. For a declaration, a comment and a root
    // element, index 1 gives the comment, and 0 and 2 give an empty text.
    for (std::int32_t i = 0; node && i < index; ++i)
        node = node->NextSibling();
    // The conversion gives null for any other kind of node, so a wrong index reads as empty and
    // never as another node's value.
    const TiXmlComment* comment = node ? node->ToComment() : nullptr;
    return comment ? comment->Value() : "";
}

void SimXMLDocument::addText(const char* text)
{
    TiXmlElement* current = currentElement();
    if (!current)
        return;
    auto* node = new TiXmlText(text ? text : "");
    // Written as ordinary text, so special characters such as < are saved as entities and not
    // inside a CDATA section.
    node->SetCDATA(false);
    current->LinkEndChild(node);
}

const char* SimXMLDocument::getText() const
{
    const TiXmlElement* current = currentElement();
    // Only the first child is looked at. For <a>x<b/>y</a> the answer is "x"; when a comment or an
    // element comes first, it is empty even if text follows.
    const TiXmlNode* first = current ? current->FirstChild() : nullptr;
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? text->Value() : "";
}

void SimXMLDocument::removeText()
{
    TiXmlElement* current = currentElement();
    TiXmlNode* first = current ? current->FirstChild() : nullptr;
    // Removes the same node that getText reads, and the library deletes it, so a pointer obtained
    // from getText earlier is no longer valid. In <a>x<b/>y</a> only x goes, and getText then
    // answers empty because b comes first.
    if (first && first->ToText())
        current->RemoveChild(first);
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
// From here on, each wrapper takes the object as its first parameter, because the export and
// script templates are given plain functions. Texts arrive as String values and go in as character
// pointers.
void xmlReset(SimXMLDocument* object)
{
    object->reset();
}
void xmlClear(SimXMLDocument* object)
{
    object->clear();
}
bool xmlLoadFile(SimXMLDocument* object, String fileName)
{
    return object->loadFile(fileName.c_str());
}
bool xmlSaveFile(SimXMLDocument* object, String fileName)
{
    return object->saveFile(fileName.c_str());
}
void xmlParse(SimXMLDocument* object, String xmlString)
{
    object->parse(xmlString.c_str());
}
String xmlGetErrorDesc(SimXMLDocument* object)
{
    // The method's pointer leads into the document or the guard text, both of which a later call
    // can change, so the wrappers hand back a String made from it and not the pointer itself.
    return String(object->getErrorDesc());
}
void xmlClearError(SimXMLDocument* object)
{
    object->clearError();
}
bool xmlPushFirstChildElement(SimXMLDocument* object, String name)
{
    return object->pushFirstChildElement(name.c_str());
}
bool xmlPushChildElement(SimXMLDocument* object, std::int32_t index)
{
    return object->pushChildElement(index);
}
bool xmlNextSiblingElement(SimXMLDocument* object, String name)
{
    return object->nextSiblingElement(name.c_str());
}
String xmlElementValue(SimXMLDocument* object)
{
    return String(object->elementValue());
}
void xmlPopElement(SimXMLDocument* object)
{
    object->popElement();
}
String xmlAttribute(SimXMLDocument* object, String attributeName)
{
    return String(object->attribute(attributeName.c_str()));
}
float xmlAttributeF32(SimXMLDocument* object, String attributeName)
{
    return object->attributeF32(attributeName.c_str());
}
std::int32_t xmlAttributeS32(SimXMLDocument* object, String attributeName)
{
    return object->attributeS32(attributeName.c_str());
}
bool xmlAttributeExists(SimXMLDocument* object, String attributeName)
{
    return object->attributeExists(attributeName.c_str());
}
String xmlFirstAttribute(SimXMLDocument* object)
{
    return String(object->firstAttribute());
}
String xmlLastAttribute(SimXMLDocument* object)
{
    return String(object->lastAttribute());
}
String xmlNextAttribute(SimXMLDocument* object)
{
    return String(object->nextAttribute());
}
String xmlPrevAttribute(SimXMLDocument* object)
{
    return String(object->prevAttribute());
}
void xmlSetAttribute(SimXMLDocument* object, String attributeName, String value)
{
    object->setAttribute(attributeName.c_str(), value.c_str());
}
void xmlSetObjectAttributes(SimXMLDocument* object, String objectID)
{
    object->setObjectAttributes(objectID.c_str());
}
void xmlPushNewElement(SimXMLDocument* object, String name)
{
    object->pushNewElement(name.c_str());
}
void xmlAddNewElement(SimXMLDocument* object, String name)
{
    object->addNewElement(name.c_str());
}
void xmlAddHeader(SimXMLDocument* object)
{
    object->addHeader();
}
void xmlAddComment(SimXMLDocument* object, String comment)
{
    object->addComment(comment.c_str());
}
String xmlReadComment(SimXMLDocument* object, std::int32_t index)
{
    return String(object->readComment(index));
}
void xmlAddText(SimXMLDocument* object, String text)
{
    object->addText(text.c_str());
}
String xmlGetText(SimXMLDocument* object)
{
    return String(object->getText());
}
void xmlRemoveText(SimXMLDocument* object)
{
    object->removeText();
}
void xmlAddData(SimXMLDocument* object, String text)
{
    object->addData(text.c_str());
}
String xmlGetData(SimXMLDocument* object)
{
    return String(object->getData());
}
} // namespace

ENGINE_EXPORT_CREATE(SimXMLDocument);
ENGINE_EXPORT_STATIC_GET_TYPE(SimXMLDocument);

// Methods without arguments leave the interpreter's count check open (bounds
// 0 and 0), as they always have for this class.
#define SIMXML_SCRIPT_METHOD0(method, impl, prototype, doc)                                                  \
    ENGINE_EXPORT_METHOD0(SimXMLDocument, method, impl, prototype, doc);                                     \
    using engineScript_SimXMLDocument_##method =                                                             \
        EngineAPI::ScriptMethod<&impl, &engineDefaults_SimXMLDocument_##method>;                             \
    static ConsoleConstructor engineScriptRecord_SimXMLDocument_##method(                                    \
        "SimXMLDocument", #method, &engineScript_SimXMLDocument_##method::call, doc, 0, 0)

// Each use creates the engine export and a static script record under the same name, so the two
// interfaces share one implementation. The method's name is part of the generated identifiers, so
// it may appear only once for this class.
SIMXML_SCRIPT_METHOD0(reset, xmlReset, "virtual void reset()",
                      "Empty the document, the element stack and the attribute cursor. The same as clear().");
SIMXML_SCRIPT_METHOD0(clear, xmlClear, "virtual void clear()",
                      "Empty the document, the element stack and the attribute cursor. The same as reset().");
ENGINE_SCRIPT_METHOD(SimXMLDocument, loadFile, xmlLoadFile, "virtual bool loadFile( const char* fileName )",
                     "Empty the document, then load it from a file.\n@param fileName Native path of the XML "
                     "file.\n@return Whether the file was read and parsed.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, saveFile, xmlSaveFile, "virtual bool saveFile( const char* fileName )",
                     "Write the document to a file.\n@param fileName Native path of the file to "
                     "write.\n@return Whether the file was written.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, parse, xmlParse, "virtual void parse( const char* xmlString )",
                     "Empty the document, then parse it from a text. Errors show through "
                     "getErrorDesc().\n@param xmlString The XML text.");
SIMXML_SCRIPT_METHOD0(
    getErrorDesc, xmlGetErrorDesc, "virtual const char* getErrorDesc()",
    "The description of the document's last error.\n@return The description, empty when there is none.");
SIMXML_SCRIPT_METHOD0(clearError, xmlClearError, "virtual void clearError()",
                      "Forget the document's last error.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, pushFirstChildElement, xmlPushFirstChildElement,
                     "virtual bool pushFirstChildElement( const char* name )",
                     "Make the first child element with this name the current element.\n@param name The "
                     "element name, compared with case.\n@return Whether there was such an element.");
ENGINE_SCRIPT_METHOD(
    SimXMLDocument, pushChildElement, xmlPushChildElement, "virtual bool pushChildElement( S32 index )",
    "Make the child element at this index (counting elements only) the current element.\n@param index "
    "Position among the child elements, from 0.\n@return Whether there was such an element.");
ENGINE_SCRIPT_METHOD(
    SimXMLDocument, nextSiblingElement, xmlNextSiblingElement,
    "virtual bool nextSiblingElement( const char* name )",
    "Replace the current element by its next sibling element with this name.\n@param name The element name, "
    "compared with case.\n@return Whether there was one; when not, pop the empty entry with popElement().");
SIMXML_SCRIPT_METHOD0(
    elementValue, xmlElementValue, "virtual const char* elementValue()",
    "The current element's name.\n@return The name, or an empty string without a current element.");
SIMXML_SCRIPT_METHOD0(popElement, xmlPopElement, "virtual void popElement()",
                      "Make the previous element current again.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, attribute, xmlAttribute,
                     "virtual const char* attribute( const char* attributeName )",
                     "The value of an attribute of the current element.\n@param attributeName The "
                     "attribute's name.\n@return Its value, or an empty string when it is missing.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, attributeExists, xmlAttributeExists,
                     "virtual bool attributeExists( const char* attributeName )",
                     "Whether the current element has an attribute.\n@param attributeName The attribute's "
                     "name.\n@return True also when its value is empty.");
SIMXML_SCRIPT_METHOD0(firstAttribute, xmlFirstAttribute, "virtual const char* firstAttribute()",
                      "Move the attribute cursor to the current element's first attribute.\n@return Its "
                      "name, or an empty string.");
SIMXML_SCRIPT_METHOD0(lastAttribute, xmlLastAttribute, "virtual const char* lastAttribute()",
                      "Move the attribute cursor to the current element's last attribute.\n@return Its name, "
                      "or an empty string.");
SIMXML_SCRIPT_METHOD0(nextAttribute, xmlNextAttribute, "virtual const char* nextAttribute()",
                      "Move the attribute cursor to the following attribute.\n@return Its name, or an empty "
                      "string past the last one.");
SIMXML_SCRIPT_METHOD0(prevAttribute, xmlPrevAttribute, "virtual const char* prevAttribute()",
                      "Move the attribute cursor to the preceding attribute.\n@return Its name, or an empty "
                      "string before the first one.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, setAttribute, xmlSetAttribute,
                     "virtual void setAttribute( const char* attributeName, const char* value )",
                     "Set an attribute of the current element.\n@param attributeName The attribute's "
                     "name.\n@param value Its new value.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, setObjectAttributes, xmlSetObjectAttributes,
                     "virtual void setObjectAttributes( const char* objectID )",
                     "Write an object into the current element: its name as \"Name\" and one \"Property\" "
                     "child per field it would save.\n@param objectID Name, id or path of the object.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, pushNewElement, xmlPushNewElement,
                     "virtual void pushNewElement( const char* name )",
                     "Append a new child element to the current element (or to the document) and make it "
                     "current.\n@param name The new element's name.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, addNewElement, xmlAddNewElement,
                     "virtual void addNewElement( const char* name )",
                     "Append a new element beside the current element and make it current.\n@param name The "
                     "new element's name.");
SIMXML_SCRIPT_METHOD0(addHeader, xmlAddHeader, "virtual void addHeader()",
                      "Append the XML declaration (version 1.0, utf-8, standalone) to the document.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, addComment, xmlAddComment,
                     "virtual void addComment( const char* comment )",
                     "Append a comment to the document.\n@param comment The comment's text.");
ENGINE_SCRIPT_METHOD(
    SimXMLDocument, readComment, xmlReadComment, "virtual const char* readComment( S32 index )",
    "The comment at a child position of the current element (or of the document).\n@param index Position "
    "among all child nodes, from 0.\n@return The comment's text, or an empty string.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, addText, xmlAddText, "virtual void addText( const char* text )",
                     "Append a text to the current element.\n@param text The text.");
SIMXML_SCRIPT_METHOD0(getText, xmlGetText, "virtual const char* getText()",
                      "The current element's leading text.\n@return The text, or an empty string.");
SIMXML_SCRIPT_METHOD0(removeText, xmlRemoveText, "virtual void removeText()",
                      "Remove the current element's leading text.");
ENGINE_SCRIPT_METHOD(SimXMLDocument, addData, xmlAddData, "virtual void addData( const char* text )",
                     "Append a text to the current element; the same as addText().\n@param text The text.");
SIMXML_SCRIPT_METHOD0(
    getData, xmlGetData, "virtual const char* getData()",
    "The current element's leading text; the same as getText().\n@return The text, or an empty string.");

#undef SIMXML_SCRIPT_METHOD0

// Script methods only: attribute() covers both.
namespace
{
// The script templates take the address of these default sets as a template argument, so they have
// to be named objects with static storage, not temporaries.
const EngineAPI::DefaultsOf<&xmlAttributeF32>::Type gAttributeF32Defaults{};
const EngineAPI::DefaultsOf<&xmlAttributeS32>::Type gAttributeS32Defaults{};
using AttributeF32Script = EngineAPI::ScriptMethod<&xmlAttributeF32, &gAttributeF32Defaults>;
using AttributeS32Script = EngineAPI::ScriptMethod<&xmlAttributeS32, &gAttributeS32Defaults>;
// Registered by hand with a record of its own, so the method can be called from script without an
// engine export beside it.
ConsoleConstructor gAttributeF32Record("SimXMLDocument", "attributeF32", &AttributeF32Script::call,
                                       "( const char* attributeName )\nAn attribute of the current element "
                                       "read as a number.\n@deprecated Use attribute().",
                                       AttributeF32Script::minArgs(0), AttributeF32Script::maxArgs());
ConsoleConstructor gAttributeS32Record("SimXMLDocument", "attributeS32", &AttributeS32Script::call,
                                       "( const char* attributeName )\nAn attribute of the current element "
                                       "read as a decimal integer.\n@deprecated Use attribute().",
                                       AttributeS32Script::minArgs(0), AttributeS32Script::maxArgs());
} // namespace
