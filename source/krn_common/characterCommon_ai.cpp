// The character's civilian AI queues: commands and signals for its scheme.
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"

void CCharacterCommon::addAiCmd(const CivilAiCmd& command)
{
    // A command whose type name was unknown has nothing to transform or run.
    if (command.getType() == CivilAiCmd::Unknown)
    {
        CIO::warning("%s - unknown AI command type, ignoring.", "CCharacterCommon::addAiCmd");
        return;
    }
    if (mTraceAi)
        CIO::test("%d: adding AI command \"%s\" with param \"%s\".", mId, command.getTypeName(),
                  command.getParam().c_str());
    CivilAiCmd queued = command;
    queued.transform();
    mAiCmds.push_back(queued);
}

void CCharacterCommon::addAiSignal(const char* signal, const char* param)
{
    if (mTraceAi)
        CIO::test("%d: adding AI signal \"%s\" with param \"%s\".", mId, signal ? signal : "",
                  param ? param : "");
    mAiSignals.push_back({String(signal ? signal : ""), String(param ? param : "")});
}

void CCharacterCommon::clearAiCmds()
{
    if (mTraceAi)
        CIO::test("%d: clearing AI commands - all %d cleared.", mId, getAiCmdCount());
    mAiCmds.clear();
}
