// The device's elapsed-time clock as the Java stand-in reads it. On a phone the system keeps that
// clock; here it is the library's own clock, so in a scripted run the Java side sees the same
// virtual time as the native side (a frame, an `away` jump) instead of the machine's uptime.
#include <jni.h>

#include "platform/clock.h"

extern "C" JNIEXPORT jlong JNICALL Java_gamebox_device_DeviceClock_nativeElapsedMillis(JNIEnv*, jclass) {
    return static_cast<jlong>(platform::clock::steadyNanos() / 1000000);
}
