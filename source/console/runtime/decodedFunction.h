// Whole script functions of numbers run from a decoded form: a body whose
// every instruction works on its own locals and on numbers (constants,
// arithmetic, comparisons, jumps, returns of numbers and of locals, calls of
// such functions with numbers, constants and locals as arguments, whose
// results are read as numbers, passed on, stored in a local, returned or
// dropped) is translated once into steps on a register file, and a call of
// it from script or by name runs those steps without frames, value cells or
// texts. A local holds what its cell's readings would be; texts are kept
// only as the numbers they read as, which is all such a body can see of them.
//
// What it speeds: calls of such functions, recursive (a Fibonacci, a
// Takeuchi) or not (a formula of the arguments, a method's field update).
// Word by word, every call makes a frame with a table of locals and a
// value cell for each argument and result; a decoded body needs none of
// them. The word-by-word call cannot leave them out, since it cannot know
// that a body stays on numbers: that is what the translation proves once.
//
// Contract: such a body has no effect outside its own locals, so a run that
// meets anything unusual (a callee that no longer resolves to a function of
// the same kind, calls nested as deep as the interpreter allows, a loop that
// keeps turning, which the words run faster) gives up and the call runs
// word by word as if the decoded run never happened. Since such a run
// may give up after any amount of work (a loop, then a call of a function
// that prints), a run is not tried at all while a call its body may reach
// after a loop or a call back resolves to no decoded function, or while it
// may reach one whose loop a run handed over before: the words run it from
// the start, its calls decoded each on its own. The results are those the
// word-by-word run gives, bit for bit: each store rounds as its store
// instruction does, and a returned local's text is read back as the caller
// would read it. A decoded form describes the code words as they stood
// when it was made; a rewritten word (breakpoints) moves the
// block's stretch cache version on, which drops every decoded function of
// the block. Main thread only.
//
// Methods: a body may also read and write fields of the object its first
// parameter names ("%this.state = !%this.state;"), return that parameter or
// a field's text, and call its parent's method on the same object. Such a
// body changes the object, so its run cannot give up once started: a method
// runs decoded only when, before any step, every call it may make resolves
// to a decoded function nested within the depth left, the object's class
// reads and writes those fields as plain dynamic fields (no field function
// of its own, no static field of the name), and the result is one the
// caller can be handed as the word-by-word return would hand it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CodeBlock;
class Namespace;
class NamespaceEntry;
class ScriptValue;
class ScriptValueRef;
class SimObject;
struct DecodedFieldMemo;
struct DecodedFunction;

namespace DecodedFunctions
{
/// Asks again whether anything watches calls (decoded functions switched
/// off, trace, the undefined-variable warning, an attached debugger): whoever
/// changes one of those calls it, and a repeated method call reads the one
/// answer (see runMethodWith).
void noteCallWatchers();
} // namespace DecodedFunctions

/// The decoded functions of one code block, by function offset (the one
/// NamespaceEntry::mFunctionOffset holds), including the offsets whose
/// bodies were found not to qualify.
class DecodedFunctionCache
{
public:
    DecodedFunctionCache();
    ~DecodedFunctionCache();
    DecodedFunctionCache(const DecodedFunctionCache&) = delete;
    DecodedFunctionCache& operator=(const DecodedFunctionCache&) = delete;

    /// The decoded body of the function at functionOffset of block, made on
    /// first request; null when the body does not qualify.
    const DecodedFunction* find(CodeBlock& block, std::uint32_t functionOffset);

    /// Process-wide switch for tests that compare against the word-by-word
    /// run; on by default.
    static void setEnabled(bool enabled)
    {
        smEnabled = enabled;
        DecodedFunctions::noteCallWatchers();
    }
    static bool isEnabled() { return smEnabled; }

private:
    const DecodedFunction* findSlow(CodeBlock& block, std::uint32_t functionOffset);

    /// The place of key's slot in mTable, or of the empty slot it would take.
    std::uint32_t placeOf(std::uint32_t key) const;
    /// mTable twice as big, every function found again in it.
    void grow();

    /// Every decoded body made, null where one did not qualify.
    std::vector<std::unique_ptr<DecodedFunction>> mFunctions;
    /// The block's stretch cache version the functions were made at: any
    /// rewrite of a code word moves it on.
    std::uint32_t mVersion = 0;
    /// The answers by offset, in a table at most half full, open addressed
    /// and grown with the functions asked for, so that a program calling
    /// many functions in turn finds each at its first or second probe.
    struct Slot
    {
        std::uint32_t key = 0; ///< the function's offset + 1; 0: empty
        const DecodedFunction* function = nullptr;
    };
    std::vector<Slot> mTable;
    /// 32 less the table's size in bits: a product's top bits pick a slot.
    std::uint32_t mShift = 32;

    static inline bool smEnabled = true;
};

namespace DecodedFunctions
{
/// The call of script function entry with argv (argv[0] the name), from
/// code of block (the one running), whose caller reads the result as a
/// number (a float with asFloat, else an int): runs the decoded body when
/// entry's function qualifies, every argument is a number or text cell,
/// nothing watches calls (trace, debugger) and a run would leave the
/// globals naming the running file as they are; the call's frames are then
/// closed and the number pushed as the conversion would push it. False
/// when the call must run the normal way; nothing changed then but
/// noBody: when given, a refusal may set it to whether no call of the
/// function can run decoded until a definition changes (no decoded body,
/// or one that reads objects or gave up since), so that a call site may
/// stop asking.
bool runCall(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv, bool asFloat,
             bool* noBody = nullptr);

/// As runCall for a call by name from engine code (Con::executeFunction):
/// on success result is the cell the word-by-word run would have returned
/// (pushed on the value stack as a return is). noBody as for runCall; a
/// body that once returned a text counts as none here.
bool runCallByName(NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv, ScriptValueRef& result,
                   bool* noBody = nullptr);
/// As runCallByName with the arguments as plain texts (argv[0] the name,
/// null an empty text), read as cells holding them would be: no cells made,
/// no stack touched. On success result holds the number returned.
bool runCallByNameTexts(NamespaceEntry& entry, std::uint32_t argc, const char* const* argv,
                        ScriptValue& result);

/// What a method's decoded run returned, for the interpreter to push the
/// cell the word-by-word return would push.
struct MethodResult
{
    enum class Kind : std::uint8_t
    {
        /// The first argument, as passed.
        This,
        /// A field's text (text).
        FieldText,
        Float,
        Int,
        /// The empty text.
        Empty,
    };
    Kind kind = Kind::Empty;
    const char* text = nullptr;
    float asFloat = 0.0f;
    std::uint32_t asInt = 0;
    /// The field selections the run made (each leaves the field index texts
    /// as a selection of a field without an index does).
    std::uint32_t fieldSelects = 0;
};

/// The call of script method entry (a call on an object, or a Parent:: call)
/// with argv (argv[0] the name, argv[1] the object's text), from code of
/// block, with depthLeft calls left to nest (see callDepthLeft) and the
/// function sequence now; object is what the body's selection of its first
/// parameter finds (null when that is not known to be an object). Runs the
/// decoded body when entry's function qualifies as the notes above say;
/// false, with nothing changed, when the call must run the normal way.
bool runMethod(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc, ScriptValueRef* argv,
               SimObject* object, std::uint32_t depthLeft, std::int32_t sequence, MethodResult& result);

/// An argument of a method call handed over as the readings of the cell the
/// call would have passed (see runMethodWith): an int cell, a float cell, or
/// a text whose readings asInt and asFloat are.
struct Argument
{
    enum class Kind : std::uint8_t
    {
        Int,
        Float,
        Text,
    };
    // No initial values: callers fill arrays of them as they go.
    Kind kind;
    std::uint32_t asInt;
    float asFloat;
};

// runMethodWith, the same for a call of locals handed over directly, is
// answered inline at the call (decodedMethodCall.h).

/// A call site's own copy of what the method memo of the entry it calls
/// found (see decodedMethodCall.h), read without finding the memo: it holds
/// on the same conditions while the site's entry stays the same (whoever
/// changes the entry empties it). generation 0: nothing copied.
struct SiteMethodMemo
{
    std::uint32_t generation = 0;
    std::uint32_t depth = 0;
    const void* objectClass = nullptr;
    const DecodedFunction* function = nullptr;
    /// For a function that returns a field at once, the field's memo and
    /// operand (as the memo's, see MethodMemo): the site reads the field
    /// through the memo it holds, without the function's list of memos.
    const DecodedFieldMemo* field = nullptr;
    std::uint32_t fieldOperand = 0;
};

} // namespace DecodedFunctions
