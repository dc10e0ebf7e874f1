// Process-wide settings of the zip support. The decryption password is a
// setting, not a constant, so that a build or a game can supply its own.
#pragma once

#include "core/util/str.h"

namespace Zip
{
/// Whether the archive code prints its diagnostics while the console
/// variable "$pref::Zip::Verbose" is absent or empty. Default false.
bool& verboseSetting();

/// The one password tried on every traditionally encrypted member, read
/// each time such a member is opened. Default "mordlipt".
const String& getDecryptionPassword();
void setDecryptionPassword(const String& password);
} // namespace Zip
