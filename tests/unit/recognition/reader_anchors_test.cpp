// The readers hand the recognizer the labels they look for on every frame, so that a frame whose
// first reading holds them all is not searched again for short texts.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PipelineTestSupport.h"
#include "readers/civ/SOrvCIIdCardBackOcrizer.h"
#include "readers/civ/SOrvCIIdCardFrontOcrizer.h"
#include "readers/free/freeDocOcrizer.h"
#include "readers/mar/SOrvMarIdCardBackOcrizer.h"
#include "readers/mar/SOrvMarIdCardFrontOcrizer.h"
#include "readers/mar/SOrvMarSejourCardBackOcrizer.h"
#include "readers/mar/SOrvMarSejourCardFrontOcrizer.h"

namespace orvid {
namespace {

// Keeps the anchors it holds at each recognition (recognitions run on the recognition queue).
class AnchorRecorder : public TextRecognizer {
public:
    std::optional<std::vector<RecognizedBlock>> process(const Image&) override {
        std::lock_guard lock(mutex_);
        seen_.push_back(anchors_);
        return std::vector<RecognizedBlock>{};
    }
    void setAnchors(std::vector<std::string> anchors) override {
        std::lock_guard lock(mutex_);
        anchors_ = std::move(anchors);
    }
    std::vector<std::vector<std::string>> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> anchors_;
    std::vector<std::vector<std::string>> seen_;
};

// The anchors the reader's recognizer held when it read one frame.
std::vector<std::string> anchorsHandedBy(IdentityOcrizer& reader) {
    auto recorder = std::make_shared<AnchorRecorder>();
    reader.ocrEngine = std::make_shared<orvOcrEngine>(recorder);
    bool done = false;
    reader.recognizeImage(testing::blankImage(), [&](int) { done = true; });
    EXPECT_TRUE(testing::pumpUntil([&] { return done; }));
    const auto seen = recorder->seen();
    return seen.size() == 1 ? seen.front() : std::vector<std::string>{"(not read once)"};
}

std::vector<std::string> labelsOf(const CardOcrizer& reader) {
    std::vector<std::string> labels;
    for (const auto& [code, label] : reader.iKeyValue) labels.push_back(label);
    return labels;
}

TEST(ReaderAnchors, CardSidesHandTheirLabels) {
    SOrvMarIdCardFrontOcrizer moroccanFront;
    SOrvMarIdCardBackOcrizer moroccanBack;
    SOrvMarSejourCardBackOcrizer residenceBack;
    SOrvCIIdCardFrontOcrizer ivorianFront;
    SOrvCIIdCardBackOcrizer ivorianBack;
    for (CardOcrizer* reader : std::vector<CardOcrizer*>{&moroccanFront, &moroccanBack, &residenceBack,
                                                         &ivorianFront, &ivorianBack}) {
        ASSERT_FALSE(reader->iKeyValue.empty());
        EXPECT_EQ(anchorsHandedBy(*reader), labelsOf(*reader));
    }
    const std::vector<std::string> moroccanFrontLabels{"royaumedumaroc", "cartenationaledidentite", "nele",
                                                       "valablejusqu"};
    EXPECT_EQ(anchorsHandedBy(moroccanFront), moroccanFrontLabels);
}

// Its card number stands alone, where often only the search for short texts finds it.
TEST(ReaderAnchors, TheResidenceCardFrontHandsNone) {
    SOrvMarSejourCardFrontOcrizer residenceFront;
    EXPECT_TRUE(anchorsHandedBy(residenceFront).empty());
}

TEST(ReaderAnchors, AFreeDocumentReaderHandsItsCountrysWordsAndAnUnknownOneNothing) {
    freeDocOcrizer spanish("id_esp"), unknown("id_xyz");
    EXPECT_EQ(anchorsHandedBy(spanish), (std::vector<std::string>{"espana"}));
    EXPECT_TRUE(anchorsHandedBy(unknown).empty());
}

}  // namespace
}  // namespace orvid
