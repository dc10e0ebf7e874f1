/*
 * These tests look up exported wrapper functions by name and call some of them through casted
 * function pointers, as an external host would. The fixture brings up the script engine and the
 * simulation, but the engine API's own initialized flag stays false, and the refusal test depends
 * on that. The remaining checks cover which names are exported and which created objects end up
 * registered.
 */
#include <gtest/gtest.h>


#include "console/engine/engineAPI.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/script/fileObject.h"
#include "core/script/streamObject.h"
#include "core/script/zipObject.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
void* exported(const char* name)
{
    // An unknown name gives a null pointer. Callers therefore check the result before they cast
    // and call it.
    return test::exportedFunction<void*>(name);
}

class ScriptWrapperExports : public ::testing::Test
{
protected:
    ScriptWrapperExports()
    {
        // The script engine comes up before the simulation, and the destructor takes them down in
        // reverse.
        Con::initScriptEngine();
        Sim::init();
    }
    ~ScriptWrapperExports() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }
};
} // namespace

TEST_F(ScriptWrapperExports, EveryExportIsThere)
{
    // Exports are found by their text, so a renamed or dropped wrapper still compiles and only
    // shows up here. Each failure prints the name concerned.
    for (const char* name : {"fnFileObject_create",
                             "fnFileObject_staticGetType",
                             "fnFileObject_openForRead",
                             "fnFileObject_openForWrite",
                             "fnFileObject_openForAppend",
                             "fnFileObject_isEOF",
                             "fnFileObject_readLine",
                             "fnFileObject_peekLine",
                             "fnFileObject_writeLine",
                             "fnFileObject_close",
                             "fnStreamObject_create",
                             "fnStreamObject_staticGetType",
                             "fnStreamObject_getStatus",
                             "fnStreamObject_isEOS",
                             "fnStreamObject_isEOF",
                             "fnStreamObject_getPosition",
                             "fnStreamObject_setPosition",
                             "fnStreamObject_getStreamSize",
                             "fnStreamObject_readLine",
                             "fnStreamObject_writeLine",
                             "fnStreamObject_readSTString",
                             "fnStreamObject_readString",
                             "fnStreamObject_readLongString",
                             "fnStreamObject_writeLongString",
                             "fnStreamObject_writeString",
                             "fnStreamObject_copyFrom",
                             "fnFileStreamObject_create",
                             "fnFileStreamObject_staticGetType",
                             "fnFileStreamObject_open",
                             "fnFileStreamObject_close",
                             "fnZipObject_create",
                             "fnZipObject_staticGetType",
                             "fnZipObject_openArchive",
                             "fnZipObject_closeArchive",
                             "fnZipObject_openFileForRead",
                             "fnZipObject_openFileForWrite",
                             "fnZipObject_closeFile",
                             "fnZipObject_addFile",
                             "fnZipObject_extractFile",
                             "fnZipObject_deleteFile",
                             "fnZipObject_getFileEntryCount",
                             "fnZipObject_getFileEntry"})
        EXPECT_NE(exported(name), nullptr) << name;
    // writeObject is a script method only.
    EXPECT_EQ(exported("fnFileObject_writeObject"), nullptr);
}

TEST_F(ScriptWrapperExports, MethodsRefuseBeforeStartUp)
{
    // The fixture's start-up does not set this flag. If it were set, the calls below would reach
    // the methods instead of being refused.
    ASSERT_FALSE(EngineAPI::isEngineInitialized());
    // The object is passed as the first parameter. The cast is unchecked, so the parameter and
    // return types have to match the exported function exactly.
    auto* isEOF = reinterpret_cast<bool (*)(FileObject*)>(exported("fnFileObject_isEOF"));
    auto* count = reinterpret_cast<std::int32_t (*)(ZipObject*)>(exported("fnZipObject_getFileEntryCount"));
    ASSERT_TRUE(isEOF && count);
    FileObject file;
    ZipObject zip;
    test::LogCapture log;
    // False and 0 could also pass for ordinary answers, so the two log lines are what shows that
    // the calls were turned away before reaching the objects.
    EXPECT_FALSE(isEOF(&file));
    EXPECT_EQ(count(&zip), 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling FileObject::isEOF"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling ZipObject::getFileEntryCount"));
}

TEST_F(ScriptWrapperExports, CreatedStreamObjectStaysUnregistered)
{
    auto* create = reinterpret_cast<StreamObject* (*)()>(exported("fnStreamObject_create"));
    auto* createFile = reinterpret_cast<FileStreamObject* (*)()>(exported("fnFileStreamObject_create"));
    ASSERT_TRUE(create && createFile);
    test::LogCapture log;
    // The object's onAdd refuses registration and logs an error, yet the function still returns
    // the pointer. A caller that tests only for null would take it for a registered object.
    StreamObject* bare = create();
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->isProperlyAdded());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "StreamObject::onAdd - StreamObject can not be instantiated from script."));
    // The file variant passes registration, so the refusal concerns the bare type alone.
    FileStreamObject* file = createFile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isProperlyAdded());
    // Both objects are disposed of in the same way, whether or not registration succeeded.
    bare->deleteObject();
    file->deleteObject();
}
