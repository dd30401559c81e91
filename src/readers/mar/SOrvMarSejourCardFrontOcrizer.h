#pragma once
#include "readers/card/CardOcrizer.h"

namespace orvid {

// Front of the Moroccan residence card: number, names, birth date, both validity dates and
// nationality, placed from the kingdom's name, the card's title and the nationality and validity
// labels. The dates and the nationality are read as a chain: each needs the one before it.
class SOrvMarSejourCardFrontOcrizer : public CardOcrizer {
public:
    SOrvMarSejourCardFrontOcrizer();

    virtual bool getCinId();
    virtual bool getFirstName();
    virtual bool getLastName();
    virtual bool getBirthDate();
    virtual bool getNationality();
    virtual bool getValidityDate();
    virtual bool getDebutValidityDate();
};

}  // namespace orvid
