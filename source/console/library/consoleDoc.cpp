// Printers of the engine documentation listing.
#include "console/library/consoleDoc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleNamespace.h"

namespace
{
// Turns the script interface into a listing of C++-like declarations with documentation comments,
// printed line by line to the console. dumpClasses orders the namespaces parent first and hands
// each to the printers for header, functions, fields and footer, while dumpGlobalFunctions does
// the same for the chain starting at the global namespace, without fields. The printers take plain
// texts and mostly replace null by an empty string or a fallback. gGroupFlag and gCommandWord
// outlive single calls, so output depends on what was printed before; resetState returns both to
// their start.
constexpr const char* kKindNames[] = {"Script", "string", "int", "float", "void", "bool"};
// Length of "field", the one word printDocLine compares against. A longer tag is cut to its first
// five characters, so "@fields" counts as "field" too.
constexpr std::size_t kCommandWordLength = 5;
constexpr std::size_t kMaxFieldDeclaration = 255;
constexpr std::size_t kMaxFieldDescription = 1023;

bool gGroupFlag = false;
char gCommandWord[kCommandWordLength + 1] = {};

// Passes the text as an argument and not as the format, so a percent sign in it prints as it
// stands.
void line(const char* text)
{
    Con::printLine("%s", text);
}

// Takes the command word from a documentation line holding '@' or, failing
// that, a backslash.
void updateCommandWord(const std::string& text)
{
    // An '@' wins wherever it stands: in "\a b @field" the word is "field", not "a b @".
    std::size_t mark = text.find('@');
    if (mark == std::string::npos)
        mark = text.find('\\');
    // A line without a mark leaves the earlier word in force.
    if (mark == std::string::npos)
        return;
    const std::string word = text.substr(mark + 1, kCommandWordLength);
    // The word has at most five characters, so with its terminator it fits the six bytes of
    // gCommandWord.
    std::memcpy(gCommandWord, word.c_str(), word.size() + 1);
}

// Since the word carries over, the untagged lines after an "@field" line are dropped as well,
// until another mark changes the word. With "@field int x", "more", "@brief y", only the last one
// prints.
void printDocLine(const std::string& text)
{
    updateCommandWord(text);
    if (std::strcmp(gCommandWord, "field") != 0)
        Con::printLine("%s", text.c_str());
}
} // namespace

namespace ConsoleDoc
{
const char* getEntryKindName(std::int32_t kind)
{
    // The bound 6 must match the number of names in kKindNames.
    return kind >= 0 && kind < 6 ? kKindNames[kind] : nullptr;
}

void printClassHeader(const char* doc, const char* className, const char* parentName, bool stub)
{
    if (stub)
    {
        line("/// Stub class");
        line("/// ");
        line("/// @note This is a stub class to ensure a proper class hierarchy. No ");
        line("///       information was available for this class.");
    }
    if (doc)
    {
        const std::string text = doc;
        line("/*!");
        // A text without a new line prints whole here, as the loop below would find no line end
        // and print nothing.
        if (text.find('\n') == std::string::npos)
            printDocLine(text);
        else
        {
            // Only lines ended by a new line are printed.
            for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
                 start = end + 1)
                printDocLine(text.substr(start, end - start));
        }
        line(" */");
    }
    // The parent is tested first, so a parent without a class name still gives a class line, with
    // the name left empty. The Global form returns early because a namespace has no access
    // section.
    if (parentName)
        Con::printLine("class  %s : public %s {", className ? className : "", parentName);
    else if (className)
        Con::printLine("class  %s {", className);
    else
    {
        line("namespace Global {");
        return;
    }
    line("  public:");
}

void printClassFooter()
{
    line("};");
    line("");
}

void printFunctionDoc(std::int32_t kind, const char* name, const char* doc, const char* arguments)
{
    if (doc && doc[0] != '\0' && doc[0] != ';')
        Con::printLine("   /*! %s */", doc);
    const char* kindName = getEntryKindName(kind);
    // Argument strings usually come parenthesised already; they are not
    // wrapped a second time, which would make the declaration unreadable.
    const char* args = arguments ? arguments : "";
    const std::size_t length = std::strlen(args);
    // The length test comes first, so that an empty text never reads args[length - 1] and a lone
    // "(" is not taken as a pair.
    const bool wrapped = length >= 2 && args[0] == '(' && args[length - 1] == ')';
    // Both formats take the same four texts. Kind 2, "size" and "()" give "virtual int size() {}";
    // arguments "int a" give "(int a)".
    Con::printLine(wrapped ? "   %s%s %s%s {}" : "   %s%s %s(%s) {}", "virtual ", kindName ? kindName : "",
                   name ? name : "", args);
}

void printFunctionGroupMarker(const char* groupName, const char* usage)
{
    // Markers carry no open or close sign of their own: the first opens, the second closes and
    // ignores its name and usage. An odd number of markers in one namespace therefore makes the
    // next namespace's first marker a closing one.
    if (!gGroupFlag)
    {
        line("");
        Con::printLine("   /*! @name %s", groupName ? groupName : "");
        if (usage)
        {
            line("   ");
            Con::printLine("   %s", usage);
        }
        line("   @{ */");
        line("   /*! */");
    }
    else
    {
        line("   /// @}");
        line("");
    }
    gGroupFlag = !gGroupFlag;
}

void printCallbackDoc(const char* doc, const char* prototype)
{
    Con::printLine("      /*! %s */", doc ? doc : "");
    Con::printLine("      %s;", prototype ? prototype : "");
    line("");
}

// Field groups have separate begin and end markers, so this pair neither reads nor changes
// gGroupFlag.
void printGroupHeader(const char* groupName, const char* doc)
{
    line("");
    Con::printLine("   /*! @name %s", groupName ? groupName : "");
    if (doc)
    {
        line("   ");
        Con::printLine("   %s", doc);
    }
    line("   @{ */");
    line("   /*! */");
}

void printGroupFooter()
{
    line("   /// @}");
    line("");
}

void printFieldDoc(const char* typeName, const char* fieldName, const char* doc, bool deprecated)
{
    line("   /*!");
    if (doc)
    {
        Con::printLine("   %s", doc);
        line("   ");
    }
    if (deprecated)
        line("   @deprecated This member is deprecated, which means that its value is always undefined.");
    line("    */");
    // The deprecated form takes precedence over the type name, which is why dumpClassFields can
    // pass null for it.
    Con::printLine("   %s %s;", deprecated ? "deprecated" : (typeName ? typeName : "<unknown>"),
                   fieldName ? fieldName : "");
}

// Scans for one tag after another. "@field int size How many" gives the declaration "int size" and
// the description " How many", whose leading space is kept.
void printScriptFieldDocs(const char* usage)
{
    if (!usage)
        return;
    const char* cursor = usage;
    for (;;)
    {
        // The backslash form is looked for only when no "@field" remains ahead, so a "\field"
        // standing before a later "@field" is passed over.
        const char* tag = std::strstr(cursor, "@field");
        if (!tag)
            tag = std::strstr(cursor, "\\field");
        if (!tag)
            return;
        // The tag and the character after it.
        const char* walk = tag + 6;
        if (*walk)
            ++walk;

        // Type and name end at the second space; a new line first abandons
        // this occurrence.
        const char* declarationStart = walk;
        int spaces = 0;
        bool abandoned = false;
        for (; *walk; ++walk)
        {
            if (*walk == '\n')
            {
                abandoned = true;
                break;
            }
            if (*walk == ' ' && ++spaces == 2)
                break;
        }
        if (abandoned)
        {
            // Resuming at the new line, which lies past the tag, guarantees progress. "@field int
            // size" directly followed by a new line is dropped this way, whereas the same words at
            // the very end of the text are printed with an empty description.
            cursor = walk;
            continue;
        }
        std::string declaration(declarationStart, std::size_t(walk - declarationStart));
        if (declaration.size() > kMaxFieldDeclaration)
            declaration.resize(kMaxFieldDeclaration);

        const char* descriptionStart = walk;
        // The description may span several lines but ends at any '@' or backslash, not only at a
        // field tag. The search resumes on that character, so a tag that follows directly is still
        // found.
        while (*walk && *walk != '@' && *walk != '\\')
            ++walk;
        std::string description(descriptionStart, std::size_t(walk - descriptionStart));
        if (description.size() > kMaxFieldDescription)
            description.resize(kMaxFieldDescription);

        line("   /*!");
        Con::printLine("   %s", description.c_str());
        line("    */");
        Con::printLine("   %s;", declaration.c_str());
        cursor = walk;
        if (!*cursor)
            return;
    }
}

void dumpFunctions(Namespace* ns, bool dumpScript, bool dumpEngine)
{
    if (!ns)
        return;
    for (NamespaceEntry* entry = ns->mEntryList; entry; entry = entry->mNext)
    {
        const std::int32_t kind = entry->mType;
        if (kind >= NamespaceEntry::ScriptFunctionKind && kind <= NamespaceEntry::BoolCallbackKind)
        {
            // Script functions answer to dumpScript, the remaining kinds in this range to
            // dumpEngine.
            if (kind == NamespaceEntry::ScriptFunctionKind ? !dumpScript : !dumpEngine)
                continue;
            // The named strings keep the texts alive while printFunctionDoc uses their pointers.
            const String doc = entry->getDocString();
            const String arguments = entry->getArgumentsString();
            printFunctionDoc(kind, entry->mFunctionName.c_str(), doc.c_str(), arguments.c_str());
            continue;
        }
        if (!dumpEngine)
            continue;
        if (kind == NamespaceEntry::GroupMarkerKind)
            printFunctionGroupMarker(entry->cb.mGroupName, entry->mUsage);
        else if (kind == NamespaceEntry::ScriptCallbackKind)
            printCallbackDoc(entry->getDocString().c_str(), entry->getPrototypeString().c_str());
        else if (!entry->mCode)
            Con::printLine("   // got an unknown thing?? %d", kind);
    }
}

namespace
{
// With scriptKind false, anything that is not a script function counts, group markers and callback
// slots included.
bool hasEntryOfKind(Namespace* ns, bool scriptKind)
{
    for (NamespaceEntry* entry = ns->mEntryList; entry; entry = entry->mNext)
        if ((entry->mType == NamespaceEntry::ScriptFunctionKind) == scriptKind)
            return true;
    return false;
}

const char* typeNameOf(std::int32_t type)
{
    ConsoleBaseType* consoleType = type >= 0 ? ConsoleBaseType::getType(type) : nullptr;
    const char* name = consoleType ? consoleType->typeClassName() : nullptr;
    return name ? name : "<unknown>";
}

void dumpClassFields(AbstractClassRep* rep)
{
    const AbstractClassRep* parent = rep->getParentClass();
    for (const AbstractClassRep::Field& field : rep->getFieldList())
    {
        // Inherited fields are listed with the parent.
        if (parent && !field.name.isNull() && parent->lookupField(field.name))
            continue;
        // Markers share the type member with real type numbers, so they must be sorted out before
        // the default case looks the number up as a console type.
        switch (field.type)
        {
        case AbstractClassRep::ArrayBeginMarker:
        case AbstractClassRep::ArrayEndMarker:
            break;
        case AbstractClassRep::GroupBeginMarker:
            printGroupHeader(field.groupName ? field.groupName : field.name.c_str(),
                             field.docs);
            break;
        case AbstractClassRep::GroupEndMarker:
            printGroupFooter();
            break;
        case AbstractClassRep::DeprecatedMarker:
            printFieldDoc(nullptr, field.name.c_str(), field.docs, true);
            break;
        default:
            printFieldDoc(typeNameOf(field.type), field.name.c_str(), field.docs, false);
            break;
        }
    }
}
} // namespace

void dumpClasses(bool dumpScript, bool dumpEngine)
{
    Namespace::trashCache();

    // Each class after its parent: walk up from every namespace to the first
    // one already placed, then place the walked ones top down.
    std::unordered_set<Namespace*> visited;
    std::vector<Namespace*> order;
    order.reserve(1024);
    std::vector<Namespace*> walked;
    walked.reserve(1024);
    for (Namespace* ns = Namespace::getFirst(); ns; ns = ns->mNext)
    {
        walked.clear();
        // Stopping at a visited namespace is enough, because its ancestors were placed with it or
        // before it. If the list starts with C, whose parents are B and then A, walked holds C, B,
        // A and order receives A, B, C; B and A then add nothing when their turn comes.
        for (Namespace* walk = ns; walk && !visited.count(walk); walk = walk->mParent)
        {
            // A package's namespace is stepped over without being placed, and the walk goes on to
            // its parent.
            if (!walk->mPackage.isNull())
                continue;
            visited.insert(walk);
            walked.push_back(walk);
        }
        order.insert(order.end(), walked.rbegin(), walked.rend());
    }

    for (Namespace* ns : order)
    {
        if (ns->mName.isNull())
            continue;
        // The class counts only for the namespace it names as its own, so its fields are not
        // listed again under another namespace that refers to it.
        AbstractClassRep* rep =
            ns->mClassRep && ns->mClassRep->getNamespace() == ns ? ns->mClassRep : nullptr;
        // Each filter acts only when its flag is off. A namespace with neither entries nor a class
        // fails whichever applies, so the stub branch below is reached only when both flags are
        // set.
        if (!dumpScript && !hasEntryOfKind(ns, false) && !rep)
            continue;
        if (!dumpEngine && !hasEntryOfKind(ns, true))
            continue;
        const char* parentName = ns->mParent ? ns->mParent->mName.c_str() : nullptr;
        if (ns->mEntryList || rep)
        {
            printClassHeader(ns->mUsage, ns->mName.c_str(), parentName, false);
            dumpFunctions(ns, dumpScript, dumpEngine);
            if (dumpEngine && rep)
                dumpClassFields(rep);
            // printClassHeader leaves the "@field" lines out of the class comment; here the same
            // text supplies them as declarations.
            if (dumpScript)
                printScriptFieldDocs(ns->mUsage);
            printClassFooter();
        }
        else if (parentName)
        {
            printClassHeader(nullptr, ns->mName.c_str(), parentName, true);
            printClassFooter();
        }
    }
}

void dumpGlobalFunctions(bool dumpScript, bool dumpEngine)
{
    line("namespace Global {");
    // The whole chain prints inside one namespace block, closed by a single footer after the loop.
    for (Namespace* ns = Namespace::global(); ns; ns = ns->mParent)
        dumpFunctions(ns, dumpScript, dumpEngine);
    printClassFooter();
}

void resetState()
{
    gGroupFlag = false;
    // Ending the text at its first character is enough, since readers stop at the terminator.
    gCommandWord[0] = '\0';
}

bool getGroupFlag()
{
    return gGroupFlag;
}

const char* getCommandWord()
{
    // Hands out the live buffer, so the text seen through the pointer changes with later
    // documentation lines.
    return gCommandWord;
}
} // namespace ConsoleDoc
