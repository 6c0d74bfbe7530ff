// How the device information object reads its replies; the first byte picks
// the reply.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "tovik/remote/RemoteInfoReplies.h"
#include "tovik/xml/XmlPath.h"

// Passes the input to one of six readers and ignores the results, so a failure shows only as a
// crash. The XML cases go on only when the text parses as a document, while the others read the
// raw body. The date readers fill a map made for four cameras.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Selected in = fuzz::Select(data, size);
    // The XML readers take NUL-terminated text, as the reply buffer gives it.
    std::string text(in.body);
    tovik::InfoTimeMap map(4);
    switch (in.selector % 6) {
        case 0: {
            TiXmlDocument document;
            // Parsing stops at the first zero byte, because c_str() carries no length; the cases
            // that take in.body see what follows it too.
            if (XmlParse(&document, text.c_str())) {
                tovik::InfoProduct fields;
                int api = 0;
                // This has to come first: it fills in api, which both the stream mode choices and
                // the expiry reading below depend on, and which otherwise stays 0.
                tovik::ReadProductFields(document, fields, api);
                STREAM_MODE_STATUS status{};
                long showSaving = 0;
                tovik::StreamModeChoices(XmlGetAttribute("supervision\\dvr", &document, "product"),
                                         static_cast<unsigned long>(api), status, showSaving);
                RMINFO_EXPIRE_STATUS expire{};
                tovik::ReadExpiration(XmlGetAttribute("supervision\\qaxil\\user", &document, "expire_enable"),
                                      XmlGetAttribute("supervision\\qaxil\\user", &document, "expire_diff"), api,
                                      &expire);
            }
            break;
        }
        case 1:
            tovik::SplitCameraNames(in.body);
            break;
        case 2:
            tovik::ReadLegacyDates(in.body, map);
            break;
        case 3: {
            TiXmlDocument document;
            if (XmlParse(&document, text.c_str())) tovik::ReadTimemapDates(document, map);
            break;
        }
        case 4:
            tovik::ReadLegacyHours(in.body);
            break;
        case 5: {
            TiXmlDocument document;
            if (XmlParse(&document, text.c_str())) tovik::ReadTimemapHours(document);
            break;
        }
    }
    return 0;
}
