// The frame replies of both recording protocols; the first byte picks the
// reader.
#include <cstdint>

#include "FuzzSupport.h"
#include "tovik/playback/Crp2Reply.h"
#include "tovik/playback/CrpReply.h"

// Parses the input as a first-generation frame reply, its INFO header or a second-generation
// reply, and traps when a result reaches outside the body. An accepted frame is also used to build
// the next request, as a player would, so values from the reply are carried one step further.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Selected in = fuzz::Select(data, size);
    switch (in.selector % 3) {
        case 0: {
            tovik::CrpFrame frame;
            if (tovik::ParseCrpReply(in.body, frame)) {
                // The payload lies inside the body, and what follows is a request.
                if (frame.payloadOffset + frame.payloadLength > in.body.size()) __builtin_trap();
                tovik::NextCrpRequest(frame, 3);
            }
            break;
        }
        case 1: {
            tovik::CrpInfo info;
            const std::size_t header = tovik::ParseCrpInfo(in.body, info);
            // npos means that no header length was found and is the one value allowed to exceed
            // the body's size.
            if (header != std::string_view::npos && header > in.body.size()) __builtin_trap();
            if (info.cameraName.size() > tovik::kMaxInfoName) __builtin_trap();
            break;
        }
        case 2: {
            const auto* bytes = reinterpret_cast<const uint8_t*>(in.body.data());
            const tovik::Crp2Reply reply = tovik::ParseCrp2Reply(bytes, in.body.size());
            // A null payload means a reply without a frame; its status flags are still read below.
            if (reply.payload) {
                if (reply.payload + reply.payloadLength > bytes + in.body.size()) __builtin_trap();
                tovik::Crp2KeyFrame(reply.codec, reply.payload, reply.payloadLength);
                tovik::Crp2ReadRequest(reply.cursor, "in");
            }
            tovik::FlagsOfStatus(reply.status);
            break;
        }
    }
    return 0;
}
