// Cuts the zone lines out of a page rendered by text2image and turns each into a line image
// for LSTM training: a camera-like degraded copy (or a clean one), its ground-truth text and a
// line box file. Deterministic for a seed.
//
//   mrz_linegen --page P.tif --box P.box --text P.txt --out DIR/prefix --seed N
//               [--copies 2] [--clean | --filmed | --worn | --scanned] [--partial 0.12] [--multipage]
//
// --filmed damages the lines like zone lines cut from filmed pages: tilt up to 3 degrees, strong
// perspective, more small and blurred lines, uneven light, always JPEG.
// --worn damages them like real print scanned or photographed at low resolution: lines 10-30 px
// high, crops from touching the ink to loose, worn and faded ink, paper grain, a screen's pixel
// grid or moire, JPEG down to quality 12.
// --scanned prints them as a card printer and a scanner would: capitals of 20-35 px (200-300 dpi),
// strokes bolder or thinner, printers' widths, laser or halftone dots, a guilloche or tint under
// the line, scanner blur of 0.5-1.5 px, JPEG at 75-90, tilt up to 1 degree, and cut with the zone
// reader's crop (a quarter of the height above and below, three quarters left and right).
//
// Each line image becomes prefix_LL_C.png with .gt.txt and .box beside it, or, with
// --multipage, one page of prefix.tif described by prefix.box and prefix.gt.txt.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CharBox {
    char symbol;
    cv::Rect box;  // image coordinates, origin top left
};

struct PageLine {
    std::string text;
    std::vector<CharBox> chars;
};

struct Options {
    std::string page, boxFile, textFile, out;
    unsigned seed = 1;
    int copies = 2;
    bool clean = false;
    bool filmed = false;
    bool worn = false;
    bool scanned = false;
    bool multipage = false;  // one TIFF page per line image, for a single training-data pass
    double partial = 0.12;
};

// How hard the camera treats a line; the defaults are those of the main training set.
struct Damage {
    double maxTiltDegrees = 1.5;
    double perspectiveChance = 0.4;
    double perspectiveX = 0.08, perspectiveY = 0.05;  // corner movement in capital heights
    double smallChance = 0.3;                         // capitals 12-20 px instead of 18-45 px
    double largeMax = 45;
    double softFocusChance = 0.2;
    double blurChance = 0.7, blurMax = 0.07;  // Gaussian sigma in capital heights
    double motionChance = 0.3;
    double lightChance = 0.6, lightMax = 0.4;
    double jpegChance = 0.65;
    int jpegMin = 20, jpegMax = 95;
    double smallMin = 12, smallMax = 20, largeMin = 18;
    double tightCropChance = 0.0;  // margins from none to a third of a capital
    bool filmed = false;
    bool worn = false;
    bool scanned = false;  // flat print: reader's crop, printer widths, no camera shear

    static Damage filmedPage() {
        Damage d;
        d.maxTiltDegrees = 3.0;
        d.perspectiveChance = 0.8;
        d.perspectiveX = 0.12;
        d.perspectiveY = 0.08;
        d.smallChance = 0.5;
        d.largeMax = 32;
        d.softFocusChance = 0.4;
        d.blurChance = 0.85;
        d.blurMax = 0.09;
        d.motionChance = 0.45;
        d.lightChance = 0.9;
        d.lightMax = 0.7;
        d.jpegChance = 1.0;
        d.jpegMin = 30;
        d.jpegMax = 85;
        d.filmed = true;
        return d;
    }

    // Capitals of 8-22 px make lines of about 10-30 px with their margins.
    static Damage wornPrint() {
        Damage d;
        d.maxTiltDegrees = 1.2;
        d.perspectiveChance = 0.3;
        d.smallChance = 0.55;
        d.smallMin = 8;
        d.smallMax = 13;
        d.largeMin = 12;
        d.largeMax = 22;
        d.softFocusChance = 0.35;
        d.blurChance = 0.6;
        d.blurMax = 0.08;
        d.motionChance = 0.15;
        d.lightChance = 0.5;
        d.lightMax = 0.35;
        d.jpegChance = 0.8;
        d.jpegMin = 12;
        d.jpegMax = 70;
        d.tightCropChance = 0.45;
        d.worn = true;
        return d;
    }

    // Scanned cards: the damage itself is scanPrint's; here only the size and the geometry.
    static Damage scannedPrint() {
        Damage d;
        d.maxTiltDegrees = 1.0;
        d.perspectiveChance = 0.0;
        d.smallChance = 0.0;
        d.largeMin = 20;
        d.largeMax = 35;
        d.scanned = true;
        return d;
    }
};

class Random {
public:
    explicit Random(unsigned seed) : engine_(seed) {}
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine_);
    }
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }
    double normal(double sigma) { return std::normal_distribution<double>(0.0, sigma)(engine_); }
    std::mt19937& engine() { return engine_; }

private:
    std::mt19937 engine_;
};

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// text2image writes one box per character (origin bottom left) and a tab box after each line.
std::vector<PageLine> readPageLines(const std::string& path, int pageHeight) {
    std::ifstream in(path);
    std::vector<PageLine> lines(1);
    for (std::string row; std::getline(in, row);) {
        if (row.empty()) continue;
        if (row[0] == '\t') {
            lines.emplace_back();
            continue;
        }
        std::istringstream fields(row.substr(1));
        int x0, y0, x1, y1;
        if (!(fields >> x0 >> y0 >> x1 >> y1)) continue;
        CharBox c{row[0], cv::Rect(x0, pageHeight - y1, x1 - x0, y1 - y0)};
        lines.back().text += c.symbol;
        lines.back().chars.push_back(c);
    }
    if (lines.back().chars.empty()) lines.pop_back();
    return lines;
}

cv::Rect spanOf(const std::vector<CharBox>& chars, size_t first, size_t last) {
    cv::Rect span = chars[first].box;
    for (size_t i = first + 1; i < last; ++i) span |= chars[i].box;
    return span;
}

// Height of the capitals and digits of a line: the fillers are shorter.
int capHeight(const PageLine& line) {
    std::vector<int> heights;
    for (const auto& c : line.chars) {
        if (c.symbol != '<') heights.push_back(c.box.height);
    }
    if (heights.empty()) return line.chars.front().box.height * 10 / 8;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

void thickenOrThin(cv::Mat& page, Random& rng) {
    const double r = rng.uniform(0.0, 1.0);
    if (r < 0.55) return;
    const int size = rng.integer(2, 3);
    cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
    if (r < 0.8) {
        cv::erode(page, page, kernel);  // dark ink grows
    } else {
        cv::dilate(page, page, kernel);
    }
}

// The region of the page, white where it reaches beyond the page.
cv::Mat paddedRegion(const cv::Mat& page, const cv::Rect& region) {
    cv::Mat out(region.size(), page.type(), cv::Scalar(255));
    const cv::Rect inside = region & cv::Rect(0, 0, page.cols, page.rows);
    if (!inside.empty()) page(inside).copyTo(out(inside - region.tl()));
    return out;
}

// Cut [first, last) of the line out of the page, scaled so the capitals are capTarget pixels
// high, slightly rotated, sheared and in perspective, with random margins.
cv::Mat cutLine(const cv::Mat& page, const PageLine& line, size_t first, size_t last, double capTarget,
                bool camera, const Damage& damage, Random& rng) {
    const cv::Rect span = spanOf(line.chars, first, last);
    const double cap = capHeight(line);
    const double s = capTarget / cap;
    // Card printers print OCR-B a little narrower or wider than the face.
    const double sx = damage.scanned ? s * rng.uniform(0.9, 1.1) : s;

    // Margins in units of the capital height; some crops are tight, some loose.
    // The chance is drawn only where tight crops are asked for, so the other sets keep their images.
    const bool tight = damage.tightCropChance > 0 && camera && rng.chance(damage.tightCropChance);
    const auto margin = [&](double cameraMax, double cleanMin, double cleanMax) {
        if (tight) return rng.uniform(0.0, 0.35);
        // The zone reader's crop, give or take how well it found the line's box.
        if (damage.scanned) return cameraMax > 1.0 ? rng.uniform(0.6, 0.9) : rng.uniform(0.18, 0.32);
        return camera ? rng.uniform(cameraMax > 1.0 ? 0.1 : 0.08, cameraMax)
                      : rng.uniform(cleanMin, cleanMax);
    };
    const double left = margin(2.0, 0.3, 1.0);
    const double right = margin(2.0, 0.3, 1.0);
    const double top = margin(0.8, 0.2, 0.5);
    const double bottom = margin(0.8, 0.2, 0.5);

    // Cut halfway into the neighbours' gaps so a partial line shows no stray half glyph.
    double x0 = span.x, x1 = span.x + span.width;
    if (first > 0) x0 = (line.chars[first - 1].box.br().x + line.chars[first].box.x) / 2.0;
    if (last < line.chars.size()) x1 = (line.chars[last - 1].box.br().x + line.chars[last].box.x) / 2.0;
    const double yBottom = span.y + span.height;
    const double yTop = yBottom - cap;
    const double srcX0 = x0 - (first > 0 ? 0.0 : left * cap);
    const double srcX1 = x1 + (last < line.chars.size() ? 0.0 : right * cap);
    // A tilted line's box encloses the whole tilt: widen the vertical margins to match.
    const double angle =
        camera ? rng.uniform(-damage.maxTiltDegrees, damage.maxTiltDegrees) * CV_PI / 180.0 : 0.0;
    const double tilt = std::abs(std::tan(angle)) * (srcX1 - srcX0) / 2.0;
    const double srcY0 = yTop - top * cap - tilt, srcY1 = yBottom + bottom * cap + tilt;

    // Pre-scale a generous region with area averaging, then warp at about unit scale.
    const int pad = static_cast<int>(cap * 1.5);
    cv::Rect region(static_cast<int>(srcX0) - pad, static_cast<int>(srcY0) - pad,
                    static_cast<int>(srcX1 - srcX0) + 2 * pad, static_cast<int>(srcY1 - srcY0) + 2 * pad);
    cv::Mat source = paddedRegion(page, region);
    if (camera && !damage.scanned) thickenOrThin(source, rng);
    cv::Mat scaled;
    cv::resize(source, scaled, cv::Size(), sx, s, s < 1.0 ? cv::INTER_AREA : cv::INTER_CUBIC);

    const double ox = (srcX0 - region.x) * sx, oy = (srcY0 - region.y) * s;
    const double w = (srcX1 - srcX0) * sx, h = (srcY1 - srcY0) * s;
    std::vector<cv::Point2f> quad = {{float(ox), float(oy)},
                                     {float(ox + w), float(oy)},
                                     {float(ox + w), float(oy + h)},
                                     {float(ox), float(oy + h)}};
    if (camera) {
        const double shear = rng.chance(0.3) && !damage.scanned ? rng.uniform(-0.12, 0.12) : 0.0;
        const cv::Point2f centre(float(ox + w / 2), float(oy + h / 2));
        for (auto& p : quad) {
            const double dx = p.x - centre.x, dy = p.y - centre.y;
            const double sx = dx + shear * dy;
            p = {float(centre.x + sx * std::cos(angle) - dy * std::sin(angle)),
                 float(centre.y + sx * std::sin(angle) + dy * std::cos(angle))};
            if (rng.chance(damage.perspectiveChance)) {  // perspective: corners move a little on their own
                p.x += float(rng.normal(damage.perspectiveX * capTarget));
                p.y += float(rng.normal(damage.perspectiveY * capTarget));
            }
        }
    }
    const cv::Size outSize(std::max(8, int(std::lround(w))), std::max(8, int(std::lround(h))));
    std::vector<cv::Point2f> target = {{0, 0},
                                       {float(outSize.width), 0},
                                       {float(outSize.width), float(outSize.height)},
                                       {0, float(outSize.height)}};
    cv::Mat out;
    cv::warpPerspective(scaled, out, cv::getPerspectiveTransform(quad, target), outSize, cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(255));
    return out;
}

// Low-frequency brightness variation: paper texture, shadows.
cv::Mat smoothNoise(cv::Size size, double cell, Random& rng) {
    cv::Size small(std::max(2, int(size.width / cell)), std::max(2, int(size.height / cell)));
    cv::Mat grid(small, CV_32F);
    cv::randn(grid, 0.0, 1.0);
    cv::Mat big;
    cv::resize(grid, big, size, 0, 0, cv::INTER_CUBIC);
    (void)rng;
    return big;
}

void motionBlur(cv::Mat& image, double length, double angle) {
    const int k = std::max(3, int(std::ceil(length)) | 1);
    cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
    const cv::Point2d c(k / 2.0, k / 2.0);
    const cv::Point2d d(std::cos(angle) * length / 2.0, std::sin(angle) * length / 2.0);
    cv::line(kernel, c - d, c + d, cv::Scalar(1.0), 1, cv::LINE_AA);
    kernel /= cv::sum(kernel)[0];
    cv::filter2D(image, image, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

// A shadow or a lamp's spot: brightness falling off from a point near the line.
void spotLight(cv::Mat& out, Random& rng) {
    const cv::Size size = out.size();
    const double cx = rng.uniform(-0.3, 1.3) * size.width, cy = rng.uniform(-2.0, 3.0) * size.height;
    const double radius = rng.uniform(0.3, 1.2) * size.width, depth = rng.uniform(-0.45, 0.3);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const double d = std::hypot(x - cx, y - cy) / radius;
            out.at<float>(y, x) *= float(1.0 + depth * std::exp(-d * d));
        }
    }
}

// Worn print: ink rubbed off in patches and pitted by specks, so strokes fade, thin out or break.
void wearInk(cv::Mat& img, Random& rng) {
    const cv::Mat patches = smoothNoise(img.size(), rng.uniform(2, 8), rng);
    cv::Mat specks(img.size(), CV_32F);
    cv::randu(specks, 0.0, 1.0);
    const double patchLevel = rng.uniform(0.8, 1.8), patchFade = rng.uniform(0.3, 0.9);
    const double speckRate = rng.uniform(0.0, 0.12), speckFade = rng.uniform(0.4, 1.0);
    for (int y = 0; y < img.rows; ++y) {
        for (int x = 0; x < img.cols; ++x) {
            float& v = img.at<float>(y, x);
            if (patches.at<float>(y, x) > patchLevel) v += float((1.0 - v) * patchFade);
            if (specks.at<float>(y, x) < speckRate) v += float((1.0 - v) * speckFade);
        }
    }
}

// A screen or a halftone seen through the camera: a fine grating, or two that beat into moire.
void screenTexture(cv::Mat& out, Random& rng) {
    const double period = rng.uniform(2.2, 6.0), angle = rng.uniform(0, CV_PI);
    const bool moire = rng.chance(0.5);
    const double period2 = period * rng.uniform(0.9, 1.1), angle2 = angle + rng.uniform(-0.15, 0.15);
    const double amplitude = rng.uniform(4, 28);
    for (int y = 0; y < out.rows; ++y) {
        for (int x = 0; x < out.cols; ++x) {
            double v = 0.5 + 0.5 * std::sin((x * std::cos(angle) + y * std::sin(angle)) * 2 * CV_PI / period);
            if (moire)
                v *=
                    0.5 + 0.5 * std::sin((x * std::cos(angle2) + y * std::sin(angle2)) * 2 * CV_PI / period2);
            out.at<float>(y, x) -= float(amplitude * v);
        }
    }
}

cv::Mat degrade(const cv::Mat& line8, double capTarget, const Damage& damage, Random& rng) {
    cv::Mat img;
    line8.convertTo(img, CV_32F, 1.0 / 255.0);  // 1 = paper, 0 = ink
    const cv::Size size = img.size();

    if (damage.worn && rng.chance(0.6)) wearInk(img, rng);
    if (rng.chance(damage.softFocusChance)) {  // soft focus of a cheap camera: lose and regain resolution
        const double f = rng.uniform(0.45, 0.8);
        cv::Mat small;
        cv::resize(img, small, cv::Size(), f, f, cv::INTER_AREA);
        cv::resize(small, img, size, 0, 0, cv::INTER_LINEAR);
    }
    const double sigma = rng.chance(damage.blurChance) ? rng.uniform(0.0, damage.blurMax) * capTarget : 0.0;
    if (sigma > 0.25) cv::GaussianBlur(img, img, cv::Size(), sigma);
    if (rng.chance(damage.motionChance))
        motionBlur(img, rng.uniform(1.5, std::max(2.0, 0.22 * capTarget)), rng.uniform(0, CV_PI));

    // Ink and paper levels, uneven light and texture.
    const double ink = rng.chance(0.3) ? rng.uniform(0, 25) : rng.uniform(0, 120);
    const double paper = std::min(255.0, ink + rng.uniform(55, 230));
    cv::Mat out = ink + (paper - ink) * img;
    if (rng.chance(damage.lightChance)) {
        const double g = rng.uniform(-damage.lightMax, damage.lightMax), phi = rng.uniform(0, 2 * CV_PI);
        cv::Mat light(size, CV_32F);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const double t = (x * std::cos(phi) + y * std::sin(phi) * 4.0) / double(size.width);
                light.at<float>(y, x) = float(1.0 + g * (t - 0.5));
            }
        }
        out = out.mul(light);
    }
    if (damage.filmed && rng.chance(0.5)) spotLight(out, rng);
    if (damage.worn && rng.chance(0.5))
        out += smoothNoise(size, rng.uniform(1.0, 3.0), rng) * rng.uniform(4, 20);
    if (damage.worn && rng.chance(0.2)) screenTexture(out, rng);
    if (rng.chance(0.5)) out += smoothNoise(size, rng.uniform(3, 25), rng) * rng.uniform(2, 18);
    if (rng.chance(0.15)) {  // faint security print behind the characters
        const double period = rng.uniform(4, 20), amp = rng.uniform(4, 25), tilt = rng.uniform(-1, 1);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                out.at<float>(y, x) -=
                    float(amp * (0.5 + 0.5 * std::sin((x + tilt * y) * 2 * CV_PI / period)));
            }
        }
    }
    if (rng.chance(0.25)) {  // phone cameras sharpen
        cv::Mat soft;
        cv::GaussianBlur(out, soft, cv::Size(), rng.uniform(0.8, 2.0));
        const double amount = rng.uniform(0.3, 1.2);
        out = out * (1.0 + amount) - soft * amount;
    }
    cv::Mat noise(size, CV_32F);
    cv::randn(noise, 0.0, rng.chance(0.7) ? rng.uniform(0, 14) : 0.0);
    out += noise;

    cv::Mat result;
    out.convertTo(result, CV_8U);
    if (rng.chance(0.05)) {
        cv::threshold(result, result, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    } else if (rng.chance(damage.jpegChance)) {
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", result, jpeg,
                     {cv::IMWRITE_JPEG_QUALITY, rng.integer(damage.jpegMin, damage.jpegMax)});
        result = cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);
    }
    return result;
}

// Ink spread (bolder) or toner starved (thinner): the strokes' edge moved by a fraction of a pixel
// or two, by thresholding a softened copy at a level above or below the middle.
void printWeight(cv::Mat& img, double capTarget, Random& rng) {
    const double r = rng.uniform(0.0, 1.0);
    if (r < 0.35) return;
    const double level = r < 0.72 ? rng.uniform(0.58, 0.78) : rng.uniform(0.25, 0.42);
    cv::GaussianBlur(img, img, cv::Size(), rng.uniform(0.4, 0.8) * capTarget / 25.0);
    const double width = rng.uniform(0.15, 0.35);
    img = (img - level) / width + 0.5;
    cv::min(cv::max(img, 0.0), 1.0, img);
}

// Laser or halftone print: the ink laid as a fine rotated grid of dots, and stray toner beside
// the strokes.
void printDots(cv::Mat& img, Random& rng) {
    if (rng.chance(0.55)) {
        const double period = rng.uniform(1.8, 3.5), angle = rng.uniform(0, CV_PI / 2);
        const double depth = rng.uniform(0.2, 0.6), c = std::cos(angle), s = std::sin(angle);
        for (int y = 0; y < img.rows; ++y) {
            for (int x = 0; x < img.cols; ++x) {
                const double u = (x * c + y * s) * 2 * CV_PI / period, v = (y * c - x * s) * 2 * CV_PI / period;
                const double screen = 0.5 + 0.25 * (std::cos(u) + std::cos(v));
                float& p = img.at<float>(y, x);
                p = float(1.0 - (1.0 - p) * (1.0 - depth * screen));
            }
        }
    }
    if (rng.chance(0.4)) {
        cv::Mat near;
        cv::erode(img, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
        cv::Mat specks(img.size(), CV_32F);
        cv::randu(specks, 0.0, 1.0);
        const double rate = rng.uniform(0.005, 0.04);
        for (int y = 0; y < img.rows; ++y) {
            for (int x = 0; x < img.cols; ++x) {
                if (near.at<float>(y, x) < 0.5 && specks.at<float>(y, x) < rate)
                    img.at<float>(y, x) = std::min(img.at<float>(y, x), float(rng.uniform(0.3, 0.7)));
            }
        }
    }
}

// The card's background under the zone: a tint that drifts across the card, guilloche curves and
// fine parallel lines, in grey levels below the paper's.
cv::Mat securityBackground(cv::Size size, double paper, double capTarget, Random& rng) {
    cv::Mat back(size, CV_32F, cv::Scalar(paper));
    if (rng.chance(0.6)) back -= (smoothNoise(size, rng.uniform(15, 60), rng) + 1.5) * rng.uniform(3, 15);
    if (rng.chance(0.55)) {  // guilloche: families of interlaced sine curves
        const int families = rng.integer(1, 3);
        for (int f = 0; f < families; ++f) {
            const double tone = rng.uniform(12, 70), spacing = rng.uniform(0.15, 0.6) * capTarget;
            const double amplitude = rng.uniform(0.2, 1.5) * capTarget, period = rng.uniform(1.5, 6) * capTarget;
            const double phaseStep = rng.uniform(0.05, 0.6), thickness = rng.uniform(0.6, 1.6);
            int k = 0;
            for (double y0 = -amplitude; y0 < size.height + amplitude; y0 += spacing, ++k) {
                std::vector<cv::Point> curve;
                for (int x = 0; x <= size.width; x += 2) {
                    const double y = y0 + amplitude * std::sin(2 * CV_PI * x / period + k * phaseStep);
                    curve.emplace_back(x * 16, int(y * 16));
                }
                cv::polylines(back, curve, false, cv::Scalar(paper - tone), std::max(1, int(thickness)),
                              cv::LINE_AA, 4);
            }
        }
    }
    if (rng.chance(0.2)) {  // fine parallel lines or microprint-like hatching
        const double period = rng.uniform(2.5, 8), tone = rng.uniform(8, 40), tilt = rng.uniform(-1.5, 1.5);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                back.at<float>(y, x) -= float(tone * (0.5 + 0.5 * std::sin((x + tilt * y) * 2 * CV_PI / period)));
            }
        }
    }
    return back;
}

// A zone line as a card printer printed it and a flatbed scanner saw it.
cv::Mat scanPrint(const cv::Mat& line8, double capTarget, Random& rng) {
    cv::Mat img;
    line8.convertTo(img, CV_32F, 1.0 / 255.0);  // 1 = paper, 0 = ink
    const cv::Size size = img.size();
    printWeight(img, capTarget, rng);
    if (rng.chance(0.15)) wearInk(img, rng);
    printDots(img, rng);

    const double paper = rng.uniform(170, 250);
    const double ink = rng.chance(0.5) ? rng.uniform(5, 40) : rng.uniform(40, std::min(110.0, paper - 70));
    const cv::Mat back = securityBackground(size, paper, capTarget, rng);
    // Ink over the background: where the ink lies, the background no longer shows.
    cv::Mat out = back.mul(img) + ink * (1.0 - img);

    cv::GaussianBlur(out, out, cv::Size(), rng.uniform(0.5, 1.5));  // the scanner's optics
    if (rng.chance(0.2)) {  // scanners sharpen too
        cv::Mat soft;
        cv::GaussianBlur(out, soft, cv::Size(), rng.uniform(0.8, 1.6));
        const double amount = rng.uniform(0.2, 0.8);
        out = out * (1.0 + amount) - soft * amount;
    }
    cv::Mat noise(size, CV_32F);
    cv::randn(noise, 0.0, rng.uniform(0, 5));
    out += noise;

    cv::Mat result;
    out.convertTo(result, CV_8U);
    if (rng.chance(0.9)) {
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", result, jpeg, {cv::IMWRITE_JPEG_QUALITY, rng.integer(75, 90)});
        result = cv::imdecode(jpeg, cv::IMREAD_GRAYSCALE);
    }
    return result;
}

// One box per character spanning the whole image, then the end-of-line tab box.
void writeLineBox(std::ostream& out, const std::string& text, cv::Size size, int page) {
    for (char c : text) out << c << " 0 0 " << size.width << ' ' << size.height << ' ' << page << '\n';
    out << "\t " << size.width << ' ' << size.height << ' ' << size.width + 1 << ' ' << size.height + 1 << ' '
        << page << '\n';
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--page") o.page = next();
        else if (a == "--box") o.boxFile = next();
        else if (a == "--text") o.textFile = next();
        else if (a == "--out") o.out = next();
        else if (a == "--seed") o.seed = unsigned(std::stoul(next()));
        else if (a == "--copies") o.copies = std::stoi(next());
        else if (a == "--partial") o.partial = std::stod(next());
        else if (a == "--clean") o.clean = true;
        else if (a == "--filmed") o.filmed = true;
        else if (a == "--worn") o.worn = true;
        else if (a == "--scanned") o.scanned = true;
        else if (a == "--multipage") o.multipage = true;
        else return false;
    }
    return int(o.clean) + int(o.filmed) + int(o.worn) + int(o.scanned) <= 1 && !o.page.empty() && !o.boxFile.empty() &&
           !o.textFile.empty() && !o.out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::cerr << "usage: mrz_linegen --page P.tif --box P.box --text P.txt --out DIR/prefix --seed N"
                     " [--copies 2] [--partial 0.12] [--clean | --filmed | --worn | --scanned] [--multipage]\n";
        return 2;
    }
    cv::setNumThreads(1);  // many pages run side by side; one thread each is fastest
    cv::Mat page = cv::imread(options.page, cv::IMREAD_GRAYSCALE);
    if (page.empty()) {
        std::cerr << "cannot read " << options.page << "\n";
        return 1;
    }
    const auto expected = readLines(options.textFile);
    const auto lines = readPageLines(options.boxFile, page.rows);
    Random rng(options.seed);
    const Damage damage = options.filmed    ? Damage::filmedPage()
                          : options.worn    ? Damage::wornPrint()
                          : options.scanned ? Damage::scannedPrint()
                                            : Damage{};
    int written = 0, skipped = 0;
    std::vector<cv::Mat> pageImages;
    std::ostringstream pageBoxes, pageTexts;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PageLine& line = lines[i];
        // A line that text2image wrapped or changed no longer matches its text: leave it out.
        if (i >= expected.size() || line.text != expected[i]) {
            ++skipped;
            continue;
        }
        for (int copy = 0; copy < options.copies; ++copy) {
            size_t first = 0, last = line.chars.size();
            if (!options.clean && rng.chance(options.partial) && last > 8) {
                const int length = rng.integer(5, int(last) - 2);
                first = size_t(rng.integer(0, int(last) - length));
                last = first + size_t(length);
            }
            const double capTarget = options.clean ? rng.uniform(20, 40)
                                                   : (rng.chance(damage.smallChance)
                                                          ? rng.uniform(damage.smallMin, damage.smallMax)
                                                          : rng.uniform(damage.largeMin, damage.largeMax));
            cv::Mat cut = cutLine(page, line, first, last, capTarget, !options.clean, damage, rng);
            cv::Mat image = options.clean     ? cut
                            : damage.scanned ? scanPrint(cut, capTarget, rng)
                                             : degrade(cut, capTarget, damage, rng);
            const std::string text = line.text.substr(first, last - first);
            if (options.multipage) {
                writeLineBox(pageBoxes, text, image.size(), int(pageImages.size()));
                pageTexts << text << '\n';
                pageImages.push_back(image);
            } else {
                char suffix[48];
                std::snprintf(suffix, sizeof suffix, "_%02zu_%d", i, copy);
                const std::string base = options.out + suffix;
                cv::imwrite(base + ".png", image);
                std::ofstream(base + ".gt.txt") << text << "\n";
                std::ofstream boxes(base + ".box");
                writeLineBox(boxes, text, image.size(), 0);
            }
            ++written;
        }
    }
    if (options.multipage && !pageImages.empty()) {
        cv::imwritemulti(options.out + ".tif", pageImages);
        std::ofstream(options.out + ".box") << pageBoxes.str();
        std::ofstream(options.out + ".gt.txt") << pageTexts.str();
    }
    std::cout << written << " lines written, " << skipped << " skipped\n";
    return skipped > 0 && written == 0 ? 1 : 0;
}
