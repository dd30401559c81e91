// The prompts read over a white page or wall: a font sized to the prompt's frame, in the
// configured colour (white here), outlined so that it stands out of the page.
#include <gtest/gtest.h>

#include <QFontInfo>

#include "DocScreenWindowTest.h"
#include "SelfieWindowTest.h"
#include "selfie/SelfieScreenGeometry.h"

namespace orvid::windowtest {
namespace {

using SelfiePromptWindow = SelfieWindowTest;
using DocScreenPromptWindow = DocScreenWindowTest;

// The font fills a good share of each line of the label, and the text's pixels have a dark rim.
void expectReadable(const Label& prompt, int lines, const QImage& shot) {
    const double lineHeight = static_cast<double>(prompt.height()) / lines;
    EXPECT_GE(QFontInfo(prompt.font()).pixelSize(), 0.5 * lineHeight) << "the prompt's font is small";
    EXPECT_EQ(prompt.textColor(), QColor(Qt::white));
    const QRect frame(prompt.mapTo(prompt.window(), QPoint(0, 0)), prompt.size());
    EXPECT_GT(rimmedLightPixels(shot, frame), 150) << "the prompt has no contrast with the page";
}

TEST_F(DocScreenPromptWindow, ThePromptIsLargeAndStandsOutOfAWhitePage) {
    presentOver(Qt::white);
    const QImage shot = grabWindow(window());
    const Label& prompt = *screen->headerTextLabel();
    EXPECT_EQ(prompt.text(), "Show the photo page");
    expectReadable(prompt, 1, shot);
    shot.save(QString(ORVID_BINARY_DIR) + "/screenshots/document-window-white-page.png");
}

TEST_F(SelfiePromptWindow, TheInstructionIsLargeAndStandsOutOfAWhiteWall) {
    presentOver(Qt::white);
    const QImage shot = grabWindow(window());
    const Label& prompt = *screen->infoTextLabel();
    EXPECT_EQ(prompt.text(), "Face the camera");
    expectReadable(prompt, selfiescreen::kLabelLines, shot);
    shot.save(QString(ORVID_BINARY_DIR) + "/screenshots/selfie-window-white-wall.png");
}

}  // namespace
}  // namespace orvid::windowtest
