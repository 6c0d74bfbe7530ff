/*
 * Checks how replies from the device are judged and how the form that carries a configuration is
 * laid out. A reply comes down to its HTTP status, an optional result code and, for loads, the
 * body; the tables give the status each combination must yield and whether the reply is taken. The
 * last test fixes the bytes of the multipart form and the shape of its boundary, whose text must
 * agree between the headers and the body.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "tovik/setup/ConfigForm.h"
#include "tovik/setup/SetupJudges.h"
#include "tovik/typelib/SetupTypes.h"

using namespace tovik::setup;

namespace {

// A body that parses, used also in refused rows so that the result code or the HTTP status is the
// cause there.
const char kGoodBody[] = "<supervision><dvrinfo/></supervision>";

TEST(SetupJudges, LoadRepliesByStatusHeaderAndBody) {
    const struct {
        const char* name;
        int http;
        std::optional<int> result;
        const char* body;
        long status;
        bool accept;
    } cases[] = {
        {"401 whatever the header", 401, 200, kGoodBody, RMSETUP_AUTH_ERROR, false},
        {"no header", 200, std::nullopt, kGoodBody, RMSETUP_LOAD_ERROR, false},
        {"denied 1", 200, 1, kGoodBody, RMSETUP_LOAD_DENIED, false},
        {"denied 2", 200, 2, kGoodBody, RMSETUP_LOAD_DENIED, false},
        {"disabled", 200, 6, kGoodBody, RMSETUP_LOAD_DISABLED, false},
        {"taken", 200, 200, kGoodBody, RMSETUP_LOAD_OK, true},
        {"200 with HTTP 500", 500, 200, kGoodBody, RMSETUP_LOAD_ERROR, false},
        {"200 with a bad body", 200, 200, "<supervision><dvrinfo></supervision>", RMSETUP_LOAD_ERROR, false},
        {"200 with no body", 200, 200, "", RMSETUP_LOAD_ERROR, false},
        {"200 with no element", 200, 200, "<?xml version=\"1.0\" encoding=&UTF-8\"?>", RMSETUP_LOAD_ERROR, false},
        {"another result", 200, 7, kGoodBody, RMSETUP_LOAD_ERROR, false},
    };
    for (const auto& c : cases) {
        for (LoadTarget target : {LoadTarget::WholeConfig, LoadTarget::DevicePart, LoadTarget::ProductInfo}) {
            SCOPED_TRACE(std::string(c.name) + " target " + std::to_string(static_cast<int>(target)));
            LoadVerdict v = JudgeLoadReply(target, c.http, c.result, c.body);
            EXPECT_EQ(v.status, c.status);
            EXPECT_EQ(v.accept, c.accept);
            EXPECT_EQ(v.document != nullptr, c.accept);
            if (v.document) {
                EXPECT_NE(v.document->RootElement(), nullptr);
            }
            // Only the whole configuration speaks about the layout: taken,
            // it is one document; without the header, three parts.
            std::optional<bool> layout;
            if (target == LoadTarget::WholeConfig && c.accept) layout = true;
            if (target == LoadTarget::WholeConfig && c.http != 401 && !c.result) layout = false;
            EXPECT_EQ(v.wholeDocument, layout);
        }
    }
}

// Known refusals go before the HTTP status: 303 with HTTP 500 still reads as RMSETUP_SAVE_INSETUP,
// while 200 with HTTP 500 is an error. Codes in the three hundreds without a status of their own,
// such as 304 and 399, give RMSETUP_SAVE_WRONG; 400 and 0 give the general error.
TEST(SetupJudges, SaveRepliesByStatusAndResult) {
    const struct {
        int http;
        std::optional<int> result;
        long status;
    } cases[] = {
        {401, 200, RMSETUP_AUTH_ERROR},      {200, std::nullopt, RMSETUP_SAVE_ERROR}, {200, 1, RMSETUP_SAVE_DENIED},
        {200, 2, RMSETUP_SAVE_DENIED},       {200, 6, RMSETUP_SAVE_DISABLED},       {200, 300, RMSETUP_SAVE_WRONG},
        {200, 302, RMSETUP_SAVE_TYPEWRONG},  {200, 303, RMSETUP_SAVE_INSETUP},      {200, 304, RMSETUP_SAVE_WRONG},
        {200, 305, RMSETUP_SAVE_WILLREBOOT}, {200, 306, RMSETUP_SAVE_HASMODIFY},    {200, 307, RMSETUP_SAVE_NOTMONITOR},
        {200, 399, RMSETUP_SAVE_WRONG},      {200, 400, RMSETUP_SAVE_ERROR},        {200, 200, RMSETUP_SAVE_OK},
        {500, 200, RMSETUP_SAVE_ERROR},      {500, 303, RMSETUP_SAVE_INSETUP},      {200, 0, RMSETUP_SAVE_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.http) + " / " + (c.result ? std::to_string(*c.result) : "none"));
        const SaveVerdict v = JudgeSaveReply(c.http, c.result);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.accept, c.status == RMSETUP_SAVE_OK);
    }
}

TEST(ConfigFormTest, LaysOutTheFormByteForByte) {
    // Three numbers, each as four capital hexadecimal digits with leading zeros, so 0x0A gives
    // 000A.
    EXPECT_EQ(FormBoundary(0x0A, 0xbeef, 0xFFFF), "--------000ABEEFFFFF");
    const ConfigForm form = MakeConfigForm("--------0001000200AB", "user", "<supervision/>");
    // In the body the boundary gets two more dashes in front, ten in all, and the closing line two
    // more behind, as multipart bodies require.
    const std::string body =
        "----------0001000200AB\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\n<supervision/>"
        "\r\n----------0001000200AB--\r\n";
    EXPECT_EQ(form.body, body);
    // The headers use bare line feeds where the body uses CR LF, and the length counts the body
    // alone.
    EXPECT_EQ(form.headers, "\nContent-Type: multipart/form-data; boundary=--------0001000200AB\nContent-Length: " +
                                std::to_string(body.size()) + "\n");

    const std::regex shape("-{8}[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        const std::string boundary = NewFormBoundary();
        EXPECT_TRUE(std::regex_match(boundary, shape)) << boundary;
        seen.insert(boundary);
    }
    // Asks for two different ones among the eight, not for eight, so a chance repeat does not fail
    // the test.
    EXPECT_GT(seen.size(), 1u);
}

}  // namespace
