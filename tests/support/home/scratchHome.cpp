// Every test program runs with a home folder of its own, made before main and
// removed at exit, so that nothing a test does (saves, the console log, the
// user data folder the engine makes under $HOME) lands in the real one. A
// death test's child that is the program started again (the "threadsafe"
// style) works in its parent's home: most such children die without
// running their exit code, and would leave a home of their own behind.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
class ScratchHome
{
public:
    ScratchHome()
    {
        const char* parents = std::getenv(kHomeOfTheRun);
        const char* home = std::getenv("HOME");
        if (parents && home && std::string(parents) == home && std::filesystem::is_directory(parents))
            return; // the parent's, which the parent removes
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/quenor_home_XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort(); // a test run that would write into the real home must not start
        mFolder = pattern;
        mOwner = getpid();
        setenv("HOME", mFolder.c_str(), 1);
        setenv(kHomeOfTheRun, mFolder.c_str(), 1);
        // These would lead the user folders elsewhere than the scratch home.
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    ~ScratchHome()
    {
        // A forked child (a death test) ends with the parent's folder still in use.
        if (mFolder.empty() || getpid() != mOwner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

private:
    static constexpr const char* kHomeOfTheRun = "QUENOR_TEST_HOME";

    std::string mFolder;
    pid_t mOwner = 0;
};

const ScratchHome scratchHome;
} // namespace
