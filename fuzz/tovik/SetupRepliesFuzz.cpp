// A configuration reply through the setup objects' load judge, and what it
// leaves through every generation-4 camera member. The first byte picks the
// judge's target (low 3 bits), the reply's result header (next 2 bits: 200,
// none, 1, 6) and the API version the tree is read as (top 3 bits); the rest
// is the body. A taken tree's root element must print the same after a
// print and parse.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "tovik/setup/Cameras4.h"
#include "tovik/setup/SetupJudges.h"
#include "tovik/util/TextConvert.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using namespace tovik::setup;

constexpr LoadTarget kTargets[] = {LoadTarget::WholeConfig, LoadTarget::DevicePart, LoadTarget::UserPart,
                                   LoadTarget::AlarmPart, LoadTarget::ProductInfo};
constexpr std::optional<int> kResults[] = {200, std::nullopt, 1, 6};
constexpr int kVersions[] = {100, 140, 141, 629, 650, 700, 739, 743};
const char* const kValues[] = {"0", "1", "2", "3", "9", "0.0", "pre-post_rec", "frate_no_rec", "", "\xE5\xA4\xA7"};

// The settings are what a Save must carry over: the root element prints the
// same after a round trip. The declaration is left out, as TinyXML prints its
// values unescaped (an "&" in the encoding does not read back), and so are
// bodies that are not UTF-8: TinyXML reading a UTF-8 document takes the byte
// after a lead byte as part of its character, even a "<" or "&".
void CheckRoundTrip(const TiXmlDocument& doc) {
    std::string printed;
    XmlPrintDocument(doc, printed);
    TiXmlDocument again;
    if (!XmlParse(&again, printed.c_str())) return;  // a tree past the bounds once printed
    const TiXmlElement* root = doc.RootElement();
    const TiXmlElement* rootAgain = again.RootElement();
    if (!root || !rootAgain) {
        if (root != rootAgain) std::abort();
        return;
    }
    std::string first;
    std::string second;
    first << *root;
    second << *rootAgain;
    if (first != second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected input = fuzz::Select(data, size);
    const std::string body(input.body);
    const LoadTarget target = kTargets[(input.selector & 7) % std::size(kTargets)];
    const std::optional<int> result = kResults[(input.selector >> 3) & 3];
    const int version = kVersions[(input.selector >> 5) & 7];

    LoadVerdict verdict = JudgeLoadReply(target, 200, result, body.c_str());
    if (!verdict.accept || !verdict.document) return 0;
    TiXmlDocument* doc = verdict.document.get();
    const Tree4 tree{doc, version};

    std::string value;
    GetCameras4(tree, "model", &value);
    const int cameras = XmlCountElements(kCameraPath, doc);
    for (int camera = -1; camera <= cameras && camera < 66; ++camera) {
        for (std::size_t a = 0; a < kCameraAttributeCount4; ++a) {
            GetCam4(tree, camera, kCameraAttributes4[a], &value);
            SetCam4(tree, camera, kCameraAttributes4[a], kValues[(a + static_cast<std::size_t>(camera + 1)) % std::size(kValues)]);
            GetCam4(tree, camera, kCameraAttributes4[a], &value);
        }
        // A record the caller did not clear must not lead the fill astray.
        auto record = std::make_unique<CAMERA_RECORD_CONFIG>();
        std::memset(record.get(), 0x7F, sizeof *record);
        GetCamRecordConfig4(tree, camera, record.get());
        if (record->CamCodecCount < 0 || record->CamCodecCount > 20) {
            if (record->CamCodecCount != 0x7F7F7F7F) std::abort();
        }
    }
    if (WideToUtf8(Utf8ToWide(body)) == body) CheckRoundTrip(*doc);
    return 0;
}
