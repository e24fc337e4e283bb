#include "framework/Dictionary.h"
#include "framework/Exceptions.h"

#include <gtest/gtest.h>

TEST(Dictionary, TextKeysFoldCaseAndKeepFirstSpelling) {
    Dictionary d;
    d.SetValue("Script", 1);
    d.SetValue("script", 2);
    ASSERT_EQ(d.Count(), 1);
    EXPECT_EQ(d.Key(0).StringValue(), QStringLiteral("Script"));
    EXPECT_EQ(d.Value("SCRIPT").Int32Value(), 2);
}
