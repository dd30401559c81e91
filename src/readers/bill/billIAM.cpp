/*
 * Supplies the IAM analyser's keyword table: under the sides "top", "bottom" and "left", numbered
 * groups of the words the IAM bill prints there.
 */
#include "readers/bill/billIAM.h"

namespace orvid {

BillAnalyzerInterface::KeywordTable billIAM::surround_KeyWord() const {
    return {
        {"top", {{0, {"FACTURE", "MANZIL"}}, {2, {"MAROC", "TELECOM"}}}},
        {"bottom",
         {{0, {"DATE", "DEBUT"}}, {1, {"DATE", "FIN"}}, {2, {"MONTANT", "DH", "HT"}}, {3, {"ABONNEMENT"}}}},
        {"left",
         {{0, {"GROUPEMENT", "FACTURES"}},
          {1, {"FACTURE", "MOIS"}},
          {2, {"DATE", "LIMITE", "PAIEMENT"}},
          {3, {"CLIENT"}}}},
    };
}

}  // namespace orvid
