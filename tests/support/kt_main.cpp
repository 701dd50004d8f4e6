/* The main of every test program: its cases run one after another in this
 * process, each started afresh (kt_test::startAfresh) from what the one
 * before it may have left. */
#include <gtest/gtest.h>

#include "kt_test.h"

namespace {

class FreshStart : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { kt_test::startAfresh(); }
};

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    return RUN_ALL_TESTS();
}
