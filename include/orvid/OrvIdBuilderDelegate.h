#pragma once
#include "orvid/OrvIdError.h"

namespace orvid {

// The host's receiver of the builder's refusals, held weakly; called on the requesting thread
// before the request returns.
class OrvIdBuilderDelegate {
public:
    virtual ~OrvIdBuilderDelegate() = default;
    virtual void didBuildWithError(const OrvIdError& error) = 0;
};

}  // namespace orvid
