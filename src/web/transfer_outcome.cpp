#include "web/curl_session.h"

#include "common/gbk_literal.h"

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
    const char* last = nullptr;
    if (outcome.httpStatus != 0 &&
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &last) == CURLE_OK && last != nullptr) {
        outcome.finalAddress = last;
    }
    return outcome;
}

}  // namespace quill::curl

namespace quill {

std::string transferReason(TransferEnd end, std::string_view detail) {
    const std::string d(detail);
    switch (end) {
        case TransferEnd::Answered:
            return "答复HTTP状态 "_gbk + d;
        case TransferEnd::TimedOut:
            return "超时，没有答复"_gbk;
        case TransferEnd::CannotConnect:
            return "无法连接（"_gbk + d + "）"_gbk;
        case TransferEnd::Broken:
            return "连接中断（"_gbk + d + "）"_gbk;
        case TransferEnd::TooLarge:
            return "答复太大，已放弃"_gbk;
        case TransferEnd::Stopped:
        case TransferEnd::Unusable:
            break;
    }
    return "地址无法使用（"_gbk + d + "）"_gbk;
}

}  // namespace quill
