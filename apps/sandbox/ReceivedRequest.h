#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvid::sandbox {

// One part of a multipart/form-data request, as it arrived.
struct ReceivedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string body;      // what was kept of it: its start, when the request's room ran out
    std::size_t size = 0;  // the bytes that arrived

    bool truncated() const { return size > body.size(); }
    // What its record and header texts hold, its body aside.
    std::size_t headerBytesKept() const;
};

// One request the sandbox answered (or dropped). Of a request, at most a bounded number of bytes is
// kept (SandboxServer::Options::maxRequestBytesKept), every byte it holds counted: its record and
// texts, its body's start, its parts' headers and bodies. The rest is counted, not kept.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;                 // raw body's start; empty for multipart requests (see parts)
    std::size_t size = 0;             // the raw body's bytes that arrived
    std::vector<ReceivedPart> parts;  // in order (multipart bodies only), those that had room
    std::size_t partsLeftOut = 0;     // parts that came once the room was spent: not kept
    bool multipart = false;

    bool truncated() const { return size > body.size(); }
    // What the record and its method, path and content type hold.
    std::size_t recordBytesKept() const;
    // Every byte kept: the record, the body, the parts.
    std::size_t bytesKept() const;
    // The body's form fields (a form body only: no content type or
    // application/x-www-form-urlencoded), decoded, in order. Decoded from the body on each call
    // and never kept: a body of empty fields would hold a hundred times its bytes.
    std::vector<std::pair<std::string, std::string>> formFields() const;
    // The first form field or multipart text part of that name.
    std::optional<std::string> field(const std::string& name) const;

    // Writes the request as one JSON object, in pieces of some tens of kilobytes whatever its
    // size, so that a listing of many requests is never built whole. False once `write` is.
    using Writer = std::function<bool(const std::string& piece)>;
    bool writeJson(const Writer& write) const;
};

}  // namespace orvid::sandbox
