#include "platform/TesseractRecognizer.h"

namespace orvid {

namespace {
// Placeholder until the Tesseract adaptor lands: recognises nothing.
class NullRecognizer : public TextRecognizer {
public:
    std::optional<std::vector<RecognizedBlock>> process(const Image&) override { return std::nullopt; }
};
}  // namespace

std::shared_ptr<TextRecognizer> makeTesseractRecognizer() { return std::make_shared<NullRecognizer>(); }

}  // namespace orvid
