// The side image a scan delivers holds the whole card: the reader finds the document from its
// printed labels, which stand in from the card's edges, and a cut at its rectangle lost the
// card's margins.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "DocScreenTestSupport.h"

namespace orvid::docscreen_test {
namespace {

constexpr std::uint8_t kDesk = 60, kCardWhite = 230, kInk = 20;

// A light card (columns 30 to 209, rows 50 to 149) on a darker desk, with a line of dark text
// starting 8 pixels in from its left edge.
struct CardOnDesk {
    static constexpr int left = 30, right = 210, top = 50, bottom = 150;
    static Image frame() {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4);
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x) {
                const bool card = x >= left && x < right && y >= top && y < bottom;
                const bool text = x >= left + 8 && x < left + 120 && y >= top + 10 && y < top + 18;
                const std::uint8_t grey = text ? kInk : card ? kCardWhite : kDesk;
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * kFrameWidth + x) * 4];
                p[0] = p[1] = p[2] = grey;
                p[3] = 255;
            }
        return Image(kFrameWidth, kFrameHeight, 4, std::move(pixels));
    }
};

std::uint8_t greyAt(const Image& image, int x, int y) {
    return image.data()[(static_cast<std::size_t>(y) * image.width() + x) * image.channels()];
}

using DocScreenSideImage = DocScreenTest;

TEST_F(DocScreenSideImage, HoldsTheCardsEdgesWhereTheReaderFoundItsLabels) {
    storeService(kPassport, "", 3);
    auto reader = readers->add(false);
    // Found from the labels: from 6 pixels inside the card's left edge to 6 inside its right.
    reader->findDocumentAt({CardOnDesk::left + 6, CardOnDesk::top + 6, 168, 88});
    reader->add(SideReader::read({{"document_number", "X123"}}));
    setUpScan(kPassport);
    feed(CardOnDesk::frame());

    const auto images = screen->documentData()->documentImages();
    ASSERT_EQ(images.count("03"), 1u);
    ASSERT_EQ(images.at("03").size(), 1u);
    const Image& side = images.at("03")[0];
    ASSERT_FALSE(side.empty());
    // Along a row of the card's blank lower half: the desk at both ends, the card between.
    const int row = side.height() * 3 / 4;
    EXPECT_EQ(greyAt(side, 0, row), kDesk) << "the card's left edge is cut";
    EXPECT_EQ(greyAt(side, side.width() - 1, row), kDesk) << "the card's right edge is cut";
    EXPECT_EQ(greyAt(side, side.width() / 2, row), kCardWhite);
    // And the desk above and below the card.
    EXPECT_EQ(greyAt(side, side.width() / 2, 0), kDesk);
    EXPECT_EQ(greyAt(side, side.width() / 2, side.height() - 1), kDesk);
}

}  // namespace
}  // namespace orvid::docscreen_test
