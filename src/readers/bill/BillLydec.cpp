/*
 * Keyword table for one biller's address, with groups above it (heading, web and mail pieces,
 * customer centre) and below it. Every group has two or more words, so any two of them match.
 */
#include "readers/bill/BillLydec.h"

#include "readers/bill/BillerContacts.h"

namespace orvid {

BillAnalyzerInterface::KeywordTable BillLydec::surround_KeyWord() const {
    return {
        {"top",
         {{0, {"FACTURE", "ELECTRICITE"}},
          {1, {bill::kLydecWebStart, "LYDEC"}},
          {2, {bill::kLydecMailbox, "LYDEC", bill::kLydecMailDomainEnd}},
          {3, {"CENTRE", "RELATION", "CLIENTELE", bill::kLydecPhone}}}},
        {"bottom", {{0, {"AVIS", "FACTURATION"}}, {1, {"PERIODE", "CONSOMMATION"}}}},
    };
}

}  // namespace orvid
