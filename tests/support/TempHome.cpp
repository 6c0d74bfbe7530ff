/*
 * Builds a private folder tree under the system's temp folder, points HOME and the XDG variables
 * at it, and removes it on destruction unless VELMORA_KEEP_TEST_HOME is set. The constructor
 * leaves the root in g_root, and MakeTempDir then places its folders below it, so they go with the
 * tree.
 */
#include "support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace velmora::test {

namespace {
std::string g_root;
}

TempHome::TempHome() {
    std::string base = std::filesystem::temp_directory_path().string() + "/velmora-test-XXXXXX";
    std::vector<char> buf(base.begin(), base.end());
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    root_ = buf.data();
    for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime"}) {
        std::filesystem::create_directories(root_ + sub);
    }
    // The XDG rules want the runtime folder open to its owner only.
    std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ + "/runtime").c_str(), 1);
    g_root = root_;
}

TempHome::~TempHome() {
    if (std::getenv("VELMORA_KEEP_TEST_HOME")) return;
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

const std::string& TestHomeRoot() { return g_root; }

std::string MakeTempDir(const std::string& prefix) {
    // Without a TempHome the folder lands in the system's temp folder and nothing here removes it.
    std::string base = g_root.empty() ? std::filesystem::temp_directory_path().string() : g_root;
    std::string tmpl = base + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

}  // namespace velmora::test
