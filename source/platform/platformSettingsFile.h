// The engine's settings file: the small file of keys and named values that
// stands in for the system registry. A key is a "[name]" line; its values
// follow as "name=value" lines, "@" naming the key's default value. Blank
// lines and lines starting with ';' or '#' are skipped; key names compare
// without case, value names too.
//
// The file is "$XDG_CONFIG_HOME/quenor/settings.ini" (else
// "$HOME/.config/quenor/settings.ini") unless set. Read on every open, so an
// edit takes effect at once; never written by the engine. Main thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Platform
{
/// One key of the settings file with its values.
class SettingsKey
{
public:
    /// False when the key has no value of that name ("@" or "" for the
    /// default value).
    [[nodiscard]] bool queryValue(const char* name, std::string& value) const;

private:
    friend bool openSettingsKey(const char* keyName, SettingsKey& key);
    friend bool parseSettingsKey(const std::string& text, const char* keyName, SettingsKey& key);
    std::vector<std::pair<std::string, std::string>> mValues;
};

/// False when the file cannot be read, is larger than 1 MiB or has no such
/// key.
[[nodiscard]] bool openSettingsKey(const char* keyName, SettingsKey& key);
/// The same over the text of a settings file.
[[nodiscard]] bool parseSettingsKey(const std::string& text, const char* keyName, SettingsKey& key);

/// An empty path restores the default place.
void setSettingsFilePath(const std::string& path);
std::string getSettingsFilePath();
} // namespace Platform
