// console/library: the script library built on the rooms below it. The
// built-in script functions: consoleFunctions.cpp (logging, folders,
// preferences, the interface dumps), consoleFunctionsExec.cpp (exec, compile,
// eval), consoleFunctionsString.cpp, consoleFunctionsWords.cpp,
// consoleFunctionsVariables.cpp and fileSystemFunctions.cpp; the script
// classes ArrayObject, SimXMLDocument, ConsoleLogger and FieldBrushObject;
// the preferences files (consolePrefs.h), the documentation dumps
// (consoleDoc.h, engineDoc.h), the web-deployment flag and the bridge check.
// It may include every room below it: compiler, engine, runtime and sim.
//
// Script functions register themselves at start-up, so nothing here needs
// including to call them; include the header of the class or service used.
#pragma once
