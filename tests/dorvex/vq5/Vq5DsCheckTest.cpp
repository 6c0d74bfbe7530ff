/*
 * Signs recordings, alters or cuts copies of them, and checks what vq5_dscheck reports. The report
 * answers separate questions: status tells how far the check could go, header_valid covers the
 * header signature, and each interval is one signed run of packets with its own verdict. A
 * complete but altered file therefore still counts as checked. Most tests pass the fixed test keys
 * through Check; the ones that rely on installed keys remove those first, because the installed
 * pair is state that outlives a single test.
 */
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/Vq5DsCheck.h"
#include "dorvex/vq5/Vq5Guids.h"
#include "dorvex/vq5/Vq5Keys.h"

#include "Vq5TestSupport.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/dsa.h>

#include <cstdio>
#include <cstdlib>

using namespace vq5test;

namespace {

// 35 one-second frames, signed every 10 s: runs end at packets 10, 20, 30
// and, at close, 34.
std::string Signed35(const std::string& name) {
    const std::string path = TempFile(name);
    Recording r;
    r.frames = 35;
    WriteRecording(path, r);
    return path;
}

// Passes the test keys explicitly, so the result does not depend on which keys are installed. The
// return value is dropped because callers look at report.status.
VQ5_DSCHECK_REPORT Check(const std::string& path) {
    VQ5_DSCHECK_REPORT report;
    vq5_dscheck(path.c_str(), &report, *TestKeys());
    return report;
}

// Flattens the verdicts into one vector, so a single comparison covers both the number of runs and
// which of them failed.
std::vector<bool> Validity(const VQ5_DSCHECK_REPORT& report) {
    std::vector<bool> out;
    for (const auto& i : report.intervals) out.push_back(i.valid);
    return out;
}

// Returns the raw result of std::system, so callers may only compare it with 0, which means the
// command succeeded.
int RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

}  // namespace

TEST(Vq5DsCheck, AnUntouchedFileVerifies) {
    const std::string path = Signed35("untouched.vq5");
    VQ5_DSCHECK_REPORT report = Check(path);
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, report.status);
    EXPECT_EQ(17, report.type);
    EXPECT_TRUE(report.header_valid);
    // Frames are 1000 ms apart, so the runs hold packets 0 to 10, 11 to 20, 21 to 30 and 31 to 34.
    // A run starts with the packet after the previous run's last one, hence 11000 for the second.
    ASSERT_EQ(4u, report.intervals.size());
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), Validity(report));
    EXPECT_EQ(0, report.intervals[0].first_time);
    EXPECT_EQ(10000, report.intervals[0].last_time);
    EXPECT_EQ(11000, report.intervals[1].first_time);
    EXPECT_EQ(31000, report.intervals[3].first_time);
    EXPECT_EQ(34000, report.intervals[3].last_time);  // the run closed by WriteClose ends with the last packet
}

TEST(Vq5DsCheck, ChangesShowWhereTheyAre) {
    const std::string path = Signed35("changed.vq5");
    const Bytes base = ReadAll(path);
    auto reader = OpenReader(path);
    auto packets = ReadPackets(*reader);
    const std::size_t data = static_cast<std::size_t>(reader->GetDataStart());
    // Adds up to 634, which lies between 28 and 1075, the range the header signature covers, so a
    // change here must fail the header and no run.
    const std::size_t nameAt = 194 + 24 + 256 + 32 + 128;  // camera name field of the camera info

    struct Case {
        const char* what;
        std::size_t offset;
        bool header;
        std::vector<bool> intervals;
    };
    // Packet positions count from the start of the data, so data is added to get file offsets.
    // Packet 15 lies in the second run and packet 3 in the first; only that run may fail, since a
    // bad run does not spoil the ones after it.
    const Case cases[] = {
        {"a payload byte of packet 15", data + static_cast<std::size_t>(packets[15].position) + 14 + 50, true,
         {true, false, true, true}},
        {"the time of packet 3", data + static_cast<std::size_t>(packets[3].position) + 2, true,
         {false, true, true, true}},
        {"the camera name", nameAt, false, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the untouched bytes, so changes do not add up.
        Bytes b = base;
        // Flipping a bit alters the byte whatever its value was, which storing a constant would
        // not guarantee.
        b[c.offset] ^= 0x20;
        const std::string changed = TempFile("changed-copy.vq5");
        WriteAll(changed, b);
        VQ5_DSCHECK_REPORT report = Check(changed);
        EXPECT_EQ(VQ5_DSCHECK_CHECKED, report.status);
        EXPECT_EQ(c.header, report.header_valid);
        EXPECT_EQ(c.intervals, Validity(report));
    }
}

TEST(Vq5DsCheck, StatusSaysWhatCouldNotBeChecked) {
    const std::string unsignedFile = TempFile("unsigned.vq5");
    Recording plain;
    plain.sign = false;
    WriteRecording(unsignedFile, plain);
    VQ5_DSCHECK_REPORT report = Check(unsignedFile);
    EXPECT_EQ(VQ5_DSCHECK_NOT_SIGNED, report.status);
    EXPECT_EQ(0, report.type);

    const std::string path = Signed35("status.vq5");
    Bytes b = ReadAll(path);
    // The signature object starts at 1075 in these files and its type field sits 24 bytes in. Type
    // 17 is the one the other tests verify; 18 must be refused, yet still be reported as found.
    PutLE32At(b, 1075 + 24, 18);  // signature type
    const std::string other = TempFile("type18.vq5");
    WriteAll(other, b);
    report = Check(other);
    EXPECT_EQ(VQ5_DSCHECK_UNSUPPORTED, report.status);
    EXPECT_EQ(18, report.type);

    report = Check(TempFile("missing.vq5"));
    EXPECT_EQ(VQ5_DSCHECK_NOT_VQ5, report.status);

    RemoveInstalledKeys();  // a home without a key
    // Without a key argument the check falls back on the installed keys, and none are left at this
    // point.
    EXPECT_EQ(VQ5_DSCHECK_BROKE_OFF, vq5_dscheck(path.c_str(), &report));
    // A null report leaves nowhere to put a result, so the call returns -1.
    EXPECT_EQ(-1, vq5_dscheck(path.c_str(), nullptr));
}

TEST(Vq5DsCheck, DamagedAndIncompleteFilesAreNotReportedAsChecked) {
    const std::string path = Signed35("damaged.vq5");
    const Bytes base = ReadAll(path);
    auto reader = OpenReader(path);
    auto packets = ReadPackets(*reader);
    const std::size_t data = static_cast<std::size_t>(reader->GetDataStart());

    struct Case {
        const char* what;
        Bytes bytes;
        int status;
        std::size_t intervals;
    };
    // Both cuts fall at packet 25, in the third run. Runs one and two, ending at packets 10 and
    // 20, are complete; packets 21 to 24 have lost their closing signature and appear in no
    // interval.
    Bytes cutInPacket(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(data + packets[25].position + 30));
    Bytes cutAtPacket(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(data + packets[25].position));
    Bytes appended = base;
    appended.push_back(0);
    Bytes damagedPacket = base;
    // Overwrites the first byte of packet 22, which holds the stream number. Reading cannot get
    // past it, so again two runs remain.
    damagedPacket[data + static_cast<std::size_t>(packets[22].position)] = 9;  // a stream that does not exist
    const Case cases[] = {
        {"cut inside a packet", cutInPacket, VQ5_DSCHECK_TRUNCATED, 2},
        {"cut between packets", cutAtPacket, VQ5_DSCHECK_TRUNCATED, 2},
        {"a damaged packet", damagedPacket, VQ5_DSCHECK_TRUNCATED, 2},
        {"bytes after the end", appended, VQ5_DSCHECK_TRUNCATED, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = TempFile("damaged-copy.vq5");
        WriteAll(damaged, c.bytes);
        VQ5_DSCHECK_REPORT report = Check(damaged);
        EXPECT_EQ(c.status, report.status);
        EXPECT_TRUE(report.header_valid);
        EXPECT_EQ(c.intervals, report.intervals.size());
        for (const auto& i : report.intervals) EXPECT_TRUE(i.valid);
    }

    // Copies taken while recording are unfinished files, whether their last
    // counted packet is signed or not and whatever follows it: never
    // "checked", though every counted run verifies.
    const std::string live = TempFile("live.vq5");
    auto w = OpenWriter(live, true, 2000);
    w->WriteHeader();
    for (int i = 0; i < 15; ++i) {
        Bytes p = Payload(i, 100);
        w->PushFrame(kT0 + 1000 * i, 0, i % 5 == 0, 0, p.data(), 100);
        const std::string copy = TempFile("live-copy.vq5");
        CopyFile(live, copy);
        // Lets i = 2, 6, 10 and 14 through, so four of the fifteen copies are checked.
        if (i % 4 != 2) continue;
        SCOPED_TRACE(i);
        VQ5_DSCHECK_REPORT report = Check(copy);
        EXPECT_EQ(VQ5_DSCHECK_UNFINISHED, report.status);
        EXPECT_TRUE(report.header_valid);
        for (const auto& interval : report.intervals) EXPECT_TRUE(interval.valid);
    }
    w->WriteClose();
    // The same file turns from unfinished to checked once WriteClose has run.
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, Check(live).status);
}

TEST(Vq5DsCheck, AHeaderLongerThan8192BytesIsNotValid) {
    const std::string path = TempFile("long-header.vq5");
    auto w = OpenWriter(path, true, 10000, 9000);
    w->WriteHeader();
    Bytes p = Payload(0, 10);
    w->PushFrame(kT0, 0, true, 0, p.data(), 10);
    w->WriteClose();
    VQ5_DSCHECK_REPORT report = Check(path);
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, report.status);
    EXPECT_FALSE(report.header_valid);
    // A changed camera name still leaves the runs listed, but a header over the limit yields no
    // intervals at all, although the status is still checked.
    EXPECT_TRUE(report.intervals.empty());
}

TEST(Vq5DsCheck, InstalledKeysSignAndCheckWithoutBeingNamed) {
    RemoveInstalledKeys();
    const std::string path = TempFile("installed.vq5");
    {
        CVQ5WriteFile w(path.c_str());  // creates this home's key pair
        // Signing has to be chosen before WriteHeader, as the header carries the signature object.
        // The arguments are the signature type and the run length in milliseconds.
        ASSERT_TRUE(w.SetDS(17, 10000));
        auto* codec = new CVideoCodec(9);
        codec->Init(352, 240);
        ASSERT_TRUE(w.video_stream_open(0, codec));
        w.WriteHeader();
        Bytes p = Payload(0, 10);
        w.PushFrame(kT0, 0, true, 0, p.data(), 10);
        w.WriteClose();
    }
    // The check needs only the public file.
    std::filesystem::remove(dorvex::Vq5KeyFilePath());
    VQ5_DSCHECK_REPORT report;
    EXPECT_EQ(VQ5_DSCHECK_CHECKED, vq5_dscheck(path.c_str(), &report));
    EXPECT_TRUE(report.header_valid);
    ASSERT_EQ(1u, report.intervals.size());
    EXPECT_TRUE(report.intervals[0].valid);
    // Another key pair does not verify it.
    EXPECT_FALSE(Check(path).header_valid);
    // Leaves no key pair behind for tests that expect a home without one.
    RemoveInstalledKeys();
}

TEST(Vq5DsCheck, TheOpensslToolVerifiesTheHeaderSignature) {
    if (RunQuiet("openssl version") != 0) GTEST_SKIP() << "no openssl tool";
    const std::string path = Signed35("openssl.vq5");
    auto reader = OpenReader(path);
    const Bytes b = ReadAll(path);
    const std::size_t sigObject = static_cast<std::size_t>(reader->GetSignatureOffset());
    // The ranges below depend on this offset, so the test stops if the header layout moves.
    ASSERT_EQ(1075u, sigObject);

    // The signed bytes: from offset 28 up to the signature object.
    const std::string signedBytes = TempFile("header.bin");
    WriteAll(signedBytes, Bytes(b.begin() + 28, b.begin() + static_cast<std::ptrdiff_t>(sigObject)));
    // The tool reads DSA signatures DER-encoded.
    const std::uint8_t* sig = b.data() + sigObject + 32;
    DSA_SIG* dsaSig = DSA_SIG_new();
    // The file stores the two numbers r and s as 20 big-endian bytes each, starting 32 bytes into
    // the object. DSA_SIG_set0 takes ownership of both, so DSA_SIG_free releases them too.
    DSA_SIG_set0(dsaSig, BN_bin2bn(sig, 20, nullptr), BN_bin2bn(sig + 20, 20, nullptr));
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_DSA_SIG allocates the output itself, which is why it is released
    // with OPENSSL_free.
    int derLength = i2d_DSA_SIG(dsaSig, &der);
    DSA_SIG_free(dsaSig);
    const std::string sigFile = TempFile("header.sig");
    WriteAll(sigFile, Bytes(der, der + derLength));
    OPENSSL_free(der);
    const std::string pem = dorvex::Vq5PublicKeyPem(*TestKeys());
    ASSERT_FALSE(pem.empty());
    const std::string pemFile = TempFile("public.pem");
    WriteAll(pemFile, Bytes(pem.begin(), pem.end()));

    const std::string verify = "openssl dgst -sha1 -verify " + pemFile + " -signature " + sigFile + " ";
    EXPECT_EQ(0, RunQuiet(verify + signedBytes));
    Bytes tampered = ReadAll(signedBytes);
    tampered[100] ^= 1;
    WriteAll(signedBytes, tampered);
    // The same command succeeded just before, so the failure comes from the flipped bit and not
    // from a wrong key or signature file.
    EXPECT_NE(0, RunQuiet(verify + signedBytes));
}
