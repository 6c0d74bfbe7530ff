/*
 * Turns an error record into the sentence shown to the user. Message first prepares the pieces
 * that several kinds share (file name, place, bracketed detail) and then picks the wording by
 * kind. A piece whose fields are empty comes out empty or as a general phrase.
 */
#include "libcms/config/ConfigError.h"

#include <filesystem>

namespace cms {

namespace {

// With both fields set this gives: the attribute "PORT" of the element "DVR". With one set it
// names that one alone, and with neither it is empty.
std::string Where(const ConfigError& e) {
    std::string s;
    if (!e.attribute.empty()) s += "the attribute \"" + e.attribute + "\"";
    if (!e.element.empty()) s += (s.empty() ? "the element \"" : " of the element \"") + e.element + "\"";
    return s;
}

}  // namespace

std::string ConfigError::Message() const {
    // Only the last component of the path is shown, not its directories.
    std::string name = file.empty() ? std::string("the configuration file")
                                    : std::filesystem::path(file).filename().string();
    std::string where = Where(*this);
    std::string tail = detail.empty() ? std::string() : " (" + detail + ")";
    switch (kind) {
        case Kind::None:
            return {};
        case Kind::BadArguments:
            return "No file name or no configuration was given.";
        case Kind::CannotRead:
            return name + " cannot be read" + tail + ".";
        case Kind::NotWellFormed:
            return name + " is not a valid XML document" + tail + ".";
        case Kind::MissingAttribute:
            return name + ": " + where + " is missing.";
        case Kind::NotANumber:
            return name + ": " + where + " is not a whole number" + tail + ".";
        case Kind::NotAFlag:
            return name + ": " + where + " is neither True nor False" + tail + ".";
        case Kind::CannotWrite:
            return name + " cannot be written" + tail + ".";
        case Kind::SecretKey:
            return "The key that protects the DVR passwords cannot be used" + tail + "; " + name +
                   " was not written.";
        // Here the detail is part of the sentence itself, not a bracketed addition, so it has to
        // say whose passwords are meant.
        case Kind::SecretUnreadable:
            return name + ": the saved passwords of " + detail +
                   " cannot be decrypted by this user; enter them again in the DVR setup.";
    }
    return {};
}

}  // namespace cms
