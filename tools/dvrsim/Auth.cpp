/*
 * Checks the Authorization header of a request against one device's user name and password, and
 * writes the 401 challenge for a refused one. Check picks the scheme from the header's first word
 * and `mode`; a Digest answer is parsed into fields, compared with the nonce and opaque value of
 * this object, and then recomputed. Both values are drawn once in the constructor, so an answer
 * made for another Auth object does not match.
 */
#include "Auth.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <strings.h>

#include <cstring>
#include <map>

namespace dvrsim {

namespace {

std::string Hex(const unsigned char* data, std::size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(kHex[data[i] >> 4]);
        out.push_back(kHex[data[i] & 15]);
    }
    return out;
}

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    return Hex(digest, size);
}

std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
    return Hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

// Five bytes need 4 * ((5 + 2) / 3) = 8 characters; the extra one holds the zero that
// EVP_EncodeBlock appends, and the resize drops it.
std::string Base64(const std::string& text) {
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both texts.
bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Case is ignored and one space must follow the word; the size test keeps header[n] inside the
// text.
bool StartsWithWord(const std::string& header, const char* word, std::string& rest) {
    std::size_t n = std::strlen(word);
    if (header.size() <= n || strncasecmp(header.c_str(), word, n) != 0 || header[n] != ' ') return false;
    rest = header.substr(n + 1);
    return true;
}

bool IsHexText(const std::string& text) {
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// The key=value and key="value" pairs of a Digest header, split by commas;
// false when the list does not parse or names a key twice.
bool DigestFields(const std::string& text, std::map<std::string, std::string>& fields) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t eq = text.find('=', i);
        if (eq == std::string::npos || eq == i) return false;
        const std::string key = text.substr(i, eq - i);
        i = eq + 1;
        std::string value;
        // A quoted value runs to the next quote, so commas and "=" inside it stay: uri="/a?x=1,2"
        // gives /a?x=1,2.
        if (i < text.size() && text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t comma = text.find(',', i);
            value = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            i = comma == std::string::npos ? text.size() : comma;
        }
        if (!fields.emplace(key, value).second) return false;
        while (i < text.size() && text[i] == ' ') ++i;
        // The test also steps over the comma, which puts `i` at the next pair.
        if (i < text.size() && text[i++] != ',') return false;
    }
    return !fields.empty();
}

}  // namespace

Auth::Auth() : nonce_(RandomHex(16)), opaque_(RandomHex(8)) {}

bool Auth::Check(const httplib::Request& request, const std::string& mode, const std::string& user,
                 const std::string& password) const {
    const std::string header = request.get_header_value("Authorization");
    std::string rest;
    if (mode != "digest" && StartsWithWord(header, "Basic", rest)) {
        return SameText(rest, Base64(user + ":" + password));
    }
    if (mode != "basic" && StartsWithWord(header, "Digest", rest)) {
        std::map<std::string, std::string> f;
        if (!DigestFields(rest, f)) return false;
        // Reading f[...] yields an empty text for a field that was not sent, so a missing realm or
        // nonce fails here. The optional "algorithm" below is therefore asked for with count().
        if (!SameText(f["username"], user) || f["realm"] != kRealm || f["nonce"] != nonce_ || f["uri"] != request.target)
            return false;
        // The challenge offers qop "auth" with an opaque value and MD5: an
        // answer without them, or with another choice, is not to it.
        if (f["qop"] != "auth" || f["nc"].size() != 8 || !IsHexText(f["nc"]) || f["cnonce"].empty() ||
            f["opaque"] != opaque_ || (f.count("algorithm") && f["algorithm"] != "MD5"))
            return false;
        const std::string ha1 = Md5Hex(user + ":" + kRealm + ":" + password);
        const std::string ha2 = Md5Hex(request.method + ":" + f["uri"]);
        const std::string expected =
            Md5Hex(ha1 + ":" + nonce_ + ":" + f["nc"] + ":" + f["cnonce"] + ":" + f["qop"] + ":" + ha2);
        // Hex writes lowercase digits and the comparison is exact, so the response must be
        // lowercase too.
        return SameText(f["response"], expected);
    }
    return false;
}

// Headers are a multimap, so with "both" the response carries two WWW-Authenticate lines, Digest
// added first.
void Auth::Challenge(httplib::Response& response, const std::string& mode) const {
    response.status = 401;
    if (mode != "basic") {
        response.headers.emplace("WWW-Authenticate", std::string("Digest realm=\"") + kRealm + "\", qop=\"auth\", nonce=\"" +
                                                         nonce_ + "\", opaque=\"" + opaque_ + "\", algorithm=MD5");
    }
    if (mode != "digest") response.headers.emplace("WWW-Authenticate", std::string("Basic realm=\"") + kRealm + "\"");
    response.set_content("401 Unauthorized", "text/plain");
}

}  // namespace dvrsim
