// Message texts, the text box, narration and checked calls of script
// functions for the combat and interaction code.
#include "qv/combat/combatKitScript.h"

#include <vector>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "qv/screens/windowManager.h"

namespace combatKit
{
// A null or empty key gives an empty text before key[0] is read. With or without its "$", a key
// names the same variable.
String messageText(const char* key)
{
    if (!key || !*key)
        return String();
    const String name = key[0] == '$' ? String(key) : String("$") + String(key);
    const char* text = Con::getVariableText(name.c_str());
    return String(text ? text : "");
}

void showMessage(const char* key, const char* amount, const char* ending)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->addTextboxMessageVar(key, amount, ending);
}

void narrate(const String& text)
{
    (void)callFunction("narratePhrase", {text.c_str()});
}

bool isCallable(const char* name, const char* origin)
{
    // The null test comes first because the grammar test reads the name. A well-formed name
    // without a function gives false with no warning.
    if (!name || !Con::isScriptName(name))
    {
        CIO::warning("%s - \"%s\" is not a script function name.", origin, name ? name : "");
        return false;
    }
    return Con::functionExists(name);
}

String callFunction(const char* name, std::initializer_list<const char*> arguments)
{
    // The same tests as isCallable, but silent: a refused name gives an empty text, which looks
    // the same as a function that returned nothing.
    if (!name || !Con::isScriptName(name) || !Con::functionExists(name))
        return String();
    // The name takes the first place, so the count is one more than the arguments: narrate's
    // single text makes two.
    std::vector<const char*> argv{name};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ScriptValueRef result = Con::executeFunctionTexts(std::int32_t(argv.size()), argv.data());
    const char* text = result.getText();
    return String(text ? text : "");
}
} // namespace combatKit
