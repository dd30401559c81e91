#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <filesystem>

#include "support/OffscreenApp.h"
#include "ui/AnimatedImageView.h"
#include "ui/ImageView.h"
#include "ui/OverlayViewCam.h"
#include "ui/UIImageGif.h"

namespace {

// What the front camera would show: the photo's face (centred near (225, 115), some 170 pixels
// tall) placed in the middle of the oval, on the photo's wall colour.
QImage cameraView(const QImage& photo, QSize size) {
    constexpr double scale = 1.47;
    QImage view(size, QImage::Format_ARGB32);
    view.fill(QColor(0xB5, 0xB0, 0xAA));
    QPainter painter(&view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF face(225 * scale, 115 * scale);
    const QPointF ovalMiddle(size.width() / 2.0, size.height() * 0.49);
    painter.drawImage(QRectF(ovalMiddle - face, QSizeF(photo.size()) * scale), photo);
    return view;
}

}  // namespace

// The selfie screen while a move is asked: the preview (a face photo standing for the camera),
// the oval guide over it and the move's picture above the oval, at the place the screen gives it
// (0.35 W, 0.03 H, 0.3 W, 0.17 H).
TEST(SelfieMoveScreenshot, TheBlinkPictureStandsAboveTheOval) {
    orvid::test::offscreenApp();
    constexpr int width = 375;
    constexpr int height = 812;
    QWidget screen;
    screen.resize(width, height);

    auto* preview = new orvid::ImageView(&screen);
    preview->setGeometry(0, 0, width, height);
    const QImage photo(QString(ORVID_SOURCE_DIR) + "/data/faces/astronaut.png");
    ASSERT_FALSE(photo.isNull());
    preview->setImage(orvid::ImageView::fromQImage(cameraView(photo, QSize(width, height))));
    new orvid::OverlayViewCam(orvid::Rect{0, 0, width, height}, preview);

    auto* move = new orvid::AnimatedImageView(preview);
    move->setGeometry(QRectF(0.35 * width, 0.03 * height, 0.3 * width, 0.17 * height).toRect());
    move->setAnimatedImage(orvid::UIImageGif::gifImageWithName("blink"));
    ASSERT_TRUE(move->animatedImage());

    // Let the blink reach its closed eyes (entry 10 of 15: 400 ms open, 100 ms half-closed).
    QElapsedTimer clock;
    clock.start();
    while (move->currentIndex() != 10 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    const auto folder = std::filesystem::path(ORVID_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    const QImage grab = screen.grab().toImage();
    ASSERT_TRUE(grab.save(QString::fromStdString((folder / "selfie-move.png").string())));
    // The picture's badge is white in the middle of its top edge; the oval's centre shows the face.
    const QPoint badgeTop(static_cast<int>(0.5 * width), static_cast<int>(0.03 * height) + 8);
    EXPECT_GT(qGray(grab.pixel(badgeTop)), 200);
}
