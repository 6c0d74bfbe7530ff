#pragma once

#include <filesystem>
#include <string>

namespace cms {

// A fresh private folder below the data root ("~TempDirectory-" and a random
// ending, 0700) in which an imported or carried-over profile is put together
// and checked before any of it reaches the profile's own folder. Being new,
// it never mixes with what an earlier, interrupted import left; its files
// and the folder go with the object. Main thread.
class ProfileStaging {
public:
    explicit ProfileStaging(const std::filesystem::path& root);
    ~ProfileStaging();
    ProfileStaging(const ProfileStaging&) = delete;
    ProfileStaging& operator=(const ProfileStaging&) = delete;

    // False when the folder could not be made; problem() says why.
    bool ok() const { return !folder_.empty(); }
    const std::filesystem::path& folder() const { return folder_; }
    const std::string& problem() const { return problem_; }

    // The start of every staging folder's name, which no profile takes.
    static constexpr const char* kPrefix = "~TempDirectory";

private:
    std::filesystem::path folder_;
    std::string problem_;
};

}  // namespace cms
