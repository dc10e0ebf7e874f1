// Opening an address in the user's web browser, and the settings file's
// "Korean" flag.
#pragma once

#include <string>
#include <vector>

namespace Platform
{
/// Starts the browser with the address as its last argument (an argument
/// vector, never a shell) and does not wait for it. The browser is the
/// default value of the settings file's key "\http\shell\open\command"
/// (cut at "%1"; double quotes group words and are dropped), else the
/// browser program. False with an error line when the key has no default
/// value or the program could not be started.
bool openWebBrowser(const char* address);

/// The program openWebBrowser starts when the settings file names none,
/// "xdg-open" unless set; searched on PATH.
void setWebBrowserProgram(const std::string& program);
const std::string& getWebBrowserProgram();

/// The words of a browser command: split at blanks and tabs, double quotes
/// grouping words and dropped, empty words dropped.
std::vector<std::string> splitBrowserCommand(const std::string& command);

/// The settings file's value "Korean" of key "SOFTWARE\Pellworth\Quenor" as
/// a 32-bit number (decimal or "0x" hexadecimal) is not zero. A missing
/// value, other text or a number wider than 32 bits reads as false.
bool isKoreanSystem();
} // namespace Platform
