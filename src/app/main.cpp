/*
 * Hands the command line to Startup::Main, whose result becomes the exit code.
 */
#include "startup.h"

int main(int argc, char **argv)
{
    return Startup::Main(argc, argv);
}
