// Checks that VQ5 recordings are unchanged since they were recorded.
#include "dorvex/vq5/Vq5DsCheck.h"
#include "dorvex/vq5/Vq5Keys.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: vq5check [--public-key FILE] RECORDING...\n"
                 "       vq5check [--public-key FILE] --print-public-key\n"
                 "Checks the signatures of VQ5 recordings. The key is the installation's\n"
                 "public recording key unless FILE (a .pub or .key file) is named.\n"
                 "Exit status: 0 every recording verifies, 1 one does not, 2 usage or key error.\n");
}

const char* StatusText(int status) {
    switch (status) {
    case VQ5_DSCHECK_CHECKED: return "checked";
    case VQ5_DSCHECK_BROKE_OFF: return "the check broke off";
    case VQ5_DSCHECK_NOT_VQ5: return "not a readable VQ5 recording";
    case VQ5_DSCHECK_NOT_SIGNED: return "not signed";
    case VQ5_DSCHECK_UNSUPPORTED: return "unsupported signature type";
    case VQ5_DSCHECK_TRUNCATED: return "damaged or truncated: reading stopped before the end of the data";
    case VQ5_DSCHECK_UNSIGNED_TAIL: return "incomplete: packets after the last signature are not covered";
    case VQ5_DSCHECK_UNFINISHED: return "unfinished: a copy taken while recording or a recording never closed; what follows its last update is not checked";
    default: return "unknown";
    }
}

// A recording passes only if the check ran to its end, the header is valid and no interval is
// invalid. A truncated one therefore fails even when each interval listed is valid.
bool Report(const char* path, const dorvex::Vq5Keys& keys) {
    VQ5_DSCHECK_REPORT report;
    vq5_dscheck(path, &report, keys);
    bool ok = report.status == VQ5_DSCHECK_CHECKED && report.header_valid;
    std::printf("%s: %s\n", path, StatusText(report.status));
    // With type 0 the header line is left out of the output, but header_valid has still counted in
    // the result above.
    if (report.type != 0) {
        std::printf("  header: %s\n", report.header_valid ? "valid" : "INVALID");
    }
    for (const auto& interval : report.intervals) {
        std::printf("  %10d - %10d ms: %s\n", interval.first_time, interval.last_time,
                    interval.valid ? "valid" : "INVALID");
        // One invalid interval settles the result, yet the loop goes on so that the rest are
        // listed too.
        ok = ok && interval.valid;
    }
    std::printf("  result: %s\n", ok ? "unchanged" : "NOT VERIFIED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::string keyFile;
    bool printKey = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--public-key") == 0 && i + 1 < argc) {
            keyFile = argv[++i];
        } else if (std::strcmp(argv[i], "--print-public-key") == 0) {
            printKey = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // Unknown options end here, and so does --public-key as the last argument, with no
            // FILE after it. A lone "-" does not: it is taken as a recording's name.
            Usage();
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    // Printing the key needs no recording. If both are given, the key is printed first and the
    // recordings are checked after it.
    if (!printKey && files.empty()) {
        Usage();
        return 2;
    }

    std::string error;
    // Stays null when loading fails, so one test below covers both sources. A named file that
    // cannot be loaded is an error; the installation's key does not step in for it.
    std::shared_ptr<const dorvex::Vq5Keys> keys;
    if (!keyFile.empty()) {
        auto loaded = std::make_shared<dorvex::Vq5Keys>();
        // The file named may be a .key file, so the keys are cut down to their public part before
        // they are used for checking or printing.
        if (dorvex::Vq5LoadKeyFile(keyFile, loaded.get(), &error)) {
            *loaded = dorvex::Vq5PublicPart(*loaded);
            keys = loaded;
        }
    } else {
        keys = dorvex::Vq5InstalledPublicKeys(&error);
    }
    if (!keys) {
        std::fprintf(stderr, "vq5check: no public key: %s\n", error.c_str());
        return 2;
    }

    if (printKey) std::fputs(dorvex::Vq5PublicKeyPem(*keys).c_str(), stdout);
    bool all = true;
    // Report stands before the && so that it runs for each file even after a failure; the other
    // way round, the first bad recording would end the checking.
    for (const char* f : files) all = Report(f, *keys) && all;
    return all ? 0 : 1;
}
