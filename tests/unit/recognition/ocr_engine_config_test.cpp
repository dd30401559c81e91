// The recognizer's configuration file: what it sets, what it refuses, where it is found, and the
// one set-up per process.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/text/RecognizerConfig.h"

namespace orvid {
namespace {

namespace fs = std::filesystem;

// A relative data_path is joined to the base directory ("models" under "/etc/orvid" gives
// "/etc/orvid/models"), while the absolute mrz_data_path is kept as written; the trailing "# three
// models" must be stripped from the languages value.
TEST(RecognizerConfigFile, EveryKeySetsItsSetting) {
    const std::string text =
        "# comment line\n"
        "\n"
        "languages = eng+fra+ara   # three models\n"
        "data_path = models\n"
        "page_segmentation = 11\n"
        "mrz_model = zone_v2\n"
        "mrz_data_path = /opt/zone\n"
        "sparse_text = no\n"
        "wide_gap = 3.5\n"
        "parallel = yes\n"
        "flatten_lighting = off\n"
        "min_confidence = 45\n"
        "time_limit = 0.5\n";
    std::vector<std::string> problems;
    // The second argument is the directory that relative paths are resolved against; problems
    // collects one message per rejected line.
    const auto settings = RecognizerConfig::parse(text, "/etc/orvid", &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settings.languages, (std::vector<std::string>{"eng", "fra", "ara"}));
    // languageList rebuilds the '+'-joined form from the split list, so eng+fra+ara round-trips
    // unchanged.
    EXPECT_EQ(settings.languageList(), "eng+fra+ara");
    EXPECT_EQ(settings.dataPath, "/etc/orvid/models");
    EXPECT_EQ(settings.pageSegmentation, 11);
    EXPECT_EQ(settings.mrzModel, "zone_v2");
    EXPECT_EQ(settings.mrzDataPath, "/opt/zone");
    // Booleans are accepted as yes/no and on/off spellings here; "maybe", "4" and "sometimes"
    // below must be refused.
    EXPECT_FALSE(settings.sparseText);
    EXPECT_DOUBLE_EQ(settings.wideGap, 3.5);
    EXPECT_TRUE(settings.parallel);
    EXPECT_FALSE(settings.flattenLighting);
    EXPECT_DOUBLE_EQ(settings.minConfidence, 45);
    EXPECT_DOUBLE_EQ(settings.timeLimit, 0.5);
}

// Each bad line is parsed alone, so it must produce exactly one problem and leave every setting at
// its default, never half-applied.
TEST(RecognizerConfigFile, UnusableEntriesAreReportedAndKeepTheBuiltInValue) {
    const auto defaults = RecognizerConfig::defaults();
    const std::vector<std::string> bad{
        "languages = ../../etc/passwd",  // a model name must not leave its folder
        "languages = eng+fr/a",
        "languages =",
        "mrz_model = ../mrz",
        "page_segmentation = 0",  // orientation only: reads no text
        "page_segmentation = 2",
        "page_segmentation = 14",
        "page_segmentation = three",
        "sparse_text = maybe",
        "parallel = 4",
        "flatten_lighting = sometimes",
        "min_confidence = 101",
        "wide_gap = -1",
        "wide_gap = 2x",
        "time_limit = 0",  // a frame's reading is always bounded
        "time_limit = -3",
        "time_limit = 3601",
        "time_limit = inf",
        "time_limit = nan",
        "colour = blue",
        "just some words",
    };
    for (const auto& line : bad) {
        SCOPED_TRACE(line);
        std::vector<std::string> problems;
        const auto settings = RecognizerConfig::parse(line + "\n", "/base", &problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("line 1: ", 0), 0u) << problems[0];
        EXPECT_EQ(settings.languages, defaults.languages);
        EXPECT_EQ(settings.mrzModel, defaults.mrzModel);
        EXPECT_EQ(settings.pageSegmentation, defaults.pageSegmentation);
        EXPECT_EQ(settings.sparseText, defaults.sparseText);
        EXPECT_EQ(settings.wideGap, defaults.wideGap);
        EXPECT_EQ(settings.parallel, defaults.parallel);
        EXPECT_EQ(settings.flattenLighting, defaults.flattenLighting);
        EXPECT_EQ(settings.minConfidence, defaults.minConfidence);
        EXPECT_EQ(settings.timeLimit, defaults.timeLimit);
    }
}

// The base directory is the shipped file's own folder, so its relative paths must resolve inside
// the source tree's data directory.
TEST(RecognizerConfigFile, ShippedFileReadsWithoutProblems) {
    const fs::path file = fs::path(ORVID_SOURCE_DIR) / "data" / RecognizerConfig::fileName;
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    // Reads the whole file into one string, since parse takes text rather than a stream.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> problems;
    const auto settings = RecognizerConfig::parse(text, file.parent_path().string(), &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settings.languageList(), "eng+fra");
    EXPECT_EQ(settings.mrzModel, "mrz");
    // The expected path is normalised lexically and the parsed one is wrapped in a path, so the
    // comparison does not depend on how the directory was spelled.
    EXPECT_EQ(fs::path(settings.mrzDataPath),
              (fs::path(ORVID_SOURCE_DIR) / "data" / "tessdata").lexically_normal());
}

TEST(RecognizerConfigLookup, HostResourcesComeBeforeTheLibrarysData) {
    // The process id makes the directory name unique, so test runs in parallel processes do not
    // share it.
    const fs::path host = fs::temp_directory_path() / ("orvid-host-" + std::to_string(::getpid()));
    fs::create_directories(host);
    // The host directory is process-wide state; it is cleared again before the test ends so later
    // lookups fall back to the library's file.
    RecognizerConfig::setHostResourceDirectory(host.string());

    // Without a file of its own, the host gets the library's.
    const std::string libraryFile = RecognizerConfig::findConfigurationFile();
    EXPECT_FALSE(libraryFile.empty());
    EXPECT_NE(fs::path(libraryFile).parent_path(), host);

    // The temporary stream is flushed and closed at the end of this statement, so the file exists
    // before the next lookup.
    std::ofstream(host / RecognizerConfig::fileName) << "languages = eng\n";
    EXPECT_EQ(fs::path(RecognizerConfig::findConfigurationFile()), host / RecognizerConfig::fileName);

    RecognizerConfig::setHostResourceDirectory("");
    // With the host directory cleared, the lookup returns exactly the path found before the host
    // file existed.
    EXPECT_EQ(RecognizerConfig::findConfigurationFile(), libraryFile);
    fs::remove_all(host);
}

TEST(RecognizerConfigSetup, SecondSetupCompletesAndConfiguresNothingAgain) {
    // shared() returns one instance per process, so this state carries over to any later test in
    // the same run.
    auto& config = RecognizerConfig::shared();
    config.setupRecognizer();
    ASSERT_TRUE(config.isConfigured());
    // A copy is kept so the later comparisons are made against the settings from the first set-up.
    const auto first = config.settings();
    EXPECT_FALSE(first.configurationFile.empty());

    // A host file appearing later is not read: the process keeps its first configuration.
    const fs::path host = fs::temp_directory_path() / ("orvid-late-" + std::to_string(::getpid()));
    fs::create_directories(host);
    std::ofstream(host / RecognizerConfig::fileName) << "languages = ara\nsparse_text = no\n";
    RecognizerConfig::setHostResourceDirectory(host.string());
    config.setupRecognizer();
    // Cleared before the directory is removed, so no later lookup is pointed at a deleted folder.
    RecognizerConfig::setHostResourceDirectory("");
    fs::remove_all(host);

    EXPECT_TRUE(config.isConfigured());
    EXPECT_EQ(config.settings().languages, first.languages);
    EXPECT_EQ(config.settings().configurationFile, first.configurationFile);
    EXPECT_EQ(config.settings().sparseText, first.sparseText);
}

}  // namespace
}  // namespace orvid
