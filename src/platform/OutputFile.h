#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// A file for the operator (an export, a conversion, a capture, a saved
// picture) written under a temporary name beside its target,
// ".NAME.tmp-XXXXXX", and given the target's name only once it is whole:
// until Commit the target keeps what it held, whatever happens to the write.
// A write that fails or is dropped removes its temporary; one killed leaves
// it behind for RemoveWriteLeftovers. The temporary gets the permissions of
// any new file (0666 less the umask) and stays locked while it is written, so
// a clean-up never takes a write that is still going on.
//
// One thread at a time.
class OutputFile {
public:
    explicit OutputFile(std::filesystem::path target);
    // Drops the temporary unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary, empty. False, with the reason, when the folder
    // refuses it.
    bool Create(std::string* error = nullptr);
    // The temporary's descriptor (-1 before Create and after the end); the
    // caller may write through it or open TempPath itself.
    int Descriptor() const { return fd_; }
    const std::filesystem::path& TempPath() const { return temp_; }
    const std::filesystem::path& Target() const { return target_; }

    // Flushes the temporary to disk and renames it over the target. False,
    // with the reason, when that fails: the target keeps what it held and
    // the temporary stays for CommitAs or Discard (or the destructor).
    bool Commit(std::string* error = nullptr);
    // The same under another name (a part kept under a name of its own).
    bool CommitAs(const std::filesystem::path& name, std::string* error = nullptr);
    // Removes the temporary; the target keeps what it held.
    void Discard();
    // Leaves the temporary where it is, under its own name: a part that
    // could be named neither way is better hidden than lost.
    void Keep();

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
};

// Writes the whole content through an OutputFile.
bool WriteOutputFile(const std::filesystem::path& target, std::string_view content, std::string* error = nullptr);

// True when both paths lead to one existing file, links of either kind
// followed: an output that is its own input would be read while it is
// replaced.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace platform
