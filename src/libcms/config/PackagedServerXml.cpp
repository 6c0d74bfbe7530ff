/*
 * Moves the DVR passwords inside a server.xml text between the user's seal and a package's. Each
 * public function parses the text, walks the passwords with ForEachDvrPassword and lets a callback
 * read or replace each value in place; the callback returns false to stop, and its findings come
 * back through captured variables. The two converting functions write `out` only after the whole
 * walk has succeeded, so a failure leaves it untouched.
 */
#include "libcms/config/PackagedServerXml.h"

#include <cstring>
#include <functional>
#include <optional>

#include <openssl/crypto.h>
#include <pugixml.hpp>

#include "libcms/config/ConfigXml.h"
#include "libcms/config/DvrSecretBox.h"
#include "libcms/config/PackageSecretBox.h"

namespace cms {

namespace {

bool Parse(std::string_view text, pugi::xml_document& doc, ConfigError* error) {
    if (text.size() > xml::kMaxDocumentBytes) {
        if (error) {
            error->kind = ConfigError::Kind::CannotRead;
            error->detail = "it is larger than 16 MiB";
        }
        return false;
    }
    // pugixml drops the XML declaration by default; parse_declaration keeps it in the document, so
    // that it is still there when the text is written again.
    pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration);
    if (!r || !doc.document_element()) {
        if (error) {
            error->kind = ConfigError::Kind::NotWellFormed;
            error->detail = std::string(r.description()) + " at byte " + std::to_string(r.offset);
        }
        return false;
    }
    return true;
}

// Calls `visit` with the DVR name and the password attribute of every "DVR"
// of the profile document; stops when it returns false.
bool ForEachDvrPassword(pugi::xml_document& doc,
                        const std::function<bool(const char* name, pugi::xml_attribute password)>& visit) {
    pugi::xml_node root = doc.document_element();
    // Another root counts as a finished walk without visits, so callers carry on with the document
    // as parsed.
    if (std::strcmp(root.name(), "PROFILE") != 0) return true;
    for (pugi::xml_node list : root.children("DVR_LIST")) {
        for (pugi::xml_node dvr : list.children("DVR")) {
            pugi::xml_attribute password = dvr.attribute("USER_PASSWD");
            // A DVR without the attribute is passed over and gets none added; one with an empty
            // attribute is still visited.
            if (!password) continue;
            if (!visit(dvr.attribute("NAME").value(), password)) return false;
        }
    }
    return true;
}

void Forget(std::string& clear) { OPENSSL_cleanse(clear.data(), clear.size()); }

}  // namespace

int CountPackableDvrPasswords(std::string_view serverXml, DvrSecretBox& userBox) {
    pugi::xml_document doc;
    if (!Parse(serverXml, doc, nullptr)) return 0;
    int n = 0;
    ForEachDvrPassword(doc, [&](const char*, pugi::xml_attribute password) {
        std::optional<std::string> clear = userBox.Open(password.value());
        // Older clear text comes back from Open unchanged and so counts too; a value that does not
        // open is left out, as the export will empty it.
        if (clear && !clear->empty()) ++n;
        if (clear) Forget(*clear);
        return true;
    });
    return n;
}

bool SealServerXmlForPackage(std::string_view serverXml, PackageSecretBox* package, DvrSecretBox& userBox,
                             std::string* out, std::vector<std::string>* emptied, ConfigError* error) {
    pugi::xml_document doc;
    if (!Parse(serverXml, doc, error)) return false;
    std::string why;
    bool sealed = ForEachDvrPassword(doc, [&](const char* name, pugi::xml_attribute password) {
        std::optional<std::string> clear = userBox.Open(password.value());
        if (!clear) {
            password.set_value("");
            if (emptied) emptied->push_back(name);
            return true;
        }
        std::optional<std::string> packed;
        // An empty password needs no package box, so a null `package` fails only at the first
        // password that has text.
        if (clear->empty()) {
            packed = std::string();
        } else if (package) {
            packed = package->Seal(*clear, &why);
        } else {
            why = "no package password was given";
        }
        // Wiped before the check below, so that the failing return leaves no clear text behind
        // either.
        Forget(*clear);
        if (!packed) return false;
        password.set_value(packed->c_str());
        return true;
    });
    if (!sealed) {
        if (error) {
            error->kind = ConfigError::Kind::SecretKey;
            error->detail = why;
        }
        return false;
    }
    *out = xml::DocumentText(doc);
    return true;
}

bool HasPackageSealedPasswords(std::string_view serverXml) {
    pugi::xml_document doc;
    if (!Parse(serverXml, doc, nullptr)) return false;
    bool found = false;
    ForEachDvrPassword(doc, [&](const char*, pugi::xml_attribute password) {
        found = PackageSecretBox::IsSealed(password.value());
        // One package value settles the answer, so the walk ends at the first.
        return !found;
    });
    return found;
}

PackagedOpen OpenPackagedServerXml(std::string_view serverXml, PackageSecretBox& package, DvrSecretBox& userBox,
                                   std::string* out, ConfigError* error) {
    pugi::xml_document doc;
    if (!Parse(serverXml, doc, error)) return PackagedOpen::kDamaged;
    PackagedOpen result = PackagedOpen::kOpened;
    ForEachDvrPassword(doc, [&](const char*, pugi::xml_attribute password) {
        // Values without the package form are left alone, so a text that has none needs neither
        // the package password nor the user's key.
        if (!PackageSecretBox::IsSealed(password.value())) return true;
        std::string clear;
        switch (package.Open(password.value(), &clear)) {
            case PackageSecretBox::OpenResult::kOpened:
                break;
            case PackageSecretBox::OpenResult::kWrongPassword:
                // No error text is set for this case; the result alone tells the caller.
                result = PackagedOpen::kWrongPassword;
                return false;
            case PackageSecretBox::OpenResult::kDamaged:
                result = PackagedOpen::kDamaged;
                if (error) error->kind = ConfigError::Kind::CannotRead;
                if (error) error->detail = "a DVR password of the package is damaged";
                return false;
        }
        std::string why;
        // Seal creates the user's key file when there is none, so an import also works for a user
        // who has not saved a DVR password before.
        std::optional<std::string> sealed = userBox.Seal(clear, &why);
        Forget(clear);
        if (!sealed) {
            result = PackagedOpen::kDamaged;
            if (error) error->kind = ConfigError::Kind::SecretKey;
            if (error) error->detail = why;
            return false;
        }
        password.set_value(sealed->c_str());
        return true;
    });
    // If the third of five passwords fails, the first two are already converted, but only in
    // `doc`, which is discarded on return.
    if (result == PackagedOpen::kOpened) *out = xml::DocumentText(doc);
    return result;
}

}  // namespace cms
