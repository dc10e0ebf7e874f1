// The decoded form of a loop's numeric stretch: the shapes the interpreter
// would run word by word from a jump back (constant, selection, load, float
// operation, store, drop; comparison and jump), translated once into small
// records with every operand read out, and kept per code block by start
// position.
//
// What it speeds: the turns of a loop in any function. Word by word, each
// turn decodes every word again, finds its handler and reads its operands
// from the code; a stretch does that once, and its steps then run with
// every operand at hand. Loops that keep to their locals go further, on
// registers (decodedStretchRegisters.cpp). The word handlers cannot keep
// such a form themselves: they run the words as they stand, and a
// stretch stands for them only until its block is rewritten.
//
// Contract: a translation describes the code words as they stood when it
// was made. Whatever rewrites a word (breakpoints) clears the block's cache
// and moves its version on; a stretch running at that moment notices the
// version at its next step and hands back to the word-by-word interpreter.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/decodedFunction.h"
#include "core/strings/stringTable.h"

class Namespace;
class NamespaceEntry;

/// What one step of a decoded stretch does.
enum class StretchStep : std::uint8_t
{
    /// Hand back to the interpreter at position.
    Exit,
    /// Go on at target (kept only where jumps lead to jumps).
    Jump,
    /// The float operation arith on F's two top values.
    FloatOperation,
    FloatNegate,
    DropFloat,
    ArgFloat,
    /// A selection with what follows it (see StretchTail).
    Select,
    /// Select, load and push the value, then at once select, load, operate
    /// with the pushed value, store and drop (`%s += %i`): nothing goes
    /// through F.
    PushThenOperateStore,
    /// A Select of tail LoadOperateStoreDrop with a constant (`%i++`).
    ConstOperateStoreDrop,
    /// A Select of tail LoadCompareJump with a constant (`%i < 10`).
    ConstCompareJump,
    /// A ConstOperateStoreDrop right before a ConstCompareJump (secondOp)
    /// of the same local: a loop's count and test (`%i++; %i < 10`).
    CountThenCompareJump,
    /// Select, load and push the value, then at once select, load, compare
    /// with the pushed value and jump on it (`%i <= %count`): nothing goes
    /// through F.
    PushThenCompareJump,
    /// A word of the int stack I, as its handler runs it: a constant pushed
    /// (operand), an int operation (arith: modulo, and, or, xor, shifts),
    /// and the conversions between F and I.
    PushInt,
    IntOperation,
    FloatToInt,
    IntToFloat,
    /// CountThenCompareJump with a PushThenCompareJump (secondOp) whose
    /// compared local is the counted one and whose bound is a local
    /// (`%i++; %i <= %count`).
    CountThenCompareLocalJump,
    /// A selection of the global array element named by a base (name) and
    /// a local whole-number index (secondSlot), with a tail as Select's;
    /// hands back at position when the element is not found by number.
    SelectElement,
    /// An argument frame opened for the native call secondOp (OpArgFrame).
    ArgFrame,
    /// A plain call (OpCallLookup, create set, or OpCall) whose site
    /// (operand: the site's note) may hold a native with a number result,
    /// with the word after it: arith is OpTextToFloat (result pushed on F)
    /// or OpDropText (dropped). Outside registers both are Exits: the
    /// interpreter's words make the call.
    NativeCall,
    /// A SelectElement whose value is loaded and pushed for the very next
    /// shape, which selects the local of slot, operates on it with the
    /// pushed value (secondArith), stores and drops (`%s += $t[%i]`).
    /// Run step by step it is its SelectElement (tail LoadPush), then that
    /// shape as the step next; in registers the pair is one step that
    /// goes on at target.
    ElementThenOperateStore,
    /// A float constant pushed on F before a word other than a selection
    /// (`mCos(%i) * 2`, a constant argument).
    PushFloat,
    /// A plain call (OpCallLookup when create is set, else OpCall; its
    /// word at secondPosition, its site's note operand, the function name)
    /// that passes locals as their texts (shape.argumentSlots, shape.count),
    /// with the word after it: arith is OpTextToFloat or OpDropText
    /// (`%n += strlen(%t);`, `%s += mSqrt(%i);`). Run as the frame's and the
    /// call's handlers run it while the site holds a native of numbers that
    /// only reads its arguments, else handed back at position. On registers
    /// (argumentRegisters) its own frame, its arguments and its call, taken
    /// there while every local passed holds a number whose text is that
    /// number's, else left to the step-by-step run before the frame opens.
    TextArgumentCall,
    /// An int constant below a million (operand) passed as an argument
    /// (OpPushInt, OpArgInt: `mPow(%x, 2)`).
    ArgIntConstant,
    /// A method call on locals from its OpArgFrame at position, run from
    /// the callee's decoded body as that word's handler runs it (see
    /// CompiledEval::runDirectMethodCall): its words start at operand (past
    /// the frame, past a second one when create: a chain `%o.a().b()`
    /// whose outer frames stay shut), its first call word is at
    /// secondPosition, and the store into a local or the drop of the last
    /// result ends at nextPosition. Where the call does not run so, or its
    /// result goes on otherwise, the words go on. Never on registers: it
    /// comes after the steps the register runner dispatches.
    MethodCall,
    /// A constant text (operand: its offset in the run's text table) joined
    /// with a local (secondSlot) and stored into a variable, the join's
    /// text dropped (`%t = "item" @ %i;`): run as OpLoadText's handler runs
    /// the words when the local holds a whole number printed as plain
    /// digits, else handed back at position. secondPosition is the store's
    /// word. Never on registers.
    TextJoinStore,
    /// A comparison of F's two top values (arith), its result pushed on I;
    /// and one whose jump follows (secondPosition the jump's word), taken
    /// when the comparison is jumpIfTrue, nothing pushed: every computed
    /// test (`(%i % 6) == 2` of a switch's case, `%a * %a + %b * %b < 4`).
    FloatCompare,
    CompareJump,
    /// The jumps on I's top (popped; the Keep jump of `&&` and `||` leaves
    /// it when it jumps) and on F's top, taken when the value is not zero
    /// for jumpIfTrue, else when it is.
    IntJump,
    IntJumpKeep,
    FloatJump,
    /// The int stack's logical not and complement, and F's not pushed on I.
    IntNot,
    IntComplement,
    FloatNot,
};

/// What a selection runs after it: each mirrors one shape of the
/// word-by-word stretch, named by the words that follow the selection.
enum class StretchTail : std::uint8_t
{
    None,             ///< selection only
    LoadInt,          ///< load int
    LoadPush,         ///< load float, pushed
    LoadOperate,      ///< load float, operation (result on F)
    LoadOperateStore, ///< ... and store (result stays on F)
    LoadOperateStoreDrop,
    LoadOperateArg,  ///< ... result passed as a float argument
    LoadCompare,     ///< load float, comparison (result on the int stack)
    LoadCompareJump, ///< ... and the jump on it
    Store,           ///< store the value on F (or the constant)
    StoreDrop,
    StoreInt, ///< store the value on I
    StoreIntDrop,
    MarkCopy,       ///< mark the variable as the one a copy store reads
    StoreCopy,      ///< store a copy of the marked variable's value
    StoreCopyClear, ///< ... and clear the mark
    /// Load the local's text and pass it as an argument, inside the frame
    /// of a call on registers (see StretchOp::passedRegisters); outside
    /// registers the words pass it.
    LoadTextArg,
};

/// Runs of steps the register runner takes as one, and steps of one common
/// form it takes without the tests the other forms of their kind need: each
/// named by its first step and entered past the steps' and tails' own
/// entries (see StretchOp::registerDispatch). The steps a run passes over
/// keep their own entries for the ways into them.
enum class RegisterFusion : std::uint8_t
{
    /// An ArgFrame whose call (secondOp) passes one argument, the negated
    /// local a Select of tail LoadPush (no constant), FloatNegate and
    /// ArgFloat make of it, and pushes the number result (`mAbs(-%i)`):
    /// taken as one while the call runs through its native's typed entry
    /// with nothing to check anew, else run step by step.
    NegatedArgumentCall,
    /// ... with the Select of tail LoadOperateStoreDrop (no constant) after
    /// the call that operates on a local with the result and stores it
    /// (`%n += mAbs(-%i)`), the result kept out of F.
    NegatedArgumentCallThenStore,
    /// A CountThenCompareJump that adds a float constant (`%i++`), tests
    /// the count with `<` or `<=` its constant and jumps back while it holds
    /// (`for (%i = 0; %i < N; %i++)`).
    CountThenLessJump,
    CountThenLessEqualJump,
    /// A run of steps on locals and F's values, from a step that finds F
    /// holding none of the run's values to one that leaves none there (the
    /// end of a statement, or a test), taken as three-address instructions
    /// (StretchOp::instructions): each operation reads its operands from
    /// the locals' registers, the run's temporaries or a constant, and
    /// writes a temporary or a local, rounding the local as its store word
    /// rounds it; a test at the run's end compares and jumps, or pushes
    /// the result on I.
    OperandRun,
    /// An OperandRun that also takes I's values: a local's int reading,
    /// int constants and operations, the conversions between F and I and
    /// int stores (`%s = (%s * 31 + %i) % 1000;`, `(%k % 6) == 2`), each
    /// register's int reading kept as the steps keep it.
    IntOperandRun,
};

/// What a loop on registers holds besides steps on locals, which chooses
/// the runner made for it: a loop of native calls never holds array
/// elements or copies, nor one of those native calls.
enum class RegisterSteps : std::uint8_t
{
    Locals,
    Calls,
    Elements,
};

/// The StretchOp::registerDispatch of a fusion's first step.
constexpr std::uint8_t fusedRegisterDispatch(RegisterFusion fusion)
{
    return static_cast<std::uint8_t>(1 + static_cast<std::uint32_t>(StretchStep::FloatNot) + 1 +
                                     static_cast<std::uint32_t>(StretchTail::LoadTextArg) + 1 +
                                     static_cast<std::uint32_t>(fusion));
}

/// A set of a loop's registers, one bit each (DecodedStretch::kMaxRegisters).
using RegisterMask = std::uint16_t;

/// The locals a loop of steps keeps in registers (see
/// DecodedStretch::registerSlots), and which of them must hold a number
/// (int or float) or a float when the loop starts on registers: element
/// indexes, read as numbers there but as text by the words when the
/// variable holds text; sources of copies, which keep their kind.
struct RegisterLoop
{
    std::vector<std::uint8_t> slots;
    RegisterMask numberRegisters = 0;
    RegisterMask floatRegisters = 0;
    /// Whether a step of the loop calls a native, or selects an array
    /// element or marks a copy's source.
    RegisterSteps steps = RegisterSteps::Locals;
};

/// One three-address instruction of an OperandRun: the value computed from
/// operands a and b (a local's register below kTemporary, a temporary from
/// kTemporary, or constant from kConstant), written to the temporary temp
/// and stored into the local of register reg (each when not kNone). The
/// codes from IntOperation on work on I's values: their int operands read
/// a local's int reading, an int temporary (from kIntTemporary) or the int
/// whose bits constant holds; an int result goes to an int temporary and
/// is stored as OpSaveVariableInt stores it. A float operand may name an
/// int temporary, read as OpIntToFloat converts it.
struct RegisterInstruction
{
    enum Code : std::uint8_t
    {
        /// The float operations of a and b, as OpFloatAdd, OpFloatSubtract,
        /// OpFloatMultiply and OpFloatDivide make them.
        Add,
        Subtract,
        Multiply,
        Divide,
        Negate,
        Move,
        /// The comparison arith of a and b, the run's last instruction.
        Compare,
        /// The int operation arith of a and b (applyIntOperation).
        IntOperation,
        /// a's int, unchanged.
        IntMove,
        /// Float a to int, and int a to float, as OpFloatToInt and
        /// OpIntToFloat convert.
        FloatToInt,
        IntToFloat,
        /// Forms of IntOperation and Compare whose b is a constant: a
        /// remainder by an int that fits 32 bits and is neither 0 nor -1,
        /// any other int operation, and a comparison (only in runs on I's
        /// values).
        ModuloConstant,
        IntOperationConstant,
        CompareConstant,
        /// After a run's last instruction: the run ends.
        End,
    };
    static constexpr std::uint8_t kTemporary = 0x40;
    static constexpr std::uint8_t kIntTemporary = 0x60;
    static constexpr std::uint8_t kConstant = 0x80;
    static constexpr std::uint8_t kNone = 0xFF;
    double constant = 0.0;
    Code code = Move;
    std::uint8_t arith = 0;
    std::uint8_t a = kConstant;
    std::uint8_t b = kConstant;
    std::uint8_t temp = kNone;
    std::uint8_t reg = kNone;
};

/// How an OperandRun ends: after its last step, with a comparison pushed on
/// I, or with its last step's jump taken on the comparison.
enum class OperandRunEnd : std::uint8_t
{
    Plain,
    PushCompare,
    CompareJump,
};

/// One call of a MethodCallShape: the call site's note and the method's
/// name, as its call word gives them, and the method the call found last:
/// methodName's entry in space, a script function, while the namespaces'
/// cache sequence stays at sequence (every change of an entry moves it on).
struct MethodCallLink
{
    std::uint32_t siteNote = 0;
    InternedString methodName;
    mutable Namespace* space = nullptr;
    mutable NamespaceEntry* entry = nullptr;
    mutable std::int32_t sequence = 0;
    /// What the method memo of entry found, copied (emptied with a new entry).
    mutable DecodedFunctions::SiteMethodMemo methodMemo;
};

/// What a MethodCall step of a call on locals holds of its words, read once
/// when it is decoded: the locals passed (the object's first), its calls
/// (the first on the locals, each later one on the object the result before
/// it names: "%o.a().b()"), and the local the last result is stored into.
/// Its run reads the locals straight from the run's slots and calls from
/// there (see CompiledEval::runShapedMethodCall); a call of another shape
/// (count 0) goes the general way.
struct MethodCallShape
{
    static constexpr std::uint32_t kMaxArguments = 8;
    static constexpr std::uint32_t kMaxLinks = 4;
    /// 1-based local slots of the locals passed, in the stretch's scope.
    std::uint8_t argumentSlots[kMaxArguments] = {};
    std::uint8_t count = 0;
    /// 1-based local slot of the local a single call's result is stored
    /// into, 0 when it is dropped or the call is a chain's; chainTargetSlot
    /// is that of a chain's last result.
    std::uint8_t targetSlot = 0;
    std::uint8_t chainTargetSlot = 0;
    /// The calls, links[i]'s call word 7 words after links[i - 1]'s.
    std::uint8_t linkCount = 0;
    /// Set when the frames of the first call and of the second are left
    /// shut (see StretchOp::create).
    bool framesLeftShut = false;
    MethodCallLink links[kMaxLinks];
};

/// One step. Positions are code positions; next and target are step
/// indices. nextPosition and targetPosition are where the words lead,
/// before jumps between steps were skipped: a stretch that must hand back
/// after a step hands back there.
struct StretchOp
{
    StretchStep step = StretchStep::Exit;
    StretchTail tail = StretchTail::None;
    /// The opcode of the float operation or comparison.
    std::uint8_t arith = 0;
    /// 1-based local slot of the selected variable, 0 to select by name.
    std::uint8_t slot = 0;
    bool create = false;
    bool hasConstant = false;
    /// For a comparison's jump: taken when the comparison holds.
    bool jumpIfTrue = false;
    std::uint16_t next = 0;
    std::uint16_t target = 0;
    /// ops[next] and ops[target], filled in once the steps are final.
    const StretchOp* nextOp = nullptr;
    const StretchOp* targetOp = nullptr;
    std::uint32_t position = 0;
    std::uint32_t nextPosition = 0;
    std::uint32_t targetPosition = 0;
    double constant = 0.0;
    /// Set when constant is a float's value (the 1 of `%i++`), which
    /// floatConstant then holds: a count adds it in single precision.
    bool constantIsFloat = false;
    float floatConstant = 0.0f;
    /// The constant of PushInt.
    std::uint32_t operand = 0;
    InternedString name;
    /// The second half of PushThenOperateStore (the selection of the
    /// stored variable) or of PushThenCompareJump (the selection of the
    /// compared one, secondArith its comparison), at position
    /// secondPosition.
    std::uint8_t secondSlot = 0;
    bool secondCreate = false;
    std::uint8_t secondArith = 0;
    std::uint32_t secondPosition = 0;
    InternedString secondName;
    /// The comparison of CountThenCompareJump.
    const StretchOp* secondOp = nullptr;
    /// Where the register runner goes from the step, read from the step
    /// itself so that a loop's turn loads one pointer a step to find the
    /// next (filled in once the steps are final): for a count and test in
    /// registers, its test's targetOp and nextOp; for the first step of a
    /// NegatedArgumentCall, the last step the fusion takes and the step
    /// after it.
    const StretchOp* testTargetOp = nullptr;
    const StretchOp* testNextOp = nullptr;
    const StretchOp* fusedLastOp = nullptr;
    const StretchOp* fusedNextOp = nullptr;
    /// For an IntJumpKeep whose target is an IntJump: that jump, which on
    /// registers the Keep jump takes at once on the value it keeps.
    const StretchOp* keptJumpOp = nullptr;
    /// For the first step of an OperandRun: its instructions (in the
    /// stretch's DecodedStretch::instructions), how the run ends, the
    /// registers its steps store, and the register of the local its last
    /// selection selects (kNoRegister when none).
    const RegisterInstruction* instructions = nullptr;
    std::uint8_t instructionCount = 0;
    OperandRunEnd runEnd = OperandRunEnd::Plain;
    std::uint8_t runSelected = 0;
    RegisterMask runStoredRegisters = 0;
    /// Set on the steps a stretch with registers runs from them (see
    /// DecodedStretch::registerSlots): every variable they select is a
    /// local held in register reg (secondReg for the second selection),
    /// and lastReg is the one selected last.
    bool inRegisters = false;
    std::uint8_t reg = 0;
    std::uint8_t secondReg = 0;
    std::uint8_t lastReg = 0;
    /// Where the register runner goes for the step: 0 when it leaves the
    /// registers there, else 1 + step, or for a Select 1 + (the number of
    /// steps) + tail, or for the first step of a RegisterFusion 1 + (the
    /// number of steps) + (the number of tails) + fusion.
    std::uint8_t registerDispatch = 0;
    /// The registers the step stores, one bit each.
    RegisterMask storedRegisters = 0;
    /// For a NativeCall or TextArgumentCall in registers: its place among
    /// the calls a run keeps ready, DecodedStretch::kReadyCalls past them;
    /// for an ArgFrame in registers, its call's.
    std::uint8_t callSlot = 0;
    /// For an ArgFrame in registers: the registers of the locals its call
    /// is passed as their texts (LoadTextArg), which no step of the frame
    /// stores; the frame opens only where each holds a number whose text
    /// is that number's.
    RegisterMask passedRegisters = 0;
    /// Set on a PushThenOperateStore in registers that reads the local its
    /// successor, a count and test in registers, counts (`%s += %i` before
    /// `%i++; %i < N`), where neither stores the other's target nor the
    /// test's bound: the pair may turn with both values held in locals.
    /// Also set on a copy's mark in registers before a copy stored into an
    /// element (`$t[%i] = %i`), and on an ElementThenOperateStore in
    /// registers, that the count and test after them turn back to: the
    /// loop's turn runs as one.
    bool turnsWithCount = false;
    /// For stretches with registers whose loop keeps operands (it calls
    /// natives, or works on F's or I's values): the values on F above the
    /// stretch's start before the step runs, whether an argument frame is
    /// open then, and whether a run on registers may start at the step
    /// (F's depth is 0 and no frame is open; the values on I the step finds
    /// are taken into the run's own). The number of arguments a NativeCall
    /// passes.
    std::uint8_t operandDepth = 0;
    /// As operandDepth, for the values on the int stack I.
    std::uint8_t intOperandDepth = 0;
    bool inArgumentFrame = false;
    bool registerEntry = false;
    std::uint8_t argumentCount = 0;
    /// For MethodCall: how many of its last tries in a row ran no call, and
    /// the hand-backs since it last tried. A call that cannot run directly
    /// is tried again by the words' handler, so a step that keeps failing
    /// tries only now and then (see runMethodCall).
    mutable std::uint8_t declines = 0;
    mutable std::uint8_t untried = 0;
    /// For MethodCall: set when the step after it is a loop's count and
    /// test (CountThenCompareJump or CountThenCompareLocalJump), which
    /// then runs right after the call.
    bool countsNext = false;
    /// For TextJoinStore: the constant text as last found in a run's text
    /// table, and its length, measured once for the runs that find it there.
    mutable const char* measuredText = nullptr;
    mutable std::uint32_t measuredLength = 0;
    /// For TextArgumentCall: the native its site held, with a texts entry
    /// (ConsoleFunctionHeader::mTextsEntry), when a run last found it one to
    /// call for these arguments, and the namespaces' cache sequence then: an
    /// entry changes only with that sequence.
    mutable const NamespaceEntry* readyNative = nullptr;
    mutable TextsEntry readyTexts = nullptr;
    mutable std::int32_t readySequence = 0;
    /// For MethodCall: the call's shape when it has one (see MethodCallShape).
    /// For TextArgumentCall: the locals it passes (argumentSlots, count).
    MethodCallShape shape;
    /// For a TextArgumentCall in registers: the registers of the locals it
    /// passes, in order.
    std::uint8_t argumentRegisters[MethodCallShape::kMaxArguments] = {};
};

/// The steps of one stretch; step 0 is its start.
struct DecodedStretch
{
    std::vector<StretchOp> ops;
    /// The constant table the operands were read from.
    const double* floats = nullptr;
    /// Scope of the local slots the steps use (0 when none) and the
    /// highest slot: a run of another scope, or with fewer slots, goes word
    /// by word.
    std::uint32_t scope = 0;
    std::uint32_t highestSlot = 0;
    /// Set when the stretch holds one shape at most, or a few and no loop:
    /// the interpreter's own handlers run those as fast, so the cache keeps
    /// only a mark that the start hands back at once.
    bool handBack = false;
    /// Steps one stretch may hold before the rest goes back to the
    /// interpreter: room for a loop nest's numeric code whole, so that a
    /// loop's turn does not leave its registers where the steps run out.
    static constexpr std::uint32_t kMaxSteps = 256;
    /// Most locals a stretch keeps in registers.
    static constexpr std::uint32_t kMaxRegisters = 16;
    /// When the stretch starts with a loop of steps that only read and
    /// write locals (a counted loop whose body is numeric), the locals they
    /// use, by register: the loop may then run on copies of their values,
    /// written back to the variables when it leaves those steps. Empty
    /// otherwise.
    std::vector<std::uint8_t> registerSlots;
    /// Most native calls of the steps on registers kept ready at once (see
    /// StretchOp::callSlot).
    static constexpr std::uint32_t kReadyCalls = 8;
    /// Most values the steps on registers keep above F's start, and most
    /// arguments one of their native calls passes.
    static constexpr std::uint32_t kMaxOperands = 16;
    static constexpr std::uint32_t kMaxNativeArguments = 8;
    /// The lastReg of a step that selects no variable.
    static constexpr std::uint8_t kNoRegister = 0xFF;
    /// The most values they keep at once on F and on I (each at most
    /// kMaxOperands).
    std::uint8_t operandDepth = 0;
    std::uint8_t intOperandDepth = 0;
    /// As RegisterLoop's, for registerSlots.
    RegisterMask numberRegisters = 0;
    RegisterMask floatRegisters = 0;
    RegisterSteps steps = RegisterSteps::Locals;
    /// The instructions of every OperandRun of the steps.
    std::vector<RegisterInstruction> instructions;

    DecodedStretch() = default;
    /// Out of line: the interpreter drops a stretch its cache cannot keep,
    /// and that rare path should not weigh on the code around it.
    ~DecodedStretch();
    DecodedStretch(const DecodedStretch&) = delete;
    DecodedStretch& operator=(const DecodedStretch&) = delete;
};

/// Whether the call site of note site (of an OpCallLookup when lookup is
/// set) may run a native of numbers on count arguments (the name included)
/// from a loop on registers. This first look, made once when a stretch is
/// decoded, spares loops whose calls reach script functions a hand-back on
/// every turn; the site is looked at again before every call.
using NativeSitePredicate = std::function<bool(std::uint32_t site, std::uint32_t count, bool lookup)>;

/// Translates the words from start on; never fails (a stretch the words
/// do not allow is a single Exit). The arrays are the block's, already
/// validated; slotWords may be null. Native calls join a loop on
/// registers only where nativeSite (when given) accepts their site.
std::unique_ptr<DecodedStretch> decodeStretch(const std::uint32_t* code, std::uint32_t codeSize,
                                              const std::uint32_t* slotWords, const double* floats,
                                              std::uint32_t start,
                                              const NativeSitePredicate& nativeSite = {});

/// What decodeStretch does once the steps are decoded and linked: chooses
/// the loops that run on registers, their locals' registers and every
/// step's entry in the register runner (decodedStretchRegisterPlan.cpp).
void planStretchRegisters(DecodedStretch& out, const NativeSitePredicate& nativeSite);

/// The decoded stretches of one code block, by start position.
class StretchCache
{
public:
    /// Most stretches one block keeps; later starts run word by word.
    static constexpr std::uint32_t kMaxStretches = 4096;

    const DecodedStretch* find(std::uint32_t position) const
    {
        return position < mIndex.size() && mIndex[position] && mIndex[position] != kHandsBack
                   ? mStretches[mIndex[position] - 1].get()
                   : nullptr;
    }
    /// Whether the stretch from position was translated and found to hand
    /// back at once (DecodedStretch::handBack) or had no room: the handlers
    /// run its words as they stand, and the loop's turns need not come here
    /// again until the cache is cleared. Read inline at every jump back.
    bool handsBack(std::uint32_t position) const
    {
        return position < mIndex.size() && mIndex[position] == kHandsBack;
    }
    /// find(position) when position is the one setLast was last given
    /// (and nothing was cleared since), else null: a loop enters at the
    /// same position every turn.
    const DecodedStretch* findLast(std::uint32_t position) const
    {
        return position == mLastPosition ? mLast : nullptr;
    }
    void setLast(std::uint32_t position, const DecodedStretch* stretch)
    {
        mLastPosition = position;
        mLast = stretch;
    }
    /// Keeps the stretch for position (within codeSize); null for a
    /// stretch that hands back or when full, which only a mark outlives.
    const DecodedStretch* add(std::uint32_t position, std::uint32_t codeSize,
                              std::unique_ptr<DecodedStretch> stretch);
    /// Forgets every stretch; one running now stays alive until it ends.
    void clear();
    /// Moves on whenever clear runs.
    std::uint32_t version() const { return mVersion; }

    /// Held while a stretch of the cache runs.
    class Running
    {
    public:
        explicit Running(StretchCache& cache) : mCache(cache) { ++mCache.mRunning; }
        ~Running()
        {
            if (--mCache.mRunning == 0 && !mCache.mRetired.empty())
                mCache.mRetired.clear();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        StretchCache& mCache;
    };

    /// Process-wide switch for tests that compare against the word-by-word
    /// run; on by default.
    static void setEnabled(bool enabled) { smEnabled = enabled; }
    static bool isEnabled() { return smEnabled; }

private:
    /// mIndex's mark of a position whose stretch hands back.
    static constexpr std::uint16_t kHandsBack = 0xFFFF;
    static_assert(kMaxStretches < kHandsBack);

    std::vector<std::uint16_t> mIndex;
    std::vector<std::unique_ptr<DecodedStretch>> mStretches;
    std::vector<std::unique_ptr<DecodedStretch>> mRetired;
    std::uint32_t mRunning = 0;
    std::uint32_t mVersion = 0;
    const DecodedStretch* mLast = nullptr;
    std::uint32_t mLastPosition = 0;

    static inline bool smEnabled = true;
};
