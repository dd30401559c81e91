#pragma once
#include <string>

#include "readers/card/CardOcrizer.h"

namespace orvid {

// Back of the Moroccan residence card: number, reason of residence, sex and address (one or two
// lines), placed from the reason, address and sex labels.
class SOrvMarSejourCardBackOcrizer : public CardOcrizer {
public:
    SOrvMarSejourCardBackOcrizer();

    std::string inferredSexe;  // kept for the readers' common shape; nothing infers the sex here

    void flush() override;

    virtual bool getCinId();
    virtual bool getReasonResidence();
    virtual bool getSex();
    virtual bool getAddresse();
};

}  // namespace orvid
