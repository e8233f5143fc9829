// A test-only facade (static functions of every conversion form) and value classes (Refs), bound
// through the machinery as the module "jsbTest" on qn, with a record of the native calls.
#pragma once
#include <jsapi.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace jzelto {

class TestValue : public engine::Ref {
public:
    static TestValue* create();   // autoreleased, id 7
    TestValue() = default;
    int getId() const { return id; }
    void setId(int v) { id = v; }
    std::string describe(const std::string& prefix) const { return prefix + std::to_string(id); }
    void keep(const std::function<void(int)>& cb) { kept = cb; }
    int id = 7;
    std::string name = "value";
    std::function<void(int)> kept;
};

class TestValueSub : public TestValue {
public:
    static TestValueSub* create();
    std::string subOnly() const { return "sub"; }
};

// Built with `new` in scripts.
class TestBuilt : public engine::Ref {
public:
    int getCount() const { return count; }
    int count = 3;
};

// A native class that has no script class.
class TestUnbound : public engine::Ref {};

class TestFacade {
public:
    static std::vector<std::string> calls;   // one line per native call
    static std::function<void(int, const std::string&)> callback;

    static void takeString(const std::string& v);
    static void takeCString(const char* v);
    static void takeInt(int v);
    static void takeUnsigned(unsigned int v);
    static void takeLong(long v);
    static void takeDouble(double v);
    static void takeBool(bool v);
    static void takeStrings(const std::vector<std::string>& v);
    static void takeMap(const std::unordered_map<std::string, std::string>& v);
    static void takeValue(TestValue* v);
    static void takeCallback(const std::function<void(int, const std::string&)>& cb);
    static void setAlignment(int vertical, int horizontal);
    static int add(int a, const std::string& b);
    static void open(const std::string& position);
    static void open(const std::string& position, int a, int b, int c, int d);
    static void openWith(const std::string& position, int n);   // n defaults to 0

    static long elapsed() { return 1500; }
    static unsigned long big() { return 4000000000UL; }
    static float ratio() { return 0.5f; }
    static const char* maybeText(bool give) { return give ? "text" : nullptr; }
    static std::vector<std::string> names() { return {"a", "b"}; }
    static std::vector<int> numbers() { return {1, 2, 3}; }
    static std::map<std::string, std::string> pairs() { return {{"k", "v"}, {"x", "y"}}; }
    static engine::Size size() { return engine::Size(640, 1136); }
    // One value kept natively (retained), handed out again and again.
    static TestValue* same();
    static TestValue* declaredBase();   // a TestValueSub returned as TestValue*
    static std::vector<TestValue*> values();
    static void dropSame();             // releases the kept value
    static TestUnbound* stranger();     // kept natively
    static std::vector<engine::Ref*> mixed() { return {same(), stranger(), declaredBase()}; }
};

}  // namespace jzelto

void register_all_jsbTest(JSContext* cx, JS::HandleObject global);
