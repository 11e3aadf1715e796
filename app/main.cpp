/*
 * Hands the process's arguments to TrovaneMain::main and returns its result as the exit code.
 */
#include "app/shell/qt/TrovaneMain.h"

int main(int argc, char** argv) { return trovane::TrovaneMain::main(argc, argv); }
