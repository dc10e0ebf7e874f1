// Vrix XML elements back into objects.
#include "persistence/vrix/xml/vrixXmlReader.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <tinyxml.h>

#include "console/console.h"
#include "persistence/vrix/vrix.h"
#include "persistence/vrix/vrixCustomNodes.h"

namespace
{
/// The first attribute of that name (without case) read as a number; 0 when absent.
std::uint32_t idAttribute(const TiXmlElement& element, const char* name)
{
    // Text without leading digits also gives 0, so 0 always means "no id": "12" yields 12, "abc"
    // yields 0.
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        if (strcasecmp(attribute->Name(), name) == 0)
            return static_cast<std::uint32_t>(std::strtoul(attribute->Value(), nullptr, 10));
    return 0;
}

// nameToo decides whether Name counts as reserved. Custom elements pass false, so there a Name
// attribute is kept as an ordinary field.
bool isReservedAttribute(const char* name, bool nameToo)
{
    return strcasecmp(name, "VrixId") == 0 || strcasecmp(name, "VrixRefId") == 0 ||
           (nameToo && strcasecmp(name, "Name") == 0);
}
} // namespace

SimObject* VrixXmlReader::read(const TiXmlElement* root)
{
    SimObject* object = root ? readElement(*root) : nullptr;
    keepMadeObjects(object);
    return object;
}

// objectElement -> '<' Class attributes ( childObject | '<' Class '.' Node customElements )* '>'
SimObject* VrixXmlReader::readElement(const TiXmlElement& element)
{
    // A reference is settled first: no object is created, and the element's other attributes and
    // its children are ignored.
    const std::uint32_t referenced = idAttribute(element, "VrixRefId");
    if (referenced != 0)
        return findReference(referenced);
    const std::uint32_t refId = idAttribute(element, "VrixId");

    SimObject* object = createObject(element.Value());
    if (!object)
        return nullptr;

    // The name is held back for registerObject and not set as a field. If it occurs twice in
    // differing case, the first one wins.
    const char* name = nullptr;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
    {
        if (strcasecmp(attribute->Name(), "Name") == 0)
        {
            if (!name)
                name = attribute->Value();
            continue;
        }
        if (!isReservedAttribute(attribute->Name(), false))
            setField(object, attribute->Name(), attribute->Value());
    }
    // Runs after the fields are set, so the object is registered with its values, and before the
    // children are read, so its id is handed over ahead of any reference inside them.
    if (!registerObject(object, name, refId))
        return nullptr;

    VrixCustomNodes customNodes;
    if (element.FirstChild())
    {
        // Null for a class that cannot hold children. Custom nodes are still read in that case;
        // only plain child elements are refused.
        auto* children = dynamic_cast<VrixChildren*>(object);
        for (const TiXmlElement* child = element.FirstChildElement(); child;
             child = child->NextSiblingElement())
        {
            // A dot marks custom data: "Shape.Frames" becomes the node "Frames". The part before
            // the dot is not compared with the parent's class.
            const char* dot = std::strchr(child->Value(), '.');
            if (dot)
            {
                if (!child->FirstChild())
                    continue;
                VrixCustomNode* custom = customNodes.addNode(dot + 1);
                for (const TiXmlElement* cell = child->FirstChildElement(); cell;
                     cell = cell->NextSiblingElement())
                    readCustomElement(*cell, *custom);
                continue;
            }
            if (!children)
            {
                Con::warnLine(
                    "Vrix: Child element '%s' found under parent '%s' but object cannot have children.",
                    child->Value(), element.Value());
                continue;
            }
            // A child that fails to read is left out, and its siblings are still read.
            if (SimObject* childObject = readElement(*child))
                attachChild(object, childObject);
        }
        // Called only when the element has some child node, and before finishObject gets the same
        // nodes.
        object->onVrixCustomRead(&customNodes);
    }
    finishObject(object, customNodes);
    return object;
}

void VrixXmlReader::readCustomElement(const TiXmlElement& element, VrixCustomNode& parent)
{
    // Either id marks an object inside custom data. readElement handles both cases, a new object
    // or a reference to an earlier one; anything else is plain nested data.
    if (idAttribute(element, "VrixId") != 0 || idAttribute(element, "VrixRefId") != 0)
    {
        if (SimObject* object = readElement(element))
            parent.addNode(object);
        return;
    }
    VrixCustomNode* node = parent.addNode(element.Value());
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
        if (!isReservedAttribute(attribute->Name(), false))
            (void)node->addField(attribute->Name(), attribute->Value());
    // Text counts only as the first child; text that follows an element is not read.
    if (const TiXmlNode* first = element.FirstChild(); first && first->ToText())
        (void)node->setNodeText(first->Value());
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        readCustomElement(*child, *node);
}
