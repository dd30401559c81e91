#pragma once
#include "readers/bill/BillAnalyzerInterface.h"

namespace orvid {

// Lydec (Casablanca): the electricity-bill heading, web and e-mail addresses and the customer
// relations centre above the address; the billing notice and consumption period below it.
class BillLydec : public BillAnalyzerInterface {
public:
    KeywordTable surround_KeyWord() const override;
};

}  // namespace orvid
