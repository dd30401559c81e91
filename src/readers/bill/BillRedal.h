#pragma once
#include "readers/bill/BillAnalyzerInterface.h"

namespace orvid {

// Redal (Rabat-Sale): the biller's name, opening days, breakdown service and telephone numbers
// above the address; water, meter, page and index headings below; payment and client labels left.
class BillRedal : public BillAnalyzerInterface {
public:
    KeywordTable surround_KeyWord() const override;
};

}  // namespace orvid
