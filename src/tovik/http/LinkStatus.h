#pragma once

#include "platform/http/HttpClient.h"
#include "platform/http/HttpTypes.h"

class ReplyBuffer;

// Link status of CRemoteLink and CRemoteLinkW after an exchange.
enum REMOTE_LINK_STATUS {
    LINK_SUCCESS = 0,
    LINK_E_SESSION = -1,       // the client could not be created
    LINK_E_CONNECT = -2,       // no connection to the host
    LINK_E_OPEN_REQUEST = -3,  // the request could not be made, or no request was open
    LINK_E_SEND = -4,          // sending, or waiting for the reply's headers, failed
    LINK_E_STATUS_CODE = -5,   // the reply carried no status code
    LINK_E_READ_BODY = -6,     // reading the body failed or it ended early
    LINK_E_ADD_HEADERS = -7,   // the extra headers are malformed
    LINK_E_REFUSED = -8,       // the reply callback did not accept the reply
    LINK_E_WATCHDOG = -9,      // the watchdog ended the exchange before the reply's headers
    LINK_E_RESULT_309 = -10,   // not accepted, and the device's "RIZOD-Result" said 309
};

// The status an exchange that failed at the transport level ends with.
int LinkStatusFromResponse(const platform::HttpResponse& response);

// Runs one request of a link with its body read into the buffer (started
// already); the link status it ends with, a body past the buffer's limit
// counting as a failed read.
int RunLinkRequest(platform::HttpClient& client, const platform::HttpRequest& request, ReplyBuffer& buffer,
                   platform::HttpResponse& response);
