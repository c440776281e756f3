// Quillfax: the font editor's window.

#include "ui/EditorStart.h"

int main(int argc, char** argv) { return runEditor(argc, argv); }
