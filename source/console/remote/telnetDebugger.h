// The remote script debugger: one client at a time connects over TCP, gives
// the password, and then sets line breakpoints (pass counts, conditions,
// one-shot), steps, continues, evaluates expressions in any frame of the
// stopped call stack and lists the loaded files and their breakable lines.
//
// Contract: one instance, made and destroyed by the engine module
// "TelnetDebugger" (or by a test through create/destroy). While execution is
// stopped the main thread stays inside the interpreter and services only the
// debug connection until the client continues or leaves; a client that
// leaves lets the script run on with every breakpoint cleared. Breakpoints
// patch code only through CodeBlock::patchOpcode. The password is kept whole,
// as a salted digest only, and compared in constant time against the whole
// line (zero bytes read as '_'); with an
// empty one no client gets in. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "console/remote/passwordDigest.h"
#include "console/remote/telnetSocket.h"
#include "console/runtime/scriptDebugHook.h"
#include "core/strings/stringTable.h"
#include "platform/platformNet.h"

class CodeBlock;

/// Registered as the interpreter's debug hook while it exists.
class TelnetDebugger final : public ScriptDebugHook
{
public:
    /// Version of the wire protocol, published as $dbgVersion.
    static constexpr std::int32_t Version = 2;
    /// Bytes of received input kept waiting for a line end.
    static constexpr std::int32_t MaxCommandSize = 2048;

    enum State : std::int32_t
    {
        NotConnected = 0,
        PasswordTry = 1,
        Initialize = 2,
        Connected = 3,
    };

    struct Breakpoint
    {
        InternedString fileName;
        CodeBlock* code = nullptr;
        std::int32_t lineNumber = 0;
        std::int32_t passCount = 0;
        std::int32_t curCount = 0;
        std::string testExpression;
        bool clearOnHit = false;
        Breakpoint* next = nullptr;
    };

    /// Makes the instance (once), publishes $dbgVersion, registers it as a
    /// console consumer and hooks its processing into the frame.
    static void create();
    static void destroy();
    /// Null while there is none.
    static TelnetDebugger* get() { return smInstance; }

    TelnetDebugger();
    ~TelnetDebugger();
    TelnetDebugger(const TelnetDebugger&) = delete;
    TelnetDebugger& operator=(const TelnetDebugger&) = delete;

    /// Listens on port (0 or -1: not at all). With waitForClient, returns only
    /// once a client has given the password and continued or stepped in
    /// (an empty password refuses every client and waits for none).
    void setDebugParameters(std::int32_t port, const char* password, bool waitForClient);
    void disconnect();
    bool isConnected() const { return mState == Connected; }
    std::int32_t getState() const { return mState; }
    bool isListening() const { return mAcceptSocket != InvalidNetSocket; }
    bool isPaused() const { return mProgramPaused; }

    /// One frame's work: accept a client, read and handle its lines.
    void process();
    void processConsoleLine(const char* line);

    // ---- Interpreter hooks ------------------------------------------------

    /// A call frame was entered / is about to be left.
    void pushStackFrame();
    void popStackFrame();
    /// A code block was made and its break list built.
    void addCodeBlock(CodeBlock* code);
    /// A code block is being freed: no breakpoint may keep it.
    void clearCodeBlockPointers(CodeBlock* code);

    // The interpreter's hook (scriptDebugHook.h); the break opcode ran at
    // that line of code for executionStopped.
    void codeBlockAdded(CodeBlock* code) override { addCodeBlock(code); }
    void codeBlockFreed(CodeBlock* code) override { clearCodeBlockPointers(code); }
    void frameOpened() override { pushStackFrame(); }
    void frameClosed() override { popStackFrame(); }
    void executionStopped(CodeBlock* code, std::uint32_t line) override;

    // ---- Without sockets (tests and the fuzzer) ---------------------------

    /// Takes a client as if it had just been accepted.
    void attachClient(NetSocket socket);
    /// Appends received bytes and handles every complete line; a full buffer
    /// without a line end disconnects.
    void feedBytes(const std::uint8_t* data, std::int32_t size);
    void setSocketOps(const Telnet::SocketOps& ops) { mOps = ops; }
    /// Runs script text in the context of a frame (0 the innermost) and gives
    /// its result text; the fuzzer puts in one that runs nothing.
    using Evaluator = std::string (*)(const std::string& script, std::int32_t frame);
    void setEvaluator(Evaluator evaluator) { mEvaluator = evaluator; }
    const Breakpoint* getBreakpoints() const { return mBreakpoints; }

private:
    void send(const char* text);
    void sendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Handles the complete lines in the buffer; false when the client is gone.
    bool processLineBuffer();
    void receive();
    void processLine(char* line, std::int32_t length);
    void checkPassword(const char* line);

    void setBreakpoint(const char* fileName, std::int32_t line, bool clear, std::int32_t passCount,
                       const char* condition);
    void removeBreakpoint(const char* fileName, std::int32_t line);
    void removeAllBreakpoints();
    void removeBreakpointEntry(Breakpoint* breakpoint);
    void setBreakOnNextStatement(bool enabled);
    void breakProcess();
    void debugContinue();
    void debugStepIn();
    void debugStepOver();
    void debugStepOut();
    void evaluateExpression(const char* tag, std::int32_t frame, const char* expression);
    void dumpFileList();
    void dumpBreakableList(const char* fileName);
    void sendBreak();

    static void processFrame();
    static void consoleConsumer(std::uint32_t level, const char* text);
    /// Sets mState and whether the interpreter sees a client attached.
    void setState(std::int32_t state)
    {
        mState = state;
        setAttached(state != NotConnected);
    }

    std::int32_t mDebugPort = -1;
    NetSocket mAcceptSocket = InvalidNetSocket;
    NetSocket mDebugSocket = InvalidNetSocket;
    /// The password, kept as a salted digest only.
    PasswordDigest mPassword;
    std::int32_t mState = NotConnected;
    char mLineBuffer[MaxCommandSize] = {};
    std::int32_t mCurPos = 0;
    bool mWaitForClient = false;
    Breakpoint* mBreakpoints = nullptr;
    bool mProgramPaused = false;
    bool mBreakOnNextStatement = false;
    std::int32_t mStackPopBreakIndex = -1;
    Telnet::SocketOps mOps;
    Evaluator mEvaluator;

    static TelnetDebugger* smInstance;
};
