#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "readers/card/CardOcrizer.h"

namespace orvid {

// Back of the Ivorian identity card: residence, postal address, profession and the parents'
// names and birth dates, placed from eight printed labels. The address is read only after the
// residence and is not counted: a card without one ("_") still reads.
class SOrvCIIdCardBackOcrizer : public CardOcrizer {
public:
    SOrvCIIdCardBackOcrizer();

    static const std::vector<std::string>& anchorCodes();
    static const std::vector<std::string>& areaNames();
    static std::string_view areaTemplate();

    virtual bool getResidencePlace();
    virtual void getAddress();
    virtual bool getProfession();
    virtual bool getFatherName();
    virtual bool getFatherBirthDate();
    virtual bool getMotherName();
    virtual bool getMotherBirthDate();
};

}  // namespace orvid
