// The journal's process-wide state: mode, file, event count, the registry of
// journaled functions and their id pool.
#include "core/util/journal/journal.h"

#include <cstdlib>
#include <memory>

#include "core/log/log.h"
#include "core/stream/fileStream.h"
#include "core/util/idGenerator.h"
#include "core/util/str.h"
#include "platform/platformPaths.h"

namespace
{
struct JournalState
{
    Journal::Mode mode = Journal::StopState;
    std::unique_ptr<FileStream> file;
    std::uint32_t count = 0;
    bool dispatching = false;
    /// Newest first.
    Journal::FuncDecl* functions = nullptr;
    IdGenerator ids{Journal::FirstFunctionId, Journal::FunctionIdCount};
    bool exitStepRegistered = false;

    ~JournalState()
    {
        // Registrations still linked at exit are owned here; the next pointer is read before its
        // node is deleted.
        while (functions)
        {
            Journal::FuncDecl* next = functions->mNext;
            delete functions;
            functions = next;
        }
    }
};

// Created by the first journaled signal during static initialisation, so it
// outlives every signal registered in it.
JournalState& state()
{
    static JournalState instance;
    return instance;
}

void closeFile()
{
    JournalState& journal = state();
    journal.file.reset();
    journal.mode = Journal::StopState;
}

// Runs before the destruction of the file system that was in place when the
// journal opened its first file, so buffered bytes still reach the disk.
void registerExitStep()
{
    JournalState& journal = state();
    if (journal.exitStepRegistered)
        return;
    // The exit step is registered once per process, however many journals are opened; it looks the
    // file up when it runs, so it closes whichever one is open then.
    journal.exitStepRegistered = true;
    std::atexit(
        []
        {
            if (state().file)
                closeFile();
        });
}

void printDisabled(const char* operation, const char* what, const char* option, const char* fileName)
{
    Log::errorLine("//---------------------------------------------//");
    Log::errorLine("Journal::%s() - Cannot %s a journal after GuiCanvas or NetConnection creation!",
                   operation, what);
    Log::errorLine("To %s before canvas/netConnection creation, run %s with the following arguments: %s %s",
                   what, Platform::getExecutableName().c_str(), option, fileName);
    Log::errorLine("//---------------------------------------------//");
}

// Ends a playback that cannot go on; the reason is printed first.
bool abandonPlayback()
{
    closeFile();
    return false;
}
} // namespace

void Journal::Record(const char* fileName)
{
    JournalState& journal = state();
    if (journal.mode == DisabledState)
    {
        printDisabled("Record", "record", "-jSave", fileName);
        return;
    }
    if (journal.mode != StopState)
        return;
    journal.count = 0;
    journal.file.reset(FileStream::createAndOpen(String(fileName), Quenor::FS::AccessMode::Write));
    if (!journal.file)
    {
        Log::errorLine("Journal: Could not create journal file '%s'", fileName);
        return;
    }
    // Reserves the four-byte head with a count of 0, which countEvent overwrites after each event.
    journal.file->write(journal.count);
    // Set only once the file is open, so a failed start leaves the journal stopped and another
    // attempt is possible.
    journal.mode = RecordState;
    registerExitStep();
}

void Journal::Play(const char* fileName)
{
    JournalState& journal = state();
    if (journal.mode == DisabledState)
    {
        printDisabled("Play", "playback", "-jPlay", fileName);
        return;
    }
    if (journal.mode != StopState)
        return;
    journal.file.reset(FileStream::createAndOpen(String(fileName), Quenor::FS::AccessMode::Read));
    if (!journal.file)
    {
        Log::errorLine("Journal: Could not open journal file '%s'", fileName);
        return;
    }
    // A file too short to hold the count has no events.
    journal.count = 0;
    if (!journal.file->read(&journal.count))
        journal.count = 0;
    journal.mode = PlayState;
    registerExitStep();
}

void Journal::Stop()
{
    closeFile();
}

Journal::Mode Journal::Disable()
{
    JournalState& journal = state();
    // A running recording or playback is left alone; the caller learns from the returned mode
    // whether disabling took effect.
    if (journal.mode == StopState)
        journal.mode = DisabledState;
    return journal.mode;
}

void Journal::undoDisableForTests()
{
    JournalState& journal = state();
    if (journal.mode == DisabledState)
        journal.mode = StopState;
}

Journal::Mode Journal::getMode()
{
    return state().mode;
}

bool Journal::IsDispatching()
{
    return state().dispatching;
}

Stream* Journal::getStream()
{
    return state().file.get();
}

void Journal::countEvent()
{
    JournalState& journal = state();
    if (journal.mode == PlayState)
    {
        --journal.count;
    }
    else if (journal.mode == RecordState)
    {
        ++journal.count;
        // The head stays right after every event, also when the process
        // ends without closing the file.
        const std::uint32_t position = journal.file->getPosition();
        // The write position must be restored, or the next event would overwrite the first. After
        // one event with a single 32-bit argument the position is 12 (count, id, argument): the
        // head becomes 1 and writing resumes at 12.
        journal.file->setPosition(0);
        journal.file->write(journal.count);
        journal.file->setPosition(position);
    }
}

// Reads an id, finds its registration, reads the arguments into a call object and only then
// delivers, so a failure at any of these stages closes the file without calling anything.
bool Journal::playNext()
{
    JournalState& journal = state();
    if (journal.mode != PlayState)
        return false;
    // Catches a file with no events, and keeps the unsigned count from being taken below zero.
    if (journal.count == 0)
        return abandonPlayback();

    std::uint32_t id = 0;
    if (!journal.file->read(&id))
    {
        Log::errorLine(
            "Journal::playNext - The journal ends before its %u remaining events; playback stopped",
            journal.count);
        return abandonPlayback();
    }
    const FuncDecl* decl = nullptr;
    // The file holds only the number given at registration, so playback reaches the right method
    // only if functions receive the same ids as in the recording run. Changing the order of
    // registration can change them.
    for (const FuncDecl* walk = journal.functions; walk && !decl; walk = walk->mNext)
        if (walk->mId == id)
            decl = walk;
    if (!decl)
    {
        Log::errorLine("Journal::playNext - No journaled function has the id %u; playback stopped", id);
        return abandonPlayback();
    }
    // The call object carries its own copy of the object and method pointers, so it does not
    // depend on the registration staying linked while it is delivered.
    std::unique_ptr<Functor> call(decl->create());
    if (!call->read(*journal.file))
    {
        Log::errorLine("Journal::playNext - The arguments of an event of function %u are cut short; playback "
                       "stopped",
                       id);
        return abandonPlayback();
    }
    // Counted before delivery, while the mode is still PlayState: the delivered call may stop the
    // journal, and countEvent goes by the mode.
    countEvent();
    {
        // While this scope lives, Journal::Call returns at once, so calls triggered by the
        // delivery are not delivered as events of their own.
        DispatchScope scope;
        call->dispatch();
    }
    call.reset();
    // A delivery that stopped the journal itself leaves the main loop running.
    if (journal.mode != PlayState)
        return true;
    if (journal.count > 0)
        return true;
    // The last event has been delivered by now, yet the result is false: with two events, the
    // first call returns true and the second delivers its event, closes the file and returns
    // false.
    return abandonPlayback();
}

Journal::DispatchScope::DispatchScope()
{
    state().dispatching = true;
}

Journal::DispatchScope::~DispatchScope()
{
    // Clears the flag outright rather than restoring an earlier value; Journal::Call makes no
    // scope while the flag is set.
    state().dispatching = false;
}

const Journal::FuncDecl* Journal::find(const void* object, const MethodKey& method)
{
    for (const FuncDecl* decl = state().functions; decl; decl = decl->mNext)
        if (decl->match(object, method))
            return decl;
    return nullptr;
}

// Takes ownership of decl. When no id is left it is deleted unlinked, so later lookups of that
// method give 0 and its calls are delivered but not recorded.
void Journal::link(FuncDecl* decl)
{
    JournalState& journal = state();
    decl->mId = journal.ids.alloc();
    if (decl->mId == 0)
    {
        Log::errorLine("Journal::DeclareFunction - All %u function ids are in use", FunctionIdCount);
        delete decl;
        return;
    }
    decl->mNext = journal.functions;
    journal.functions = decl;
}

void Journal::unlink(const void* object, const MethodKey& method)
{
    JournalState& journal = state();
    // Walks the links rather than the nodes, so removing the head needs no case of its own.
    for (FuncDecl** link = &journal.functions; *link; link = &(*link)->mNext)
    {
        if ((*link)->match(object, method))
        {
            FuncDecl* decl = *link;
            *link = decl->mNext;
            journal.ids.free(decl->mId);
            delete decl;
            return;
        }
    }
}

Stream* Journal::beginEvent(std::uint32_t functionId)
{
    JournalState& journal = state();
    // The null result makes Journal::Call skip both the arguments and countEvent, which keeps the
    // count in step with the events written; the live call is still delivered.
    if (functionId == 0)
    {
        Log::errorLine("Journal::Call - The call is not a registered journaled function; it is not recorded");
        return nullptr;
    }
    journal.file->write(functionId);
    return journal.file.get();
}
