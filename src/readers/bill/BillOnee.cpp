/*
 * Keyword table for one biller, with one addressee word above the address, two groups below it and
 * three to its left. The one-word groups need their word; the others need any two of theirs.
 */
#include "readers/bill/BillOnee.h"

#include "readers/bill/BillerContacts.h"

namespace orvid {

BillAnalyzerInterface::KeywordTable BillOnee::surround_KeyWord() const {
    return {
        {"top", {{0, {"DESTINATAIRE"}}}},
        {"bottom", {{0, {"LIEU", "CONSOMMATION"}}, {1, {"FACTURE", "ELECTRICITE"}}}},
        {"left",
         {{0, {"VOTRE", "AGENCE"}},
          {1, {"OFFICE", "NATIONAL", "ELECTRICITE", "EAU", "POTABLE"}},
          {2, {bill::kOneeMail}}}},
    };
}

}  // namespace orvid
