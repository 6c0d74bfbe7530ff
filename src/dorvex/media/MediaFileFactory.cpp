/*
 * Picks a reader by the file name's extension, ignoring case, and hands it to the caller, who owns
 * it, once Open has succeeded.
 */
#include <memory>
#include <cstring>
#include <strings.h>

#include "dorvex/media/CMPEG4VideoFile.h"
#include "dorvex/media/CVQ5VideoFile.h"

CMediaFile* mediafile_create_from_filename(CDataPacketAllocator* allocator, const char* path, MEDIAFILE_ERRNO* error) {
    auto fail = [error](MEDIAFILE_ERRNO e) -> CMediaFile* {
        if (error) *error = e;
        return nullptr;
    };
    if (error) *error = MEDIAFILE_OK;
    // The last dot counts: "a.b.mp4" gives "mp4", while "/x.y/clip" gives "y/clip", which matches
    // nothing.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) return fail(MEDIAFILE_UNSUPPORTED);
    const char* ext = dot + 1;
    std::unique_ptr<CMediaFile> file;
    if (strcasecmp(ext, "cmp") == 0 || strcasecmp(ext, "mp4") == 0) {
        file = std::make_unique<CMPEG4VideoFile>(allocator);
    } else if (strcasecmp(ext, "vq5") == 0 || strcasecmp(ext, "vq5-") == 0) {
        file = std::make_unique<CVQ5VideoFile>(allocator);
    } else {
        return fail(MEDIAFILE_UNSUPPORTED);
    }
    // The unique_ptr deletes a reader that fails to open.
    if (!file->Open(path)) return fail(MEDIAFILE_OPEN_FAILED);
    return file.release();
}
