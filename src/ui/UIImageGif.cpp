/*
 * Turns GIF bytes, taken from a named library resource, a local path or file URL, or memory, into
 * an AnimatedImage whose entries all last one common time. The name and URL routes read the whole
 * file and hand the bytes to gifImageWithData, which decodes them through GifImageSource.
 * animatedImageWithSource then pairs each decodable frame with its delay from delayForImageAtIndex
 * and repeats frames by the delays' greatest common divisor from gcdForArray. A missing resource,
 * an unreadable file or undecodable data logs one console line and gives no picture.
 */
#include "ui/UIImageGif.h"

#include <QUrl>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numeric>

#include "platform/base/Console.h"
#include "ui/FrameworkResources.h"

namespace orvid {

namespace {

// Seconds; used both when a frame stores no delay and as the floor for shorter delays.
constexpr double defaultDelay = 0.1;

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // bad() marks a read error; reaching the end of the file is the normal way out of the copy.
    if (file.bad()) return std::nullopt;
    return bytes;
}

// A local path from a file path or a file:// URL; none for any other text.
std::optional<std::string> localPathOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile()) return url.toLocalFile().toStdString();
    // A valid text without a scheme is taken as a plain path and returned unchanged; any other
    // scheme gives none.
    if (url.isValid() && url.scheme().isEmpty()) return text;
    return std::nullopt;
}

}  // namespace

std::optional<AnimatedImage> UIImageGif::gifImageWithName(const std::string& name) {
    const std::string path = frameworkResourcePath(name, "gif");
    if (path.empty()) {
        consoleLog("animated picture: the picture named \"" + name + "\" does not exist");
        return std::nullopt;
    }
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        consoleLog("animated picture: the picture named \"" + name + "\" cannot be turned into data");
        return std::nullopt;
    }
    return gifImageWithData(*bytes);
}

std::optional<AnimatedImage> UIImageGif::gifImageWithURL(const std::string& gifUrl) {
    const auto path = localPathOf(gifUrl);
    if (!path) {
        consoleLog("animated picture: the picture at \"" + gifUrl + "\" does not exist");
        return std::nullopt;
    }
    const auto bytes = readWholeFile(*path);
    if (!bytes) {
        consoleLog("animated picture: the picture at \"" + gifUrl + "\" cannot be read");
        return std::nullopt;
    }
    return gifImageWithData(*bytes);
}

std::optional<AnimatedImage> UIImageGif::gifImageWithData(const std::vector<std::uint8_t>& data) {
    const auto source = GifImageSource::create(data);
    if (!source) {
        consoleLog("image doesn't exist");
        return std::nullopt;
    }
    return animatedImageWithSource(*source);
}

std::optional<AnimatedImage> UIImageGif::animatedImageWithSource(const GifImageSource& source) {
    std::vector<QImage> frames;
    std::vector<int> delays;
    for (int index = 0; index < source.count(); ++index) {
        auto frame = source.imageAtIndex(index);
        // A frame that cannot be drawn leaves its delay out too, so frames and delays stay paired.
        if (!frame) continue;
        frames.push_back(std::move(*frame));
        // Seconds become whole milliseconds by truncation: 0.25 s gives 250.
        delays.push_back(static_cast<int>(delayForImageAtIndex(index, source) * 1000.0));
    }
    if (frames.empty()) return std::nullopt;

    // Example: delays of 100 and 300 ms give a total of 400 and a unit of 100, so the entries are
    // frame 0 once and frame 1 three times, and the picture lasts 0.4 s. The unit divides every
    // delay exactly, so the reserve matches the entries inserted.
    const long long total = std::accumulate(delays.begin(), delays.end(), 0LL);
    const int unit = gcdForArray(delays);
    std::vector<QImage> entries;
    entries.reserve(static_cast<std::size_t>(total / unit));
    for (std::size_t index = 0; index < frames.size(); ++index)
        entries.insert(entries.end(), static_cast<std::size_t>(delays[index] / unit), frames[index]);
    return AnimatedImage(std::move(entries), static_cast<double>(total) / 1000.0);
}

double UIImageGif::delayForImageAtIndex(int index, const GifImageSource& source) {
    double delay = defaultDelay;
    // The file keeps one delay per frame: it is the unclamped value; a zero one means "none".
    if (const auto stored = source.delayTimeAtIndex(index); stored && *stored > 0) delay = *stored;
    return delay < defaultDelay ? defaultDelay : delay;
}

int UIImageGif::gcdForPair(std::optional<int> a, std::optional<int> b) {
    if (!a || !b) return b ? *b : (a ? *a : 0);
    int larger = std::abs(*a);
    int smaller = std::abs(*b);
    if (larger < smaller) std::swap(larger, smaller);
    // gcd(x, 0) is x; without this a zero would divide by zero below.
    if (smaller == 0) return larger;
    while (true) {
        const int rest = larger % smaller;
        if (rest == 0) return smaller;
        larger = smaller;
        smaller = rest;
    }
}

int UIImageGif::gcdForArray(const std::vector<int>& array) {
    if (array.empty()) return 1;
    int gcd = array.front();
    // Starting from the first value makes its own step a no-op, since gcd(x, x) is x. Example:
    // 100, 300, 250 give 100, then 100, then 50.
    for (const int value : array) gcd = gcdForPair(value, gcd);
    return gcd;
}

}  // namespace orvid
