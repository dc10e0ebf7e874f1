// Scanning, parsing and editing the declarations of one script file.
#include "console/sim/declarationModel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"

// One unit of the script text. Lines and columns count from 0 and refer to the raw line, so edits
// can use them directly, while text holds the value with quotes stripped and escapes collapsed.
struct DeclarationModel::Token
{
    std::string text;
    std::int32_t line = 0;
    /// First column of the token, its opening quote included.
    std::int32_t column = 0;
    /// One past its last column, its closing quote included.
    std::int32_t endColumn = 0;
    // The quote character that enclosed the token, or 0 for a bare word or a single.
    char quote = 0;

    // A quoted token never matches: the string ";" inside a value must not end the assignment.
    bool is(const char* single) const { return quote == 0 && text == single; }
};

namespace
{
constexpr const char* kDeclarationSingles = "(){};=:";
/// New declarations inside the file that may wait outside the file order;
/// more may wait, up to the square root of the declarations in it.
constexpr std::size_t kLooseBatch = 64;

bool isDeclarationKeyword(const std::string& text)
{
    return strcasecmp(text.c_str(), "new") == 0 || strcasecmp(text.c_str(), "singleton") == 0 ||
           strcasecmp(text.c_str(), "datablock") == 0;
}

/// Whether the token at index opens a declaration: a keyword not assigned
/// to (the field "dataBlock" every shape of a datablock declares is one).
template <typename Tokens>
bool opensDeclaration(const Tokens& tokens, std::size_t index)
{
    return tokens[index].quote == 0 && isDeclarationKeyword(tokens[index].text) &&
           !(index + 1 < tokens.size() && tokens[index + 1].is("="));
}

bool isDeclarationSingle(char c)
{
    // strchr also finds the terminating NUL of the list, so a NUL character has to be ruled out
    // first.
    return c != '\0' && std::strchr(kDeclarationSingles, c) != nullptr;
}

/// (line, column) pairs in text order.
bool positionBefore(std::int32_t lineA, std::int32_t a, std::int32_t lineB, std::int32_t b)
{
    // Strict: equal places are not before each other, which the sorts, the merge and the binary
    // searches built on this need.
    return lineA < lineB || (lineA == lineB && a < b);
}

/// Names compare without case, as strcasecmp does.
std::string lowerCase(const char* text)
{
    std::string lower(text);
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}
} // namespace

// ---------------------------------------------------------------------------
// Loading

void DeclarationModel::clear()
{
    // The live objects' declaration lines take in the edits still pending.
    flush();
    // mObjects owns the declarations. The other lists and indexes only point at them, so each is
    // emptied too before anything can look one up.
    for (ParsedObject* object : mObjects)
        delete object;
    mObjects.clear();
    mOrder.clear();
    mShift.reset(0);
    mLoose.clear();
    mLooseOrdered = 0;
    mByName.clear();
    mByNameValid = false;
    mByLiveObject.clear();
    mLines.clear();
    mDeclared.clear();
    mFileName.clear();
    mLoaded = false;
    mEndsWithLineBreak = true;
}

void DeclarationModel::loadEmpty(const char* fileName)
{
    clear();
    mFileName = fileName ? fileName : "";
    mLoaded = true;
}

// Splits the bytes into lines, then scans, links to live objects and parses, in that order.
// Carriage returns are dropped wherever they stand, so "a\r\nb" gives the lines "a" and "b". On a
// failed scan the model is left cleared and not loaded.
bool DeclarationModel::load(const char* fileName, const char* bytes, std::size_t size)
{
    loadEmpty(fileName);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = bytes[i];
        if (c == '\n')
        {
            lines.push_back(std::move(line));
            line.clear();
        }
        else if (c != '\r')
            line.push_back(c);
    }
    // The text after the last line break is a line only when it holds something.
    if (!line.empty())
        lines.push_back(std::move(line));
    mLines.assign(std::move(lines));
    // Kept because the parse treats a ";" that is the very last character of a file differently
    // when no line break follows it. An empty file counts as ended.
    mEndsWithLineBreak = size == 0 || bytes[size - 1] == '\n' || bytes[size - 1] == '\r';

    std::vector<Token> tokens;
    if (!scan(tokens))
    {
        clear();
        return false;
    }
    // Has to come before the parse: finish() looks up each declaration's live object in the list
    // this builds.
    collectDeclaredObjects();
    parse(tokens);
    // File order; a container starts before what it holds.
    mOrder = mObjects;
    std::stable_sort(
        mOrder.begin(), mOrder.end(),
        [](const ParsedObject* a, const ParsedObject* b)
        { return positionBefore(a->startLine, a->startPosition, b->startLine, b->startPosition); });
    // The predicate also does the moving: a declaration with no start line has no place in file
    // order and goes to mLoose instead.
    std::erase_if(mOrder,
                  [this](ParsedObject* object)
                  {
                      if (object->startLine >= 0)
                          return false;
                      mLoose.push_back(object);
                      return true;
                  });
    // From here on slot i of mShift belongs to mOrder[i]. Each change to mOrder has to keep the
    // indexes and the slots in step with it.
    renumberFrom(0);
    mShift.reset(mOrder.size());
    return true;
}

// Every live object of this file by its declaration line, first in the
// depth-first order of the root group (one walk instead of one per declaration).
void DeclarationModel::collectDeclaredObjects()
{
    mDeclared.clear();
    SimGroup* root = Sim::getRootGroup();
    if (!root || mFileName.empty())
        return;
    // Objects name their file as it was given to them; compare the expanded forms.
    std::unordered_map<const char*, bool> sameFile;
    // Expanding a path is done once per distinct name; the answer is kept under the interned
    // string's pointer, so the many objects of one file cost a lookup each.
    auto declaredHere = [&](InternedString name)
    {
        if (name.isNull() || !*name.c_str())
            return false;
        const auto [entry, added] = sameFile.emplace(name.c_str(), false);
        if (added)
        {
            char expanded[4096] = {};
            entry->second = strcasecmp(name.c_str(), mFileName.c_str()) == 0 ||
                            (Con::expandOldStyleScriptFilename(expanded, sizeof(expanded), name.c_str()) &&
                             strcasecmp(expanded, mFileName.c_str()) == 0);
        }
        return entry->second;
    };
    // An explicit stack in place of recursion: each entry is a set and the index of the next
    // member to visit.
    std::vector<std::pair<SimSet*, std::uint32_t>> stack;
    stack.emplace_back(root, 0u);
    while (!stack.empty())
    {
        auto& [set, index] = stack.back();
        if (index >= set->size())
        {
            stack.pop_back();
            continue;
        }
        // The index moves on before anything is pushed, since growing the stack may relocate the
        // entry that set and index refer to.
        SimObject* member = set->at(index++);
        if (member->getDeclarationLine() >= 0 && declaredHere(member->getFilename()))
            mDeclared.emplace_back(member->getDeclarationLine(), member);
        // Sets can hold each other; the depth bound keeps a cycle finite.
        if (auto* inner = dynamic_cast<SimSet*>(member); inner && stack.size() < 4096)
            stack.emplace_back(inner, 0);
    }
    // Sorted for the binary search in finish(). Stable, so that among objects with the same line
    // the one met first in the walk stays first and is the one found.
    std::stable_sort(mDeclared.begin(), mDeclared.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// token -> single | quoted | word ; blanks and comments between. Tokens never
// span lines; block comments may.
bool DeclarationModel::scan(std::vector<Token>& tokens) const
{
    // Lives outside the line loop because a block comment may run over several lines.
    bool inBlockComment = false;
    for (std::size_t lineIndex = 0; lineIndex < mLines.size(); ++lineIndex)
    {
        const std::string& text = mLines[lineIndex];
        const std::int32_t line = static_cast<std::int32_t>(lineIndex);
        std::size_t i = 0;
        while (i < text.size())
        {
            if (inBlockComment)
            {
                const std::size_t close = text.find("*/", i);
                if (close == std::string::npos)
                {
                    i = text.size();
                    break;
                }
                inBlockComment = false;
                i = close + 2;
                continue;
            }
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\0')
            {
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
                break;
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
            {
                inBlockComment = true;
                i += 2;
                continue;
            }
            Token token;
            token.line = line;
            token.column = static_cast<std::int32_t>(i);
            if (isDeclarationSingle(c))
            {
                token.text.assign(1, c);
                ++i;
            }
            else if (c == '"' || c == '\'')
            {
                // An escaped quote does not close the value.
                std::size_t j = i + 1;
                // A backslash takes the next character along with it, so "a\"b" is one value. A
                // backslash at the very end of the line steps by one and leads to the error below.
                while (j < text.size() && text[j] != c)
                    j += text[j] == '\\' && j + 1 < text.size() ? 2 : 1;
                if (j >= text.size())
                {
                    Con::errorLine("PersistenceManager::readFile() - End of line reached before end of quote "
                                   "in %s on line %d",
                                   mFileName.c_str(), line + 1);
                    return false;
                }
                std::string value = text.substr(i + 1, j - i - 1);
                // The escapes are collapsed in the buffer itself. Either failure here rejects the
                // whole file, as load() then clears the model.
                if (!value.empty() && !collapseEscapes(value.data()))
                {
                    Con::errorLine("PersistenceManager::readFile() - Malformed escape in %s on line %d",
                                   mFileName.c_str(), line + 1);
                    return false;
                }
                // Assigning from c_str() stops at the first NUL, so nothing behind it in the
                // buffer becomes part of the text.
                token.text = value.c_str();
                token.quote = c;
                i = j + 1;
            }
            else
            {
                // A word runs up to a blank, a quote, a single or the start of a comment. Brackets
                // do not end it, so "skin[2]=5;" gives the tokens "skin[2]", "=", "5" and ";". A
                // lone slash stays inside the word. At least one character is taken, so the scan
                // advances.
                std::size_t j = i;
                while (j < text.size())
                {
                    const char w = text[j];
                    if (w == ' ' || w == '\t' || w == '\0' || w == '"' || w == '\'' || isDeclarationSingle(w))
                        break;
                    if (w == '/' && j + 1 < text.size() && (text[j + 1] == '/' || text[j + 1] == '*'))
                        break;
                    ++j;
                }
                token.text = text.substr(i, j - i);
                i = j;
            }
            token.endColumn = static_cast<std::int32_t>(i);
            tokens.push_back(std::move(token));
        }
    }
    return true;
}

// Outside declarations the tokens are stepped over one at a time, so functions and statements
// around them are ignored. The open list holds the declarations whose bodies are not closed yet,
// the innermost last.
void DeclarationModel::parse(const std::vector<Token>& tokens)
{
    std::vector<ParsedObject*> open;
    std::size_t index = 0;
    while (index < tokens.size())
    {
        if (opensDeclaration(tokens, index))
            index = parseDeclaration(tokens, index, open);
        else
            ++index;
    }
    // Declarations the file leaves open keep no end: they are never edited.
    while (!open.empty())
        finish(nullptr, open);
}

// Completes a declaration: links its live object and puts it in mObjects. Null means the innermost
// open one, which is taken off the list; a declaration without a body was never on that list and
// is passed directly. Inner declarations thus reach mObjects before the one that holds them.
void DeclarationModel::finish(ParsedObject* object, std::vector<ParsedObject*>& open)
{
    if (!object)
    {
        object = open.back();
        open.pop_back();
    }
    // The compiler records either the line that ends a declaration or the
    // line of its header; both name this declaration.
    auto declaredAt = [this](std::int32_t line) -> SimObject*
    {
        const auto found = std::lower_bound(mDeclared.begin(), mDeclared.end(), line,
                                            [](const std::pair<std::int32_t, SimObject*>& entry,
                                               std::int32_t value) { return entry.first < value; });
        return found != mDeclared.end() && found->first == line ? found->second : nullptr;
    };
    if (object->endLine >= 0)
    {
        SimObject* live = declaredAt(object->endLine + 1);
        if (!live && object->startLine != object->endLine)
            live = declaredAt(object->startLine + 1);
        setLiveObject(object, live);
    }
    mObjects.push_back(object);
}

// Takes ownership: clear() and removeObject() delete what mObjects holds. The object's lines must
// be current ones, as order() compares them with the shifted lines of the others.
void DeclarationModel::addObject(ParsedObject* object)
{
    mObjects.push_back(object);
    // A name index that is not valid is left alone, since the next findByName() rebuilds it from
    // mObjects, this object included.
    if (mByNameValid && !object->name.isNull() && *object->name.c_str())
        mByName[lowerCase(object->name.c_str())].push_back(object);
    order(object);
    if (SimObject* live = object->object.getPointer())
        mByLiveObject[live].push_back(object);
}

ParsedObject* DeclarationModel::findByName(const ParsedObject* parent, const char* name)
{
    if (!name || !*name)
        return nullptr;
    // Built on first use and again after a rename or removal has dropped it, so a run of edits
    // without lookups pays nothing for it.
    if (!mByNameValid)
    {
        mByName.clear();
        for (ParsedObject* object : mObjects)
            if (!object->name.isNull() && *object->name.c_str())
                mByName[lowerCase(object->name.c_str())].push_back(object);
        mByNameValid = true;
    }
    const auto found = mByName.find(lowerCase(name));
    if (found == mByName.end())
        return nullptr;
    // Several declarations may share a name, so the parent decides; a null parent finds those at
    // the top level. The match is refreshed before it is handed out, because its stored lines may
    // lag behind earlier edits.
    for (ParsedObject* declaration : found->second)
        if (declaration->parent == parent)
        {
            refresh(declaration);
            return declaration;
        }
    return nullptr;
}

void DeclarationModel::setName(ParsedObject* declaration, InternedString name)
{
    declaration->name = name;
    // The whole index is dropped, as the declaration is still listed there under its former name.
    mByNameValid = false;
}

// A null parent asks for the top-level declarations. The children come back without a refresh, so
// their stored lines may still have a shift pending.
std::vector<ParsedObject*> DeclarationModel::getChildren(ParsedObject* parent)
{
    std::vector<ParsedObject*> children;
    if (parent && parent->orderIndex < mOrder.size() && mOrder[parent->orderIndex] == parent &&
        mLoose.empty())
    {
        // In file order what a declaration holds follows it, and the direct
        // children close in the order they start.
        auto holds = [parent](const ParsedObject* candidate)
        {
            for (const ParsedObject* outer = candidate->parent; outer; outer = outer->parent)
                if (outer == parent)
                    return true;
            return false;
        };
        // What a declaration holds forms one unbroken run behind it, so the first one not held
        // ends the search. With loose declarations waiting the run could be incomplete, and the
        // scan over mObjects below is used instead.
        for (std::size_t i = parent->orderIndex + 1; i < mOrder.size() && holds(mOrder[i]); ++i)
            if (mOrder[i]->parent == parent)
                children.push_back(mOrder[i]);
        return children;
    }
    for (ParsedObject* candidate : mObjects)
        if (candidate->parent == parent)
            children.push_back(candidate);
    return children;
}

void DeclarationModel::order(ParsedObject* object)
{
    if (object->startLine < 0)
    {
        mLoose.push_back(object);
        return;
    }
    // After every declaration that starts before it.
    std::size_t low = 0, high = mOrder.size();
    // Compares against current start lines, as those stored in mOrder may have shifts pending. A
    // declaration at an equal place goes behind the one already there.
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        if (positionBefore(object->startLine, object->startPosition, currentStartLine(middle),
                           mOrder[middle]->startPosition))
            high = middle;
        else
            low = middle + 1;
    }
    if (low == mOrder.size())
    {
        // At the end, as a new declaration at the end of the file is: the
        // running shift takes a slot of its own.
        object->orderIndex = mOrder.size();
        // The new object's lines are already current, so the shift summed so far counts as
        // applied. If the sum is 12, its first refresh works out 12 - 12 and moves nothing.
        object->appliedShift = mShift.prefix(mOrder.size());
        mOrder.push_back(object);
        mShift.push_back(0);
        return;
    }
    // Inside the file: mapped by every edit until enough of them are
    // waiting that one pass over the file order takes them all in.
    mLoose.push_back(object);
    ++mLooseOrdered;
    // Both limits must be passed. With 400 declarations in order the 65th loose one triggers the
    // merge; with 10,000 it takes the 101st, as 100 * 100 does not exceed 10,000.
    if (mLooseOrdered > kLooseBatch && mLooseOrdered * mLooseOrdered > mOrder.size())
        mergeLoose();
}

void DeclarationModel::mergeLoose()
{
    // Comes first, so that the stored start lines are the true ones and can be compared directly
    // in the sort and the merge.
    flush();
    std::vector<ParsedObject*> placed;
    // Declarations without a start line stay loose; the others move out to be placed.
    std::erase_if(mLoose,
                  [&placed](ParsedObject* object)
                  {
                      if (object->startLine < 0)
                          return false;
                      placed.push_back(object);
                      return true;
                  });
    auto before = [](const ParsedObject* a, const ParsedObject* b)
    { return positionBefore(a->startLine, a->startPosition, b->startLine, b->startPosition); };
    std::stable_sort(placed.begin(), placed.end(), before);
    std::vector<ParsedObject*> merged;
    merged.reserve(mOrder.size() + placed.size());
    std::merge(mOrder.begin(), mOrder.end(), placed.begin(), placed.end(), std::back_inserter(merged),
               before);
    mOrder = std::move(merged);
    // Goes together with the reset of mShift below: a leftover applied shift against an empty tree
    // would move the declaration back at its next refresh.
    for (ParsedObject* object : mOrder)
        object->appliedShift = 0;
    mShift.reset(mOrder.size());
    renumberFrom(0);
    mLooseOrdered = 0;
}

void DeclarationModel::renumberFrom(std::size_t index)
{
    for (std::size_t i = index; i < mOrder.size(); ++i)
        mOrder[i]->orderIndex = i;
}

// Works out the start line without changing the declaration. A stored line of 40 with a summed
// shift of 7, of which 5 is applied, gives 42.
std::int32_t DeclarationModel::currentStartLine(std::size_t index) const
{
    const ParsedObject* object = mOrder[index];
    return object->startLine + static_cast<std::int32_t>(mShift.prefix(index + 1) - object->appliedShift);
}

// Binary search for the first declaration that starts on or after line; mOrder.size() when there
// is none. It holds because pending shifts never change the file order.
std::size_t DeclarationModel::firstStartingAt(std::int32_t line) const
{
    std::size_t low = 0, high = mOrder.size();
    while (low < high)
    {
        const std::size_t middle = low + (high - low) / 2;
        if (currentStartLine(middle) < line)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void DeclarationModel::refresh(ParsedObject* declaration)
{
    // Only declarations in mOrder have a shift slot. A loose one may carry an index that belongs
    // to another, so the slot is checked to hold this very object. Loose ones need no refresh, as
    // edit() maps them each time.
    if (!declaration || declaration->orderIndex >= mOrder.size() ||
        mOrder[declaration->orderIndex] != declaration)
        return;
    const std::int64_t shift = mShift.prefix(declaration->orderIndex + 1);
    const auto delta = static_cast<std::int32_t>(shift - declaration->appliedShift);
    declaration->appliedShift = shift;
    if (delta == 0)
        return;
    // Pending shifts come from edits that ended on an earlier line, so only line numbers change
    // and columns stay. A negative line marks a place that is not set and is left so.
    auto move = [delta](std::int32_t& line, std::int32_t&)
    {
        if (line >= 0)
            line += delta;
    };
    applyMap(declaration, move);
}

// Writes all pending shifts into the declarations and starts again from zero. Needed before mOrder
// is rebuilt or thinned out, because the slots of mShift are tied to positions in it.
void DeclarationModel::flush()
{
    for (ParsedObject* object : mOrder)
        refresh(object);
    for (ParsedObject* object : mOrder)
        object->appliedShift = 0;
    mShift.reset(mOrder.size());
}

void DeclarationModel::setLiveObject(ParsedObject* declaration, SimObject* object)
{
    // One live object may be listed with several declarations. A null object only clears the link
    // and adds nothing to the index.
    declaration->object = object;
    if (object)
        mByLiveObject[object].push_back(declaration);
}

const std::vector<ParsedObject*>* DeclarationModel::findByLiveObject(const SimObject* object)
{
    // Null when the object was never linked. The list can also be empty, because removeObject()
    // takes declarations out but leaves the entry.
    const auto found = mByLiveObject.find(object);
    if (found == mByLiveObject.end())
        return nullptr;
    for (ParsedObject* declaration : found->second)
        refresh(declaration);
    return &found->second;
}

// The parse of one declaration and, through the open list, of the bodies
// around it. Returns the index at which the caller goes on.
std::size_t DeclarationModel::parseDeclaration(const std::vector<Token>& tokens, std::size_t index,
                                               std::vector<ParsedObject*>& open)
{
    const std::size_t count = tokens.size();
    const std::size_t openAtEntry = open.size();
    // Null past the last token, so the header can look ahead in a file that breaks off; lineOf()
    // then reports the last token's line, counted from 1.
    auto at = [&](std::size_t i) -> const Token* { return i < count ? &tokens[i] : nullptr; };
    auto lineOf = [&](std::size_t i)
    { return i < count ? tokens[i].line + 1 : (count ? tokens[count - 1].line + 1 : 0); };

    // The body loop below comes back here for every nested keyword.
    auto header = [&](std::size_t i) -> std::size_t
    {
        auto* object = new ParsedObject;
        object->parent = open.empty() ? nullptr : open.back();
        const Token& keyword = tokens[i];
        // For an assigned declaration such as "%a = new SimSet();" the start is the "%a" and not
        // the keyword, so removing the declaration takes the assignment with it.
        if (i >= 2 && tokens[i - 1].is("="))
        {
            object->startLine = tokens[i - 2].line;
            object->startPosition = tokens[i - 2].column;
        }
        else
        {
            object->startLine = keyword.line;
            object->startPosition = keyword.column;
        }
        // The three texts differ in their spacing as well as in the character.
        auto fail = [&](char expected, std::size_t where)
        {
            if (expected == '(')
                Con::errorLine(
                    "PersistenceManager::parseObject() - badly formed object          declaration on "
                    "line %d - was expecting a '(' character",
                    lineOf(where));
            else if (expected == ')')
                Con::errorLine(
                    "PersistenceManager::parseObject() - badly formed object             declaration "
                    "on line %d - was expecting a ')' character",
                    lineOf(where));
            else
                Con::errorLine(
                    "PersistenceManager::parseObject() - badly formed object          declaration on "
                    "line %d - was expecting a '{' character",
                    lineOf(where));
            // Not in any list yet, so it is deleted here. The index returned is the token that did
            // not fit, and the caller goes on from there.
            delete object;
            return where;
        };
        ++i;
        object->className = StringTable::get().insert(at(i) ? at(i)->text.c_str() : "");
        ++i;
        if (!at(i) || !at(i)->is("("))
            return fail('(', i);
        ++i;
        if (at(i) && at(i)->is(")"))
        {
            // With "()" the name is an empty range at the closing bracket, which is where a name
            // would have to be inserted.
            object->name = StringTable::get().getEmptyName();
            object->nameLine = object->nameEndLine = at(i)->line;
            object->namePosition = object->nameEndPosition = at(i)->column;
        }
        else if (at(i))
        {
            object->name = StringTable::get().insert(at(i)->text.c_str(), true);
            object->nameLine = object->nameEndLine = at(i)->line;
            object->namePosition = at(i)->column;
            object->nameEndPosition = at(i)->endColumn;
            ++i;
            // For "(A : B)" the colon and the B are stepped over and not recorded. A name is one
            // token; anything else before the ")" makes the header fail.
            if (at(i) && at(i)->is(":"))
                i += 2;
            if (!at(i) || !at(i)->is(")"))
                return fail(')', i);
        }
        else
            return fail(')', i);
        ++i;
        if (at(i) && at(i)->is(";"))
        {
            object->hasBraces = false;
            // A ";" that ends a file without a final line break leaves the end unset.
            const bool lastInFile = i + 1 == count && !mEndsWithLineBreak &&
                                    at(i)->line + 1 == static_cast<std::int32_t>(mLines.size()) &&
                                    at(i)->endColumn == static_cast<std::int32_t>(mLines.back().size());
            if (!lastInFile)
            {
                object->endLine = at(i)->line;
                object->endPosition = at(i)->column;
            }
            finish(object, open);
            return i + 1;
        }
        if (!at(i) || !at(i)->is("{"))
            return fail('{', i);
        // The body is not read here. The loop below adds fields to the last entry of open until
        // the closing brace takes it off.
        open.push_back(object);
        return i + 1;
    };

    index = header(index);
    // Runs until the list is back to its length at entry, which is when the declaration opened
    // above has closed. If its header failed or it had no body, the loop does not run. Nested
    // declarations only lengthen the list, so there is no recursion.
    while (open.size() > openAtEntry && index < count)
    {
        const Token& token = tokens[index];
        if (opensDeclaration(tokens, index))
        {
            index = header(index);
            continue;
        }
        if (token.is("="))
        {
            const Token& name = tokens[index - 1];
            // Assignments to "$x", "%x" or "a.b" are statements and not fields. Only the "=" is
            // skipped, so a declaration to the right of it is still seen by the next turn.
            const bool variable = name.text.empty() || name.text[0] == '$' || name.text[0] == '%' ||
                                  name.text.find('.') != std::string::npos;
            if (variable || name.quote != 0 || (name.text.size() == 1 && isDeclarationSingle(name.text[0])))
            {
                ++index;
                continue;
            }
            ParsedProperty property;
            std::string fieldName = name.text;
            // Four characters is the shortest indexed field, as in "a[0]". "skin[2]" becomes the
            // name "skin" with position 2; when no number can be read the position keeps its
            // default, but the name is still cut at the bracket.
            if (fieldName.size() > 3 && fieldName.back() == ']')
            {
                const std::size_t bracket = fieldName.rfind('[');
                if (bracket == std::string::npos)
                    Con::errorLine("PersistenceManager::parseObject() - error parsing array position -       "
                                   "             "
                                   "     was expecting a '[' character");
                else
                {
                    int position = 0;
                    if (std::sscanf(fieldName.c_str() + bracket, "[%d]", &position) == 1 && position >= 0)
                        property.arrayPos = static_cast<std::uint32_t>(position);
                    fieldName.resize(bracket);
                }
            }
            property.name = StringTable::get().insert(fieldName.c_str(), true);
            property.startLine = name.line;
            property.startPosition = name.column;
            ++index;
            const std::size_t first = index;
            // The value is everything up to the next unquoted ";", over as many tokens and lines
            // as it takes.
            while (index < count && !tokens[index].is(";"))
                ++index;
            const Token* firstToken = at(first);
            property.valueLine = firstToken ? firstToken->line : name.line;
            // With no token left after the "=", the value's place is the end of the "=" itself.
            property.valuePosition = firstToken ? firstToken->column : tokens[first - 1].endColumn;
            if (index > first)
            {
                property.valueEndLine = tokens[index - 1].line;
                property.valueEndPosition = tokens[index - 1].endColumn;
            }
            else
            {
                // An empty value, as in "a = ;", gets a range of no width at the place found
                // above.
                property.valueEndLine = property.valueLine;
                property.valueEndPosition = property.valuePosition;
            }
            // Rejoins the tokens with single blanks and puts back the inner quotes, but not the
            // first token's opening quote or the last one's closing quote: "a" @ "b" in the file
            // becomes a" @ "b here.
            for (std::size_t v = first; v < index; ++v)
            {
                if (v > first)
                {
                    property.value += tokens[v - 1].quote ? "\" " : " ";
                    if (tokens[v].quote)
                        property.value += '"';
                }
                property.value += tokens[v].text;
            }
            // The quote style is recorded only for a value of one token. A longer expression has
            // no single style, so neither quote nor bare is set for it.
            if (index == first + 1)
            {
                property.quote = tokens[first].quote;
                property.bare = tokens[first].quote == 0;
            }
            if (index < count)
            {
                property.endLine = tokens[index].line;
                property.endPosition = tokens[index].column;
                ++index;
            }
            else
                Con::errorLine(
                    "PersistenceManager::parseObject() - badly formed variable assignment on line %d - "
                    "was expecting a ';' character",
                    name.line + 1);
            // Added even when the ";" was missing; such a field has no end place recorded.
            open.back()->properties.push_back(std::move(property));
            continue;
        }
        if (token.is("}"))
        {
            ParsedObject* object = open.back();
            object->closeBraceLine = token.line;
            object->closeBracePosition = token.column;
            ++index;
            // Only a "}" followed by ";" closes the declaration. After a "}" alone its place is
            // kept but the declaration stays open, and the next "}" overwrites that place.
            if (index < count && tokens[index].is(";"))
            {
                const Token& end = tokens[index];
                // The same rule as for a declaration without a body: the final ";" of a file with
                // no line break behind it records no end, so finish() links no live object.
                const bool lastInFile = index + 1 == count && !mEndsWithLineBreak &&
                                        end.line + 1 == static_cast<std::int32_t>(mLines.size()) &&
                                        end.endColumn == static_cast<std::int32_t>(mLines.back().size());
                if (!lastInFile)
                {
                    object->endLine = end.line;
                    object->endPosition = end.column;
                }
                finish(nullptr, open);
                ++index;
            }
            continue;
        }
        ++index;
    }
    return index;
}

// ---------------------------------------------------------------------------
// Text edits

std::string DeclarationModel::serialize() const
{
    // Measured first so that the text is allocated once; the 2 is for the line break. Each line is
    // written with "\r\n", the last one included, whatever the file had when it was read.
    std::size_t size = 0;
    mLines.forEach([&size](const std::string& line) { size += line.size() + 2; });
    std::string text;
    text.reserve(size);
    mLines.forEach(
        [&text](const std::string& line)
        {
            text += line;
            text += "\r\n";
        });
    return text;
}

// A line with nothing but a "//" comment counts as blank too, which decides what removeText()
// drops. A block comment does not.
bool DeclarationModel::isBlankLine(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '/' && i + 1 < line.size() && line[i + 1] == '/';
    }
    return true;
}

std::string DeclarationModel::getIndentation(ParsedObject* object)
{
    refresh(object);
    if (!object || object->startLine < 0 || object->startLine >= static_cast<std::int32_t>(mLines.size()))
        return std::string();
    // Only spaces count, so a tab ends the indentation. A line of nothing but spaces is returned
    // whole.
    const std::string& line = mLines[static_cast<std::size_t>(object->startLine)];
    return line.substr(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                           : line.find_first_not_of(' '));
}

// Runs every place of the declaration and its fields through map, which changes line and column by
// reference. The places must be current, so callers refresh the declaration first.
template <typename Map>
void DeclarationModel::applyMap(ParsedObject* object, Map& map)
{
    // Saved before the mapping, because the live object's line is recognised below by the old
    // numbers.
    const std::int32_t oldEnd = object->endLine;
    const std::int32_t oldStart = object->startLine;
    map(object->nameLine, object->namePosition);
    map(object->nameEndLine, object->nameEndPosition);
    map(object->startLine, object->startPosition);
    map(object->endLine, object->endPosition);
    map(object->closeBraceLine, object->closeBracePosition);
    for (ParsedProperty& property : object->properties)
    {
        map(property.startLine, property.startPosition);
        map(property.valueLine, property.valuePosition);
        map(property.valueEndLine, property.valueEndPosition);
        map(property.endLine, property.endPosition);
    }
    if (SimObject* live = object->object.getPointer())
    {
        // The live object follows whichever line it was recorded with, the end being tried first.
        // A line that matches neither is left alone.
        if (oldEnd >= 0 && live->getDeclarationLine() == oldEnd + 1)
            live->setDeclarationLine(object->endLine + 1);
        else if (oldStart >= 0 && live->getDeclarationLine() == oldStart + 1)
            live->setDeclarationLine(object->startLine + 1);
    }
}

template <typename Map>
void DeclarationModel::edit(std::int32_t first, std::int32_t last, std::int32_t delta, Map map)
{
    // Maps leave every place before the edit where it was, and move every
    // line after it by delta: file order stays as it was.
    const std::size_t from = firstStartingAt(first);
    // Both bounds are found before anything is mapped, while the start lines still hold the old
    // numbers that first and last refer to.
    const std::size_t to = firstStartingAt(last + 1);
    for (std::size_t i = from; i < to; ++i)
    {
        refresh(mOrder[i]);
        applyMap(mOrder[i], map);
    }
    // A declaration that starts before the edit and holds its first line
    // holds the last one that starts before it.
    if (from > 0)
        for (ParsedObject* outer = mOrder[from - 1]; outer; outer = outer->parent)
            if (outer->orderIndex < from && mOrder[outer->orderIndex] == outer)
            {
                refresh(outer);
                applyMap(outer, map);
            }
    // Loose declarations have no slot in mShift, so each edit has to map all of them, wherever
    // they stand.
    for (ParsedObject* object : mLoose)
        applyMap(object, map);
    // Adding to one slot moves every declaration from there on, since each one's shift is the sum
    // of the slots up to its own.
    if (delta != 0 && to < mOrder.size())
        mShift.add(to, delta);
}

// Replaces the text from (lineA, a) up to but not including (lineB, b) and joins what is left into
// one line. The new text must not hold a line break, as the columns are worked out for a single
// line. A range outside the file returns false with nothing changed.
bool DeclarationModel::replaceText(std::int32_t lineA, std::int32_t a, std::int32_t lineB, std::int32_t b,
                                   const std::string& text)
{
    const auto lines = static_cast<std::int32_t>(mLines.size());
    if (lineA < 0 || lineB < lineA || lineB >= lines || a < 0 || b < 0 ||
        a > static_cast<std::int32_t>(mLines[std::size_t(lineA)].size()) ||
        b > static_cast<std::int32_t>(mLines[std::size_t(lineB)].size()) || (lineA == lineB && b < a))
        return false;
    // Built in full before the assignment, since lineA and lineB may be the same line.
    const std::string joined = mLines[std::size_t(lineA)].substr(0, std::size_t(a)) + text +
                               mLines[std::size_t(lineB)].substr(std::size_t(b));
    mLines[std::size_t(lineA)] = joined;
    if (lineB > lineA)
        mLines.erase(std::size_t(lineA) + 1, std::size_t(lineB) + 1);
    const auto size = static_cast<std::int32_t>(text.size());
    auto map = [&](std::int32_t& line, std::int32_t& column)
    {
        // Places before the range stay, places inside it fall back to its start, and places behind
        // it on the last line move with their text. Replacing columns 4 to 7 with 5 characters
        // moves column 9 to 4 + 5 + (9 - 7) = 11.
        if (line < 0 || positionBefore(line, column, lineA, a))
            return;
        if (positionBefore(line, column, lineB, b))
        {
            line = lineA;
            column = a;
        }
        else if (line == lineB)
        {
            line = lineA;
            column = a + size + (column - b);
        }
        else
            line -= lineB - lineA;
    };
    edit(lineA, lineB, lineA - lineB, map);
    return true;
}

void DeclarationModel::removeLine(std::int32_t line)
{
    mLines.erase(std::size_t(line), std::size_t(line) + 1);
    // Places on the removed line go to column 0 of the line that takes over its number.
    edit(line, line, -1,
         [line](std::int32_t& l, std::int32_t& column)
         {
             if (l > line)
                 --l;
             else if (l == line)
                 column = 0;
         });
}

bool DeclarationModel::removeText(std::int32_t lineA, std::int32_t a, std::int32_t lineB, std::int32_t b)
{
    if (!replaceText(lineA, a, lineB, b, std::string()))
        return false;
    // The range has shrunk to a point on lineA, so this one line is the only one to test. A
    // trailing "//" comment left alone on it goes as well.
    if (isBlankLine(mLines[std::size_t(lineA)]))
        removeLine(lineA);
    return true;
}

void DeclarationModel::removeProperty(ParsedProperty& property)
{
    if (!property.isEditable())
        return;
    // The entry stays in its declaration's list and is only marked. Its places are used as they
    // are stored, so the declaration must be refreshed before this is called.
    property.removed = true;
    // The end place is the ";" itself and the range excludes its end, hence the 1: for "a = 1;" at
    // column 0 the ";" is at 5 and columns 0 to 6 are cut.
    removeText(property.startLine, property.startPosition, property.endLine, property.endPosition + 1);
}

void DeclarationModel::removeObject(ParsedObject* object)
{
    refresh(object);
    // When the declaration is not editable the text stays and only the records are removed.
    if (object->isEditable())
        removeText(object->startLine, object->startPosition, object->endLine, object->endPosition + 1);
    // The text of the nested declarations went with it; in file order they
    // follow the declaration that holds them.
    auto holds = [object](const ParsedObject* candidate)
    {
        for (const ParsedObject* outer = candidate->parent; outer; outer = outer->parent)
            if (outer == object)
                return true;
        return false;
    };
    // Collected before anything is deleted, as holds() follows the parent pointers of the
    // declarations.
    std::unordered_set<ParsedObject*> doomed{object};
    if (object->orderIndex < mOrder.size() && mOrder[object->orderIndex] == object)
        for (std::size_t i = object->orderIndex + 1; i < mOrder.size() && holds(mOrder[i]); ++i)
            doomed.insert(mOrder[i]);
    else
        for (ParsedObject* candidate : mObjects)
            if (holds(candidate))
                doomed.insert(candidate);
    // The run in mOrder leaves out the nested declarations still waiting in mLoose, so they are
    // looked up separately.
    for (ParsedObject* candidate : mLoose)
        if (holds(candidate))
            doomed.insert(candidate);

    auto gone = [&doomed](ParsedObject* candidate) { return doomed.count(candidate) != 0; };
    // Has to happen before mOrder loses entries: the pending shifts are summed by position and
    // would fall on the wrong declarations afterwards.
    flush();
    std::erase_if(mObjects, gone);
    mByNameValid = false;
    std::erase_if(mOrder, gone);
    std::erase_if(mLoose, gone);
    // Counted anew, since mLoose also holds declarations without a start line, which do not count
    // towards a merge.
    mLooseOrdered = static_cast<std::size_t>(
        std::count_if(mLoose.begin(), mLoose.end(), [](const ParsedObject* o) { return o->startLine >= 0; }));
    renumberFrom(0);
    mShift.reset(mOrder.size());
    for (auto& [live, list] : mByLiveObject)
        std::erase_if(list, gone);
    // Deleted last, when no list or index refers to them any more. Pointers a caller still holds
    // to the declaration or to those nested in it are dangling from here on. The live objects are
    // not touched.
    for (ParsedObject* declaration : doomed)
        delete declaration;
}

std::int32_t DeclarationModel::insertLines(std::int32_t at, const std::vector<std::string>& lines)
{
    at = std::clamp(at, 0, static_cast<std::int32_t>(mLines.size()));
    const auto added = static_cast<std::int32_t>(lines.size());
    if (added == 0)
        return 0;
    mLines.insert(std::size_t(at), lines);
    // A last line before the first makes the edited range empty: declarations starting at or after
    // the insertion move by the shift alone, and only those around it are mapped. With 3 lines
    // inserted at 10, a closing brace on 12 goes to 15.
    edit(at, at - 1, added,
         [at, added](std::int32_t& line, std::int32_t&)
         {
             if (line >= at)
                 line += added;
         });
    return added;
}

// Breaks a line in two at column and starts the second with prefix. A column outside the line is
// clamped to it; a line outside the file changes nothing.
void DeclarationModel::splitLine(std::int32_t line, std::int32_t column, const std::string& prefix)
{
    if (line < 0 || line >= static_cast<std::int32_t>(mLines.size()))
        return;
    std::string& text = mLines[std::size_t(line)];
    column = std::clamp(column, 0, static_cast<std::int32_t>(text.size()));
    std::string rest = prefix + text.substr(std::size_t(column));
    // The first half is finished before the insertion, which may move the lines in memory and
    // leave text dangling.
    text.resize(std::size_t(column));
    mLines.insert(std::size_t(line) + 1, std::move(rest));
    // What places behind the break move by: with a break at column 10 and a prefix of 4 the shift
    // is -6, so column 12 becomes column 6 of the next line.
    const auto shift = static_cast<std::int32_t>(prefix.size()) - column;
    edit(line, line, 1,
         [line, column, shift](std::int32_t& l, std::int32_t& c)
         {
             if (l > line)
                 ++l;
             else if (l == line && c >= column)
             {
                 ++l;
                 c += shift;
             }
         });
}
