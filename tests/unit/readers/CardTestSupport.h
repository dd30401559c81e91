#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/TextRecognizer.h"
#include "platform/base/Unicode.h"
#include "readers/card/CardOcrizer.h"
#include "recognition/OrvTextLine.h"

namespace orvid::cardtest {

// A line of a card laid out in units of the card's main label height, from that label's top-left.
struct Line {
    std::string text;
    double x, y, w, h;
};

// Texts are folded as the recognizer wrapper folds them.
// Pixels per unit and where the card's main label sits in the frame.
struct Frame {
    double unit = 30;
    double originX = 300;
    double originY = 240;
};

inline OrvTextLines place(const std::vector<Line>& lines, Frame frame = {}) {
    OrvTextLines out;
    for (const auto& l : lines)
        out.push_back(std::make_shared<OrvTextLine>(
            unicode::foldDiacritics(l.text),
            Rect{frame.originX + l.x * frame.unit, frame.originY + l.y * frame.unit, l.w * frame.unit,
                 l.h * frame.unit}));
    return out;
}

// Lines given in the frame's own pixels.
inline constexpr Frame kPixels{1, 0, 0};

inline OrvTextLines pixels(const std::vector<Line>& lines) { return place(lines, kPixels); }

// One frame through a reader as the pipeline drives it; returns the field count (0 when too few
// anchors were found, as the pipeline then shows no document).
inline int readFrame(CardOcrizer& reader, const OrvTextLines& lines) {
    reader.flush();
    const int anchors = reader.findAnchors(lines);
    return anchors >= 1 ? reader.inferfieldsInfo() : 0;
}

inline std::map<std::string, std::string> fieldsOf(const CardOcrizer& reader) {
    return reader.fieldsResult->fieldsInformation;
}

// One frame of a reader's table of cases: the field count it must give, the fields that must read
// so and those that must stay unread.
struct Case {
    const char* name;
    std::vector<Line> lines;
    int count;
    std::map<std::string, std::string> expected;
    std::vector<std::string> absent;
};

// Reads the case's lines, placed in the frame, through a fresh reader and checks what it found.
template <class Reader>
void check(const Case& c, Frame frame = {}) {
    Reader reader;
    reader.buildModel();
    EXPECT_EQ(readFrame(reader, place(c.lines, frame)), c.count) << c.name;
    const auto fields = fieldsOf(reader);
    for (const auto& [key, value] : c.expected) {
        auto it = fields.find(key);
        EXPECT_TRUE(it != fields.end() && it->second == value)
            << c.name << ": " << key << " = " << (it == fields.end() ? "<none>" : it->second);
    }
    for (const auto& key : c.absent)
        EXPECT_FALSE(fields.count(key))
            << c.name << ": " << key << " = " << (fields.count(key) ? fields.at(key) : "");
}

// Copies of a layout with one line replaced, added or dropped.
inline std::vector<Line> replaced(std::vector<Line> lines, const std::string& text, Line with) {
    for (auto& l : lines)
        if (l.text == text) l = with;
    return lines;
}
inline std::vector<Line> without(std::vector<Line> lines, const std::string& text) {
    std::erase_if(lines, [&](const Line& l) { return l.text == text; });
    return lines;
}
inline std::vector<Line> with(std::vector<Line> lines, Line extra) {
    lines.push_back(std::move(extra));
    return lines;
}

// A recognizer that reports the given lines, one block per line, for every image.
class ScriptedRecognizer : public TextRecognizer {
public:
    explicit ScriptedRecognizer(OrvTextLines lines) : lines_(std::move(lines)) {}
    std::optional<std::vector<RecognizedBlock>> process(const Image&) override {
        std::vector<RecognizedBlock> blocks;
        for (const auto& line : lines_)
            blocks.push_back(
                RecognizedBlock{line->value, line->bounds, {RecognizedLine{line->value, line->bounds}}});
        return blocks;
    }

private:
    OrvTextLines lines_;
};

// An Ivorian front as a recognizer reads it, in units of the country line's height. Values sit
// just above their labels, or to their right.
inline const std::vector<Line> kIvorianFront = {
    {"REPUBLIQUE DE COTE D'IVOIRE", 0, 0, 14, 1},
    {"CARTE NATIONALE D'IDENTITE", 4.21, 1.41, 10, 0.74},
    {"IMMATRICULATION CI0012345678", 3.64, 2.08, 11, 0.70},
    {"KONE", 2.2, 3.0, 2, 0.5},
    {"Nom", 3.69, 3.51, 1.2, 0.41},
    {"AWA MARIE", 2.2, 4.7, 4, 0.5},
    {"Prénoms", 3.72, 5.25, 2.5, 0.41},
    {"M", 2.3, 8.0, 0.4, 0.5},
    {"1,75", 6.5, 8.0, 1.5, 0.5},
    {"Sexe", 3.69, 8.62, 1.5, 0.41},
    {"Taille", 6.38, 8.64, 2, 0.55},
    {"12/03/1985", 2.2, 9.6, 3.5, 0.5},
    {"Date de naissance", 3.72, 10.36, 5, 0.47},
    {"ABIDJAN", 2.2, 11.4, 3, 0.5},
    {"Lieu de naissance", 3.68, 12.07, 5, 0.44},
    {"Etablie le", 3.75, 12.54, 3, 0.60},
    {"10/10/2015", 8.0, 12.54, 3.5, 0.6},
    {"Valide jusqu'au", 11.40, 12.40, 5, 0.65},
    {"09/10/2035", 16.6, 12.4, 3.5, 0.65},
    {"à ABIDJAN", 2.2, 13.7, 3.5, 0.5},
};

}  // namespace orvid::cardtest
