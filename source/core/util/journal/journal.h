// The journal: records every call that brings outside events into the engine
// (input, network traffic, frame timing, menu commands, console lines) into a
// file, and plays such a file back so that a run repeats exactly.
//
// Contract: outside events enter only through journaled calls (Journal::Call
// on a registered object and method). While recording, each call is written
// before it is delivered; while playing, live calls are dropped and
// Journal::playNext delivers the recorded ones, one per frame. A journaled
// call made while another is being delivered is dropped in every mode.
// Playback of a file this build cannot read stops with an error line; nothing
// half-read is delivered. Main thread only.
//
// File format (little-endian): a 32-bit event count, then per event a 32-bit
// function id and the call's arguments in their stream form (JournalArg).
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "core/stream/stream.h"
#include "core/util/netAddress.h"
#include "core/util/rawData.h"

/// The stream form of one journaled argument type. Numbers and enums travel
/// at their natural width, a NetAddress and a RawData in the stream's own
/// forms; other argument types add a specialisation beside their definition.
template <class T, class Enable = void>
struct JournalArg;

template <class T>
struct JournalArg<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
{
    static bool write(Stream& stream, T value) { return stream.write(value); }
    [[nodiscard]] static bool read(Stream& stream, T* value) { return stream.read(value); }
};

template <>
struct JournalArg<bool>
{
    static bool write(Stream& stream, bool value) { return stream.write(std::uint8_t(value ? 1 : 0)); }
    [[nodiscard]] static bool read(Stream& stream, bool* value)
    {
        std::uint8_t byte = 0;
        if (!stream.read(&byte))
            return false;
        *value = byte != 0;
        return true;
    }
};

template <class T>
struct JournalArg<T, std::enable_if_t<std::is_enum_v<T>>>
{
    using Underlying = std::underlying_type_t<T>;
    static bool write(Stream& stream, T value) { return stream.write(static_cast<Underlying>(value)); }
    [[nodiscard]] static bool read(Stream& stream, T* value)
    {
        Underlying raw{};
        if (!stream.read(&raw))
            return false;
        *value = static_cast<T>(raw);
        return true;
    }
};

template <>
struct JournalArg<NetAddress>
{
    static bool write(Stream& stream, const NetAddress& value) { return stream.writeNetAddress(value); }
    [[nodiscard]] static bool read(Stream& stream, NetAddress* value) { return stream.readNetAddress(value); }
};

/// Read from the journal, the block owns its bytes and frees them with the call.
template <>
struct JournalArg<RawData>
{
    static bool write(Stream& stream, const RawData& value) { return stream.writeRawData(value); }
    [[nodiscard]] static bool read(Stream& stream, RawData* value) { return stream.readRawData(*value); }
};

class Journal
{
public:
    enum Mode : std::uint32_t
    {
        StopState = 0,
        PlayState = 1,
        RecordState = 2,
        DisabledState = 3,
    };

    /// Function ids are 1 to 65,535; 0 means none.
    static constexpr std::uint32_t FirstFunctionId = 1;
    static constexpr std::uint32_t FunctionIdCount = 65535;

    /// One journaled call read back from the file.
    class Functor
    {
    public:
        virtual ~Functor() = default;
        /// Reads the arguments; false when the stream could not supply them whole.
        [[nodiscard]] virtual bool read(Stream& stream) = 0;
        /// Calls the function with the arguments read.
        virtual void dispatch() = 0;
    };

    /// What identifies a journaled method apart from its object: its type
    /// and the bytes of the member pointer.
    struct MethodKey
    {
        const std::type_info* type;
        const void* bytes;
        std::size_t size;
    };

    /// One registered journaled function.
    class FuncDecl
    {
    public:
        virtual ~FuncDecl() = default;
        virtual bool match(const void* object, const MethodKey& method) const = 0;
        /// A call object that reads this function's arguments; the caller owns it.
        virtual Functor* create() const = 0;

        FuncDecl* mNext = nullptr;
        std::uint32_t mId = 0;
    };

    /// The call object of one method signature.
    template <class Obj, class... Args>
    class MethodDecl final : public Functor
    {
    public:
        using Method = void (Obj::*)(Args...);
        MethodDecl(Obj* object, Method method) : mObject(object), mMethod(method) {}

        bool read(Stream& stream) override
        {
            return std::apply([&](auto&... values) { return (readOne(stream, values) && ...); }, mArgs);
        }
        void dispatch() override
        {
            std::apply([&](auto&... values) { (mObject->*mMethod)(values...); }, mArgs);
        }

    private:
        template <class T>
        static bool readOne(Stream& stream, T& value)
        {
            return JournalArg<T>::read(stream, &value);
        }

        Obj* mObject;
        Method mMethod;
        std::tuple<std::remove_cvref_t<Args>...> mArgs;
    };

    /// The registration of one object and method.
    template <class Obj, class... Args>
    class MethodRep final : public FuncDecl
    {
    public:
        using Method = void (Obj::*)(Args...);
        MethodRep(Obj* object, Method method) : mObject(object), mMethod(method) {}

        bool match(const void* object, const MethodKey& method) const override
        {
            return object == mObject && *method.type == typeid(Method) && method.size == sizeof(Method) &&
                   std::memcmp(method.bytes, &mMethod, sizeof(Method)) == 0;
        }
        Functor* create() const override { return new MethodDecl<Obj, Args...>(mObject, mMethod); }

    private:
        Obj* mObject;
        Method mMethod;
    };

    // ---- Recording and playback ----------------------------------------

    /// Starts recording into a new file. Refused with four error lines once
    /// journaling is disabled; nothing happens while playing or recording.
    static void Record(const char* fileName);
    /// Starts playing a file back; refused like Record.
    static void Play(const char* fileName);
    /// Closes the file (it stays on disk) and stops.
    static void Stop();
    /// Disables journaling when it is stopped; the mode afterwards.
    static Mode Disable();
    /// Test programs only: a disabled journal is stopped again, as in a new
    /// process. (A program's journal stays disabled for the run.)
    static void undoDisableForTests();

    static Mode getMode();
    static bool IsRecording() { return getMode() == RecordState; }
    static bool IsPlaying() { return getMode() == PlayState; }
    static bool IsDispatching();

    /// Plays one event. False when not playing, when the last event has been
    /// played (the file is closed) or when the file could not be read (an
    /// error line says why; the file is closed).
    static bool playNext();
    /// Counts one event: down while playing, up while recording (the count at
    /// the head of the file is rewritten at once).
    static void countEvent();
    /// The journal file while playing or recording, else null. Code that
    /// journals more than calls (script texts) reads and writes it in step.
    static Stream* getStream();

    // ---- Journaled functions -------------------------------------------

    /// Registers a journaled method under a new id unless it is registered already.
    template <class Obj, class... Args>
    static void DeclareFunction(Obj* object, void (Obj::*method)(Args...))
    {
        if (findFunctionId(object, method) == 0)
            link(new MethodRep<Obj, Args...>(object, method));
    }

    /// The id of the registration, or 0.
    template <class Obj, class... Args>
    static std::uint32_t findFunctionId(Obj* object, void (Obj::*method)(Args...))
    {
        const FuncDecl* decl = find(object, keyOf(method));
        return decl ? decl->mId : 0;
    }

    /// Unregisters the method and gives its id back; nothing when it is not registered.
    template <class Obj, class... Args>
    static void removeFunction(Obj* object, void (Obj::*method)(Args...))
    {
        unlink(object, keyOf(method));
    }

    /// The journaled call: dropped while another is delivered and while
    /// playing; written first while recording; then delivered.
    template <class Obj, class... Args, class... CallArgs>
    static void Call(Obj* object, void (Obj::*method)(Args...), CallArgs&&... args)
    {
        if (IsDispatching() || IsPlaying())
            return;
        if (IsRecording())
        {
            Stream* stream = beginEvent(findFunctionId(object, method));
            if (stream)
            {
                (JournalArg<std::remove_cvref_t<Args>>::write(*stream, args), ...);
                countEvent();
            }
        }
        DispatchScope scope;
        (object->*method)(std::forward<CallArgs>(args)...);
    }

private:
    /// Marks a delivery for its duration.
    struct DispatchScope
    {
        DispatchScope();
        ~DispatchScope();
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;
    };

    template <class Method>
    static MethodKey keyOf(const Method& method)
    {
        return MethodKey{&typeid(Method), &method, sizeof(Method)};
    }

    static const FuncDecl* find(const void* object, const MethodKey& method);
    static void link(FuncDecl* decl);
    static void unlink(const void* object, const MethodKey& method);
    /// Writes the id of a recorded event; null (nothing written) for an
    /// unregistered call, which playback could not deliver.
    static Stream* beginEvent(std::uint32_t functionId);
};
