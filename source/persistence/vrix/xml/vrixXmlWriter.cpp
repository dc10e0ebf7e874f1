// The XML form of a write-node tree: one element per object, attributes for
// the name and fields, child elements, then "<Class>.<Node>" custom elements.
#include "persistence/vrix/xml/vrixXmlWriter.h"

#include <cstring>
#include <string>

#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/stream.h"
#include "persistence/vrix/fsTiXml.h"
#include "persistence/vrix/vrix.h"
#include "persistence/vrix/vrixWriteNode.h"
#include "platform/platformPaths.h"

namespace
{
// Turns a tree of write nodes into a TinyXML document and prints it on a stream. The whole element
// tree is built first by two helpers that call each other, one for objects and one for custom
// nodes below the top level. Each element is allocated with new and passes to its parent through
// LinkEndChild, so one that is dropped before linking has to be deleted by hand. The schema
// attributes are added to the finished root element, just before printing.
constexpr const char* kSchemaVariable = "$pref::K7Z::VRIXSchema";

TiXmlElement* objectElement(const VrixWriteNode* node);

/// A custom node below the top level; null when it produces nothing.
TiXmlElement* customNodeElement(const VrixCustomNode* node)
{
    if (node->getIgnoreEmpty() && node->isEmpty())
        return nullptr;
    // A custom node that carries an object is written as that object's element; its own name, text
    // and fields are not used then.
    if (node->getNodeObject() && node->getObjectWriteNode())
        return objectElement(node->getObjectWriteNode());

    auto* element = new TiXmlElement(node->getNodeName().c_str());
    if (*node->getNodeTextValue())
        element->LinkEndChild(new TiXmlText(node->getNodeTextValue()));
    for (const VrixCustomField* field : node->getFields())
        element->SetAttribute(field->getFieldName().c_str(), field->getFieldValue());
    for (const VrixCustomNode* child : node->getChildren())
        if (TiXmlElement* childElement = customNodeElement(child))
            element->LinkEndChild(childElement);
    // A node can pass the first test and still come out bare, for instance when all its children
    // returned null. Text is linked as a child, so a node with text is kept.
    if (node->getIgnoreEmpty() && !element->FirstAttribute() && !element->FirstChild())
    {
        delete element;
        return nullptr;
    }
    return element;
}

TiXmlElement* objectElement(const VrixWriteNode* node)
{
    auto* element = new TiXmlElement(node->mObject->getClassName());
    if (node->mRefId != 0)
        element->SetAttribute("VrixId", static_cast<int>(node->mRefId));
    // A reference keeps just the class name and ids. Returning here leaves out name, fields and
    // children, and the referenced node is not walked again from this place.
    if (node->mReferencedNode)
    {
        element->SetAttribute("VrixRefId", static_cast<int>(node->mReferencedNode->mRefId));
        return element;
    }
    if (!node->mObjectName.isNull())
        element->SetAttribute("Name", node->mObjectName.c_str());
    for (const VrixWriteField& field : node->mFields)
        element->SetAttribute(field.mName.c_str(), field.mValue.c_str());

    if (node->mChildren)
        for (const VrixWriteNode* child : *node->mChildren)
            element->LinkEndChild(objectElement(child));

    for (const VrixCustomNode* custom : node->mCustomNodes.getList())
    {
        // The name is built in a 256-byte buffer, as readers expect it.
        std::string name = std::string(element->Value()) + "." + custom->getNodeName().c_str();
        // 255 characters and the terminator fill that buffer; a longer name loses its tail.
        if (name.size() > 255)
            name.resize(255);
        auto* customElement = new TiXmlElement(name.c_str());
        for (const VrixCustomNode* child : custom->getChildren())
            if (TiXmlElement* childElement = customNodeElement(child))
                customElement->LinkEndChild(childElement);
        if (custom->getIgnoreEmpty() && !customElement->FirstChild())
        {
            delete customElement;
            continue;
        }
        element->LinkEndChild(customElement);
    }
    return element;
}
} // namespace

bool VrixXmlWriter::write(Stream& stream, const VrixWriteNode* root)
{
    fsTiXmlDocument document;
    TiXmlElement* rootElement = objectElement(root);
    document.LinkEndChild(rootElement);

    const char* schema = Con::getVariableText(kSchemaVariable);
    if (schema && *schema)
    {
        char expanded[1024];
        // A failed expansion becomes an empty path, so the call below still gets a terminated
        // string.
        if (!expandScriptFilename(expanded, schema))
            expanded[0] = 0;
        std::string folder = mVrix.getFilePathBuffer();
        // The document's folder is its path up to the last '/': "game/ui/main.gui" gives
        // "game/ui", and a bare file name gives an empty folder.
        const std::size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        rootElement->SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
        const InternedString relative = Platform::makeRelativePath(expanded, folder.c_str());
        rootElement->SetAttribute("xsi:noNamespaceSchemaLocation", relative.isNull() ? "" : relative.c_str());
    }

    // These bytes are the UTF-8 byte order mark, which has to precede all other text of the
    // document.
    if (document.hasByteOrderMark())
    {
        static const unsigned char mark[3] = {0xEF, 0xBB, 0xBF};
        stream.write(3, mark);
    }
    document.print(stream);
    return stream.getStatus() == Stream::Ok;
}
