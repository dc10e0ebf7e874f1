// The program's entry. The command line arrives already split; the game's
// main script is the first argument, else "main.cs" in the current folder;
// the frame loop then runs until a script quits, and the program ends with
// the status the script asked for (quitWithStatus), or 1 when the main
// script could not be run.
#include "app/runEngine.h"

int main(int argc, char** argv)
{
    return runEngine(argc, const_cast<const char**>(argv));
}
