#pragma once
#include <string>
#include <string_view>

namespace orvid {

// The path of one of the library's own resources, data/pictures/NAME.EXTENSION, looked up in the
// installed data directory, then in the source tree's data directory (build trees). The host's
// resources are never searched: these pictures belong to the library. Empty when there is no
// such file, or when the name would lead out of the pictures folder.
std::string frameworkResourcePath(std::string_view name, std::string_view extension);

}  // namespace orvid
