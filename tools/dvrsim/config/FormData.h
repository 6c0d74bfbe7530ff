#pragma once

#include <string>
#include <string_view>
#include <vector>

// A multipart/form-data body (RFC 7578 over RFC 2046) read the way a
// standard server reads it, refusing what it would refuse: a content type
// without a usable boundary, a body that does not open with the boundary
// (after an optional preamble), a delimiter followed by anything but
// padding and CRLF, a part without headers' end or without a form-data
// disposition naming it, and a body without its close delimiter. Nothing is
// repaired.
namespace dvrsim {

struct FormPart {
    std::string name;      // the disposition's "name"
    std::string headers;   // the part's header lines as sent
    std::string content;   // the bytes between the headers and the next delimiter
};

// True with the parts in order; false with the reason otherwise.
bool ParseFormData(std::string_view contentType, std::string_view body, std::vector<FormPart>& parts,
                   std::string* error);

// The boundary parameter of a "multipart/form-data" content type (quotes
// removed); empty when the type is another or the boundary is no valid one
// (1 to 70 characters of the boundary alphabet, not ending in a space).
std::string FormBoundary(std::string_view contentType);

}  // namespace dvrsim
