/*
 * Turns the outcome of a platform HTTP exchange into a link status. RunLinkRequest streams the
 * body into the caller's buffer and leaves the verdict to LinkStatusFromResponse, unless the
 * buffer refused a chunk. Any positive HTTP status, even 404, counts as LINK_SUCCESS, so callers
 * must check the status code themselves.
 */
#include "tovik/http/LinkStatus.h"

#include "tovik/http/ReplyBuffer.h"

int LinkStatusFromResponse(const platform::HttpResponse& response) {
    using platform::HttpError;
    switch (response.error) {
    case HttpError::None:
        return response.status > 0 ? LINK_SUCCESS : LINK_E_STATUS_CODE;
    case HttpError::Setup:
        return LINK_E_OPEN_REQUEST;
    case HttpError::Headers:
        return LINK_E_ADD_HEADERS;
    case HttpError::Connect:
        return LINK_E_CONNECT;
    case HttpError::Watchdog:
        return response.headersReceived ? LINK_E_READ_BODY : LINK_E_WATCHDOG;
    case HttpError::Send:
        return LINK_E_SEND;
    case HttpError::Body:
        return LINK_E_READ_BODY;
    case HttpError::Timeout:
    case HttpError::TooLarge:
    case HttpError::Aborted:
    case HttpError::Stopped:
        // The phase decides: a timeout before the headers is a send failure, one after them a
        // failed body read.
        return response.headersReceived ? LINK_E_READ_BODY : LINK_E_SEND;
    }
    return LINK_E_SEND;
}

int RunLinkRequest(platform::HttpClient& client, const platform::HttpRequest& request, ReplyBuffer& buffer,
                   platform::HttpResponse& response) {
    bool overflow = false;
    platform::HttpHandlers handlers;
    handlers.onChunk = [&](const char* data, std::size_t size) {
        if (buffer.Append(data, size)) return true;
        // Remembers that the buffer refused the chunk, over its limit or out of memory, so that
        // this decides the status whatever error the client reports.
        overflow = true;
        return false;
    };
    response = client.Perform(request, handlers);
    return overflow ? LINK_E_READ_BODY : LinkStatusFromResponse(response);
}
