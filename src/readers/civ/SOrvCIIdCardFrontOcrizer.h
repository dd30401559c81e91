#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "readers/card/CardOcrizer.h"

namespace orvid {

// Front of the Ivorian identity card: ten fields placed from eleven printed labels. The values
// sit just above their labels (names, sex, height) or to the right of them on the same line
// (dates). The area table comes from an area template.
class SOrvCIIdCardFrontOcrizer : public CardOcrizer {
public:
    SOrvCIIdCardFrontOcrizer();

    // The anchor codes in template order, the area names, and the template the table is read from.
    static const std::vector<std::string>& anchorCodes();
    static const std::vector<std::string>& areaNames();
    static std::string_view areaTemplate();

    virtual bool getCinId();
    virtual bool getFirstName();
    virtual bool getLastName();
    virtual bool getSexe();
    virtual bool getHeight();
    virtual bool getBirthDate();
    virtual bool getBirthPlace();
    virtual bool getIssuingDate();
    virtual bool getValidityDate();
    virtual bool getDeliveryPlace();
};

}  // namespace orvid
