#include "platform/net/ReceivedAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include "platform/net/HttpClient.h"

namespace orvid::platform {

namespace {

bool isLoopbackIpv4(const std::string& host) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
    return (ntohl(address.s_addr) >> 24) == 127;
}

bool isLoopbackIpv6(const std::string& host) {
    // parseUrl keeps an IPv6 host's brackets, so an unbracketed host is never read as IPv6 here.
    if (host.size() < 2 || host.front() != '[' || host.back() != ']') return false;
    in6_addr address{};
    if (inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&address)) return true;
    // ::ffff:127.x.y.z reaches the IPv4 loopback.
    return IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127;
}

}  // namespace

bool ReceivedAddress::isLoopbackHost(const std::string& host) {
    if (strcasecmp(host.c_str(), "localhost") == 0 || strcasecmp(host.c_str(), "localhost.") == 0)
        return true;
    return isLoopbackIpv4(host) || isLoopbackIpv6(host);
}

bool ReceivedAddress::isSafe(const std::string& url) {
    if (!http::isAllowedUrl(url)) return false;
    const auto parts = http::parseUrl(url);
    // parts is present because isAllowedUrl has just parsed the same string.
    return parts->scheme == "https" || isLoopbackHost(parts->host);
}

std::string ReceivedAddress::hostOf(const std::string& url) {
    const auto parts = http::parseUrl(url);
    return parts ? parts->host : std::string();
}

}  // namespace orvid::platform
