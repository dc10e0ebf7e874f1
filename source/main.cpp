// The program's entry. The command line arrives already split; element 0
// becomes the executable's full path, as the engine reads it. The game's
// main script is the first argument, else "main.cs" in the current folder;
// the frame loop then runs until a script quits, and the program ends with
// the status the script asked for (quitWithStatus), or 1 when the main
// script could not be run.
#include <string>
#include <vector>

#include "app/runEngine.h"
#include "platform/platformCommandLine.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = Platform::programArguments(argc, argv);
    std::vector<const char*> vector;
    vector.reserve(arguments.size());
    for (const std::string& argument : arguments)
        vector.push_back(argument.c_str());
    return runEngine(std::int32_t(vector.size()), vector.data());
}
