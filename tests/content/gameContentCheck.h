// Reads every generated file of a game folder back through the engine's own
// readers and follows the references between them: item ids named by
// characters and lists, icons and portraits, each level's grid, decals and
// container lists. A file no reader opened and no record named is a fault
// too, so that nothing unused is shipped.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/mountSystem.h"
#include "krn_common/characterCommon.h"
#include "platform/posixVolume.h"

namespace test
{
/// The faults found, each naming its file ("levels/crypt.grid: ..."); empty
/// for a sound folder. recipes is the generator's recipe folder (the levels'
/// layouts and the containers' UUIDs); texts is the checkout's game/ folder,
/// whose files are not generated.
std::vector<std::string> checkGameContent(const std::filesystem::path& folder,
                                          const std::filesystem::path& recipes,
                                          const std::filesystem::path& texts);

/// A native folder as a volume that notes every file looked up in it, so
/// that a check knows which files a reader or a reference reached.
class RecordingVolume : public Quenor::Posix::PosixFileSystem
{
public:
    explicit RecordingVolume(const String& folder);
    Quenor::FS::FileNodeRef resolve(const Quenor::Path& path) override;
    /// Paths inside the folder, lower case.
    std::set<std::string> mResolved;
};

/// A game folder mounted as the current folder for the length of a test;
/// each mount has a root of its own so that no cached resource of an
/// earlier folder answers.
class MountedGameFolder
{
public:
    explicit MountedGameFolder(const std::filesystem::path& folder);
    ~MountedGameFolder();
    MountedGameFolder(const MountedGameFolder&) = delete;
    MountedGameFolder& operator=(const MountedGameFolder&) = delete;

    const std::set<std::string>& resolved() const { return mVolume->mResolved; }
    /// The engine path of a file of the folder.
    std::string path(const std::string& relative) const { return mRoot + ":/" + relative; }

private:
    static int sCount;
    std::string mRoot;
    Quenor::Path mSavedCwd;
    RecordingVolume* mVolume;
    Quenor::FS::FileSystemRef mRef;
};

/// Every record of the registered character databases, read in a row as
/// game characters.
std::vector<CCharacterCommon::LoadedCharacter> loadCharacterRecords();

/// The generator's recipes in the checkout.
std::filesystem::path contentRecipeFolder();
/// The built generator.
std::filesystem::path contentGeneratorPath();
} // namespace test
