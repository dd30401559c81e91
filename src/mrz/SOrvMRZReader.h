#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mrz/ParserRes.h"
#include "orvid/OrvMRZResult.h"
#include "recognition/IdentityOcrizer.h"

namespace orvid {

// Reads a document side through its machine-readable zone: finds the zone-like lines in the lower
// half of the frame and their blocks (mrz::zoneBlocks: a zone's lines stacked, aligned, nothing
// between them), reads each block's lines two at a time (ICAO, then the French identity card),
// then three (ICAO), and writes the fields of the topmost zone whose check digits hold. Two whole
// zones of two documents give the frame nothing (twoDocumentsSeen); two copies of one are read as
// one. A zone of another document type than docID is read but gives the frame no estimation.
class SOrvMRZReader : public IdentityOcrizer {
public:
    struct Size {
        double width = 0;
        double height = 0;
    };

    SOrvMRZReader();
    // docType: "P" (passport), "ID" (identity card) or "IR" (residence permit).
    SOrvMRZReader(bool faceNone, std::string docType);

    std::string docID;
    int nbrChar = 44;  // kept lines are padded with '<' to this length (passports only)
    Size imageRect;    // the last frame's size

    void recognizeImage(const Image& inputImage, std::function<void(int)> completion) override;
    int inferfieldsInfo() override;

    virtual void fillResult(const OrvMRZResult& mrzRes);
    virtual void fillCustomResult(const ParserRes& mrzRes);
    virtual void getMrz();
    void flush() override;

private:
    void keepCandidateLines(const OrvTextLines& lines);
    void setDocRect(const Rect& topLine, const Rect& bottomLine);

    std::vector<Rect> otherLines_;  // the boxes of the frame's other lines
};

namespace mrz {

// A recognizer wrapper for the zone readers: its recognizer comes from the factory in force now,
// is made at the first recognition and is told that only zone lines are wanted.
std::shared_ptr<orvOcrEngine> zoneLinesEngine();

}  // namespace mrz

}  // namespace orvid
