#pragma once
#include <string>

namespace orvid {

// Which reader serves a side of a document, and with which arguments.
struct ReaderChoice {
    enum class Kind {
        none,  // the base reader: it never finds a document
        mrz,
        ivorianIdFront,
        ivorianIdBack,
        moroccanIdFront,
        moroccanIdBack,
        moroccanResidenceFront,
        moroccanResidenceBack,
        bill,
        freeDocument,
    };

    Kind kind = Kind::none;
    bool faceNone = false;   // mrz: the side carries no photo
    std::string docType;     // mrz: "P", "ID" or "IR"
    std::string countryDoc;  // freeDocument: "id_" or "rid_" followed by the country

    // The reader of side code `side` of a document of country `country` (lower-case letters).
    static ReaderChoice forSide(const std::string& country, const std::string& side);

    bool operator==(const ReaderChoice&) const = default;
};

}  // namespace orvid
