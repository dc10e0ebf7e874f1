// Storage of the zip settings, created on first use so that static objects
// of other files may read them during start-up.
#include "core/util/zip/zipSettings.h"

namespace Zip
{
namespace
{
String& passwordStorage()
{
    static String password("mordlipt");
    return password;
}
} // namespace

bool& verboseSetting()
{
    static bool verbose = false;
    return verbose;
}

const String& getDecryptionPassword()
{
    return passwordStorage();
}

void setDecryptionPassword(const String& password)
{
    passwordStorage() = password;
}
} // namespace Zip
