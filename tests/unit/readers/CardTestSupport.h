#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextRecognizer.h"
#include "platform/Unicode.h"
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

}  // namespace orvid::cardtest
