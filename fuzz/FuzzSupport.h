#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput
// (and may define LLVMFuzzerInitialize); it is built twice: against
// libFuzzer in the sanitizer build (VELMORA_FUZZ), and against ReplayMain in
// the ordinary build, where ctest runs it over its committed corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace fuzz {

// A folder of this process, made on first use and removed at exit: on a
// memory file system (/dev/shm) when there is one, where syncing a written
// file costs nothing, else below the system's temporary folder;
// FUZZ_SCRATCH_DIR names another parent.
const std::filesystem::path& ScratchDir();

// Writes the bytes to ScratchDir() / name, replacing what was there; the
// file's path.
std::filesystem::path WriteScratchFile(const std::string& name, const uint8_t* data, std::size_t size);

// Input split into a selector and the rest: many targets cover a family of
// parsers, and the first byte picks the member.
struct Selected {
    uint8_t selector = 0;
    std::string_view body;
};
inline Selected Select(const uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    return {data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)};
}

}  // namespace fuzz
