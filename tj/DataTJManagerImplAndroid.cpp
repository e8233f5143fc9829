/*
 * Turns each analytics call into a call of a static Java method through JNI. An override passes a
 * lambda to withJava, which builds a StaticClass on the calling thread and runs the lambda at once
 * if that object tests true. The lambda makes Java strings or a HashMap from its arguments, holds
 * them in LocalRef objects and hands them to callVoid with the Java method name and signature.
 * Nothing comes back to the caller, and this code keeps no state between calls.
 */
#include "tj/DataTJManagerImplAndroid.h"

#include "core/JavaCall.h"

namespace zelto {
namespace tj {
namespace {

// Written with slashes, as JNI spells class names. This name and the method names below are plain
// strings resolved at run time, so renaming the Java side, by hand or by a code shrinker, is not
// caught when this code is built.
const char* kClass = "com/libTJ/DataTJManagerNative";

using javacall::LocalRef;
using javacall::StaticClass;

// Runs call with the class when the calling thread reaches Java; nothing otherwise.
template <typename Call>
void withJava(Call call) {
    // The call finishes before withJava returns, which is why the lambdas can capture pointers and
    // references by reference. When the class tests false the event is dropped, not queued for
    // later.
    StaticClass java(kClass);
    if (java) call(java);
}

}  // namespace

void DataTJManagerImplAndroid::init() {
    withJava([](StaticClass& j) { j.callVoid("init", "()V"); });
}

void DataTJManagerImplAndroid::profileSignIn(const char* userId, const char* provider) {
    withJava([&](StaticClass& j) {
        // The references are locals of the lambda, so they are destroyed after callVoid returns
        // but before withJava's StaticClass, whose env they were built with.
        LocalRef a(j.env(), javacall::newString(j.env(), userId)), b(j.env(), javacall::newString(j.env(), provider));
        j.callVoid("profileSignIn", "(Ljava/lang/String;Ljava/lang/String;)V", a.get(), b.get());
    });
}

void DataTJManagerImplAndroid::profileSignOff() {
    withJava([](StaticClass& j) { j.callVoid("profileSignOff", "()V"); });
}

void DataTJManagerImplAndroid::setUserLevel(int level) {
    withJava([&](StaticClass& j) { j.callVoid("setUserLevel", "(I)V", static_cast<jint>(level)); });
}

void DataTJManagerImplAndroid::pay(double cash, double coin, int source) {
    withJava([&](StaticClass& j) {
        // The signature reads double, double, int, returning void, and the casts give the
        // arguments exactly those JNI types. Change the string and the arguments together.
        j.callVoid("pay", "(DDI)V", static_cast<jdouble>(cash), static_cast<jdouble>(coin), static_cast<jint>(source));
    });
}

void DataTJManagerImplAndroid::pay(double cash, const char* item, int count, double price, int source) {
    withJava([&](StaticClass& j) {
        LocalRef i(j.env(), javacall::newString(j.env(), item));
        j.callVoid("payItem", "(DLjava/lang/String;IDI)V", static_cast<jdouble>(cash), i.get(), static_cast<jint>(count),
                   static_cast<jdouble>(price), static_cast<jint>(source));
    });
}

void DataTJManagerImplAndroid::buy(const char* item, int count, double price) {
    withJava([&](StaticClass& j) {
        LocalRef i(j.env(), javacall::newString(j.env(), item));
        j.callVoid("buy", "(Ljava/lang/String;ID)V", i.get(), static_cast<jint>(count), static_cast<jdouble>(price));
    });
}

void DataTJManagerImplAndroid::use(const char* item, int count, double price) {
    withJava([&](StaticClass& j) {
        LocalRef i(j.env(), javacall::newString(j.env(), item));
        j.callVoid("use", "(Ljava/lang/String;ID)V", i.get(), static_cast<jint>(count), static_cast<jdouble>(price));
    });
}

void DataTJManagerImplAndroid::bonus(double amount, int source) {
    withJava([&](StaticClass& j) {
        j.callVoid("bonus", "(DI)V", static_cast<jdouble>(amount), static_cast<jint>(source));
    });
}

void DataTJManagerImplAndroid::bonus(const char* item, int count, double price, int source) {
    withJava([&](StaticClass& j) {
        LocalRef i(j.env(), javacall::newString(j.env(), item));
        // As with payItem, the item form has its own Java name, while the plain amount goes to
        // bonus.
        j.callVoid("bonusItem", "(Ljava/lang/String;IDI)V", i.get(), static_cast<jint>(count),
                   static_cast<jdouble>(price), static_cast<jint>(source));
    });
}

void DataTJManagerImplAndroid::startLevel(const char* level) {
    withJava([&](StaticClass& j) {
        LocalRef l(j.env(), javacall::newString(j.env(), level));
        j.callVoid("startLevel", "(Ljava/lang/String;)V", l.get());
    });
}

void DataTJManagerImplAndroid::finishLevel(const char* level, const char* reason) {
    withJava([&](StaticClass& j) {
        LocalRef l(j.env(), javacall::newString(j.env(), level)), r(j.env(), javacall::newString(j.env(), reason));
        j.callVoid("finishLevel", "(Ljava/lang/String;Ljava/lang/String;)V", l.get(), r.get());
    });
}

void DataTJManagerImplAndroid::failLevel(const char* level, const char* reason) {
    withJava([&](StaticClass& j) {
        LocalRef l(j.env(), javacall::newString(j.env(), level)), r(j.env(), javacall::newString(j.env(), reason));
        j.callVoid("failLevel", "(Ljava/lang/String;Ljava/lang/String;)V", l.get(), r.get());
    });
}

void DataTJManagerImplAndroid::event(const char* id, const char* label) {
    withJava([&](StaticClass& j) {
        LocalRef i(j.env(), javacall::newString(j.env(), id)), l(j.env(), javacall::newString(j.env(), label));
        j.callVoid("event", "(Ljava/lang/String;Ljava/lang/String;)V", i.get(), l.get());
    });
}

void DataTJManagerImplAndroid::event(const char* id, const Attributes& attributes) {
    withJava([&](StaticClass& j) {
        LocalRef i(j.env(), javacall::newString(j.env(), id)), m(j.env(), javacall::newHashMap(attributes));
        // The three event overloads go to event, eventMap and eventMapValue, so adding a parameter
        // to one leaves the Java signatures of the others alone.
        j.callVoid("eventMap", "(Ljava/lang/String;Ljava/util/HashMap;)V", i.get(), m.get());
    });
}

void DataTJManagerImplAndroid::event(const char* id, const Attributes& attributes, int value) {
    withJava([&](StaticClass& j) {
        LocalRef i(j.env(), javacall::newString(j.env(), id)), m(j.env(), javacall::newHashMap(attributes));
        j.callVoid("eventMapValue", "(Ljava/lang/String;Ljava/util/HashMap;I)V", i.get(), m.get(),
                   static_cast<jint>(value));
    });
}

void DataTJManagerImplAndroid::setFirstLaunchEvent(const Attributes& attributes) {
    withJava([&](StaticClass& j) {
        LocalRef m(j.env(), javacall::newHashMap(attributes));
        j.callVoid("setFirstLaunchEvent", "(Ljava/util/HashMap;)V", m.get());
    });
}

}  // namespace tj
}  // namespace zelto
