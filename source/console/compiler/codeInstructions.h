// The script instruction set as one table: number, name, operands and effect
// of every opcode. The Opcode enum, the names, the operand layouts and the
// instruction lengths all derive from it, so the compiler, the interpreter,
// the ".dso" reader and the disassembler cannot disagree.
//
// The numbering is part of the ".dso" format: code words are stored as they
// are. Never renumber a row; the static_asserts below pin what the format fixes.
#pragma once

#include <cstdint>
#include <string_view>

// Operand text: items separated by "; ", each "<kind> <role>". Kinds:
//   word  one unsigned 32-bit value (count, flag, character, type id, line)
//   jump  one word: an absolute word index into the block's code
//   name  two words: the handle of an interned name, low word first
//         (both zero in a ".dso" file; the loader patches them)
//   text  one word: a byte offset into the current string table
//   float one word: an index into the current float table
//   names one name per unit of the word operand just before it
// Stack notation in the effects: I integer stack, F float stack, S string
// stack ("the current text" is its top string), V argument value stack.
#define QUENOR_SCRIPT_INSTRUCTIONS(X)                                                                        \
    X(0, OpDefineFunction,                                                                                   \
      "name function; name namespace; name package; word lineAndBody; jump end; word parameterCount; "       \
      "names parameters",                                                                                    \
      "defines the script function (unless calls are disabled) and continues at end; lineAndBody is the "    \
      "line times 2, plus 1 when the function has a body")                                                   \
    X(1, OpNewObject,                                                                                        \
      "name copySource; word datablock; word internalName; word singleton; word line; jump fail",            \
      "creates or reuses the object described by the current argument frame; on failure continues at fail")  \
    X(2, OpRegisterObject, "word placeAtRoot",                                                               \
      "registers the current new object in its group; pushes its id (u32) on I, or replaces top of I "       \
      "with it when placeAtRoot is set")                                                                     \
    X(3, OpCloseObject, "word keep", "when keep is 0, pops I (drops a child object's id)")                   \
    X(4, OpFinishObject, "", "pops the innermost object-creation record")                                    \
    X(5, OpJumpIfFloatZero, "jump target", "pops F; jumps when the value was 0.0")                           \
    X(6, OpJumpIfIntZero, "jump target", "pops I; jumps when the value was 0")                               \
    X(7, OpJumpIfFloatNonzero, "jump target", "pops F; jumps when the value was not 0.0")                    \
    X(8, OpJumpIfIntNonzero, "jump target", "pops I; jumps when the value was not 0")                        \
    X(9, OpJumpIfIntZeroKeep, "jump target",                                                                 \
      "when top of I is 0 jumps and leaves it, else pops it (left side of a logical and)")                   \
    X(10, OpJumpIfIntNonzeroKeep, "jump target",                                                             \
      "when top of I is not 0 jumps and leaves it, else pops it (left side of a logical or)")                \
    X(11, OpJump, "jump target", "jumps")                                                                    \
    X(12, OpReturnText, "", "returns the current text")                                                      \
    X(13, OpReturnNothing, "", "sets the current text to the empty text, then returns it")                   \
    X(14, OpReturnFloat, "", "returns top of F as a float value; pops F")                                    \
    X(15, OpReturnInt, "", "returns the low 32 bits of top of I as an int value; pops I")                    \
    X(16, OpFloatEqual, "", "a = top of F, b = below; pops both; pushes on I 1 when a == b, else 0")         \
    X(17, OpFloatGreater, "", "as OpFloatEqual with a > b")                                                  \
    X(18, OpFloatGreaterEqual, "", "as OpFloatEqual with a >= b")                                            \
    X(19, OpFloatLess, "", "as OpFloatEqual with a < b")                                                     \
    X(20, OpFloatLessEqual, "", "as OpFloatEqual with a <= b")                                               \
    X(21, OpFloatNotEqual, "", "as OpFloatEqual with a != b")                                                \
    X(22, OpIntXor, "", "a = top of I, b = below; pops a; the new top becomes b xor a")                      \
    X(23, OpIntModulo, "", "a = top of I, b = below; pops a; the new top becomes a mod b, or 0 when b is 0") \
    X(24, OpIntAnd, "", "as OpIntXor with bitwise and")                                                      \
    X(25, OpIntOr, "", "as OpIntXor with bitwise or")                                                        \
    X(26, OpIntNot, "", "top of I becomes 1 when it was 0, else 0")                                          \
    X(27, OpFloatNot, "", "pops F; pushes on I 1 when the value was 0.0, else 0")                            \
    X(28, OpIntComplement, "", "top of I becomes its bitwise complement")                                    \
    X(29, OpIntShiftRight, "", "a = top of I, b = below; pops a; the new top becomes a >> (b and 63)")       \
    X(30, OpIntShiftLeft, "", "as OpIntShiftRight, shifting left")                                           \
    X(31, OpIntLogicalAnd, "", "a = top of I, b = below; pops a; top becomes a && b (never emitted)")        \
    X(32, OpIntLogicalOr, "", "a = top of I, b = below; pops a; top becomes a || b (never emitted)")         \
    X(33, OpFloatAdd, "", "a = top of F, b = below; pops a; the new top becomes a + b")                      \
    X(34, OpFloatSubtract, "", "as OpFloatAdd with a - b")                                                   \
    X(35, OpFloatMultiply, "", "as OpFloatAdd with a * b")                                                   \
    X(36, OpFloatDivide, "", "as OpFloatAdd with a / b (IEEE division)")                                     \
    X(37, OpFloatNegate, "", "flips the sign of top of F")                                                   \
    X(38, OpSelectVariable, "name variable",                                                                 \
      "clears the current and previous object, previous field and pending documentation; selects the "       \
      "variable without creating it")                                                                        \
    X(39, OpSelectVariableCreate, "name variable", "as OpSelectVariable, creating the variable when absent") \
    X(40, OpSelectVariableByText, "",                                                                        \
      "interns the current text and selects that variable as OpSelectVariable")                              \
    X(41, OpSelectVariableByTextCreate, "",                                                                  \
      "interns the current text and selects it as OpSelectVariableCreate")                                   \
    X(42, OpLoadVariableInt, "", "pushes on I the current variable as an int (s32), 0 when none")            \
    X(43, OpLoadVariableFloat, "", "pushes on F the current variable as a float, 0 when none")               \
    X(44, OpLoadVariableText, "", "sets the current text to the current variable's text, empty when none")   \
    X(45, OpMarkVariableCopy, "", "the copy variable becomes the current variable")                          \
    X(46, OpStoreVariableInt, "", "stores the low 32 bits of top of I into the current variable; keeps I")   \
    X(47, OpStoreVariableFloat, "",                                                                          \
      "stores top of F as single precision into the current variable; keeps F")                              \
    X(48, OpStoreVariableText, "", "stores the current text into the current variable")                      \
    X(49, OpStoreVariableCopy, "",                                                                           \
      "copies the copy variable's value into the current variable, keeping its kind")                        \
    X(50, OpSelectObject, "",                                                                                \
      "the current object becomes the previous one; the object named by the current text becomes current")   \
    X(51, OpSelectNewObject, "", "the current object becomes the current new object")                        \
    X(52, OpSelectChildObject, "word recursive",                                                             \
      "pushes on I the id (u32) of the child of the current object named by the current text, 0 when none")  \
    X(53, OpSelectField, "name field",                                                                       \
      "the current field moves to the previous field; the current field becomes the name, unindexed")        \
    X(54, OpSelectFieldIndex, "",                                                                            \
      "copies the current text into the current field index (at most 255 chars)")                            \
    X(55, OpSetFieldType, "word consoleType", "gives the current object's current field that console type")  \
    X(56, OpLoadFieldInt, "", "pushes on I the current field read as a base-10 integer")                     \
    X(57, OpLoadFieldFloat, "", "pushes on F the current field read as a float")                             \
    X(58, OpLoadFieldText, "", "sets the current text to the current field's text")                          \
    X(59, OpStoreFieldInt, "", "current text = \"%d\" of top of I, then as OpStoreFieldText; keeps I")       \
    X(60, OpStoreFieldFloat, "", "current text = \"%g\" of top of F, then as OpStoreFieldText; keeps F")     \
    X(61, OpStoreFieldText, "",                                                                              \
      "stores the current text into the current field, or into a component of the previous field")           \
    X(62, OpTextToInt, "", "pushes on I the current text as a base-10 integer (u32)")                        \
    X(63, OpTextToFloat, "", "pushes on F the current text as a single-precision number")                    \
    X(64, OpDropText, "", "nothing")                                                                         \
    X(65, OpFloatToInt, "", "pops F; pushes on I the value truncated toward zero")                           \
    X(66, OpFloatToText, "", "sets the current text to \"%g\" of top of F; pops F")                          \
    X(67, OpDropFloat, "", "pops F")                                                                         \
    X(68, OpIntToFloat, "", "pops I; pushes on F the value as single precision widened to double")           \
    X(69, OpIntToText, "", "sets the current text to \"%d\" of the low 32 bits of top of I; pops I")         \
    X(70, OpDropInt, "", "pops I")                                                                           \
    X(71, OpClearVariableCopy, "", "clears the copy variable")                                               \
    X(72, OpPushInt, "word value", "pushes the value on I (u32)")                                            \
    X(73, OpPushFloat, "float value", "pushes the table's double on F")                                      \
    X(74, OpPushTagText, "text tagged",                                                                      \
      "turns the tagged string into its tag form once, sets the current text to it; rewrites itself to "     \
      "OpLoadText")                                                                                          \
    X(75, OpLoadText, "text value", "sets the current text to the string")                                   \
    X(76, OpDocText, "text comment", "records a documentation comment")                                      \
    X(77, OpLoadName, "name value", "sets the current text to the name")                                     \
    X(78, OpCallLookup, "name function; name namespace; word callKind",                                      \
      "looks the function up in the namespace (no package) and calls it as OpCall; warns when not found")    \
    X(79, OpCall, "name function; name namespace; word callKind",                                            \
      "calls the function with the current argument frame")                                                  \
    X(80, OpTextAdvance, "", "starts a new empty string on S after the current one")                         \
    X(81, OpTextAdvanceChar, "word character",                                                               \
      "appends the character after the current text, then starts a new empty string")                        \
    X(82, OpTextAdvanceUnderscore, "", "as OpTextAdvanceChar with '_'")                                      \
    X(83, OpTextAdvanceTerminate, "", "as OpTextAdvanceChar with a terminating zero byte")                   \
    X(84, OpTextRewind, "", "returns to the previous string of S, which runs on through the later texts")    \
    X(85, OpTextRewindDrop, "", "cuts the previous string at the current one and returns to it")             \
    X(86, OpTextCompare, "",                                                                                 \
      "compares the previous and the current text without case, returns to the previous string, "            \
      "empties it, pushes 1 on I when equal, else 0")                                                        \
    X(87, OpArgText, "",                                                                                     \
      "terminates the current text, starts a new string, pushes on V an argument referring to the text")     \
    X(88, OpArgInt, "", "pushes on V the low 32 bits of top of I as an int argument; pops I")                \
    X(89, OpArgFloat, "", "pushes on V top of F as a single-precision float argument; pops F")               \
    X(90, OpArgVariable, "", "pushes on V a copy of the current variable's value (never emitted)")           \
    X(91, OpArgFrame, "", "opens an argument frame: pushes a frame on S and on V")                           \
    X(92, OpAssert, "text message", "pops I; when it was 0 raises a script assertion (never emitted)")       \
    X(93, OpBreakpoint, "", "placed over an instruction by the debugger; reports the stop, then runs it")    \
    X(94, OpForEachBegin, "name variable; jump exit",                                                        \
      "starts iterating over the members of the set named by the current text")                              \
    X(95, OpForEachWordBegin, "name variable; jump exit",                                                    \
      "starts iterating over the words of the current text")                                                 \
    X(96, OpForEachNext, "jump done",                                                                        \
      "assigns the next member or word to the loop variable, else jumps to done")                            \
    X(97, OpForEachEnd, "", "ends the innermost iteration of the frame")

// The fixed 32-bit type equals that of a code word, and the enum is unscoped, so opcodes can be
// compared with words and written as words without a cast. Each row of the table becomes one
// enumerator, which means a new instruction needs a row and no second entry here.
enum Opcode : std::uint32_t
{
// Takes the first two columns of a row and ignores the operand and effect text, which
// makeInstruction uses when the same rows are expanded again below.
#define QUENOR_OPCODE_ENUMERATOR(code, name, operands, effect) name = code,
    QUENOR_SCRIPT_INSTRUCTIONS(QUENOR_OPCODE_ENUMERATOR)
#undef QUENOR_OPCODE_ENUMERATOR
    /// No instruction: what impossible requests produce and what the line
    /// lookup reports for an unknown position. The interpreter ends a block
    /// at any opcode word from here up.
    OpInvalid = 98,
};

namespace CodeInstructions
{
// How an operand's words are to be read. The kind also settles the size, through operandWords, so
// a new kind needs a case there and a spelling in parseOperandKind.
enum class OperandKind : std::uint8_t
{
    Word,
    Jump,
    Name,
    Text,
    Float,
    Names, ///< one name per unit of the word operand before it
};

// One parsed item of the operand text. For "jump end" the kind is Jump and the role is "end". The
// role is a view into the row's string literal, which lasts for the whole program, so nothing here
// owns memory.
struct Operand
{
    OperandKind kind;
    std::string_view role;
};

// The longest row, OpDefineFunction, uses 7 of these places. The value also serves as the "no
// names list" mark, which works because valid operand indexes stop at 7. A row with a ninth
// operand is marked malformed and stops the build.
constexpr std::uint32_t kMaxOperands = 8;

// A row of the table in parsed form. It is an aggregate that makeInstruction fills by position, so
// reordering the members here means reordering the initialiser there.
struct Instruction
{
    // The number as written in the row. Lookups use the array position instead, and
    // rowsAreDenseAndWellFormed proves that the two agree.
    std::uint32_t code;
    std::string_view name;
    std::string_view operandText;
    std::string_view effect;
    // Entries of operands from this index on are value-initialised fillers, not operands, so loops
    // must stop here.
    std::uint32_t operandCount;
    Operand operands[kMaxOperands];
    /// Length in words, opcode included, not counting a names operand.
    std::uint32_t fixedWords;
    /// Operand index of the names list, or kMaxOperands when there is none.
    std::uint32_t namesOperand;
    /// False when the operand text does not follow the grammar above.
    bool wellFormed;
};

// A name takes two words because its handle is stored as a low and a high half. A names list
// counts as 0, since its size is not known from the row; instructionLength adds it from the count
// word. A float takes one word because the code holds a table index, not the number.
constexpr std::uint32_t operandWords(OperandKind kind)
{
    return kind == OperandKind::Name ? 2 : kind == OperandKind::Names ? 0 : 1;
}

// Compares whole words and is case-sensitive, so "name" and "names" cannot be confused. On an
// unknown word it returns false and leaves kind as it was.
constexpr bool parseOperandKind(std::string_view word, OperandKind& kind)
{
    if (word == "word")
        kind = OperandKind::Word;
    else if (word == "jump")
        kind = OperandKind::Jump;
    else if (word == "name")
        kind = OperandKind::Name;
    else if (word == "text")
        kind = OperandKind::Text;
    else if (word == "float")
        kind = OperandKind::Float;
    else if (word == "names")
        kind = OperandKind::Names;
    else
        return false;
    return true;
}

// Parses a row's operand text at compile time and adds up its length. For OpForEachBegin, "name
// variable; jump exit" gives 1 for the opcode, 2 for the name and 1 for the jump, so fixedWords is
// 4. Faulty text does not throw: it clears wellFormed, which a static_assert below turns into a
// build error.
constexpr Instruction makeInstruction(std::uint32_t code, std::string_view name, std::string_view operandText,
                                      std::string_view effect)
{
    // The starting state describes an instruction without operands: length 1 for the opcode itself
    // and no names list. A row with empty operand text is returned exactly like this.
    Instruction in{code, name, operandText, effect, 0, {}, 1, kMaxOperands, true};
    std::string_view rest = operandText;
    while (!rest.empty())
    {
        // When no separator is left, end is npos and substr takes all the remaining text as the
        // last item.
        const std::size_t end = rest.find("; ");
        const std::string_view item = rest.substr(0, end);
        // The npos case is handled separately because npos + 2 would wrap round to a small index
        // and parse the same text again. The 2 skips the semicolon and the space.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        // The first space ends the kind; whatever follows it is the role.
        const std::size_t space = item.find(' ');
        // The value is overwritten before it is used, but an uninitialised variable is not allowed
        // in a constexpr function before C++20.
        OperandKind kind{};
        // The order of the tests matters. An item without a space is rejected before its kind is
        // cut out, and the full-array test comes before the write below, so a ninth operand never
        // reaches operands[8].
        if (space == std::string_view::npos || !parseOperandKind(item.substr(0, space), kind) ||
            in.operandCount == kMaxOperands)
        {
            in.wellFormed = false;
            return in;
        }
        // A names list has no length of its own in the code, so it depends on the operand before
        // it. The test for a first operand comes first because the next one reads operandCount -
        // 1, which would wrap at 0.
        if (kind == OperandKind::Names)
        {
            // Counted by the word right before it, and only one such list.
            if (in.operandCount == 0 || in.operands[in.operandCount - 1].kind != OperandKind::Word ||
                in.namesOperand != kMaxOperands)
                in.wellFormed = false;
            // Recorded before operandCount is raised, so this is the index the list is about to
            // get: 6 for OpDefineFunction.
            in.namesOperand = in.operandCount;
        }
        in.operands[in.operandCount++] = Operand{kind, item.substr(space + 1)};
        // For OpDefineFunction the sum is 1 for the opcode, 6 for three names, 3 for lineAndBody,
        // end and parameterCount, and 0 for the list, giving 10.
        in.fixedWords += operandWords(kind);
    }
    return in;
}

// The array position is the opcode number, which is what makes find a plain index. Being inline,
// the table is one object shared by all sources that include this header, so pointers into it can
// be compared across them.
inline constexpr Instruction kInstructions[] = {
#define QUENOR_OPCODE_ROW(code, name, operands, effect) makeInstruction(code, #name, operands, effect),
    QUENOR_SCRIPT_INSTRUCTIONS(QUENOR_OPCODE_ROW)
#undef QUENOR_OPCODE_ROW
};

// Counted from the array, so it follows the rows by itself. OpInvalid is written by hand and is
// checked against it below.
constexpr std::uint32_t kInstructionCount = sizeof(kInstructions) / sizeof(kInstructions[0]);

/// The row of an opcode word, or null for OpInvalid and above.
constexpr const Instruction* find(std::uint32_t code)
{
    // One comparison is enough because the code is unsigned. The result points into the static
    // table, so it stays valid and must not be freed.
    return code < kInstructionCount ? &kInstructions[code] : nullptr;
}

/// "OpPushInt" for 72; "OpInvalid" for any word that is no instruction.
constexpr std::string_view opcodeName(std::uint32_t code)
{
    // Checks the range itself, so it can be given any word read from a file, operands and damaged
    // words included.
    return code < kInstructionCount ? kInstructions[code].name : std::string_view("OpInvalid");
}

/// Length in words (operands included) of the instruction at position in
/// code of size words, or 0 when the word is no instruction or the
/// instruction does not fit in the code that is left.
constexpr std::uint32_t instructionLength(const std::uint32_t* code, std::uint32_t size,
                                          std::uint32_t position)
{
    // This test comes first because it guards the read of code[position]. With size 0 the code
    // pointer is not touched at all.
    if (position >= size)
        return 0;
    const Instruction* in = find(code[position]);
    if (!in)
        return 0;
    // Cannot wrap, since position is known to be below size here. It counts the opcode word too,
    // as fixedWords does.
    const std::uint32_t left = size - position;
    // Held in 64 bits because the count word may be any 32-bit value. Twice 4294967295 would wrap
    // in 32 bits and could make a damaged instruction look short enough to fit.
    std::uint64_t words = in->fixedWords;
    if (in->namesOperand != kMaxOperands)
    {
        // The count word sits just before the list, which is the last operand.
        std::uint32_t countAt = position + 1;
        // Adds up the operands before the count word. For OpDefineFunction these are three names,
        // lineAndBody and end, 8 words in all, so the count is at position + 9. Writing i + 1 <
        // namesOperand stops one operand early, at the count itself.
        for (std::uint32_t i = 0; i + 1 < in->namesOperand; ++i)
            countAt += operandWords(in->operands[i].kind);
        // The code may end inside the instruction, so the place of the count is checked before it
        // is read.
        if (countAt >= size)
            return 0;
        // Each name in the list takes two words. A function with 3 parameters is therefore 10 + 6
        // = 16 words long.
        words += 2 * static_cast<std::uint64_t>(code[countAt]);
    }
    // The cast loses nothing, because words is at most left, which is a 32-bit value. A caller
    // that steps through code by adding this length must stop at 0, or it would stay at the same
    // position for ever.
    return words <= left ? static_cast<std::uint32_t>(words) : 0;
}

/// The opcode that turns a value of one result type into another (the
/// numbers are ResultType values: none, int, float, text, variable);
/// OpInvalid for every pair that has no conversion, the identical ones included.
constexpr std::uint32_t conversionOpcode(std::int32_t from, std::int32_t to)
{
    // Rows are the type at hand and columns the type wanted, both in the order of the ResultType
    // numbers, so reordering that enum would break the table. The first column discards a value
    // and the last stores it in the current variable. The first row is all OpInvalid because there
    // is no value to convert. For text to int, row 3 and column 1 give OpTextToInt.
    constexpr std::uint32_t kTable[5][5] = {
        // to: none        int                float                text                variable
        {OpInvalid, OpInvalid, OpInvalid, OpInvalid, OpInvalid},                     // none
        {OpDropInt, OpInvalid, OpIntToFloat, OpIntToText, OpStoreVariableInt},       // int
        {OpDropFloat, OpFloatToInt, OpInvalid, OpFloatToText, OpStoreVariableFloat}, // float
        {OpDropText, OpTextToInt, OpTextToFloat, OpInvalid, OpStoreVariableText},    // text
        {OpClearVariableCopy, OpLoadVariableInt, OpLoadVariableFloat, OpLoadVariableText,
         OpInvalid}, // variable
    };
    // The parameters are signed, so both ends have to be tested before they are used as indexes.
    if (from < 0 || from > 4 || to < 0 || to > 4)
        return OpInvalid;
    return kTable[from][to];
}

// ---------------------------------------------------------------------------
// What the ".dso" format fixes

constexpr bool rowsAreDenseAndWellFormed()
{
    // find and opcodeName index by opcode and do not search. If two rows changed places, the enum
    // would still have the right numbers, but lookups would return the wrong row; comparing each
    // code with its position rules that out.
    for (std::uint32_t i = 0; i < kInstructionCount; ++i)
    {
        if (kInstructions[i].code != i || !kInstructions[i].wellFormed)
            return false;
    }
    return true;
}
static_assert(rowsAreDenseAndWellFormed(), "instruction rows must be numbered 0, 1, 2, ... in order");
// A new row at the end takes number 98, so OpInvalid has to move up with it. The literals for it
// in the next assertion and in the conversion checks at the end then need the same change.
static_assert(kInstructionCount == OpInvalid, "OpInvalid follows the last instruction");
// The numbers are repeated as literals on purpose, since a check derived from the table would
// agree with any renumbering. Inserting a row before the last one and renumbering the rest moves
// at least OpForEachEnd and stops the build here.
static_assert(OpDefineFunction == 0 && OpNewObject == 1 && OpJump == 11 && OpReturnText == 12 &&
                  OpSelectVariable == 38 && OpPushInt == 72 && OpPushTagText == 74 && OpLoadText == 75 &&
                  OpCallLookup == 78 && OpCall == 79 && OpBreakpoint == 93 && OpForEachEnd == 97 &&
                  OpInvalid == 98,
              "opcode numbers are stored in compiled-script files");

/// Instruction lengths the format fixes (words, operands included; a
/// function definition adds 2 per parameter).
constexpr std::uint32_t formatLength(std::uint32_t code)
{
    // A second statement of the lengths, kept apart from the operand text so that an edit to a row
    // is caught when the two are compared. Do not derive it from kInstructions, or the comparison
    // would prove nothing.
    switch (code)
    {
    case OpDefineFunction:
        return 10;
    case OpNewObject:
        // The opcode, two words for copySource, and one each for datablock, internalName,
        // singleton, line and fail.
        return 8;
    case OpCallLookup:
    case OpCall:
        // The opcode, two names of two words each, and the call kind.
        return 6;
    case OpForEachBegin:
    case OpForEachWordBegin:
        // The opcode, two words for the loop variable's name and one for the exit jump.
        return 4;
    case OpSelectVariable:
    case OpSelectVariableCreate:
    case OpSelectField:
    case OpLoadName:
        // The opcode and a single name, which takes two words.
        return 3;
    case OpRegisterObject:
    case OpCloseObject:
    case OpSelectChildObject:
    case OpSetFieldType:
    case OpTextAdvanceChar:
    case OpAssert:
    case OpForEachNext:
        return 2;
    default:
        // The first range, 5 to 11, is the jumps with their target; the second, 72 to 76, loads or
        // records one word's worth of constant. Both depend on these opcodes being consecutive.
        // OpLoadName, 77, lies just outside because a name takes two words. What remains has no
        // operands.
        return (code >= OpJumpIfFloatZero && code <= OpJump) || (code >= OpPushInt && code <= OpDocText) ? 2
                                                                                                         : 1;
    }
}

constexpr bool lengthsMatchTheFormat()
{
    // Compares the length parsed from each row with the one written out in formatLength, so
    // changing an operand's kind or number in a way that alters the size fails the build.
    for (std::uint32_t i = 0; i < kInstructionCount; ++i)
    {
        if (kInstructions[i].fixedWords != formatLength(i))
            return false;
    }
    // The names list adds 0 to fixedWords, so the loop above would not notice if it disappeared.
    // Index 6 makes sure it is still the seventh operand of a function definition.
    return kInstructions[OpDefineFunction].namesOperand == 6;
}
static_assert(lengthsMatchTheFormat(), "instruction lengths are fixed by the compiled-script format");

// Pins all sixteen real conversions by number, then one pair that starts from none and one
// identical pair, both of which must give OpInvalid. The arguments are ResultType values: 1 int, 2
// float, 3 text, 4 variable.
static_assert(conversionOpcode(1, 0) == 70 && conversionOpcode(1, 2) == 68 && conversionOpcode(1, 3) == 69 &&
                  conversionOpcode(1, 4) == 46 && conversionOpcode(2, 0) == 67 &&
                  conversionOpcode(2, 1) == 65 && conversionOpcode(2, 3) == 66 &&
                  conversionOpcode(2, 4) == 47 && conversionOpcode(3, 0) == 64 &&
                  conversionOpcode(3, 1) == 62 && conversionOpcode(3, 2) == 63 &&
                  conversionOpcode(3, 4) == 48 && conversionOpcode(4, 0) == 71 &&
                  conversionOpcode(4, 1) == 42 && conversionOpcode(4, 2) == 43 &&
                  conversionOpcode(4, 3) == 44 && conversionOpcode(0, 3) == 98 &&
                  conversionOpcode(3, 3) == 98,
              "result conversions");
} // namespace CodeInstructions
