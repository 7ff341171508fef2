#include "ProgramRun.h"

#include <gtest/gtest.h>

TEST(Program, StartsRunsAndEndsCleanlyOnTermination) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.Start();
    ASSERT_TRUE(run.StaysUp(3000)) << run.Output().toStdString();
    EXPECT_EQ(run.Terminate(), 0) << run.Output().toStdString();
}
