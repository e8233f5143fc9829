/*
 * Runs a SpiderMonkey context on the thread that calls start() and ties native Ref objects to
 * script objects. A process-wide table holds the bindings, callback values, persistent objects and
 * type records, and traceRoots() walks it so that the script objects in it stay alive. bind()
 * finds or makes the script object of a native, nativeOf() takes the way back through the address
 * in the object's slot, and onRefDestroyed() cuts the link. Calls need this order:
 * addRegisterCallback(), start(), registerType(), then bind(). Scripts run through evalString(),
 * which logs and clears an exception they leave.
 */
#include "platform/script/ScriptHost.h"

#include <js/Array.h>
#include <js/CompilationAndEvaluation.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/PropertyAndElement.h>
#include <js/Realm.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <mozilla/Utf8.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "platform/android/log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Ref.h"
#include "platform/script/EngineVersion.h"
#include "platform/script/SelfHostedCache.h"

namespace engine {
namespace script {

// Kept on the heap apart from the wrapper, so the table can go on tracing the values after a
// wrapper dies on another thread.
struct FunctionWrapper::Values {
    JS::Heap<JSObject*> thisObject;
    JS::Heap<JS::Value> function;
    JS::Heap<JS::Value> owner;
    bool detached = false;   // the host that traced it is gone
};

namespace {

constexpr const char* kTag = "jsb";
// Native stack the engine may use before it reports "too much recursion": at most 1 MiB and at
// most half of the thread's stack (sanitizer builds and the natives scripts call need the rest).
std::size_t stackQuota() {
    constexpr std::size_t kMax = 1024 * 1024;
    std::size_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &size);
        pthread_attr_destroy(&attr);
    }
    // A size of 0 means the thread's attributes could not be read, and the cap applies alone.
    // Otherwise 8 MiB gives 1 MiB, and 512 KiB gives 256 KiB.
    return size ? std::min(kMax, size / 2) : kMax;
}

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

// Held by pointer, so a worker can pass an entry from the map to the dead list without copying the
// Heap pointer, whose barriers belong to the host's thread.
struct Binding {
    JS::Heap<JSObject*> object;
};

// Everything the collector traces and the destruction observer reads. Never destroyed: objects
// and callbacks may die on any thread and after static destruction began. The observer may run
// on a worker, so the tables are locked; script-side values are only freed on the host's thread
// (the dead lists wait for it).
struct Table {
    // Not recursive, and traceRoots() takes it: code that can make the engine collect, such as
    // creating an object, must not run while it is held.
    std::mutex mutex;
    bool active = false;
    std::thread::id thread;
    // Repeats bindings.size(), so onRefDestroyed() can leave without the lock when nothing is
    // bound.
    std::atomic<std::size_t> bound{0};
    std::unordered_map<Ref*, Binding*> bindings;
    std::vector<Binding*> deadBindings;
    std::unordered_set<FunctionWrapper::Values*> wrappers;
    std::vector<FunctionWrapper::Values*> deadWrappers;
    std::vector<PersistentObject*> persistents;
    std::unordered_map<std::type_index, std::unique_ptr<TypeRecord>> types;   // host thread only
};

Table& table() {
    static Table* t = new Table;
    return *t;
}

// Caller holds the lock and is on the host's thread.
void reapLocked(Table& t) {
    if (!t.deadBindings.empty()) {
        for (Binding* b : t.deadBindings) delete b;
        t.deadBindings.clear();
    }
    if (!t.deadWrappers.empty()) {
        for (FunctionWrapper::Values* v : t.deadWrappers) delete v;
        t.deadWrappers.clear();
    }
}

void onRefDestroyed(Ref* dying) {
    Table& t = table();
    if (t.bound.load(std::memory_order_acquire) == 0) return;
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.active) return;
    auto it = t.bindings.find(dying);
    if (it == t.bindings.end()) return;
    Binding* b = it->second;
    t.bindings.erase(it);
    t.bound.store(t.bindings.size(), std::memory_order_release);
    // The script object keeps the stale address in its slot; nativeOf checks it against the
    // table, so it reads as "no native" from now on.
    if (std::this_thread::get_id() == t.thread)
        delete b;
    else
        t.deadBindings.push_back(b);
}

// Belongs to the process, not to a host: JS_Init() may run once, so a second host skips it.
bool g_jsInitialised = false;

void shutDownAtExit() {
    // The context has to be gone before JS_ShutDown(), hence the host goes first.
    ScriptHost::destroyInstance();
    JS_ShutDown();
}

}  // namespace

// ---- PersistentObject ----

PersistentObject::~PersistentObject() {
    // teardown() clears the flag when it empties the list, so an object that outlives the host has
    // nothing to remove here.
    if (!registered_) return;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.persistents.erase(std::remove(t.persistents.begin(), t.persistents.end(), this), t.persistents.end());
    object_ = nullptr;
}

// The first call puts this object in the traced list and later ones replace the pointer. After a
// teardown the flag is false again, so the next call registers anew.
void PersistentObject::set(JSObject* object) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!registered_) {
        t.persistents.push_back(this);
        registered_ = true;
    }
    object_ = object;
}

void PersistentObject::reset() {
    if (registered_) object_ = nullptr;
}

// ---- FunctionWrapper ----

FunctionWrapper::FunctionWrapper(JSContext* cx, JS::HandleObject thisObject, JS::HandleValue function,
                                 JS::HandleValue owner)
    : cx_(cx), values_(new Values) {
    values_->thisObject = thisObject;
    values_->function = function;
    values_->owner = owner;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // With no running host nothing would trace the values, so the wrapper starts detached: alive()
    // is false and invoke() refuses.
    if (t.active)
        t.wrappers.insert(values_);
    else
        values_->detached = true;
}

FunctionWrapper::~FunctionWrapper() {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Detached values are in no list of the table, so nothing else will free them.
    if (values_->detached) {
        delete values_;
        return;
    }
    t.wrappers.erase(values_);
    if (std::this_thread::get_id() == t.thread)
        delete values_;
    else
        t.deadWrappers.push_back(values_);   // still traced until the host's thread frees it
}

bool FunctionWrapper::alive() const { return !values_->detached; }

bool FunctionWrapper::invoke(unsigned argc, const JS::Value* argv, JS::MutableHandleValue rval) const {
    if (values_->detached) return false;
    // Copied into roots because the call may collect and move objects, or destroy this very
    // wrapper. Without a this object the function gets undefined.
    JS::RootedValue thisv(cx_, values_->thisObject ? JS::ObjectValue(*values_->thisObject) : JS::UndefinedValue());
    JS::RootedValue fn(cx_, values_->function);
    // The caller must have rooted argv. An exception thrown by the function stays pending for the
    // caller to report.
    return JS::Call(cx_, thisv, fn, JS::HandleValueArray::fromMarkedLocation(argc, argv), rval);
}

// ---- ScriptHost ----

ScriptHost* ScriptHost::instance_ = nullptr;

ScriptHost* ScriptHost::getInstance() {
    if (!instance_) instance_ = new ScriptHost;
    return instance_;
}

// An installed host belongs to the engine manager and has to be removed there, or the manager
// would keep a pointer to a deleted host.
void ScriptHost::destroyInstance() {
    if (!instance_) return;
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    if (manager->getScriptEngine() == instance_)
        manager->removeScriptEngine();   // deletes the host
    else
        delete instance_;
}

ScriptHost::~ScriptHost() {
    teardown();
    if (instance_ == this) instance_ = nullptr;
}

// Callbacks run in the order they were added. A null one is refused silently, one that comes too
// late with a warning.
bool ScriptHost::addRegisterCallback(RegisterCallback callback) {
    if (started_ || !callback) {
        if (started_) android::logPrint(android::LOG_WARN, kTag, "binding callback added after start: ignored");
        return false;
    }
    callbacks_.push_back(callback);
    return true;
}

// A call while a context exists changes nothing. A failed start leaves cx_ null and no context
// behind.
bool ScriptHost::start() {
    if (cx_) return true;
    if (!g_jsInitialised) {
        if (!JS_Init()) {
            android::logPrint(android::LOG_ERROR, kTag, "script engine failed to initialise");
            return false;
        }
        g_jsInitialised = true;
        std::atexit(shutDownAtExit);
    }
    JSContext* cx = JS_NewContext(JS::DefaultHeapMaxBytes);
    if (!cx) {
        android::logPrint(android::LOG_ERROR, kTag, "script context could not be made");
        return false;
    }
    JS_SetNativeStackQuota(cx, stackQuota());
    // The built-in code from the compiled form an earlier launch left in the writable folder.
    if (!initSelfHostedCode(cx, FileUtils::getInstance()->getWritablePath())) {
        android::logPrint(android::LOG_ERROR, kTag, "script engine's built-in code failed to load");
        JS_DestroyContext(cx);
        return false;
    }
    JS::RealmOptions options;
    // Needs the built-in code loaded above. The realm is entered next because the standard classes
    // are set up in the current one.
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        android::logPrint(android::LOG_ERROR, kTag, "script global could not be made");
        JS_DestroyContext(cx);
        return false;
    }
    // The host's thread stays in the global's realm for the host's life.
    JS::EnterRealm(cx, global);
    if (!JS::InitRealmStandardClasses(cx)) {
        android::logPrint(android::LOG_ERROR, kTag, "script standard classes failed to load");
        JS::LeaveRealm(cx, nullptr);
        JS_DestroyContext(cx);
        return false;
    }
    // No later step fails the start. cx_ must be set before the callbacks run, because
    // registerType() and bind() refuse without it.
    cx_ = cx;
    global_.init(cx, global);
    thread_ = std::this_thread::get_id();
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        t.active = true;
        t.thread = thread_;
    }
    // Tracer and observer are in place before the callbacks run, so what these bind is kept alive
    // and dropped when its native dies.
    JS_AddExtraGCRootsTracer(cx, traceRoots, this);
    Ref::setDestructionObserver(onRefDestroyed);
    // Set before the loop: a callback that tries to add another is refused, which keeps the vector
    // unchanged while it is walked.
    started_ = true;
    for (RegisterCallback cb : callbacks_) {
        cb(cx, global);
        // Clears what one module threw, so the next does not start with an exception pending.
        reportPendingException();
    }
    return true;
}

// Empties the table before it destroys the context, because Heap pointers and roots must be gone
// by then. A second call returns at once, as cx_ is null.
void ScriptHost::teardown() {
    if (!cx_) return;
    Ref::setDestructionObserver(nullptr);
    {
        Table& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        t.active = false;
        for (auto& entry : t.bindings) delete entry.second;
        t.bindings.clear();
        t.bound.store(0, std::memory_order_release);
        reapLocked(t);
        // Wrappers still held by native code outlive the host: empty them now, while the
        // context exists, so their last copy frees nothing of the engine's.
        for (FunctionWrapper::Values* v : t.wrappers) {
            v->thisObject = nullptr;
            v->function = JS::UndefinedValue();
            v->owner = JS::UndefinedValue();
            v->detached = true;
        }
        t.wrappers.clear();
        for (PersistentObject* p : t.persistents) {
            p->object_ = nullptr;
            p->registered_ = false;
        }
        t.persistents.clear();
        t.types.clear();
    }
    JS_RemoveExtraGCRootsTracer(cx_, traceRoots, this);
    global_.reset();
    JS::LeaveRealm(cx_, nullptr);
    JS_DestroyContext(cx_);
    cx_ = nullptr;
}

// The engine calls this while it collects. The edges are strong, so a bound script object lives as
// long as its binding, even if no script refers to it.
void ScriptHost::traceRoots(JSTracer* trc, void*) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto& entry : t.bindings) JS::TraceEdge(trc, &entry.second->object, "bound object");
    // Entries waiting to be freed are traced as well: a collection may move the objects they point
    // to.
    for (Binding* b : t.deadBindings) JS::TraceEdge(trc, &b->object, "unbound object");
    auto traceValues = [trc](FunctionWrapper::Values* v) {
        JS::TraceEdge(trc, &v->thisObject, "callback this");
        JS::TraceEdge(trc, &v->function, "callback function");
        JS::TraceEdge(trc, &v->owner, "callback owner");
    };
    for (FunctionWrapper::Values* v : t.wrappers) traceValues(v);
    for (FunctionWrapper::Values* v : t.deadWrappers) traceValues(v);
    for (PersistentObject* p : t.persistents) JS::TraceEdge(trc, &p->object_, "persistent object");
    for (auto& entry : t.types) {
        JS::TraceEdge(trc, &entry.second->proto, "type prototype");
        JS::TraceEdge(trc, &entry.second->parentProto, "type parent prototype");
    }
}

bool ScriptHost::runScript(const std::string& path) {
    JS::RootedValue ignored(cx_);
    return runScript(path, &ignored);
}

bool ScriptHost::runScript(const std::string& path, JS::MutableHandleValue result) {
    if (!cx_) {
        android::logPrint(android::LOG_ERROR, kTag, "runScript(\"%s\"): the script host is not started", path.c_str());
        return false;
    }
    std::string code;
    if (path.empty() || !FileUtils::getInstance()->getContents(path, &code)) {
        android::logPrint(android::LOG_ERROR, kTag, "runScript: cannot read \"%s\"", path.c_str());
        return false;
    }
    return evalString(code, result, path);
}

bool ScriptHost::evalString(const std::string& code, const std::string& filename) {
    JS::RootedValue ignored(cx_);
    return evalString(code, &ignored, filename);
}

bool ScriptHost::evalString(const std::string& code, JS::MutableHandleValue result, const std::string& filename) {
    if (!cx_) return false;
    JSAutoRealm realm(cx_, global_);
    JS::CompileOptions options(cx_);
    options.setFileAndLine(filename.c_str(), 1);
    JS::SourceText<mozilla::Utf8Unit> source;
    // Borrowed is enough, because the code string outlives this synchronous evaluation. The
    // exception of a failed run is reported here, so the caller gets false with nothing pending.
    if (!source.init(cx_, code.data(), code.size(), JS::SourceOwnership::Borrowed) ||
        !JS::Evaluate(cx_, options, source, result)) {
        reportPendingException();
        return false;
    }
    return true;
}

void ScriptHost::reportPendingException() {
    if (!cx_ || !JS_IsExceptionPending(cx_)) return;
    JS::ExceptionStack exception(cx_);
    if (!JS::StealPendingExceptionStack(cx_, &exception)) {
        JS_ClearPendingException(cx_);
        return;
    }
    JS::ErrorReportBuilder builder(cx_);
    std::string text;
    // WithSideEffects lets the builder call a thrown object's own toString, which may throw in
    // turn.
    if (!builder.init(cx_, exception, JS::ErrorReportBuilder::WithSideEffects)) {
        JS_ClearPendingException(cx_);
        text = "(unknown):0: uncaught exception that cannot be shown";
    } else {
        const JSErrorReport* r = builder.report();
        const char* message = builder.toStringResult().c_str();
        const char* file = r ? reportFilename(*r) : nullptr;
        text = std::string(file ? file : "(unknown)") + ":" +
               std::to_string(r ? r->lineno : 0) + ": " + (message ? message : "");
    }
    ++uncaught_;
    lastReport_ = text;
    android::logPrint(android::LOG_ERROR, kTag, "uncaught exception: %s", text.c_str());
}

void ScriptHost::enableDebugger(unsigned port) {
    if (!debuggerAllowed_) return;
    android::logPrint(android::LOG_WARN, kTag,
                      "script debugger asked for on port %u: this host has no debugger and opens no socket", port);
}

void ScriptHost::installAsScriptEngine() { ScriptEngineManager::getInstance()->setScriptEngine(this); }

// The first registration of a type wins; a second returns false and changes nothing.
bool ScriptHost::registerType(const std::type_info& type, const JSClass* cls, JS::HandleObject proto,
                              JS::HandleObject parentProto) {
    if (!cx_) return false;
    Table& t = table();
    std::type_index key(type);
    if (t.types.count(key)) return false;
    auto record = std::make_unique<TypeRecord>();
    record->cls = cls;
    record->proto = proto;
    record->parentProto = parentProto;
    std::lock_guard<std::mutex> lock(t.mutex);   // the tracer walks the records
    t.types.emplace(key, std::move(record));
    return true;
}

// Null for an unregistered type. The record is held through a unique_ptr, so the pointer survives
// later registrations and ends with teardown().
const TypeRecord* ScriptHost::findType(const std::type_info& type) const {
    Table& t = table();
    auto it = t.types.find(std::type_index(type));
    return it == t.types.end() ? nullptr : it->second.get();
}

// Returns the existing object when the native is already bound, so scripts see one identity per
// native. The native is not retained here; its destruction ends the binding through
// onRefDestroyed().
JSObject* ScriptHost::bind(Ref* native, const std::type_info& declared) {
    if (!native || !cx_) return nullptr;
    Table& t = table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        reapLocked(t);
        auto it = t.bindings.find(native);
        if (it != t.bindings.end()) return it->second->object;
    }
    // The native's actual class is tried before the declared one: an unregistered subclass passed
    // as its registered base gets the base's script class.
    const TypeRecord* record = findType(typeid(*native));
    if (!record) record = findType(declared);
    if (!record) {
        android::logPrint(android::LOG_ERROR, kTag, "no script class for native type %s", declared.name());
        return nullptr;
    }
    JS::RootedObject proto(cx_, record->proto);
    // Made with the lock released, since the allocation may collect and traceRoots() takes the
    // lock.
    JS::RootedObject object(cx_, JS_NewObjectWithGivenProto(cx_, record->cls, proto));
    if (!object) return nullptr;
    JS::SetReservedSlot(object, kNativeSlot, JS::PrivateValue(native));
    std::lock_guard<std::mutex> lock(t.mutex);
    auto* b = new Binding;
    b->object = object;
    t.bindings.emplace(native, b);
    t.bound.store(t.bindings.size(), std::memory_order_release);
    return object;
}

// Hands the native to autorelease even when bind() fails, so one without a script class is not
// leaked.
JSObject* ScriptHost::bindNew(Ref* native, const std::type_info& declared) {
    JSObject* object = bind(native, declared);
    if (native) native->autorelease();
    return object;
}

Ref* ScriptHost::nativeOf(JSObject* object) const {
    // Objects of classes without this flag are turned away before their slot could be read as an
    // address.
    if (!object || !(JS::GetClass(object)->flags & JSCLASS_USERBIT1)) return nullptr;
    const JS::Value& slot = JS::GetReservedSlot(object, kNativeSlot);
    if (slot.isUndefined()) return nullptr;
    Ref* native = static_cast<Ref*>(slot.toPrivate());
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    reapLocked(t);
    auto it = t.bindings.find(native);
    // A native's address can be used again after its death. If object A holds address X and the
    // table now maps X to object B, A has no native.
    if (it == t.bindings.end() || it->second->object.unbarrieredGet() != object) return nullptr;
    return native;
}

JSObject* ScriptHost::objectOf(Ref* native) const {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.bindings.find(native);
    return it == t.bindings.end() ? nullptr : it->second->object.get();
}

std::size_t ScriptHost::bindingCount() const {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.bindings.size();
}

std::size_t ScriptHost::wrapperCount() const {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.wrappers.size();
}

// Null means a step failed. A null or a number under the name is replaced with a warning,
// undefined without one.
JSObject* ScriptHost::getOrCreateObject(JSContext* cx, JS::HandleObject parent, const char* name) {
    JS::RootedValue value(cx);
    if (!JS_GetProperty(cx, parent, name, &value)) return nullptr;
    if (value.isObject()) return &value.toObject();
    if (!value.isUndefined())
        android::logPrint(android::LOG_WARN, kTag, "\"%s\" held a value that is not an object: replaced", name);
    JS::RootedObject object(cx, JS_NewPlainObject(cx));
    if (!object) return nullptr;
    JS::RootedValue objectValue(cx, JS::ObjectValue(*object));
    if (!JS_SetProperty(cx, parent, name, objectValue)) return nullptr;
    return object;
}

// False covers both a missing or uncallable method and one that threw; a pending exception tells
// them apart. The lookup includes the prototype chain.
bool ScriptHost::callMethod(JSContext* cx, JS::HandleObject object, const char* name, const JS::HandleValueArray& args,
                            JS::MutableHandleValue result) {
    bool found = false;
    if (!JS_HasProperty(cx, object, name, &found) || !found) return false;
    JS::RootedValue fn(cx);
    if (!JS_GetProperty(cx, object, name, &fn)) return false;
    if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return false;
    JS::RootedValue thisv(cx, JS::ObjectValue(*object));
    return JS::Call(cx, thisv, fn, args, result);
}

// Does nothing without a context. traceRoots() runs inside, so the caller must not hold the
// table's lock.
void ScriptHost::garbageCollect() {
    if (cx_) JS_GC(cx_);
}

}  // namespace script
}  // namespace engine
