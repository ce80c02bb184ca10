// The test programs' main: GoogleTest's own flags and its help (-h, --help) as GoogleTest reads
// them, and any other argument refused with status 2, as every program of the project refuses
// one (a mistyped flag would otherwise run every test).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/printable.h"

int main(int argc, char** argv) {
    // GoogleTest takes -h for no flag of its own (and would run every test).
    static char help[] = "--help";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-h") argv[i] = help;
    }
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest leaves its help flags in place once it has read them.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-?" || arg == "/?") continue;
        std::fprintf(stderr, "%s: unknown argument '%s' (--help lists GoogleTest's options)\n",
                     argv[0], Printable(arg).c_str());
        return 2;
    }
    return RUN_ALL_TESTS();
}
