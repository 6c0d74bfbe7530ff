#include "tovik/setup/SetupJudges.h"

#include "tovik/typelib/SetupTypes.h"
#include "tovik/xml/XmlPath.h"

namespace tovik::setup {

LoadVerdict JudgeLoadReply(LoadTarget target, int httpStatus, std::optional<int> result, const char* body) {
    LoadVerdict v;
    if (httpStatus == 401) {
        v.status = RMSETUP_AUTH_ERROR;
        return v;
    }
    if (!result) {
        v.status = RMSETUP_LOAD_ERROR;
        if (target == LoadTarget::WholeConfig) v.wholeDocument = false;
        return v;
    }
    if (*result == 1 || *result == 2) {
        v.status = RMSETUP_LOAD_DENIED;
        return v;
    }
    if (*result == 6) {
        v.status = RMSETUP_LOAD_DISABLED;
        return v;
    }
    v.status = RMSETUP_LOAD_ERROR;
    if (*result != 200 || httpStatus != 200) return v;
    // Parsed aside: a body that does not parse leaves the object's document
    // as it was. So does one without an element (a lone declaration or
    // comment, or a body cut short inside its declaration): it would load
    // as an empty tree.
    auto document = std::make_unique<TiXmlDocument>();
    if (!XmlParse(document.get(), body) || !document->RootElement()) return v;
    v.status = RMSETUP_LOAD_OK;
    v.accept = true;
    v.document = std::move(document);
    if (target == LoadTarget::WholeConfig) v.wholeDocument = true;
    return v;
}

SaveVerdict JudgeSaveReply(int httpStatus, std::optional<int> result) {
    SaveVerdict v;
    if (httpStatus == 401) {
        v.status = RMSETUP_AUTH_ERROR;
        return v;
    }
    v.status = RMSETUP_SAVE_ERROR;
    if (!result) return v;
    switch (*result) {
    case 1:
    case 2: v.status = RMSETUP_SAVE_DENIED; return v;
    case 6: v.status = RMSETUP_SAVE_DISABLED; return v;
    case 302: v.status = RMSETUP_SAVE_TYPEWRONG; return v;
    case 303: v.status = RMSETUP_SAVE_INSETUP; return v;
    case 305: v.status = RMSETUP_SAVE_WILLREBOOT; return v;
    case 306: v.status = RMSETUP_SAVE_HASMODIFY; return v;
    case 307: v.status = RMSETUP_SAVE_NOTMONITOR; return v;
    default: break;
    }
    if (*result >= 300 && *result <= 399) {
        v.status = RMSETUP_SAVE_WRONG;
        return v;
    }
    if (*result == 200 && httpStatus == 200) {
        v.status = RMSETUP_SAVE_OK;
        v.accept = true;
    }
    return v;
}

}  // namespace tovik::setup
