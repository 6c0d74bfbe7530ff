#pragma once

#include <memory>
#include <optional>

#include <tinyxml.h>

// The verdicts of the setup objects on a DVR's replies: whether a reply of
// a configuration or product-information request is taken, and the status
// it sets. Plain functions of the reply, so the link that runs an exchange
// on a worker can judge there and hand the verdict (and the parsed
// document) to the object's thread whole.
namespace tovik::setup {

// What a load reply is parsed into. The whole configuration also decides
// the layout of the tree (one document, or three parts).
enum class LoadTarget { WholeConfig, DevicePart, UserPart, AlarmPart, ProductInfo };

struct LoadVerdict {
    long status = 0;
    bool accept = false;
    // The parsed body, when accepted.
    std::unique_ptr<TiXmlDocument> document;
    // The whole configuration's say on the layout: true once such a reply
    // is taken, false when it came without the result header; none
    // otherwise.
    std::optional<bool> wholeDocument;
};

// `result`: the reply's "RIZOD-Result" as a number, none without the
// header. `body` is the reply's text (zero terminated).
//   401 -> 8194; no header -> 8208; 1, 2 -> 8209; 6 -> 8210;
//   200 with HTTP 200 and a body that parses -> 4096, taken; else 8208.
LoadVerdict JudgeLoadReply(LoadTarget target, int httpStatus, std::optional<int> result, const char* body);

struct SaveVerdict {
    long status = 0;
    bool accept = false;
};

//   401 -> 8194; no header -> 8224; 1, 2 -> 8225; 6 -> 8226; 302 -> 8228,
//   303 -> 8229, 305 -> 8230, 306 -> 8231, 307 -> 8232, other 3xx -> 8227;
//   200 with HTTP 200 -> 4112, taken; else 8224.
SaveVerdict JudgeSaveReply(int httpStatus, std::optional<int> result);

}  // namespace tovik::setup
