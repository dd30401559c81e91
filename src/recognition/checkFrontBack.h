#pragma once
#include <optional>
#include <string>

#include "recognition/ocrChecker.h"

namespace orvid {

// Check "04": the number read on the back differs from the one read on the finished front. A front
// whose number its readings did not agree on holds none, so its back is never refused for it.
class checkFrontBack : public ocrChecker {
public:
    checkFrontBack();
    explicit checkFrontBack(double with);
    std::string FrontFildsId = "cin_id";
    std::string BackFildsId = "cin_id_back";

    bool isValid(const checkerObject& checkObject) const override;
    void checkFrame(const checkerObject& check) override;
    // The message, followed by the two numbers of the last frame that showed them differ
    // ("... (JA765432 ≠ JB123456)", the front's first), so that the person sees which side is misread.
    std::string warningText() const override;
    // The message followed by the two numbers; "" without a message.
    std::string warningFor(const std::string& front, const std::string& back) const;
    // The two numbers in words: the back's number "JB123456" differs from the front's "JA765432".
    static std::string difference(const std::string& front, const std::string& back);
    // That difference on a frame the check rejects; nothing on one it lets through.
    std::optional<std::string> differenceOn(const checkerObject& checkObject) const;

private:
    std::string lastFront_, lastBack_;
};

}  // namespace orvid
