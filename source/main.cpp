// The program's entry: hands the command line to the engine.
#include "console/console.h"

int main(int argc, char** argv)
{
    Con::initConsole();
    Con::shutdown();
    return 0;
}
