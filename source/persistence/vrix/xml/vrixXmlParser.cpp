// Visiting the properties of a Vrix XML file.
#include "persistence/vrix/xml/vrixXmlParser.h"

#include <memory>

#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "core/stream/fileStream.h"
#include "core/util/str.h"
#include "persistence/vrix/fsTiXml.h"

// Loads an XML file into a document, walks its elements depth first and shows each attribute to
// the visitor as a property. New values go into the document in memory, and mDocumentChanged,
// shared by both methods, decides whether the file is saved after the walk.
bool VrixXmlParser::parseFile(const char* fileName, VrixVisitor& visitor)
{
    char expanded[1024];
    if (!expandScriptFilename(expanded, fileName ? fileName : ""))
        expanded[0] = 0;

    // The engine's paths name drives and volumes, so the file is read and
    // written through the engine's streams; the saved layout is TinyXML's.
    fsTiXmlDocument document;
    FileStream stream;
    const bool loaded =
        stream.open(String(expanded), Quenor::FS::AccessMode::Read) && document.LoadFile(stream);
    // Closed before the visit because a changed document is saved to the same path.
    stream.close();
    if (!loaded || !document.RootElement())
    {
        Con::warnLine("VrixXmlParser: Could not load Vrix XML file from stream.");
        return false;
    }

    mParseFilename = StringTable::get().insert(expanded);
    mDocumentChanged = false;
    auto state = std::make_unique<VrixPropertyState>();
    // The result is ignored on purpose: a visitor that stops early is no failure, and changes made
    // up to then are still saved.
    visitElement(*document.RootElement(), visitor, *state, true);
    mParseFilename = StringTable::get().getEmptyName();

    if (mDocumentChanged && !fsTiXmlSaveInLibraryLayout(document, expanded))
    {
        Con::warnLine("VrixXmlParser: Could not save Vrix XML document.");
        return false;
    }
    return true;
}

bool VrixXmlParser::visitElement(TiXmlElement& element, VrixVisitor& visitor, VrixPropertyState& state,
                                 bool root)
{
    const InternedString objectName = StringTable::get().insert(element.Value());
    for (TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next())
    {
        state.reset(objectName, StringTable::get().insert(attribute->Name()), attribute->Value(), root);
        const bool goOn = visitor.visitProperty(*this, state);
        // Stored before goOn is tested, so a visitor can change a value and stop in the same call.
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
    // Children are visited only if the first child node is an element; after leading text the
    // whole subtree is passed over.
    const TiXmlNode* first = element.FirstChild();
    if (!first || !first->ToElement())
        return true;
    for (TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        if (!visitElement(*child, visitor, state, false))
            return false;
    return true;
}
