/*
 * Renders a flat BGR document image as a short synthetic camera clip over a generated desk.
 * filmDocument draws a desk texture, a base placement quad and a light field once, all from one
 * seeded Random. For each frame it then moves that quad with damped shake, warps the document and
 * a coverage mask onto the desk under a shadow, and applies light, focus and motion blur and
 * sensor noise. It hands each 8-bit frame and its corner quad to the callback. Every draw comes
 * from that one sequence, so the order of the calls decides which frames a seed gives.
 */
#include "Clip.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

#include "Random.h"

namespace orvid::docgen {

namespace {

// A table or desk: one of a few plain surfaces, with soft patches and fine grain.
cv::Mat deskBackground(cv::Size size, Random& random) {
    // The colours are floats in BGR order; the sums below may leave 0..255 until the final
    // convertTo saturates them.
    static const cv::Vec3f surfaces[] = {
        {62, 104, 150},   // light wood
        {40, 64, 96},     // dark wood
        {128, 128, 126},  // grey laminate
        {196, 202, 206},  // white table
        {110, 78, 52},    // blue cloth
        {52, 52, 56},     // black desk mat
    };
    const cv::Vec3f base = surfaces[random.next() % (sizeof surfaces / sizeof surfaces[0])];
    // A coarse 8-by-6 grid of the base colour: each cell gets one shared brightness offset (sigma
    // 12) and a small per-channel tint (sigma 3), and cubic upscaling turns the cells into soft
    // patches.
    cv::Mat coarse(6, 8, CV_32FC3);
    for (int y = 0; y < coarse.rows; ++y)
        for (int x = 0; x < coarse.cols; ++x) {
            const float shade = static_cast<float>(random.normal(0, 12));
            coarse.at<cv::Vec3f>(y, x) = base + cv::Vec3f(shade + static_cast<float>(random.normal(0, 3)),
                                                          shade + static_cast<float>(random.normal(0, 3)),
                                                          shade + static_cast<float>(random.normal(0, 3)));
        }
    cv::Mat field;
    cv::resize(coarse, field, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat grain(size, CV_32FC3);
    // The grain comes from a separate cv::RNG seeded by a single draw, so the main sequence spends
    // only that one value on it.
    cv::RNG rng(random.next());
    rng.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(6));
    cv::Mat streaks;  // faint grain along x, as in wood or brushed surfaces
    // Sigma 25 along x and 1.5 along y stretch the noise into horizontal streaks; the blur
    // flattens its amplitude, hence the weight of 4 against 0.5 for the raw grain.
    cv::GaussianBlur(grain, streaks, cv::Size(0, 0), 25, 1.5);
    field += grain * 0.5 + streaks * 4.0;
    cv::Mat out;
    field.convertTo(out, CV_8UC3);
    return out;
}

// Brightness multiplier: a tilted plane plus a soft bright spot.
cv::Mat lightField(cv::Size size, double strength, double angle, cv::Point2f spot) {
    cv::Mat field(size, CV_32FC1);
    // Positions are divided by half the diagonal, so each corner lies at distance 1 and the plane
    // term stays within plus or minus strength; for 1280 by 720 that is about 734 pixels.
    const double reach = std::hypot(size.width, size.height) / 2.0;
    for (int y = 0; y < size.height; ++y) {
        auto* row = field.ptr<float>(y);
        for (int x = 0; x < size.width; ++x) {
            const double nx = (x - size.width / 2.0) / reach, ny = (y - size.height / 2.0) / reach;
            const double plane = strength * (std::cos(angle) * nx + std::sin(angle) * ny);
            const double d = std::hypot(x - spot.x, y - spot.y) / reach;
            // The glow peaks at 0.6 times strength on the spot and falls to about 2 % of that one
            // reach away; with strength 0.3 the multiplier spans roughly 0.7 to 1.48.
            const double glow = 0.6 * strength * std::exp(-d * d * 4.0);
            row[x] = static_cast<float>(std::max(0.05, 1.0 + plane + glow));
        }
    }
    return field;
}

// Fits the document's aspect inside fill times the frame, then places, rotates and jitters it.
// Example: a 1000 by 630 document in 1280 by 720 with fill 0.6 gets w 768 and h 484; h exceeds
// 432, so h becomes 432 and w about 686.
Quad basePlacement(cv::Size document, const ClipOptions& options, Random& random) {
    const double frameW = options.frameSize.width, frameH = options.frameSize.height;
    const double aspect = static_cast<double>(document.height) / document.width;
    double w = options.fill * frameW, h = w * aspect;
    if (h > options.fill * frameH) {
        h = options.fill * frameH;
        w = h / aspect;
    }
    // The centre may wander by 30 % of the free space on each side: about 89 pixels across and 43
    // down in the example above.
    const double slackX = std::max(0.0, (frameW - w) / 2.0) * 0.3,
                 slackY = std::max(0.0, (frameH - h) / 2.0) * 0.3;
    const cv::Point2f centre(static_cast<float>(frameW / 2.0 + random.uniform(-slackX, slackX)),
                             static_cast<float>(frameH / 2.0 + random.uniform(-slackY, slackY)));
    const double angle = random.uniform(-options.rotation, options.rotation) * M_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const cv::Point2f half[4] = {{static_cast<float>(-w / 2), static_cast<float>(-h / 2)},
                                 {static_cast<float>(w / 2), static_cast<float>(-h / 2)},
                                 {static_cast<float>(w / 2), static_cast<float>(h / 2)},
                                 {static_cast<float>(-w / 2), static_cast<float>(h / 2)}};
    Quad quad;
    for (int i = 0; i < 4; ++i) {
        // With perspective 0.05 each corner coordinate moves up to about 34 pixels in the example;
        // unequal corner moves make the warp a perspective one rather than a plain rotation.
        const double jitter = options.perspective * w;
        const double x = half[i].x * c - half[i].y * s + random.uniform(-jitter, jitter);
        const double y = half[i].x * s + half[i].y * c + random.uniform(-jitter, jitter);
        quad[i] = centre + cv::Point2f(static_cast<float>(x), static_cast<float>(y));
    }
    return quad;
}

}  // namespace

// Records every option, frame_size as a [width, height] pair, so a clip can be described and drawn
// again from its record.
nlohmann::json ClipOptions::toJson() const {
    return {{"frame_size", {frameSize.width, frameSize.height}},
            {"frames", frames},
            {"seed", seed},
            {"fill", fill},
            {"perspective", perspective},
            {"rotation", rotation},
            {"blur", blur},
            {"noise", noise},
            {"light", light},
            {"motion", motion}};
}

void filmDocument(const cv::Mat& document, const ClipOptions& options,
                  const std::function<bool(int, const cv::Mat&, const Quad&)>& frame) {
    // Draws follow a fixed order: desk, placement, light angle, spot, then the sensor seed. Angle
    // and spot are drawn even when light is 0, so turning the light off leaves the rest of the
    // clip unchanged.
    Random random(options.seed);
    const cv::Size size = options.frameSize;
    const cv::Mat desk = deskBackground(size, random);
    const Quad base = basePlacement(document.size(), options, random);
    const double lightAngle = random.uniform(0, 2 * M_PI);
    const cv::Point2f spot(static_cast<float>(random.uniform(0.2, 0.8) * size.width),
                           static_cast<float>(random.uniform(0.2, 0.8) * size.height));
    cv::Mat light;
    if (options.light > 0) {
        const cv::Mat field = lightField(size, options.light, lightAngle, spot);
        cv::merge(std::vector<cv::Mat>{field, field, field}, light);
    }

    const cv::Point2f source[4] = {{0, 0},
                                   {static_cast<float>(document.cols), 0},
                                   {static_cast<float>(document.cols), static_cast<float>(document.rows)},
                                   {0, static_cast<float>(document.rows)}};
    // An all-white image warped the same way gives the document's coverage, with soft edges from
    // bilinear sampling, for the alpha blend.
    const cv::Mat opaque(document.size(), CV_8UC1, cv::Scalar(255));
    cv::Point2f drift(0, 0), velocity(0, 0);
    double spin = 0;
    cv::RNG sensor(random.next());

    for (int index = 0; index < options.frames; ++index) {
        // Hand shake: a drift pulled back towards the rest position, and a slight turn.
        const cv::Point2f previous = drift;
        // Each frame keeps 85 % of the drift and adds fresh noise; the drift's steady spread per
        // axis is motion over sqrt(1 - 0.85^2), about 1.9 times motion, or 3.8 pixels for motion
        // 2.
        drift = drift * 0.85f + cv::Point2f(static_cast<float>(random.normal(0, options.motion)),
                                            static_cast<float>(random.normal(0, options.motion)));
        velocity = drift - previous;
        // spin is in radians, with noise of motion times 0.002 per frame, damped like the drift.
        spin = spin * 0.85 + random.normal(0, options.motion * 0.002);
        const cv::Point2f centre = (base[0] + base[1] + base[2] + base[3]) * 0.25f;
        Quad corners;
        for (int i = 0; i < 4; ++i) {
            const cv::Point2f r = base[i] - centre;
            const float c = static_cast<float>(std::cos(spin)), s = static_cast<float>(std::sin(spin));
            // Each base corner turns by spin about the quad's centroid and then moves by drift;
            // these are the corners the callback receives.
            corners[i] = centre + cv::Point2f(r.x * c - r.y * s, r.x * s + r.y * c) + drift;
        }

        const cv::Mat warp = cv::getPerspectiveTransform(source, corners.data());
        cv::Mat placed, mask;
        // Both warps fill the area outside the document with 0, so the mask is 0 wherever the desk
        // shows.
        cv::warpPerspective(document, placed, warp, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        cv::warpPerspective(opaque, mask, warp, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT);

        // A soft shadow under the document, then the document over the desk.
        cv::Mat shadow;
        cv::GaussianBlur(mask, shadow, cv::Size(0, 0), 12);
        cv::Mat shifted;
        // Moves the blurred mask 8 pixels right and 10 down, so the shadow falls below and to the
        // right of the document.
        const cv::Mat offset = (cv::Mat_<double>(2, 3) << 1, 0, 8, 0, 1, 10);
        cv::warpAffine(shadow, shifted, offset, size);
        cv::Mat scene, sceneF, placedF, alpha, shade;
        desk.convertTo(sceneF, CV_32FC3);
        placed.convertTo(placedF, CV_32FC3);
        shifted.convertTo(shade, CV_32FC1, 0.45 / 255.0);
        mask.convertTo(alpha, CV_32FC1, 1.0 / 255.0);
        cv::Mat shade3, alpha3;
        cv::merge(std::vector<cv::Mat>{shade, shade, shade}, shade3);
        cv::merge(std::vector<cv::Mat>{alpha, alpha, alpha}, alpha3);
        // The shadow darkens only the desk, by at most 45 %; the document is then blended over it
        // by its alpha.
        sceneF = sceneF.mul(cv::Scalar::all(1.0) - shade3);
        sceneF = sceneF.mul(cv::Scalar::all(1.0) - alpha3) + placedF.mul(alpha3);

        // Uneven light, fixed in the room while the document moves under it.
        if (!light.empty()) sceneF = sceneF.mul(light);

        // Focus blur, and a streak along the movement of this frame.
        const double sigma = options.blur * random.uniform(0.7, 1.3);
        if (sigma > 0.05) cv::GaussianBlur(sceneF, sceneF, cv::Size(0, 0), sigma);
        const double streak = std::hypot(velocity.x, velocity.y);
        if (streak >= 1.5) {
            // The kernel length is the streak rounded and forced odd so it has a centre, capped at
            // 31: a streak of 4.2 gives 4 | 1 = 5, and the 1.5 threshold makes 3 the smallest.
            const int length = std::min(31, static_cast<int>(std::lround(streak)) | 1);
            cv::Mat kernel = cv::Mat::zeros(length, length, CV_32FC1);
            const cv::Point2f direction = velocity / static_cast<float>(streak);
            for (int k = 0; k < length; ++k) {
                const float t = static_cast<float>(k - length / 2);
                const int x =
                    std::clamp(static_cast<int>(std::lround(length / 2 + t * direction.x)), 0, length - 1);
                const int y =
                    std::clamp(static_cast<int>(std::lround(length / 2 + t * direction.y)), 0, length - 1);
                kernel.at<float>(y, x) = 1.0f;
            }
            // Dividing by the sum keeps brightness; the sum is at least 1 because t = 0 always
            // marks the centre cell.
            kernel /= cv::sum(kernel)[0];
            cv::filter2D(sceneF, sceneF, -1, kernel);
        }

        if (options.noise > 0) {
            cv::Mat grain(size, CV_32FC3);
            // The noise comes from the separate sensor generator, so setting noise to 0 leaves
            // every other draw unchanged.
            sensor.fill(grain, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(options.noise));
            sceneF += grain;
        }
        sceneF.convertTo(scene, CV_8UC3);
        // A false return stops filming at once; with frames below 1 the callback is never called.
        if (!frame(index, scene, corners)) return;
    }
}

}  // namespace orvid::docgen
