#pragma once
#include <string>

namespace orvid {

// Receives the warnings of the frame checks. Called from any queue; must not wait.
class OcrContextDelegate {
public:
    virtual ~OcrContextDelegate() = default;
    virtual void showCheckWarning(const std::string& with) = 0;
};

}  // namespace orvid
