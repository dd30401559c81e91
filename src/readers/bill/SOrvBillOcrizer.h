#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/Rect.h"
#include "readers/bill/BillAnalyzerInterface.h"
#include "recognition/IdentityOcrizer.h"

namespace orvid {

// Reads a Moroccan utility bill block by block: tells which of four billers issued it ("bill")
// and asks that biller's analyser for the customer's address ("address"). A frame shows a bill
// once a biller is recognised and counts as read once the address is found as well.
class SOrvBillOcrizer : public IdentityOcrizer {
public:
    SOrvBillOcrizer();
    ~SOrvBillOcrizer() override;

    // Biller id to the words that name it on a bill (telephone numbers as ten digits).
    const std::map<std::string, std::vector<std::string>> iKeyValue;
    // Biller id to its address analyser.
    const std::map<std::string, BillAnalyzerPtr> factures;

    // The biller recognised in the current frame; "" after every flush.
    std::string detected_key;
    // The whole frame once a biller is recognised; becomes docRect when the address is found.
    Rect temp_rect;

    // The order in which billers are sought in a block, and the words that also appear on other
    // billers' bills ("MAROC" is in nearly every Moroccan address). A biller's own name or number
    // outranks such a word wherever it stands in the frame.
    static const std::vector<std::string>& billerOrder();
    static bool isGenericWord(const std::string& word);

    void flush() override;
    void recognizeImage(const Image& inputImage, std::function<void(int)> completion) override;
    int inferfieldsInfo() override;

    // Stores "bill", then "address" when the biller's analyser finds it; true when it did.
    virtual bool getAddress();

    // The recognition step on blocks already recognised (the completion of recognizeImage).
    int findBiller(const OrvTextLines& blocks, double imageWidth, double imageHeight);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvid
