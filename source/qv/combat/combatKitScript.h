// How the attack, reaction and interaction code speaks to the game's
// scripts and the player: message texts by key, the text box, narration
// and calls of script functions whose names come from data. Names are
// checked against the name grammar and values are passed as arguments, so
// no text read from a level or a save becomes script code.
#pragma once

#include <initializer_list>

#include "core/util/str.h"

namespace combatKit
{
/// The text the message key names ("$" is put in front when missing); empty
/// when no such variable exists.
String messageText(const char* key);
/// The key's text as a new line of the text box; a skill-point message
/// takes the amount and the ending ("!" or "s!") in its marks.
void showMessage(const char* key, const char* amount = nullptr, const char* ending = nullptr);
/// Narration: the script's narratePhrase with the text as its argument.
void narrate(const String& text);
/// Whether name is a script name of a defined function; a name that is
/// not one is warned about with origin.
bool isCallable(const char* name, const char* origin);
/// Calls the function with the values as plain-text arguments; the result
/// text, empty when the name is not callable.
String callFunction(const char* name, std::initializer_list<const char*> arguments);
} // namespace combatKit
