// A dynamically typed value (none, int, float, double, bool, text, vector, map), as plists and
// game tables deliver them. Conversions between the kinds follow the rules of
// docs/engine-resources.md ("Values").
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
// Unordered: callers needing a stable order sort the keys themselves.
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value() = default;
    Value(int v) : type_(Type::INTEGER) { num_.i = v; }
    Value(float v) : type_(Type::FLOAT) { num_.f = v; }
    Value(double v) : type_(Type::DOUBLE) { num_.d = v; }
    Value(bool v) : type_(Type::BOOLEAN) { num_.b = v; }
    Value(const char* v);
    Value(std::string v) : type_(Type::STRING), str_(std::move(v)) {}
    Value(ValueVector v);
    Value(ValueMap v);

    Value(const Value& o);
    Value(Value&& o) noexcept;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The vector or map inside; a value of another kind gives an empty one (the const forms) or
    // becomes an empty one (the mutable forms, so entries can be added in place).
    const ValueVector& asValueVector() const;
    ValueVector& asValueVector();
    const ValueMap& asValueMap() const;
    ValueMap& asValueMap();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    void reset();
    void copyFrom(const Value& o);

    Type type_ = Type::NONE;
    union {
        int i;
        float f;
        double d;
        bool b;
    } num_{};
    std::string str_;
    std::unique_ptr<ValueVector> vec_;
    std::unique_ptr<ValueMap> map_;
};

// Shortest "%g" text of a number that reads back to the same value ("0.1", "3", "1e+20").
std::string shortestNumberText(double v, bool singlePrecision);

}  // namespace engine
