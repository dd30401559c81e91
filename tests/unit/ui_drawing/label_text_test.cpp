// The text of a label as a person reads it: a font that fills the label's lines, and an outline
// that keeps the text apart from a background of its own colour.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <memory>

#include "support/OffscreenApp.h"
#include "ui/Label.h"

using orvid::Label;

namespace {

// A white or black backdrop with a label filling it.
std::unique_ptr<QWidget> backdropWithLabel(const QColor& backdrop, const QColor& text, Label*& label) {
    auto parent = std::make_unique<QWidget>();
    parent->resize(400, 60);
    QPalette palette = parent->palette();
    palette.setColor(QPalette::Window, backdrop);
    parent->setPalette(palette);
    parent->setAutoFillBackground(true);
    label = new Label(parent.get());
    label->setGeometry(0, 0, 400, 60);
    label->setText("Show the photo page");
    label->setTextColor(text);
    label->setTextAlignment(Qt::AlignHCenter);
    label->setFontShare(0.6);
    return parent;
}

// Pixels of the text's colour with a pixel of the outline's within two pixels.
int rimmedTextPixels(const QImage& shot, bool lightText) {
    const auto isText = [&](QRgb p) { return lightText ? qGray(p) >= 230 : qGray(p) <= 25; };
    const auto isRim = [&](QRgb p) { return lightText ? qGray(p) <= 70 : qGray(p) >= 185; };
    int count = 0;
    for (int y = 2; y < shot.height() - 2; ++y)
        for (int x = 2; x < shot.width() - 2; ++x) {
            if (!isText(shot.pixel(x, y))) continue;
            bool rimmed = false;
            for (int dy = -2; dy <= 2 && !rimmed; ++dy)
                for (int dx = -2; dx <= 2 && !rimmed; ++dx) rimmed = isRim(shot.pixel(x + dx, y + dy));
            count += rimmed ? 1 : 0;
        }
    return count;
}

}  // namespace

TEST(LabelText, TheFontFillsEachLineOfTheLabelAndFollowsItsHeight) {
    orvid::test::offscreenApp();
    struct Case {
        int height, lines;
    };
    // One label resized from case to case: the font follows each new height.
    Label label;
    label.setFontShare(0.6);
    label.show();
    for (const Case c : {Case{50, 1}, Case{100, 1}, Case{70, 2}, Case{36, 3}}) {
        SCOPED_TRACE(testing::Message() << c.height << " high, " << c.lines << " lines");
        label.setNumberOfLines(c.lines);
        label.resize(300, c.height);
        const double lineHeight = static_cast<double>(c.height) / c.lines;
        const int pixels = QFontInfo(label.font()).pixelSize();
        EXPECT_GE(pixels, 0.55 * lineHeight);
        EXPECT_LE(pixels, 0.65 * lineHeight);
        // Every line the label holds fits in it.
        EXPECT_LE(QFontMetricsF(label.font()).height() * c.lines, c.height + 1);
    }
    // A font set by hand is kept when no share is asked for.
    Label plain;
    QFont font = plain.font();
    font.setPixelSize(13);
    plain.setFont(font);
    plain.show();
    plain.resize(300, 100);
    EXPECT_EQ(QFontInfo(plain.font()).pixelSize(), 13);
}

TEST(LabelText, AnOutlinedTextStandsOutOfABackdropOfItsOwnColour) {
    orvid::test::offscreenApp();
    struct Case {
        QColor backdrop, text;
        bool light;
    };
    for (const Case c : {Case{Qt::white, Qt::white, true}, Case{Qt::black, Qt::black, false}}) {
        SCOPED_TRACE(c.text.name().toStdString());
        Label* label = nullptr;
        auto parent = backdropWithLabel(c.backdrop, c.text, label);
        EXPECT_EQ(rimmedTextPixels(parent->grab().toImage(), c.light), 0);
        label->setOutlined(true);
        EXPECT_GT(rimmedTextPixels(parent->grab().toImage(), c.light), 200);
    }
}
