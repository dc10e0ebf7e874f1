// Comments carried from one script file of object declarations into another
// that declares the same objects: a file written whole from live objects
// (a level saved by the level editor) keeps the comments of the file it
// replaces. A comment line goes before the declaration, the field or the
// closing brace it stood before, an end-of-line comment to the end of its
// field's line; the comments of objects the new file no longer declares go
// with them.
#include "console/sim/declarationComments.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/declarationModel.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/safeFileWrite.h"
#include "core/strings/stringFunctions.h"
#include "core/util/path.h"

namespace
{
/// The writer's own marker lines, which every whole write puts in anew.
constexpr const char* kWriterMarker = "//--- OBJECT WRITE";
/// The key of what follows the file's last declaration.
constexpr const char* kEndKey = "\n";

/// An interned name in lower case: script names of classes, objects and
/// fields ignore case, and an object's name may come back in the case the
/// string table first saw it in.
std::string textOf(InternedString name)
{
    std::string text = name.isNull() ? std::string() : std::string(name.c_str());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string indentationOf(const std::string& line)
{
    return line.substr(0, std::min(line.find_first_not_of(" \t"), line.size()));
}

/// What starts and ends on the lines of a loaded file, by keys that name
/// the same declaration or field in any file declaring the same objects: a
/// declaration by the path of class and name from the file's top (an
/// unnamed one by its class and its place among the unnamed of that class
/// beside it), a field by its declaration, name, index and place among the
/// fields of that name.
class DeclarationKeys
{
public:
    explicit DeclarationKeys(DeclarationModel& model)
    {
        std::map<const ParsedObject*, std::vector<ParsedObject*>> children;
        for (ParsedObject* object : model.getObjects())
            children[object->parent].push_back(object);
        for (auto& [parent, list] : children)
            std::sort(list.begin(), list.end(), [](const ParsedObject* a, const ParsedObject* b) {
                return a->startLine < b->startLine ||
                       (a->startLine == b->startLine && a->startPosition < b->startPosition);
            });
        name(children, nullptr, std::string());
    }

    /// The key of what starts on the line (a declaration before a field);
    /// empty when nothing does.
    const std::string& startingOn(std::int32_t line) const { return find(mStarts, line); }
    /// The field whose ";" ends the line's code, and the column after it.
    const std::string& fieldEndingOn(std::int32_t line, std::int32_t& after) const
    {
        const auto found = mFieldEnds.find(line);
        after = found == mFieldEnds.end() ? -1 : found->second.second;
        return found == mFieldEnds.end() ? mNone : found->second.first;
    }

private:
    void name(std::map<const ParsedObject*, std::vector<ParsedObject*>>& children, const ParsedObject* parent,
              const std::string& path)
    {
        std::unordered_map<std::string, std::uint32_t> unnamed;
        for (ParsedObject* object : children[parent])
        {
            const std::string className = textOf(object->className);
            const std::string objectName = textOf(object->name);
            std::string key = path + className;
            if (objectName.empty())
                key.append("#").append(std::to_string(unnamed[className]++));
            else
                key.append("(").append(objectName).append(")");
            mark(mStarts, object->startLine, key);
            if (object->closeBraceLine >= 0)
                mark(mStarts, object->closeBraceLine, key + "/}");
            std::unordered_map<std::string, std::uint32_t> seen;
            for (const ParsedProperty& property : object->properties)
            {
                std::string field = textOf(property.name);
                field.append("[").append(std::to_string(property.arrayPos)).append("]");
                std::string fieldKey = key;
                fieldKey.append("/").append(field).append("#").append(std::to_string(seen[field]++));
                mark(mStarts, property.startLine, fieldKey);
                if (property.endLine >= 0)
                    mFieldEnds.emplace(property.endLine, std::make_pair(fieldKey, property.endPosition + 1));
            }
            name(children, object, key + "/");
        }
    }

    static void mark(std::unordered_map<std::int32_t, std::string>& map, std::int32_t line, const std::string& key)
    {
        if (line >= 0)
            map.emplace(line, key);
    }

    const std::string& find(const std::unordered_map<std::int32_t, std::string>& map, std::int32_t line) const
    {
        const auto found = map.find(line);
        return found == map.end() ? mNone : found->second;
    }

    std::unordered_map<std::int32_t, std::string> mStarts;
    std::unordered_map<std::int32_t, std::pair<std::string, std::int32_t>> mFieldEnds;
    std::string mNone;
};

/// The comments of a file by the key of what they stood before, and the
/// end-of-line comments by their field's key.
struct FileComments
{
    std::unordered_map<std::string, std::vector<std::string>> before;
    std::unordered_map<std::string, std::string> lineEnds;
};

FileComments collectComments(DeclarationModel& model)
{
    const DeclarationKeys keys(model);
    FileComments comments;
    std::vector<std::string> waiting;
    bool inBlock = false;
    const DeclarationLines& lines = model.getLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string text = trimmedLine(lines[i]);
        const bool opensBlock = text.rfind("/*", 0) == 0;
        if (inBlock || opensBlock)
        {
            waiting.push_back(text);
            inBlock = text.find("*/", opensBlock ? 2 : 0) == std::string::npos;
            continue;
        }
        if (text.rfind("//", 0) == 0)
        {
            if (text.rfind(kWriterMarker, 0) != 0)
                waiting.push_back(text);
            continue;
        }
        if (text.empty())
            continue;
        const auto line = static_cast<std::int32_t>(i);
        // Comments over code that declares nothing wait for the next line that does.
        if (const std::string& key = keys.startingOn(line); !waiting.empty() && !key.empty())
        {
            std::vector<std::string>& kept = comments.before[key];
            kept.insert(kept.end(), waiting.begin(), waiting.end());
            waiting.clear();
        }
        std::int32_t after = -1;
        const std::string& field = keys.fieldEndingOn(line, after);
        if (!field.empty() && after >= 0 && static_cast<std::size_t>(after) < lines[i].size())
        {
            const std::string rest = trimmedLine(lines[i].substr(static_cast<std::size_t>(after)));
            if (rest.rfind("//", 0) == 0)
                comments.lineEnds[field] = rest;
        }
    }
    if (!waiting.empty())
        comments.before[kEndKey] = waiting;
    return comments;
}

bool loadModel(DeclarationModel& model, const char* fileName, bool& crlf)
{
    void* buffer = nullptr;
    std::uint32_t size = 0;
    if (!Quenor::FS::readFile(Quenor::Path(fileName), buffer, size))
    {
        Con::errorLine("carryScriptComments() - cannot read %s", fileName);
        return false;
    }
    const char* bytes = static_cast<const char*>(buffer);
    crlf = std::string(bytes, size).find("\r\n") != std::string::npos;
    const bool loaded = model.load(fileName, bytes, size);
    delete[] static_cast<char*>(buffer);
    if (!loaded)
        Con::errorLine("carryScriptComments() - cannot read the declarations of %s", fileName);
    return loaded;
}
} // namespace

bool carryScriptComments(const char* fromFile, const char* intoFile)
{
    if (!fromFile || !*fromFile || !intoFile || !*intoFile)
        return false;
    DeclarationModel from;
    DeclarationModel into;
    bool fromCrlf = false;
    bool crlf = false;
    if (!loadModel(from, fromFile, fromCrlf) || !loadModel(into, intoFile, crlf))
        return false;
    const FileComments comments = collectComments(from);
    if (comments.before.empty() && comments.lineEnds.empty())
        return true;

    // A file that already holds the comments (written with them) keeps
    // them once.
    const FileComments present = collectComments(into);
    const DeclarationKeys keys(into);
    const char* end = crlf ? "\r\n" : "\n";
    std::string text;
    const DeclarationLines& lines = into.getLines();
    // A comment before a closing brace stands in line with the fields above it.
    std::string lastIndentation;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const auto line = static_cast<std::int32_t>(i);
        const std::string& key = keys.startingOn(line);
        const bool closing = key.size() >= 2 && key.compare(key.size() - 2, 2, "/}") == 0;
        if (const auto found = comments.before.find(key); !key.empty() && found != comments.before.end() &&
                                                          present.before.find(key) == present.before.end())
            for (const std::string& comment : found->second)
                text += (closing ? lastIndentation : indentationOf(lines[i])) + comment + end;
        if (!DeclarationModel::isBlankLine(lines[i]))
            lastIndentation = indentationOf(lines[i]);
        text += lines[i];
        std::int32_t after = -1;
        const std::string& field = keys.fieldEndingOn(line, after);
        if (const auto found = comments.lineEnds.find(field);
            !field.empty() && found != comments.lineEnds.end() && lines[i].find("//") == std::string::npos)
            text += " " + found->second;
        text += end;
    }
    if (const auto found = comments.before.find(kEndKey);
        found != comments.before.end() && present.before.find(kEndKey) == present.before.end())
        for (const std::string& comment : found->second)
            text += comment + end;
    if (text.size() > 0xFFFFFFFFu ||
        !SafeFileWrite::writeFile(String(intoFile), text.data(), static_cast<std::uint32_t>(text.size())))
    {
        Con::errorLine("carryScriptComments() - cannot write %s", intoFile);
        return false;
    }
    return true;
}

namespace
{
const ConsoleExportHeader<bool(const char*, const char*)> kCarryComments{
    "bool", "( const char* fromFile, const char* intoFile )", ""};
} // namespace

ConsoleFunction(carryScriptComments, bool, 3, 3,
                "( fromFile, intoFile ) Copies the comments of a script file of object declarations into "
                "another that declares the same objects, each before the declaration or field it stood "
                "before; false when a file cannot be read or written.",
                Exported, &kCarryComments)
{
    char from[Con::PathBufferSize];
    char into[Con::PathBufferSize];
    if (!Con::expandOldStyleScriptFilename(from, sizeof from, argv[1].getText()) ||
        !Con::expandOldStyleScriptFilename(into, sizeof into, argv[2].getText()))
    {
        Con::errorLine("carryScriptComments() - cannot complete the paths '%s' and '%s'", argv[1].getText(),
                       argv[2].getText());
        return false;
    }
    return carryScriptComments(from, into);
}
