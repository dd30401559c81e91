#pragma once
#include <string>

#include "core/GuardedValue.h"

namespace orvid {

// The document type and the interface language of the running document session.
class OrvIdSession {
public:
    static OrvIdSession& shared();

    GuardedValue<std::string> SelectedDcouments;  // "" until a document screen is set up
    GuardedValue<std::string> appLanguage;        // "eng" until a document screen is set up

    // Tests only: both fields back to their initial values.
    static void resetForTesting();

private:
    OrvIdSession();
};

}  // namespace orvid
