/*
 * Serves one script debugging client over TCP and stops script by patching a break opcode into
 * loaded code blocks. Each frame process accepts a client and reads it; complete lines go through
 * processLineBuffer to processLine, which checks the password first and then runs commands. The
 * script hooks work from the other side: executionStopped decides whether a patched position is a
 * real stop, and the stack frame hooks switch breaking on and off for steps. At a stop
 * breakProcess keeps the main thread in a receive loop until a command clears mProgramPaused or
 * the client is gone. Reading can therefore nest inside a running command.
 */
#include "console/remote/telnetDebugger.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "console/compiler/codeInstructions.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/module.h"
#include "core/process.h"
#include "platform/platformTime.h"

TelnetDebugger* TelnetDebugger::smInstance = nullptr;

// ---------------------------------------------------------------------------
// Breakable lines of a code block. Each line-break pair holds the line shifted
// left by 8 with the replaced opcode in the low byte, then the code position.

namespace
{
// File names match without regard to case; a null name matches nothing, not even another null.
bool dbgSameFile(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

/// The first breakable line at or after line; 0 when there is none.
std::uint32_t dbgFirstBreakLine(const CodeBlock* code, std::uint32_t line)
{
    for (std::uint32_t i = 0; i < code->lineBreakPairCount; ++i)
        if ((code->lineBreakPairs[2 * i] >> 8) >= line)
            return code->lineBreakPairs[2 * i] >> 8;
    return 0;
}

/// Puts the break opcode at the line, or the replaced opcode back.
void dbgPatchLine(CodeBlock* code, std::uint32_t line, bool setBreak)
{
    // Patches only the first pair of the line. The replaced opcode is read from the table, not
    // from the code, so setting or restoring twice does no harm.
    for (std::uint32_t i = 0; i < code->lineBreakPairCount; ++i)
    {
        const std::uint32_t pair = code->lineBreakPairs[2 * i];
        if ((pair >> 8) == line)
        {
            code->patchOpcode(code->lineBreakPairs[2 * i + 1], setBreak ? OpBreakpoint : (pair & 0xFF));
            return;
        }
    }
}

void dbgPatchAllLines(CodeBlock* code, bool setBreak)
{
    for (std::uint32_t i = 0; i < code->lineBreakPairCount; ++i)
    {
        const std::uint32_t pair = code->lineBreakPairs[2 * i];
        code->patchOpcode(code->lineBreakPairs[2 * i + 1], setBreak ? OpBreakpoint : (pair & 0xFF));
    }
}

CodeBlock* dbgFindLoadedBlock(const char* fileName)
{
    for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
        if (!walk->name.isNull() && dbgSameFile(walk->name.c_str(), fileName))
            return walk;
    return nullptr;
}

/// "true" in any case or a number other than 0.
bool dbgIsTrue(const char* text)
{
    // Text that is no number reads as 0, so "yes" is false while "1" and "TRUE" are true.
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}

/// Runs script text in the context of a frame (0 the innermost) and keeps its result.
std::string dbgEvaluate(const std::string& script, std::int32_t frame)
{
    ScriptStackFrameSaver saver;
    saver.save();
    CodeBlock* block = new CodeBlock();
    const ScriptValueRef result = block->compileAndExecute(InternedString(), script.c_str(), false, frame);
    // The text is copied into a string of its own, so it outlives result.
    return std::string(result.getText());
}
} // namespace

// ---------------------------------------------------------------------------
// Life

TelnetDebugger::TelnetDebugger() : mEvaluator(&dbgEvaluate) {}

TelnetDebugger::~TelnetDebugger()
{
    // No code may keep a break this debugger placed.
    if (mBreakOnNextStatement)
        setBreakOnNextStatement(false);
    // setBreakOnNextStatement(false) leaves the breakpoints' own lines patched; disconnect removes
    // the breakpoints and restores those lines.
    disconnect();
    if (mAcceptSocket != InvalidNetSocket)
        mOps.close(mAcceptSocket);
}

void TelnetDebugger::create()
{
    if (smInstance)
        return;
    smInstance = new TelnetDebugger;
    ScriptDebug::setHook(smInstance);
    // A number, as the assignment "$dbgVersion = 2;" leaves it: an export
    // of the variable writes it unquoted.
    Con::setVariableInt("$dbgVersion", Version);
    Con::addConsumer(&consoleConsumer);
    Process::notifyProcess(&processFrame, 0.0f);
}

void TelnetDebugger::destroy()
{
    if (!smInstance)
        return;
    Process::processSignal().removeDelegate(&processFrame);
    Con::removeConsumer(&consoleConsumer);
    TelnetDebugger* instance = smInstance;
    // The hooks see no debugger while its breakpoints are undone.
    smInstance = nullptr;
    ScriptDebug::setHook(nullptr);
    delete instance;
    Con::removeVariable("$dbgVersion");
}

void TelnetDebugger::processFrame()
{
    if (smInstance)
        smInstance->process();
}

void TelnetDebugger::consoleConsumer(std::uint32_t, const char* text)
{
    if (smInstance)
        smInstance->processConsoleLine(text);
}

void TelnetDebugger::processConsoleLine(const char* line)
{
    // Console output reaches a client only after the right password; at the prompt it is held
    // back, not queued.
    if (mState != Initialize && mState != Connected)
        return;
    std::string text("COUT ");
    text += line ? line : "";
    text += "\r\n";
    send(text.c_str());
}

// ---------------------------------------------------------------------------
// Connection

void TelnetDebugger::setDebugParameters(std::int32_t port, const char* password, bool waitForClient)
{
    // The listener is closed and opened again even for the same port, so a new password is always
    // taken. A client already attached stays.
    if (mAcceptSocket != InvalidNetSocket)
    {
        mOps.close(mAcceptSocket);
        mAcceptSocket = InvalidNetSocket;
    }
    mDebugPort = port;
    if (port != 0 && port != -1)
        mAcceptSocket = Telnet::openListener(port, "TelnetDebugger::setDebugParameters");
    // The wait flag is kept because checkPassword uses it later to choose the state after the
    // login.
    mPassword.set(password);
    mWaitForClient = waitForClient;
    // Empty lines never reach the password check, so no client can give an
    // empty password: waiting for one would never end.
    if (mAcceptSocket != InvalidNetSocket && !mPassword.isSet())
    {
        Con::warnLine("TelnetDebugger - no password is set: debug clients are refused.");
        return;
    }
    if (!waitForClient)
        return;
    // Without a listener or a client nobody could ever arrive.
    while (mState != Connected && (mAcceptSocket != InvalidNetSocket || mDebugSocket != InvalidNetSocket))
    {
        // This loop holds the main thread, so the frame callback cannot run and process must be
        // called here. A wrong password only drops that client, and the wait goes on while the
        // listener is open.
        Platform::sleep(10);
        process();
    }
}

void TelnetDebugger::attachClient(NetSocket socket)
{
    mDebugSocket = socket;
    setState(PasswordTry);
    // Bytes left from an earlier client must not become the start of the new client's password.
    mCurPos = 0;
}

void TelnetDebugger::disconnect()
{
    if (mDebugSocket != InvalidNetSocket)
        mOps.close(mDebugSocket);
    mDebugSocket = InvalidNetSocket;
    // With no client left nobody could continue a stop, so the breakpoints go too. Clearing
    // mProgramPaused below ends the loop in breakProcess when the connection is dropped during a
    // stop.
    removeAllBreakpoints();
    setState(NotConnected);
    mProgramPaused = false;
    mCurPos = 0;
}

void TelnetDebugger::send(const char* text)
{
    if (mDebugSocket != InvalidNetSocket && text && *text)
        mOps.send(mDebugSocket, reinterpret_cast<const std::uint8_t*>(text),
                  static_cast<std::int32_t>(std::strlen(text)));
}

void TelnetDebugger::sendf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    // The first vsnprintf only measures the text and uses up its argument list, so the second one
    // needs the untouched original.
    std::va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0)
    {
        // One byte more than the text, for the terminator vsnprintf writes; the resize below takes
        // it off again. A negative length, a format failure, sends nothing.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
        send(text.c_str());
    }
    va_end(args);
}

void TelnetDebugger::process()
{
    if (mAcceptSocket != InvalidNetSocket)
    {
        NetAddress address;
        const NetSocket socket = Net::accept(mAcceptSocket, &address);
        if (socket != InvalidNetSocket)
        {
            // One client at a time: a second connection is accepted only to be closed, so it does
            // not stay pending.
            if (mDebugSocket == InvalidNetSocket)
            {
                Con::printLine("Debugger connection from %i.%i.%i.%i", address.ip[0], address.ip[1],
                               address.ip[2], address.ip[3]);
                attachClient(socket);
                // receive reads until the socket reports WouldBlock; on a blocking socket it would
                // stall the frame.
                Net::setBlocking(socket, false);
            }
            else
                mOps.close(socket);
        }
    }
    if (mDebugSocket != InvalidNetSocket)
    {
        receive();
        if (mDebugSocket == InvalidNetSocket)
            removeAllBreakpoints();
    }
}

// Runs each complete line in the buffer. Returns true when more bytes are needed and false when
// the connection is gone, so callers must stop on false.
bool TelnetDebugger::processLineBuffer()
{
    while (mDebugSocket != InvalidNetSocket)
    {
        std::int32_t skip = 0;
        // Skipping line ends at the front makes "\r\n" count as one end and keeps empty lines from
        // processLine.
        while (skip < mCurPos &&
               (mLineBuffer[skip] == 0 || mLineBuffer[skip] == '\r' || mLineBuffer[skip] == '\n'))
            ++skip;
        if (skip)
        {
            std::memmove(mLineBuffer, mLineBuffer + skip, static_cast<std::size_t>(mCurPos - skip));
            mCurPos -= skip;
        }
        std::int32_t end = 0;
        for (; end < mCurPos; ++end)
        {
            // A zero byte would end the line early for strlen and sscanf, which read it later.
            if (mLineBuffer[end] == 0)
                mLineBuffer[end] = '_';
            else if (mLineBuffer[end] == '\r' || mLineBuffer[end] == '\n')
                break;
        }
        if (end == mCurPos)
            return true;
        mLineBuffer[end] = '\n';
        // The line leaves the buffer before it runs: running it may run script
        // that stops and services this connection again.
        const std::int32_t length = end + 1;
        std::string line(mLineBuffer, static_cast<std::size_t>(length));
        // With 20 bytes held and a line of 12, the last 8 move to the front and bytes 8 to 19 are
        // wiped below.
        std::memmove(mLineBuffer, mLineBuffer + length, static_cast<std::size_t>(mCurPos - length));
        mCurPos -= length;
        // The bytes the line left behind go, so that no typed password stays.
        wipeBytes(mLineBuffer + mCurPos, static_cast<std::size_t>(length));
        // The copy ends in a newline followed by the string's own zero, which checkPassword and
        // the command comparisons rely on.
        processLine(line.data(), length);
    }
    return false;
}

void TelnetDebugger::receive()
{
    while (processLineBuffer())
    {
        // The buffer is full and holds no line end, so no room is left to read into and the line
        // could never be completed.
        if (mCurPos >= MaxCommandSize)
        {
            disconnect();
            return;
        }
        std::int32_t received = 0;
        const NetError error = Net::recv(mDebugSocket, reinterpret_cast<std::uint8_t*>(mLineBuffer + mCurPos),
                                         MaxCommandSize - mCurPos, &received);
        if (error == NetError::WouldBlock)
            return;
        if (error != NetError::Ok || received <= 0)
        {
            disconnect();
            return;
        }
        mCurPos += received;
    }
}

void TelnetDebugger::feedBytes(const std::uint8_t* data, std::int32_t size)
{
    while (size > 0 && mDebugSocket != InvalidNetSocket)
    {
        if (mCurPos >= MaxCommandSize)
        {
            disconnect();
            return;
        }
        // Takes no more than the free room; processLineBuffer then makes room for the next piece
        // by running the complete lines.
        const std::int32_t take = std::min(size, MaxCommandSize - mCurPos);
        std::memcpy(mLineBuffer + mCurPos, data, static_cast<std::size_t>(take));
        mCurPos += take;
        data += take;
        size -= take;
        if (!processLineBuffer())
            return;
    }
    // The loop can end with a buffer just filled by an unfinished line, which receive would also
    // answer by disconnecting.
    if (mDebugSocket != InvalidNetSocket && mCurPos >= MaxCommandSize)
        disconnect();
}

void TelnetDebugger::checkPassword(const char* line)
{
    // The line without its line end, compared as digests in constant time.
    if (mPassword.matches(line, std::strlen(line) - 1))
    {
        send("PASS Connected.\r\n");
        // With waiting on, the client enters Initialize and can place breakpoints before script
        // goes on; CONTINUE or STEPIN then moves it to Connected and ends the wait in
        // setDebugParameters.
        setState(mWaitForClient ? Initialize : Connected);
    }
    else
    {
        send("PASS WrongPassword.\r\n");
        disconnect();
    }
}

void TelnetDebugger::processLine(char* line, std::int32_t length)
{
    if (mState == PasswordTry)
    {
        checkPassword(line);
        // This wipes the caller's copy of the line; processLineBuffer has already wiped the bytes
        // in the receive buffer.
        wipeBytes(line, static_cast<std::size_t>(length));
        return;
    }
    // Every field is bounded by the buffer that takes it; a line is never
    // longer than the command buffer.
    static_assert(MaxCommandSize == 2048, "the widths below follow the command buffer");
    struct Fields
    {
        char a[MaxCommandSize + 1];
        char b[MaxCommandSize + 1];
        char c[MaxCommandSize + 1];
    };
    // Kept on the heap because commands can nest through a stop, and the three arrays take 6147
    // bytes per level.
    auto fields = std::make_unique<Fields>();
    char* a = fields->a;
    char* b = fields->b;
    char* c = fields->c;
    std::int32_t n1 = 0;
    std::int32_t n2 = 0;

    if (std::sscanf(line, "CEVAL %2048[^\n]", a) == 1)
    {
        RawData data(a, static_cast<std::uint32_t>(std::strlen(a) + 1), false);
        getConsoleInputSignal().trigger(data);
    }
    else if (std::sscanf(line, "BRKVARSET %2048s %d %2048[^\n]", a, &n1, b) == 3)
        send("addVariableBreakpoint\r\n");
    else if (std::sscanf(line, "BRKVARCLR %2048s", a) == 1)
        send("removeVariableBreakpoint\r\n");
    else if (std::sscanf(line, "BRKSET %2048s %d %2048s %d %2048[^\n]", a, &n1, b, &n2, c) == 5)
        setBreakpoint(a, n1, dbgIsTrue(b), n2, c);
    else if (std::sscanf(line, "BRKCLR %2048s %d", a, &n1) == 2)
        removeBreakpoint(a, n1);
    else if (std::strcmp(line, "BRKCLRALL\n") == 0)
        removeAllBreakpoints();
    else if (std::strcmp(line, "BRKNEXT\n") == 0 && mState == Connected && !mProgramPaused)
        setBreakOnNextStatement(true);
    else if (std::strcmp(line, "CONTINUE\n") == 0)
        debugContinue();
    else if (std::strcmp(line, "STEPIN\n") == 0)
        debugStepIn();
    else if (std::strcmp(line, "STEPOVER\n") == 0 && mState == Connected)
        debugStepOver();
    else if (std::strcmp(line, "STEPOUT\n") == 0 && mState == Connected)
        debugStepOut();
    else if (std::sscanf(line, "EVAL %2048s %d %2048[^\n]", a, &n1, b) == 3)
        evaluateExpression(a, n1, b);
    else if (std::strcmp(line, "FILELIST\n") == 0)
        dumpFileList();
    else if (std::sscanf(line, "BREAKLIST %2048s", a) == 1)
        dumpBreakableList(a);
    else
        sendf("DBGERR Invalid command(%s)!\r\n", line);
}

// ---------------------------------------------------------------------------
// Breakpoints

void TelnetDebugger::setBreakpoint(const char* fileName, std::int32_t line, bool clear,
                                   std::int32_t passCount, const char* condition)
{
    const InternedString file = StringTable::get().insert(fileName);
    // A second request for the same file and line updates the entry and starts its hit count
    // again, so a line has one entry at most.
    for (Breakpoint* walk = mBreakpoints; walk; walk = walk->next)
    {
        if (dbgSameFile(walk->fileName.c_str(), fileName) && walk->lineNumber == line)
        {
            walk->testExpression = condition;
            walk->passCount = passCount;
            walk->clearOnHit = clear;
            walk->curCount = 0;
            return;
        }
    }

    // A file that is not loaded gives null: the breakpoint is kept with the line as asked, and
    // addCodeBlock places it when the file arrives.
    CodeBlock* code = dbgFindLoadedBlock(fileName);
    std::int32_t actual = line;
    if (code)
    {
        actual = line < 0
                     ? 0
                     : static_cast<std::int32_t>(dbgFirstBreakLine(code, static_cast<std::uint32_t>(line)));
        // The line may have moved onto one that already has a breakpoint. Two entries sharing a
        // patch would break each other, as removing one restores the opcode. If 5 moves to 7 and 7
        // is taken, the client gets BRKCLR for 5; if 7 is free, it gets BRKMOV 5 7.
        bool held = false;
        for (Breakpoint* walk = mBreakpoints; walk && !held; walk = walk->next)
            held = dbgSameFile(walk->fileName.c_str(), fileName) && walk->lineNumber == actual;
        if (actual == 0 || held)
        {
            sendf("BRKCLR %s %d\r\n", fileName, line);
            return;
        }
        if (actual != line)
            sendf("BRKMOV %s %d %d\r\n", fileName, line, actual);
        dbgPatchLine(code, static_cast<std::uint32_t>(actual), true);
    }
    auto* breakpoint = new Breakpoint;
    breakpoint->fileName = file;
    breakpoint->code = code;
    breakpoint->lineNumber = actual;
    breakpoint->passCount = passCount;
    breakpoint->testExpression = condition;
    breakpoint->clearOnHit = clear;
    breakpoint->next = mBreakpoints;
    mBreakpoints = breakpoint;
}

void TelnetDebugger::removeBreakpointEntry(Breakpoint* breakpoint)
{
    for (Breakpoint** walk = &mBreakpoints; *walk; walk = &(*walk)->next)
    {
        if (*walk == breakpoint)
        {
            *walk = breakpoint->next;
            // A null code means that nothing is patched for this entry, so there is no opcode to
            // restore.
            if (breakpoint->code)
                dbgPatchLine(breakpoint->code, static_cast<std::uint32_t>(breakpoint->lineNumber), false);
            delete breakpoint;
            return;
        }
    }
}

void TelnetDebugger::removeBreakpoint(const char* fileName, std::int32_t line)
{
    for (Breakpoint* walk = mBreakpoints; walk; walk = walk->next)
    {
        if (dbgSameFile(walk->fileName.c_str(), fileName) && walk->lineNumber == line)
        {
            // The entry is freed by this call, so the walk must end here.
            removeBreakpointEntry(walk);
            return;
        }
    }
}

void TelnetDebugger::removeAllBreakpoints()
{
    while (Breakpoint* breakpoint = mBreakpoints)
    {
        mBreakpoints = breakpoint->next;
        if (breakpoint->code)
            dbgPatchLine(breakpoint->code, static_cast<std::uint32_t>(breakpoint->lineNumber), false);
        delete breakpoint;
    }
}

// Patches or restores every breakable position of every loaded block. Restoring also takes out the
// opcodes of the breakpoints, so these are put back afterwards; in the other order they would be
// lost.
void TelnetDebugger::setBreakOnNextStatement(bool enabled)
{
    for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
        dbgPatchAllLines(walk, enabled);
    if (!enabled)
        for (Breakpoint* walk = mBreakpoints; walk; walk = walk->next)
            if (walk->code)
                dbgPatchLine(walk->code, static_cast<std::uint32_t>(walk->lineNumber), true);
    mBreakOnNextStatement = enabled;
}

// Binds waiting breakpoints to a newly loaded block, by the same rules for moving and refusing
// lines as setBreakpoint.
void TelnetDebugger::addCodeBlock(CodeBlock* code)
{
    if (mState == NotConnected || !code || code->name.isNull())
        return;
    const char* fileName = code->name.c_str();
    for (Breakpoint* walk = mBreakpoints; walk;)
    {
        Breakpoint* breakpoint = walk;
        // Moves on first, because the entry may be deleted below.
        walk = walk->next;
        if (!dbgSameFile(breakpoint->fileName.c_str(), fileName))
            continue;
        breakpoint->code = code;
        const std::int32_t line = breakpoint->lineNumber;
        const std::int32_t actual =
            line < 0 ? 0
                     : static_cast<std::int32_t>(dbgFirstBreakLine(code, static_cast<std::uint32_t>(line)));
        bool held = false;
        if (actual != line)
            for (Breakpoint* other = mBreakpoints; other && !held; other = other->next)
                held = other != breakpoint && dbgSameFile(other->fileName.c_str(), fileName) &&
                       other->lineNumber == actual;
        if (actual == 0 || held)
        {
            sendf("BRKCLR %s %d\r\n", fileName, line);
            // Not yet patched: nothing to restore.
            breakpoint->code = nullptr;
            removeBreakpointEntry(breakpoint);
            continue;
        }
        if (actual != line)
        {
            sendf("BRKMOV %s %d %d\r\n", fileName, line, actual);
            breakpoint->lineNumber = actual;
        }
        dbgPatchLine(code, static_cast<std::uint32_t>(actual), true);
    }
    // Without this a pending step would run through the new block without stopping.
    if (mBreakOnNextStatement)
        dbgPatchAllLines(code, true);
}

// Keeps the breakpoints but drops their pointer to the block, so later removals patch nothing
// through it. They then wait as for a file not loaded, and addCodeBlock can place them again.
void TelnetDebugger::clearCodeBlockPointers(CodeBlock* code)
{
    for (Breakpoint* walk = mBreakpoints; walk; walk = walk->next)
        if (walk->code == code)
            walk->code = nullptr;
}

// ---------------------------------------------------------------------------
// Stopping and running

void TelnetDebugger::executionStopped(CodeBlock* code, std::uint32_t lineNumber)
{
    // While the program is paused, script run by EVAL or by a condition may meet patched opcodes;
    // it must not start a stop inside the stop.
    if (mProgramPaused || !code)
        return;
    // A pending step stops at whatever line comes next, without testing a condition or counting a
    // hit for a breakpoint there.
    if (mBreakOnNextStatement)
    {
        setBreakOnNextStatement(false);
        breakProcess();
        return;
    }
    const char* fileName = code->name.isNull() ? "" : code->name.c_str();
    const auto line = static_cast<std::int32_t>(lineNumber);
    // Used twice, since the entry found first may no longer exist after the condition has run.
    auto find = [&]() -> Breakpoint*
    {
        for (Breakpoint* walk = mBreakpoints; walk; walk = walk->next)
            if (walk->lineNumber == line && dbgSameFile(walk->fileName.c_str(), fileName))
                return walk;
        return nullptr;
    };
    Breakpoint* breakpoint = find();
    if (!breakpoint)
        return;

    // Set during the evaluation so that the condition's own script cannot stop.
    mProgramPaused = true;
    mEvaluator("$Debug::result = " + breakpoint->testExpression + ";", 0);
    // The condition ran script, which may have cleared breakpoints.
    breakpoint = find();
    if (breakpoint && Con::getVariableBool("$Debug::result", false))
    {
        // Only hits with a true condition count. With a pass count of 3 the first two run on, the
        // third stops and the count starts again; a pass count of 0 or 1 stops at each hit.
        if (++breakpoint->curCount >= breakpoint->passCount)
        {
            breakpoint->curCount = 0;
            // Removed before the stop: commands received in breakProcess can delete entries too,
            // so the pointer is not used after it.
            if (breakpoint->clearOnHit)
                removeBreakpointEntry(breakpoint);
            breakProcess();
        }
    }
    mProgramPaused = false;
}

void TelnetDebugger::sendBreak()
{
    std::string message("BREAK");
    const std::uint32_t depth = gEvalState.getStackDepth();
    // The test comes before the decrement, so a depth of 3 visits 2, 1 and 0, and a depth of 0
    // visits nothing without the unsigned index wrapping.
    for (std::uint32_t i = depth; i-- > 0;)
    {
        const VariableTable* frame = gEvalState.getFrame(i);
        const CodeBlock* code = frame->mCode;
        const char* file =
            code && !code->name.isNull() && code->name.c_str()[0] ? code->name.c_str() : "<none>";
        std::string scope;
        if (const Namespace* ns = frame->mNamespace)
        {
            if (ns->mParent && !ns->mParent->mPackage.isNull() && ns->mParent->mPackage.c_str()[0])
                scope += std::string(ns->mParent->mPackage.c_str()) + "::";
            if (!ns->mName.isNull() && ns->mName.c_str()[0])
                scope += std::string(ns->mName.c_str()) + "::";
        }
        scope += !frame->mFunctionName.isNull() && frame->mFunctionName.c_str()[0]
                     ? frame->mFunctionName.c_str()
                     : "<none>";
        // Stays 0 for a frame without code.
        std::uint32_t line = 0;
        std::uint32_t opcode = 0;
        if (code)
            code->findLineBreak(frame->mIp, line, opcode);
        char number[16];
        std::snprintf(number, sizeof(number), " %d ", static_cast<std::int32_t>(line));
        message.append(" ").append(file).append(number).append(scope);
    }
    message += "\r\n";
    send(message.c_str());
}

void TelnetDebugger::breakProcess()
{
    sendBreak();
    mProgramPaused = true;
    // The thread sleeps and reads only this client, so the rest of the frame stands still.
    // CONTINUE and the step commands end the loop by clearing mProgramPaused from within receive.
    while (mProgramPaused && mDebugSocket != InvalidNetSocket)
    {
        Platform::sleep(10);
        receive();
    }
    // The client went away during the stop: script must run on with no patch left, and
    // debugContinue also cancels a pending step.
    if (mDebugSocket == InvalidNetSocket)
    {
        mProgramPaused = false;
        removeAllBreakpoints();
        debugContinue();
    }
}

void TelnetDebugger::debugContinue()
{
    // No stop is active in this state; the change to Connected only lets the wait in
    // setDebugParameters end, and no RUNNING is sent.
    if (mState == Initialize)
    {
        setState(Connected);
        return;
    }
    setBreakOnNextStatement(false);
    mStackPopBreakIndex = -1;
    mProgramPaused = false;
    send("RUNNING\r\n");
}

void TelnetDebugger::debugStepIn()
{
    setBreakOnNextStatement(true);
    // An index of -1 turns the stack frame hooks off, so the step stops at the next statement at
    // any depth.
    mStackPopBreakIndex = -1;
    mProgramPaused = false;
    if (mState == Initialize)
        setState(Connected);
    else
        send("RUNNING\r\n");
}

void TelnetDebugger::debugStepOver()
{
    setBreakOnNextStatement(true);
    // Stopped at depth 2, the index is 2. A call raises the depth to 3 and pushStackFrame turns
    // breaking off; on return popStackFrame gets 3 - 1 = 2 and turns it on again, so the called
    // function is passed over.
    mStackPopBreakIndex = static_cast<std::int32_t>(gEvalState.getStackDepth());
    mProgramPaused = false;
    send("RUNNING\r\n");
}

void TelnetDebugger::debugStepOut()
{
    setBreakOnNextStatement(false);
    const auto depth = static_cast<std::int32_t>(gEvalState.getStackDepth());
    // From depth 3 the index is 2: calls made meanwhile return at 4 - 1 = 3 and do not stop, while
    // the return of this function gives 2 and does. From depth 1 there is no frame to return to,
    // so -1 lets script run on.
    mStackPopBreakIndex = depth - 1 == 0 ? -1 : depth - 1;
    mProgramPaused = false;
    send("RUNNING\r\n");
}

void TelnetDebugger::pushStackFrame()
{
    if (mState == NotConnected)
        return;
    if (mBreakOnNextStatement && mStackPopBreakIndex >= 0 &&
        static_cast<std::int64_t>(gEvalState.getStackDepth()) > mStackPopBreakIndex)
        setBreakOnNextStatement(false);
}

void TelnetDebugger::popStackFrame()
{
    if (mState == NotConnected)
        return;
    // Subtracts 1 because the frame being left still counts in the depth. The signed 64-bit type
    // makes depth 0 give -1 instead of wrapping.
    if (mStackPopBreakIndex >= 0 &&
        static_cast<std::int64_t>(gEvalState.getStackDepth()) - 1 <= mStackPopBreakIndex)
        setBreakOnNextStatement(true);
}

void TelnetDebugger::evaluateExpression(const char* tag, std::int32_t frame, const char* expression)
{
    const auto depth = static_cast<std::int32_t>(gEvalState.getStackDepth());
    // A frame out of range falls back to depth - 1: at depth 3 a request for 9 gives 2. At depth 0
    // that would be -1, which the next test turns into 0.
    if (frame < 0 || frame > depth)
        frame = depth - 1;
    if (frame < 0)
        frame = 0;
    const std::string result = mEvaluator(std::string("return ") + expression + ";", frame);
    // An empty result is sent as two quotes, so the reply keeps a value after the tag.
    sendf("EVALOUT %s %s\r\n", tag, result.empty() ? "\"\"" : result.c_str());
}

void TelnetDebugger::dumpFileList()
{
    std::string message("FILELISTOUT ");
    bool first = true;
    for (CodeBlock* walk = CodeBlock::getCodeBlockList(); walk; walk = walk->nextFile)
    {
        // Blocks without a file name cannot hold breakpoints and are left out of the list.
        if (walk->name.isNull())
            continue;
        if (!first)
            message += " ";
        message += walk->name.c_str();
        first = false;
    }
    message += "\r\n";
    send(message.c_str());
}

void TelnetDebugger::dumpBreakableList(const char* fileName)
{
    const CodeBlock* code = dbgFindLoadedBlock(fileName);
    if (!code)
    {
        send("DBGERR No such file!\r\n");
        return;
    }
    char number[32];
    // The list holds two numbers per entry, so the count sent first is half its size: 10, 2, 20, 1
    // goes out as "2 10 2 20 1" after the file name.
    std::snprintf(number, sizeof(number), " %d", static_cast<std::int32_t>(code->breakListSize / 2));
    std::string message("BREAKLISTOUT ");
    message.append(fileName).append(number);
    // Comparing i + 1 with the size keeps the second read inside the list and is right for an
    // empty one, where size - 1 would wrap.
    for (std::uint32_t i = 0; i + 1 < code->breakListSize; i += 2)
    {
        std::snprintf(number, sizeof(number), " %d %d", static_cast<std::int32_t>(code->breakList[i]),
                      static_cast<std::int32_t>(code->breakList[i + 1]));
        message.append(number);
    }
    message.append("\r\n");
    send(message.c_str());
}

// ---------------------------------------------------------------------------
// Script interface and module

ConsoleFunction(dbgSetParameters, void, 3, 4,
                "( int port, string password, bool waitForClient )Open a debug server port on the specified "
                "port, requiring the specified password, and optionally waiting for the debug client to "
                "connect.\n@internal Used by external script debugging tools.")
{
    if (TelnetDebugger* debugger = TelnetDebugger::get())
        debugger->setDebugParameters(static_cast<std::int32_t>(argv[1].getInt()), argv[2].getText(),
                                     argc > 3 && argv[3].getBool());
}

ConsoleFunction(dbgIsConnected, bool, 0, 0,
                "()Returns true if a script debugging client is connected else return false.\n"
                "@internal Used by external script debugging tools.")
{
    TelnetDebugger* debugger = TelnetDebugger::get();
    // Gives false when there is no debugger instance, as before create or after destroy.
    return debugger && debugger->isConnected();
}

ConsoleFunction(dbgDisconnect, void, 0, 0,
                "()Forcibly disconnects any attached script debugging client.\n"
                "@internal Used by external script debugging tools.")
{
    if (TelnetDebugger* debugger = TelnetDebugger::get())
        debugger->disconnect();
}

namespace _TelnetDebugger
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "TelnetDebugger"; }
    void initialize() override { TelnetDebugger::create(); }
    void shutdown() override { TelnetDebugger::destroy(); }
} gModuleInst;
} // namespace _TelnetDebugger
