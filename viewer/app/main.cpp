/*
 * Hands the whole run, and its exit code, to OvelioMain.
 */
#include "viewer/app/program_entry.h"

int main(int argc, char** argv) { return OvelioMain(argc, argv); }
