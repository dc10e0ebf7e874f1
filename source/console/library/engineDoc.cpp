// dumpEngineDocs: the engine's script interface as one Doxygen-annotated
// header text. Every literal below is written byte for byte; line ends are
// CR LF because documentation tools on every platform read them.
#include "console/library/engineDoc.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"
#include "core/stream/fileStream.h"
#include "core/strings/stringFunctions.h"

// Collects the engine's script interface into one Doxygen-annotated text, drawing on the live
// type, namespace and global tables and on a global list of free-standing fragments. A single
// DocWriter goes through the dump in a fixed order: classless fragments, enumerations, global
// variables, global functions, then the namespaces, parents before children, each as a class body.
// While it writes, the writer gathers the group names it meets. Those are declared after
// everything else, since the last class can still add one. Comment blocks and class bodies are
// opened and closed by separate writes, so an entry has to be rejected before its first write.
ConsoleDocFragment::ConsoleDocFragment(const char* text, const char* className, const char* definition)
    : mClass(className), mDefinition(definition), mText(text), mNext(smFirst)
{
    // The initialiser has already saved the old head in mNext, so the head may be replaced now.
    // smFirst is constant-initialised, which lets static records link themselves whatever the
    // order their start-up code runs in.
    smFirst = this;
}

ConsoleDocFragment::~ConsoleDocFragment()
{
    // walk points at the link that leads to a record, not at the record, so the head needs no case
    // of its own. With C, B, A listed, removing B rewrites C's mNext to A, and removing C rewrites
    // smFirst to B.
    for (ConsoleDocFragment** walk = &smFirst; *walk; walk = &(*walk)->mNext)
    {
        if (*walk == this)
        {
            *walk = mNext;
            break;
        }
    }
}

namespace
{
bool docContains(const char* text, const char* what)
{
    // Null text counts as containing nothing, so callers can pass missing docs straight in.
    return text && std::strstr(text, what) != nullptr;
}

bool docIsHidden(const char* docs)
{
    // The marker counts wherever it stands in the text, not just at its start.
    return docContains(docs, "@hide") || docContains(docs, "@internal");
}

/// One dump: the output file and the set of group names met so far.
class DocWriter
{
public:
    // Only a reference is kept: the stream must be open already and outlive the writer.
    explicit DocWriter(FileStream& stream) : mStream(stream) {}

    void write(const char* text)
    {
        // Null and empty texts write nothing, which lets callers pass optional docs and names
        // without a test of their own.
        if (text && *text)
            mStream.write(static_cast<std::uint32_t>(std::strlen(text)), text);
    }
    void write(const std::string& text) { write(text.c_str()); }

    // Groups compare without case; the first spelling is the one declared.
    void addGroup(const std::string& name)
    {
        // A linear search over a vector rather than a set keeps the groups in the order they were
        // first met, which is the order they are declared in at the end of the dump.
        for (const std::string& known : mGroups)
            if (strcasecmp(known.c_str(), name.c_str()) == 0)
                return;
        mGroups.push_back(name);
    }
    void clearGroups() { mGroups.clear(); }
    const std::vector<std::string>& groups() const { return mGroups; }

    void writeUndocumentedGroup()
    {
        // Noting the group and writing the tag go together: a tag written alone would refer to a
        // group that the end of the dump might not declare.
        addGroup("UNDOCUMENTED");
        write("\r\n@ingroup UNDOCUMENTED\r\n");
    }

    /// Notes the group an "@ingroup" names, or files the text as undocumented.
    void applyGroupRule(const char* docs)
    {
        // Just the first "@ingroup" is looked at. This has to run while the caller's comment block
        // is still open, because the fallback writes a tag into it.
        const char* found = docs ? std::strstr(docs, "@ingroup") : nullptr;
        if (!found)
        {
            writeUndocumentedGroup();
            return;
        }
        const char* word = found + std::strlen("@ingroup");
        while (*word == ' ')
            ++word;
        std::size_t length = 0;
        // The terminator is tested first, so the scan cannot run past the text. The name ends at
        // the first blank or line end: "@ingroup Console\n" notes "Console", and at most 255
        // characters are taken.
        while (word[length] && word[length] != ' ' && word[length] != '\t' && word[length] != '\r' &&
               word[length] != '\n' && length < 255)
            ++length;
        addGroup(std::string(word, length));
    }

    void writeDescription(const char* text, bool addGroup);
    void writeFragment(const ConsoleDocFragment& fragment);
    void writeEnum(const EngineTypeInfo& type);
    void writeVariable(const VariableEntry& variable, const char* className);
    void writeFunction(NamespaceEntry& entry, bool isMember);
    void writeClassHeader(const char* docs, const char* className, const char* superClassName);
    void writeField(const AbstractClassRep::Field& field);
    void writeEntries(Namespace& ns, bool isMember);
    void writeClasses();

private:
    FileStream& mStream;
    std::vector<std::string> mGroups;
};

void DocWriter::writeDescription(const char* text, bool addGroup)
{
    // Stays null when there is no text, which docContains treats as naming no group, so an item
    // without docs is filed as undocumented. When the text is split below, this is the part after
    // the first line.
    const char* lastWritten = nullptr;
    if (text && *text)
    {
        // Text that has its own "@brief" goes out unchanged; promoting its first line as well
        // would give the block two briefs.
        if (docContains(text, "@brief"))
        {
            write(text);
            lastWritten = text;
        }
        else
        {
            // The first line becomes the brief and the remainder the body: "Sets speed.\nIn
            // metres." gives "@brief Sets speed.", a blank line, then "In metres.". Text without a
            // line feed is all brief.
            const char* lineEnd = std::strchr(text, '\n');
            const std::string brief = lineEnd ? std::string(text, lineEnd) : std::string(text);
            const char* rest = lineEnd ? lineEnd + 1 : "";
            // Text that starts with a line feed has an empty first line; the tag is left out then
            // and the remainder is still written.
            if (!brief.empty())
            {
                write("@brief ");
                write(brief);
                write("\r\n\r\n");
            }
            write(rest);
            lastWritten = rest;
        }
    }
    if (addGroup && !docContains(lastWritten, "@ingroup"))
        writeUndocumentedGroup();
}

void DocWriter::writeFragment(const ConsoleDocFragment& fragment)
{
    // Without text the definition is dropped too, as a declaration is written only beneath its
    // comment.
    if (!fragment.mText || !*fragment.mText)
        return;
    write("/*!\r\n");
    write(fragment.mText);
    write("*/\r\n\r\n");
    if (fragment.mDefinition)
    {
        write(fragment.mDefinition);
        write("\r\n");
    }
}

void DocWriter::writeEnum(const EngineTypeInfo& type)
{
    const EnumTable* table = type.getEnumTable();
    // Tested before anything is written, so a type without a value table leaves no empty enum
    // behind.
    if (!table || docIsHidden(type.getDocString()))
        return;
    write("/*!\r\n");
    // The group belongs to the enumeration as a whole, hence true here and false for the values
    // below, which would otherwise each be filed as undocumented.
    writeDescription(type.getDocString(), true);
    write("*/\r\n");
    write("enum ");
    write(type.getExportName());
    write(" {\r\n");
    for (std::uint32_t i = 0; i < table->getNumValues(); ++i)
    {
        write("/*!\r\n");
        writeDescription((*table)[i].getDocString(), false);
        write("*/\r\n");
        write((*table)[i].getName());
        write(",\r\n");
    }
    write("};\r\n");
}

void DocWriter::writeVariable(const VariableEntry& variable, const char* className)
{
    // The value's kind doubles as the console type id looked up further down; negative kinds have
    // no such type and are passed over.
    const std::int32_t typeId = variable.mValue.getKind();
    if (typeId < 0 || docIsHidden(variable.getUsage()))
        return;
    const char* fullName = variable.mName.c_str();
    std::vector<std::string> parts;
    // Cuts the name at each "::": "$pref::Video::mode" gives "$pref", "Video" and "mode". The last
    // piece is added in every case, so parts is never empty and parts[0] and parts.back() are
    // valid.
    for (const char* at = fullName;;)
    {
        const char* split = std::strstr(at, "::");
        if (!split)
        {
            parts.emplace_back(at);
            break;
        }
        parts.emplace_back(at, split);
        at = split + 2;
    }
    // The "$" is taken off for comparing with namespace and class names only; parts keeps it for
    // the output.
    const std::string head = !parts[0].empty() && parts[0][0] == '$' ? parts[0].substr(1) : parts[0];
    // This runs in two passes. With className null, a variable whose first part names a namespace
    // backed by a class is left to the class pass, which would otherwise repeat it. With className
    // set, only variables under that class are let through.
    if (!className)
    {
        if (parts.size() > 1)
        {
            Namespace* ns = Con::findNamespace(head.c_str());
            if (ns && ns->getClassRep())
                return;
        }
    }
    else if (parts.size() < 2 || strcasecmp(head.c_str(), className) != 0)
        return;

    ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
    if (!type)
    {
        // Reported and skipped before the comment block is opened, so the output is not left with
        // half an entry.
        Con::errorLine("Can't find type for variable '%s'", fullName);
        return;
    }
    write("/*!\r\n");
    // Outside a class the declaration is spread over nested namespaces, so "@var" ties the comment
    // to the full name.
    if (!className)
    {
        write("@var ");
        write(type->typeClassName());
        write(" ");
        write(fullName);
        write(";\r\n");
    }
    writeDescription(variable.getUsage(), true);
    write("*/\r\n");
    // In a class pass the class body is already open, so a static member is enough. Otherwise each
    // part but the last opens a namespace, and the loop after the declaration closes as many.
    // Writing i + 1 < size keeps the unsigned arithmetic from wrapping.
    if (className)
        write("static ");
    else
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        {
            write("namespace ");
            write(parts[i]);
            write(" { ");
        }
    if (variable.isConstant())
        write("const ");
    write(type->typeClassName());
    write(" ");
    write(parts.back());
    write(";");
    if (!className)
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            write(" } ");
    write("\r\n");
}

void DocWriter::writeFunction(NamespaceEntry& entry, bool isMember)
{
    const String docs = entry.getDocString();
    if (docIsHidden(docs.c_str()))
        return;
    // An entry without a prototype could be commented but not declared, so it is reported and
    // dropped before any output.
    const String prototype = entry.getPrototypeString();
    if (prototype.length() == 0)
    {
        Con::errorLine("Function '%s::%s' has no prototype!",
                       entry.mNamespace && !entry.mNamespace->mName.isNull() ? entry.mNamespace->mName.c_str()
                                                                             : "",
                       entry.mFunctionName.isNull() ? "" : entry.mFunctionName.c_str());
        return;
    }
    // Script-visible records carry no static marker; every entry is an
    // ordinary function or method.
    const bool isStatic = false;
    if (docs.length() == 0)
    {
        // A member without docs gets no comment at all, as its class carries the group; a free
        // function has to be filed under a group itself.
        if (!isMember)
        {
            addGroup("UNDOCUMENTED");
            write("/*! UNDOCUMENTED!\r\n@ingroup UNDOCUMENTED\r\n */\r\n");
        }
    }
    else
    {
        write("/*!\r\n");
        // Starts as the whole text and shrinks to the remainder only when a brief was split off,
        // so the brief is not written twice and a text without one is not lost.
        String body = docs;
        if (!docContains(docs.c_str(), "@brief"))
        {
            String rest;
            const String brief = entry.getBriefDescription(&rest);
            if (brief.length() > 0)
            {
                write("@brief ");
                write(brief.c_str());
                write("\r\n\r\n");
                body = rest;
            }
        }
        write(body.c_str());
        // Must come before the comment is closed, since it may still write an "@ingroup" line.
        if (!isMember && !isStatic)
            applyGroupRule(body.c_str());
        write("*/\r\n");
    }
    if (isStatic)
        write("static ");
    write(prototype.c_str());
    write(";\r\n");
}

void DocWriter::writeClassHeader(const char* docs, const char* className, const char* superClassName)
{
    // Leaves a brace open after it returns; writeClasses closes it once the members are out.
    if (docs && *docs)
    {
        write("/*!\r\n");
        write(docs);
        applyGroupRule(docs);
        write("\r\n*/\r\n");
    }
    else
    {
        bool described = false;
        if (className)
        {
            // A class without usage text may still be described by a classless fragment holding
            // "@class" and its name. dumpEngineDocs has written those fragments by now, so finding
            // one is enough to hold back the undocumented note.
            const std::string marker = std::string("@class ") + className;
            for (ConsoleDocFragment* walk = ConsoleDocFragment::getFirst(); walk && !described;
                 walk = walk->mNext)
                described = !walk->mClass && docContains(walk->mText, marker.c_str());
        }
        if (!described)
        {
            addGroup("UNDOCUMENTED");
            write("/*! UNDOCUMENTED!\r\n@ingroup UNDOCUMENTED\r\n */\r\n");
        }
    }
    std::string line;
    if (className && superClassName)
        line = std::string("class ") + className + " : public " + superClassName + " {\r\npublic:\r\n";
    else if (className)
        line = std::string("class ") + className + " {\r\npublic:\r\n";
    else
        line = "namespace {\r\n";
    write(line);
}

void DocWriter::writeField(const AbstractClassRep::Field& field)
{
    write("/*!\r\n");
    if (field.docs && *field.docs)
    {
        write("@brief ");
        if (const char* lineEnd = std::strchr(field.docs, '\n'))
        {
            write(std::string(field.docs, lineEnd));
            write("\r\n\r\n");
            write(lineEnd + 1);
        }
        else
            write(field.docs);
        write("\r\n");
    }
    // For such a field the type slot holds a marker, not a type id, so it must not reach the type
    // lookup; the word "deprecated" stands in for the type name.
    const bool deprecated = field.type == AbstractClassRep::DeprecatedMarker;
    if (deprecated)
        write("@deprecated This member is deprecated and its value is always undefined.\r\n");
    write("*/\r\n");
    const char* typeName = "deprecated";
    if (!deprecated)
    {
        ConsoleBaseType* type = ConsoleBaseType::getType(field.type);
        typeName = type ? type->typeClassName() : "";
    }
    std::string line = std::string(typeName) + " " + (field.name.isNull() ? "" : field.name.c_str());
    // Counts of 0 and 1 are declared as plain members; a count of 4 ends the line with "[ 4 ];".
    if (field.elementCount < 2)
        line += ";\r\n";
    else
        line += "[ " + std::to_string(field.elementCount) + " ];\r\n";
    write(line);
}

void DocWriter::writeEntries(Namespace& ns, bool isMember)
{
    for (NamespaceEntry* entry = ns.mEntryList; entry; entry = entry->mNext)
    {
        // A list of exclusions: an entry kind added later is written as a function unless it is
        // named here. Callbacks are held back for the second walk, which puts them in a section of
        // their own.
        if (entry->mType == NamespaceEntry::ScriptFunctionKind ||
            entry->mType == NamespaceEntry::GroupMarkerKind ||
            entry->mType == NamespaceEntry::ScriptCallbackKind || entry->mType == NamespaceEntry::InvalidKind)
            continue;
        writeFunction(*entry, isMember);
    }
    // The section is opened and closed even when there are no callbacks, which keeps the "@{" and
    // "@}" marks paired.
    write("\r\n/*! @name Callbacks\r\n");
    write("@{ */\r\n");
    for (NamespaceEntry* entry = ns.mEntryList; entry; entry = entry->mNext)
        if (entry->mType == NamespaceEntry::ScriptCallbackKind)
            writeFunction(*entry, isMember);
    write("/// @}\r\n\r\n");
}

void DocWriter::writeClasses()
{
    // Every namespace after its parent chain; package layers are passed over.
    std::vector<Namespace*> order;
    std::unordered_set<Namespace*> visited;
    for (Namespace* walk = Namespace::getFirst(); walk; walk = walk->mNext)
    {
        // The climb collects child first and is appended in reverse: for C under B under A the
        // chain C, B, A is added as A, B, C. It stops at a namespace already visited, whose own
        // parents are in order by then.
        std::vector<Namespace*> chain;
        for (Namespace* up = walk; up && !visited.count(up); up = up->mParent)
        {
            // Inside this for loop, continue still moves up to the parent, so the layer is left
            // out of the order but the climb goes on beyond it.
            if (!up->mPackage.isNull())
                continue;
            chain.push_back(up);
            visited.insert(up);
        }
        order.insert(order.end(), chain.rbegin(), chain.rend());
    }

    // The globals named "$Class::...", gathered per class (case-blind) in
    // one pass and in their visiting order; a pass over every global for
    // every class cost classes times globals.
    const auto lowered = [](const char* begin, const char* end)
    {
        std::string text(begin, end);
        toLowerInPlace(text.data());
        return text;
    };
    // Holds pointers to the global entries themselves, so no global may be removed until the
    // classes are written.
    std::unordered_map<std::string, std::vector<VariableEntry*>> classVariables;
    gEvalState.getGlobals().forEach(
        [&](VariableEntry* variable)
        {
            const char* fullName = variable->mName.c_str();
            const char* split = std::strstr(fullName, "::");
            if (!split)
                return;
            // With the "$" dropped, the key has the form of a namespace name: "$GuiCanvas::depth"
            // is filed under "guicanvas". Only the first "::" counts, so deeper names stay with
            // their outermost part.
            const char* head = fullName[0] == '$' ? fullName + 1 : fullName;
            classVariables[lowered(head, split)].push_back(variable);
        });

    for (Namespace* ns : order)
    {
        if (ns->mName.isNull())
            continue;
        AbstractClassRep* rep = ns->getClassRep();
        // A namespace can have a class rep that belongs to another namespace; only the rep's own
        // one is written without any native entries.
        const bool ownClass = rep && rep->getNamespace() == ns;
        bool nativeEntries = false;
        for (NamespaceEntry* entry = ns->mEntryList; entry && !nativeEntries; entry = entry->mNext)
            nativeEntries = entry->mType != NamespaceEntry::ScriptFunctionKind &&
                            entry->mType != NamespaceEntry::InvalidKind;
        // A namespace holding nothing but script functions is not part of the engine's interface.
        // This and the other skips come before the class header, so none leaves an open brace.
        if (!nativeEntries && !ownClass)
            continue;
        if (docIsHidden(ns->getUsage()))
            continue;

        const char* name = ns->mName.c_str();
        Namespace* parent = ns->getParent();
        writeClassHeader(ns->getUsage(), name,
                         parent && !parent->mName.isNull() ? parent->mName.c_str() : nullptr);
        for (ConsoleDocFragment* walk = ConsoleDocFragment::getFirst(); walk; walk = walk->mNext)
            if (walk->mClass && strcasecmp(walk->mClass, name) == 0)
                writeFragment(*walk);
        // Functions in a namespace without a class rep are treated as free functions, so each must
        // name a group or is filed as undocumented.
        writeEntries(*ns, rep != nullptr);
        const auto own = classVariables.find(lowered(name, name + std::strlen(name)));
        if (own != classVariables.end())
            for (VariableEntry* variable : own->second)
                writeVariable(*variable, name);

        if (rep)
        {
            AbstractClassRep* parentRep = parent ? parent->getClassRep() : nullptr;
            for (const AbstractClassRep::Field& field : rep->getFieldList())
            {
                // Deprecated fields are also marked through their type but have no case here: they
                // take the default path, and writeField words them.
                switch (field.type)
                {
                case AbstractClassRep::ArrayBeginMarker:
                case AbstractClassRep::ArrayEndMarker:
                    break;
                case AbstractClassRep::GroupBeginMarker:
                    write("\r\n/*! @name ");
                    write(field.groupName ? field.groupName
                                          : (field.name.isNull() ? "" : field.name.c_str()));
                    write("\r\n");
                    if (field.docs && *field.docs)
                    {
                        write(field.docs);
                        write("\r\n");
                    }
                    write("@{ */\r\n");
                    break;
                case AbstractClassRep::GroupEndMarker:
                    write("/// @}\r\n\r\n");
                    break;
                default:
                    // Fields the parent class also has are left out, as the class header names
                    // that parent. A field declared again under the same name is therefore left
                    // out as well.
                    if (parentRep && parentRep->lookupField(field.name))
                        break;
                    writeField(field);
                    break;
                }
            }
        }
        // Closes the brace opened by writeClassHeader.
        write("};\r\n\r\n");
    }
}
} // namespace

namespace EngineDoc
{
bool dumpEngineDocs(const char* outputFile)
{
    FileStream stream;
    // The order of the tests matters: a null name must not reach the String constructor, and the
    // file is opened only once the name has passed.
    if (!outputFile || !*outputFile || !stream.open(String(outputFile), Quenor::FS::AccessMode::Write))
    {
        Con::errorLine("dumpEngineDocs - Failed to open output file.");
        return false;
    }
    DocWriter writer(stream);

    // Fragments tied to a class are held back here and written inside that class's body by
    // writeClasses.
    for (ConsoleDocFragment* walk = ConsoleDocFragment::getFirst(); walk; walk = walk->mNext)
        if (!walk->mClass)
            writer.writeFragment(*walk);

    writer.clearGroups();

    for (const EngineTypeInfo* type = EngineTypeInfo::getFirstType(); type; type = type->getNextType())
        if (type->getTypeKind() == EngineTypeKindEnum || type->getTypeKind() == EngineTypeKindBitfield)
            writer.writeEnum(*type);

    // The null class name selects the pass for globals that belong to no native class.
    gEvalState.getGlobals().forEach([&](VariableEntry* variable)
                                    { writer.writeVariable(*variable, nullptr); });

    writer.writeEntries(*Namespace::global(), false);

    writer.writeClasses();

    // Must follow the last writer call that can note a group.
    for (const std::string& group : writer.groups())
    {
        writer.write("/*! @addtogroup ");
        writer.write(group);
        writer.write(" */\r\n\r\n");
    }
    stream.close();
    return true;
}
} // namespace EngineDoc

namespace
{
const ConsoleExportHeader<bool(const char*)> kDumpEngineDocs{"bool", "( const char* outputFile )", ""};
} // namespace

ConsoleFunction(dumpEngineDocs, bool, 2, 2,
                "Dumps the engine scripting documentation to the specified file overwriting any existing "
                "content.\n@param outputFile The relative or absolute output file path and name.\n@return "
                "Returns true if successful.\n@ingroup Console",
                Exported, &kDumpEngineDocs)
{
    // argv[0] is the function's own name, so the count of exactly 2 in the registration means one
    // script argument.
    return EngineDoc::dumpEngineDocs(argv[1].getText());
}
