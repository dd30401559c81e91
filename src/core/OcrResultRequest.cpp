/*
 * Turns a document analysis result into a one-way multipart upload. requestData renders the fields
 * as JSON-like text, with quoted escaping each key and value, and sideImages numbers the first
 * image of each side. dumpExtractedData joins both with the access fields and the configuration's
 * token and hands them to the shared multipart client.
 */
#include "core/OcrResultRequest.h"

#include <cstdio>

#include "core/SdkSetting.h"

namespace orvid {

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

}  // namespace

OcrResultRequest& OcrResultRequest::shared() {
    static OcrResultRequest uploader;
    return uploader;
}

std::string OcrResultRequest::requestData(const std::map<std::string, std::string>& fields) {
    // The service has always received "{:}" for a document without fields.
    if (fields.empty()) return "{:}";
    // Only the delimiters are braces: brackets inside keys and values reach the service intact.
    std::string text = "{";
    for (const auto& [key, value] : fields) {
        // A comma goes before every pair but the first, so keys a and b with values 1 and 2 give
        // {"a": "1", "b": "2"}.
        if (text.size() > 1) text += ", ";
        text += quoted(key) + ": " + quoted(value);
    }
    return text + "}";
}

std::map<std::string, Image> OcrResultRequest::sideImages(const OrvIdDocAnalysisResult::SideImages& images) {
    std::map<std::string, Image> parts;
    // The number advances only when a part is added: side 1 without an image and side 2 with one
    // give just file_1.
    int number = 1;
    for (const auto& [side, list] : images) {
        if (list.empty() || list.front().empty()) continue;
        parts.emplace("file_" + std::to_string(number++), list.front());
    }
    return parts;
}

void OcrResultRequest::dumpExtractedData(const std::shared_ptr<OrvIdDocAnalysisResult>& with) {
    dumpExtractedData(with, *LoadedConfiguration::forSession());
}

void OcrResultRequest::dumpExtractedData(const std::shared_ptr<OrvIdDocAnalysisResult>& with,
                                         const LoadedConfiguration& configuration) {
    if (!with || !configuration.documentLogUrl) return;
    auto fields = SdkSetting::shared().getAccessData();
    // The configuration's token replaces any token already among the access fields.
    fields["token"] = configuration.token;
    fields["request_data"] = requestData(with->documentFields());
    mrequest_.sendMultipartRequest(*configuration.documentLogUrl, sideImages(with->documentImages()), fields);
}

}  // namespace orvid
