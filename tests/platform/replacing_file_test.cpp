/*
 * Checks that bytes written through platform::ReplacingFile reach the target path only on commit.
 * The fixture gives each test its own directory with a target holding "old"; the tests compare the
 * target's content and count the other files, so that a temporary file left behind shows. The
 * order exercised is write, close, then commit or discard.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "replacing_file.h"

namespace fs = std::filesystem;

namespace {

class ReplacingFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random suffix keeps test processes running at once out of each other's directories.
        dir_ = fs::temp_directory_path() / ("replacing-file-test-" + std::to_string(std::random_device()()));
        fs::create_directories(dir_);
        target_ = (dir_ / "picture.png").string();
        std::ofstream(target_) << "old";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string target() const { return read(target_); }
    static std::string read(const std::string& path)
    {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The directory's files but the target.
    int others() const
    {
        int n = 0;
        // Both paths are built from dir_, so comparing them as strings is enough to leave out the
        // target.
        for (const auto& e : fs::directory_iterator(dir_)) n += e.path().string() != target_;
        return n;
    }
    fs::path dir_;
    std::string target_;
};

TEST_F(ReplacingFileTest, CommitReplacesTheTargetAndLeavesNothingElse)
{
    platform::ReplacingFile f(target_);
    ASSERT_EQ(f.error(), 0);
    ASSERT_NE(f.stream(), nullptr);
    EXPECT_EQ(others(), 1);  // the temporary file
    std::fputs("new bytes", f.stream());
    ASSERT_TRUE(f.close());
    EXPECT_EQ(f.size(), 9);
    char head[3];
    // Three bytes from offset 4: "new " takes offsets 0 to 3, so "byt" follows.
    ASSERT_TRUE(f.read(head, 3, 4));
    EXPECT_EQ(std::string(head, 3), "byt");
    EXPECT_EQ(target(), "old");  // not before the commit
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(target(), "new bytes");
    EXPECT_EQ(others(), 0);
}

TEST_F(ReplacingFileTest, WithoutCommitOrAfterDiscardTheTargetStays)
{
    {
        platform::ReplacingFile f(target_);
        std::fputs("new", f.stream());
    }
    EXPECT_EQ(target(), "old");
    EXPECT_EQ(others(), 0);
    platform::ReplacingFile f(target_);
    std::fputs("new", f.stream());
    f.close();
    f.discard();
    EXPECT_EQ(others(), 0);
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(target(), "old");
}

TEST_F(ReplacingFileTest, ADirectoryThatIsNotThereIsTheSystemsError)
{
    // SetUp never creates "no", so no temporary file can be opened beside the target.
    platform::ReplacingFile f((dir_ / "no" / "picture.png").string());
    EXPECT_EQ(f.error(), ENOENT);
    EXPECT_EQ(f.stream(), nullptr);
    EXPECT_FALSE(f.commit());
}

}  // namespace
