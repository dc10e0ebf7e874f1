// The conversations of the game: dialogues read from XML files (one per
// dialogue and language, looked up in a list of folders), their parts shown
// on the dialogue screen, and the answers followed through their checks and
// links.
//
// Contract: one instance, a member of the game's systems, reached through
// CDialogueManager::get(). Failures are console lines through CIO and leave
// the screen as it was; nothing throws. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/str.h"
#include "qv/publishedManager.h"

class SimObject;
class Stream;

struct DlgAnswer
{
    String text;
    std::int32_t defLink = -1;
    String checkOnAppear;
    std::vector<String> checksOnClick;
    std::vector<String> scriptsOnClick;
    /// The part id of the click check of the same index.
    std::vector<std::int32_t> linksOnClick;
};

struct DlgPart
{
    std::vector<DlgAnswer> answers;
    std::vector<String> onLoadScripts;
    std::int32_t uid = -1;
    String portrait;
    String speakerName;
    String npcText;
};

struct DlgData
{
    /// The jumper conditions tried at the start, each with the part id of
    /// the same index in links.
    std::vector<String> conditions;
    std::vector<std::int32_t> links;
    std::int32_t defLink = -1;
    String dlgName;
    String defPortrait;
    String defSpeakerName;
    std::vector<DlgPart> parts;
};

class CDialogueManager : public PublishedManager<CDialogueManager>
{
public:
    CDialogueManager();

    // ---- Loading (gamecontrol/dialogueData.cpp).
    /// Replaces the data with the named dialogue's file in the current
    /// language, else in English, from the first folder that has it. False
    /// when no file opens, the file is not XML with a "dlgData" root, or the
    /// name could leave the folder ('/', '\\' or ".."). A file that opens
    /// but is refused says so in one line naming it and giving the reason.
    bool loadDialogueData(const String& name);
    /// Reads a dialogue document from the stream into the data (already
    /// emptied by the caller); false for bad XML or another root, with a
    /// warning naming the file when a path is given.
    bool readDialogueData(Stream& stream, const char* path = nullptr);

    // ---- The flow (gamecontrol/dialogueManager.cpp).
    /// Loads the dialogue, opens the screen and shows the first part the
    /// jumpers or the default link choose; nothing for an empty name or
    /// while the screen is open.
    void StartDialogue(const String& name, SimObject* target, const String& speakerName);
    /// Shows the part with the id; unless afterFade, a part whose load
    /// scripts ask for a fade only announces it ("fadeToDlgPart").
    void LoadDlgPart(std::int32_t partId, bool afterFade);
    /// Follows the current part's answer of that number (counting all of
    /// the part's answers, shown or not).
    void ContinueDialogue(std::int32_t answer);
    /// Closes the dialogue screen; nothing while it is closed.
    void FinishDialogue(bool destroyVariables);
    /// Rows 1 to 9 hidden at row 0's place and the text at its rest text.
    void ResetDlgControls();
    /// Puts the folder (inside the current module when one is set) at the
    /// front of the list, once.
    /// (addDialogueFolder and addDialoguePortraitsFolder.)
    static void addFolder(std::vector<String>& folders, const String& folder);

    /// The id of the part on screen; -1 before any part showed answers.
    std::int32_t mCurrentPart = -1;
    /// The text box lines added while a part's scripts ran, shown under the
    /// part's text (CWindowManager::addTextboxMessage adds them).
    std::vector<String> mPendingLines;
    DlgData mData;
    std::vector<String> mDialogueFolders;
    std::vector<String> mPortraitFolders;

private:
    /// "$DS_textbox_line_format", read when the first lines are shown and
    /// kept while the game lives.
    String mLineFormat;
    bool mLineFormatRead = false;

    const DlgPart* findPart(std::int32_t id) const;
    /// The built text of a part: its text variables replaced and the
    /// pending lines below it.
    String partText(const DlgPart& part);
    void showSpeakerAndPortrait(const DlgPart& part);
    /// Lays out the shown answers; the number of rows filled, with the
    /// height they take in height.
    std::int32_t layOutAnswers(const DlgPart& part, std::int32_t& height);
};
