/*
 * Keyword table for one biller, with groups above, below and left of the address. The top group
 * numbers skip 1, but the numbers only key the inner map, so the gap changes nothing. Single-word
 * groups need their word; the others need any two.
 */
#include "readers/bill/BillRedal.h"

#include "readers/bill/BillerContacts.h"

namespace orvid {

BillAnalyzerInterface::KeywordTable BillRedal::surround_KeyWord() const {
    return {
        {"top",
         {{0, {"REDAL"}},
          {2, {"LUNDI", "SAMEDI"}},
          {3, {"DEPANNAGE"}},
          {4, {bill::kRedalPhone}},
          {5, {bill::kRedalSecondPhone}}}},
        {"bottom",
         {{0, {"EAU", "ASSAINISSEMENT"}},
          {1, {"COMPTEUR"}},
          {2, {"PAGE"}},
          {3, {"CONSOMMATION"}},
          {4, {"NOUVEL", "INDEX"}},
          {5, {"ANCIEN", "INDEX"}}}},
        {"left",
         {{0, {"DATE", "LIMITE", "PAIEMENT"}},
          {1, {"NUMERO", "CLIENT"}},
          {2, {"TOTAL", "PAYER"}},
          {3, {"ELECTRICITE"}}}},
    };
}

}  // namespace orvid
