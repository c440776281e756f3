// Quillfax: the font editor's window.

#include <csignal>

#include "ui/EditorStart.h"

int main(int argc, char** argv)
{
    // A file-size limit then fails the save with a message, not the program.
    std::signal(SIGXFSZ, SIG_IGN);
    return runEditor(argc, argv);
}
