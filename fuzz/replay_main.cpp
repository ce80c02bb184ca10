// Replays saved inputs through a fuzz target's LLVMFuzzerTestOneInput, so that the normal
// build's tests run the seed corpus and every input that ever failed, without libFuzzer.
//
// Arguments: files, or directories whose files are taken in name order (names that begin
// with a dot are skipped). A missing directory holds no inputs; no input at all is a failure,
// so that a misnamed corpus does not pass unseen.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/program_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& place) {
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    if (!std::filesystem::is_directory(place, error)) {
        if (std::filesystem::is_regular_file(place, error)) inputs.push_back(place);
        return inputs;
    }
    for (const auto& entry : std::filesystem::directory_iterator(place, error)) {
        if (entry.is_regular_file() && entry.path().filename().string().rfind('.', 0) != 0)
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> places;
    const std::string program = argc > 0 ? argv[0] : "replay";
    const int status = ReadProgramOptions(
        argc, argv,
        "Usage: " + program.substr(program.find_last_of('/') + 1) +
            " FILE-OR-DIRECTORY...\n"
            "Replays saved inputs through the fuzz target: files, and the files of directories\n"
            "in name order; no input at all is a failure.\n"
            "  -h, --help  this help\n",
        {}, places, 0, static_cast<size_t>(argc));
    if (status >= 0) return status;
    std::size_t count = 0;
    for (const std::string& place : places) {
        for (const std::filesystem::path& input : Inputs(place)) {
            std::ifstream in(input, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
            std::fprintf(stderr, "%s (%zu bytes)\n", input.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    std::fprintf(stderr, "%zu inputs replayed\n", count);
    return count == 0 ? 1 : 0;
}
