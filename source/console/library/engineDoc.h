// The reference dump of the running engine's script interface: one header-like
// text file of classes, enumerations, functions and variables annotated with
// Doxygen comment blocks (CR LF line ends), for a documentation generator.
//
// Contract: dumpEngineDocs answers false (with an error line) only when the
// file cannot be opened; entries it cannot describe are reported and skipped.
// Main thread only.
#pragma once

/// A piece of documentation that belongs to no function or field: a static
/// record linked at start-up at the head of one global list, so the list runs
/// newest first.
class ConsoleDocFragment
{
public:
    /// className null: a fragment of no class. definition null: no declaration
    /// follows the comment. The texts must outlive the record.
    ConsoleDocFragment(const char* text, const char* className = nullptr, const char* definition = nullptr);
    ~ConsoleDocFragment();
    ConsoleDocFragment(const ConsoleDocFragment&) = delete;
    ConsoleDocFragment& operator=(const ConsoleDocFragment&) = delete;

    const char* mClass;
    const char* mDefinition;
    const char* mText;
    ConsoleDocFragment* mNext;

    static ConsoleDocFragment* getFirst() { return smFirst; }

private:
    static inline ConsoleDocFragment* smFirst = nullptr;
};

namespace EngineDoc
{
/// Writes the dump to outputFile, replacing its content; false when the file
/// cannot be opened.
bool dumpEngineDocs(const char* outputFile);
} // namespace EngineDoc
