// Arbitrary bytes parsed as an XML document, then walked the way scripts and
// the settings reader walk one: children by index and by name, sibling runs
// to their null end, the attribute cursor both ways, texts and comments.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/library/simXMLDocument.h"
#include "console/sim/sim.h"
#include "fuzzReach.h"

namespace
{
void walk(SimXMLDocument& document, int depth)
{
    for (std::int32_t index = 0; index < 8 && document.pushChildElement(index); ++index)
    {
        const std::string name = document.elementValue();
        std::string seen = document.firstAttribute();
        for (int i = 0; i < 4; ++i)
            seen += document.nextAttribute();
        seen += document.lastAttribute();
        seen += document.prevAttribute();
        (void)document.attributeExists(seen.c_str());
        (void)document.attributeS32(name.c_str());
        (void)document.getText();
        (void)document.readComment(index);
        if (depth < 16)
            walk(document, depth + 1);
        document.popElement();

        if (document.pushFirstChildElement(name.c_str()))
        {
            while (document.nextSiblingElement(name.c_str()))
                (void)document.elementValue();
            document.popElement();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool initialised = []
    {
        Sim::init();
        return true;
    }();
    (void)initialised;

    auto* document = new SimXMLDocument;
    if (!document->addToSim())
    {
        delete document;
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    document->parse(text.c_str());
    (void)document->getErrorDesc();
    walk(*document, 0);
    document->readComment(1);
    document->deleteObject();
    fuzz::reachedReader();
    return 0;
}
