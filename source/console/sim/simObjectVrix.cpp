// What every simulation object does for Vrix persistence itself: its
// progenitor file and the reading of array fields from custom nodes.
#include <cctype>
#include <cstdio>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/sim/simObject.h"
#include "persistence/vrix/vrixCustomNodes.h"

void SimObject::setProgenitorFile(const char* file)
{
    mProgenitorFile = StringTable::get().insert(file ? file : "");
}

void SimObject::onVrixCustomRead(VrixCustomNodes* customNodes)
{
    AbstractClassRep* rep = getClassRep();
    if (!customNodes || !rep)
        return;
    const AbstractClassRep::FieldList& fields = rep->getFieldList();
    for (const AbstractClassRep::Field& record : fields)
    {
        const bool arrayStart = record.type == AbstractClassRep::ArrayBeginMarker;
        if (!arrayStart && (record.isMarker() || record.elementCount <= 1))
            continue;

        // An array's node is named by the array; a field of several elements
        // by its name with a capital (on a copy) and "s".
        const VrixCustomNode* node = nullptr;
        std::string cellName = record.name.c_str() ? record.name.c_str() : "";
        if (arrayStart && record.groupName && *record.groupName)
            node = customNodes->findNode(record.groupName);
        else
        {
            if (!cellName.empty())
                cellName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cellName[0])));
            node = customNodes->findNode((cellName + "s").c_str());
        }
        if (!node)
            continue;

        std::uint32_t cellIndex = 0;
        char indexText[16];
        for (const VrixCustomNode* cell : node->getChildren())
        {
            if (strcasecmp(cell->getNodeName().c_str(), cellName.c_str()) != 0)
            {
                Con::warnLine(
                    "SimObject::onVrixCustomRead() - Encountered an unknown custom name of '%s'.  Only '%s' "
                    "is valid.",
                    cell->getNodeName().c_str(), cellName.c_str());
                continue;
            }
            std::snprintf(indexText, sizeof(indexText), "%u", cellIndex);
            for (const VrixCustomField* field : cell->getFields())
            {
                const AbstractClassRep::Field* target = nullptr;
                for (const AbstractClassRep::Field& candidate : fields)
                    if (!candidate.isMarker() && candidate.name.c_str() &&
                        strcasecmp(candidate.name.c_str(), field->getFieldName().c_str()) == 0)
                    {
                        target = &candidate;
                        break;
                    }
                if (!target)
                {
                    Con::warnLine(
                        "SimObject::onVrixCustomRead() - Encountered an unknown custom field name of '%s'.",
                        field->getFieldName().c_str());
                    continue;
                }
                setDataField(target->name, indexText, field->getFieldValue());
            }
            ++cellIndex;
        }
    }
}
