/*
 * Assembles a multipart/form-data body as one string. Fields come first in ascending name order,
 * then the JPEG parts in the given order, each part opened by CRLF and the boundary line.
 */
#include "core/MultipartBody.h"

namespace orvid {

namespace {
constexpr const char* kCrlf = "\r\n";
}

std::string MultipartBody::build(const std::string& boundary,
                                 const std::map<std::string, std::string>& fields, const JpegParts& jpegs) {
    std::string body;
    for (const auto& [name, value] : fields) {
        body += kCrlf;
        body += "--" + boundary + kCrlf;
        body += "Content-Disposition: form-data; name=\"" + name + "\"" + kCrlf;
        body += kCrlf;
        body += value;
    }
    for (const auto& [name, jpeg] : jpegs) {
        body += kCrlf;
        body += "--" + boundary + kCrlf;
        body += "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + name + "\"" + kCrlf;
        body += "Content-Type: image/jpeg";
        body += kCrlf;
        body += kCrlf;
        // The JPEG bytes are appended raw by their size, so zero bytes inside the image are kept.
        body.append(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    }
    body += kCrlf;
    body += "--" + boundary + "--" + kCrlf;
    return body;
}

std::string MultipartBody::contentTypeHeader(const std::string& boundary) {
    return "Content-Type: multipart/form-data; boundary=" + boundary;
}

}  // namespace orvid
