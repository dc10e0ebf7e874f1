// Small helpers the HUD's screens share: dynamic fields, script globals and
// language entries.
#pragma once

#include <cstdint>

#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simObject.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "qv/gameLanguage.h"

namespace hud
{
inline void setField(SimObject& object, const char* field, const char* value)
{
    object.setDataField(StringTable::get().insert(field), nullptr, value);
}

/// The script global's text, empty when unset.
inline String scriptGlobal(const char* name)
{
    const char* value = Con::getVariableText(name);
    return String(value ? value : "");
}

/// The entry of the current language's collection, empty outside it.
inline String languageEntry(const char* collection, std::int32_t index)
{
    GameLanguage* language = GameLanguage::get();
    return language ? language->getCollectionString(String(collection), index) : String();
}
/// Calls the control's setText with the text as one argument, so no text
/// length or quote in it can break a script statement.
inline void setControlText(SimObject& control, const char* text)
{
    const String id = String::format("%u", control.getId());
    const char* argv[3] = {"setText", id.c_str(), text};
    TextArgumentCells cells(3, argv);
    (void)Con::execute(&control, cells.count(), cells.refs());
}
} // namespace hud
