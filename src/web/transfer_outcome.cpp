#include "web/curl_session.h"

namespace quill::curl {
namespace {

TransferEnd endOf(CURLcode result) {
    switch (result) {
        case CURLE_OK:
            return TransferEnd::Answered;
        case CURLE_OPERATION_TIMEDOUT:
            return TransferEnd::TimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return TransferEnd::CannotConnect;
        case CURLE_ABORTED_BY_CALLBACK:
            return TransferEnd::Stopped;
        case CURLE_FILESIZE_EXCEEDED:
        case CURLE_WRITE_ERROR:
            return TransferEnd::TooLarge;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_OUT_OF_MEMORY:
        case CURLE_FAILED_INIT:
        case CURLE_BAD_FUNCTION_ARGUMENT:
            return TransferEnd::Unusable;
        default:
            return TransferEnd::Broken;
    }
}

}  // namespace

TransferOutcome outcomeOf(CURL* easy, CURLcode result) {
    TransferOutcome outcome;
    outcome.end = endOf(result);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.httpStatus);
    if (result != CURLE_OK) {
        outcome.detail = curl_easy_strerror(result);
    }
    return outcome;
}

}  // namespace quill::curl
