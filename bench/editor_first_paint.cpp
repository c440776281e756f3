// The editor as the start-up benchmark runs it: the same start as the shipped
// program, ending after the window's first paint.

#include "bench/QuitAfterFirstPaint.h"
#include "ui/EditorStart.h"

int main(int argc, char** argv) { return runEditor(argc, argv, quitAfterFirstPaint); }
