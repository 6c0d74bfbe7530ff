#include <gtest/gtest.h>

#include "platform/Log.h"

TEST(Log, RedactUrlHidesCredentials) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"http://admin:secret@127.0.0.1:80/qaxil/x?a=b", "http://***@127.0.0.1:80/qaxil/x?a=b"},
        {"http://127.0.0.1/path?mail=a@b", "http://127.0.0.1/path?mail=a@b"},
        {"http://user@host/", "http://***@host/"},
        {"/qaxil/version.php?content=qaxil", "/qaxil/version.php?content=qaxil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(platform::RedactUrl(c.in), c.out);
    }
}

TEST(Log, RedactHeadersHidesSecretsOnly) {
    EXPECT_EQ(platform::RedactHeaders("Accept: */*\r\nAuthorization: Basic YWRtaW46YWRtaW4=\r\nHX-Auth: 12\r\n"),
              "Accept: */*\r\nAuthorization: ***\r\nHX-Auth: 12\r\n");
    EXPECT_EQ(platform::RedactHeaders("cookie: a=b\n"), "cookie: ***\n");
}
