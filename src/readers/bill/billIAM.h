#pragma once
#include "readers/bill/BillAnalyzerInterface.h"

namespace orvid {

// IAM (Maroc Telecom): the Manzil bill heading and the biller's name above the address, the
// period, amount and subscription headings below, the grouping, month, due-date and client
// labels left.
class billIAM : public BillAnalyzerInterface {
public:
    KeywordTable surround_KeyWord() const override;
};

}  // namespace orvid
