// The game's connection between a client and its server: the game part of
// the connect handshake, the life cycle with its script callbacks, lag
// detection, the move queue, the control and camera objects with the view
// settings, and the game part of every packet.
//
// Contract: getConnectionToServer answers the client's connection to its
// server, or null when this process is not connected as a client; the link
// is weak and reads null once that connection is gone. Once established,
// both ends translate network strings. Everything read from the peer is
// checked: a connect request that ends early is refused with "CHR_INVALID",
// at most 16 connect arguments are kept, and a packet naming an object that
// is not a GameBase ghost is invalid and changes nothing. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "math/mMatrix.h"
#include "sim/netConnection.h"

class GameBase;
class MoveList;
class SFXProfile;
class SimDataBlock;

/// The console type of fields and arguments that name a game connection.
extern std::int32_t TypeGameConnectionRef;

/// What a packet of a game connection carried beside the base's record.
struct GamePacketNote : PacketNote
{
    NET_NOTE_POOLED(GamePacketNote)
    /// The FOV the packet carried, -1 when none.
    std::int32_t cameraFovSent = 0;
};

class GameConnection : public NetConnection
{
    using Parent = NetConnection;

public:
    static ConcreteClassRep<GameConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { NetConnection::registerFields(); }
    static void consoleInit();

    static constexpr std::uint32_t CurrentProtocolVersion = 12;
    static constexpr std::uint32_t MinRequiredProtocolVersion = 12;
    static constexpr std::uint32_t MaxConnectArgs = 16;
    static constexpr const char* GameString = "Qel";
    static constexpr std::uint32_t DisconnectReasonSize = 256;
    static constexpr float MinCameraFov = 1.0f;
    static constexpr float MaxCameraFov = 179.0f;
    static constexpr std::int32_t FlashBits = 7;
    static constexpr std::int32_t FovBits = 8;
    /// A recording client asks for the full control state this often.
    static constexpr std::uint32_t ControlRequestTime = 5000;

    GameConnection();
    ~GameConnection() override;

    bool onAdd() override;
    void onRemove() override;

    // ---- Handshake and life cycle (NetConnection hooks) --------------------

    bool allowsRemoteCreation() override { return true; }
    void onConnectionTimedOut() override;
    void onConnectAttemptTimedOut() override;
    void onDisconnectReceived(const char* reason) override;
    void onConnectRejected(const char* reason) override;
    void onEstablished(bool connecting) override;
    void onConnectAcceptFailed(const char* errorText) override;
    void packConnectRequest(BitStream* stream) override;
    bool acceptConnectRequest(BitStream* stream, const char** errorText) override;
    void packConnectAccept(BitStream* stream) override;
    bool unpackConnectAccept(BitStream* stream, const char** errorText) override;
    /// Reports the error and ends the connection.
    void onConnectionError(const char* text) override;
    const char* getDisconnectReason() const override { return mDisconnectReason; }

    // ---- Packets (gameConnectionPackets.cpp) --------------------------------

    PacketNote* newPacketNote() override { return new GamePacketNote(); }
    void readPacket(BitStream* stream) override;
    void writePacket(BitStream* stream, PacketNote* note) override;
    void onPacketDelivered(PacketNote* note) override;
    void onPacketLost(PacketNote* note) override;
    void writeGhostExtra(NetObject* object, BitStream* stream) override;
    void readGhostExtra(NetObject* object, BitStream* stream, bool isNew) override;
    void beforeGhostRead(NetObject* object, bool isNew) override;
    void onGhostingEnded() override;

    // ---- Connect settings ------------------------------------------------------

    /// Keeps copies of the first 16 texts.
    void setConnectArgs(std::uint32_t count, const char** texts);
    std::uint32_t getConnectArgCount() const { return mConnectArgCount; }
    const char* getConnectArg(std::uint32_t index) const;
    void setJoinPassword(const char* password);
    /// Keeps at most 255 characters.
    void setDisconnectReason(const char* reason);

    /// This process's connection to a server, or null.
    static GameConnection* getConnectionToServer();
    /// Set by the networking layer when it connects to a server.
    static void setConnectionToServer(GameConnection* connection);
    /// The id of the connection to the server; -1 (with an error line) without one.
    static std::int32_t getServerConnection();

    /// Prints every class with a network id in this connection's class group.
    void listClassIDs() const;
    /// Raises "setLagIcon" when the time since the last delivered packet
    /// crosses "$pref::Net::LagThreshold".
    void updateLagState();
    bool isLagging() const { return mLagging; }
    std::uint32_t getLastPacketTime() const { return mLastPacketTime; }

    MoveList* getMoveList() const { return mMoveList; }
    std::uint32_t getMissionCrc() const { return mMissionCrc; }
    void setMissionCrc(std::uint32_t crc) { mMissionCrc = crc; }
    bool isAIControlled() const { return mAIControlled; }
    /// The display the client renders to; only ever cleared here.
    void clearDisplayDevice() { mDisplayDevice = nullptr; }
    void* getDisplayDevice() const { return mDisplayDevice; }

    // ---- Datablock download and mission CRC (gameConnectionDataBlocks.cpp) -

    /// Connection messages of the download, after the base's own.
    static constexpr std::uint32_t DataBlocksDone = 6;
    static constexpr std::uint32_t DataBlocksDownloadDone = 7;

    /// Server: sends every datablock the client lacks under that download
    /// sequence (all of them to the local client), then message 6.
    void transmitDataBlocks(std::uint32_t sequence);
    /// Server: sends the mission file's CRC; nothing on the connection to a server.
    void setMissionCRC(std::uint32_t crc);
    /// Client: a datablock to preload in arrival order.
    void queueDataBlockPreload(SimDataBlock* dataBlock);
    /// Client: preloads the queue up to its first failure or its end marker.
    void loadQueuedDataBlocks(bool filesArrived);
    void handleConnectionMessage(std::uint32_t message, std::uint32_t sequence,
                                 std::uint32_t ghostCount) override;
    void onFileDownloadSegmentDone() override;
    /// The global callback onDataBlockObjectReceived(index, total): a native
    /// handler when one is set, else the script function.
    static void callbackDataBlockObjectReceived(std::uint32_t index, std::uint32_t total);
    /// Runs the script function onDataBlockObjectReceived(index, total).
    static void raiseDataBlockReceived(std::uint32_t index, std::uint32_t total);

    std::uint32_t getDataBlockSequence() const { return mDataBlockSequence; }
    std::int32_t getDataBlockModifiedKey() const { return mDataBlockModifiedKey; }
    void setDataBlockModifiedKey(std::int32_t key) { mDataBlockModifiedKey = key; }
    std::int32_t getMaxDataBlockModifiedKey() const { return mMaxDataBlockModifiedKey; }
    void setMaxDataBlockModifiedKey(std::int32_t key) { mMaxDataBlockModifiedKey = key; }
    /// Entries waiting in the preload queue, the end marker included.
    std::size_t getDataBlockPreloadCount() const { return mDataBlockPreloadQueue.size(); }

    // ---- Demos (gameConnectionDemo.cpp) ---------------------------------------

    /// Expands the name as a script file name and starts a recording.
    bool startRecording(const char* fileName);
    void stopRecording();
    /// Turns this connection into a client playing the file back; on failure
    /// prints "Unable to open demo file %s." and deletes the connection.
    bool playDemo(const char* fileName);
    void writeDemoState(BitStream* stream) override;
    /// False for a damaged start state (the error text says why).
    bool readDemoState(BitStream* stream) override;
    void replayDemoBlock(std::uint32_t type, std::uint32_t size, const void* data) override;
    void onDemoPlaybackEnded() override;
    /// The client's tick step while playing back: blocks one by one up to
    /// and including the next move block. False when playback ended on the
    /// way (the connection is then deleted): the step does not tick.
    bool playDemoUpToMove();

    // ---- Sounds (gameConnectionEvents.cpp) -------------------------------------

    /// Server: the client plays the profile once; false without a profile
    /// or for one that is no registered datablock.
    bool play2D(SFXProfile* profile);
    /// Server: the client plays the profile once at the transform (2D
    /// without one); nothing is sent while the control object is at or past
    /// the sound's maximum distance, or for a transform that is not finite.
    /// False only where play2D is.
    bool play3D(SFXProfile* profile, const MatrixF* transform);

    // ---- Control object, camera and view (gameConnectionControl.cpp) ------

    void setControlObject(GameBase* object);
    /// False when this connection's client could never receive the object
    /// as a ghost (a camera outside the editor): the script method refuses it.
    bool canGhostToClient(const GameBase* object) const;
    /// The object this connection's moves steer; null when none, or once it
    /// is deleted.
    GameBase* getControlObject() const;
    void setCameraObject(GameBase* object);
    GameBase* getCameraObject() const;
    void clearCameraObject() { setCameraObject(nullptr); }
    GameBase* getViewObject() const;
    /// The object the FOV operations act on: the end of the view object's
    /// control chain, or null without a view object.
    GameBase* innermostControlObject() const;
    /// False without a view object.
    bool computeControlCameraTransform(float dt, MatrixF* out);
    bool getControlCameraDefaultFov(float* fov) const;
    bool getControlCameraFov(float* fov) const;
    /// Clamps to 1..179 and flags the FOV for the peer when it changed.
    bool setControlCameraFov(float fov);
    void setFirstPerson(bool firstPerson);
    /// True once the blend toward first person has finished.
    bool isFirstPerson() const { return mCameraPos == 0.0f; }
    void setControlSchemeParameters(bool absoluteRotation, bool addYawToAbsRot, bool addPitchToAbsRot);
    bool getControlSchemeAbsoluteRotation() const { return mAbsoluteRotation; }
    /// True when the control object is a camera with damped rotation.
    bool isControlObjectRotDampedCamera() const;
    /// Resizes the chase queue shared by all connections; false when the
    /// size stays, is 0, or lies outside 0..1024 (nothing changes then).
    static bool chaseCam(std::int32_t size);
    void setBlackOut(bool fadeToBlack, std::int32_t durationMs);
    float getBlackOutLevel();
    float getDamageFlash() const { return mDamageFlash; }
    float getWhiteOut() const { return mWhiteOut; }
    void setVisibleGhostDistance(float distance) { mVisibleGhostDistance = distance; }
    float getVisibleGhostDistance() const { return mVisibleGhostDistance; }
    float getCameraPos() const { return mCameraPos; }
    void setCameraPos(float pos) { mCameraPos = pos; }
    float getCameraSpeed() const { return mCameraSpeed; }
    float getStoredCameraFov() const { return mCameraFov; }
    bool isCameraFovUpdatePending() const { return mUpdateCameraFov; }
    bool isControlObjectChanged() const { return mChangedControlObject; }
    bool getFirstPersonSetting() const { return mFirstPerson; }

    static Signal<void(float)>& fovUpdateSignal();
    static constexpr std::int32_t MaxChaseQueueSize = 1024;

private:
    /// The client's side of the packets: the connection to the server, or a
    /// connection playing back what one recorded.
    bool isClientEnd() const { return isConnectionToServer() || isPlayingDemo(); }
    // The callbacks: a native handler when one is set, else the script
    // method of the callback's name (gameConnectionScript.cpp).
    void callbackConnectionTimedOut();
    void callbackConnectionAccepted();
    void callbackConnectRequestTimedOut();
    void callbackConnectionDropped(const char* reason);
    void callbackConnectRequestRejected(const char* reason);
    void callbackConnectionError(const char* errorText);
    void callbackDrop(const char* disconnectReason);
    void callbackInitialControlSet();
    void callbackControlObjectChange();
    void callbackSetLagIcon(bool state);
    void callbackDataBlocksDone(std::uint32_t sequence);
    void callbackFlash(bool state);
    void releaseConnectArgs();
    void releaseControlledObjects();

    /// The ghost of a demo's index as a GameBase, or null (error text set).
    GameBase* demoGhost(std::int32_t index);
    void writeServerPacket(BitStream* stream, GamePacketNote* note);
    void writeClientPacket(BitStream* stream, GamePacketNote* note);
    /// False when the packet names something it may not.
    bool readServerPacket(BitStream* stream);
    void readClientPacket(BitStream* stream);
    void writeViewSettings(BitStream* stream, GamePacketNote* note);
    /// The control scheme and first-person parts of the peer's view settings.
    void readViewSettingFlags(BitStream* stream);
    /// Applies a FOV the peer sent, without flagging it to go back.
    void applyPeerFov(std::int32_t fov);
    /// The ghost of an index as a GameBase, or null (error text set).
    GameBase* readGhostGameBase(BitStream* stream);

    /// One preload queue entry: a datablock, or the end of the download.
    struct PreloadEntry
    {
        WeakRefPtr<SimDataBlock> dataBlock;
        bool end = false;
    };
    /// One pass over the queue: message 7 at the end marker; a failure
    /// after a file batch is final, before one it asks for files.
    void runDataBlockLoader(bool filesArrived, bool batchEnded);

    std::vector<PreloadEntry> mDataBlockPreloadQueue;
    /// The preload text of a failure waiting for a file batch.
    String mDataBlockFileError;
    bool mDataBlockFilesRequested = false;
    bool mLoadingDataBlocks = false;
    /// A file batch ended while the loader was running.
    bool mDataBlockBatchEnded = false;

    WeakRefPtr<GameBase> mControlObject;
    WeakRefPtr<GameBase> mCameraObject;
    std::uint32_t mDataBlockSequence = 0;
    char mDisconnectReason[DisconnectReasonSize] = {};
    std::uint32_t mMissionCrc = 0xFFFFFFFFu;
    float mVisibleGhostDistance = 0.0f;
    std::uint32_t mLastControlRequestTime = 0;
    std::int32_t mDataBlockModifiedKey = 0;
    std::int32_t mMaxDataBlockModifiedKey = 0;
    bool mFirstPerson = true;
    bool mUpdateFirstPerson = false;
    bool mUpdateCameraFov = false;
    float mCameraFov = 90.0f;
    float mCameraPos = 0.0f;
    float mCameraSpeed = 10.0f;
    bool mUpdateControlScheme = false;
    bool mAbsoluteRotation = false;
    bool mAddYawToAbsRot = false;
    bool mAddPitchToAbsRot = false;
    std::uint32_t mConnectArgCount = 0;
    char* mConnectArgs[MaxConnectArgs] = {};
    char* mJoinPassword = nullptr;
    bool mChangedControlObject = false;
    MoveList* mMoveList = nullptr;
    /// Set by a replayed move block, for playDemoUpToMove.
    bool mReplayedMoveBlock = false;
    bool mAIControlled = false;
    void* mDisplayDevice = nullptr;
    std::uint32_t mLastPacketTime = 0;
    bool mLagging = false;
    float mDamageFlash = 0.0f;
    float mWhiteOut = 0.0f;
    float mBlackOutLevel = 0.0f;
    std::int32_t mBlackOutDuration = 0;
    std::uint32_t mBlackOutStartTime = 0;
    bool mFadeToBlack = false;
    /// The rejection text the server's script gave, kept for the reply.
    String mConnectRequestError;
};
