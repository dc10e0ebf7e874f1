// Scanning, parsing and editing the declarations of one script file.
#include "console/sim/declarationModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/runtime/consolePaths.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simSet.h"

struct DeclarationModel::Token
{
    std::string text;
    std::int32_t line = 0;
    /// First column of the token, its opening quote included.
    std::int32_t column = 0;
    /// One past its last column, its closing quote included.
    std::int32_t endColumn = 0;
    char quote = 0;

    bool is(const char* single) const { return quote == 0 && text == single; }
};

namespace
{
constexpr const char* kDeclarationSingles = "(){};=:";

bool isDeclarationKeyword(const std::string& text)
{
    return strcasecmp(text.c_str(), "new") == 0 || strcasecmp(text.c_str(), "singleton") == 0 ||
           strcasecmp(text.c_str(), "datablock") == 0;
}

bool isDeclarationSingle(char c)
{
    return c != '\0' && std::strchr(kDeclarationSingles, c) != nullptr;
}

/// (line, column) pairs in text order.
bool positionBefore(std::int32_t lineA, std::int32_t a, std::int32_t lineB, std::int32_t b)
{
    return lineA < lineB || (lineA == lineB && a < b);
}
} // namespace

// ---------------------------------------------------------------------------
// Loading

void DeclarationModel::clear()
{
    for (ParsedObject* object : mObjects)
        delete object;
    mObjects.clear();
    mRangesValid = false;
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

bool DeclarationModel::load(const char* fileName, const char* bytes, std::size_t size)
{
    loadEmpty(fileName);
    std::string line;
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = bytes[i];
        if (c == '\n')
        {
            mLines.push_back(std::move(line));
            line.clear();
        }
        else if (c != '\r')
            line.push_back(c);
    }
    mLines.push_back(std::move(line));
    // The text after the last line break is a line only when it holds something.
    if (mLines.back().empty())
        mLines.pop_back();
    mEndsWithLineBreak = size == 0 || bytes[size - 1] == '\n' || bytes[size - 1] == '\r';

    std::vector<Token> tokens;
    if (!scan(tokens))
    {
        clear();
        return false;
    }
    collectDeclaredObjects();
    parse(tokens);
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
        SimObject* member = set->at(index++);
        if (member->getDeclarationLine() >= 0 && declaredHere(member->getFilename()))
            mDeclared.emplace_back(member->getDeclarationLine(), member);
        // Sets can hold each other; the depth bound keeps a cycle finite.
        if (auto* inner = dynamic_cast<SimSet*>(member); inner && stack.size() < 4096)
            stack.emplace_back(inner, 0);
    }
    std::stable_sort(mDeclared.begin(), mDeclared.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// token -> single | quoted | word ; blanks and comments between. Tokens never
// span lines; block comments may.
bool DeclarationModel::scan(std::vector<Token>& tokens) const
{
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
                if (!value.empty() && !collapseEscapes(value.data()))
                {
                    Con::errorLine("PersistenceManager::readFile() - Malformed escape in %s on line %d",
                                   mFileName.c_str(), line + 1);
                    return false;
                }
                token.text = value.c_str();
                token.quote = c;
                i = j + 1;
            }
            else
            {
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

void DeclarationModel::parse(const std::vector<Token>& tokens)
{
    std::vector<ParsedObject*> open;
    std::size_t index = 0;
    while (index < tokens.size())
    {
        if (tokens[index].quote == 0 && isDeclarationKeyword(tokens[index].text))
            index = parseDeclaration(tokens, index, open);
        else
            ++index;
    }
    // Declarations the file leaves open keep no end: they are never edited.
    while (!open.empty())
        finish(nullptr, open);
}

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
    mRangesValid = false;
}

void DeclarationModel::addObject(ParsedObject* object)
{
    mObjects.push_back(object);
    mRangesValid = false;
    if (SimObject* live = object->object.getPointer())
        mByLiveObject[live].push_back(object);
}

void DeclarationModel::setLiveObject(ParsedObject* declaration, SimObject* object)
{
    declaration->object = object;
    if (object)
        mByLiveObject[object].push_back(declaration);
}

const std::vector<ParsedObject*>* DeclarationModel::findByLiveObject(const SimObject* object) const
{
    const auto found = mByLiveObject.find(object);
    return found == mByLiveObject.end() ? nullptr : &found->second;
}

// The parse of one declaration and, through the open list, of the bodies
// around it. Returns the index at which the caller goes on.
std::size_t DeclarationModel::parseDeclaration(const std::vector<Token>& tokens, std::size_t index,
                                               std::vector<ParsedObject*>& open)
{
    const std::size_t count = tokens.size();
    const std::size_t openAtEntry = open.size();
    auto at = [&](std::size_t i) -> const Token* { return i < count ? &tokens[i] : nullptr; };
    auto lineOf = [&](std::size_t i)
    { return i < count ? tokens[i].line + 1 : (count ? tokens[count - 1].line + 1 : 0); };

    // The body loop below comes back here for every nested keyword.
    auto header = [&](std::size_t i) -> std::size_t
    {
        auto* object = new ParsedObject;
        object->parent = open.empty() ? nullptr : open.back();
        const Token& keyword = tokens[i];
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
        open.push_back(object);
        return i + 1;
    };

    index = header(index);
    while (open.size() > openAtEntry && index < count)
    {
        const Token& token = tokens[index];
        if (token.quote == 0 && isDeclarationKeyword(token.text))
        {
            index = header(index);
            continue;
        }
        if (token.is("="))
        {
            const Token& name = tokens[index - 1];
            const bool variable = name.text.empty() || name.text[0] == '$' || name.text[0] == '%' ||
                                  name.text.find('.') != std::string::npos;
            if (variable || name.quote != 0 || (name.text.size() == 1 && isDeclarationSingle(name.text[0])))
            {
                ++index;
                continue;
            }
            ParsedProperty property;
            std::string fieldName = name.text;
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
            while (index < count && !tokens[index].is(";"))
                ++index;
            const Token* firstToken = at(first);
            property.valueLine = firstToken ? firstToken->line : name.line;
            property.valuePosition = firstToken ? firstToken->column : tokens[first - 1].endColumn;
            if (index > first)
            {
                property.valueEndLine = tokens[index - 1].line;
                property.valueEndPosition = tokens[index - 1].endColumn;
            }
            else
            {
                property.valueEndLine = property.valueLine;
                property.valueEndPosition = property.valuePosition;
            }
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
            open.back()->properties.push_back(std::move(property));
            continue;
        }
        if (token.is("}"))
        {
            ParsedObject* object = open.back();
            object->closeBraceLine = token.line;
            object->closeBracePosition = token.column;
            ++index;
            if (index < count && tokens[index].is(";"))
            {
                const Token& end = tokens[index];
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
    std::size_t size = 0;
    for (const std::string& line : mLines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : mLines)
    {
        text += line;
        text += "\r\n";
    }
    return text;
}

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

std::string DeclarationModel::getIndentation(const ParsedObject* object) const
{
    if (!object || object->startLine < 0 || object->startLine >= static_cast<std::int32_t>(mLines.size()))
        return std::string();
    const std::string& line = mLines[static_cast<std::size_t>(object->startLine)];
    return line.substr(0, line.find_first_not_of(' ') == std::string::npos ? line.size()
                                                                           : line.find_first_not_of(' '));
}

template <typename Map>
void DeclarationModel::remap(Map map, std::int32_t onlyLine)
{
    auto apply = [&](ParsedObject* object)
    {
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
            if (oldEnd >= 0 && live->getDeclarationLine() == oldEnd + 1)
                live->setDeclarationLine(object->endLine + 1);
            else if (oldStart >= 0 && live->getDeclarationLine() == oldStart + 1)
                live->setDeclarationLine(object->startLine + 1);
        }
    };
    // An edit inside one line moves no line: only the declarations around
    // it change, and the ranges stay right.
    if (onlyLine >= 0 && mRangesValid)
    {
        for (std::size_t i = 0; i < mObjects.size(); ++i)
        {
            const auto [start, end] = mRanges[i];
            if (end < 0 || (start <= onlyLine && onlyLine <= end))
                apply(mObjects[i]);
        }
        return;
    }
    mRanges.resize(mObjects.size());
    for (std::size_t i = 0; i < mObjects.size(); ++i)
    {
        apply(mObjects[i]);
        mRanges[i] = {mObjects[i]->startLine, mObjects[i]->endLine};
    }
    mRangesValid = true;
}

bool DeclarationModel::replaceText(std::int32_t lineA, std::int32_t a, std::int32_t lineB, std::int32_t b,
                                   const std::string& text)
{
    const auto lines = static_cast<std::int32_t>(mLines.size());
    if (lineA < 0 || lineB < lineA || lineB >= lines || a < 0 || b < 0 ||
        a > static_cast<std::int32_t>(mLines[std::size_t(lineA)].size()) ||
        b > static_cast<std::int32_t>(mLines[std::size_t(lineB)].size()) || (lineA == lineB && b < a))
        return false;
    const std::string joined = mLines[std::size_t(lineA)].substr(0, std::size_t(a)) + text +
                               mLines[std::size_t(lineB)].substr(std::size_t(b));
    mLines[std::size_t(lineA)] = joined;
    if (lineB > lineA)
        mLines.erase(mLines.begin() + lineA + 1, mLines.begin() + lineB + 1);
    const auto size = static_cast<std::int32_t>(text.size());
    auto map = [&](std::int32_t& line, std::int32_t& column)
    {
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
    remap(map, lineA == lineB ? lineA : -1);
    return true;
}

void DeclarationModel::removeLine(std::int32_t line)
{
    mLines.erase(mLines.begin() + line);
    remap(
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
    if (isBlankLine(mLines[std::size_t(lineA)]))
        removeLine(lineA);
    return true;
}

void DeclarationModel::removeProperty(ParsedProperty& property)
{
    if (!property.isEditable())
        return;
    property.removed = true;
    removeText(property.startLine, property.startPosition, property.endLine, property.endPosition + 1);
}

void DeclarationModel::removeObject(ParsedObject* object)
{
    if (object->isEditable())
        removeText(object->startLine, object->startPosition, object->endLine, object->endPosition + 1);
    // The text of the nested declarations went with it.
    std::vector<ParsedObject*> doomed{object};
    for (std::size_t i = 0; i < doomed.size(); ++i)
        for (ParsedObject* candidate : mObjects)
            if (candidate->parent == doomed[i])
                doomed.push_back(candidate);
    mRangesValid = false;
    std::erase_if(mObjects, [&](ParsedObject* candidate)
                  { return std::find(doomed.begin(), doomed.end(), candidate) != doomed.end(); });
    for (ParsedObject* gone : doomed)
    {
        for (auto& [live, list] : mByLiveObject)
            std::erase(list, gone);
        delete gone;
    }
}

std::int32_t DeclarationModel::insertLines(std::int32_t at, const std::vector<std::string>& lines)
{
    at = std::clamp(at, 0, static_cast<std::int32_t>(mLines.size()));
    const auto added = static_cast<std::int32_t>(lines.size());
    if (added == 0)
        return 0;
    mLines.insert(mLines.begin() + at, lines.begin(), lines.end());
    remap(
        [at, added](std::int32_t& line, std::int32_t&)
        {
            if (line >= at)
                line += added;
        });
    return added;
}

void DeclarationModel::splitLine(std::int32_t line, std::int32_t column, const std::string& prefix)
{
    if (line < 0 || line >= static_cast<std::int32_t>(mLines.size()))
        return;
    std::string& text = mLines[std::size_t(line)];
    column = std::clamp(column, 0, static_cast<std::int32_t>(text.size()));
    std::string rest = prefix + text.substr(std::size_t(column));
    text.resize(std::size_t(column));
    mLines.insert(mLines.begin() + line + 1, std::move(rest));
    const auto shift = static_cast<std::int32_t>(prefix.size()) - column;
    remap(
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
