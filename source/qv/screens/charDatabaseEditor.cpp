// The designers' character database editor: the records held in memory,
// the list of "Chargen_Main" in its three orders, creating, cloning,
// removing and opening records, and the live preview of the record open
// in the edit form while a level runs.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/strings/stringFunctions.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "gui/core/guiCanvas.h"
#include "krn_common/gameIO.h"
#include "qnr/gui/guiObjectView.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/screens/chargenScript.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace chargen
{
namespace
{
// Keeps the database records in chargenRecords and edits them through copies, talking to the
// dialogs by evaluating script statements with the chargen helpers. chargenEditRecord points at
// the stored record while chargenEditCopy takes the changes, and chargenPreviewChar is a further
// copy tied to a unit in the running level. The edit copy must be dropped before the records are
// freed, since the edit state points into them. The list control holds only text, so each
// selection is parsed back into an id, using the same chargenListMode that formatted the line.
String returning(const char* statement)
{
    const char* text = statement ? statement : "";
    while (*text == ' ')
        ++text;
    // A statement that already returns is passed on unchanged; otherwise the word is put in front,
    // since an evaluation without it would hand back no value to read.
    if (std::strncmp(text, "return ", 7) == 0)
        return String(text);
    return String("return ") + text;
}
} // namespace

// The result is copied into a String, so it survives later evaluations.
String readText(const char* statement)
{
    return String(Con::evaluateText(returning(statement).c_str()).getText());
}

// Reads a leading whole number and ignores what follows: "12abc" gives 12. No number, or one
// outside the 32-bit range, gives 0, which callers cannot tell from a real 0.
std::int32_t readInt(const char* statement)
{
    const String text = readText(statement);
    const char* start = text.c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an older error would otherwise be taken for an
    // overflow.
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return std::int32_t(value);
}

// True for the word true in any case and for any number other than zero; empty text is false.
bool readBool(const char* statement)
{
    const String text = readText(statement);
    return strcasecmp(text.c_str(), "true") == 0 || std::atof(text.c_str()) != 0.0;
}

void run(const char* statement)
{
    (void)Con::evaluateText(statement);
}

void runFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[1024];
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (length < 0)
        return;
    // vsnprintf returns the length needed without the closing zero, so 1023 characters fit and
    // 1024 do not. A cut statement must not be run.
    if (std::size_t(length) < sizeof(buffer))
    {
        run(buffer);
        return;
    }
    // A long statement (a quoted name list) is formatted again at its size.
    std::string big(std::size_t(length) + 1, '\0');
    // The first pass used up the argument list, so it has to be started again.
    va_start(args, format);
    (void)std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    run(big.c_str());
}

String quoted(const char* text)
{
    return Con::quoteScriptString(text ? text : "");
}

void showDialog(const char* name, bool shown)
{
    CWindowManager* windows = CWindowManager::get();
    auto* dialog = dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    // A missing manager, dialog or canvas makes the call do nothing, without a message.
    if (!windows || !dialog)
        return;
    GuiCanvas* canvas = windows->getCanvas();
    if (!canvas)
        return;
    if (shown)
        canvas->pushDialogControl(dialog, 0, true);
    else
        canvas->popDialogControl(dialog);
}

// A raw value counts from 0 and a level from 1: raw 0 gives 1, 9 gives 10, 15 stays at 10 and -5
// at 1. The test against INT32_MAX keeps the addition from overflowing.
std::int32_t skillLevel(std::int32_t raw)
{
    return std::clamp(raw >= INT32_MAX ? INT32_MAX : raw + 1, 1, 10);
}
} // namespace chargen

// The script object is reached through the character, so it has to be deleted first.
void CWindowManager::ChargenCharacterDelete::operator()(CCharacter* character) const
{
    if (!character)
        return;
    // A character given a unit makes a script object of its own; left behind
    // it would pile up with every record opened.
    if (SimObject* proxy = character->getScriptObject())
        proxy->deleteObject();
    delete character;
}

namespace
{
// Null when the editor was opened without a running level; the preview methods take that as
// nothing to draw.
RTSUnit* previewUnit(const CWindowManager& windows)
{
    return dynamic_cast<RTSUnit*>(windows.chargenPreviewUnit.getPointer());
}

void deletePreviewUnit(CWindowManager& windows)
{
    if (SimObject* unit = windows.chargenPreviewUnit.getPointer())
        unit->deleteObject();
    windows.chargenPreviewUnit = nullptr;
}
} // namespace

// Returns the first match in record order, so of several records sharing an id only the first is
// reachable. The pointer stays owned by chargenRecords.
CCharacter* CWindowManager::chargenFindRecord(std::int32_t id) const
{
    for (const ChargenCharacterPtr& record : chargenRecords)
        if (record->getDbId() == id)
            return record.get();
    return nullptr;
}

// Throws away changes not yet applied and leaves the record as it was. The three pointers are
// cleared together so that none outlives the edit.
void CWindowManager::chargenDropEditCopy()
{
    chargenEditCopy.reset();
    chargenEditRecord = nullptr;
    chargenItemPropsTarget = nullptr;
}

void CWindowManager::CharGenStart()
{
    chargenListMode = 0;
    // Remains of an earlier opening are removed before a new preview is made.
    chargenDropEditCopy();
    deletePreviewUnit(*this);
    chargenPreviewChar.reset(new CCharacter());
    chargenPreviewChar->setID(CCharacterCommon::NoProxyId);
    chargen::showDialog("Chargen_Main", true);
    CharGenLoadItemList();
    Con::printLine("Item DB was loaded successfully");
    (void)CharGenLoadCharDb();
    // The list is built from the records, so the database has to be loaded before it.
    ChargenRefreshCharList();
    ChargenFillEditCombos();
    // Only a running level can hold a unit. Otherwise the editor works the same but shows no
    // preview.
    if (Con::getVariableBool("Qel::GameRunning", false))
        if (CGC* controller = CGC::get())
            if (RTSUnit* unit = controller->addCharacter(*chargenPreviewChar, true))
            {
                chargenPreviewUnit = unit;
                // As a member of MissionCleanup the unit is removed with the mission if the editor
                // is still open then.
                chargen::runFormatted("MissionCleanup.add(%u);", unit->getId());
            }
}

void CWindowManager::CharGenClose()
{
    chargenItems = ItemList();
    // With unsaved changes the records stay in memory, because the save behind the yes answer
    // still needs them.
    if (chargenChanged)
        chargen::run("MessageBoxYesNo(\"Exit\", \"Something was changed. Do you want to save DB?\", "
                     "\"SaveCharDB();\", \"\");");
    else
        CharGenClearCharDb();
    chargenDropEditCopy();
    // The unit is detached before the character is destroyed, and then deleted on its own below.
    if (chargenPreviewChar)
        chargenPreviewChar->setServerUnit(nullptr);
    chargenPreviewChar.reset();
    deletePreviewUnit(*this);
    chargen::showDialog("Chargen_Main", false);
}

void CWindowManager::CharGenClearCharDb()
{
    // The edit form refers into the records.
    chargenDropEditCopy();
    chargenRecords.clear();
}

void CWindowManager::CharGenLoadItemList()
{
    // Emptied first so that loading again does not add to the old entries; without a database the
    // list stays empty.
    chargenItems = ItemList();
    if (const ItemDatabaseQel* database = ItemDatabaseQel::get())
        database->fillItemlistWithDB(chargenItems);
}

void CWindowManager::ChargenRefreshCharList()
{
    // The lines are formatted here and taken apart in ChargenParseListId, so the two must change
    // together. Mode 2222 writes "17 - Guard", the other modes "Guard - 17".
    std::vector<String> texts;
    texts.reserve(chargenRecords.size());
    for (const ChargenCharacterPtr& record : chargenRecords)
        texts.push_back(chargenListMode == 2222
                            ? String::format("%d - %s", record->getDbId(), record->getName())
                            : String::format("%s - %d", record->getName(), record->getDbId()));
    // Mode 1111 orders by name and 2222 by id; other modes keep the record order. The natural
    // comparison puts 9 before 10, which plain text order would not.
    if (chargenListMode == 1111 || chargenListMode == 2222)
        std::stable_sort(texts.begin(), texts.end(),
                         [](const String& a, const String& b)
                         { return compareNaturalCaseSensitive(a.c_str(), b.c_str()) < 0; });
    chargen::run("CG_CharList.clearItems();");
    // Names are quoted because a quote mark in one would otherwise break the statement.
    for (const String& text : texts)
        chargen::runFormatted("CG_CharList.addItem(%s);", chargen::quoted(text.c_str()).c_str());
}

namespace
{
// strtol's reading: leading blanks and a sign allowed, no number reads 0.
std::int32_t listNumber(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return std::int32_t(value);
}
} // namespace

// Gives -1 when the text holds no id, which callers take as no selection. The mode must be the one
// the line was written in.
std::int32_t CWindowManager::ChargenParseListId(const char* text) const
{
    const std::string entry(text ? text : "");
    if (chargenListMode == 2222)
    {
        // The first separator ends the id, so further dashes in the name do no harm: "17 - Guard -
        // Elite" gives 17.
        const std::size_t dash = entry.find(" - ");
        if (dash != std::string::npos)
            return listNumber(entry.substr(0, dash));
        // An id without its name still reads as the number it starts with.
        return entry.find('-') == std::string::npos ? -1 : listNumber(entry);
    }
    // The id follows the last " - "; a negative id keeps its own dash.
    const std::size_t separator = entry.rfind(" - ");
    // Here the last separator counts: "Guard - Elite - 17" gives 17 and "Guard - -1" gives -1.
    if (separator != std::string::npos)
        return listNumber(entry.substr(separator + 3));
    // A line without blanks around its dash is still read: "Guard-17" gives 17.
    const std::size_t dash = entry.rfind('-');
    return dash == std::string::npos ? -1 : listNumber(entry.substr(dash + 1));
}

// A source of -1 makes a blank record, any other id a clone. The new record is opened for editing
// at once.
void CWindowManager::CharGenCreateCharacter(std::int32_t sourceId)
{
    ChargenCharacterPtr made(new CCharacter());
    if (sourceId != -1)
    {
        CCharacter* source = chargenFindRecord(sourceId);
        if (!source)
        {
            // Nothing is appended: a blank record would be saved with the rest.
            CIO::warning("%s - char not found!", "CWindowManager::CharGenCreateCharacter");
            return;
        }
        made->copyFrom(*source);
        // The clone must not share its source's id, because records are looked up by it.
        made->setDbId(-1);
    }
    chargenDropEditCopy();
    chargenRecords.push_back(std::move(made));
    // Taken from the list because made is empty after the move. The pointer stays valid when the
    // list grows, since only the owning pointers move and not the characters.
    chargenEditRecord = chargenRecords.back().get();
    chargenEditCopy.reset(new CCharacter());
    chargenEditCopy->copyFrom(*chargenEditRecord);
    for (std::int32_t i = 0; i < CCharacter::SkillCount; ++i)
        chargenEditCopy->getSkillEntry(i)->setRaw(chargenEditCopy->getSkillEntry(i)->raw);
    if (RTSUnit* unit = previewUnit(*this))
        chargenEditCopy->setServerUnit(unit);
    ChargenShowCharEdit();
}

void CWindowManager::ChargenRemoveChar()
{
    auto* list = dynamic_cast<GuiListBoxCtrl*>(Sim::lookupObject("CG_CharList"));
    if (!list)
    {
        CIO::warning("%s - can't find CG_CharList.", "CWindowManager::ChargenRemoveChar");
        return;
    }
    // The ids are collected before anything is erased, so the list control's positions stay fixed
    // while the selection is read.
    std::vector<std::int32_t> ids;
    for (std::int32_t index = 0; index < list->getItemCount(); ++index)
    {
        const ListBoxItem* item = list->getItem(index);
        if (item && item->selected)
            ids.push_back(ChargenParseListId(list->getItemText(index)));
    }
    bool removed = false;
    for (std::int32_t id : ids)
    {
        // -1 stands for an unreadable line and is also the id of a fresh clone, so removing by it
        // could hit the wrong record.
        if (id == -1)
            continue;
        auto found =
            std::find_if(chargenRecords.begin(), chargenRecords.end(),
                         [id](const ChargenCharacterPtr& record) { return record->getDbId() == id; });
        if (found == chargenRecords.end())
            continue;
        // Erasing the open record would leave chargenEditRecord pointing at a destroyed character.
        if (found->get() == chargenEditRecord)
        {
            CIO::warning("%s - the character %d is open for editing and stays.",
                         "CWindowManager::ChargenRemoveChar", id);
            continue;
        }
        chargenRecords.erase(found);
        removed = true;
    }
    // Skipped when nothing went, which leaves the list and its selection as they were.
    if (removed)
        ChargenRefreshCharList();
}

void CWindowManager::ChargenStartEdit(std::int32_t id)
{
    // Starting over an open edit discards its unapplied changes; a caller that wants them must
    // apply them first.
    if (chargenEditCopy)
    {
        CIO::warning("%s - try to init not empty pointer.", "CWindowManager::ChargenStartEdit");
        chargenDropEditCopy();
    }
    CCharacter* record = chargenFindRecord(id);
    if (!record)
    {
        CIO::warning("%s - can't edit char(%d).", "CWindowManager::ChargenStartEdit", id);
        return;
    }
    chargenEditRecord = record;
    // The form works on this copy, so abandoning the edit costs the record nothing.
    chargenEditCopy.reset(new CCharacter());
    chargenEditCopy->copyFrom(*record);
    if (RTSUnit* unit = previewUnit(*this))
        chargenEditCopy->setServerUnit(unit);
    // Shown last, when the copy, the record pointer and the unit are in place.
    ChargenShowCharEdit();
}

// Moves the list selection and the edit form together, applying the open edit first if the check
// box asks for it.
void CWindowManager::ChargenNextChar(bool next)
{
    const bool applyChanges = chargen::readBool("return CG_ApplyChangesCheck.isStateOn();");
    const std::int32_t selected = chargen::readInt("return CG_CharList.getSelectedItem();");
    if (selected == -1)
        return;
    const std::int32_t count = chargen::readInt("return CG_CharList.getItemCount();");
    if (count <= 0)
        return;
    std::int32_t target = 0;
    // Wraps at both ends: of five entries, next from 4 goes to 0 and previous from 0 goes to 4.
    if (next)
        target = selected + 1 >= count ? 0 : selected + 1;
    else
        target = selected <= 0 ? count - 1 : selected - 1;
    // The list can hold several selected lines, so the old one is cleared explicitly.
    chargen::runFormatted("CG_CharList.setSelected(%d, %s);", selected, "false");
    chargen::runFormatted("CG_CharList.setSelected(%d, %s);", target, "true");
    // Has to happen before the copy is dropped below, or the changes would be lost.
    if (applyChanges && chargenEditCopy && chargenEditRecord)
    {
        (void)ChargenApplyCharEdit();
        chargenChanged = true;
    }
    // List order can differ from record order, so the target is found through its text and id, not
    // by using its position on the records.
    const String text =
        chargen::readText(String::format("return CG_CharList.getItemText(%d);", target).c_str());
    const std::int32_t id = ChargenParseListId(text.c_str());
    // Dropped here so that ChargenStartEdit does not warn about an edit still open. If the id is
    // unknown, no edit is open afterwards.
    chargenDropEditCopy();
    ChargenStartEdit(id);
}

void CWindowManager::ChargenSyncPreview()
{
    if (!chargenPreviewChar || !chargenEditCopy)
        return;
    chargenPreviewChar->copyFrom(*chargenEditCopy);
    // The id and the units are set again after the copy, so the preview keeps its own and does not
    // depend on what copyFrom brings over.
    chargenPreviewChar->setID(CCharacterCommon::NoProxyId);
    RTSUnit* unit = previewUnit(*this);
    chargenPreviewChar->setServerUnit(unit);
    (void)chargenPreviewChar->getServerUnit(true);
    // The model is drawn from the client object that belongs to the server unit; without a unit
    // the old link is cleared.
    chargenPreviewChar->setClientUnit(unit ? dynamic_cast<RTSUnit*>(unit->getClientObject()) : nullptr);
}

void CWindowManager::chargenRedrawPreview(bool withBody)
{
    if (!previewUnit(*this))
        return;
    // The copy is synchronised first, so the model is rebuilt from the form's latest values.
    ChargenSyncPreview();
    if (RTSUnit* client = chargenPreviewChar ? chargenPreviewChar->getClientUnit(false) : nullptr)
        client->updateModel(withBody);
}

void CWindowManager::ChargenUpdateView(std::int32_t viewId)
{
    // Also ends the retries below once the preview has been removed.
    if (!chargenPreviewChar || !previewUnit(*this))
        return;
    auto* view = dynamic_cast<GuiObjectView*>(Sim::lookupObjectById(SimObjectId(viewId)));
    RTSUnit* client = chargenPreviewChar->getClientUnit(false);
    if (view && client && client->getShapeInstance())
    {
        view->setObjectModel(client->getShapeInstance());
        return;
    }
    // The client unit may not have its shape yet. The script function CG_UpdateCharGenView calls
    // this method again after 100 milliseconds, and so on until a model can be shown or the
    // preview is gone.
    chargen::runFormatted("schedule(100, 0, \"CG_UpdateCharGenView\", %d);", viewId);
}

// ---- Script functions of the editor's main dialog.

namespace
{
CWindowManager* chargenEditor()
{
    return CWindowManager::get();
}

// With nothing selected the text holds no id and parses to -1, the same answer as without a
// manager.
std::int32_t selectedListId()
{
    CWindowManager* windows = chargenEditor();
    const String text = chargen::readText("return CG_CharList.getItemText(CG_CharList.getSelectedItem());");
    return windows ? windows->ChargenParseListId(text.c_str()) : -1;
}

void scriptStartCharGen()
{
    Con::printLine("\n===========================");
    Con::printLine("Qel CharGen");
    Con::printLine("===========================\n");
    if (CWindowManager* windows = chargenEditor())
        windows->CharGenStart();
}

void scriptCloseCharGen()
{
    if (CWindowManager* windows = chargenEditor())
        windows->CharGenClose();
}

void scriptCreateNewChar()
{
    if (CWindowManager* windows = chargenEditor())
        windows->CharGenCreateCharacter(-1);
}

void scriptCreateClone()
{
    CWindowManager* windows = chargenEditor();
    const std::int32_t id = selectedListId();
    // The test matters because passing -1 on would create a blank record instead of a clone.
    if (windows && id != -1)
        windows->CharGenCreateCharacter(id);
}

void scriptRemoveChar()
{
    if (CWindowManager* windows = chargenEditor())
        windows->ChargenRemoveChar();
}

void scriptStartCharEdit()
{
    CWindowManager* windows = chargenEditor();
    const std::int32_t id = selectedListId();
    // Without a selection the current edit is left alone; ChargenStartEdit would drop it before
    // finding no record.
    if (windows && id != -1)
        windows->ChargenStartEdit(id);
}

void scriptSaveCharDB()
{
    if (CWindowManager* windows = chargenEditor())
        (void)windows->CharGenSaveCharDb();
}

void scriptGenerateHTMLReport()
{
    if (CWindowManager* windows = chargenEditor())
        (void)windows->ChargenGenerateHTMLReport();
}
} // namespace

ENGINE_SCRIPT_FUNCTION0(startCharGen, scriptStartCharGen, "void startCharGen()",
                        "Start the Qel Chargen\n@param NULL.\n@return void\n@see Qel CharGen\n\n@zirazuzaz\n"
                        "startCharGen();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CloseCharGen, scriptCloseCharGen, "void CloseCharGen()",
                        "close function\n@param NULL.\n@return void\n@see exit\n\n@zirazuzaz\n"
                        "CloseCharGen();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_CreateNewChar, scriptCreateNewChar, "void CG_CreateNewChar()",
                        "creates new char\n@param clone charID(def -1).\n@return void\n@see\n\n@zirazuzaz\n"
                        "CG_CreateNewChar();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_CreateClone, scriptCreateClone, "void CG_CreateClone()",
                        "creates new char\n@param clone charID(def -1).\n@return void\n@see\n\n@zirazuzaz\n"
                        "CG_CreateNewChar();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_RemoveChar, scriptRemoveChar, "void CG_RemoveChar()",
                        "remove char from db\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                        "removeChar();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_StartCharEdit, scriptStartCharEdit, "void CG_StartCharEdit()",
                        "load CharEdit window\n@param NULL.\n@return void\n@see\n\n@zirazuzaz\n"
                        "CG_StartCharEdit();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_SaveCharDB, scriptSaveCharDB, "void CG_SaveCharDB()",
                        "Loading items from db\n@param NULL.\n@return void\n@see Item Base\n\n@zirazuzaz\n"
                        "CG_SaveCharDB();@devirurevade\n@ingroup Game");
ENGINE_SCRIPT_FUNCTION0(CG_GenerateHTMLReport, scriptGenerateHTMLReport, "void CG_GenerateHTMLReport()",
                        "Save html report\n@param NULL.\n@return void\n@see Item Base\n\n@zirazuzaz\n"
                        "CG_SaveHTMLReport();@devirurevade\n@ingroup Game");

ConsoleFunction(CG_UpdateCharList, void, 2, 2, "")
{
    if (CWindowManager* windows = chargenEditor())
    {
        // The mode changes together with the list, so the lines on show can still be parsed.
        windows->chargenListMode = std::int32_t(argv[1].getInt());
        windows->ChargenRefreshCharList();
    }
}

ConsoleFunction(CG_NextChar, void, 2, 2, "")
{
    const char* text = argv[1].getText();
    const bool next = strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
    if (CWindowManager* windows = chargenEditor())
        windows->ChargenNextChar(next);
}

// Target of the scheduled retry in ChargenUpdateView; the argument is the view's object id.
ConsoleFunction(CG_UpdateCharGenView, void, 2, 2, "")
{
    if (CWindowManager* windows = chargenEditor())
        windows->ChargenUpdateView(std::int32_t(argv[1].getInt()));
}
