// The steps a decoded function body is made of (decodedFunction.h says what
// such a body may hold): made by the translation in
// decodedFunctionTranslate.cpp and run in decodedFunction.cpp.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/runtime/scriptStores.h"
#include "console/runtime/scriptValue.h"
#include "console/sim/simFieldDictionary.h"
#include "core/strings/stringTable.h"

class CodeBlock;
class Namespace;

namespace DecodedSteps
{
// Bounds of one activation: a body needing more runs word by word. They
// keep the register file small enough that calls nested to the
// interpreter's depth limit fit the machine stack with room to spare.
inline constexpr std::uint32_t kMaxLocals = 16;
inline constexpr std::uint32_t kMaxOperands = 16;
inline constexpr std::uint32_t kMaxArguments = 24;
inline constexpr std::uint32_t kMaxSteps = 2048;
inline constexpr std::uint8_t kNoSlot = 0xFF;

/// What a local's cell holds, as far as numbers tell: no variable, a
/// variable of the empty text, an int cell or a float cell.
enum class Held : std::uint8_t
{
    Nothing,
    Empty,
    Int,
    Float,
    /// A text, by its readings.
    Text,
};

/// A local's cell by its readings: intReading and floatReading are what the
/// cell's getInt and getFloat give (0 for Nothing and Empty). A float cell's
/// int reading follows from its float and is worked out only when read
/// (intOf): most floats are never read as ints.
struct Local
{
    Held held;
    std::uint32_t intReading;
    float floatReading;
};

inline constexpr Local kNoVariable{Held::Nothing, 0, 0.0f};
inline constexpr Local kEmptyText{Held::Empty, 0, 0.0f};

[[gnu::always_inline]] inline Local floatCell(float value)
{
    return {Held::Float, 0, value};
}

[[gnu::always_inline]] inline std::uint32_t intOf(const Local& local)
{
    return local.held == Held::Float ? ScriptStores::intReadingOfFloat(local.floatReading) : local.intReading;
}

inline Local intCell(std::uint32_t value)
{
    return {Held::Int, value, ScriptStores::floatReadingOfInt(value)};
}

enum class Step : std::uint8_t
{
    PushFloat, ///< F[index] = constant
    PushInt,   ///< I[index] = operand
    Create,    ///< the local slot becomes an empty variable when it is none
    LoadFloat, ///< F[index] = the local slot read as a float
    LoadInt,   ///< I[index] = the local slot read as an int
    StoreFloat,
    StoreInt,
    /// The local slot becomes a copy of the local source (kNoSlot: of no
    /// variable, which stores the empty text).
    StoreCopy,
    FloatOperation, ///< F[index] = F[index + 1] arith F[index]
    FloatCompare,   ///< I[other] = F[index + 1] arith F[index]
    FloatNegate,
    FloatNot,     ///< I[other] = F[index] == 0
    IntOperation, ///< I[index] = I[index + 1] arith I[index], as the handlers do
    IntNot,
    IntComplement,
    FloatToInt, ///< I[other] = F[index] truncated
    IntToFloat, ///< F[index] = I[other] as single precision
    Jump,
    JumpIfFloatZero,
    JumpIfFloatNonzero,
    JumpIfIntZero,
    JumpIfIntNonzero,
    ArgFloat, ///< argument other = F[index] as a float cell
    ArgInt,   ///< argument other = I[index] as an int cell
    /// Argument other = the text whose readings are operand (int) and
    /// constant (float).
    ArgText,
    /// Argument other = the text of the local slot.
    ArgLocal,
    /// The function of call site operand with the count arguments from
    /// argument other; its result goes to F[index], I[index] or argument
    /// index as taken says.
    Call,
    ReturnFloat,
    ReturnInt,
    ReturnNothing,
    ReturnLocal, ///< returns the text of the local slot
    /// F[index] = the local slot (as a float) arith constant.
    LocalConstantOperation,
    /// As LocalConstantOperation, into argument other as a float cell.
    ArgLocalConstantOperation,
    /// As LocalConstantOperation, returned as a float (`return %x + 1;`).
    ReturnLocalConstantOperation,
    /// As FloatOperation, returned as a float (`return fib(%n - 1) + fib(%n - 2);`).
    ReturnFloatOperation,
    /// I[other] = the local slot compared with constant by arith.
    LocalConstantCompare,
    /// The comparison's jump: taken when the comparison's value is
    /// jumpIfTrue. One step for each comparison, the most common test of
    /// all, so that running it picks no operation.
    LocalConstantEqualJump,
    LocalConstantGreaterJump,
    LocalConstantGreaterEqualJump,
    LocalConstantLessJump,
    LocalConstantLessEqualJump,
    LocalConstantNotEqualJump,
    /// I[index] = field operand of the object read as an int.
    FieldInt,
    /// F[index] = field operand of the object read as a float.
    FieldFloat,
    /// Field operand of the object = "%d" of I[index].
    StoreFieldInt,
    /// Field operand of the object = "%g" of F[index].
    StoreFieldFloat,
    /// Field operand of the object = the constant text target of the
    /// function's stored texts.
    StoreFieldText,
    /// Returns the text of field operand of the object.
    ReturnField,
    /// ArgLocalConstantOperation followed at once by the Call step after
    /// it, run without going back to pick that step.
    ArgLocalConstantOperationCall,
    /// As ArgLocalConstantOperationCall for an addition of a constant that
    /// is a float (`%n - 1` is one, of -1), the most common, without
    /// picking the operation: the float sum of the local's float and the
    /// constant, which is the double sum stored as a float (a double has
    /// more than twice a float's digits and two more, so that rounding
    /// twice rounds as once).
    ArgLocalConstantAddCall,
};

/// Where a call's result goes.
enum class Taken : std::uint8_t
{
    Float,
    Int,
    Dropped,
    /// Passed on as the next argument, as its text would be.
    Argument,
    /// Returned as text.
    Returned,
    /// Its text stored into the local slot (create as a store's).
    Stored,
};

/// What a Call step whose result is taken as a float does next, found when
/// its function is translated: the step after it, as its run would pick it.
enum class FloatThen : std::uint8_t
{
    /// The result is not taken as a float.
    NotFloat,
    /// The next step is an ArgLocalConstantAddCall (`f(%n - 1) + f(%n - 2)`).
    ArgAddCall,
    /// The next step is a ReturnFloatOperation.
    ReturnOperation,
    /// The next step is a ReturnFloatOperation of an addition.
    ReturnAddition,
    /// Any other step.
    Step,
};

struct FunctionCallSite;

/// The byte offset of cell index in an array of locals.
inline constexpr std::uint16_t cellAt(std::uint32_t index)
{
    return static_cast<std::uint16_t>(index * sizeof(Local));
}

/// Where a run's activation keeps the arguments it passes: after its
/// float and int operands.
inline constexpr std::uint32_t kPassedAt = kMaxOperands * (sizeof(double) + sizeof(std::int64_t));

/// The byte offset of argument cell index in an activation (see kPassedAt).
inline constexpr std::uint16_t passedAt(std::uint32_t index)
{
    return static_cast<std::uint16_t>(kPassedAt + cellAt(index));
}

/// The cell at byte offset at of cells (see cellAt), or of an activation
/// (see passedAt).
template <class Cells>
[[gnu::always_inline]] inline Local& cellOf(Cells* cells, std::uint16_t at)
{
    return *reinterpret_cast<Local*>(reinterpret_cast<char*>(cells) + at);
}

struct FunctionStep
{
    Step step = Step::ReturnNothing;
    std::uint8_t arith = 0;
    std::uint8_t index = 0;
    std::uint8_t other = 0;
    std::uint8_t slot = 0;
    std::uint8_t source = kNoSlot;
    std::uint8_t count = 0;
    bool create = false;
    bool jumpIfTrue = false;
    /// On a comparison's jump: the step after it, run when the jump is not
    /// taken, is a ReturnLocal, run at once.
    bool fallsToReturnLocal = false;
    Taken taken = Taken::Dropped;
    /// On a Call step: taken and the step after it (see FloatThen).
    FloatThen floatThen = FloatThen::NotFloat;
    std::uint16_t target = 0;
    /// slot and other as byte offsets, of the local in the locals and of
    /// the argument in the activation (see cellAt, passedAt), for the steps
    /// run most (a call's argument).
    std::uint16_t slotAt = 0;
    std::uint32_t operand = 0;
    std::uint16_t otherAt = 0;
    union
    {
        double constant = 0.0;
        /// On a Call step: the function's call site operand, set once the
        /// sites are all made (they stay where they are from then on).
        FunctionCallSite* site;
    };
};

/// Where a callee's locals are.
enum class Placed : std::uint8_t
{
    /// In the caller's argument cells (the parameters are its first locals
    /// and its locals fit there), the first bound of them its parameters
    /// and no others.
    InPlace,
    /// As InPlace, the locals from bound on no variable at its start.
    InPlaceCleared,
    /// In a frame of its own, bound as a run binds them.
    Own,
};

/// The function a call instruction names, as last resolved. The fields a
/// run's call reads come first, within one cache line.
struct FunctionCallSite
{
    /// plainSequence while the site is not known to call a function of the
    /// caller's own block that uses no object.
    static constexpr std::int64_t kNotPlain = INT64_MIN;

    const DecodedFunction* callee = nullptr;
    /// The function sequence while the callee is a function of the caller's
    /// own block that uses no object (kNotPlain otherwise): while the
    /// sequence holds, a run that knows no object calls it with no other
    /// check (the caller's block is the callee's, and a rewrite of it drops
    /// both).
    std::int64_t plainSequence = kNotPlain;
    /// Set with the callee: the step it starts at when the call starts it.
    const FunctionStep* start = nullptr;
    /// Set with the callee: where its locals are (see Placed).
    Placed placed = Placed::Own;
    std::uint8_t bound = 0;
    /// The callee's local count: its locals from bound on start as no variable.
    std::uint8_t localCount = 0;
    /// The call step's first argument and count of them.
    std::uint8_t first = 0;
    std::uint8_t count = 0;
    bool resolved = false;
    bool lookup = false;
    /// A Parent:: call on the caller's object: looked up in the parent of
    /// the caller's namespace.
    bool parent = false;
    /// A Parent:: call whose first argument is the caller's unchanged first
    /// parameter: the callee names the caller's object.
    bool passesObject = false;
    std::int32_t sequence = 0;
    /// The stretch cache version of the callee's block when it was found:
    /// the callee is gone once that moves on.
    std::uint32_t version = 0;
    InternedString name;
    /// For a lookup call, the namespace it names (null: the global one).
    InternedString space;
};

/// How a run ended.
enum class Outcome : std::uint8_t
{
    Done,
    /// Calls would nest deeper than the interpreter allows.
    TooDeep,
    /// A callee is no function that runs decoded.
    Unresolved,
    /// The run's turns ran out (scriptRunBudget.h): the script run ends.
    OutOfTurns,
    /// A loop kept turning: the words run it faster (see handsLoopOver).
    HandedOver,
};

} // namespace DecodedSteps

/// What a decoded function's read or write of a field last found: the
/// entry in the dictionary of that version (null: the field is absent).
/// Dictionary versions are never shared, so a memo whose version matches is
/// the answer.
struct DecodedFieldMemo
{
    const SimFieldDictionary* dictionary = nullptr;
    std::uint32_t version = 0;
    SimFieldDictionary::Entry* entry = nullptr;
};

struct DecodedFunction
{
    CodeBlock* block = nullptr;
    std::vector<DecodedSteps::FunctionStep> steps;
    /// The local slot of each parameter (kNoSlot for an empty name).
    std::vector<std::uint8_t> parameterSlots;
    std::uint32_t localCount = 0;
    /// parameterSlots.size(), kept beside localCount for the start of a run.
    std::uint32_t parameterCount = 0;
    /// True when parameter i is local slot i for every parameter (the usual
    /// layout): a run then binds its arguments in one pass.
    bool parametersInOrder = false;
    /// True when a step jumps back (a loop): see keepsLoopInWords.
    bool loops = false;
    /// Call sites by their steps' operand; resolved as the runs go.
    mutable std::vector<DecodedSteps::FunctionCallSite> sites;
    /// The function sequence at which a callee did not resolve: calls run
    /// word by word until functions change.
    mutable std::int32_t unresolvedSequence = 0;
    mutable bool unresolved = false;
    /// The function sequence at which every call the body may reach was
    /// found to resolve to a decoded function (see reachesOnlyDecoded):
    /// a run is not tried when one does not, since it could only give up
    /// where it meets it, having spent the loop before for nothing.
    mutable std::int32_t reachesDecodedSequence = 0;
    mutable bool reachesDecoded = false;
    /// Set once a run handed the body's loop over to the words: a run of
    /// this body or of one that calls it may do so again.
    mutable bool handedLoopOver = false;
    /// Set when a run for a caller that takes the returned cell returned a
    /// text (a local holding one, or a number that does not print as
    /// itself): such a caller then runs the words, which have the text,
    /// rather than running the body twice on every call.
    mutable bool returnedText = false;
    /// The namespace the function is defined in (its entry's), where its
    /// Parent:: calls look: noted whenever an entry leads to the function.
    mutable Namespace* space = nullptr;
    /// True when steps read or write fields of the object the first
    /// parameter names: the function runs only from a method call that
    /// knows the object.
    bool usesObject = false;
    /// True when the result may be a text the caller of a method cannot be
    /// handed (a local other than an unchanged first parameter).
    bool returnsLocalText = false;
    /// A body that returns at its first step, which a method call runs
    /// without setting up a run (see runMethodWith).
    enum class AtOnce : std::uint8_t
    {
        No,
        /// `return %parameter op constant;` (ReturnLocalConstantOperation of
        /// a parameter's slot), the parameters in order, no object used.
        LocalConstantOperation,
        /// `return %this.field;` (ReturnField).
        Field,
    };
    AtOnce returnsAtOnce = AtOnce::No;
    /// The fields the steps name, by their operand.
    std::vector<InternedString> fields;
    /// The constant texts stored into fields, as offsets in the function
    /// strings, by their steps' target.
    std::vector<std::uint32_t> storedTexts;
    /// By field operand (see DecodedFieldMemo); made with the function, so
    /// a memo stays where it is while the function lasts.
    using FieldMemo = DecodedFieldMemo;
    mutable std::vector<FieldMemo> fieldMemos;
    /// The class whose objects were found to hold every field in fields as
    /// a plain dynamic field.
    mutable const void* plainFieldsClass = nullptr;
    /// The last finding that a method run cannot give up (see runsWhole):
    /// it holds while functions stay the same, for calls from the same
    /// namespace with depth nesting left, on objects of objectClass (any
    /// object when no function of the run uses one). Kept only when every
    /// function of the run is of this block, whose rewrite drops them all.
    struct WholeMemo
    {
        bool held = false;
        std::int32_t sequence = 0;
        Namespace* space = nullptr;
        const void* objectClass = nullptr;
        std::uint32_t depth = 0;
    };
    mutable WholeMemo whole;
};

namespace DecodedSteps
{
static_assert(sizeof(FunctionStep) == 32, "a step is half a cache line");

/// The decoded body of the function at functionOffset of block; null when
/// the body does not qualify.
std::unique_ptr<DecodedFunction> translate(CodeBlock& block, std::uint32_t functionOffset);
} // namespace DecodedSteps
