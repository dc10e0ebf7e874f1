// One end of a network link: a SimGroup that numbers, paces and acknowledges
// packets through ConnectionProtocol, carries events in three delivery
// guarantees, and can be paired with a peer connection in the same process.
//
// Contract: every packet field is range-checked; a packet that breaks the
// rules sets the last error text, which is reported once through
// onConnectionError after the packet. Every queued event gets exactly one
// notifyDelivered. Removal resolves packets in flight before the queues are
// released. Ghosting runs in one direction: a connection that enabled sending
// keeps tables of records that grow in blocks as objects come into scope and
// writes the ghost part of each packet; one that enabled receiving owns its
// ghosts as group members.
// File transfer only ever names files inside the game folder. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/simGroup.h"
#include "core/connectionProtocol.h"
#include "core/util/netAddress.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tSignal.h"
#include "sim/netEvent.h"
#include "sim/netInterface.h"
#include "sim/netNotePool.h"
#include "sim/netStringTable.h"

class BitStream;
class ConnectionStringMap;
class FileStream;
class NetObject;
struct GhostRecord;
struct GhostUpdateNote;
struct ScopeQuery;

/// What a data packet carried, kept until the peer's acknowledgement tells
/// whether it arrived.
struct PacketNote
{
    NET_NOTE_POOLED(PacketNote)
    virtual ~PacketNote() = default;

    bool rateChanged = false;
    bool maxRateChanged = false;
    std::uint32_t sendTime = 0;
    EventNote* eventList = nullptr;
    /// The ghost updates the packet carried, newest first.
    GhostUpdateNote* ghostList = nullptr;
    PacketNote* nextPacket = nullptr;
};

class NetConnection : public SimGroup, public ConnectionProtocol
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<NetConnection> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { SimGroup::registerFields(); }
    static void consoleInit();

    enum TypeFlags : std::uint32_t
    {
        ConnectionToServer = 1u << 0,
        LocalClientConnection = 1u << 2,
        NetworkConnection = 1u << 3,
    };

    /// Sizes the packet body may not exceed and the rates the peer may ask.
    static constexpr std::uint32_t DefaultUpdateDelay = 102;
    static constexpr std::uint32_t DefaultPacketSize = 200;
    static constexpr std::uint32_t LocalPacketRate = 128;
    static constexpr std::uint32_t LocalPacketSize = 1024;
    /// Ordered events may run this far ahead of the last one confirmed.
    static constexpr std::int32_t OrderedWindow = 126;
    /// The 12-bit rate fields.
    static constexpr std::int32_t RateBits = 12;

    NetConnection();
    ~NetConnection() override;

    void onRemove() override;

    // ---- Hooks for subclasses -------------------------------------------

    virtual bool allowsRemoteCreation() { return false; }
    virtual void onEstablished(bool) {}
    virtual void onConnectRejected(const char*) {}
    virtual void onConnectAcceptFailed(const char*) {}
    virtual void packConnectRequest(BitStream* stream);
    virtual bool acceptConnectRequest(BitStream* stream, const char** errorText);
    virtual void packConnectAccept(BitStream*) {}
    virtual bool unpackConnectAccept(BitStream*, const char**) { return true; }
    virtual void markEstablished();
    virtual PacketNote* newPacketNote() { return new PacketNote(); }
    virtual void readPacket(BitStream* stream);
    virtual void writePacket(BitStream* stream, PacketNote* note);
    virtual void onPacketDelivered(PacketNote* note);
    virtual void onPacketLost(PacketNote* note);
    virtual void onConnectionError(const char*) {}
    /// The text the disconnect packet sent on removal carries.
    virtual const char* getDisconnectReason() const { return ""; }

    // ---- Packets ----------------------------------------------------------

    /// Sends the next data packet when pacing and the window allow (always
    /// with force, apart from the window).
    void trySendPacket(bool force = false);
    void checkMaxRate();
    void setSimulatedNetParams(float lossFraction, std::int32_t delayMs);

    // ConnectionProtocol slots.
    void sendPacket(BitStream& stream) override;
    /// A text a peer sent, fit for the log: control characters become the
    /// script's escapes (\n, \t, \r, \xHH) so that no peer writes raw bytes
    /// into a console or a log file.
    static String printablePeerText(const char* text);
    /// The lines the peer's packets cause (files asked for or sent, the
    /// demo's messages, objects that cannot be added), a few a second at
    /// most: a peer cannot turn its packets into a log of the same size.
    LogLineLimiter& peerLines() { return mPeerLines; }
    void onPacketAccepted() override;
    void onConnectionEstablished() override {}
    void onDeliveryNotify(bool delivered) override;
    void onDataPacket(BitStream& stream) override;

    // ---- Events -----------------------------------------------------------

    /// Takes one reference. Always true.
    bool queueNetEvent(NetEvent* event);
    void writeEventStream(BitStream* stream, PacketNote* note);
    void readEventStream(BitStream* stream);
    void notifyEventsDelivered(PacketNote* note);
    void requeueLostEvents(PacketNote* note);
    void clearEventQueues();
    /// An event's class id and body.
    void writeEventBody(NetEvent* event, BitStream* stream);
    /// For the ordered event at the head of its queue that a packet with no
    /// other event could not hold: dropped, its sequence going to the events
    /// behind it, when none of those has been sent; otherwise it stays and
    /// is reported once. True when it was dropped.
    bool dropOversizeOrderedEvent(EventNote* entry);
    /// Reports an event too big for any packet and lets it go as undelivered;
    /// a ghost-always object's first state is left to the ghost stream.
    void dropOversizeEvent(EventNote* entry);

    // ---- Local pairs and lifecycle ---------------------------------------

    /// Connects to a new server-side connection of the same class in this
    /// process; "" on success, "error" otherwise.
    const char* connectLocal();
    NetConnection* getRemoteConnection() const { return mRemoteConnection; }
    bool isLocalConnection() const { return mRemoteConnection != nullptr; }
    bool isConnectionToServer() const { return (mTypeFlags & ConnectionToServer) != 0; }
    void setIsConnectionToServer() { mTypeFlags |= ConnectionToServer; }
    bool isEstablished() const { return mEstablished; }
    std::uint32_t getTypeFlags() const { return mTypeFlags; }
    std::uint32_t getClassGroup() const { return mClassGroup; }

    /// Starts translating network strings through a string map of its own.
    void enableStringTable();
    bool translatesStrings() const { return mTranslatesStrings; }
    /// Set once the mission's paths went out; later path changes follow.
    bool getPathsSent() const { return mPathsSent; }
    void setPathsSent(bool sent) { mPathsSent = sent; }
    ConnectionStringMap* getStringMap() const { return mStringMap; }
    /// True from the start of removal; delivery notices then confirm nothing.
    bool isBeingRemoved() const { return mRemoving; }

    /// A network string inside a payload: its slot once the peer has it,
    /// its text before that.
    void packStringHandle(BitStream* stream, const NetStringRef& string);
    NetStringRef unpackStringHandle(BitStream* stream);
    /// Makes sure the peer learns the string of a tag text ("\x01<id>").
    void prepareTaggedString(const char* text);

    /// Largest text of a plain-text argument.
    static constexpr std::uint32_t MaxArgTextLength = 255;
    /// An argument of a remote command in its packed form: empty, text, tag
    /// slot or integer; unpackArgString writes at most 256 bytes.
    void packArgString(BitStream* stream, const char* text);
    void unpackArgString(BitStream* stream, char out[256]);

    std::uint32_t getCurrentPacketSize() const { return mCurRate.packetSize; }
    std::uint32_t getCurrentUpdateDelay() const { return mCurRate.updateDelay; }
    std::uint32_t getMaxPacketSize() const { return mMaxRate.packetSize; }
    std::uint32_t getMaxUpdateDelay() const { return mMaxRate.updateDelay; }
    std::uint32_t getSendDelayCredit() const { return mSendDelayCredit; }
    float getRoundTripTime() const { return mRoundTripTime; }
    float getPacketLoss() const { return mPacketLoss; }

    /// The established connections, newest first.
    static NetConnection* getConnectionList() { return smConnectionList; }
    NetConnection* getNextConnection() const { return mNextConnection; }
    /// The server side of the current local connection, or null.
    static NetConnection* getLocalClientConnection();

    /// Replaces the process-wide last error text; a packet that leaves one
    /// ends in onConnectionError.
    static void setLastErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static const char* getLastErrorText() { return smLastError.c_str(); }
    /// The process-wide update delay of connections to a server.
    static std::uint32_t getServerUpdateDelay() { return smServerUpdateDelay; }

    // ---- Network handshake, address table and keep-alive ----------------
    // (netConnectionHandshake.cpp; the interface drives them, NetInterface)

    /// Where the client side stands in the handshake.
    enum ConnectState : std::uint32_t
    {
        NotConnected = 0,
        AwaitingChallengeResponse = 1,
        AwaitingConnectResponse = 3,
    };

    virtual void onConnectionTimedOut() {}
    virtual void onConnectAttemptTimedOut() {}
    virtual void onDisconnectReceived(const char*) {}

    /// Parses the address and starts the handshake through the process's
    /// network interface; false, with an error line, when it cannot start.
    bool connect(const char* addressText);
    void setNetAddress(const NetAddress& address) { mNetAddress = address; }
    const NetAddress& getNetAddress() const { return mNetAddress; }
    bool isNetworkConnection() const { return (mTypeFlags & NetworkConnection) != 0; }
    void setNetworkConnection() { mTypeFlags |= NetworkConnection; }
    std::uint32_t getHandshakeSequence() const { return mHandshakeSequence; }
    void setHandshakeSequence(std::uint32_t sequence) { mHandshakeSequence = sequence; }
    std::uint32_t getConnectState() const { return mConnectState; }
    std::uint32_t getPingSendCount() const { return mPingSendCount; }
    /// The established network connection of that address, or null.
    static NetConnection* lookupByAddress(const NetAddress& address);
    /// Tells the peer of an established network connection that this end
    /// goes, once: later calls and the removal itself send nothing more.
    void sendDisconnectPacketOnce();

    // ---- Demo recording and playback (netConnectionDemo.cpp) -------------

    /// Block types of a demo file; 2 to 15 belong to subclasses.
    enum DemoBlockType : std::uint32_t
    {
        DemoPacketBlock = 0,
        DemoSendTickBlock = 1,
        MaxDemoBlockType = 15,
    };
    static constexpr std::uint32_t MaxDemoBlockSize = 4095;

    /// False when the file cannot be made.
    bool startDemoRecording(const char* fileName);
    /// Ignores types above 15 and sizes above 4095.
    void recordDemoBlock(std::uint32_t type, std::uint32_t size, const void* data);
    void stopDemoRecording();
    /// False, with an error line for a damaged start block, when the demo
    /// cannot be played.
    bool openDemoPlayback(const char* fileName);
    /// Replays one block; false once playback has ended, and the connection
    /// has then been deleted.
    bool playNextDemoBlock();
    virtual void replayDemoBlock(std::uint32_t type, std::uint32_t size, const void* data);
    virtual void onDemoPlaybackEnded() {}
    /// The connection state a demo starts from; subclasses append theirs.
    virtual void writeDemoState(BitStream* stream);
    /// False when the state is damaged.
    virtual bool readDemoState(BitStream* stream);
    void writeEventState(BitStream* stream);
    /// False when the state is damaged (the error text says why).
    bool readEventState(BitStream* stream);
    bool isRecordingDemo() const { return mDemoWriteStream != nullptr; }
    bool isPlayingDemo() const { return mDemoReadStream != nullptr; }
    std::uint32_t getProtocolVersion() const { return mProtocolVersion; }
    void setProtocolVersion(std::uint32_t version) { mProtocolVersion = version; }
    /// Records the packet into a demo being written, then processes it.
    void receivePacket(BitStream& stream) override;
    // ---- Ghosting ---------------------------------------------------------
    // The server side keeps one record per ghosted object and writes the
    // ghost part of each packet; the connecting side reads it into ghosts.

    static constexpr std::uint32_t GhostIdBitSize = 18;
    static constexpr std::uint32_t MaxGhostCount = 1u << GhostIdBitSize;
    static constexpr std::uint32_t GhostIndexWidthBits = 4;
    static constexpr std::uint32_t MinGhostIndexWidth = 3;
    static constexpr float KillPriority = 10000.0f;
    /// Records put in exact priority order before a packet is written.
    static constexpr std::uint32_t SortedGhostsPerPacket = 256;
    /// Largest object update the local hand-over of ghost-always objects takes.
    static constexpr std::uint32_t LocalHandOverBytes = 10000;

    /// Connection messages of ghosting and file transfer.
    enum ConnectionMessage : std::uint32_t
    {
        MsgGhostAlwaysSent = 0,
        MsgReadyForGhosts = 1,
        MsgEndGhosting = 2,
        MsgGhostAlwaysStarting = 3,
        MsgNextFileRequest = 4,
        MsgFileSize = 5,
    };

    /// Records are made this many at a time, as objects come into scope.
    static constexpr std::uint32_t GhostRecordBlock = 1024;

    /// Starts the server tables (empty until objects come into scope) or
    /// allocates the ghost slots, once.
    void enableGhostSending(bool enable);
    void enableGhostReceiving(bool enable);
    bool isGhostSending() const { return mGhostSending; }
    /// Records made so far (a multiple of GhostRecordBlock).
    std::uint32_t getGhostRecordCapacity() const { return static_cast<std::uint32_t>(mGhostArray.size()); }
    bool isGhostReceiving() const { return mLocalGhosts != nullptr; }
    bool isGhostingActive() const { return mGhosting; }
    bool isScopingActive() const { return mScoping; }
    std::uint32_t getGhostingSequence() const { return mGhostingSequence; }
    std::int32_t getGhostsActive() const { return mGhostsActive; }
    /// Records with something to send sit below this position.
    std::uint32_t getGhostUpdateEnd() const { return mGhostZeroUpdateIndex; }
    /// Records in use sit below this position.
    std::uint32_t getGhostFreeStart() const { return mGhostFreeIndex; }
    /// The record of ghost index i, or null without tables.
    GhostRecord* getGhostRecord(std::uint32_t index) const;
    /// Bits of the index field for a largest index: its significant bits, at least 3.
    static std::uint32_t ghostIndexBitWidth(std::uint32_t maxIndex);

    void markInScope(NetObject* object);
    void forceInScope(NetObject* object);
    void clearForcedScope(NetObject* object);
    /// Queues the ghost's deletion and detaches the record from its object.
    void dropGhostRecord(GhostRecord* record);
    void freeGhostRecord(GhostRecord* record);
    /// The index the client holds the object under, -1 while it does not.
    std::int32_t getGhostIndexOf(NetObject* object) const;
    /// The client ghost of an index, or null (also out of range).
    NetObject* localGhostAt(std::int32_t index) const;
    /// The server object of record index, or null (also out of range).
    NetObject* ghostedObjectAt(std::int32_t index) const;
    /// The ghost index of an object by id; -1 (with an error line) when no
    /// such net object exists.
    std::int32_t serverToGhostID(SimObjectId objectId) const;
    void setScopingObject(NetObject* object);
    NetObject* getScopingObject() const;

    void writeGhostStream(BitStream* stream, PacketNote* note);
    void readGhostStream(BitStream* stream);
    void notifyGhostsDelivered(PacketNote* note);
    void requeueLostGhosts(PacketNote* note);
    void clearGhostRecords();
    /// Ends ghosting on a server connection; activateGhosting starts it.
    void resetGhosting();
    void activateGhosting();
    /// The ghost half of a demo's start block.
    void writeGhostState(BitStream* stream);
    /// False when the state is damaged (the error text says why).
    bool readGhostState(BitStream* stream);

    virtual void writeGhostExtra(NetObject*, BitStream*) {}
    virtual void readGhostExtra(NetObject*, BitStream*, bool) {}
    virtual void beforeGhostRead(NetObject*, bool) {}
    virtual void onGhostingEnded() {}
    virtual void onScopingDone() {}
    virtual void handleConnectionMessage(std::uint32_t message, std::uint32_t sequence,
                                         std::uint32_t ghostCount);
    virtual void onFileDownloadSegmentDone();

    void sendConnectionMessage(std::uint32_t message, std::uint32_t sequence = 0,
                               std::uint32_t ghostCount = 0);
    /// Client: a ghost-always object to register in arrival order.
    void queueGhostAlwaysObject(NetObject* object, std::uint32_t index);
    void registerPendingGhostAlways(bool newFiles);
    std::size_t getPendingGhostAlwaysCount() const { return mGhostAlwaysPending.size(); }

    /// Raised when the client has been told every ghost-always object.
    static Signal<void()>& ghostAlwaysDoneSignal();
    /// Raised as a registered connection leaves the simulation, so that
    /// stores of what its peer sent can forget it.
    static Signal<void(NetConnection*)>& removedSignal();
    /// True while a pending object registers after new files arrived.
    static bool filesWereDownloaded() { return smFilesWereDownloaded; }
    /// For tests of what objects do while it is set.
    static void setFilesWereDownloaded(bool downloaded) { smFilesWereDownloaded = downloaded; }

    // ---- File download ------------------------------------------------------
    // A client that lacks files the server has asks for them by name and
    // receives them in chunks over the ordered event stream.

    static constexpr std::uint32_t MaxFileNamesPerRequest = 31;
    static constexpr std::uint32_t MaxFileNameLength = 255;
    static constexpr std::uint32_t MaxFileChunkBytes = 63;
    static constexpr std::uint32_t FileChunksInFlight = 32;

    /// Client: asks for the next batch of missing files, or reports the
    /// segment done when there is nothing to ask for.
    void requestFiles();
    /// Server: starts sending one file; true when it did.
    bool sendFile(const char* fileName);
    void sendNextFileChunk();
    /// Client: a chunk of the file announced by MsgFileSize (size 0: missing).
    void receiveFileChunk(const std::uint8_t* data, std::uint32_t size);
    /// Client: a file of that size follows.
    void beginFileDownload(std::uint32_t size);
    void addMissingFile(const char* fileName);
    std::size_t getMissingFileCount() const { return mMissingFileList.size(); }
    std::uint32_t getDownloadedFileCount() const { return mNumDownloadedFiles; }
    /// A name a peer may ask for or send: relative, inside the game folder.
    static bool isTransferableFileName(const char* fileName);

    // ---- Engine interface and statistics --------------------------------------

    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// The $Stats:: variables of network traffic.
    static void registerStatsVariables();
    static void noteBytesSent(std::uint32_t bytes);
    static void noteBytesReceived(std::uint32_t bytes);

private:
    struct Rate
    {
        std::uint32_t updateDelay = DefaultUpdateDelay;
        std::uint32_t packetSize = DefaultPacketSize;
        bool changed = false;
    };

    /// Sends a packet built in the stream through the simulated loss and delay.
    void dispatchPacket(BitStream& stream);
    /// Writes one data packet (rates, events, ghosts) and sends it.
    void sendDataPacket(std::uint32_t now);
    void transmitPacket(BitStream& stream);
    /// Hands a packet's bytes to the peer of a local connection.
    void deliverLocally(const std::uint8_t* bytes, std::uint32_t size);
    void unlinkFromConnectionList();
    bool isLive() const { return mRemoteConnection != nullptr || (mTypeFlags & NetworkConnection) != 0; }

    friend class NetDelayEvent;

    static NetConnection* smConnectionList;
    static WeakRefPtr<NetConnection> smLocalClientConnection;
    static String smLastError;
    static std::uint32_t smServerUpdateDelay;

    NetConnection* mNextConnection = nullptr;
    NetConnection* mPrevConnection = nullptr;
    std::uint32_t mTypeFlags = 0;
    std::uint32_t mClassGroup = 0;
    std::uint32_t mLastUpdateTime = 0;
    float mRoundTripTime = 0.0f;
    float mPacketLoss = 0.0f;
    std::int32_t mSimulatedPing = 0;
    float mSimulatedPacketLoss = 0.0f;
    std::uint32_t mSendDelayCredit = 0;
    bool mEstablished = false;
    Rate mCurRate;
    Rate mMaxRate;
    WeakRefPtr<NetConnection> mRemoteConnection;
    std::uint32_t mPingSendCount = 0;
    std::uint32_t mPingRetryCount = 15;
    std::uint32_t mLastPingSendTime = 0;

    PacketNote* mNotifyQueueHead = nullptr;
    PacketNote* mNotifyQueueTail = nullptr;

    EventNote* mSendEventQueueHead = nullptr;
    EventNote* mSendEventQueueTail = nullptr;
    EventNote* mUnorderedSendEventQueueHead = nullptr;
    EventNote* mUnorderedSendEventQueueTail = nullptr;
    EventNote* mWaitSeqEvents = nullptr;
    EventNote* mNotifyEventList = nullptr;
    std::int32_t mNextSendEventSeq = 0;
    std::int32_t mNextRecvEventSeq = 0;
    std::int32_t mLastAckedEventSeq = -1;
    /// The highest ordered sequence written to any packet.
    std::int32_t mHighestSentEventSeq = -1;

    bool mRemoving = false;
    bool mTranslatesStrings = false;
    bool mPathsSent = false;
    ConnectionStringMap* mStringMap = nullptr;

    // Handshake, address table and keep-alive.
    friend class NetInterface;
    static constexpr std::uint32_t AddressTableSize = 127;
    static NetConnection* smAddressTable[AddressTableSize];
    void addToAddressTable();
    void removeFromAddressTable();
    /// The keep-alive step of the periodic pass; true when the retries are spent.
    bool keepAliveTimedOut(std::uint32_t now);
    /// Leaves the address table and the pending list, closes the demo files.
    void releaseNetworkState();
    NetAddress mNetAddress;
    std::uint32_t mHandshakeSequence = 0;
    std::uint32_t mConnectKey[4] = {};
    std::uint32_t mConnectSendCount = 0;
    std::uint32_t mConnectLastSendTime = 0;
    std::uint32_t mConnectState = NotConnected;
    NetConnection* mNextTableHash = nullptr;
    /// The peer ended the connection or stopped answering: removal tells it nothing.
    bool mPeerGone = false;

    // Demos.
    FileStream* mDemoWriteStream = nullptr;
    FileStream* mDemoReadStream = nullptr;
    std::uint32_t mDemoNextBlockType = 0;
    std::uint32_t mDemoNextBlockSize = 0;
    std::uint32_t mProtocolVersion = 0;
    // ---- Ghosting state ---------------------------------------------------
    struct PendingGhostAlways
    {
        NetObject* object;
        std::uint32_t index;
    };
    /// Keeps a ghost-always object that failed to register in its slot,
    /// outside the simulation, says so once and clears the error.
    void keepGhostAlwaysDormant(PendingGhostAlways& entry);
    void deleteDormantGhosts();
    /// Moves between the ranges of the ghost array.
    /// Swaps the record with the one at position boundary of the ghost array.
    void moveGhostRecord(GhostRecord* record, std::uint32_t boundary);
    void ghostPushNonZero(GhostRecord* record);
    void ghostPushToZero(GhostRecord* record);
    void ghostPushZeroToFree(GhostRecord* record);
    void ghostPushFreeToZero(GhostRecord* record);
    /// Something changed that may reorder the records with something to send:
    /// the next ghost packet ranks them anew.
    void invalidateGhostOrder() { mGhostOrderValid = false; }
    /// Deletes every local ghost and every pending ghost-always object.
    void deleteLocalGhosts();
    void freeGhostTables();
    /// Makes the next block of records; false once every index has one.
    bool growGhostTables();
    /// The ghost index of the record made at slot, and back: ghost-always
    /// objects take the highest indices, ordinary objects start at 0.
    std::uint32_t ghostSlotToIndex(std::uint32_t slot) const;
    std::uint32_t ghostIndexToSlot(std::uint32_t index) const;
    GhostRecord* ghostRecordAtSlot(std::uint32_t slot) const;
    GhostRecord* findGhostRecord(NetObject* object) const;
    std::uint32_t ghostLookupBucket(NetObject* object) const;
    /// The bytes a packet body may fill before writers stop adding entries.
    std::uint32_t getSoftPacketBytes() const;
    /// For an update the ghost part had no room for: it waits for a later
    /// packet; one that had a whole packet's room is reported once.
    void holdBackGhostUpdate(GhostRecord* record, bool hadWholePacket);
    /// For a ghost-always object whose first state no packet can carry: its
    /// record goes back to the ghost stream as not yet sent, already reported.
    void holdBackGhostAlwaysObject(NetObject* object, std::uint32_t index);
    static std::int32_t* netGhostUpdatesVariable();
    friend class NetObject;

    static bool smFilesWereDownloaded;

    bool mGhostSending = false;
    /// Positions of the records: see moveGhostRecord.
    std::vector<GhostRecord*> mGhostArray;
    /// Blocks of GhostRecordBlock records, in slot order.
    std::vector<GhostRecord*> mGhostRecordBlocks;
    /// Records by object id, chained; a power-of-two size.
    std::vector<GhostRecord*> mGhostLookupTable;
    /// Slots given to ghost-always objects when ghosting last started.
    std::uint32_t mGhostAlwaysSlots = 0;
    /// Ghost packets written, for the records' skip counts.
    std::uint32_t mGhostPacketCount = 0;
    /// While nothing was added, changed, dropped or reordered since the last
    /// ranking, the records with something to send are still in its order
    /// (sorted from mGhostSortedFrom up) and the next packet goes on from it:
    /// draining many updates over many packets costs one ranking.
    bool mGhostOrderValid = false;
    std::uint32_t mGhostSortedFrom = 0;
    std::uint32_t mGhostMaxIndex = 0;
    std::uint32_t mGhostZeroUpdateIndex = 0;
    std::uint32_t mGhostFreeIndex = 0;
    std::int32_t mGhostsActive = 0;
    bool mGhosting = false;
    bool mScoping = false;
    std::uint32_t mGhostingSequence = 0;
    NetObject** mLocalGhosts = nullptr;
    WeakRefPtr<NetObject> mScopeObject;
    std::vector<PendingGhostAlways> mGhostAlwaysPending;
    /// Slots of ghost-always objects kept outside the simulation: no group
    /// owns them, so the connection deletes them.
    std::vector<std::uint32_t> mDormantGhosts;
    String mLastFileErrorBuffer;
    std::uint32_t mNumDownloadedFiles = 0;

    // ---- File download state ------------------------------------------------
    void releaseDownload();
    /// Closes the file being sent and frees the one being received.
    void endFileTransfer();
    /// The server is done with the outstanding request: what it did not
    /// send is dropped, then the next batch is asked for.
    void handleNextFileRequest();
    bool mFileRequestOutstanding = false;
    std::uint32_t mRequestedFileCount = 0;
    std::vector<String> mMissingFileList;
    class FileStream* mCurrentDownloadingFile = nullptr;
    std::vector<std::uint8_t> mCurrentFileBuffer;
    bool mReceivingFile = false;
    std::uint32_t mCurrentFileBufferSize = 0;
    std::uint32_t mCurrentFileBufferOffset = 0;
    LogLineLimiter mPeerLines{1000, 4};
};
