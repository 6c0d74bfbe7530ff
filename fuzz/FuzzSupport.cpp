#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <system_error>

namespace fuzz {

namespace {

// Where the scratch folder goes: a memory file system when the machine has
// one, since the writers sync every file they replace and a target writes
// several files per input; on a disk those syncs, not the parsing, would
// set the pace. FUZZ_SCRATCH_DIR overrides.
std::filesystem::path ScratchParent() {
    std::error_code ec;
    if (const char* chosen = std::getenv("FUZZ_SCRATCH_DIR"); chosen && *chosen) return chosen;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path(ec);
}

struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string pattern = (ScratchParent() / "velmora-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

const std::filesystem::path& ScratchDir() {
    static Scratch scratch;
    return scratch.dir;
}

std::filesystem::path WriteScratchFile(const std::string& name, const uint8_t* data, std::size_t size) {
    std::filesystem::path path = ScratchDir() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
    return path;
}

}  // namespace fuzz
