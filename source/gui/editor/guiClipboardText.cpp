// The paste check of the GUI editor: a walk over the parsed object text.
#include "gui/editor/guiClipboardText.h"

#include "console/compiler/ast.h"
#include "console/compiler/scriptLexer.h"
#include "console/compiler/scriptParser.h"
#include "console/engine/consoleObject.h"
#include "console/sim/simSet.h"
#include "gui/core/guiControl.h"

namespace
{
// Decides whether a text is purely a description of GUI objects, by parsing it and matching the
// syntax tree against a narrow list of accepted forms. The entry point resets the global parser,
// parses, demands exactly one statement and passes it to a block check that recurses into nested
// blocks, testing classes and values with the two small helpers. A node of a form not listed makes
// the whole text fail. Parser state is cleared before and after, so calls leave no tree behind.
bool isLiteral(const ExprNode* node)
{
    if (!node)
        return false;
    if (auto* text = dynamic_cast<const StrConstNode*>(node))
        return !text->isTag;
    if (dynamic_cast<const IntNode*>(node) || dynamic_cast<const FloatNode*>(node) ||
        dynamic_cast<const ConstantNode*>(node))
        return true;
    // A negative number: '-' over a number literal.
    if (auto* negated = dynamic_cast<const FloatUnaryExprNode*>(node))
        return dynamic_cast<const IntNode*>(negated->operand) ||
               dynamic_cast<const FloatNode*>(negated->operand);
    return false;
}

// Walks up the parent chain, so GuiControl itself and its descendants pass. An unknown class name
// arrives as null and fails.
bool isGuiClass(const AbstractClassRep* rep)
{
    for (; rep; rep = rep->getParentClass())
        if (rep == &GuiControl::sClassRep)
            return true;
    return false;
}

// block -> NEW class '(' literal ')' '{' (field '=' literal ';')* (block ';')* '}'
bool isPlainBlock(const ObjectDeclNode* node, bool root)
{
    // Null also stands for a failed cast: the callers pass the result of dynamic_cast directly, so
    // a statement that is not an object declaration ends here.
    if (!node || node->isDatablock || node->isSingleton || node->arguments)
        return false;
    if (!node->copySource.isNull() && *node->copySource.c_str())
        return false;
    auto* className = dynamic_cast<const ConstantNode*>(node->className);
    if (!className || className->name.isNull())
        return false;
    const AbstractClassRep* rep = AbstractClassRep::lookupClass(className->name.c_str());
    // The outer block must be exactly SimSet and nested ones must be GUI classes, so a SimSet
    // inside the outer one is refused.
    if (root ? rep != &SimSet::sClassRep : !isGuiClass(rep))
        return false;
    if (node->objectName && !isLiteral(node->objectName))
        return false;
    for (const StmtNode* field = node->fields; field; field = field->next)
    {
        // An index, as in field[2] = "x", must be a literal as well, because any other expression
        // would be evaluated when the text runs.
        auto* assign = dynamic_cast<const SlotAssignNode*>(field);
        if (!assign || assign->object || !isLiteral(assign->value) ||
            (assign->index && !isLiteral(assign->index)))
            return false;
    }
    for (const StmtNode* child = node->children; child; child = child->next)
        if (!isPlainBlock(dynamic_cast<const ObjectDeclNode*>(child), false))
            return false;
    return true;
}
} // namespace

bool GuiClipboardText::isGuiObjectText(const char* text)
{
    if (!text)
        return false;
    freeCompilerArena();
    clearParseResults();
    clearScriptSyntaxError();
    setScanBuffer(text, nullptr);
    restartScanner();
    const bool parsed = parseScript() == 0 && !hasScriptSyntaxError();
    bool plain = false;
    // Anonymous functions are listed apart from the statements, so the walk over the statements
    // alone would not notice them.
    if (parsed && !getParsedAnonymousFunctions())
    {
        const StmtNode* list = getParsedStatements();
        plain = list && !list->next && isPlainBlock(dynamic_cast<const ObjectDeclNode*>(list), true);
    }
    // The verdict is already a plain bool, so the tree it was read from can be dropped.
    clearParseResults();
    clearScriptSyntaxError();
    freeCompilerArena();
    return plain;
}
