/*
 * Maps a country and a side code to the reader that serves that side. The helper builders fill
 * only the arguments their kind uses and leave the rest empty, so equal choices compare equal.
 */
#include "recognition/ReaderChoice.h"

namespace orvid {

namespace {

ReaderChoice mrz(bool faceNone, std::string docType) {
    return {ReaderChoice::Kind::mrz, faceNone, std::move(docType), ""};
}

ReaderChoice reader(ReaderChoice::Kind kind) { return {kind, false, "", ""}; }

ReaderChoice freeDocument(std::string countryDoc) {
    return {ReaderChoice::Kind::freeDocument, false, "", std::move(countryDoc)};
}

}  // namespace

ReaderChoice ReaderChoice::forSide(const std::string& country, const std::string& side) {
    using K = Kind;
    // Side codes that a country does not list fall back to Kind::none.
    if (country == "civ") {
        if (side == "01") return reader(K::ivorianIdFront);
        if (side == "02") return reader(K::ivorianIdBack);
        if (side == "03") return mrz(false, "P");
        return reader(K::none);
    }
    if (country == "mar") {
        if (side == "01") return reader(K::moroccanIdFront);
        if (side == "02") return reader(K::moroccanIdBack);
        if (side == "03") return mrz(false, "P");
        if (side == "04") return reader(K::moroccanResidenceFront);
        if (side == "05") return reader(K::moroccanResidenceBack);
        if (side == "14") return reader(K::bill);
        return reader(K::none);
    }
    // For this country the front is read through its MRZ, and that side carries a photo.
    if (country == "fra") {
        if (side == "01") return mrz(false, "ID");
        if (side == "03") return mrz(false, "P");
        if (side == "04") return freeDocument("rid_" + country);
        if (side == "05") return mrz(true, "IR");
        return reader(K::none);
    }
    // Other countries share one table. The free-document argument embeds the country, so "sen"
    // gives "id_sen", and side 02 is read as an MRZ side without a photo.
    if (side == "01") return freeDocument("id_" + country);
    if (side == "02") return mrz(true, "ID");
    if (side == "03") return mrz(false, "P");
    if (side == "04") return freeDocument("rid_" + country);
    if (side == "05") return mrz(true, "IR");
    return reader(K::none);
}

}  // namespace orvid
