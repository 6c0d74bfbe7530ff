/*
 * Builds the boundary, body and header lines of a one-part multipart form: NewFormBoundary draws
 * the numbers, FormBoundary prints them, and MakeConfigForm wraps a document between the resulting
 * markers.
 */
#include "tovik/setup/ConfigForm.h"

#include <cstdio>
#include <random>

namespace tovik::setup {

std::string FormBoundary(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    char text[32];
    std::snprintf(text, sizeof text, "--------%04X%04X%04X", unsigned{a}, unsigned{b}, unsigned{c});
    return text;
}

std::string NewFormBoundary() {
    std::random_device source;
    std::uniform_int_distribution<unsigned> number(0, 0xFFFF);
    const auto a = static_cast<std::uint16_t>(number(source));
    const auto b = static_cast<std::uint16_t>(number(source));
    const auto c = static_cast<std::uint16_t>(number(source));
    return FormBoundary(a, b, c);
}

ConfigForm MakeConfigForm(std::string_view boundary, std::string_view part, std::string_view document) {
    ConfigForm form;
    // The fixed text takes 55 bytes, so 80 leaves 25 for the part name; a longer name only costs a
    // reallocation.
    form.body.reserve(document.size() + 2 * boundary.size() + 80);
    form.body.append("--").append(boundary);
    form.body.append("\r\nContent-Disposition: form-data; name=\"").append(part).append("\"\r\n\r\n");
    form.body.append(document);
    form.body.append("\r\n--").append(boundary).append("--\r\n");
    form.headers.append("\nContent-Type: multipart/form-data; boundary=").append(boundary);
    // Must follow the finished body: a 20-character boundary, part "all" and a 100-byte document
    // give 198.
    form.headers.append("\nContent-Length: ").append(std::to_string(form.body.size())).append("\n");
    return form;
}

}  // namespace tovik::setup
