// The engine's script host over SpiderMonkey: one context and one global realm on the main thread,
// binding callbacks run at start, scripts read through the engine's file utilities, uncaught
// exceptions reported to the log, the bindings between native Ref objects and script objects,
// the type registry and the function wrappers that keep script callbacks. Rules:
// docs/script-host.md.
#pragma once
#include <jsapi.h>
#include <js/CallAndConstruct.h>
#include <js/Object.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/engine/Application.h"

namespace engine {
class Ref;

namespace script {

// What start-up hands the host: called once at start with the context and the global object.
using RegisterCallback = void (*)(JSContext* cx, JS::HandleObject global);

// Flags of a class whose objects can be bound to a native object: the native sits in reserved
// slot kNativeSlot, the user bit tells the host the slot is there.
constexpr uint32_t kNativeSlot = 0;
constexpr uint32_t kBindableClassFlags = JSCLASS_HAS_RESERVED_SLOTS(2) | JSCLASS_USERBIT1;

// A process-lifetime slot holding one script object (a class's prototype): traced by the host
// while it runs and emptied when it is torn down. Main thread only.
class PersistentObject {
public:
    PersistentObject() = default;
    ~PersistentObject();
    PersistentObject(const PersistentObject&) = delete;
    PersistentObject& operator=(const PersistentObject&) = delete;

    void set(JSObject* object);   // needs a started host
    JSObject* get() const { return object_.get(); }
    explicit operator bool() const { return object_.get() != nullptr; }
    void reset();

private:
    friend class ScriptHost;
    JS::Heap<JSObject*> object_;
    bool registered_ = false;
};

// One entry of the type registry: the script class and prototype made for a native class.
struct TypeRecord {
    const JSClass* cls = nullptr;
    JS::Heap<JSObject*> proto;
    JS::Heap<JSObject*> parentProto;
};

// A kept script function with its this-object. Both stay alive while the wrapper does. Made and
// invoked on the main thread; the last copy may go on any thread (the host frees the script side
// later on its own thread). After the host is torn down, invoke does nothing and fails.
class FunctionWrapper {
public:
    FunctionWrapper(JSContext* cx, JS::HandleObject thisObject, JS::HandleValue function, JS::HandleValue owner);
    ~FunctionWrapper();
    FunctionWrapper(const FunctionWrapper&) = delete;
    FunctionWrapper& operator=(const FunctionWrapper&) = delete;

    // Calls the function with the this-object; false when it threw (the exception stays pending)
    // or when the host is gone.
    bool invoke(unsigned argc, const JS::Value* argv, JS::MutableHandleValue rval) const;
    JSContext* context() const { return cx_; }
    bool alive() const;

    struct Values;

private:
    JSContext* cx_;
    Values* values_;
};

class ScriptHost : public engine::ScriptEngineProtocol {
public:
    // The host, made on first use (not started). current() is null when there is none.
    static ScriptHost* getInstance();
    static ScriptHost* current() { return instance_; }
    // Tears the host down: through the engine's script-engine manager when it owns the host.
    static void destroyInstance();
    ~ScriptHost() override;

    // Callbacks are kept in order and run once by start(); false (and nothing kept) once started.
    bool addRegisterCallback(RegisterCallback callback);
    std::size_t registerCallbackCount() const { return callbacks_.size(); }

    // JS_Init (once per process), the context, the global and its realm, then every callback in
    // order. The calling thread becomes the host's thread. false when the engine cannot start.
    bool start();
    bool isStarted() const { return cx_ != nullptr; }
    bool onHostThread() const { return std::this_thread::get_id() == thread_; }

    JSContext* getGlobalContext() const { return cx_; }
    JSObject* getGlobalObject() const { return global_.get(); }

    // Reads the file through engine::FileUtils (mounted archives first) and runs it in the global
    // scope; a missing file or an uncaught exception is logged and gives false.
    bool runScript(const std::string& path);
    bool runScript(const std::string& path, JS::MutableHandleValue result);
    // Runs a text in the global scope under the given file name.
    bool evalString(const std::string& code, const std::string& filename = "(eval)");
    bool evalString(const std::string& code, JS::MutableHandleValue result, const std::string& filename = "(eval)");

    // Logs the pending exception once (file, line, message) and clears it; nothing when none.
    void reportPendingException();
    std::size_t uncaughtExceptionCount() const { return uncaught_; }
    const std::string& lastExceptionReport() const { return lastReport_; }

    // The debugger switch: off unless the setting allows it. This host never opens a socket:
    // when allowed, enabling it only logs that no debugger is available.
    void setDebuggerAllowed(bool allowed) { debuggerAllowed_ = allowed; }
    bool debuggerAllowed() const { return debuggerAllowed_; }
    void enableDebugger(unsigned port);

    // Hands the host to the engine's script-engine manager, which then owns it.
    void installAsScriptEngine();

    // Type registry: the first record of a native type wins. Records live until teardown.
    bool registerType(const std::type_info& type, const JSClass* cls, JS::HandleObject proto,
                      JS::HandleObject parentProto);
    const TypeRecord* findType(const std::type_info& type) const;

    // Object bindings. bind gives the script object bound to native (made from the type record of
    // its run-time type, else of the declared type, on first use; null when neither has one).
    JSObject* bind(Ref* native, const std::type_info& declared);
    // The same for an object a constructor made: the host hands it to the autorelease pool.
    JSObject* bindNew(Ref* native, const std::type_info& declared);
    // The native bound to a script object; null when none or when it was destroyed.
    Ref* nativeOf(JSObject* object) const;
    JSObject* objectOf(Ref* native) const;
    std::size_t bindingCount() const;
    // Function wrappers whose script side is still kept.
    std::size_t wrapperCount() const;

    // The object under parent[name]: made (a plain object) and stored when the value is undefined
    // or not an object.
    static JSObject* getOrCreateObject(JSContext* cx, JS::HandleObject parent, const char* name);
    // Calls object[name](args) when the property (own or inherited) is callable; false when it is
    // absent or not callable (nothing pending) or when it threw (pending).
    static bool callMethod(JSContext* cx, JS::HandleObject object, const char* name, const JS::HandleValueArray& args,
                           JS::MutableHandleValue result);

    // A full collection (tests and benchmarks).
    void garbageCollect();

private:
    ScriptHost() = default;
    void teardown();
    static void traceRoots(JSTracer* trc, void* data);

    static ScriptHost* instance_;
    std::vector<RegisterCallback> callbacks_;
    JSContext* cx_ = nullptr;
    JS::PersistentRootedObject global_;
    JSAutoRealm* realm_ = nullptr;
    std::thread::id thread_;
    bool started_ = false;
    bool debuggerAllowed_ = false;
    std::size_t uncaught_ = 0;
    std::string lastReport_;
};

}  // namespace script
}  // namespace engine
