// The Java VM the library lives in. The VM arrives through JNI_OnLoad when the Java side loads
// the library; layers above register to be handed it (the engine's bridge, the service kit).
#pragma once
#include <jni.h>

#include <functional>
#include <string>

namespace android {

JavaVM* javaVM();
void setJavaVM(JavaVM* vm);   // also tells every registered listener

// Called with the VM at load time, or at once when the VM is already known.
void onJavaVM(std::function<void(JavaVM*)> listener);

// The calling thread's environment, attaching it (as a daemon) on first use; the thread is
// detached when it ends. Null when there is no VM.
JNIEnv* currentEnv();

// Text of a Java string (modified UTF-8 converted by the VM); empty for null.
std::string toStdString(JNIEnv* env, jstring s);

// Describes and clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env);

}  // namespace android
