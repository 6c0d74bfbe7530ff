/*
 * Fetches a still picture with one blocking HTTP GET and turns JPEG bytes into an image of fixed
 * size. HttpGetImage looks up the host, gathers the body in the caller's buffer through handlers
 * that can stop the transfer, and reduces the outcome to one result code. CutSnapshotPicture takes
 * such a buffer, decodes it and copies the top-left part onto a black canvas. Both apply the same
 * size limit and keep no state between calls.
 */
#include "qenodvr-client/libqenodvr/SnapshotFetch.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "dorvex/codec/jpeg_codec.h"
#include "platform/http/HostLookup.h"
#include "platform/http/HttpClient.h"

namespace qenodvr {

int SnapshotResultForStatus(int status) {
    switch (status) {
        case 200: return kSnapshotFinished;
        case 404: return kSnapshotNotFound;
        case 403: return kSnapshotForbidden;
        case 400: return kSnapshotBadRequest;
        case 401: return kSnapshotUnauthorized;
        case 0: return kSnapshotNoStatus;
        default: return kSnapshotOtherStatus;
    }
}

int HttpGetImage(platform::HttpClient& client, const std::string& host, int port, const std::string& path,
                 const std::string& user, const std::string& password, int& status, std::chrono::milliseconds timeout,
                 std::string& buffer, bool* overLimit) {
    // The outputs are reset before the first return, so a failed lookup or a bad port leaves
    // nothing from an earlier fetch.
    status = 0;
    buffer.clear();
    if (overLimit) *overLimit = false;

    std::string address;
    switch (platform::LookUpIPv4(host, address, [&client] { return client.IsAborted(); })) {
        case platform::HostLookup::Found: break;
        case platform::HostLookup::Failed: return kSnapshotNoConnection;
        case platform::HostLookup::GaveUp: return kSnapshotFailed;
    }
    // Checked before the cast to 16 bits, which would turn 65616 into port 80.
    if (port <= 0 || port > 65535) return kSnapshotNoConnection;

    platform::HttpRequest request;
    request.host = address;
    request.port = static_cast<std::uint16_t>(port);
    request.path = path;
    request.userAgent = kSnapshotUserAgent;
    request.user = user;
    request.password = password;
    request.timeouts = {timeout, timeout, timeout};
    request.watchdog = timeout;
    request.watchdogPerChunk = true;
    request.chunkSize = kSnapshotBlockBytes;

    bool tooLarge = false;
    platform::HttpHandlers handlers;
    // Only a picture is worth reading.
    handlers.onHeaders = [](const platform::HttpResponse& head) { return head.status == 200; };
    handlers.onChunk = [&](const char* data, std::size_t size) {
        // Tested before appending, so the buffer never passes the limit: 4194304 bytes are
        // accepted, one more ends the transfer. The flag tells this stop from other failures.
        if (buffer.size() + size > kSnapshotBodyLimit) {
            tooLarge = true;
            return false;
        }
        buffer.append(data, size);
        return true;
    };
    const platform::HttpResponse reply = client.Perform(request, handlers);
    if (reply.headersReceived) status = reply.status;

    // The causes known here, an oversized body and a status other than 200, are settled before the
    // client's own error code is consulted, since the handlers stopped those transfers on purpose.
    if (tooLarge) {
        buffer.clear();
        if (overLimit) *overLimit = true;
        return kSnapshotFailed;
    }
    if (reply.headersReceived && reply.status != 200) {
        buffer.clear();
        return SnapshotResultForStatus(reply.status);
    }
    // Here either the status was 200 or no headers came. A time-out or failure partway empties the
    // buffer, so no half picture is handed on.
    switch (reply.error) {
        case platform::HttpError::None: return kSnapshotFinished;
        case platform::HttpError::Connect: return kSnapshotNoConnection;
        case platform::HttpError::Watchdog:
        case platform::HttpError::Timeout: buffer.clear(); return kSnapshotTimedOut;
        default: buffer.clear(); return kSnapshotFailed;
    }
}

QImage CutSnapshotPicture(const std::string& jpeg) {
    // The limit also keeps the size within int for the cast below.
    if (jpeg.empty() || jpeg.size() > kSnapshotBodyLimit) return {};
    // From here on there is a single exit, so the decoder is destroyed even when the allocation or
    // the decoding fails.
    jpegdec_t* decoder = jpegdec_create(nullptr);
    if (!decoder) return {};
    // Room for the largest picture the decoder takes; pages the picture does
    // not reach are never touched.
    constexpr std::size_t kOutputBytes = std::size_t(JPEGDEC_MAX_WIDTH) * JPEGDEC_MAX_HEIGHT * 3;
    // A failed allocation gives null and so a null image, not an exception. Unlike make_unique,
    // this form does not zero the block, which would touch every page.
    std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[kOutputBytes]);
    QImage picture;
    if (rgb) {
        codec_frame_t in{};
        in.data = reinterpret_cast<uint8_t*>(const_cast<char*>(jpeg.data()));
        in.size = static_cast<int>(jpeg.size());
        // A cut or spoilt picture would show grey where the camera's view
        // is: it is dropped and the last good one stays.
        in.flags = CODEC_FRAME_RGB24 | CODEC_FRAME_WHOLE;
        in.output = rgb.get();
        in.output_size = static_cast<int>(kOutputBytes);
        codec_result_t out{};
        if (jpegdec_decode(decoder, &in, &out) == 1 && out.width > 0 && out.height > 0) {
            picture = QImage(kSnapshotWidth, kSnapshotHeight, QImage::Format_RGB32);
            // A new QImage has undefined pixels; the fill blackens what the picture does not
            // cover.
            picture.fill(Qt::black);
            const int w = std::min(out.width, kSnapshotWidth);
            const int h = std::min(out.height, kSnapshotHeight);
            for (int y = 0; y < h; ++y) {
                // Rows are stepped by the decoded width, not by the cut one: in a picture 640
                // wide, row 2 starts at byte 3840 though only 320 pixels are copied.
                const uint8_t* src = rgb.get() + std::size_t(y) * out.width * 3;
                auto* dst = reinterpret_cast<QRgb*>(picture.scanLine(y));
                for (int x = 0; x < w; ++x) dst[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
            }
        }
    }
    jpegdec_destroy(decoder);
    return picture;
}

}  // namespace qenodvr
