#pragma once

#include <string>

namespace cms {

// Why reading or writing a configuration file (server.xml, Velmora.xml) did
// not go through, in a form a dialog can show. The readers and writers never
// throw: they return their status and, when the caller passes one, fill this
// record. Nothing in it ever holds a password or another secret.
struct ConfigError {
    enum class Kind {
        None,
        BadArguments,      // empty path or no record
        CannotRead,        // the file exists but cannot be read (or is too large)
        NotWellFormed,     // not XML; `detail` says what the parser found
        MissingAttribute,  // a required attribute is absent
        NotANumber,        // an attribute that must hold a decimal integer does not
        NotAFlag,          // an attribute that must hold "True"/"False" or a number does not
        CannotWrite,       // the file could not be replaced
        SecretKey,         // the per-user key for DVR passwords is unusable
        SecretUnreadable,  // warning beside a successful read: some DVR passwords could not be opened
    };

    Kind kind = Kind::None;
    std::string file;       // the document's path
    std::string element;    // the element concerned, when there is one
    std::string attribute;  // the attribute concerned, when there is one
    std::string detail;     // further words: the parser's or the system's reason, a bad number

    bool IsError() const { return kind != Kind::None && kind != Kind::SecretUnreadable; }

    // One English sentence naming the file, the element and the attribute.
    std::string Message() const;
};

}  // namespace cms
