// quillfax-font: check, dump, rewrite and exchange font files from the command line.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/quillfax-font/FontTool.h"
#include "base/FileSystem.h"

int main(int argc, char** argv)
{
    // A file-size limit then fails the write with a message, not the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    quillfax::PosixFileSystem fs;
    return quillfax::runFontTool(args, std::cout, std::cerr, fs);
}
