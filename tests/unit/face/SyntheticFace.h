#pragma once
// Hand-made landmark sets in the usual 68-point layout, for the face measures' tests.
#include <cmath>
#include <numbers>

#include "platform/face/FaceLandmarks.h"

namespace orvid::testing {

struct FaceShape {
    double centreX = 300;  // midpoint of the eyes, in picture pixels
    double centreY = 200;
    double eyeDistance = 100;
    double eyeRatio = 0.3;    // eye aspect ratio of both eyes
    double mouthWidth = 0.8;  // in eye distances
    double cornerLift = 0;    // mouth corners above the lips' middle, in eye distances
    double mouthShift = 0;    // mouth moved along the eye line, towards the picture's right
    double rollDegrees = 0;   // the whole face turned about the eyes' midpoint, clockwise
};

// A face as the landmark model would place it, measured in eye distances from the eyes'
// midpoint before the roll: eyes 1 apart, mouth 1.1 below them.
inline FaceLandmarks syntheticFace(const FaceShape& shape) {
    FaceLandmarks face;
    const double d = shape.eyeDistance;
    auto set = [&](int index, double x, double y) { face.points[index] = {x * d, y * d}; };
    for (int i = 0; i <= 16; ++i) {  // jaw, from the left temple round the chin to the right one
        const double angle = std::numbers::pi * (1.0 - i / 16.0);
        set(i, 0.95 * std::cos(angle), 1.6 * std::sin(angle));
    }
    for (int i = 0; i < 5; ++i) {  // brows
        set(17 + i, -0.85 + 0.15 * i, -0.35);
        set(22 + i, 0.25 + 0.15 * i, -0.35);
    }
    for (int i = 0; i < 4; ++i) set(27 + i, 0, 0.1 + 0.15 * i);    // nose bridge
    for (int i = 0; i < 5; ++i) set(31 + i, -0.2 + 0.1 * i, 0.7);  // nose wings
    const double w = 0.3, h = shape.eyeRatio * w / 2;              // eye width, lid offset
    const double eye[6][2] = {{-w / 2, 0}, {-w / 6, -h}, {w / 6, -h}, {w / 2, 0}, {w / 6, h}, {-w / 6, h}};
    for (int k = 0; k < 6; ++k) {
        set(36 + k, -0.5 + eye[k][0], eye[k][1]);
        set(42 + k, 0.5 + eye[k][0], eye[k][1]);
    }
    const double mw = shape.mouthWidth / 2, mx = shape.mouthShift, my = 1.1, lift = shape.cornerLift;
    set(48, mx - mw, my - lift);
    set(49, mx - mw / 2, my - 0.08);
    set(50, mx - mw / 4, my - 0.1);
    set(51, mx, my - 0.1);
    set(52, mx + mw / 4, my - 0.1);
    set(53, mx + mw / 2, my - 0.08);
    set(54, mx + mw, my - lift);
    set(55, mx + mw / 2, my + 0.08);
    set(56, mx + mw / 4, my + 0.1);
    set(57, mx, my + 0.1);
    set(58, mx - mw / 4, my + 0.1);
    set(59, mx - mw / 2, my + 0.08);
    set(60, mx - mw * 0.9, my - lift);
    set(61, mx - mw / 3, my - 0.02);
    set(62, mx, my - 0.02);
    set(63, mx + mw / 3, my - 0.02);
    set(64, mx + mw * 0.9, my - lift);
    set(65, mx + mw / 3, my + 0.02);
    set(66, mx, my + 0.02);
    set(67, mx - mw / 3, my + 0.02);

    const double angle = shape.rollDegrees * std::numbers::pi / 180;
    for (auto& p : face.points) {
        const double x = p.x * std::cos(angle) - p.y * std::sin(angle);
        const double y = p.x * std::sin(angle) + p.y * std::cos(angle);
        p = {shape.centreX + x, shape.centreY + y};
    }
    face.box = {shape.centreX - 1.1 * d, shape.centreY - 0.6 * d, 2.2 * d, 2.2 * d};
    return face;
}

}  // namespace orvid::testing
