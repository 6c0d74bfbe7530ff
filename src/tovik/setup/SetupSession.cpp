/*
 * Keeps one transfer status across a load or save: Take stores the judge's status first, and
 * LoadResult or SaveResult then either keeps it or replaces it with success or a network error.
 */
#include "tovik/setup/SetupSession.h"

#include "tovik/xml/XmlTree.h"

namespace tovik::setup {

bool SetupSession::Take(Exchange& exchange, SetupDocument* target) {
    if (exchange.judged) status_ = exchange.status;
    if (!exchange.accepted) return false;
    // Replacing the document frees the old tree, so element pointers taken from it are no longer
    // valid.
    if (target && exchange.document) target->doc = std::move(exchange.document);
    return true;
}

long SetupSession::LoadResult(bool success) {
    if (success) return status_ = RMSETUP_LOAD_OK;
    if (link_.LastRefusedByJudge()) return status_;
    return status_ = RMSETUP_NETWORK_ERROR;
}

long SetupSession::SaveResult(bool success) {
    if (success) return status_ = RMSETUP_SAVE_OK;
    if (link_.LastRefusedByJudge()) return status_;
    return status_ = RMSETUP_NETWORK_ERROR;
}

bool SetupSession::PostPart(const std::string& path, const std::string& boundary, const char* part,
                            SetupDocument& document, bool* posted) {
    *posted = false;
    if (document.Empty()) {
        status_ = RMSETUP_SAVE_ERROR;
        return false;
    }
    const ConfigForm form = MakeConfigForm(boundary, part, XmlPrintDocument(*document.doc, document.printed));
    *posted = true;
    // `posted` is already true here, so a caller can tell a refused or failed post from an empty
    // document.
    Exchange exchange = link_.Post(path, form);
    return Take(exchange, nullptr);
}

}  // namespace tovik::setup
