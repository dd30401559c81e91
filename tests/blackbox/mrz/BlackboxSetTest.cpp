/*
 * Writes a small set into a fresh temporary folder for each test, then checks how loadSet orders
 * and expands items, that clip seeds are repeatable per page, and that a broken page stops loading
 * with a message naming what is wrong.
 */
#include "BlackboxSet.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

namespace orvid::mrzbb {
namespace {

namespace fs = std::filesystem;

class BlackboxSetFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds the process id, so test processes running at the same time do not
        // share files; TearDown removes all of it.
        root_ = fs::temp_directory_path() / ("mrz-blackbox-set-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "set");
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const fs::path& relative, const std::string& text) {
        // Parent folders are made first, because an ofstream into a missing folder fails without a
        // word.
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }

    fs::path root_;
};

TEST_F(BlackboxSetFolder, EveryPageIsReadCleanAndFilmedByEachRecipe) {
    // Two recipes and two pages give 2 × (1 clean + 2 filmed) = 6 items.
    write("clips.json", R"({"clips": [{"name": "720p", "size": "1280x720", "frames": 5, "seed": 3,
                                       "options": {"blur": 1.5}},
                                      {"name": "1080p", "size": "1920x1080"}]})");
    for (const char* page : {"td3-b", "td1-a"}) {
        // An empty picture is enough, since loading only checks that clean.jpg exists.
        write(fs::path("set") / page / "clean.jpg", "");
        write(fs::path("set") / page / "clean.json",
              R"({"document_type": "03uto", "kind": "TD3", "fields": {"mrz_type": "P"}, "mrz": ["P<UTO"]})");
    }
    std::string error;
    const auto items = loadSet(root_ / "set", root_ / "clips.json", error);
    ASSERT_EQ(items.size(), 6u) << error;
    // td1-a sorts before td3-b, and a page's clean item comes before its recipes in file order, so
    // the last item is td3-b/1080p.
    EXPECT_EQ(items[0].name(), "td1-a/clean");
    EXPECT_EQ(items[1].name(), "td1-a/720p");
    EXPECT_EQ(items[5].name(), "td3-b/1080p");
    EXPECT_FALSE(items[0].degraded());
    EXPECT_TRUE(items[1].expected.accepted);
    EXPECT_EQ(items[1].expected.fields.at("mrz_type"), "P");

    // The same page is filmed the same way every run; two pages are filmed differently.
    const auto first = items[1].clip->arguments("td1-a");
    EXPECT_EQ(first, items[1].clip->arguments("td1-a"));
    // Only the page id differs, and it alone changes the seed argument.
    EXPECT_NE(first, items[1].clip->arguments("td3-b"));
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 4),
              (std::vector<std::string>{"--size", "1280x720", "--frames", "5"}));
    EXPECT_EQ(std::vector<std::string>(first.end() - 2, first.end()),
              (std::vector<std::string>{"--blur", "1.5"}));
}

TEST_F(BlackboxSetFolder, APageWithoutItsTypeCodeOrPictureStopsTheRun) {
    write("clips.json", R"({"clips": []})");
    // This page also lacks clean.jpg, but its expectation is checked first, so the error names
    // document_type.
    write("set/td3-a/clean.json", R"({"fields": {"mrz_type": "P"}})");
    std::string error;
    EXPECT_TRUE(loadSet(root_ / "set", root_ / "clips.json", error).empty());
    EXPECT_NE(error.find("document_type"), std::string::npos) << error;

    // The same `error` string is reused; the second failure replaces the first message.
    write("set/td3-a/clean.json", R"({"document_type": "03uto", "fields": {}})");
    EXPECT_TRUE(loadSet(root_ / "set", root_ / "clips.json", error).empty());
    EXPECT_NE(error.find("clean.jpg"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvid::mrzbb
