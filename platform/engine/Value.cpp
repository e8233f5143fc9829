/*
 * Implements a variant that holds nothing, a number, a bool, a string, a list or a map. type_ says
 * which member counts: scalars share num_, text lives in str_, and containers sit on the heap
 * behind vec_ and map_. The as... readers convert where they can and otherwise give zero, false or
 * an empty result. The non-const container accessors instead turn the value into that container.
 */
#include "platform/engine/Value.h"
#include "platform/numbers.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

const Value Value::Null;

// A null pointer gives an empty string, still of type STRING and not NONE.
Value::Value(const char* v) : type_(Type::STRING), str_(v ? v : "") {}
Value::Value(ValueVector v) : type_(Type::VECTOR), vec_(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::MAP), map_(new ValueMap(std::move(v))) {}

Value::Value(const Value& o) { copyFrom(o); }

Value::Value(Value&& o) noexcept
    : type_(o.type_), num_(o.num_), str_(std::move(o.str_)), vec_(std::move(o.vec_)), map_(std::move(o.map_)) {
    // Marks the source as empty; otherwise its type could still claim a container that has moved
    // away.
    o.type_ = Type::NONE;
}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // Copies before anything is overwritten, so assigning a value one of its own elements
        // works although the old container is destroyed on the way.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        type_ = o.type_;
        num_ = o.num_;
        str_ = std::move(o.str_);
        vec_ = std::move(o.vec_);
        map_ = std::move(o.map_);
        o.type_ = Type::NONE;
    }
    return *this;
}

Value::~Value() = default;

void Value::reset() {
    type_ = Type::NONE;
    num_.d = 0;
    str_.clear();
    vec_.reset();
    map_.reset();
}

// Containers are copied in depth, so the two values share nothing. A container pointer missing in
// o is not cleared here, which suits its one caller, the copy constructor, where both start out
// null.
void Value::copyFrom(const Value& o) {
    type_ = o.type_;
    num_ = o.num_;
    str_ = o.str_;
    if (o.vec_) vec_.reset(new ValueVector(*o.vec_));
    if (o.map_) map_.reset(new ValueMap(*o.map_));
}

// Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Text is read up to the first
// character that does not fit, so "12px" gives 12 and "px" gives 0.
int Value::asInt() const {
    switch (type_) {
    case Type::INTEGER: return num_.i;
    case Type::FLOAT: return static_cast<int>(num_.f);
    case Type::DOUBLE: return static_cast<int>(num_.d);
    case Type::BOOLEAN: return num_.b ? 1 : 0;
    case Type::STRING: return std::atoi(str_.c_str());
    default: return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
    case Type::INTEGER: return num_.i;
    case Type::FLOAT: return num_.f;
    case Type::DOUBLE: return num_.d;
    case Type::BOOLEAN: return num_.b ? 1.0 : 0.0;
    case Type::STRING: return platform::parseDouble(str_.c_str());
    default: return 0.0;
    }
}

float Value::asFloat() const {
    if (type_ == Type::FLOAT) return num_.f;
    return static_cast<float>(asDouble());
}

bool Value::asBool() const {
    switch (type_) {
    case Type::INTEGER: return num_.i != 0;
    case Type::FLOAT: return num_.f != 0.0f;
    case Type::DOUBLE: return num_.d != 0.0;
    case Type::BOOLEAN: return num_.b;
    // The comparison is literal: "0.0" and "False" count as true.
    case Type::STRING: return !(str_.empty() || str_ == "0" || str_ == "false");
    default: return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::INTEGER: return std::to_string(num_.i);
    case Type::FLOAT: return shortestNumberText(num_.f, true);
    case Type::DOUBLE: return shortestNumberText(num_.d, false);
    case Type::BOOLEAN: return num_.b ? "true" : "false";
    case Type::STRING: return str_;
    default: return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    // One shared empty list serves every value without a list, so the returned reference stays
    // valid.
    static const ValueVector empty;
    return vec_ ? *vec_ : empty;
}

ValueVector& Value::asValueVector() {
    // Any other content is discarded first, so writing through this to a string or map value loses
    // what it held.
    if (type_ != Type::VECTOR) {
        reset();
        type_ = Type::VECTOR;
        vec_.reset(new ValueVector());
    }
    return *vec_;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return map_ ? *map_ : empty;
}

ValueMap& Value::asValueMap() {
    if (type_ != Type::MAP) {
        reset();
        type_ = Type::MAP;
        map_.reset(new ValueMap());
    }
    return *map_;
}

bool Value::operator==(const Value& o) const {
    // Types must match before contents are compared: INTEGER 1 and DOUBLE 1.0 are not equal.
    if (type_ != o.type_) return false;
    switch (type_) {
    case Type::NONE: return true;
    case Type::INTEGER: return num_.i == o.num_.i;
    case Type::FLOAT: return num_.f == o.num_.f;
    case Type::DOUBLE: return num_.d == o.num_.d;
    case Type::BOOLEAN: return num_.b == o.num_.b;
    case Type::STRING: return str_ == o.str_;
    case Type::VECTOR: return *vec_ == *o.vec_;
    case Type::MAP: return *map_ == *o.map_;
    }
    return false;
}

std::string shortestNumberText(double v, bool singlePrecision) {
    char buf[40];
    // 9 significant digits identify any float and 17 any double, so the loop ends with text that
    // reads back to the same number.
    const int maxDigits = singlePrecision ? 9 : 17;
    for (int p = 1; p <= maxDigits; ++p) {
        platform::formatC(buf, sizeof buf, "%.*g", p, v);
        double back = platform::parseDouble(buf);
        // Compares at the stored precision: 0.1f stops at "0.1", while compared as a double it
        // would need many more digits. NaN equals nothing, so it runs through all rounds and keeps
        // the last text.
        if (singlePrecision ? static_cast<float>(back) == static_cast<float>(v) : back == v) break;
    }
    return buf;
}

}  // namespace engine
