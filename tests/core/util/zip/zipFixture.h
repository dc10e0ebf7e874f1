// A temporary folder mounted as the root "ziptest" and made the current
// directory, so that archives, extracted files and the archive's temporary
// files all land in it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/mountSystem.h"
#include "core/util/zip/zipSettings.h"
#include "platform/posixVolume.h"
#include "zipTestUtil.h"

namespace ziptest
{
class MountedTempDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mDir.path().empty());
        Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
        mOldCwd = mounts.getCwd();
        mVolume = Platform::createNativeFS(String(mDir.path().c_str()));
        ASSERT_FALSE(mVolume.isNull());
        mounts.mount(String("ziptest"), mVolume);
        mounts.setCwd(Quenor::Path("ziptest:/"));
        mOldPassword = Zip::getDecryptionPassword();
    }
    void TearDown() override
    {
        Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
        mounts.unmountFileSystem(mVolume);
        mounts.setCwd(mOldCwd);
        Zip::setDecryptionPassword(mOldPassword);
        Zip::verboseSetting() = false;
    }

    /// The engine path of a file in the folder.
    static std::string enginePath(const std::string& name) { return "ziptest:/" + name; }
    /// Its native path, for the zip tools.
    std::string nativePath(const std::string& name) const { return mDir / name; }

    TempDir mDir;
    Quenor::FS::FileSystemRef mVolume;
    Quenor::Path mOldCwd;
    String mOldPassword;
};
} // namespace ziptest
