/*
 * Checks the bundled pictures: each animated resource decodes with its canvas size, entry count
 * and duration, the card images load through frameworkResourcePath, and resource names cannot
 * leave the pictures folder. When the drawing tool is built, a fresh run of it must redraw the
 * committed files within two levels a channel. AnimatedImageView is then driven through Qt's event
 * loop in an offscreen application: it must step through entries in order and wrap, and a still,
 * missing or empty picture must not animate. Frame strips of each animated picture are saved under
 * the build's screenshots folder for inspection.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <filesystem>
#include <set>

#include "support/ChildProcess.h"
#include "support/OffscreenApp.h"
#include "support/TemporaryFolder.h"
#include "ui/AnimatedImageView.h"
#include "ui/FrameworkResources.h"
#include "ui/UIImageGif.h"

using orvid::AnimatedImage;
using orvid::AnimatedImageView;
using orvid::frameworkResourcePath;
using orvid::UIImageGif;

namespace {

// entries and duration are as UIImageGif reports them, one entry per common delay unit. Blink's
// 200, 200, 100, 150 and 100 ms share 50 ms, giving 4 + 4 + 2 + 3 + 2 = 15 entries over 0.75 s.
struct Picture {
    const char* name;
    int width;
    int height;
    std::size_t entries;
    double duration;
};

// The library's animated pictures, as the drawing tool makes them.
const Picture animatedPictures[] = {
    {"blink", 200, 200, 15, 0.75},  // open, open, half, closed, half: 20/20/10/15/10 cs
    {"smiling", 200, 200, 8, 0.8},        {"left_rotation", 200, 200, 8, 0.8},
    {"right_rotation", 200, 200, 8, 0.8}, {"rotation_left_right", 200, 200, 12, 1.2},
    {"loading", 128, 88, 12, 1.2},
};

// Lays every distinct frame of a picture side by side on a grey band, so the set can be looked at.
QImage frameStrip(const AnimatedImage& image) {
    // Repeated entries of one frame share a cacheKey, so keeping only entries whose key differs
    // from the last kept one leaves each run of a frame once, in order. A frame shown again after
    // another one is kept again. At least one entry is needed, since front() is read below.
    std::vector<QImage> frames;
    for (const QImage& entry : image.images())
        if (frames.empty() || frames.back().cacheKey() != entry.cacheKey()) frames.push_back(entry);
    const QSize size = frames.front().size();
    // One frame width per kept frame, with every frame taken to be the size of the first.
    QImage strip(size.width() * static_cast<int>(frames.size()), size.height(), QImage::Format_ARGB32);
    strip.fill(QColor(0x55, 0x55, 0x55));
    QPainter painter(&strip);
    for (std::size_t index = 0; index < frames.size(); ++index)
        painter.drawImage(static_cast<int>(index) * size.width(), 0, frames[index]);
    return strip;
}

// The names of the pictures in a folder.
std::set<std::string> picturesIn(const std::filesystem::path& folder) {
    // A sorted set of bare file names, so two folders compare equal whatever order the directory
    // listing gives.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (extension == ".gif" || extension == ".png") names.insert(entry.path().filename().string());
    }
    return names;
}

// Every frame of a picture file as decoded.
std::vector<QImage> framesOf(const std::filesystem::path& file) {
    // read fails once the frames run out, and an unreadable file gives an empty list. Each frame
    // is converted to ARGB32 so pixel comparisons do not depend on the stored format.
    QImageReader reader(QString::fromStdString(file.string()));
    std::vector<QImage> frames;
    for (QImage frame; reader.read(&frame);) frames.push_back(frame.convertToFormat(QImage::Format_ARGB32));
    return frames;
}

// The largest difference of one channel (alpha included) between two pictures of one size.
int largestChannelDifference(const QImage& a, const QImage& b) {
    // Walks a's size only; callers check first that both sizes are equal.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

void processEventsUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // done is tested before each round of events, and each round spends at most 10 ms. The loop
    // gives up after the given time, leaving the caller's assertions to report the failure.
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(PictureResources, EveryAnimatedPictureDecodesWithItsSizeAndTiming) {
    const auto folder = std::filesystem::path(ORVID_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    for (const Picture& picture : animatedPictures) {
        const auto image = UIImageGif::gifImageWithName(picture.name);
        ASSERT_TRUE(image) << picture.name;
        EXPECT_EQ(image->images().front().size(), QSize(picture.width, picture.height)) << picture.name;
        EXPECT_EQ(image->images().size(), picture.entries) << picture.name;
        EXPECT_NEAR(image->duration(), picture.duration, 1e-9) << picture.name;
        // Transparent corners, an opaque middle.
        EXPECT_EQ(qAlpha(image->images().front().pixel(0, 0)), 0) << picture.name;
        EXPECT_EQ(qAlpha(image->images().front().pixel(picture.width / 2, picture.height / 2)), 255)
            << picture.name;
        frameStrip(*image).save(
            QString::fromStdString((folder / (std::string("picture-") + picture.name + ".png")).string()));
    }
}

TEST(PictureResources, CardPictogramsAreFoundAndLoad) {
    for (const char* name : {"card_withoutframe", "card_back_withoutframe"}) {
        // An empty path means not found, so the ASSERT stops before an image is loaded from an
        // empty name.
        const std::string path = frameworkResourcePath(name, "png");
        ASSERT_FALSE(path.empty()) << name;
        const QImage card(QString::fromStdString(path));
        EXPECT_EQ(card.size(), QSize(400, 250)) << name;
        EXPECT_EQ(qAlpha(card.pixel(0, 0)), 0) << name;
        EXPECT_EQ(qAlpha(card.pixel(200, 125)), 255) << name;
    }
}

#ifdef ORVID_PICTURES_TOOL
// The committed pictures are what the drawing tool draws. Qt's raster engine may round an
// antialiased edge a level apart on another processor, so the frames are compared by their pixels
// within two levels, not by their bytes.
TEST(PictureResources, TheToolRedrawsTheCommittedPictures) {
    const orvid::testing::TemporaryFolder drawn("orvid-pictures");
    // The tool writes into the temporary folder; the offscreen platform lets it run without a
    // display.
    const auto run =
        orvid::testing::runChild({ORVID_PICTURES_TOOL, drawn.string()},
                                 orvid::testing::ChildOptions().set("QT_QPA_PLATFORM", "offscreen"));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto committed = std::filesystem::path(ORVID_SOURCE_DIR) / "data" / "pictures";
    // The file names must match both ways before any pixels are compared, so a picture added or
    // removed on one side fails here.
    ASSERT_EQ(picturesIn(drawn.path()), picturesIn(committed)) << "run orvid-pictures data/pictures";
    for (const std::string& name : picturesIn(committed)) {
        const auto redrawn = framesOf(drawn.path() / name), kept = framesOf(committed / name);
        ASSERT_EQ(redrawn.size(), kept.size()) << name;
        ASSERT_FALSE(kept.empty()) << name;
        for (std::size_t frame = 0; frame < kept.size(); ++frame) {
            ASSERT_EQ(redrawn[frame].size(), kept[frame].size()) << name << " frame " << frame;
            EXPECT_LE(largestChannelDifference(redrawn[frame], kept[frame]), 2)
                << name << " frame " << frame << ": run orvid-pictures data/pictures";
        }
    }
}
#endif

// Only a name and extension matching a file directly in the pictures folder give a path. A wrong
// extension, an unknown or empty name and any name with a folder part all give an empty string.
TEST(PictureResources, ResourceNamesStayInsideThePicturesFolder) {
    EXPECT_FALSE(frameworkResourcePath("blink", "gif").empty());
    EXPECT_TRUE(frameworkResourcePath("blink", "png").empty());
    EXPECT_TRUE(frameworkResourcePath("missing", "gif").empty());
    EXPECT_TRUE(frameworkResourcePath("", "gif").empty());
    EXPECT_TRUE(frameworkResourcePath("../pictures/blink", "gif").empty());
    EXPECT_TRUE(frameworkResourcePath("pictures/blink", "gif").empty());
}

TEST(AnimatedImageViewPlayback, ShowsEveryEntryInTurnAndStartsAgain) {
    orvid::test::offscreenApp();
    std::vector<QImage> frames;
    for (QRgb colour : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        QImage frame(4, 4, QImage::Format_ARGB32);
        frame.fill(colour);
        frames.push_back(frame);
    }
    AnimatedImageView view;
    view.resize(40, 40);
    // Four entries with frames[1] twice, so indices 1 and 2 both show green, all within 0.08 s.
    view.setAnimatedImage(AnimatedImage({frames[0], frames[1], frames[1], frames[2]}, 0.08));
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.currentIndex(), 0u);
    EXPECT_EQ(view.pixmap().toImage().pixel(0, 0), 0xFFFF0000u);

    // Indices in the order they were seen to change, starting from the index checked above.
    std::vector<std::size_t> seen{0};
    processEventsUntil(
        [&] {
            if (view.currentIndex() != seen.back()) seen.push_back(view.currentIndex());
            return seen.size() >= 6;
        },
        5000);
    // Entries follow each other in order and the list starts again after the last.
    ASSERT_GE(seen.size(), 6u);
    // Each change moves exactly one entry forward, and index 3 is followed by 0.
    for (std::size_t step = 1; step < seen.size(); ++step) EXPECT_EQ(seen[step], (seen[step - 1] + 1) % 4);
    // The shown pixmap matches the entry the view reports as current.
    EXPECT_EQ(view.pixmap().toImage().pixel(0, 0),
              view.animatedImage()->images()[view.currentIndex()].pixel(0, 0));
}

TEST(AnimatedImageViewPlayback, AStillOrMissingPictureDoesNotAnimate) {
    orvid::test::offscreenApp();
    AnimatedImageView view;
    QImage still(4, 4, QImage::Format_ARGB32);
    still.fill(Qt::red);
    // A single entry leaves nothing to step through, yet the picture is still shown.
    view.setAnimatedImage(AnimatedImage({still}, 0.1));
    EXPECT_FALSE(view.isAnimating());
    EXPECT_FALSE(view.pixmap().isNull());

    view.setAnimatedImage(std::nullopt);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_TRUE(view.pixmap().isNull());
    // An image with no entries is not kept at all.
    view.setAnimatedImage(AnimatedImage({}, 0));
    EXPECT_FALSE(view.animatedImage());
}
