// What a scan's set-up leaves behind and shows: the session and service in the settings the
// upload reads, the scanning bar's colour as frames come, and the language the screen speaks.
#include <gtest/gtest.h>

#include <QPalette>
#include <QWidget>
#include <string>
#include <vector>

#include "DocScreenTestSupport.h"
#include "core/SdkSetting.h"
#include "core/orvIdDataFile.h"
#include "support/TemporaryFolder.h"

namespace orvid::docscreen_test {
namespace {

// Keeps the shared settings a test overwrites and puts them back afterwards.
class SavedSettings {
public:
    SavedSettings()
        : guid_(SdkSetting::shared().guid.get()),
          product_(SdkSetting::shared().product_id.get()),
          service_(SdkSetting::shared().service_id.get()) {}
    ~SavedSettings() {
        SdkSetting::shared().guid.set(guid_);
        SdkSetting::shared().product_id.set(product_);
        SdkSetting::shared().service_id.set(service_);
    }

private:
    std::string guid_, product_, service_;
};

using DocScreenScanSettings = DocScreenTest;

TEST_F(DocScreenScanSettings, SetUpStoresTheSessionGuidAndTheServiceOfEachScan) {
    SavedSettings saved;
    struct Scan {
        std::string type, guid;
    };
    const std::vector<Scan> scans{{"03fra", "session-a"}, {"01mar", "session-b"}};
    for (const Scan& scan : scans) {
        SCOPED_TRACE(scan.type);
        storeService(scan.type, "", 3);
        SdkSetting::shared().guid.set("stale");
        SdkSetting::shared().product_id.set("stale");
        SdkSetting::shared().service_id.set("stale");

        screen->setParams(scan.type, "eng", scan.guid);

        EXPECT_EQ(SdkSetting::shared().guid.get(), scan.guid);
        EXPECT_EQ(SdkSetting::shared().product_id.get(), screen->productId);
        EXPECT_EQ(SdkSetting::shared().service_id.get(), scan.type);
    }
}

// The bar is red until a frame shows a document, green while frames do, red again when one
// does not.
TEST_F(DocScreenScanSettings, TheBarTurnsGreenWhileFramesShowADocument) {
    storeService("03fra", "", 50);
    auto reader = readers->add(true);
    reader->add(SideReader::nothing(), 2);
    reader->add(SideReader::seenNotRead(), 3);  // then nothing, past the script
    // "#rrggbb"; shared with the hook, which frames still in hand call after the test body ends,
    // when the dismissed screen has no bar any more
    const auto colours = std::make_shared<std::vector<std::string>>();
    whileHandlingOutcome([this, colours](const ScanProgress&) {
        if (const auto* bar = screen->animatedBar())
            colours->push_back(bar->palette().color(QPalette::Window).name().toStdString());
    });
    PictureSource picture;
    screen->setCaptureSource(picture.source());
    setUpScan("03fra");

    screen->presentScreen();
    ASSERT_NE(screen->animatedBar(), nullptr);
    EXPECT_EQ(screen->animatedBar()->palette().color(QPalette::Window), QColor(Qt::red));
    ASSERT_TRUE(processEventsUntil([&] { return colours->size() >= 7; }));
    screen->dismissScreen();

    const std::string red = "#ff0000", green = "#00ff00";
    const std::vector<std::string> expected{red, red, green, green, green, red, red};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*colours)[i], expected[i]);
    }
}

// The prompt and the warnings are spoken in the voice of the language the scan was set up with.
TEST_F(DocScreenScanSettings, PromptsAndWarningsAreSpokenInTheScansLanguage) {
    struct Case {
        std::string language, voice;
    };
    const std::vector<Case> cases{{"fra", "fr-FR"}, {"ara", "ar-AR"}, {"eng", "en-EN"}};
    PictureSource picture;
    screen->setCaptureSource(picture.source());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const std::string prompt = "prompt " + c.language, warning = "warning " + c.language;
        storeService("03fra", "", 3);
        orvIdDataFile::shared().InsertIntoTxtService("1", "01", "03", c.language, prompt);

        screen->setParams("03fra", c.language, "session-1");
        screen->presentScreen();
        ASSERT_TRUE(processEventsUntil([&] {
            const auto texts = speech->texts();
            return !texts.empty() && texts.back() == prompt;
        }));
        screen->showCheckWarning(warning);
        ASSERT_TRUE(processEventsUntil([&] {
            const auto texts = speech->texts();
            return !texts.empty() && texts.back() == warning;
        }));
        screen->dismissScreen();
        drainMainQueue();

        for (const auto& spoken : speech->spoken())
            if (spoken.text == prompt || spoken.text == warning) EXPECT_EQ(spoken.language, c.voice) << spoken.text;
    }
}

}  // namespace
}  // namespace orvid::docscreen_test
