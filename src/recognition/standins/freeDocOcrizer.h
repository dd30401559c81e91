#pragma once
#include <string>
#include <vector>

#include "recognition/IdentityOcrizer.h"

namespace orvid {
// Until the real reader is part of the build: the reader of other countries' card fronts with its
// constants and constructor, reading nothing. The inline namespace keeps it apart from the real
// class's symbols.
inline namespace standins {

class freeDocOcrizer : public IdentityOcrizer {
public:
    freeDocOcrizer() {
        estimationThreshold = 0;
        fieldsCount = 0;
        faceNotIn = false;
    }
    // countryDoc: "id_" or "rid_" followed by the country code.
    explicit freeDocOcrizer(const std::string& /*countryDoc*/) : freeDocOcrizer() {}

    std::vector<std::string> countryKeys;
};

}  // namespace standins
}  // namespace orvid
