// Namespaces of script functions and the package stack.
//
// Contract: every script-callable function is a NamespaceEntry of one
// Namespace; lookups walk a namespace's parent chain through a cache that is
// rebuilt lazily after any definition, linkage or package change (a class
// link given back to the parent it was taken from restores the caches made
// before it was taken). Packages
// splice their namespaces in front of the base ones by exchanging entry lists,
// so a pointer to a namespace always sees the active definitions. Namespaces
// and entries are never freed individually. Failures are console lines and
// neutral results (false, null). Main thread only; no locks.
#pragma once

#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptValue.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"

class AbstractClassRep;
class CodeBlock;
class Namespace;
class ScriptEvalState;

/// How entries of script functions reach their compiled code. The code-block
/// system installs its operations when the interpreter starts; until then a
/// script function's call answers null and its parameter list reads empty.
struct ScriptFunctionCalls
{
    void (*addRef)(CodeBlock* code);
    /// Drops one reference; the block frees itself when none remains.
    void (*release)(CodeBlock* code);
    /// Runs the function body at offset (CodeBlock::execute with calls allowed
    /// and no frame to share).
    ScriptValueRef (*execute)(CodeBlock* code, std::uint32_t offset, InternedString functionName,
                              Namespace* ns, std::int32_t argc, ScriptValueRef* argv, InternedString package);
    /// The parameter names of the function at offset, separated by ", ";
    /// the empty text for none.
    String (*parameterNames)(CodeBlock* code, std::uint32_t offset);
};

class NamespaceEntry
{
public:
    enum Kind : std::int32_t
    {
        ScriptCallbackKind = -3,
        GroupMarkerKind = -2,
        InvalidKind = -1,
        ScriptFunctionKind = 0,
        StringCallbackKind = 1,
        IntCallbackKind = 2,
        FloatCallbackKind = 3,
        VoidCallbackKind = 4,
        BoolCallbackKind = 5,
    };

    Namespace* mNamespace = nullptr;
    NamespaceEntry* mNext = nullptr;
    InternedString mFunctionName;
    std::int32_t mType = InvalidKind;
    /// Both count the function name; 0 means no limit.
    std::int32_t mMinArgs = 0;
    std::int32_t mMaxArgs = 0;
    InternedString mPackage;
    bool mToolOnly = false;
    const char* mUsage = nullptr;
    const ConsoleFunctionHeader* mHeader = nullptr;
    CodeBlock* mCode = nullptr;
    /// The calls the code's reference was taken through; it is dropped, and
    /// the body run, through the same ones even if others are installed since.
    const ScriptFunctionCalls* mCalls = nullptr;
    /// 0 means declared without a body.
    std::uint32_t mFunctionOffset = 0;
    std::uint32_t mFunctionLineNumber = 0;
    union
    {
        StringCallback mStringCallback;
        IntCallback mIntCallback;
        FloatCallback mFloatCallback;
        VoidCallback mVoidCallback;
        BoolCallback mBoolCallback;
        const char* mGroupName;
        const char* mCallbackName;
        void* mAny;
    } cb = {};

    /// Drops the code reference and an owned usage text; the entry keeps its
    /// name, namespace, list link and package.
    void clear();

    /// Calls the entry. The result lives on the script value stack; a null
    /// reference when nothing is returned or the call is refused. A caller that
    /// has argument 0 interned already passes it as name.
    ScriptValueRef execute(std::int32_t argc, ScriptValueRef* argv, ScriptEvalState* state,
                           InternedString name = InternedString());

    /// The usage text after its argument list, else the whole usage text.
    String getDocString() const;
    /// The doc string's first line; the rest after that line break goes to
    /// remainder when given.
    String getBriefDescription(String* remainder = nullptr) const;
    String getArgumentsString() const;
    String getPrototypeString() const;
};

class Namespace
{
public:
    using Entry = NamespaceEntry;

    static constexpr std::uint32_t MaxActivePackages = 512;

    InternedString mName;
    InternedString mPackage;
    Namespace* mParent = nullptr;
    Namespace* mNext = nullptr;
    AbstractClassRep* mClassRep = nullptr;
    std::int32_t mRefCountToParent = 0;
    const char* mUsage = nullptr;
    bool mCleanUpUsage = false;
    NamespaceEntry* mEntryList = nullptr;
    NamespaceEntry** mHashTable = nullptr;
    std::uint32_t mHashSize = 0;
    std::int32_t mHashSequence = -1;
    /// The table before the current one: an object of a class made after the
    /// last one went links the class again and brings back the sequence the
    /// spare was built under.
    NamespaceEntry** mSpareTable = nullptr;
    std::uint32_t mSpareSize = 0;
    std::int32_t mSpareSequence = -1;
    const char* mLastUsage = nullptr;
    /// Callback names (a slot by the interned text's address) the chain has no
    /// method of, for objects of type mNoMethodType, while mNoMethodSequence is
    /// the cache sequence: most objects made and deleted have none. Main thread.
    static constexpr std::uint32_t NoMethodSlots = 4;
    const char* mNoMethodNames[NoMethodSlots] = {};
    const void* mNoMethodType = nullptr;
    std::int32_t mNoMethodSequence = 0;

    // ---- The set of namespaces ------------------------------------------

    /// Makes the global namespace (once).
    static void init();
    /// Clears every entry and frees owned usage texts.
    static void shutdown();
    /// How often the namespaces were shut down, so that a start can tell whether
    /// its entries are still there.
    static std::uint32_t getShutdownCount();
    /// Takes the entries a shutdown cleared out of their namespaces, so that a
    /// new start makes its entries afresh and in its own order.
    static void dropClearedEntries();
    static Namespace* global();
    /// The namespace of exactly that name and package, made at the head of
    /// the list when absent. (null, null) is the global namespace.
    static Namespace* find(InternedString name, InternedString package = nullptr);
    /// The newest namespace; the list runs through mNext.
    static Namespace* getFirst();
    /// Invalidates every lookup cache (and frees the tables).
    static void trashCache();
    /// Changes with every invalidation: a lookup remembered together with this
    /// value holds while the value is unchanged.
    /// Read by every call: inline.
    static std::int32_t getCacheSequence() { return smCacheSequence; }
    /// Moves on with the cache sequence and with everything else a call's
    /// remembered method rests on: a rewrite of any block's code, a change of
    /// what watches calls, and a change of the names of the running file.
    /// A method remembered together with it holds, as to all of those, while
    /// it is unchanged: one comparison where each would be asked.
    static std::uint32_t getCallGeneration() { return smCallGeneration; }
    /// Never gives a value again, so that one brought back with a restored
    /// link meets no remembered call it does not hold for.
    static void moveCallGeneration() { smCallGeneration = ++smCallGenerationIssued; }
    static void setScriptFunctionCalls(const ScriptFunctionCalls* calls);

    // ---- Linkage --------------------------------------------------------

    /// The namespace that holds the class linkage: following parents while
    /// they carry the same name (active package namespaces).
    Namespace* getPackageRoot();
    /// False (with an error line) when already linked to another parent.
    [[nodiscard]] bool linkToParent(Namespace* parent);
    /// False (with an error line) on a mismatching parent.
    [[nodiscard]] bool unlinkClass(Namespace* parent);
    Namespace* getParent() const { return mParent; }
    InternedString getName() const { return mName; }
    AbstractClassRep* getClassRep() const { return mClassRep; }
    void setUsage(const char* usage, bool owned);
    const char* getUsage() const { return mUsage; }

    // ---- Entries --------------------------------------------------------

    NamespaceEntry* findEntry(InternedString name);
    NamespaceEntry* findEntryRecursive(InternedString name);
    /// This namespace's own entry of that name, cleared, or a new one.
    NamespaceEntry* createLocalEntry(InternedString name);
    /// The usage text is copied; the entry owns the copy.
    void addFunction(InternedString name, CodeBlock* code, std::uint32_t offset, const char* usage = nullptr,
                     std::uint32_t lineNumber = 0);
    void addCommand(InternedString name, StringCallback callback, const char* usage, std::int32_t minArgs,
                    std::int32_t maxArgs, bool toolOnly = false,
                    const ConsoleFunctionHeader* header = nullptr);
    void addCommand(InternedString name, IntCallback callback, const char* usage, std::int32_t minArgs,
                    std::int32_t maxArgs, bool toolOnly = false,
                    const ConsoleFunctionHeader* header = nullptr);
    void addCommand(InternedString name, FloatCallback callback, const char* usage, std::int32_t minArgs,
                    std::int32_t maxArgs, bool toolOnly = false,
                    const ConsoleFunctionHeader* header = nullptr);
    void addCommand(InternedString name, VoidCallback callback, const char* usage, std::int32_t minArgs,
                    std::int32_t maxArgs, bool toolOnly = false,
                    const ConsoleFunctionHeader* header = nullptr);
    void addCommand(InternedString name, BoolCallback callback, const char* usage, std::int32_t minArgs,
                    std::int32_t maxArgs, bool toolOnly = false,
                    const ConsoleFunctionHeader* header = nullptr);
    void addScriptCallback(const char* callbackName, const char* usage, const ConsoleFunctionHeader* header);
    void markGroup(const char* groupName, const char* usage);
    /// Every visible entry of the chain, sorted by name without case.
    void getEntryList(Vector<NamespaceEntry*>* list);
    /// The callable function name after (or before) prevText among those
    /// sharing its first baseLength characters; null when none.
    const char* tabComplete(const char* prevText, std::uint32_t baseLength, bool forward);

    // ---- Packages -------------------------------------------------------

    static bool isPackage(InternedString name);
    static void activatePackage(InternedString name);
    static void deactivatePackage(InternedString name);
    /// Takes the package and every package activated after it off the stack.
    static void deactivatePackageStack(InternedString name);
    static void suspendPackages();
    static void resumePackages();
    static std::uint32_t getActivePackageCount();
    /// The empty name for an index out of range.
    static InternedString getActivePackage(std::uint32_t index);
    /// The names in activation order joined with single spaces (scratch text).
    static const char* getActivePackagesText();

private:
    void buildHashTable();
    NamespaceEntry* newEntry(InternedString name);

    [[gnu::visibility("hidden")]] static std::int32_t smCacheSequence;
    static inline std::uint32_t smCallGeneration = 1;
    static inline std::uint32_t smCallGenerationIssued = 1;
    static void moveCacheSequence();
    static bool takenLinksHold();
    static void noteLinkTaken(Namespace* root, Namespace* parent);
    static void noteLinkGiven(Namespace* root, Namespace* parent);
    bool tableHoldsWithoutTakenLinks() const;
    /// The sequence a table built now is stamped with.
    std::int32_t sequenceOfNewTable() const;
};

namespace Con
{
/// The namespace of that name (no package), made when absent; null is the global namespace.
Namespace* findNamespace(const char* name);
} // namespace Con
