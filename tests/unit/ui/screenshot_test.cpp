#include <QDir>
#include <QImage>
#include <memory>
#include <string>

#include "ViewTestSupport.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "docscreen/OrvIdDocAnalysisScreen.h"
#include "support/TemporaryFolder.h"
#include "ui/QtMainQueue.h"
#include "ui/VoiceUtils.h"
#include "ui/FlipAnimation.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/OverlayView.h"
#include "ui/Toast.h"
#include "ui/UIColor.h"
#include "ui/ViewController.h"
#include "ui/ViewTransitions.h"
#include "ui/flipView.h"

using namespace orvid;
using orvid::test::waitFor;

namespace {
constexpr int W = 1280, H = 720;

// Stands for the camera preview: grey squares of two shades.
std::uint8_t patternAt(int x, int y) { return ((x / 80 + y / 80) % 2) ? 170 : 110; }

Image pattern() {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) pixels[static_cast<std::size_t>(y) * W + x] = patternAt(x, y);
    return Image(W, H, 1, std::move(pixels));
}

QString screenshotPath(const char* name) {
    const QString folder = QString(ORVID_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    return folder + "/" + name;
}

// A document screen as it appears: the preview, the dimmed window with its brackets, the prompt
// and the scanning bar.
class DocumentLikeScreen : public ViewController {
public:
    ImageView* preview = nullptr;

protected:
    void viewDidAppear() override {
        preview = new ImageView;
        preview->setGeometry(0, 0, W, H);
        preview->setImage(pattern());
        addSubview(view(), preview);
        auto* overlay = new OverlayView({0, 0, W, H});
        addSubview(preview, overlay);
        auto* header = new Label;
        header->setGeometry(QRectF(W * 0.05, H * 0.015, W - W * 0.1, H * 0.07).toRect());
        header->setText("Place the front of your identity card in the frame");
        header->setTextColor(UIColor(SdkSetting::shared().text_color.get()).toQColor());
        header->setTextAlignment(Qt::AlignHCenter);
        insertSubview(preview, header, overlay);
        auto* bar = new QWidget;
        bar->setGeometry(
            QRectF(overlay->marginX(), overlay->marginY() + 150, W - 2 * overlay->marginX(), 3).toRect());
        bar->setStyleSheet("background: red");
        insertSubview(preview, bar, overlay);
    }
};

class ScreenshotTest : public orvid::test::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        auto& settings = SdkSetting::shared();
        settings.corners_color.set("#CD5C5C");
        settings.detected_text_color.set("#CD5C5C");
        settings.text_color.set("#FFFFFF");
    }
    void TearDown() override {
        auto& settings = SdkSetting::shared();
        for (auto* colour : {&settings.corners_color, &settings.detected_text_color, &settings.text_color})
            colour->set("");
        ViewTest::TearDown();
    }
};
}  // namespace

// The real document screen filming a still picture of the pattern, a check's warning shown over
// it; saved for a person to look at: build/<dir>/screenshots/document-overlay-toast.png.
TEST_F(ScreenshotTest, DocumentScreenWithOverlayAndWarningToast) {
    const orvid::testing::TemporaryFolder folder("orvid-screenshot");
    const std::string picture = (folder.path() / "pattern.png").string();
    ASSERT_TRUE(pattern().writeFile(picture));
    orvIdDataFile::shared().InsertIntoService("0102mar", "01", "", "", R"({"maxProcessedDocs":"3"})");
    orvIdDataFile::shared().InsertIntoTxtService("1", "01", "0102", "eng",
                                                 "Place the front of your identity card in the frame");
    ASSERT_TRUE(QtMainQueue::bind());
    const auto voice = VoiceUtils::shared().speechSynthesizer();
    VoiceUtils::shared().setSpeechSynthesizer(nullptr);  // the warning is shown, not heard

    auto screen = std::make_shared<OrvIdDocAnalysisScreen>();
    screen->setFaceDetector(nullptr);  // frames are shown, none read
    CaptureSource source = CaptureSource::fromFiles({picture});
    source.framesPerStill = 100000;
    source.stillRate = 30;
    screen->setCaptureSource(source);
    screen->setParams("0102mar", "eng", "screenshot");
    screen->presentScreen();
    ASSERT_TRUE(waitFor([&] { return screen->view()->grab().toImage().pixel(640, 250) != qRgb(0, 0, 0); }));
    screen->showCheckWarning("Avoid reflections on the document");
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        shot = screen->view()->grab().toImage();
        return qRed(shot.pixel(100, 640)) != qGreen(shot.pixel(100, 640));
    }));
    const QString path = screenshotPath("document-overlay-toast.png");
    ASSERT_TRUE(shot.save(path));
    EXPECT_EQ(QImage(path).size(), QSize(W, H));

    // Outside the window the preview is dimmed by 30 %; inside it shows unchanged, but where the
    // sweeping bar is (it covers one of two rows far apart at most).
    EXPECT_NEAR(qGray(shot.pixel(10, 300)), 0.7 * patternAt(10, 300), 2);
    EXPECT_TRUE(qGray(shot.pixel(640, 250)) == patternAt(640, 250) ||
                qGray(shot.pixel(600, 330)) == patternAt(600, 330));
    EXPECT_EQ(screen->headerTextLabel()->text(), "Place the front of your identity card in the frame");
    // The toast: the warning colour at half strength over the preview, its corners cut round.
    const QRgb toast = shot.pixel(100, 640);
    EXPECT_NEAR(qRed(toast), (205 + patternAt(100, 640)) / 2.0, 3);
    EXPECT_NEAR(qGreen(toast), (92 + patternAt(100, 640)) / 2.0, 3);
    EXPECT_EQ(qRed(shot.pixel(20, 620)), qGreen(shot.pixel(20, 620))) << "the corner is outside the rounding";
    screen->dismissScreen();
    orvid::test::spin(20);
    screen.reset();
    orvid::test::spin(5);
    QtMainQueue::unbind();
    VoiceUtils::shared().setSpeechSynthesizer(voice);
}

// The card pictogram partly turned: build/<dir>/screenshots/document-flip.png.
TEST_F(ScreenshotTest, CardPictogramTurningOver) {
    DocumentLikeScreen screen;
    screen.present({W, H});
    auto* flipImage = new flipView({50, 50, 200, 160});
    flipImage->hide();
    addSubview(screen.preview, flipImage);
    doFlipAnimation(flipImage, {0, 0, W, H});
    ASSERT_TRUE(waitFor([&] { return runningTransition(flipImage) == TransitionOption::FlipFromRight; }));

    // Turned about its vertical axis, the pictogram covers clearly less than its frame's width
    // across its middle at some moment of the turn: the preview shows beside it.
    const QRect frame = flipImage->geometry();
    const int y = frame.center().y();
    auto coveredShare = [&](const QImage& shot) {
        int covered = 0;
        for (int x = frame.left(); x <= frame.right(); ++x)
            covered += qGray(shot.pixel(x, y)) != patternAt(x, y);
        return static_cast<double>(covered) / frame.width();
    };
    QImage shot;
    ASSERT_TRUE(waitFor([&] {
        if (runningTransition(flipImage) != TransitionOption::FlipFromRight) return false;
        shot = screen.view()->grab().toImage();
        const double share = coveredShare(shot);
        return share > 0.3 && share < 0.8;
    }));
    ASSERT_TRUE(shot.save(screenshotPath("document-flip.png")));
    screen.dismiss();
}
