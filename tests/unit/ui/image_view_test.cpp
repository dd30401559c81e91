/*
 * Tests that ImageView paints single-, three- and four-channel images in both content modes,
 * converts QImage both ways, and takes frames from a feed posted on another thread. stripes and
 * uniform build tiny Image objects, and pixelAt reads back what the widget actually rendered. The
 * feed tests check that the last frame posted ends up on the view and that posting after the view
 * is gone does not crash.
 */
#include <QImage>
#include <atomic>
#include <memory>
#include <thread>

#include "ViewTestSupport.h"
#include "ui/ImageView.h"

using namespace orvid;
using orvid::test::waitFor;

namespace {
class ImageViewTest : public orvid::test::ViewTest {};

// Six columns, red, four green, blue, in the given number of channels (grey: 50, 100 ..., 200).
Image stripes(int channels) {
    // Channels are stored blue, green, red, so column 0 renders red and column 5 blue, which is
    // what the cases below expect.
    const int bgr[6][3] = {{0, 0, 255}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {0, 255, 0}, {255, 0, 0}};
    const int grey[6] = {50, 100, 100, 100, 100, 200};
    std::vector<std::uint8_t> pixels;
    // Two rows of six pixels, each of channels bytes; the four-channel form appends an opaque
    // alpha of 255, giving 12, 36 or 48 bytes.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 6; ++column) {
            if (channels == 1) pixels.push_back(static_cast<std::uint8_t>(grey[column]));
            else
                for (int c = 0; c < 3; ++c) pixels.push_back(static_cast<std::uint8_t>(bgr[column][c]));
            if (channels == 4) pixels.push_back(255);
        }
    return Image(6, 2, channels, std::move(pixels));
}

// The cast comes before the multiply so the byte count is computed in std::size_t.
Image uniform(int width, int height, std::uint8_t value) {
    return Image(width, height, 1,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, value));
}

// grab() renders the widget, so this reads painted output rather than the stored image.
QRgb pixelAt(QWidget& view, int x, int y) { return view.grab().toImage().pixel(x, y); }
}  // namespace

// A 3:1 picture in a square view: the preview's aspect fill cuts the outer columns off; the
// stretched mode shows them all.
TEST_F(ImageViewTest, DrawsEveryPixelLayoutInItsContentMode) {
    struct Case {
        int channels;
        QRgb left, middle, right;
    };
    // In 100x100 the 6x2 picture aspect-fills at scale 50 to 300x100 at x = -100, so view x 2 and
    // 97 map to picture columns 2 and 3, both green. Stretched at 100 / 6 per column, x 2, 50 and
    // 97 fall in columns 0, 3 and 5.
    for (const Case& c : {Case{4, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                          Case{3, qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                          Case{1, qRgb(50, 50, 50), qRgb(100, 100, 100), qRgb(200, 200, 200)}}) {
        SCOPED_TRACE(c.channels);
        ImageView view;
        view.resize(100, 100);
        view.setImage(stripes(c.channels));
        EXPECT_EQ(view.contentMode(), ImageView::ContentMode::AspectFill);
        EXPECT_EQ(pixelAt(view, 2, 50), c.middle);
        EXPECT_EQ(pixelAt(view, 97, 50), c.middle);
        view.setContentMode(ImageView::ContentMode::ScaleToFill);
        EXPECT_EQ(pixelAt(view, 2, 50), c.left);
        EXPECT_EQ(pixelAt(view, 50, 50), c.middle);
        EXPECT_EQ(pixelAt(view, 97, 50), c.right);
    }
}

TEST_F(ImageViewTest, QtPicturesKeepTheirTransparency) {
    // The second pixel is fully transparent; only its alpha is compared after the round trip
    // through fromQImage and toQImage.
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 0, 255, 0));
    const Image image = ImageView::fromQImage(picture);
    ASSERT_EQ(image.channels(), 4);
    const QImage back = ImageView::toQImage(image);
    EXPECT_EQ(back.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(back.pixel(1, 0)), 0);
}

// A capture thread posts frames as fast as it can: the view ends with the last one, shown on the
// GUI thread.
TEST_F(ImageViewTest, AFeedFromAnotherThreadShowsTheLatestFrame) {
    ImageView view;
    view.resize(64, 48);
    view.show();
    std::atomic<bool> done{false};
    // The feed is copied into the thread. Values i % 250 stay within 0..249, and the final 16x12
    // frame of 251 differs in both size and value from every earlier frame.
    std::thread capture([feed = view.feed(), &done] {
        for (int i = 1; i <= 300; ++i) feed->post(uniform(8, 6, static_cast<std::uint8_t>(i % 250)));
        feed->post(uniform(16, 12, 251));
        done = true;
    });
    // Waiting for width 16 identifies the final frame, since all 300 earlier frames are 8x6.
    ASSERT_TRUE(waitFor([&] { return done && view.image().width() == 16; }));
    capture.join();
    EXPECT_EQ(view.image().data()[0], 251);
}

// Passes if nothing crashes: frames are posted before, during and after the view's destruction,
// and the spins let the queued deliveries run.
TEST_F(ImageViewTest, AFeedOutlivingItsViewDropsItsFrames) {
    auto view = std::make_unique<ImageView>();
    view->show();
    auto feed = view->feed();
    std::atomic<bool> stop{false};
    std::thread capture([feed, &stop] {
        while (!stop) feed->post(uniform(8, 6, 1));
    });
    orvid::test::spin(30);
    view.reset();  // while frames keep coming
    orvid::test::spin(30);
    stop = true;
    capture.join();
    // Posted after both the view and the capture thread are gone; the spin then lets whatever this
    // queued run.
    feed->post(uniform(8, 6, 2));
    orvid::test::spin(10);
}
