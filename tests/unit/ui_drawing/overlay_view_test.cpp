#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <filesystem>
#include <memory>
#include <string>

#include "core/SdkSetting.h"
#include "support/OffscreenApp.h"
#include "ui/OverlayView.h"
#include "ui/OverlayViewCam.h"

using orvid::OverlayView;
using orvid::OverlayViewCam;
using orvid::Rect;
using orvid::SdkSetting;

namespace {

const QColor kPreview(200, 150, 100);

// A plain widget of one colour standing for the camera preview.
std::unique_ptr<QWidget> previewOf(int width, int height) {
    auto preview = std::make_unique<QWidget>();
    preview->resize(width, height);
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, kPreview);
    preview->setPalette(palette);
    preview->setAutoFillBackground(true);
    return preview;
}

QColor dimmed(const QColor& color, double alpha) {
    const double kept = 1 - alpha;
    return QColor::fromRgbF(color.redF() * kept, color.greenF() * kept, color.blueF() * kept);
}

void saveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(ORVID_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(widget.grab().save(QString::fromStdString((dir / name).string())));
}

void expectColorNear(const QImage& image, int x, int y, const QColor& expected) {
    const QColor actual = image.pixelColor(x, y);
    EXPECT_NEAR(actual.red(), expected.red(), 2) << "at (" << x << ", " << y << ")";
    EXPECT_NEAR(actual.green(), expected.green(), 2) << "at (" << x << ", " << y << ")";
    EXPECT_NEAR(actual.blue(), expected.blue(), 2) << "at (" << x << ", " << y << ")";
}

// Sets the frame colour for one test and puts the former one back.
class CornersColor {
public:
    explicit CornersColor(const std::string& text) : former_(SdkSetting::shared().corners_color.get()) {
        SdkSetting::shared().corners_color.set(text);
    }
    ~CornersColor() { SdkSetting::shared().corners_color.set(former_); }

private:
    std::string former_;
};

}  // namespace

TEST(OverlayView, DimsOutsideTheWindowOnlyAndShowsTheOuterHalfOfEachBracket) {
    orvid::test::offscreenApp();
    CornersColor green("#00FF00");
    auto preview = previewOf(400, 300);
    auto* overlay = new OverlayView(Rect{0, 0, 400, 300}, preview.get());
    EXPECT_EQ(overlay->marginX(), 20);
    EXPECT_EQ(overlay->marginY(), 30);
    const QImage shot = preview->grab().toImage();

    expectColorNear(shot, 21, 31, kPreview);    // just inside the window
    expectColorNear(shot, 200, 150, kPreview);  // its middle
    expectColorNear(shot, 200, 10, dimmed(kPreview, 0.3));
    expectColorNear(shot, 5, 150, dimmed(kPreview, 0.3));
    expectColorNear(shot, 395, 295, dimmed(kPreview, 0.3));
    // The left arm of the top-left bracket: its outer half (x 16.5 to 20) shows, its inner half
    // lies in the window and is masked away; below the arm's end the edge is plain dimming.
    expectColorNear(shot, 18, 40, QColor(0, 255, 0));
    expectColorNear(shot, 21, 40, kPreview);
    expectColorNear(shot, 18, 60, dimmed(kPreview, 0.3));
    // The top arm and the square closing the corner; the bottom-right bracket.
    expectColorNear(shot, 40, 28, QColor(0, 255, 0));
    expectColorNear(shot, 17, 28, QColor(0, 255, 0));
    expectColorNear(shot, 378, 272, QColor(0, 255, 0));
    expectColorNear(shot, 382, 260, QColor(0, 255, 0));

    CornersColor fallback("#CD5C5C");
    saveScreenshot(*preview, "document-overlay.png");
}

TEST(OverlayView, BracketColourIsReadAtEachPainting) {
    orvid::test::offscreenApp();
    auto preview = previewOf(400, 300);
    new OverlayView(Rect{0, 0, 400, 300}, preview.get());
    {
        CornersColor blue("#0000FF");
        expectColorNear(preview->grab().toImage(), 18, 40, QColor(0, 0, 255));
    }
    {
        CornersColor unreadable("none");  // no hexadecimal number: black
        expectColorNear(preview->grab().toImage(), 18, 40, QColor(0, 0, 0));
    }
    CornersColor fallback("#CD5C5C");  // what the service's silence leaves
    expectColorNear(preview->grab().toImage(), 18, 40, QColor(205, 92, 92));
}

TEST(OverlayView, WindowAndBracketsFollowANewSize) {
    orvid::test::offscreenApp();
    CornersColor green("#00FF00");
    auto preview = previewOf(800, 600);
    auto* overlay = new OverlayView(Rect{0, 0, 400, 300}, preview.get());
    preview->show();
    overlay->resize(800, 600);
    EXPECT_EQ(overlay->marginX(), 40);
    EXPECT_EQ(overlay->marginY(), 60);
    const QImage shot = preview->grab().toImage();
    expectColorNear(shot, 41, 61, kPreview);  // just inside the new window
    expectColorNear(shot, 600, 500, kPreview);
    expectColorNear(shot, 30, 300, dimmed(kPreview, 0.3));   // the new margin, left of the window
    expectColorNear(shot, 400, 570, dimmed(kPreview, 0.3));  // and below it
    // The outer halves of the left arms at the new corners.
    expectColorNear(shot, 38, 80, QColor(0, 255, 0));
    expectColorNear(shot, 761, 80, QColor(0, 255, 0));
    expectColorNear(shot, 21, 40, dimmed(kPreview, 0.3));  // where the former corner was
}

TEST(OverlayViewCam, TheOvalFollowsANewSize) {
    orvid::test::offscreenApp();
    auto preview = previewOf(600, 600);
    auto* overlay = new OverlayViewCam(Rect{0, 0, 375, 600}, preview.get());
    preview->show();
    overlay->resize(600, 600);
    EXPECT_DOUBLE_EQ(overlay->marginX(), 90);
    const QImage shot = preview->grab().toImage();
    // The oval spans x 90 to 510 and y 138 to 475.8 now.
    expectColorNear(shot, 95, 307, kPreview);
    expectColorNear(shot, 505, 307, kPreview);
    expectColorNear(shot, 85, 307, dimmed(kPreview, 0.4));
    expectColorNear(shot, 515, 307, dimmed(kPreview, 0.4));
}

TEST(OverlayViewCam, DimsAroundTheOvalAndSavesAGrabOverAFace) {
    orvid::test::offscreenApp();
    auto preview = previewOf(375, 600);
    auto* overlay = new OverlayViewCam(Rect{0, 0, 375, 600}, preview.get());
    EXPECT_DOUBLE_EQ(overlay->marginX(), 56.25);
    EXPECT_DOUBLE_EQ(overlay->marginY(), 138);
    const QImage shot = preview->grab().toImage();
    expectColorNear(shot, 187, 307, kPreview);               // centre of the oval
    expectColorNear(shot, 187, 140, kPreview);               // just below its top
    expectColorNear(shot, 187, 135, dimmed(kPreview, 0.4));  // just above it
    expectColorNear(shot, 187, 473, kPreview);               // just above its bottom (475.8)
    expectColorNear(shot, 187, 478, dimmed(kPreview, 0.4));  // just below it
    expectColorNear(shot, 60, 150, dimmed(kPreview, 0.4));   // inside the rectangle, outside the oval
    for (const auto& [x, y] : {std::pair{2, 2}, {372, 2}, {2, 597}, {372, 597}})
        expectColorNear(shot, x, y, dimmed(kPreview, 0.4));

    // The guide over a real face, for a person to look at.
    const std::string photo = std::string(ORVID_SOURCE_DIR) + "/tests/data/ui/lisa-30cm.jpg";
    const QPixmap face(QString::fromStdString(photo));
    ASSERT_FALSE(face.isNull());
    QLabel camera;
    camera.setPixmap(face);
    camera.resize(face.size());
    new OverlayViewCam(Rect{0, 0, static_cast<double>(face.width()), static_cast<double>(face.height())},
                       &camera);
    saveScreenshot(camera, "selfie-oval.png");
}
