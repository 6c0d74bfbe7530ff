/*
 * Checks the signatures of a recording: first the one over its header, then one for each run of
 * packets. Both public entry points pass through Guarded, which turns exceptions into a status, to
 * Check, which reads the file and fills the report. A single digest context serves header and
 * packets in file order, and each verification ends one digest and starts the next. The status
 * tells how far the check got; whether signatures matched is in header_valid and the intervals.
 */
#include "dorvex/vq5/Vq5DsCheck.h"

#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/Vq5Keys.h"
#include "dorvex/vq5/Vq5Log.h"
#include "dorvex/vq5/Vq5Signature.h"

#include <cerrno>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvex;

namespace {

constexpr std::int64_t kMaxHeaderLength = 8192;

// Destroys the digest context on every way out of Check, early returns and exceptions included.
struct Verifier {
    ds_context* ctx = nullptr;
    ~Verifier() { ds_destroy(ctx); }
};

// Fills the whole of `out`, whose size sets the number of bytes wanted. Short reads are continued
// and interrupted ones retried; an end of file before the last byte counts as failure.
bool ReadHeaderBytes(const char* path, std::int64_t offset, std::vector<std::uint8_t>* out) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < out->size()) {
        ssize_t n = ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == out->size();
}

// A failed stat gives -1, which the caller's cast turns into the largest 64-bit value, so it does
// not pass for a plausible file size.
std::int64_t FileLength(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 ? st.st_size : -1;
}

// keys: null when the installation has no public key; the check then ends
// with status 1 once it needs one.
int Check(const char* path, VQ5_DSCHECK_REPORT* report, std::shared_ptr<const Vq5Keys> keys) {
    *report = VQ5_DSCHECK_REPORT{};
    CVQ5ReadFile reader;
    // Lets a recording without an index be opened, so that its packets are still checked and the
    // missing index is judged at the end.
    reader.SetIndexRequired(false);
    if (keys) reader.SetKeys(keys);
    if (!reader.Open(path)) return report->status = VQ5_DSCHECK_NOT_VQ5;

    report->type = reader.GetSignatureType();
    if (report->type == 0) return report->status = VQ5_DSCHECK_NOT_SIGNED;
    if (report->type != kVq5SignatureType) return report->status = VQ5_DSCHECK_UNSUPPORTED;

    // The signed header bytes run from the area start up to the signature: offsets 30 and 530
    // would give 500 bytes. The range is tested before the cast, since a negative length would
    // become a huge allocation.
    const std::int64_t headerLength = reader.GetSignatureOffset() - reader.GetSignedAreaStart();
    if (headerLength > kMaxHeaderLength || headerLength < 0) {
        report->header_valid = false;
        return report->status = VQ5_DSCHECK_CHECKED;
    }
    std::vector<std::uint8_t> header(static_cast<std::size_t>(headerLength));
    if (!ReadHeaderBytes(path, reader.GetSignedAreaStart(), &header)) return report->status = VQ5_DSCHECK_BROKE_OFF;

    Verifier verifier;
    if (keys) verifier.ctx = ds_verifier_create(&keys->key, kVq5SignatureType);
    if (!verifier.ctx) return report->status = VQ5_DSCHECK_BROKE_OFF;
    ds_update(verifier.ctx, header.data(), header.size());
    // A header that fails does not end the check; the packet runs are still verified and reported
    // on their own.
    report->header_valid = ds_verify(verifier.ctx, reader.GetSignature().data());

    if (reader.Seek(reader.GetDataStart(), 0) < 0) return report->status = VQ5_DSCHECK_TRUNCATED;
    CVq5Packet packet;
    bool runOpen = false;
    int runFirst = 0;
    std::uint64_t packets = 0;
    int rc;
    while ((rc = reader.ReadPacket(&packet)) == 1) {
        ++packets;
        if (!runOpen) {
            runFirst = packet.time;
            runOpen = true;
        }
        // Bytes are placed one by one, lowest first, so the digest does not depend on the host's
        // byte order. Word 0x0281, size 0x0123 and time 1000 give 81 02 23 01 E8 03 00 00.
        const std::uint8_t block[8] = {
            static_cast<std::uint8_t>(packet.word),
            static_cast<std::uint8_t>(packet.word >> 8),
            static_cast<std::uint8_t>(packet.size),
            static_cast<std::uint8_t>(packet.size >> 8),
            static_cast<std::uint8_t>(packet.time),
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(packet.time) >> 8),
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(packet.time) >> 16),
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(packet.time) >> 24),
        };
        ds_update(verifier.ctx, block, sizeof block);
        ds_update(verifier.ctx, packet.payload, packet.size);
        if (packet.IsDSFrame()) {
            // A signed packet without signature bytes closes its run unproven.
            bool valid = packet.dsLength == kVq5SignatureLength && packet.dsData && ds_verify(verifier.ctx, packet.dsData);
            if (packet.dsLength != kVq5SignatureLength) {
                unsigned char none[kVq5SignatureLength] = {};
                ds_verify(verifier.ctx, none);  // starts the next run's digest
            }
            // The interval includes the signing packet: packets at 0, 40 and 80 ms with the
            // signature on the last give 0 to 80, and the next packet opens a new run.
            report->intervals.push_back({runFirst, packet.time, valid});
            runOpen = false;
        }
    }

    // A read error or a packet count other than the header's counts as damage in any file; index
    // and exact length are required only of a finished one.
    bool damaged = rc < 0 || packets != reader.GetDataPacketCount();
    if (reader.IsFinished()) {
        damaged = damaged || !reader.HasIndex() ||
                  static_cast<std::uint64_t>(FileLength(path)) != reader.GetFileSize();
    }
    if (damaged) {
        Vq5DebugText("the recording ends before its data does (%d, %llu of %llu packets)", rc,
                     static_cast<unsigned long long>(packets),
                     static_cast<unsigned long long>(reader.GetDataPacketCount()));
        return report->status = VQ5_DSCHECK_TRUNCATED;
    }
    // However well its counted packets verify, an unfinished file is no
    // finished recording: bytes may follow that nothing counts or signs.
    if (!reader.IsFinished()) return report->status = VQ5_DSCHECK_UNFINISHED;
    // Packets after the last signature have no interval in the report, so this status is their
    // only trace.
    if (runOpen) return report->status = VQ5_DSCHECK_UNSIGNED_TAIL;
    return report->status = VQ5_DSCHECK_CHECKED;
}

// Without a report there is nowhere to put a result, hence -1. When an exception ends the check,
// the report keeps what was filled in before it.
int Guarded(const char* path, VQ5_DSCHECK_REPORT* report, std::shared_ptr<const Vq5Keys> keys) {
    if (!report) return -1;
    if (!path) {
        *report = VQ5_DSCHECK_REPORT{};
        return report->status = VQ5_DSCHECK_NOT_VQ5;
    }
    try {
        return Check(path, report, std::move(keys));
    } catch (const std::exception& e) {
        Vq5DebugText("signature check broke off: %s", e.what());
        return report->status = VQ5_DSCHECK_BROKE_OFF;
    }
}

}  // namespace

// A failed key lookup does not stop the check: files that are not VQ5 or not signed still get
// their own status without a key.
int vq5_dscheck(const char* path, VQ5_DSCHECK_REPORT* report) {
    std::string why;
    std::shared_ptr<const Vq5Keys> keys;
    try {
        keys = Vq5InstalledPublicKeys(&why);
    } catch (const std::exception&) {
    }
    if (!keys) Vq5DebugText("no public recording key: %s", why.c_str());
    return Guarded(path, report, keys);
}

// Uses the given keys instead of the installed ones, reduced to their public part.
int vq5_dscheck(const char* path, VQ5_DSCHECK_REPORT* report, const Vq5Keys& keys) {
    return Guarded(path, report, std::make_shared<Vq5Keys>(Vq5PublicPart(keys)));
}
