// Writing objects as script text, and saving one into a script file.
#include "console/sim/simObjectTextForm.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleObject.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/str.h"

namespace SimObjectText
{
namespace
{
constexpr const char* LineEnd = "\r\n";

void writeText(Stream& stream, const String& text)
{
    stream.write(text.length(), text.c_str());
}

void writeIndent(Stream& stream, std::uint32_t tabStop)
{
    static const char spaces[] = "                                                                ";
    std::uint32_t count = tabStop * 3;
    while (count)
    {
        const std::uint32_t take = std::min<std::uint32_t>(count, sizeof(spaces) - 1);
        stream.write(take, spaces);
        count -= take;
    }
}

/// The name a header carries: empty when asked for none, or when the name
/// is not one the script can read back as a name.
const char* headerName(SimObject* object, bool withoutNames)
{
    const InternedString name = object->getName();
    if (withoutNames || name.isNull() || !*name.c_str())
        return "";
    if (!Con::isScriptName(name.c_str()))
    {
        Con::errorLine(
            "SimObject::write - name '%s' of object %u is not a valid script name; written without it",
            name.c_str(), object->getId());
        return "";
    }
    return name.c_str();
}

void writeHeader(SimObject* object, Stream& stream, std::uint32_t tabStop, const char* keyword,
                 const char* name)
{
    writeIndent(stream, tabStop);
    writeText(stream, String::format("%s %s(%s) {", keyword, object->getClassName(), name));
    writeText(stream, String(LineEnd));
}

void writeClosing(Stream& stream, std::uint32_t tabStop)
{
    writeIndent(stream, tabStop);
    writeText(stream, String("};\r\n"));
}

void writeDynamicFieldLines(SimObject* object, Stream& stream, std::uint32_t tabStop)
{
    SimFieldDictionary* dictionary = object->getFieldDictionary();
    if (!dictionary || !object->getCanSaveDynamicFields())
        return;
    std::vector<SimFieldDictionary::Entry*> entries;
    for (SimFieldDictionaryIterator it(dictionary); *it; ++it)
    {
        SimFieldDictionary::Entry* entry = *it;
        if (entry->slotName.isNull() || object->isField(entry->slotName, true, false))
            continue;
        if (!object->fieldWriteFilter(entry->slotName, entry->value()))
            continue;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const SimFieldDictionary::Entry* a, const SimFieldDictionary::Entry* b)
              { return strcasecmp(a->slotName.c_str(), b->slotName.c_str()) < 0; });

    ConsoleBaseType* plain = ConsoleBaseType::getTypeByName("TypeString");
    for (const SimFieldDictionary::Entry* entry : entries)
    {
        // A dynamic field's name comes from script data: anything but a name
        // would turn the assignment into other statements.
        if (!Con::isScriptName(entry->slotName.c_str()))
        {
            Con::errorLine(
                "SimObject::writeFields - dynamic field '%s' of object %u is not a valid script name; "
                "left out",
                entry->slotName.c_str(), object->getId());
            continue;
        }
        String line;
        if (entry->type && entry->type != plain)
        {
            line += entry->type->getTypeName().c_str();
            line += " ";
        }
        line += entry->slotName.c_str();
        line += " = ";
        line += Con::quoteScriptString(entry->value());
        line += ";\r\n";
        writeIndent(stream, tabStop + 1);
        writeText(stream, line);
    }
}

bool isSelected(SimObject* object)
{
    return object->isSelected();
}
} // namespace

void writeFieldLines(SimObject* object, Stream& stream, std::uint32_t tabStop)
{
    const AbstractClassRep* rep = object->getClassRep();
    if (rep)
    {
        for (const AbstractClassRep::Field& field : rep->getFieldList())
        {
            if (field.isMarker() || field.name.isNull())
                continue;
            for (std::int32_t i = 0; i < field.elementCount; ++i)
            {
                const String index = String::format("%d", i);
                const char* read = object->getDataField(field.name, index.c_str());
                if (!read || !*read)
                    continue;
                // The read may live in a shared buffer that the filter reuses.
                const String value(read);
                if (!object->fieldWriteFilter(field.name, value.c_str()))
                    continue;
                // File names are stored expanded; the text carries the short
                // form so that it still reads right when the folders move.
                char collapsed[Con::PathBufferSize];
                const char* written = value.c_str();
                if (Con::isFilenameType(ConsoleBaseType::getType(field.type)))
                {
                    Con::collapseScriptPath(collapsed, sizeof(collapsed), written);
                    written = collapsed;
                }
                String line(field.spelling ? field.spelling : field.name.c_str());
                if (field.elementCount != 1)
                    line += String::format("[%d]", i);
                line += " = ";
                line += Con::quoteScriptString(written);
                line += ";\r\n";
                writeIndent(stream, tabStop);
                writeText(stream, line);
            }
        }
    }
    writeDynamicFieldLines(object, stream, tabStop);
}

void write(SimObject* object, Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    if (object)
        object->write(stream, tabStop, flags);
}

void writeDataBlock(SimDataBlock* dataBlock, Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    if (!dataBlock || ((flags & WriteSelectedOnly) && !isSelected(dataBlock)))
        return;
    writeHeader(dataBlock, stream, tabStop,
                SimDataBlock::isDataBlockId(dataBlock->getId()) ? "datablock" : "new",
                headerName(dataBlock, false));
    dataBlock->writeFieldLines(stream, tabStop + 1);
    writeClosing(stream, tabStop);
}

void writeSet(SimSet* set, Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    if (!set)
        return;
    set->lock();
    if ((flags & WriteSelectedOnly) && !isSelected(set))
    {
        for (std::uint32_t i = 0; i < set->size(); ++i)
            write(set->at(i), stream, tabStop, flags);
        set->unlock();
        return;
    }
    writeHeader(set, stream, tabStop, "new", headerName(set, flags & WriteWithoutNames));
    set->writeFieldLines(stream, tabStop + 1);
    if (set->size())
    {
        writeText(stream, String(LineEnd));
        for (std::uint32_t i = 0; i < set->size(); ++i)
        {
            SimObject* member = set->at(i);
            if (member && member->getCanSave())
                member->write(stream, tabStop + 1, flags);
        }
    }
    writeClosing(stream, tabStop);
    set->unlock();
}

void writeObject(SimObject* object, Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    if (!object || (!object->getCanSave() && !(flags & WriteEvenIfSaveDisabled)) ||
        ((flags & WriteSelectedOnly) && !isSelected(object)))
        return;
    writeHeader(object, stream, tabStop, "new", headerName(object, flags & WriteWithoutNames));
    object->writeFieldLines(stream, tabStop + 1);
    writeClosing(stream, tabStop);
}

// ---------------------------------------------------------------------------
// Saving into a file

namespace
{
/// The old file's lines; a line ends at LF, at CR, or at CR LF.
std::vector<String> splitLines(const char* text, std::uint32_t size)
{
    std::vector<String> lines;
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i < size; ++i)
    {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.emplace_back(text + start, i - start);
        if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.emplace_back(text + start, size - start);
    return lines;
}

String folderOf(const char* fileName)
{
    const char* slash = std::strrchr(fileName, '/');
    return slash ? String(fileName, static_cast<std::uint32_t>(slash - fileName + 1)) : String();
}

String modRootOf(const char* fileName)
{
    const char* slash = std::strchr(fileName, '/');
    return slash ? String(fileName, static_cast<std::uint32_t>(slash - fileName + 1)) : String();
}
/// Whether object's sets nest more than limit levels (the object counting as
/// the first). A walk with its own stack that stops past the limit, so any
/// depth (and a set that holds itself) is answered without deep recursion.
bool isNestedDeeperThan(SimObject* object, std::uint32_t limit)
{
    std::vector<std::pair<SimObject*, std::uint32_t>> pending{{object, 1u}};
    while (!pending.empty())
    {
        const auto [current, depth] = pending.back();
        pending.pop_back();
        if (depth > limit)
            return true;
        if (auto* set = dynamic_cast<SimSet*>(current))
            for (SimObject* member : *set)
                pending.emplace_back(member, depth + 1);
    }
    return false;
}
} // namespace

bool save(SimObject* object, const char* fileName, bool selectedOnly, const char* preAppend)
{
    if (!object || !fileName || !*fileName)
        return false;
    if (isNestedDeeperThan(object, CodeBlock::kMaxObjectNesting))
    {
        Con::errorLine(
            "SimObject::save - '%s' holds sets nested deeper than %u levels, which cannot be read back",
            fileName, CodeBlock::kMaxObjectNesting);
        return false;
    }

    std::vector<String> oldLines;
    {
        void* buffer = nullptr;
        std::uint32_t size = 0;
        if (Quenor::FS::isFile(Quenor::Path(fileName)) &&
            Quenor::FS::readFile(Quenor::Path(fileName), buffer, size))
            oldLines = splitLines(static_cast<const char*>(buffer), size);
        delete[] static_cast<char*>(buffer);
    }

    // The new text goes to a file beside the old one, which is replaced only
    // once everything has been written.
    SafeFileWrite file{String(fileName)};
    if (!file.open())
        return false;
    FileStream& stream = file.stream();

    Con::setVariable("$DocRoot", folderOf(fileName).c_str());
    Con::setVariable("$ModRoot", modRootOf(fileName).c_str());

    std::size_t line = 0;
    for (; line < oldLines.size(); ++line)
    {
        if (oldLines[line] == String(BeginMarker))
            break;
        writeText(stream, oldLines[line]);
        writeText(stream, String(LineEnd));
    }
    writeText(stream, String(BeginMarker));
    writeText(stream, String(LineEnd));
    if (preAppend && *preAppend)
        writeText(stream, String(preAppend));
    object->write(stream, 0, selectedOnly ? static_cast<std::uint32_t>(WriteSelectedOnly) : 0u);
    writeText(stream, String(EndMarker));
    writeText(stream, String(LineEnd));

    // The old block runs to the end marker. Without one, nothing after the
    // begin marker can be told from the block, so all of it is kept.
    const std::size_t beginLine = line;
    for (; line < oldLines.size(); ++line)
        if (oldLines[line] == String(EndMarker))
            break;
    if (beginLine < oldLines.size() && line == oldLines.size())
    {
        Con::warnLine(
            "SimObject::save - '%s' has a begin marker without an end marker; the text after it is kept",
            fileName);
        line = beginLine;
    }
    for (++line; line < oldLines.size(); ++line)
    {
        writeText(stream, oldLines[line]);
        writeText(stream, String(LineEnd));
    }

    Con::setVariable("$DocRoot", "");
    Con::setVariable("$ModRoot", "");

    if (!file.commit())
    {
        Con::errorLine("SimObject::save - could not write '%s'", fileName);
        return false;
    }
    return true;
}
} // namespace SimObjectText
