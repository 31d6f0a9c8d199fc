// MakeGameFolder <folder> [tutorial script]: writes the sample game folder
// and its replay; a tutorial script file given takes the place of the
// sample's "TUTORIAL.DAT" (to try a mission step in the running client).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/ErrorReport.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleReplay.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> [tutorial script]\n", argv[0]);
        return 2;
    }
    CBound<CErrorReport> report;
    int made = 0;
    if (argc == 2) {
        made = MakeSampleGameFolder(argv[1]);
    } else {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "MakeGameFolder: cannot read the tutorial script %s\n", argv[2]);
            return 1;
        }
        const std::string tutorial{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        made = MakeSampleGameFolder(argv[1], SampleGameInfoText(), tutorial);
    }
    if (!made) {
        std::fprintf(stderr, "MakeGameFolder: cannot write %s %s\n", argv[1], report.GetText());
        return 1;
    }
    if (!WriteSampleReplay(argv[1])) {
        std::fprintf(stderr, "MakeGameFolder: cannot record the sample replay in %s: %s\n", argv[1],
                     report.GetText());
        return 1;
    }
    return 0;
}
