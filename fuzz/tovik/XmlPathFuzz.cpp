// The backslash-path helpers over a parsed reply. The input is a path, a
// newline and the document.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "tovik/xml/XmlPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    if (newline == std::string::npos) return 0;
    std::string path = input.substr(0, newline);
    std::string text = input.substr(newline + 1);
    TiXmlDocument document;
    if (!XmlParse(&document, text.c_str())) return 0;
    XmlFindElement(path.c_str(), &document);
    XmlGetAttribute(path.c_str(), &document, "no");
    int count = XmlCountElements(path.c_str(), &document);
    for (int i = -1; i <= count && i < 64; ++i) {
        XmlFindElementAt(path.c_str(), &document, i);
        XmlGetAttributeAt(path.c_str(), &document, i, "name");
    }
    return 0;
}
