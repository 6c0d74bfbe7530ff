#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dvrsim {

// How a simulated DVR answers the live requests (hello, data flow, camera
// control). It belongs to the device model; the live routes read it under the
// server's lock, tests change it with DvrServer::Update.
struct LiveSettings {
    // Reply headers of the hello.
    int deviceVersion = 300;
    int clientMinVersion = 100;
    // A "CRM-Hello-..." header left out of the hello, to play a broken device.
    std::string helloOmitHeader;

    // "DLERRORCODE" of the reply to the data-flow request (100, 200, 1007,
    // ...); 0 accepts the flow.
    int dataflowErrorCode = 0;

    // The picture size for "OVGA", "XGA" and for devices below API 7.30,
    // which are not told one: 352x240, 704x240 or 704x480.
    int videoWidth = 352;
    int videoHeight = 240;
    // Frames per second of every played camera.
    int frameRate = 5;
    // While nothing else is sent the status goes out again at this interval,
    // so a healthy idle flow is never silent.
    int statusIntervalMs = 2000;

    // Per camera: the codec the configuration reply names ("MPG4" unless
    // set) and the status word (enabled with a signal unless set).
    std::vector<std::string> codecs;
    std::vector<uint32_t> statusWords;
    // 16 inputs in the high half, 16 outputs in the low half.
    uint32_t dido = 0;

    static constexpr uint32_t kDefaultStatusWord = 0x10;

    std::string Codec(int camera) const {
        return camera >= 0 && static_cast<std::size_t>(camera) < codecs.size() && !codecs[camera].empty() ? codecs[camera]
                                                                                                        : "MPG4";
    }
    uint32_t StatusWord(int camera) const {
        return camera >= 0 && static_cast<std::size_t>(camera) < statusWords.size() ? statusWords[camera]
                                                                                    : kDefaultStatusWord;
    }
    void SetStatusWord(int camera, uint32_t word) {
        if (camera < 0 || camera >= 64) return;
        if (statusWords.size() <= static_cast<std::size_t>(camera)) statusWords.resize(camera + 1, kDefaultStatusWord);
        statusWords[camera] = word;
    }
    void SetCodec(int camera, const std::string& codec) {
        if (camera < 0 || camera >= 64) return;
        if (codecs.size() <= static_cast<std::size_t>(camera)) codecs.resize(camera + 1);
        codecs[camera] = codec;
    }
};

}  // namespace dvrsim
