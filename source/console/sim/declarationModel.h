// The declarations of one script file, held as its lines: where each object
// declaration ("new", "singleton", "datablock", nested ones included) puts
// its name, its braces and each field assignment, and the text edits that
// keep every recorded place right while lines change.
//
// Contract: load splits the bytes into lines (a line ends at LF; CR bytes are
// dropped) and never fails on a malformed declaration (it is reported and
// left out); it fails only when a quoted value is broken, so that no edit is
// ever made from a scan that lost its place. Quoted values are read with the
// script's escapes. Every edit moves the recorded places (and the declaration
// lines of the live objects declared here) with the text: the declarations
// around the edit at once, those after it through one running sum that each
// declaration reads when it is next handed out or refreshed, so that an edit
// costs in proportion to the text it changes. Clearing the model brings every
// live object's declaration line up to date. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/sim/declarationLines.h"
#include "console/sim/simObjectRef.h"
#include "core/strings/stringTable.h"
#include "core/util/refBase.h"

/// One field assignment inside a declaration. Lines and columns are 0-based;
/// a value's range covers its quotes.
struct ParsedProperty
{
    InternedString name;
    /// The value as the script reads it: escapes resolved, quotes removed.
    std::string value;
    std::uint32_t arrayPos = 0;
    std::int32_t startLine = -1, startPosition = -1;
    std::int32_t valueLine = -1, valuePosition = -1;
    std::int32_t valueEndLine = -1, valueEndPosition = -1;
    /// The ";" that ends the assignment.
    std::int32_t endLine = -1, endPosition = -1;
    /// The quote of a value that is one quoted token; 0 otherwise.
    char quote = 0;
    /// True when the value is one bare token.
    bool bare = false;
    /// Set once its text is cut; a cut property is never touched again.
    bool removed = false;

    bool isEditable() const { return !removed && endLine >= 0; }
};

/// One object declaration.
struct ParsedObject
{
    InternedString name;
    InternedString className;
    ParsedObject* parent = nullptr;
    /// Reads null once the object is gone; never ends an object itself.
    WeakRefPtr<SimObject> object;
    /// The name token, or the ")" of an unnamed declaration (an empty range).
    std::int32_t nameLine = -1, namePosition = -1, nameEndLine = -1, nameEndPosition = -1;
    /// The keyword, or the variable a "%x = new ..." assigns to.
    std::int32_t startLine = -1, startPosition = -1;
    /// The final ";"; unset for a declaration the file leaves open.
    std::int32_t endLine = -1, endPosition = -1;
    std::int32_t closeBraceLine = -1, closeBracePosition = -1;
    bool hasBraces = true;
    bool updated = false;
    std::vector<ParsedProperty> properties;
    /// Kept by the model: the declaration's place in file order, and the
    /// running line shift its places last took in.
    std::size_t orderIndex = static_cast<std::size_t>(-1);
    std::int64_t appliedShift = 0;

    bool isEditable() const { return endLine >= 0 && startLine >= 0; }
};

class DeclarationModel
{
public:
    DeclarationModel() = default;
    ~DeclarationModel() { clear(); }
    DeclarationModel(const DeclarationModel&) = delete;
    DeclarationModel& operator=(const DeclarationModel&) = delete;

    /// Splits the bytes into lines and finds the declarations; fileName is
    /// kept as the current file and names the file in reports. False (and
    /// nothing loaded) when a quoted value is not closed on its line.
    bool load(const char* fileName, const char* bytes, std::size_t size);
    /// An empty file under that name (one that does not exist yet).
    void loadEmpty(const char* fileName);
    void clear();
    bool isLoaded() const { return mLoaded; }
    const std::string& getFileName() const { return mFileName; }

    const DeclarationLines& getLines() const { return mLines; }
    /// Every declaration, in the order their declarations closed. Their
    /// places are current once refreshed (findByLiveObject and the edits
    /// refresh the declarations they touch).
    const std::vector<ParsedObject*>& getObjects() const { return mObjects; }
    /// Brings the declaration's places, and the declaration line of its
    /// live object, up to date with the edits made since it was last read.
    void refresh(ParsedObject* declaration);
    /// Adds a declaration made by the caller (the model owns it).
    void addObject(ParsedObject* object);
    /// Binds a declaration to the live object it declares.
    void setLiveObject(ParsedObject* declaration, SimObject* object);
    /// The declarations bound to a live object, in the model's order, refreshed.
    const std::vector<ParsedObject*>* findByLiveObject(const SimObject* object);
    /// The first declaration in the model's order directly inside parent
    /// (at top level for null) whose name equals name without case; refreshed.
    ParsedObject* findByName(const ParsedObject* parent, const char* name);
    /// Gives a declaration another name (its text is the caller's).
    void setName(ParsedObject* declaration, InternedString name);
    /// The declarations directly inside parent, in the model's order.
    std::vector<ParsedObject*> getChildren(ParsedObject* parent);

    /// Every line followed by CR LF.
    std::string serialize() const;

    // ---- Text edits ---------------------------------------------------------

    /// The blanks that open the declaration's first line.
    std::string getIndentation(ParsedObject* object);
    /// Replaces [(lineA, a), (lineB, b)) with text (which holds no line
    /// break). False (nothing changed) for a range outside the text.
    bool replaceText(std::int32_t lineA, std::int32_t a, std::int32_t lineB, std::int32_t b,
                     const std::string& text);
    /// Cuts the range; a line the cut leaves blank (or holding only a "//"
    /// comment) is removed with it.
    bool removeText(std::int32_t lineA, std::int32_t a, std::int32_t lineB, std::int32_t b);
    /// Cuts the assignment (of a refreshed declaration) up to and including its ";".
    void removeProperty(ParsedProperty& property);
    /// Cuts the declaration's text, then drops it and the declarations
    /// nested in it from the model.
    void removeObject(ParsedObject* object);
    /// Inserts the lines before line at; returns how many were inserted.
    std::int32_t insertLines(std::int32_t at, const std::vector<std::string>& lines);
    /// Moves the text from column onwards to a new line after it, behind prefix.
    void splitLine(std::int32_t line, std::int32_t column, const std::string& prefix);

    static bool isBlankLine(const std::string& line);

private:
    struct Token;
    bool scan(std::vector<Token>& tokens) const;
    void parse(const std::vector<Token>& tokens);
    std::size_t parseDeclaration(const std::vector<Token>& tokens, std::size_t index,
                                 std::vector<ParsedObject*>& open);
    void finish(ParsedObject* object, std::vector<ParsedObject*>& open);
    void removeLine(std::int32_t line);
    /// Applies a position map to every place of the declaration; the
    /// declaration line of its live object follows its end (or its start).
    template <typename Map>
    static void applyMap(ParsedObject* object, Map& map);
    /// An edit that changed the lines [first, last] (an empty range for an
    /// insertion before first) and moved every line after them by delta:
    /// the declarations that start in the range or hold its first line take
    /// map now, the ones after it take the shift when next refreshed.
    template <typename Map>
    void edit(std::int32_t first, std::int32_t last, std::int32_t delta, Map map);
    /// The first declaration in file order that starts on line or after it.
    std::size_t firstStartingAt(std::int32_t line) const;
    std::int32_t currentStartLine(std::size_t index) const;
    /// Enters a declaration in file order (at the end at once, elsewhere
    /// after a while).
    void order(ParsedObject* object);
    /// Refreshes every declaration and starts the running shift again.
    void flush();
    /// Takes the waiting new declarations into the file order.
    void mergeLoose();
    void renumberFrom(std::size_t index);
    void collectDeclaredObjects();

    std::string mFileName;
    bool mLoaded = false;
    /// Whether the last byte of the file ended a line.
    bool mEndsWithLineBreak = true;
    DeclarationLines mLines;
    std::vector<ParsedObject*> mObjects;
    /// The declarations by their start (line, column): nested ones follow
    /// their container, so the declarations holding a line are the one that
    /// starts last before it and its containers.
    std::vector<ParsedObject*> mOrder;
    /// Line shifts by place in mOrder: a shift of every declaration from
    /// slot k on is one addition at k.
    PrefixSums mShift;
    /// Declarations outside mOrder, which every edit maps at once: those
    /// without a start line, and new ones inside the file waiting to join.
    std::vector<ParsedObject*> mLoose;
    /// How many of mLoose wait to join mOrder.
    std::size_t mLooseOrdered = 0;
    /// Named declarations by their name in lower case, in the model's order;
    /// made on first use, dropped when a declaration goes or is renamed.
    std::unordered_map<std::string, std::vector<ParsedObject*>> mByName;
    bool mByNameValid = false;
    /// Declarations by the live object bound to them; a key may outlive its
    /// object, so every use checks the declaration's own weak link.
    std::unordered_map<const SimObject*, std::vector<ParsedObject*>> mByLiveObject;
    /// Live objects declared in this file, by their 1-based declaration line.
    std::vector<std::pair<std::int32_t, SimObject*>> mDeclared;
};
