#pragma once

// The set-up the packet-room tests share: a server and its client over
// 127.0.0.1 that accepts every join, with the packet size preference and the
// connection's last error put back afterwards, and the lines that report
// something too big for a packet.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/loopbackGame.h"
#include "support/logCapture.h"

namespace test
{
class PacketRoomFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NetConnection::setLastErrorText("%s", "");
        clearRecords();
        mPacketSize = Con::getVariableText("$pref::Net::PacketSize");
        Con::evaluateText("function GameConnection::onConnectRequest(%this, %address) { return \"\"; }");
        mLoop.emplace();
        ASSERT_TRUE(mLoop->opened());
    }
    void TearDown() override
    {
        if (SimObject* client = mClient.getPointer())
            client->deleteObject();
        mLoop.reset();
        Con::setVariableText("$pref::Net::PacketSize", mPacketSize.c_str());
        clearRecords();
        NetConnection::setLastErrorText("%s", "");
    }

    /// Empties what the test's objects recorded, before and after each test.
    virtual void clearRecords() = 0;

    static std::vector<std::string> tooBigLines(const LogCapture& log)
    {
        std::vector<std::string> lines;
        for (const auto& line : log.lines())
            if (line.text.find("does not fit in a packet") != std::string::npos)
                lines.push_back(line.text);
        return lines;
    }

    ScriptEngine mEngine;
    SimKernel mKernel;
    std::optional<LoopbackGame> mLoop;
    WeakRefPtr<GameConnection> mClient;
    std::string mPacketSize;
};
} // namespace test
