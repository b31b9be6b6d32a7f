// The named block of the single instance: shared between holders, gone with
// the last one (also when a holder died), private to the user.
#include "platform/system/SharedMemory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tests here share this name, so a block that one of them left behind would be met by the
// next.
const char* const kName = "_SharedMemoryTestBlock_";

TEST(SharedMemory, NameIsPrivateToTheUserAndDataRoot)
{
    const std::string name = NamedSharedMemory::SystemName(kName);
    ASSERT_FALSE(name.empty());
    // A portable POSIX shared memory name starts with a slash and has no other.
    EXPECT_EQ(name[0], '/');
    EXPECT_EQ(name.find('/', 1), std::string::npos);
    EXPECT_NE(name.find(".u" + std::to_string(geteuid())), std::string::npos);
    ASSERT_TRUE(getenv("BRINKELT_ROOT"));
    // Copied into a string, because setenv may change the text getenv points at.
    const std::string root = getenv("BRINKELT_ROOT");
    setenv("BRINKELT_ROOT", "/somewhere/else", 1);
    // Another data root gives another name, so programs running on different roots do not meet in
    // one block.
    EXPECT_NE(NamedSharedMemory::SystemName(kName), name);
    // The root is put back for the tests that follow; the same root must then give the same name
    // again.
    setenv("BRINKELT_ROOT", root.c_str(), 1);
    EXPECT_EQ(NamedSharedMemory::SystemName(kName), name);
}

TEST(SharedMemory, SecondHolderSeesTheFirstWordAndTheLastRemovesIt)
{
    NamedSharedMemory first, second;
    // Starts as TRUE so that the FALSE below can only come from the call.
    BOOL existed = TRUE;
    ASSERT_TRUE(first.Create(kName, 524, &existed));
    EXPECT_FALSE(existed);
    EXPECT_EQ(first.Size(), 524u);
    EXPECT_EQ(first.ReadFirstWord(), 0u);

    ASSERT_TRUE(second.Create(kName, 524, &existed));
    EXPECT_TRUE(existed);
    first.WriteFirstWord(0x12345678);
    EXPECT_EQ(second.ReadFirstWord(), 0x12345678u);

    // The creator leaves first, which must not remove the block while second still holds it.
    first.Close();
    NamedSharedMemory third;
    EXPECT_TRUE(third.OpenExisting(kName, 524)) << "the second holder keeps it";
    EXPECT_EQ(third.ReadFirstWord(), 0x12345678u);
    third.Close();
    second.Close();

    NamedSharedMemory after;
    // OpenExisting never creates a block, so it fails after the last holder has closed.
    EXPECT_FALSE(after.OpenExisting(kName, 524));
    ASSERT_TRUE(after.Create(kName, 524, &existed));
    EXPECT_FALSE(existed);
    EXPECT_EQ(after.ReadFirstWord(), 0u);
}

TEST(SharedMemory, BlockOfADeadHolderIsNotTakenForARunningOne)
{
    // The child reports through its exit status, because a failed ASSERT there would not reach the
    // parent's test result.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedSharedMemory block;
        BOOL existed = FALSE;
        if (!block.Create(kName, 524, &existed))
            _exit(2);
        // A mark in the dead holder's block: the parent must read 0 later, not 42.
        block.WriteFirstWord(42);
        _exit(0); // no Close: as if it crashed
    }
    int status = 0;
    // The child has to be gone before the parent creates the block, or its holder would still
    // count as running.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    NamedSharedMemory block;
    BOOL existed = TRUE;
    ASSERT_TRUE(block.Create(kName, 524, &existed));
    EXPECT_FALSE(existed);
    EXPECT_EQ(block.ReadFirstWord(), 0u);
}

TEST(SharedMemory, BlockOpenToOthersOrTooSmallIsRefused)
{
    const std::string sys = NamedSharedMemory::SystemName(kName);
    // Each case breaks one condition: the first block has the full 524 bytes but others may read
    // it, the second is private but has 16 bytes where 524 are asked for.
    for (const auto& [mode, size] : {std::pair {0644, 524}, std::pair {0600, 16}}) {
        NamedSharedMemory holder;
        BOOL existed = FALSE;
        ASSERT_TRUE(holder.Create(kName, size_t(size), &existed));
        fchmod(shm_open(sys.c_str(), O_RDWR, 0), mode_t(mode));
        NamedSharedMemory other;
        EXPECT_FALSE(other.Create(kName, 524, &existed)) << mode << " " << size;
        // A refused Create leaves the object closed.
        EXPECT_FALSE(other.IsOpen());
    }
}

} // namespace
