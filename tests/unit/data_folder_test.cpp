/*
 * Checks which folders are searched for the Data folder, in what order, and which one is picked.
 * The first two tests compare whole lists of path strings, so order, spelling and repeats all
 * count. The last one builds a scratch tree, because that choice depends on what is on disk.
 * Expected lists are put together from the same installed and build folders the program reports,
 * so no install path is written into the tables.
 */
#include "app/data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Works on the text of the path alone, so folders that don't exist, such as /opt/show/bin, will
// do: "/opt/show/bin/../x" becomes "/opt/show/x".
std::string normal(const fs::path& path) {
    return path.lexically_normal().string();
}

TEST(DataFolder, CandidatesAreTheProgramsFolderTheBuildsThenTheInstalledOne) {
    const std::string installed = installedDataFolder();
    const fs::path fromPrograms = installedDataFolderFromPrograms();
    const std::string build = normal(buildFolder());
    ASSERT_TRUE(fs::path(installed).is_absolute()) << installed;
    ASSERT_TRUE(fs::path(build).is_absolute()) << build;
    // Must be relative: joining with an absolute right-hand path drops the left one, and the
    // expected entries below would lose the program's folder.
    ASSERT_TRUE(fromPrograms.is_relative()) << fromPrograms;
    struct Case {
        std::string programFolder;
        std::vector<std::string> expected;
    } cases[] = {
        {"/opt/show/bin", {"/opt/show/bin", normal("/opt/show/bin" / fromPrograms), installed}},
        {"/opt/show/./bin", {"/opt/show/bin", normal("/opt/show/bin" / fromPrograms), installed}},
        // The program's own folder is the installed one: listed once.
        {installed, {installed, normal(installed / fromPrograms)}},
        {"", {installed}},
        // A tool of the build: the build folder after its own.
        {build + "/tools/capture",
         {build + "/tools/capture", build,
          normal(fs::path(build + "/tools/capture") / fromPrograms), installed}},
        {build, {build, normal(build / fromPrograms), installed}},
        // Beside the build folder, not in it.
        {build + "-other/tools",
         {build + "-other/tools", normal(fs::path(build + "-other/tools") / fromPrograms),
          installed}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dataFolderCandidates(c.programFolder), c.expected) << c.programFolder;
}

TEST(DataFolder, TheWorkingFolderComesFirstAndNoFolderTwice) {
    const std::string installed = installedDataFolder();
    const std::string fromBin =
        normal("/opt/show/bin" / fs::path(installedDataFolderFromPrograms()));
    // The row with "/opt/show/bin/" shows the rule for repeats: the working folder is listed as it
    // was given, slash included, yet still counts as the same folder as the program's.
    struct Case {
        std::string working;
        std::string program;
        std::vector<std::string> expected;
    } cases[] = {
        {"/home/me", "/opt/show/bin", {"/home/me", "/opt/show/bin", fromBin, installed}},
        // Started from its own folder, or from the installed data folder.
        {"/opt/show/bin", "/opt/show/bin", {"/opt/show/bin", fromBin, installed}},
        {"/opt/show/bin/", "/opt/show/bin", {"/opt/show/bin/", fromBin, installed}},
        {installed, "/opt/show/bin", {installed, "/opt/show/bin", fromBin}},
        {".", "", {".", installed}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dataFolderSearchOrder(c.working, c.program), c.expected)
            << c.working << " " << c.program;
    }
}

TEST(DataFolder, TheFirstFolderWithADataFolderWins) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array, and root may
    // only be taken from it afterwards.
    char pattern[] = "/tmp/fountain-data-folder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    for (const char* folder : {"empty", "file", "first", "second"})
        fs::create_directory(root / folder);
    // A plain file called Data must not count as the data folder.
    std::ofstream(root / "file" / "Data") << "not a folder";
    fs::create_directory(root / "first" / "Data");
    fs::create_directory(root / "second" / "Data");
    const auto at = [&root](const char* folder) { return (root / folder).string(); };
    struct Case {
        std::vector<std::string> folders;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{at("empty")}, ""},
        {{at("empty"), at("file")}, ""},
        {{at("empty"), at("file"), at("first"), at("second")}, at("first")},
        {{at("second"), at("first")}, at("second")},
        {{at("missing"), at("second")}, at("second")},
    };
    for (const Case& c : cases) {
        std::string list;
        // Only names the row in a failure message.
        for (const std::string& folder : c.folders) list += folder + " ";
        EXPECT_EQ(firstFolderWithData(c.folders), c.expected) << list;
    }
    // Reached even when a row fails, since EXPECT_EQ does not leave the test.
    fs::remove_all(root);
}

}  // namespace
