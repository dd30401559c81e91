/*
 * Builds a new reader for each reader choice: the choice's kind picks the reader class, and only
 * the zone and free-document readers take further values from the choice.
 */
#include "catalog/ReaderCatalog.h"

#include <memory>

#include "mrz/SOrvMRZReader.h"
#include "readers/bill/SOrvBillOcrizer.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"
#include "readers/free/freeDocOcrizer.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"

namespace orvid {

IdentityOcrizerPtr ReaderCatalog::makeReader(const ReaderChoice& choice) {
    using K = ReaderChoice::Kind;
    // Kind::none, like any value outside the listed kinds, matches no returning case and ends at
    // the base reader below.
    switch (choice.kind) {
        // Only this reader is given the choice's faceNone and docType; the others below ignore
        // them.
        case K::mrz: return std::make_shared<SOrvMRZReader>(choice.faceNone, choice.docType);
        case K::ivorianIdFront: return std::make_shared<SOrvCIIdCardFrontOcrizer>();
        case K::ivorianIdBack: return std::make_shared<SOrvCIIdCardBackOcrizer>();
        case K::moroccanIdFront: return std::make_shared<SOrvMarIdCardFrontOcrizer>();
        case K::moroccanIdBack: return std::make_shared<SOrvMarIdCardBackOcrizer>();
        case K::moroccanResidenceFront: return std::make_shared<SOrvMarSejourCardFrontOcrizer>();
        case K::moroccanResidenceBack: return std::make_shared<SOrvMarSejourCardBackOcrizer>();
        case K::bill: return std::make_shared<SOrvBillOcrizer>();
        case K::freeDocument: return std::make_shared<freeDocOcrizer>(choice.countryDoc);
        case K::none: break;
    }
    // Each call returns a distinct object, so callers never share reader state.
    return std::make_shared<IdentityOcrizer>();
}

}  // namespace orvid
