#pragma once
#include <memory>

#include "orvid/FieldsInformation.h"

namespace orvid {

// What the frame checks know of one frame. Copying it shares the two field maps.
struct checkerObject {
    bool isDocDetected = false;  // the reader found signs of its document
    bool isOcr = false;          // and read it well enough
    bool isFaceEmpty = false;    // no face was found in the frame
    bool isFaceDoc = true;       // the side carries the holder's photo
    FieldsInformationPtr infoFields = std::make_shared<FieldsInformation>();  // this frame's fields
    FieldsInformationPtr docResult = std::make_shared<FieldsInformation>();   // fields of finished sides
};

}  // namespace orvid
