/*
 * Seals and opens DVR passwords under a 32-byte key that is read from a file when first needed and
 * then kept in the object. Both directions go through LoadKey, which records its finding in
 * state_. Seal alone may go on to CreateKey, which makes the file while holding a lock file and
 * reads it back. Open never makes a key, since a fresh one could not open a value that already
 * exists.
 */
#include "libcms/config/DvrSecretBox.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "libcms/config/AesGcm.h"
#include "libcms/config/Base64.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

namespace cms {

namespace {

constexpr std::string_view kPrefix = "enc:v1:";
// Binds every sealed value to its purpose and format version.
constexpr std::string_view kAad = "velmora dvr password v1";

// Serialises the creation of the key file between velmora, fennick and quillet
// starting at once, so that two of them never seal under different new keys.
class KeyFileLock {
public:
    KeyFileLock() {
        std::filesystem::path p = platform::LockDir() / "dvr-secret.lock";
        fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // A signal can interrupt the wait for the lock; only that case is tried again.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~KeyFileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    }
    KeyFileLock(const KeyFileLock&) = delete;
    KeyFileLock& operator=(const KeyFileLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

std::filesystem::path DvrSecretBox::DefaultKeyFile() { return platform::VelmoraConfigDir() / "dvr-secret.key"; }

DvrSecretBox::DvrSecretBox(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

DvrSecretBox::~DvrSecretBox() { OPENSSL_cleanse(key_.data(), key_.size()); }

bool DvrSecretBox::IsSealed(std::string_view stored) { return stored.starts_with(kPrefix); }

DvrSecretBox::KeyState DvrSecretBox::LoadKey(std::string* error) {
    // Present and Broken stay for the life of the object, so a later change of the file goes
    // unnoticed. Unknown and Missing look at the disk again, because another program may have
    // created the file in between.
    if (state_ == KeyState::Present || state_ == KeyState::Broken) {
        if (state_ == KeyState::Broken && error) *error = "the key file " + key_file_.string() + " is damaged";
        return state_;
    }
    std::error_code ec;
    if (!std::filesystem::exists(key_file_, ec)) {
        state_ = KeyState::Missing;
        if (error) *error = "there is no key file " + key_file_.string();
        return state_;
    }
    std::string why;
    std::optional<std::string> bytes = platform::ReadFileBytes(key_file_, 4096, &why);
    // Only exactly 32 bytes count as a key. Any other length is Broken rather than Missing, which
    // keeps CreateKey from writing over the file.
    if (!bytes || bytes->size() != key_.size()) {
        state_ = KeyState::Broken;
        if (error) *error = bytes ? "the key file " + key_file_.string() + " is damaged" : why;
        if (bytes) OPENSSL_cleanse(bytes->data(), bytes->size());
        return state_;
    }
    std::memcpy(key_.data(), bytes->data(), key_.size());
    OPENSSL_cleanse(bytes->data(), bytes->size());
    state_ = KeyState::Present;
    return state_;
}

bool DvrSecretBox::CreateKey(std::string* error) {
    KeyFileLock lock;
    // Another program may have made it while this one waited for the lock.
    state_ = KeyState::Unknown;
    // A key that another program wrote meanwhile is taken over; a second one would replace it and
    // leave values sealed under the first unreadable.
    if (LoadKey(nullptr) == KeyState::Present) return true;
    // Broken is remembered, so this second call only fetches the error text that the silent call
    // above left out.
    if (state_ == KeyState::Broken) return LoadKey(error) == KeyState::Present;
    std::array<unsigned char, 32> fresh{};
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        if (error) *error = "no random bytes for a new key";
        return false;
    }
    std::string why;
    bool ok = platform::WriteFileAtomic(
        key_file_, std::string_view(reinterpret_cast<const char*>(fresh.data()), fresh.size()), 0600, &why);
    OPENSSL_cleanse(fresh.data(), fresh.size());
    if (!ok) {
        if (error) *error = why;
        state_ = KeyState::Unknown;
        return false;
    }
    // The key is read back from the file instead of being taken from `fresh`, so this object seals
    // with what later readers will load.
    state_ = KeyState::Unknown;
    return LoadKey(error) == KeyState::Present;
}

std::optional<std::string> DvrSecretBox::Seal(std::string_view clear, std::string* error) {
    if (clear.empty()) return std::string();
    KeyState s = LoadKey(error);
    if (s == KeyState::Missing && !CreateKey(error)) return std::nullopt;
    // Tests state_ because `s` still says Missing after CreateKey has succeeded.
    if (state_ != KeyState::Present) return std::nullopt;

    std::optional<std::string> sealed = AesGcmSeal(key_.data(), kAad, clear, error);
    if (!sealed) return std::nullopt;
    return std::string(kPrefix) + Base64Encode(*sealed);
}

std::optional<std::string> DvrSecretBox::Open(std::string_view stored, std::string* error) {
    if (!IsSealed(stored)) return std::string(stored);
    std::optional<std::string> raw = Base64Decode(stored.substr(kPrefix.size()));
    // Even the shortest sealed value has a nonce and a tag, so less than that is refused before
    // the key is read.
    if (!raw || raw->size() < kGcmNonceBytes + kGcmTagBytes) {
        if (error) *error = "the sealed password is damaged";
        return std::nullopt;
    }
    if (LoadKey(error) != KeyState::Present) return std::nullopt;

    std::optional<std::string> clear = AesGcmOpen(key_.data(), kAad, *raw);
    if (!clear && error) *error = "the sealed password does not open with this user's key";
    return clear;
}

}  // namespace cms
