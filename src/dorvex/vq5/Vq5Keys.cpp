/*
 * Creates, stores, loads and checks the DSA key pair and the scramble settings of an installation.
 * Signing asks for the full settings, which are read from the private file or generated under a
 * lock between processes on first use; checking asks for the public part and never creates files.
 * Both paths load through Vq5ParseKeyFile, which tries the numbers out before it hands them over.
 * The DSA numbers are kept as hex text and become OpenSSL keys only when a context or a PEM block
 * is made.
 */
#include "dorvex/vq5/Vq5Keys.h"

#include "dorvex/vq5/Vq5Guids.h"
#include "dorvex/vq5/Vq5Log.h"
#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvex {

namespace {

constexpr std::size_t kMaxKeyFileBytes = 64 * 1024;

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Returns the number as hex text, or an empty string when the key has no such number.
// Vq5GenerateKeys relies on the empty string to detect failure.
std::string BnParam(EVP_PKEY* key, const char* name) {
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &bn) != 1) return {};
    char* hex = BN_bn2hex(bn);
    std::string out = hex ? hex : "";
    OPENSSL_free(hex);
    BN_clear_free(bn);
    return out;
}

std::string BytesToHex(const std::uint8_t* data, std::size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

// Accepts exactly two digits per byte, in either case: "a5" gives 10 * 16 + 5 = 165. On a bad
// digit the bytes before it have already been written to out.
bool HexToBytes(std::string_view hex, std::uint8_t* out, std::size_t n) {
    if (hex.size() != 2 * n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[2 * i + k];
            int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                                                                : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        out[i] = static_cast<std::uint8_t>(v);
    }
    return true;
}

bool IsHexNumber(const std::string& s) {
    // 1024 hex digits hold 4096 bits, which bounds the size of the numbers handed to OpenSSL.
    if (s.empty() || s.size() > 1024) return false;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A pair whose x does not belong to y would sign recordings nobody can verify.
bool KeysWork(const Vq5Keys& keys) {
    ds_context* verifier = ds_verifier_create(&keys.key, kVq5SignatureType);
    if (!verifier) return false;
    bool ok = true;
    // Without x there is nothing to sign with, so public settings pass as soon as a verifier can
    // be built from them.
    if (keys.HasPrivate()) {
        ds_context* signer = ds_signer_create(&keys.key, kVq5SignatureType);
        // ds_sign compares the capacity with the largest DER signature, 48 bytes for a 160-bit q,
        // and not with the 40 bytes it writes, so a 40-byte buffer would be refused.
        unsigned char sig[64];
        static const char probe[] = "key check";
        ok = signer != nullptr;
        if (ok) {
            // Signer and verifier must digest the same bytes; here both take the text with its
            // terminating zero.
            ds_update(signer, probe, sizeof probe);
            ds_update(verifier, probe, sizeof probe);
            ok = ds_sign(signer, sig, sizeof sig) == kVq5SignatureLength && ds_verify(verifier, sig);
        }
        ds_destroy(signer);
    }
    ds_destroy(verifier);
    return ok;
}

// Serialises key creation between processes, so that two programs starting
// at once end up with one key pair.
class KeyLock {
public:
    KeyLock() {
        std::filesystem::path dir = platform::LockDir();
        // Close-on-exec keeps a program started meanwhile from inheriting the descriptor, which
        // would hold the lock beyond this object's life.
        m_fd = ::open((dir / "vq5-signing-key.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Blocks until the current holder closes its descriptor.
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~KeyLock() {
        // Closing the descriptor releases the lock. The lock file itself stays for the next user.
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace

std::filesystem::path Vq5KeyFilePath() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VELMORA_VQ5_KEY"); env && *env) return env;
    return platform::VelmoraConfigDir() / "vq5-signing.key";
}

std::filesystem::path Vq5PublicKeyFilePath() {
    if (const char* env = std::getenv("VELMORA_VQ5_PUBKEY"); env && *env) return env;
    // Follows a changed private path too: with VELMORA_VQ5_KEY=/a/my.key the public file is
    // /a/my.pub.
    std::filesystem::path p = Vq5KeyFilePath();
    p.replace_extension(".pub");
    return p;
}

// Works in two stages: the first makes the domain parameters p, q and g, the second makes x and y
// from them. Each step runs only if the one before succeeded, and out is written only at the end,
// so a failure leaves it as it was.
bool Vq5GenerateKeys(Vq5Keys* out, std::string* error) {
    EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr);
    EVP_PKEY* params = nullptr;
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* kctx = nullptr;
    // q is fixed at 160 bits because MakeDsaKey refuses a longer one: r and s must each fit in 20
    // bytes.
    bool ok = pctx && EVP_PKEY_paramgen_init(pctx) == 1 && EVP_PKEY_CTX_set_dsa_paramgen_bits(pctx, 1024) == 1 &&
              EVP_PKEY_CTX_set_dsa_paramgen_q_bits(pctx, 160) == 1 &&
              EVP_PKEY_CTX_set_dsa_paramgen_md(pctx, EVP_sha1()) == 1 && EVP_PKEY_paramgen(pctx, &params) == 1;
    if (ok) ok = (kctx = EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr)) != nullptr;
    if (ok) ok = EVP_PKEY_keygen_init(kctx) == 1 && EVP_PKEY_keygen(kctx, &key) == 1;
    Vq5Keys keys;
    if (ok) {
        keys.key.bits = 1024;
        keys.key.p = BnParam(key, OSSL_PKEY_PARAM_FFC_P);
        keys.key.q = BnParam(key, OSSL_PKEY_PARAM_FFC_Q);
        keys.key.g = BnParam(key, OSSL_PKEY_PARAM_FFC_G);
        keys.key.y = BnParam(key, OSSL_PKEY_PARAM_PUB_KEY);
        keys.key.x = BnParam(key, OSSL_PKEY_PARAM_PRIV_KEY);
        ok = !keys.key.p.empty() && !keys.key.q.empty() && !keys.key.g.empty() && !keys.key.y.empty() &&
             !keys.key.x.empty() && RAND_bytes(keys.scrambleKey.data(), 16) == 1 &&
             RAND_bytes(keys.scrambleIv.data(), 16) == 1;
    }
    // These functions accept null, so one cleanup serves success and a failure at any stage.
    EVP_PKEY_free(key);
    EVP_PKEY_CTX_free(kctx);
    EVP_PKEY_free(params);
    EVP_PKEY_CTX_free(pctx);
    if (!ok) {
        SetError(error, "cannot generate a DSA key pair");
        return false;
    }
    *out = std::move(keys);
    return true;
}

std::string Vq5FormatKeyFile(const Vq5Keys& keys, bool withPrivate) {
    std::string out;
    out += withPrivate ? "# Velmora VQ5 recording key: signs recordings. Keep it private.\n"
                       : "# Velmora VQ5 recording key, public part: checks recordings.\n";
    out += "bits=" + std::to_string(keys.key.bits) + "\n";
    out += "p=" + Upper(keys.key.p) + "\n";
    out += "q=" + Upper(keys.key.q) + "\n";
    out += "g=" + Upper(keys.key.g) + "\n";
    out += "y=" + Upper(keys.key.y) + "\n";
    // Leaving out this line is, apart from the heading, the only difference between the two files;
    // the scramble key and vector below go into both.
    if (withPrivate) out += "x=" + Upper(keys.key.x) + "\n";
    out += "scramble_key=" + BytesToHex(keys.scrambleKey.data(), 16) + "\n";
    out += "scramble_iv=" + BytesToHex(keys.scrambleIv.data(), 16) + "\n";
    return out;
}

// Collects the name=value lines first and checks them afterwards, so their order does not matter.
// Unknown names are ignored and a repeated name keeps its last value. out is assigned only once
// everything has passed.
bool Vq5ParseKeyFile(std::string_view text, Vq5Keys* out, std::string* error) {
    std::map<std::string, std::string, std::less<>> values;
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        // A last line without a newline ends the loop by moving to the end of the text.
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        ++lineNo;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        // Blanks are stripped at the ends of the line only, not around the sign: "p = 1F" defines
        // the name "p " and leaves p missing.
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            SetError(error, "line " + std::to_string(lineNo) + " is not name=value");
            return false;
        }
        values[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    Vq5Keys keys;
    for (auto [name, field] : {std::pair{"p", &keys.key.p}, std::pair{"q", &keys.key.q},
                               std::pair{"g", &keys.key.g}, std::pair{"y", &keys.key.y}}) {
        auto it = values.find(name);
        if (it == values.end() || !IsHexNumber(it->second)) {
            SetError(error, std::string("missing or malformed ") + name);
            return false;
        }
        *field = Upper(it->second);
    }
    // x is optional, since a public file has none, but if present it must be well formed.
    if (auto it = values.find("x"); it != values.end()) {
        if (!IsHexNumber(it->second)) {
            SetError(error, "malformed x");
            return false;
        }
        keys.key.x = Upper(it->second);
    }
    // Optional as well; the default stays when the line is missing. MakeDsaKey does not read it,
    // so the real key size comes from p.
    if (auto it = values.find("bits"); it != values.end()) keys.key.bits = std::atoi(it->second.c_str());
    auto sk = values.find("scramble_key");
    auto sv = values.find("scramble_iv");
    // Each value must be exactly 32 hex digits for its 16 bytes.
    if (sk == values.end() || !HexToBytes(sk->second, keys.scrambleKey.data(), 16) || sv == values.end() ||
        !HexToBytes(sv->second, keys.scrambleIv.data(), 16)) {
        SetError(error, "missing or malformed scramble_key or scramble_iv");
        return false;
    }
    // Well-formed hex can still be a mismatched pair, so the numbers are tried with a test
    // signature when x is there.
    if (!KeysWork(keys)) {
        SetError(error, "the DSA numbers do not form a usable key");
        return false;
    }
    *out = std::move(keys);
    return true;
}

Vq5Keys Vq5PublicPart(const Vq5Keys& keys) {
    Vq5Keys pub = keys;
    // clear() only resets the length and would leave the digits in the buffer, so they are
    // overwritten first.
    std::fill(pub.key.x.begin(), pub.key.x.end(), '\0');
    pub.key.x.clear();
    return pub;
}

bool Vq5LoadKeyFile(const std::filesystem::path& path, Vq5Keys* out, std::string* error) {
    std::string why;
    // The size limit keeps a wrong path from pulling a huge file into memory.
    auto text = platform::ReadFileBytes(path, kMaxKeyFileBytes, &why);
    if (!text) {
        SetError(error, why);
        return false;
    }
    bool ok = Vq5ParseKeyFile(*text, out, &why);
    // The text may contain x, so it is overwritten whether or not parsing succeeded.
    std::fill(text->begin(), text->end(), '\0');
    if (!ok) SetError(error, path.string() + ": " + why);
    return ok;
}

bool Vq5WriteKeyFiles(const Vq5Keys& keys, const std::filesystem::path& privatePath,
                      const std::filesystem::path& publicPath, std::string* error) {
    for (const auto& p : {privatePath, publicPath}) {
        if (p.has_parent_path() && !platform::EnsurePrivateDir(p.parent_path(), false, error)) return false;
    }
    // The private file goes last because Vq5InstalledSigningKeys takes its presence as the sign
    // that a pair exists. If this write fails, no new private file is left behind and the next
    // start can generate again.
    if (!platform::WriteFileAtomic(publicPath, Vq5FormatKeyFile(keys, false), 0644, error)) return false;
    std::string secret = Vq5FormatKeyFile(keys, true);
    bool ok = platform::WriteFileAtomic(privatePath, secret, 0600, error);
    std::fill(secret.begin(), secret.end(), '\0');
    return ok;
}

std::shared_ptr<const Vq5Keys> Vq5InstalledSigningKeys(std::string* error) {
    const std::filesystem::path privatePath = Vq5KeyFilePath();
    const std::filesystem::path publicPath = Vq5PublicKeyFilePath();
    // Taken before the check for the file: a second process waits here, then finds the finished
    // key of the first and loads it instead of making its own.
    KeyLock lock;
    auto keys = std::make_shared<Vq5Keys>();
    std::error_code ec;
    if (std::filesystem::exists(privatePath, ec)) {
        // A broken file is reported and never replaced: a new pair could not verify the recordings
        // signed with the old one.
        if (!Vq5LoadKeyFile(privatePath, keys.get(), error)) return nullptr;
        if (!keys->HasPrivate()) {
            SetError(error, privatePath.string() + " holds no private key");
            return nullptr;
        }
        struct stat st {};
        // The mask covers the group and other bits: 0644 & 077 = 044 warns, 0600 & 077 = 0 does
        // not. The key is used either way.
        if (::stat(privatePath.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            qCWarning(lcVq5).noquote() << "the recording key" << QString::fromStdString(privatePath.string())
                                       << "is readable by other users; it should be 0600";
        }
        // Restores a missing public file from the private settings. A failure is only logged,
        // because signing does not need that file.
        if (!std::filesystem::exists(publicPath, ec)) {
            std::string why;
            if (!platform::WriteFileAtomic(publicPath, Vq5FormatKeyFile(*keys, false), 0644, &why)) {
                qCWarning(lcVq5).noquote() << "cannot write the public recording key:" << QString::fromStdString(why);
            }
        }
        return keys;
    }
    if (!Vq5GenerateKeys(keys.get(), error)) return nullptr;
    if (!Vq5WriteKeyFiles(*keys, privatePath, publicPath, error)) return nullptr;
    qCInfo(lcVq5).noquote() << "created the recording key" << QString::fromStdString(privatePath.string());
    return keys;
}

std::shared_ptr<const Vq5Keys> Vq5InstalledPublicKeys(std::string* error) {
    auto keys = std::make_shared<Vq5Keys>();
    std::error_code ec;
    const std::filesystem::path publicPath = Vq5PublicKeyFilePath();
    if (std::filesystem::exists(publicPath, ec)) {
        // A public file that exists but cannot be loaded is an error; the private file is tried
        // only when there is no public one. Vq5PublicPart then drops x in case the path names a
        // full settings file.
        if (!Vq5LoadKeyFile(publicPath, keys.get(), error)) return nullptr;
        *keys = Vq5PublicPart(*keys);
        return keys;
    }
    const std::filesystem::path privatePath = Vq5KeyFilePath();
    if (std::filesystem::exists(privatePath, ec)) {
        if (!Vq5LoadKeyFile(privatePath, keys.get(), error)) return nullptr;
        *keys = Vq5PublicPart(*keys);
        return keys;
    }
    SetError(error, "no recording key is installed (" + publicPath.string() + ")");
    return nullptr;
}

// Returns an empty string when the key cannot be built or written.
std::string Vq5PublicKeyPem(const Vq5Keys& keys) {
    EVP_PKEY* pkey = MakeDsaKey(keys.key, false);
    BIO* bio = pkey ? BIO_new(BIO_s_mem()) : nullptr;
    std::string pem;
    if (bio && PEM_write_bio_PUBKEY(bio, pkey) == 1) {
        char* data = nullptr;
        // data points into memory owned by the BIO, so the text must be copied before BIO_free.
        long n = BIO_get_mem_data(bio, &data);
        if (n > 0) pem.assign(data, static_cast<std::size_t>(n));
    }
    BIO_free(bio);
    EVP_PKEY_free(pkey);
    return pem;
}

}  // namespace dorvex
