// The message vector: its lines, its spectators, its dump and its script face.
#include "gui/utility/messageVector.h"

#include <cstdio>
#include <memory>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/library/engineDoc.h"
#include "console/sim/consoleTypesSim.h"
#include "core/script/fileObject.h"

namespace
{
// Keeps an ordered list of tagged lines and mirrors its changes to registered spectators.
// Mutations go through insertLine and deleteLine, which change the list first and then notify;
// registering or unregistering replays the current lines to that one spectator as additions or
// removals. Script reaches the list through small wrapper functions that do the bounds checks the
// class leaves to its callers. Removal from the simulation replays removals to the remaining
// spectators, sends a final notice and drops them.
constexpr const char* kMessageVectorDoc = "Store a list of chat messages.";
} // namespace

// Links the class to SimObject's record. The record carries no descriptive text; that is given to
// the type information instead.
ConcreteClassRep<MessageVector> MessageVector::sClassRep("MessageVector", "TypeMessageVector",
                                                         &SimObject::sClassRep, "");
std::int32_t TypeMessageVectorRef = -1;
SimObjectRefConsoleBaseType<MessageVector> gTypeMessageVectorRef(&TypeMessageVectorRef,
                                                                 "TypeMessageVectorRef");

const EngineTypeInfo* MessageVector::staticGetType()
{
    // Built on the first call and kept for later ones; the parent's type information is fetched as
    // an argument and so is ready first.
    static EngineAPI::Lasting<EngineClassTypeInfo<MessageVector, _Private::_ConcreteClassBase<MessageVector>>>
        sType("MessageVector", &EngineExportScope::root(), kMessageVectorDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MessageVector::getType() const
{
    return staticGetType();
}

// Sends no notices. Spectators hear of the end through onRemove, which has to run while they can
// still be called.
MessageVector::~MessageVector() = default;

// ---- Lines ------------------------------------------------------------------------------

void MessageVector::insertLine(std::uint32_t position, const char* text, std::int32_t tag)
{
    // Built in full before the insertion, with null text stored as an empty string, so getLineText
    // has a valid string to return for it.
    VectorLine line;
    line.text = String(text ? text : "");
    line.tag = tag;
    mLines.insert(position, line);
    // Sent after the insertion, so a spectator can read the new line at this index from inside the
    // callback.
    notifySpectators(LineAdded, position);
}

// The position must be below the line count; the script wrappers and clear() see to that before
// calling.
void MessageVector::deleteLine(std::uint32_t position)
{
    mLines.erase(position);
    // The line is already gone here, so the index tells where it was. After deleting 1 from A, B,
    // C, the notice carries 1 while getLineText(1) gives C; a spectator that needs the old text
    // must have kept its own copy.
    notifySpectators(LineRemoved, position);
}

// Tags need not be unique, and the lowest index wins: with tags 5, 7, 7 a search for 7 gives 1.
// The cost grows with the number of lines.
std::int32_t MessageVector::getLineIndexByTag(std::int32_t tag) const
{
    for (std::uint32_t i = 0; i < mLines.size(); ++i)
        if (mLines[i].tag == tag)
            return static_cast<std::int32_t>(i);
    return -1;
}

void MessageVector::clear()
{
    // Working from the back means no remaining line changes its index: three lines give notices 2,
    // 1, 0. The size is read afresh on each pass because a spectator may change the list during a
    // notice.
    while (!mLines.empty())
        deleteLine(mLines.size() - 1);
}

// ---- Spectators -------------------------------------------------------------------------

bool MessageVector::isSpectator(const void* user) const
{
    // The user pointer alone is the identity of a spectator; the callback is not compared. Two
    // registrations therefore need two different user pointers.
    for (const SpectatorEntry& entry : mSpectators)
        if (entry.user == user)
            return true;
    return false;
}

void MessageVector::notifyOne(const SpectatorEntry& entry, std::uint32_t kind, std::uint32_t index)
{
    // A spectator may have left during an earlier notice of this walk; its
    // user pointer may already be freed.
    if (isSpectator(entry.user))
        entry.callback(entry.user, kind, index);
}

void MessageVector::notifySpectators(std::uint32_t kind, std::uint32_t index)
{
    // The walk goes over a copy, so callbacks may register or unregister.
    const Vector<SpectatorEntry> spectators = mSpectators;
    // A spectator that registers during this walk is not in the copy, so the walk does not call
    // it; registerSpectator has already replayed the lines to it. One that leaves during the walk
    // is still in the copy, and notifyOne filters it out.
    for (const SpectatorEntry& entry : spectators)
        notifyOne(entry, kind, index);
}

// Brings a late spectator up to date by replaying the list as if its lines had just been added in
// order, so a view needs no separate code for its first fill.
void MessageVector::registerSpectator(SpectatorFunction callback, void* user)
{
    // A null callback or a known user is ignored without a message. This keeps a user in the list
    // at most once, which unregisterSpectator relies on when it removes a single entry.
    if (!callback || isSpectator(user))
        return;
    const SpectatorEntry entry{callback, user};
    // Must come before the replay: notifyOne calls only users found in mSpectators, so an entry
    // added afterwards would receive none of the existing lines.
    mSpectators.push_back(entry);
    for (std::uint32_t i = 0; i < mLines.size(); ++i)
        notifyOne(entry, LineAdded, i);
}

// The counterpart of registration: the spectator sees the lines vanish, though they stay in the
// vector for others. It is still registered while the replay runs.
void MessageVector::unregisterSpectator(void* user)
{
    for (std::uint32_t s = 0; s < mSpectators.size(); ++s)
    {
        if (mSpectators[s].user != user)
            continue;
        // A copy, because a callback may change mSpectators and leave a reference into it
        // dangling.
        const SpectatorEntry entry = mSpectators[s];
        // Counts from the size down to 1 and sends i - 1, so the unsigned counter never has to
        // pass below zero. Three lines give 2, 1, 0; an empty vector gives nothing.
        for (std::uint32_t i = mLines.size(); i > 0; --i)
            notifyOne(entry, LineRemoved, i - 1);
        // The callbacks may have changed the list; remove by identity.
        for (std::uint32_t k = 0; k < mSpectators.size(); ++k)
            if (mSpectators[k].user == user)
            {
                // The index s may be stale after the callbacks, hence the new search. Leaving the
                // loop right after the erase keeps the shifted entries from being walked.
                mSpectators.erase(k);
                break;
            }
        return;
    }
    // Reached when no entry has this user, which includes a second call for the same one.
    Con::errorLine(
        "MessageVector::unregisterSpectator: tried to unregister a spectator that isn't subscribed!");
}

// Shuts down in a fixed order: removals, the final notice, then the list of spectators, then the
// parent.
void MessageVector::onRemove()
{
    // Just the notices are sent; mLines keeps its contents. A spectator that counts lines by
    // notices reaches zero, while getNumLines still reports the old count.
    for (std::uint32_t i = mLines.size(); i > 0; --i)
        notifySpectators(LineRemoved, i - 1);
    // Comes after the removals, so it is the last notice of the shutdown. The index has no meaning
    // for this kind.
    notifySpectators(VectorDestroyed, 0);
    // With the list empty, later changes to the lines reach nobody, and user pointers are not kept
    // beyond this point.
    mSpectators.clear();
    Parent::onRemove();
}

// ---- Dump -------------------------------------------------------------------------------

bool MessageVector::dump(const char* fileName, const char* header)
{
    const char* name = getName() ? getName().c_str() : "";
    Con::printLine("Dumping message vector %s to %s...", name, fileName ? fileName : "");
    FileObject file;
    // The null test comes first so that openForWrite is not given a null name.
    if (!fileName || !file.openForWrite(fileName))
    {
        Con::errorLine("MessageVector::dump - cannot open \"%s\" for writing", fileName ? fileName : "");
        return false;
    }
    if (header)
        file.writeLine(header);
    // A 32-bit count has at most ten digits (4294967295), so with the terminator it takes 11 of
    // the 16 bytes.
    char count[16];
    std::snprintf(count, sizeof(count), "%u", mLines.size());
    file.writeLine(count);
    for (const VectorLine& line : mLines)
    {
        // Every character may grow to a four-character escape.
        const std::size_t length = line.text.length();
        // Four characters for each one in the text, plus 24 for the tag, the space and the
        // terminator. The longest prefix, "-2147483648 ", is 12 characters, so it fits. For a text
        // of 3 characters the buffer is 3 * 4 + 24 = 36.
        std::unique_ptr<char[]> text(new char[length * 4 + 24]);
        // The return value is the length of the prefix and the place where the text begins: tag 42
        // writes "42 ", used is 3, and the escaped text starts at offset 3. Escaping keeps a line
        // break inside a message from splitting its record.
        const int used = std::snprintf(text.get(), 24, "%d ", line.tag);
        expandEscapes(text.get() + used, line.text.c_str());
        file.writeLine(text.get());
    }
    // The writeLine results are not looked at one by one, so this is where a failed write is
    // noticed and reported.
    if (!file.flushWrites())
    {
        Con::errorLine("MessageVector::dump - writing \"%s\" failed", fileName);
        file.close();
        return false;
    }
    file.close();
    return true;
}

// ---- Script face ------------------------------------------------------------------------

namespace
{
void vectorClear(MessageVector* self)
{
    self->clear();
}

void vectorPushBackLine(MessageVector* self, String msg, std::int32_t tag)
{
    // A position equal to the count appends.
    self->insertLine(self->getNumLines(), msg.c_str(), tag);
}

void vectorPushFrontLine(MessageVector* self, String msg, std::int32_t tag)
{
    self->insertLine(0, msg.c_str(), tag);
}

bool vectorPopBackLine(MessageVector* self)
{
    // The check has to precede the subtraction below: with no lines, 0 - 1 would wrap to
    // 4294967295 and be passed on as a position.
    if (self->getNumLines() == 0)
    {
        Con::errorLine("MessageVector::popBackLine(): underflow");
        return false;
    }
    self->deleteLine(self->getNumLines() - 1);
    return true;
}

bool vectorPopFrontLine(MessageVector* self)
{
    // deleteLine does no check of its own, so position 0 must be known to exist.
    if (self->getNumLines() == 0)
    {
        Con::errorLine("MessageVector::popFrontLine(): underflow");
        return false;
    }
    self->deleteLine(0);
    return true;
}

// Positions compare as unsigned, so a negative one is simply out of range.
bool vectorInsertLine(MessageVector* self, std::int32_t position, String msg, std::int32_t tag)
{
    const auto at = static_cast<std::uint32_t>(position);
    // Equality is allowed because it means append: with 3 lines, 3 is accepted and 4 is refused. A
    // position of -1 becomes 4294967295 and is refused too. The refusal is reported by the return
    // value alone, with no console message.
    if (at > self->getNumLines())
        return false;
    self->insertLine(at, msg.c_str(), tag);
    return true;
}

bool vectorDeleteLine(MessageVector* self, std::int32_t position)
{
    const auto at = static_cast<std::uint32_t>(position);
    // Unlike insertion, the count itself is out of range here, since there is no line at it: with
    // 3 lines the last valid position is 2.
    if (at >= self->getNumLines())
        return false;
    self->deleteLine(at);
    return true;
}

std::int32_t vectorGetNumLines(MessageVector* self)
{
    return static_cast<std::int32_t>(self->getNumLines());
}

String vectorGetLineText(MessageVector* self, std::int32_t position)
{
    const auto at = static_cast<std::uint32_t>(position);
    // Guards the unchecked index in getLineText. A bad position is logged and gives an empty
    // string, which a line with empty text also gives, so the result alone does not tell them
    // apart.
    if (at >= self->getNumLines())
    {
        Con::errorLine("MessageVector::getLineText(con): out of bounds line");
        return String();
    }
    return String(self->getLineText(at));
}

std::int32_t vectorGetLineTag(MessageVector* self, std::int32_t position)
{
    const auto at = static_cast<std::uint32_t>(position);
    if (at >= self->getNumLines())
    {
        Con::errorLine("MessageVector::getLineTag(con): out of bounds line");
        // Zero is also a legal tag; script that must tell the cases apart should compare the
        // position with getNumLines first.
        return 0;
    }
    return self->getLineTag(at);
}

String vectorGetLineTextByTag(MessageVector* self, std::int32_t tag)
{
    const std::int32_t index = self->getLineIndexByTag(tag);
    // The negative result is tested before the cast, as -1 would otherwise turn into a huge index.
    // A missing tag is not logged.
    return index < 0 ? String() : String(self->getLineText(static_cast<std::uint32_t>(index)));
}

std::int32_t vectorGetLineIndexByTag(MessageVector* self, std::int32_t tag)
{
    return self->getLineIndexByTag(tag);
}
} // namespace

ENGINE_EXPORT_CREATE(MessageVector);
ENGINE_EXPORT_STATIC_GET_TYPE(MessageVector);
// These entries tie a script name to its wrapper above, together with the prototype text shown to
// users. The wrapper's parameters and that text are separate, so a change to one must be carried
// to the other by hand.
ENGINE_SCRIPT_METHOD0_HEADED(MessageVector, clear, vectorClear, "virtual void clear()",
                             "Clear all messages in the vector");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, pushBackLine, vectorPushBackLine, "virtual void pushBackLine( const char* msg, S32 tag )",
    "Push a line onto the back of the list.\n\n@param msg Text that makes up the message\n"
    "@param tag Numerical value associated with this message, useful for searching.\n");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, pushFrontLine, vectorPushFrontLine,
    "virtual void pushFrontLine( const char* msg, S32 tag )",
    "Push a line onto the front of the vector.\n\n@param msg Text that makes up the message\n"
    "@param tag Numerical value associated with this message, useful for searching.\n");
ENGINE_SCRIPT_METHOD0_HEADED(MessageVector, popBackLine, vectorPopBackLine, "virtual bool popBackLine()",
                             "Pop a line from the back of the list; destroys the line.\n\n@return False if "
                             "there are no lines to pop (underflow), true otherwise\n");
ENGINE_SCRIPT_METHOD0_HEADED(
    MessageVector, popFrontLine, vectorPopFrontLine, "virtual bool popFrontLine()",
    "Pop a line from the front of the vector, destroying the line.\n\n@return False if "
    "there are no lines to pop (underflow), true otherwise\n");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, insertLine, vectorInsertLine,
    "virtual bool insertLine( S32 insertPos, const char* msg, S32 tag )",
    "Push a line onto the back of the list.\n\n@param insertPos Position at which to insert "
    "the line\n@param msg Text that makes up the message\n@param tag Numerical value "
    "associated with this message, useful for searching.\n\n@return False if insertPos is "
    "greater than the number of lines in the current vector\n");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, deleteLine, vectorDeleteLine, "virtual bool deleteLine( S32 deletePos)",
    "Delete the line at the specified position.\n\n@param deletePos Position in the vector "
    "containing the line to be deleted\n\n@return False if deletePos is greater than the "
    "number of lines in the current vector\n");
ENGINE_SCRIPT_METHOD0_HEADED(MessageVector, getNumLines, vectorGetNumLines, "virtual S32 getNumLines()",
                             "Get the number of lines in the vector.\n");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, getLineText, vectorGetLineText, "virtual const char* getLineText( S32 pos)",
    "Get the text at a specified line.\n\n@param pos Position in vector to grab text from\n\n"
    "@return Text at specified line, if the position is greater than the number of lines "
    "return \"\"\n");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, getLineTag, vectorGetLineTag, "virtual S32 getLineTag( S32 pos)",
    "Get the tag of a specified line.\n\n@param pos Position in vector to grab tag from\n\n"
    "@return Tag value of a given line, if the position is greater than the number of "
    "lines return 0\n");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, getLineTextByTag, vectorGetLineTextByTag, "virtual const char* getLineTextByTag( S32 tag)",
    "Scan through the lines in the vector, returning the first line that has a matching "
    "tag.\n\n@param tag Numerical value assigned to a message when it was added or "
    "inserted\n\n@return Text from a line with matching tag, other wise \"\"\n");
ENGINE_SCRIPT_METHOD_HEADED(
    MessageVector, getLineIndexByTag, vectorGetLineIndexByTag, "virtual S32 getLineIndexByTag( S32 tag)",
    "Scan through the vector, returning the line number of the first line that matches "
    "the specified tag; else returns -1 if no match was found.\n\n@param tag Numerical "
    "value assigned to a message when it was added or inserted\n\n@return Line with "
    "matching tag, other wise -1\n");

namespace
{
// Gives the signature text for the dump command, which is declared through ConsoleMethod and not
// through the typed macros used for the other methods.
const ConsoleFunctionHeader kVectorDumpHeader{"void", "( const char* filename, const char* header )",
                                              "( \"\" )"};
// The reference documentation shows the two forms of dump.
ConsoleDocFragment gVectorDumpDoc("@brief Dump the message vector to a file without a header.\n\n"
                                  "@param filename Name and path of file to dump text to.\n",
                                  "MessageVector", "void dump( string filename);");
ConsoleDocFragment gVectorDumpHeaderDoc("@brief Dump the message vector to a file with a header.\n\n"
                                        "@param filename Name and path of file to dump text to.\n"
                                        "@param header Prefix information for write out\n",
                                        "MessageVector", "void dump( string filename, string header);");
} // namespace

// The counts 3 and 4 include two leading slots for the call and the object, so script passes one
// or two arguments: argv[2] is the file name and argv[3] the optional header. The result of dump
// is discarded; script learns of a failure from the console log alone.
ConsoleMethod(
    MessageVector, dump, void, 3, 4,
    "(string filename, string header=NULL)Dump the message vector to a file, optionally prefixing a "
    "header.@hide",
    false, &kVectorDumpHeader)
{
    (void)static_cast<MessageVector*>(object)->dump(argv[2].getText(), argc > 3 ? argv[3].getText() : "");
}
