// Visiting the properties of a Vrix XML file.
#include "persistence/vrix/xml/vrixXmlParser.h"

#include <memory>

#include "console/console.h"
#include "console/consolePaths.h"
#include "persistence/vrix/fsTiXml.h"

bool VrixXmlParser::parseFile(const char* fileName, VrixVisitor& visitor)
{
    char expanded[1024];
    if (!expandScriptFilename(expanded, fileName ? fileName : ""))
        expanded[0] = 0;

    // The file is read and written directly, as TinyXML does it, so that a
    // visitor may also scan files outside the mounted volumes.
    fsTiXmlDocument document;
    if (!document.TiXmlDocument::LoadFile(expanded) || !document.RootElement())
    {
        Con::warnLine("VrixXmlParser: Could not load Vrix XML file from stream.");
        return false;
    }

    mParseFilename = StringTable::get().insert(expanded);
    mDocumentChanged = false;
    auto state = std::make_unique<VrixPropertyState>();
    visitElement(*document.RootElement(), visitor, *state, true);
    mParseFilename = StringTable::get().getEmptyName();

    if (mDocumentChanged && !document.TiXmlDocument::SaveFile(expanded))
    {
        Con::warnLine("VrixXmlParser: Could not save Vrix XML document.");
        return false;
    }
    return true;
}

bool VrixXmlParser::visitElement(TiXmlElement& element, VrixVisitor& visitor, VrixPropertyState& state, bool root)
{
    const InternedString objectName = StringTable::get().insert(element.Value());
    for (TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
    {
        state.reset(objectName, StringTable::get().insert(attribute->Name()), attribute->Value(), root);
        const bool goOn = visitor.visitProperty(*this, state);
        if (state.getPropertyChanged())
        {
            attribute->SetValue(state.getPropertyValue());
            mDocumentChanged = true;
        }
        if (!goOn)
            return false;
    }
    if (visitor.visitsRootOnly())
        return false;
    const TiXmlNode* first = element.FirstChild();
    if (!first || !first->ToElement())
        return true;
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        if (!visitElement(*child, visitor, state, false))
            return false;
    return true;
}
