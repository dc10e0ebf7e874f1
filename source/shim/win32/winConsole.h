// The console beside the game for typing script commands: the terminal the
// program runs in. When on, it mirrors every printed line (in place of the
// plain standard-output echo), keeps a prompt under the log, edits the
// typed line and hands finished lines to the console input signal.
//
// Contract: off without a terminal (enable(true) then does nothing); reads
// without blocking once per frame. Main thread only.
#pragma once

#include <cstdint>

class WinConsole
{
public:
    static void create();
    static void destroy();
    static WinConsole* get() { return smInstance; }
    /// True opens the terminal for input (raw keys, no echo); false gives
    /// the terminal back.
    void enable(bool enabled);
    static bool isEnabled();
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    /// Reads and handles the bytes waiting on the terminal.
    void process();

    /// The terminal's descriptors; standard input and output by default.
    void setTerminal(int inputFd, int outputFd);
    /// The history entry at index (0 to 9).
    const char* getHistory(int index) const { return mHistory[index]; }

private:
    WinConsole() = default;
    ~WinConsole();
    static void outputHook(std::uint32_t level, const char* text);
    void restoreTerminal();
    void handleKey(int key, bool shift, char* echo, std::uint32_t& echoLength);

    static WinConsole* smInstance;
    bool mEnabled = false;
    int mInputFd = 0;
    int mOutputFd = 1;
    char mInputBuffer[512] = {};
    int mCursor = 0;
    char mHistory[10][512] = {};
    int mHistoryIndex = 0;
    bool mTerminalSaved = false;
    unsigned char mSavedTerminal[128] = {};
    bool mEchoWasOn = false;
};
