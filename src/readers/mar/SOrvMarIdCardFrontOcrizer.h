#pragma once
#include "readers/card/CardOcrizer.h"

namespace orvid {

// Front of the Moroccan identity card: number, names, birth date, validity date and birth place,
// placed from the kingdom's name, the card's title and the birth and validity labels.
class SOrvMarIdCardFrontOcrizer : public CardOcrizer {
public:
    SOrvMarIdCardFrontOcrizer();

    virtual bool getCinId();
    virtual bool getFirstName();
    virtual bool getLastName();
    virtual bool getBirthDate();
    virtual bool getValidityDate();
    // Read only after both dates, between whose lines the birth place is printed.
    virtual bool getBirthPlace();
};

}  // namespace orvid
