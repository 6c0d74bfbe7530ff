/*
 * Exercises the key store through real files: it lets the library create a signing pair, reads it
 * back through the private and the public lookup, redirects the lookup with environment variables,
 * and feeds damaged text to the parser. The tests share the config directory and the process
 * environment, so installed keys are removed before a test relies on their absence, and variables
 * are unset after use. Expected key values come from the pair first returned or from TestKeys().
 */
#include "dorvex/vq5/Vq5Keys.h"

#include "Vq5TestSupport.h"

#include "platform/AppPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

using namespace vq5test;

namespace {

// The mask drops the file type bits, so a regular file with st_mode 0100600 compares as 0600.
mode_t Mode(const std::filesystem::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
}

std::string Text(const std::filesystem::path& p) {
    Bytes b = ReadAll(p.string());
    return std::string(b.begin(), b.end());
}

}  // namespace

TEST(Vq5Keys, FirstUseCreatesAPrivateAndAPublicFile) {
    RemoveInstalledKeys();
    const auto privatePath = platform::VelmoraConfigDir() / "vq5-signing.key";
    const auto publicPath = platform::VelmoraConfigDir() / "vq5-signing.pub";
    EXPECT_EQ(privatePath, dorvex::Vq5KeyFilePath());
    EXPECT_EQ(publicPath, dorvex::Vq5PublicKeyFilePath());
    // This has to come before the signing lookup below, which creates both files. It shows that
    // asking for public keys alone does not generate a pair.
    EXPECT_EQ(nullptr, dorvex::Vq5InstalledPublicKeys());

    auto keys = dorvex::Vq5InstalledSigningKeys();
    ASSERT_NE(nullptr, keys);
    EXPECT_TRUE(keys->HasPrivate());
    EXPECT_EQ(0600u, Mode(privatePath));
    EXPECT_EQ(0644u, Mode(publicPath));
    // The leading newline ties the match to the start of a line, so a longer name ending in x
    // cannot satisfy it. The same search must fail on the public file, which may not carry the
    // private value.
    EXPECT_NE(std::string::npos, Text(privatePath).find("\nx="));
    EXPECT_EQ(std::string::npos, Text(publicPath).find("\nx="));

    // A second lookup must give back the stored pair; equal y, x and scramble key show that no new
    // pair was generated.
    auto again = dorvex::Vq5InstalledSigningKeys();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(keys->key.y, again->key.y);
    EXPECT_EQ(keys->key.x, again->key.x);
    EXPECT_EQ(keys->scrambleKey, again->scrambleKey);

    auto pub = dorvex::Vq5InstalledPublicKeys();
    ASSERT_NE(nullptr, pub);
    EXPECT_FALSE(pub->HasPrivate());
    EXPECT_EQ(keys->key.y, pub->key.y);
    EXPECT_EQ(keys->scrambleIv, pub->scrambleIv);

    // Without the public file the public part comes from the private one.
    std::filesystem::remove(publicPath);
    pub = dorvex::Vq5InstalledPublicKeys();
    ASSERT_NE(nullptr, pub);
    EXPECT_FALSE(pub->HasPrivate());
    EXPECT_EQ(keys->key.p, pub->key.p);
    RemoveInstalledKeys();
}

TEST(Vq5Keys, EnvironmentPointsAtAnInstalledKey) {
    RemoveInstalledKeys();
    const std::string dir = TempFile("installed");
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(dorvex::Vq5WriteKeyFiles(*TestKeys(), dir + "/site.key", dir + "/site.pub"));
    setenv("VELMORA_VQ5_KEY", (dir + "/site.key").c_str(), 1);
    // With no public path configured, the public name follows from the private one: site.key leads
    // to site.pub in the same directory.
    EXPECT_EQ(dir + "/site.pub", dorvex::Vq5PublicKeyFilePath().string());
    auto keys = dorvex::Vq5InstalledSigningKeys();
    ASSERT_NE(nullptr, keys);
    EXPECT_EQ(TestKeys()->key.x, keys->key.x);
    setenv("VELMORA_VQ5_PUBKEY", (dir + "/other.pub").c_str(), 1);
    // The named public file is missing: the private file still answers.
    ASSERT_NE(nullptr, dorvex::Vq5InstalledPublicKeys());
    // The environment outlives this test, so a variable left set would redirect key lookups in
    // tests that run later in the process.
    unsetenv("VELMORA_VQ5_PUBKEY");
    unsetenv("VELMORA_VQ5_KEY");
    EXPECT_FALSE(std::filesystem::exists(platform::VelmoraConfigDir() / "vq5-signing.key"));
}

TEST(Vq5Keys, BrokenSettingsAreRefused) {
    const std::string good = dorvex::Vq5FormatKeyFile(*TestKeys(), true);
    dorvex::Vq5Keys other;
    ASSERT_TRUE(dorvex::Vq5GenerateKeys(&other));

    // Works on a fresh copy of the good text, so the cases stay independent. For "p" it finds
    // "\np=", steps over the newline and replaces up to the next one; an empty value leaves "#" in
    // place of the setting. The name must exist below the first line, because the search needs a
    // newline before it.
    auto replaceLine = [&](const std::string& name, const std::string& value) {
        std::string text = good;
        std::size_t at = text.find("\n" + name + "=") + 1;
        std::size_t eol = text.find('\n', at);
        return text.replace(at, eol - at, value.empty() ? std::string("#") : name + "=" + value);
    };
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"missing p", replaceLine("p", "")},
        {"p not hexadecimal", replaceLine("p", "12G4")},
        {"short scramble key", replaceLine("scramble_key", "00112233")},
        {"x of another key pair", replaceLine("x", other.key.x)},
        {"q wider than 160 bits", replaceLine("q", other.key.p)},
        {"not name=value", good + "garbage\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dorvex::Vq5Keys keys;
        std::string error;
        EXPECT_FALSE(dorvex::Vq5ParseKeyFile(c.text, &keys, &error));
        EXPECT_FALSE(error.empty());
    }
    // The unaltered text has to parse, otherwise the refusals above would prove nothing. The error
    // argument may be left out.
    dorvex::Vq5Keys keys;
    ASSERT_TRUE(dorvex::Vq5ParseKeyFile(good, &keys));
    EXPECT_EQ(TestKeys()->key.g, keys.key.g);
    ASSERT_TRUE(dorvex::Vq5ParseKeyFile(dorvex::Vq5FormatKeyFile(*TestKeys(), false), &keys));
    EXPECT_FALSE(keys.HasPrivate());

    // A broken installed key stops signing rather than being replaced.
    RemoveInstalledKeys();
    const auto privatePath = platform::VelmoraConfigDir() / "vq5-signing.key";
    // Forty bytes cut the file off early, so it exists but cannot be parsed.
    WriteAll(privatePath.string(), Bytes(good.begin(), good.begin() + 40));
    std::string error;
    EXPECT_EQ(nullptr, dorvex::Vq5InstalledSigningKeys(&error));
    EXPECT_NE(std::string::npos, error.find("vq5-signing.key"));
    RemoveInstalledKeys();
}
