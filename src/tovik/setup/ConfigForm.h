#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The multipart form a setup object posts a part of the configuration tree
// with, byte for byte as the devices expect it: one part named after the
// tree's part ("all", "dvr", "user", "alarm"), no file name and no content
// type of its own, the printed document as its content.
namespace tovik::setup {

// "--------" and the three numbers as upper-case hexadecimal, four digits
// each: 20 characters.
std::string FormBoundary(std::uint16_t a, std::uint16_t b, std::uint16_t c);
// A boundary of three fresh random numbers; every Save makes one.
std::string NewFormBoundary();

struct ConfigForm {
    std::string body;
    // The request's extra header lines: the form's content type and length.
    std::string headers;
};

ConfigForm MakeConfigForm(std::string_view boundary, std::string_view part, std::string_view document);

}  // namespace tovik::setup
