// Namespaces, their entries, the cached function lookup, the documentation
// texts derived from entries and the package stack.
#include "console/runtime/consoleNamespace.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <strings.h>
#include <unordered_map>
#include <utility>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptRunBudget.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "core/strings/stringFunctions.h"

std::int32_t Namespace::smCacheSequence = 0;

namespace
{
// A key of two interned or long-lived pointers, compared by address.
struct PointerPairHash
{
    template <class First, class Second>
    std::size_t operator()(const std::pair<First*, Second*>& key) const noexcept
    {
        const auto first = reinterpret_cast<std::uintptr_t>(key.first);
        const auto second = reinterpret_cast<std::uintptr_t>(key.second);
        return std::hash<std::uintptr_t>()(first ^ (second * 0x9e3779b97f4a7c15ull));
    }
};

// Namespaces and entries live as long as the process; the caches only until
// the next invalidation, which frees them all at once.
ChunkAllocator& recordAllocator()
{
    static ChunkAllocator allocator(16384);
    return allocator;
}

ChunkAllocator& cacheAllocator()
{
    static ChunkAllocator allocator(16384);
    return allocator;
}

// The indexes' nodes come from the record store and go back to a list of
// free nodes: indexing every command at start-up and dropping the whole index
// at shutdown is not a malloc and a free per entry. Arrays (the buckets) come
// from the heap.
template <class T>
struct IndexNodeAllocator
{
    using value_type = T;

    IndexNodeAllocator() = default;
    template <class U>
    IndexNodeAllocator(const IndexNodeAllocator<U>&) // NOLINT(google-explicit-constructor)
    {
    }

    T* allocate(std::size_t n)
    {
        if (n != 1 || alignof(T) > ChunkAllocator::Alignment)
            return std::allocator<T>().allocate(n);
        if (FreeNode* node = freeNodes())
        {
            freeNodes() = node->next;
            return reinterpret_cast<T*>(node);
        }
        return static_cast<T*>(recordAllocator().alloc(std::max(sizeof(T), sizeof(FreeNode))));
    }

    void deallocate(T* memory, std::size_t n)
    {
        if (n != 1 || alignof(T) > ChunkAllocator::Alignment)
        {
            std::allocator<T>().deallocate(memory, n);
            return;
        }
        auto* node = reinterpret_cast<FreeNode*>(memory);
        node->next = freeNodes();
        freeNodes() = node;
    }

    template <class U>
    bool operator==(const IndexNodeAllocator<U>&) const
    {
        return true;
    }

private:
    struct FreeNode
    {
        FreeNode* next;
    };
    static FreeNode*& freeNodes()
    {
        static FreeNode* list = nullptr;
        return list;
    }
};

Namespace* gNamespaceList = nullptr;
Namespace* gGlobalNamespace = nullptr;

// Every namespace by its interned name and package texts. Namespaces are
// never freed and never renamed, so the index only grows with the list;
// start-up asks it for the namespace of every class and command.
using NamespaceIndex =
    std::unordered_map<std::pair<const char*, const char*>, Namespace*, PointerPairHash, std::equal_to<>,
                       IndexNodeAllocator<std::pair<const std::pair<const char*, const char*>, Namespace*>>>;

// The indexes live as long as the process (their nodes are in the record
// store), so the exit does not take them apart.
NamespaceIndex& namespaceIndex()
{
    static NamespaceIndex& index = *new NamespaceIndex;
    return index;
}
const ScriptFunctionCalls* gScriptCalls = nullptr;

std::int32_t gCallbackCounter = 0;
std::int32_t gGroupCounter = 0;

InternedString gActivePackages[Namespace::MaxActivePackages];
std::uint32_t gActivePackageCount = 0;
std::uint32_t gSuspendedPackageCount = 0;
std::uint32_t gShutdownCount = 0;
// Entries taken out of their lists, kept for reuse: they live in the record allocator.
NamespaceEntry* gFreeEntries = nullptr;

// Each invalidation takes a sequence value never given before: a value
// brought back by a restored link can only meet caches made under it.
std::int32_t gSequenceIssued = 0;
// What the lookup tables took from the cache store since it was last freed.
std::size_t gCacheBytes = 0;
// Past this the store is freed at the next taken link instead of kept for
// its restore: tables made while a link is away are not freed before.
constexpr std::size_t KeptCacheBytes = std::size_t{1} << 20;

// The class links taken away since the caches were last whole (an object of
// a script class or with a name deleted while no other object holds the
// link), while nothing else changed: giving every one back to the parent it
// was taken from restores the sequence and call generation of that time,
// with every cache made under them. The next object of the class is made so.
struct TakenLinks
{
    static constexpr std::uint32_t Capacity = 8;
    Namespace* roots[Capacity] = {};
    Namespace* parents[Capacity] = {};
    std::uint32_t count = 0;
    std::int32_t baseSequence = -1;
    std::uint32_t baseGeneration = 0;
    // What the last link taken or given set: the record holds while current.
    std::int32_t sequence = -1;
    std::uint32_t generation = 0;
};
TakenLinks gTakenLinks;

const char* nsNameText(InternedString name)
{
    return name.isNull() ? "" : name.c_str();
}

const char* nsNameText(const Namespace* ns)
{
    return ns ? nsNameText(ns->mName) : "";
}

std::uint32_t hashSlot(InternedString name, std::uint32_t size)
{
    const auto address = reinterpret_cast<std::uintptr_t>(name.c_str());
    return static_cast<std::uint32_t>(address >> 2) % size;
}

std::int32_t activeIndexOf(InternedString name)
{
    for (std::uint32_t i = 0; i < gActivePackageCount; ++i)
        if (gActivePackages[i] == name)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The entry of each name in each namespace's own list (a list holds a name
// once), so that adding a function or command does not walk the list.
using EntryIndex = std::unordered_map<
    std::pair<const Namespace*, const char*>, NamespaceEntry*, PointerPairHash, std::equal_to<>,
    IndexNodeAllocator<std::pair<const std::pair<const Namespace*, const char*>, NamespaceEntry*>>>;

EntryIndex& entryIndex()
{
    static EntryIndex& index = *new EntryIndex;
    return index;
}

void indexEntries(const Namespace* ns, bool add)
{
    EntryIndex& index = entryIndex();
    for (NamespaceEntry* walk = ns->mEntryList; walk; walk = walk->mNext)
    {
        if (add)
            index[{ns, walk->mFunctionName.c_str()}] = walk;
        else
            index.erase({ns, walk->mFunctionName.c_str()});
    }
}

// Exchanges the entry lists of a base namespace and one of its package
// namespaces; running it twice restores both.
void swapEntryLists(Namespace* base, Namespace* package)
{
    indexEntries(base, false);
    indexEntries(package, false);
    for (NamespaceEntry* walk = base->mEntryList; walk; walk = walk->mNext)
        walk->mNamespace = package;
    for (NamespaceEntry* walk = package->mEntryList; walk; walk = walk->mNext)
        walk->mNamespace = base;
    std::swap(base->mEntryList, package->mEntryList);
    indexEntries(base, true);
    indexEntries(package, true);
}

// ---- Documentation helpers ----------------------------------------------

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

String trimmed(const char* begin, const char* end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return String(begin, static_cast<std::uint32_t>(end - begin));
}

// The parenthesised argument list at the start of a usage text: only blanks
// and punctuation may come before its '(' on the first line.
bool findArgumentList(const char* usage, const char*& begin, const char*& end)
{
    if (!usage)
        return false;
    const char* open = nullptr;
    for (const char* p = usage; *p && *p != '\n'; ++p)
    {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            return false;
        if (*p == '(')
        {
            open = p;
            break;
        }
    }
    if (!open)
        return false;

    std::int32_t depth = 0;
    bool inString = false;
    for (const char* p = open; *p; ++p)
    {
        if (*p == '\\' && p[1] == '"')
        {
            ++p;
            continue;
        }
        if (*p == '"')
        {
            inString = !inString;
            continue;
        }
        if (inString)
            continue;
        if (*p == '(')
            ++depth;
        else if (*p == ')' && --depth == 0)
        {
            begin = open;
            end = p + 1;
            return true;
        }
    }
    return false;
}

// The items of "( a, b(c, d), e )" split at top-level commas, trimmed.
void splitList(const char* list, Vector<String>& items)
{
    if (!list)
        return;
    const char* begin = std::strchr(list, '(');
    const char* last = std::strrchr(list, ')');
    if (!begin || !last || last < begin)
        return;
    ++begin;
    std::int32_t depth = 0;
    const char* itemStart = begin;
    for (const char* p = begin; p < last; ++p)
    {
        if (*p == '(' || *p == '<' || *p == '[')
            ++depth;
        else if ((*p == ')' || *p == '>' || *p == ']') && depth > 0)
            --depth;
        else if (*p == ',' && depth == 0)
        {
            items.push_back(trimmed(itemStart, p));
            itemStart = p + 1;
        }
    }
    String tail = trimmed(itemStart, last);
    if (!tail.isEmpty() || !items.empty())
        items.push_back(tail);
}

// Engine type names as the documentation spells them.
String documentationType(const String& type)
{
    const char* text = type.c_str();
    if (std::strncmp(text, "const ", 6) == 0)
        text += 6;
    String result = trimmed(text, text + std::strlen(text));
    if (result == String("char*") || result == String("char *"))
        return String("string");
    if (result == String("S32") || result == String("U32"))
        return String("int");
    if (result == String("F32"))
        return String("float");
    const std::uint32_t length = result.length();
    if (length > 0 && (result.c_str()[length - 1] == '&' || result.c_str()[length - 1] == '*'))
    {
        const char* base = result.c_str();
        return trimmed(base, base + length - 1);
    }
    return result;
}
} // namespace

// ---------------------------------------------------------------------------
// Entries

void NamespaceEntry::clear()
{
    if (mCode)
    {
        if (mCalls && mCalls->release)
            mCalls->release(mCode);
        mCode = nullptr;
        mCalls = nullptr;
    }
    // Only script functions own their usage text; native ones point at static texts.
    if (mType == ScriptFunctionKind && mUsage)
        delete[] mUsage;
    mUsage = nullptr;
}

ScriptValueRef NamespaceEntry::execute(std::int32_t argc, ScriptValueRef* argv, ScriptEvalState* state,
                                       InternedString name)
{
    gScriptStringStack.clearReturnText();

    if (mType == ScriptFunctionKind)
    {
        if (mFunctionOffset == 0 || !mCode || !mCalls || !mCalls->execute)
            return ScriptValueRef();
        if (name.isNull())
            name = StringTable::get().insert((argc > 0 && argv) ? argv[0].getText() : "");
        return mCalls->execute(mCode, mFunctionOffset, name, mNamespace, argc, argv, mPackage);
    }

    if (!ScriptRunBudget::allowsNative(mFunctionName))
        return ScriptValueRef();
    if (mToolOnly)
    {
        Con::errorLineOfType(ConsoleLogEntry::Script,
                             "%s::%s - attempting to call tools only function from outside of tools",
                             nsNameText(mNamespace), nsNameText(mFunctionName));
        return ScriptValueRef();
    }

    if ((mMinArgs && argc < mMinArgs) || (mMaxArgs && argc > mMaxArgs))
    {
        Con::warnLineOfType(ConsoleLogEntry::Script, "%s::%s - wrong number of arguments.",
                            nsNameText(mNamespace), nsNameText(mFunctionName));
        Con::warnLineOfType(ConsoleLogEntry::Script, "usage: %s", mUsage ? mUsage : "");
        return ScriptValueRef();
    }

    SimObject* object = state ? state->mThisObject : nullptr;
    switch (mType)
    {
    case StringCallbackKind:
        if (cb.mStringCallback)
        {
            const char* text = cb.mStringCallback(object, argc, argv);
            return ScriptValueRef(gScriptValueStack.pushInternedText(text ? text : ""));
        }
        break;
    case IntCallbackKind:
        if (cb.mIntCallback)
        {
            const std::int32_t value = cb.mIntCallback(object, argc, argv);
            return ScriptValueRef(gScriptValueStack.pushInt(static_cast<std::uint32_t>(value)));
        }
        break;
    case FloatCallbackKind:
        if (cb.mFloatCallback)
            return ScriptValueRef(gScriptValueStack.pushFloat(cb.mFloatCallback(object, argc, argv)));
        break;
    case VoidCallbackKind:
        if (cb.mVoidCallback)
            cb.mVoidCallback(object, argc, argv);
        break;
    case BoolCallbackKind:
        if (cb.mBoolCallback)
            return ScriptValueRef(gScriptValueStack.pushInt(cb.mBoolCallback(object, argc, argv) ? 1u : 0u));
        break;
    default:
        break;
    }
    return ScriptValueRef();
}

String NamespaceEntry::getDocString() const
{
    if (!mUsage)
        return String();
    const char* begin;
    const char* end;
    if (!findArgumentList(mUsage, begin, end))
        return String(mUsage);
    const char* p = end;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '-')
    {
        ++p;
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
    }
    return String(p);
}

String NamespaceEntry::getBriefDescription(String* remainder) const
{
    const String doc = getDocString();
    const std::uint32_t lineEnd = doc.find('\n');
    if (lineEnd == String::NPos)
    {
        if (remainder)
            *remainder = String();
        return doc;
    }
    if (remainder)
        *remainder = doc.substr(lineEnd + 1);
    return doc.substr(0, lineEnd);
}

String NamespaceEntry::getArgumentsString() const
{
    if (mHeader)
    {
        Vector<String> arguments;
        Vector<String> defaults;
        splitList(mHeader->mArguments, arguments);
        splitList(mHeader->mDefaultArgs, defaults);
        const std::uint32_t firstDefault =
            arguments.size() > defaults.size() ? arguments.size() - defaults.size() : 0;

        String text("(");
        for (std::uint32_t i = 0; i < arguments.size(); ++i)
        {
            const char* item = arguments[i].c_str();
            const char* itemEnd = item + arguments[i].length();
            const char* nameStart = itemEnd;
            while (nameStart > item && isNameChar(nameStart[-1]))
                --nameStart;
            if (i > 0)
                text += ",";
            text += " ";
            text += documentationType(trimmed(item, nameStart));
            text += " ";
            text += String(nameStart, static_cast<std::uint32_t>(itemEnd - nameStart));
            if (i >= firstDefault && i - firstDefault < defaults.size())
            {
                text += "=";
                text += defaults[i - firstDefault];
            }
        }
        if (!arguments.empty())
            text += " ";
        text += ")";
        return text;
    }

    const char* begin;
    const char* end;
    if (findArgumentList(mUsage, begin, end))
        return String(begin, static_cast<std::uint32_t>(end - begin));
    if (mType != ScriptFunctionKind || !mCode)
        return String();
    String names;
    if (mFunctionOffset != 0 && mCalls && mCalls->parameterNames)
        names = mCalls->parameterNames(mCode, mFunctionOffset);
    if (names.isEmpty())
        return String("()");
    return String("( ") + names + " )";
}

String NamespaceEntry::getPrototypeString() const
{
    String text;
    if (mHeader && mHeader->mReturnType)
    {
        text = documentationType(String(mHeader->mReturnType));
        text += " ";
    }
    else
    {
        switch (mType)
        {
        case StringCallbackKind:
            text = "string ";
            break;
        case IntCallbackKind:
            text = "int ";
            break;
        case FloatCallbackKind:
            text = "float ";
            break;
        case VoidCallbackKind:
            text = "void ";
            break;
        case BoolCallbackKind:
            text = "bool ";
            break;
        default:
            break;
        }
    }
    if (mType == ScriptCallbackKind)
        text += cb.mCallbackName ? cb.mCallbackName : "";
    else
        text += nsNameText(mFunctionName);
    text += getArgumentsString();
    return text;
}

// ---------------------------------------------------------------------------
// The set of namespaces

void Namespace::init()
{
    if (!gGlobalNamespace)
        gGlobalNamespace = find(nullptr, nullptr);
}

void Namespace::shutdown()
{
    gSuspendedPackageCount = 0;
    if (gActivePackageCount > 0)
        deactivatePackageStack(gActivePackages[0]);
    ++gShutdownCount;
    for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
    {
        for (NamespaceEntry* entry = walk->mEntryList; entry; entry = entry->mNext)
        {
            entry->clear();
            entry->mType = NamespaceEntry::InvalidKind;
        }
        if (walk->mCleanUpUsage)
            delete[] walk->mUsage;
        walk->mUsage = nullptr;
        walk->mCleanUpUsage = false;
        // Links come again from the class records and the scripts of the next start.
        walk->mParent = nullptr;
        walk->mRefCountToParent = 0;
    }
    trashCache();
}

std::uint32_t Namespace::getShutdownCount()
{
    return gShutdownCount;
}

Namespace* Namespace::global()
{
    init();
    return gGlobalNamespace;
}

Namespace* Namespace::find(InternedString name, InternedString package)
{
    if (name.isNull() && package.isNull() && gGlobalNamespace)
        return gGlobalNamespace;
    const std::pair<const char*, const char*> key(name.c_str(), package.c_str());
    auto& index = namespaceIndex();
    if (const auto found = index.find(key); found != index.end())
        return found->second;

    Namespace* made = new (recordAllocator().alloc(sizeof(Namespace))) Namespace();
    made->mName = name;
    made->mPackage = package;
    made->mNext = gNamespaceList;
    gNamespaceList = made;
    index.emplace(key, made);
    if (name.isNull() && package.isNull())
        gGlobalNamespace = made;
    return made;
}

Namespace* Namespace::getFirst()
{
    return gNamespaceList;
}

void Namespace::trashCache()
{
    moveCacheSequence();
    cacheAllocator().freeBlocks();
    gCacheBytes = 0;
    gTakenLinks.count = 0;
}

void Namespace::moveCacheSequence()
{
    smCacheSequence = ++gSequenceIssued;
    moveCallGeneration();
}

bool Namespace::takenLinksHold()
{
    const TakenLinks& taken = gTakenLinks;
    return taken.count > 0 && taken.sequence == smCacheSequence && taken.generation == smCallGeneration;
}

void Namespace::noteLinkTaken(Namespace* root, Namespace* parent)
{
    TakenLinks& taken = gTakenLinks;
    if (!takenLinksHold())
    {
        taken.count = 0;
        taken.baseSequence = smCacheSequence;
        taken.baseGeneration = smCallGeneration;
    }
    if (taken.count == TakenLinks::Capacity || gCacheBytes > KeptCacheBytes)
        return trashCache();
    taken.roots[taken.count] = root;
    taken.parents[taken.count++] = parent;
    // Nothing is freed: the tables of the base stay for the link's return.
    moveCacheSequence();
    taken.sequence = smCacheSequence;
    taken.generation = smCallGeneration;
}

void Namespace::noteLinkGiven(Namespace* root, Namespace* parent)
{
    TakenLinks& taken = gTakenLinks;
    std::uint32_t index = 0;
    while (index < taken.count && (taken.roots[index] != root || taken.parents[index] != parent))
        ++index;
    if (!takenLinksHold() || index == taken.count)
        return trashCache();
    taken.roots[index] = taken.roots[--taken.count];
    taken.parents[index] = taken.parents[taken.count];
    if (taken.count == 0)
    {
        smCacheSequence = taken.baseSequence;
        smCallGeneration = taken.baseGeneration;
    }
    else
        moveCacheSequence();
    taken.sequence = smCacheSequence;
    taken.generation = smCallGeneration;
}

namespace
{
// Whether no namespace of the chain from ns lost its parent to a link now
// taken: the chain, and so its table, is then as it was at the base.
bool chainKeepsItsLinks(const TakenLinks& taken, const Namespace* ns)
{
    for (; ns; ns = ns->getParent())
        for (std::uint32_t i = 0; i < taken.count; ++i)
            if (taken.roots[i] == ns)
                return false;
    return true;
}
} // namespace

bool Namespace::tableHoldsWithoutTakenLinks() const
{
    // A table made before links were taken holds while no namespace of its
    // chain lost its parent: the global namespace's, and every class's
    // that the deleted objects did not reach.
    const TakenLinks& taken = gTakenLinks;
    if (taken.count == 0 || taken.sequence != smCacheSequence || mHashSequence != taken.baseSequence)
        return false;
    return chainKeepsItsLinks(taken, this);
}

std::int32_t Namespace::sequenceOfNewTable() const
{
    // A table built while links are away, on a chain that lost none, is the
    // base's table too: stamped with the base, it serves while the links
    // stay away and after they are given back, rather than being built
    // again at every turn of a class's objects made and deleted.
    const TakenLinks& taken = gTakenLinks;
    if (taken.count == 0 || taken.sequence != smCacheSequence || !chainKeepsItsLinks(taken, this))
        return smCacheSequence;
    return taken.baseSequence;
}

void Namespace::setScriptFunctionCalls(const ScriptFunctionCalls* calls)
{
    gScriptCalls = calls;
}

// ---------------------------------------------------------------------------
// Linkage

Namespace* Namespace::getPackageRoot()
{
    Namespace* walk = this;
    while (walk->mParent && walk->mParent->mName == mName)
        walk = walk->mParent;
    return walk;
}

bool Namespace::linkToParent(Namespace* parent)
{
    Namespace* root = getPackageRoot();
    if (root->mParent && root->mParent != parent)
    {
        Con::errorLine("Error: cannot change namespace parent linkage of %s from %s to %s.", nsNameText(root),
                       nsNameText(root->mParent), nsNameText(parent));
        return false;
    }
    // A parent chain that leads back here would make every lookup loop forever.
    for (Namespace* walk = parent; walk; walk = walk->mParent)
    {
        if (walk == this || walk == root)
        {
            Con::errorLine("Error: cannot link namespace %s to %s: the chain would loop.", nsNameText(root),
                           nsNameText(parent));
            return false;
        }
    }
    // Every object of a script class links its class again: only a new
    // parent changes what lookups find.
    if (root->mParent != parent)
    {
        root->mParent = parent;
        noteLinkGiven(root, parent);
    }
    ++mRefCountToParent;
    return true;
}

bool Namespace::unlinkClass(Namespace* parent)
{
    Namespace* root = getPackageRoot();
    if (parent && root->mParent != parent)
    {
        Con::errorLine("Namespace::unlinkClass - cannot unlink namespace parent linkage for %s for %s.",
                       nsNameText(root), nsNameText(root->mParent));
        return false;
    }
    // More unlinks than links would leave the count negative and the next
    // link could never clear the parent again.
    if (mRefCountToParent > 0)
        --mRefCountToParent;
    if (mRefCountToParent == 0 && root->mParent)
    {
        Namespace* previous = root->mParent;
        root->mParent = nullptr;
        noteLinkTaken(root, previous);
    }
    return true;
}

void Namespace::setUsage(const char* usage, bool owned)
{
    if (mCleanUpUsage)
        delete[] mUsage;
    mUsage = owned ? duplicateText(usage) : usage;
    mCleanUpUsage = owned && usage;
}

// ---------------------------------------------------------------------------
// Entries of a namespace

void Namespace::buildHashTable()
{
    if (mHashSequence == smCacheSequence || tableHoldsWithoutTakenLinks())
        return;
    if (mSpareSequence == smCacheSequence)
    {
        std::swap(mHashTable, mSpareTable);
        std::swap(mHashSize, mSpareSize);
        std::swap(mHashSequence, mSpareSequence);
        return;
    }
    mSpareTable = mHashTable;
    mSpareSize = mHashSize;
    mSpareSequence = mHashSequence;

    if (!mEntryList && mParent)
    {
        mParent->buildHashTable();
        mHashTable = mParent->mHashTable;
        mHashSize = mParent->mHashSize;
        mHashSequence = sequenceOfNewTable();
        return;
    }

    // Every entry of the chain, shadowed ones too: an upper bound of the
    // names the table holds, counted in one pass (the exact count needs a
    // search of the chain per entry, and the table is built again after
    // every change of any namespace).
    std::uint32_t count = 0;
    for (Namespace* ns = this; ns; ns = ns->mParent)
        for (NamespaceEntry* walk = ns->mEntryList; walk; walk = walk->mNext)
            ++count;

    std::uint32_t size = count + count / 2 + 1;
    if (size % 2 == 0)
        ++size;
    gCacheBytes += sizeof(NamespaceEntry*) * size;
    auto** table = static_cast<NamespaceEntry**>(cacheAllocator().alloc(sizeof(NamespaceEntry*) * size));
    std::memset(table, 0, sizeof(NamespaceEntry*) * size);

    for (Namespace* ns = this; ns; ns = ns->mParent)
    {
        for (NamespaceEntry* walk = ns->mEntryList; walk; walk = walk->mNext)
        {
            std::uint32_t slot = hashSlot(walk->mFunctionName, size);
            while (table[slot] && table[slot]->mFunctionName != walk->mFunctionName)
                slot = slot + 1 == size ? 0 : slot + 1;
            if (!table[slot])
                table[slot] = walk;
        }
    }
    mHashTable = table;
    mHashSize = size;
    mHashSequence = sequenceOfNewTable();
}

NamespaceEntry* Namespace::findEntry(InternedString name)
{
    if (name.isNull())
        return nullptr;
    buildHashTable();
    if (mHashSize == 0 || !mHashTable)
        return nullptr;
    std::uint32_t slot = hashSlot(name, mHashSize);
    // The table always has an empty slot (it is half as large again as its
    // contents), so the probe ends.
    while (NamespaceEntry* entry = mHashTable[slot])
    {
        if (entry->mFunctionName == name)
            return entry;
        slot = slot + 1 == mHashSize ? 0 : slot + 1;
    }
    return nullptr;
}

NamespaceEntry* Namespace::findEntryRecursive(InternedString name)
{
    for (Namespace* ns = this; ns; ns = ns->mParent)
        for (NamespaceEntry* walk = ns->mEntryList; walk; walk = walk->mNext)
            if (walk->mFunctionName == name)
                return walk;
    return nullptr;
}

void Namespace::dropClearedEntries()
{
    // After a shutdown every entry is cleared: the index goes whole, not a
    // search and an erase per entry.
    std::size_t cleared = 0;
    std::size_t total = 0;
    for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
        for (NamespaceEntry* entry = walk->mEntryList; entry; entry = entry->mNext, ++total)
            cleared += entry->mType == NamespaceEntry::InvalidKind;
    EntryIndex& index = entryIndex();
    const bool allCleared = cleared == total && total == index.size();
    if (allCleared)
        index.clear();
    for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
    {
        for (NamespaceEntry** link = &walk->mEntryList; *link;)
        {
            NamespaceEntry* entry = *link;
            if (entry->mType != NamespaceEntry::InvalidKind)
            {
                link = &entry->mNext;
                continue;
            }
            *link = entry->mNext;
            if (!allCleared)
                index.erase({walk, entry->mFunctionName.c_str()});
            entry->clear();
            entry->mNext = gFreeEntries;
            gFreeEntries = entry;
        }
    }
    trashCache();
}

NamespaceEntry* Namespace::newEntry(InternedString name)
{
    void* memory = gFreeEntries;
    if (memory)
        gFreeEntries = gFreeEntries->mNext;
    else
        memory = recordAllocator().alloc(sizeof(NamespaceEntry));
    auto* entry = new (memory) NamespaceEntry();
    entry->mNamespace = this;
    entry->mFunctionName = name;
    entry->mPackage = mPackage;
    entry->mNext = mEntryList;
    mEntryList = entry;
    entryIndex()[{this, name.c_str()}] = entry;
    return entry;
}

NamespaceEntry* Namespace::createLocalEntry(InternedString name)
{
    EntryIndex& index = entryIndex();
    if (const auto found = index.find({this, name.c_str()}); found != index.end())
    {
        found->second->clear();
        return found->second;
    }
    return newEntry(name);
}

void Namespace::addFunction(InternedString name, CodeBlock* code, std::uint32_t offset, const char* usage,
                            std::uint32_t lineNumber)
{
    NamespaceEntry* entry = createLocalEntry(name);
    trashCache();
    entry->mUsage = usage ? duplicateText(usage) : nullptr;
    entry->mCode = code;
    entry->mCalls = code ? gScriptCalls : nullptr;
    if (code && gScriptCalls && gScriptCalls->addRef)
        gScriptCalls->addRef(code);
    entry->mFunctionOffset = offset;
    entry->mType = NamespaceEntry::ScriptFunctionKind;
    entry->mFunctionLineNumber = lineNumber;
    entry->mHeader = nullptr;
    entry->mMinArgs = 0;
    entry->mMaxArgs = 0;
    entry->mToolOnly = false;
    entry->cb.mAny = nullptr;
}

namespace
{
NamespaceEntry* fillCommand(Namespace* ns, InternedString name, const char* usage, std::int32_t minArgs,
                            std::int32_t maxArgs, bool toolOnly, const ConsoleFunctionHeader* header,
                            NamespaceEntry::Kind kind)
{
    NamespaceEntry* entry = ns->createLocalEntry(name);
    Namespace::trashCache();
    entry->mHeader = header;
    entry->mMinArgs = minArgs;
    entry->mMaxArgs = maxArgs;
    entry->mUsage = usage;
    entry->mToolOnly = toolOnly;
    entry->mType = kind;
    entry->mFunctionOffset = 0;
    return entry;
}
} // namespace

void Namespace::addCommand(InternedString name, StringCallback callback, const char* usage,
                           std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                           const ConsoleFunctionHeader* header)
{
    fillCommand(this, name, usage, minArgs, maxArgs, toolOnly, header, NamespaceEntry::StringCallbackKind)
        ->cb.mStringCallback = callback;
}

void Namespace::addCommand(InternedString name, IntCallback callback, const char* usage, std::int32_t minArgs,
                           std::int32_t maxArgs, bool toolOnly, const ConsoleFunctionHeader* header)
{
    fillCommand(this, name, usage, minArgs, maxArgs, toolOnly, header, NamespaceEntry::IntCallbackKind)
        ->cb.mIntCallback = callback;
}

void Namespace::addCommand(InternedString name, FloatCallback callback, const char* usage,
                           std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                           const ConsoleFunctionHeader* header)
{
    fillCommand(this, name, usage, minArgs, maxArgs, toolOnly, header, NamespaceEntry::FloatCallbackKind)
        ->cb.mFloatCallback = callback;
}

void Namespace::addCommand(InternedString name, VoidCallback callback, const char* usage,
                           std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                           const ConsoleFunctionHeader* header)
{
    fillCommand(this, name, usage, minArgs, maxArgs, toolOnly, header, NamespaceEntry::VoidCallbackKind)
        ->cb.mVoidCallback = callback;
}

void Namespace::addCommand(InternedString name, BoolCallback callback, const char* usage,
                           std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly,
                           const ConsoleFunctionHeader* header)
{
    fillCommand(this, name, usage, minArgs, maxArgs, toolOnly, header, NamespaceEntry::BoolCallbackKind)
        ->cb.mBoolCallback = callback;
}

void Namespace::addScriptCallback(const char* callbackName, const char* usage,
                                  const ConsoleFunctionHeader* header)
{
    char buffer[1024];
    (void)formatToBuffer(buffer, sizeof(buffer), "%s_%d_cb", callbackName ? callbackName : "",
                         gCallbackCounter++);
    NamespaceEntry* entry =
        fillCommand(this, StringTable::get().insert(buffer), usage, ConsoleConstructor::CallbackMinArgs,
                    ConsoleConstructor::CallbackMaxArgs, false, header, NamespaceEntry::ScriptCallbackKind);
    entry->cb.mCallbackName = callbackName;
}

void Namespace::markGroup(const char* groupName, const char* usage)
{
    char buffer[1024];
    (void)formatToBuffer(buffer, sizeof(buffer), "%s_%d", groupName ? groupName : "", gGroupCounter++);
    if (usage)
        mLastUsage = usage;
    NamespaceEntry* entry = fillCommand(this, StringTable::get().insert(buffer), usage ? usage : mLastUsage,
                                        ConsoleConstructor::GroupMinArgs, ConsoleConstructor::GroupMaxArgs,
                                        false, nullptr, NamespaceEntry::GroupMarkerKind);
    entry->cb.mGroupName = groupName;
}

void Namespace::getEntryList(Vector<NamespaceEntry*>* list)
{
    if (!list)
        return;
    for (Namespace* ns = this; ns; ns = ns->mParent)
        for (NamespaceEntry* walk = ns->mEntryList; walk; walk = walk->mNext)
            if (findEntry(walk->mFunctionName) == walk)
                list->push_back(walk);
    std::sort(list->begin(), list->end(),
              [](const NamespaceEntry* a, const NamespaceEntry* b)
              { return strcasecmp(nsNameText(a->mFunctionName), nsNameText(b->mFunctionName)) < 0; });
}

const char* Namespace::tabComplete(const char* prevText, std::uint32_t baseLength, bool forward)
{
    if (!prevText)
        return nullptr;
    const std::size_t typedLength = std::strlen(prevText);
    if (baseLength > typedLength)
        baseLength = static_cast<std::uint32_t>(typedLength);

    Vector<NamespaceEntry*> entries;
    getEntryList(&entries);
    const char* best = nullptr;
    for (NamespaceEntry* entry : entries)
    {
        // Markers and callback slots are not callable names.
        if (entry->mType < NamespaceEntry::ScriptFunctionKind)
            continue;
        const char* name = nsNameText(entry->mFunctionName);
        if (strncasecmp(name, prevText, baseLength) != 0)
            continue;
        if (forward)
        {
            if (strcasecmp(name, prevText) > 0 && (!best || strcasecmp(name, best) < 0))
                best = name;
        }
        else if (typedLength == baseLength)
        {
            if (strcasecmp(name, best ? best : prevText) > 0)
                best = name;
        }
        else if (strcasecmp(name, prevText) < 0 && (!best || strcasecmp(name, best) > 0))
            best = name;
    }
    return best;
}

// ---------------------------------------------------------------------------
// Packages

bool Namespace::isPackage(InternedString name)
{
    if (name.isNull())
        return false;
    for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
        if (walk->mPackage == name)
            return true;
    return false;
}

void Namespace::activatePackage(InternedString name)
{
    if (gActivePackageCount == MaxActivePackages)
    {
        Con::printLine("ActivatePackage(%s) failed - Max package limit reached: %d", nsNameText(name),
                       static_cast<int>(MaxActivePackages));
        return;
    }
    if (name.isNull() || activeIndexOf(name) >= 0)
        return;

    init();
    trashCache();
    for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
    {
        if (walk->mPackage != name)
            continue;
        Namespace* base = find(walk->mName, nullptr);
        walk->mParent = base->mParent;
        base->mParent = walk;
        swapEntryLists(base, walk);
    }
    gActivePackages[gActivePackageCount++] = name;
}

void Namespace::deactivatePackageStack(InternedString name)
{
    const std::int32_t index = activeIndexOf(name);
    if (index < 0)
        return;

    trashCache();
    for (std::int32_t i = static_cast<std::int32_t>(gActivePackageCount) - 1; i >= index; --i)
    {
        const InternedString package = gActivePackages[i];
        for (Namespace* walk = gNamespaceList; walk; walk = walk->mNext)
        {
            if (walk->mPackage != package)
                continue;
            Namespace* base = find(walk->mName, nullptr);
            base->mParent = walk->mParent;
            walk->mParent = nullptr;
            swapEntryLists(base, walk);
        }
    }
    gActivePackageCount = static_cast<std::uint32_t>(index);
}

void Namespace::deactivatePackage(InternedString name)
{
    const std::int32_t index = activeIndexOf(name);
    if (index < 0)
        return;
    const std::uint32_t oldCount = gActivePackageCount;
    InternedString above[MaxActivePackages];
    for (std::uint32_t i = static_cast<std::uint32_t>(index) + 1; i < oldCount; ++i)
        above[i] = gActivePackages[i];

    deactivatePackageStack(name);
    for (std::uint32_t i = static_cast<std::uint32_t>(index) + 1; i < oldCount; ++i)
        activatePackage(above[i]);
}

void Namespace::suspendPackages()
{
    gSuspendedPackageCount = gActivePackageCount;
    if (gActivePackageCount > 0)
        deactivatePackageStack(gActivePackages[0]);
}

void Namespace::resumePackages()
{
    // The names are still in the array: deactivation only lowers the count.
    const std::uint32_t count = gSuspendedPackageCount;
    gSuspendedPackageCount = 0;
    for (std::uint32_t i = gActivePackageCount; i < count; ++i)
        activatePackage(gActivePackages[i]);
}

std::uint32_t Namespace::getActivePackageCount()
{
    return gActivePackageCount;
}

InternedString Namespace::getActivePackage(std::uint32_t index)
{
    if (index >= gActivePackageCount)
        return StringTable::get().getEmptyName();
    return gActivePackages[index];
}

const char* Namespace::getActivePackagesText()
{
    std::size_t length = 0;
    for (std::uint32_t i = 0; i < gActivePackageCount; ++i)
        length += std::strlen(nsNameText(gActivePackages[i])) + 1;
    char* buffer = gScriptStringStack.reserveScratch(static_cast<std::uint32_t>(length + 2048));
    if (!buffer)
        return "";
    char* out = buffer;
    for (std::uint32_t i = 0; i < gActivePackageCount; ++i)
    {
        if (i > 0)
            *out++ = ' ';
        const char* text = nsNameText(gActivePackages[i]);
        const std::size_t n = std::strlen(text);
        std::memcpy(out, text, n);
        out += n;
    }
    *out = '\0';
    return buffer;
}

namespace Con
{
Namespace* findNamespace(const char* name)
{
    return Namespace::find(name ? StringTable::get().insert(name) : InternedString());
}
} // namespace Con

// ---------------------------------------------------------------------------
// Script functions

namespace
{
const ConsoleExportHeader<bool(String)> kIsPackage{"bool", "( String identifier )", ""};
const ConsoleExportHeader<void(String)> kActivatePackage{"void", "( String packageName )", ""};
const ConsoleExportHeader<void(String)> kDeactivatePackage{"void", "( String packageName )", ""};
const ConsoleExportHeader<const char*()> kGetPackageList{"const char*", "()", ""};
} // namespace

ConsoleFunction(isPackage, bool, 2, 2,
                "(String identifier)\n"
                "@brief Returns true if the identifier is the name of a declared package.\n\n"
                "@ingroup Packages\n",
                Exported, &kIsPackage)
{
    return Namespace::isPackage(StringTable::get().insert(argv[1].getText()));
}

ConsoleFunction(activatePackage, void, 2, 2,
                "(String packageName)\n"
                "@brief Activates an existing package.\n\n"
                "@ingroup Packages\n",
                Exported, &kActivatePackage)
{
    Namespace::activatePackage(StringTable::get().insert(argv[1].getText()));
}

ConsoleFunction(deactivatePackage, void, 2, 2,
                "(String packageName)\n"
                "@brief Deactivates a previously activated package.\n\n"
                "@ingroup Packages\n",
                Exported, &kDeactivatePackage)
{
    Namespace::deactivatePackage(StringTable::get().insert(argv[1].getText()));
}

ConsoleFunction(getPackageList, const char*, 0, 0,
                "()\n"
                "@brief Returns a space delimited list of the active packages "
                "in stack order.\n\n"
                "@ingroup Packages\n",
                Exported, &kGetPackageList)
{
    return Namespace::getActivePackagesText();
}
