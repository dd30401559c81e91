#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvid/FieldsInformation.h"
#include "platform/image/Image.h"
#include "platform/image/Rect.h"
#include "recognition/OrvTextLine.h"
#include "recognition/orvOcrEngine.h"

namespace orvid {

// Base of every document reader. A reader reads one document side from one frame: it recognises
// the frame, says how many signs of its document it found, then extracts the side's fields.
// On its own it is the reader of a side nothing can read: it never finds a document.
class IdentityOcrizer {
public:
    IdentityOcrizer();
    virtual ~IdentityOcrizer() = default;

    std::shared_ptr<orvOcrEngine> ocrEngine;
    FieldsInformationPtr fieldsResult;
    OrvTextLines valideLines;
    std::map<std::string, Rect> iKeysRect;
    int processCheck = 0;
    int estimationThreshold = 0;
    int fieldsCount = 0;
    std::vector<Rect> drawingRect;
    Rect docRect;
    bool faceNotIn = false;
    // The frame showed two documents (the whole zones of two, two cards' labels): it gives no
    // reading.
    bool twoDocumentsSeen = false;

    virtual void buildModel();
    virtual void flush();
    // "ddMMyyyy" on the Gregorian calendar to "dd.MM.yyyy"; nothing when it is not a real date.
    virtual std::optional<std::string> valideDateString(const std::string& strDate);
    virtual bool isValideDate(const std::string& strDate);
    // The part of the frame inside docRect; an empty image when they share no pixel.
    virtual Image crop(const Image& docImage);
    virtual std::vector<std::string> getFieldsName();
    // Calls the completion exactly once with the number of signs of the document found.
    virtual void recognizeImage(const Image& inputImage, std::function<void(int)> completion);
    // Fills fieldsResult and docRect from the frame's lines; returns the count of what was read.
    virtual int inferfieldsInfo();
};

using IdentityOcrizerPtr = std::shared_ptr<IdentityOcrizer>;

}  // namespace orvid
