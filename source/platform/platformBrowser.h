// Opening an address in the user's web browser.
#pragma once

#include <string>

namespace Platform
{
/// Starts the browser program with the address as its one argument (an
/// argument vector, never a shell) and does not wait for it. False when the
/// program could not be started.
bool openWebBrowser(const char* address);

/// The program openWebBrowser starts, "xdg-open" unless set; searched on PATH.
void setWebBrowserProgram(const std::string& program);
const std::string& getWebBrowserProgram();
} // namespace Platform
