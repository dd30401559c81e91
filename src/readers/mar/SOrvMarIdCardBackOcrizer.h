#pragma once
#include <string>

#include "readers/card/CardOcrizer.h"

namespace orvid {

// Back of the Moroccan identity card: number, parents' names, civil register, validity date, sex
// and address, placed from the validity, parents, civil status and sex labels. A "Fils de" or
// "Fille de" father line also tells the holder's sex.
class SOrvMarIdCardBackOcrizer : public CardOcrizer {
public:
    SOrvMarIdCardBackOcrizer();

    std::string inferredSexe;  // "M" or "F" when this frame's father line told it

    void flush() override;

    virtual bool getCinId();
    virtual bool getFatherName();
    virtual bool getMotherName();
    virtual bool getSex();
    virtual bool getRegistreCivil();
    virtual bool getValidityDate();
    virtual bool getAddresse();
};

}  // namespace orvid
