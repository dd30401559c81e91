#pragma once
#include "readers/bill/BillAnalyzerInterface.h"

namespace orvid {

// ONEE (the national electricity and water office): the addressee heading above the address, the
// place of consumption and bill heading below, the agency, the office's name and e-mail left.
class BillOnee : public BillAnalyzerInterface {
public:
    KeywordTable surround_KeyWord() const override;
};

}  // namespace orvid
