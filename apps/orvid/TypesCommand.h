#pragma once
#include <string>
#include <vector>

namespace orvid::cli {

// `orvid types [--help]`: the document type codes the readers serve, with their sides and readers.
int runTypes(const std::vector<std::string>& args);

}  // namespace orvid::cli
