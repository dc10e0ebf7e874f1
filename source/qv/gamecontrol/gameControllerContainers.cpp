// The contents of the current level's containers: one item list per
// container, named by its persistent id, kept in the level's ".citems" file.
#include "console/runtime/consoleEval.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"

String CGC::getContainerItemsPath()
{
    const String folder(Con::evaluateText("return filePath($Server::MissionFile);").getText());
    const String base(Con::evaluateText("return fileBase($Server::MissionFile);").getText());
    // Read and written at one place, so a level's edits are found again
    // wherever its mission file lies.
    String path = folder.isEmpty() ? base + ".citems" : folder + "/" + base + ".citems";
    const GameLanguage* language = GameLanguage::get();
    if (language && !language->mLanguage.isEmpty() && !language->mLanguage.equal(String("english"), String::NoCase))
        path = GameLanguage::stripLanguageFromFileName(path, language->mLanguage);
    return path;
}

void CGC::loadContainerItems()
{
    mContainerItemlists.clear();
    mContainerItemlists.loadItemlistFile(getContainerItemsPath());
}

void CGC::saveContainerItems()
{
    const String path = getContainerItemsPath();
    mContainerItemlists.removeEmptyLists();
    (void)mContainerItemlists.saveAllItemlists(path);
}
