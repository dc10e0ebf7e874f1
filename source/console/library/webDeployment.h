// The process-wide web-deployment flag. The program has no web-deployment
// mode, so the flag stays false; readers (the start-up folder, the canvas)
// still ask, so that one place decides.
#pragma once

/// Whether the process runs as a web deployment; fixed for the whole run.
bool getWebDeployment();
