/*
 * Checks how RecognizerShelf hands out text recognizers by key: take either gives back one let go
 * earlier under the same key or calls the maker for a new one. A counting maker records each
 * recognizer it makes as a weak pointer, so the tests can tell how many were made and how many are
 * still alive once their holders let go. The settable recognizer keeps its focus and anchors,
 * which shows whether a recognizer taken again comes back with them reset.
 */
#include "platform/text/RecognizerShelf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using orvid::RecognitionFocus;
using orvid::RecognizedBlock;
using orvid::RecognizerShelf;
using orvid::TextRecognizer;

namespace {

// Remembers what its holders set, as a loaded recognizer keeps it between frames.
class SettableRecognizer : public TextRecognizer {
public:
    std::optional<std::vector<RecognizedBlock>> process(const orvid::Image&) override {
        return std::vector<RecognizedBlock>{};
    }
    void setFocus(RecognitionFocus focus) override { this->focus = focus; }
    void setAnchors(std::vector<std::string> anchors) override { this->anchors = std::move(anchors); }

    RecognitionFocus focus = RecognitionFocus::everything;
    std::vector<std::string> anchors;
};

struct CountingMaker {
    int made = 0;
    std::vector<std::weak_ptr<SettableRecognizer>> recognizers;

    // Each call of the returned maker adds one to made; it captures this, so the CountingMaker
    // must outlive every take that uses it.
    RecognizerShelf::Maker maker() {
        return [this]() -> std::shared_ptr<TextRecognizer> {
            ++made;
            auto recognizer = std::make_shared<SettableRecognizer>();
            recognizers.push_back(recognizer);
            return recognizer;
        };
    }
};

}  // namespace

TEST(RecognizerShelf, ARecognizerLetGoIsTakenAgainAsANewOneWouldBe) {
    RecognizerShelf shelf;
    CountingMaker maker;
    TextRecognizer* first = nullptr;
    {
        auto recognizer = shelf.take(4, maker.maker());
        first = recognizer.get();
        recognizer->setFocus(RecognitionFocus::zoneLines);
        recognizer->setAnchors({"NOM", "PRENOM"});
    }
    auto again = shelf.take(4, maker.maker());
    EXPECT_EQ(maker.made, 1);
    EXPECT_EQ(again.get(), first);
    // The cast holds because every recognizer this maker makes is a SettableRecognizer.
    auto* settable = static_cast<SettableRecognizer*>(again.get());
    EXPECT_EQ(settable->focus, RecognitionFocus::everything);
    EXPECT_TRUE(settable->anchors.empty());
}

TEST(RecognizerShelf, HoldersAtOnceGetRecognizersOfTheirOwnAndOneIsKept) {
    RecognizerShelf shelf;
    CountingMaker maker;
    {
        auto a = shelf.take(4, maker.maker());
        auto b = shelf.take(4, maker.maker());
        EXPECT_NE(a.get(), b.get());
        auto copy = a;  // a holder's copy keeps it off the shelf
        a.reset();
        // With a still held through its copy, this take must make a third recognizer rather than
        // hand out the one in use.
        EXPECT_NE(shelf.take(4, maker.maker()).get(), copy.get());
    }
    // The three let go: the last one is kept, the others are freed.
    EXPECT_EQ(maker.made, 3);
    int alive = 0;
    // A weak pointer expires once neither a holder nor the shelf keeps its recognizer, so this
    // counts what the shelf kept.
    for (const auto& recognizer : maker.recognizers) alive += recognizer.expired() ? 0 : 1;
    EXPECT_EQ(alive, 1);
}

TEST(RecognizerShelf, AnotherKeyGetsANewRecognizer) {
    RecognizerShelf shelf;
    CountingMaker maker;
    shelf.take(4, maker.maker()).reset();
    EXPECT_NE(shelf.take(2, maker.maker()), nullptr);
    EXPECT_EQ(maker.made, 2);
    // A maker that fails gives nothing, and nothing is put on the shelf for it.
    EXPECT_EQ(shelf.take(1, [] { return std::shared_ptr<TextRecognizer>(); }), nullptr);
}
