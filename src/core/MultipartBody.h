#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvid {

// The bytes of a multipart/form-data body: every text field, then every JPEG part, then the
// closing delimiter. Names and values go in unchanged (no escaping); the file name of a JPEG
// part is its field name. The body starts with CRLF before the first delimiter.
class MultipartBody {
public:
    using JpegParts = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

    static std::string build(const std::string& boundary, const std::map<std::string, std::string>& fields,
                             const JpegParts& jpegs);
    // The Content-Type header line that announces the boundary.
    static std::string contentTypeHeader(const std::string& boundary);
};

}  // namespace orvid
