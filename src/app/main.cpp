/*
 * Entry point; RunProgram does all the work and returns the exit status.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return velmora::RunProgram(argc, argv);
}
