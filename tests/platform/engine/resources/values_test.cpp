// Value conversions ("our rule" table) and container semantics.
#include <gtest/gtest.h>

#include "platform/engine/Value.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// One row of the table: a value and what each of the four conversions must give for it. Rows are
// filled by position, so a new field needs its place in each row.
struct Conversion {
    Value value;
    std::string asString;
    int asInt;
    bool asBool;
    double asDouble;
};

TEST(Value, ConversionsFollowOurRule) {
    const std::vector<Conversion> table = {
        {Value(), "", 0, false, 0},
        {Value(-42), "-42", -42, true, -42},
        {Value(0), "0", 0, false, 0},
        {Value(true), "true", 1, true, 1},
        {Value(false), "false", 0, false, 0},
        {Value(0.1f), "0.1", 0, true, 0.1f},
        {Value(2.5), "2.5", 2, true, 2.5},
        {Value(3.0), "3", 3, true, 3},
        {Value(1e20), "1e+20", static_cast<int>(0), true, 1e20},
        {Value(0.30000000000000004), "0.30000000000000004", 0, true, 0.30000000000000004},
        {Value("12abc"), "12abc", 12, true, 12},
        {Value(" 7"), " 7", 7, true, 7},
        {Value("abc"), "abc", 0, true, 0},
        {Value("0"), "0", 0, false, 0},
        {Value("false"), "false", 0, false, 0},
        {Value(""), "", 0, false, 0},
        {Value("true"), "true", 0, true, 0},
        {Value("2.75"), "2.75", 2, true, 2.75},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.asString(), c.asString);
        // The int check is skipped for a double of 1e9 or more, because 1e20 does not fit an int;
        // the 0 in that row only fills the field.
        if (c.value.getType() != Value::Type::DOUBLE || c.value.asDouble() < 1e9) {
            EXPECT_EQ(c.value.asInt(), c.asInt);
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
        // The 0.1f row expects the float widened to double, about 0.1000000015, although its text
        // is the short "0.1".
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    }
}

TEST(Value, ContainersCopyDeeplyAndConvertInPlace) {
    ValueMap inner{{"n", Value(1)}};
    Value v(ValueVector{Value(inner), Value("x")});
    Value copy = v;
    // The write goes through both levels of the copy, the vector and then the map. If either level
    // were shared, the 1 in v would turn into 2 as well.
    copy.asValueVector()[0].asValueMap()["n"] = Value(2);
    EXPECT_EQ(v.asValueVector()[0].asValueMap().at("n").asInt(), 1);
    EXPECT_EQ(copy.asValueVector()[0].asValueMap().at("n").asInt(), 2);
    EXPECT_NE(v, copy);

    // Reading a container out of another kind gives an empty one; the mutable form converts.
    const Value text("abc");
    EXPECT_TRUE(text.asValueMap().empty());
    Value slot(5);
    slot.asValueMap()["k"] = Value(true);
    EXPECT_EQ(slot.getType(), Value::Type::MAP);
    EXPECT_TRUE(slot.asValueMap().at("k").asBool());

    Value moved = std::move(copy);
    // Reading the moved-from value is intended here: a move must leave null behind, not a second
    // vector.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asValueVector().size(), 2u);
}

}  // namespace
