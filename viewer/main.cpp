/*
 * Hands the command line to OvelioMain and returns its result as the exit status.
 */
#include "viewer/startup/ProgramEntry.h"

int main(int argc, char** argv) { return OvelioMain(argc, argv); }
