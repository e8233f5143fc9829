// HTTP fetches from scripts against a loopback server: the callback forms answer on the main
// thread at the next frame, failures read as status 500, options objects and their errors.
#include <gtest/gtest.h>

#include <memory>

#include "tests/script/core_fixture.h"

namespace {

using gbtest::js;
using gbtest::jsThrows;

class CoreHttp : public coretest::Module {};

// The test separates the two halves of a callback's way: the answer being queued for the main
// thread, and the frame that runs it.
TEST_F(CoreHttp, CallbackGetsTheResponseOnTheMainThreadAtTheNextFrame) {
    server.route("/hello", online::reply(200, "hi there"));
    // The counter is one static for the whole process and is not reset between tests, so only its
    // growth since this point counts.
    const int before = coretest::hops().load();
    js("var got = null; qn.JHttpFetch.getc2('" + server.url("/hello") +
       "', function (r) { got = [r instanceof qn.Jresponse, r.getStatus(), r.getBody(), r.getVersion()].join(); });");
    // This wait steps no frames, unlike framesUntil, which would run the callback before the next
    // line could see that it had not run.
    ASSERT_TRUE(gbtest::waitUntil([&] { return coretest::hops().load() > before; }));
    EXPECT_EQ("null", js("String(got)"));   // handed over, not yet run
    // One frame is enough, because the counter goes up only after the task has been queued.
    gbtest::frames(1);
    // The text ends in a comma because the version is empty.
    EXPECT_EQ("true,200,hi there,", js("got"));
}

// The digit in each name is its number of arguments. The callback comes before the options, and a
// post's body before the callback.
TEST_F(CoreHttp, CallbackFormsWithOptionsAndPostBodies) {
    // Status 201 and the echoed body show that the answer is the server's own and that the right
    // body was sent.
    server.route("/post", [](const gbtest::LoopbackServer::Request& r) { return online::reply(201, "got " + r.body); });
    js("var answers = [];"
       "function keep(r) { answers.push(r.getStatus() + ':' + r.getBody()); }"
       "qn.JHttpFetch.postc3('" + server.url("/post") + "', 'a=1', keep);"
       "qn.JHttpFetch.postc4('" + server.url("/post") + "', 'b=2', keep, null);"
       "qn.JHttpFetch.getc3('" + server.url("/post") + "', keep, qn.Joptions.create());");
    ASSERT_TRUE(framesUntil([&] { return js("answers.length") == "3"; }));
    // The three requests may finish in any order, so the answers are sorted; the get sent no body
    // and comes first.
    EXPECT_EQ("201:got ,201:got a=1,201:got b=2", js("answers.sort().join()"));
    // An empty callback: the request still goes out.
    js("qn.JHttpFetch.getc2('" + server.url("/post") + "', null)");
    // With no callback there is nothing to wait for in the script, so the server is asked instead:
    // three requests from above plus this one make four.
    EXPECT_TRUE(server.waitForRequests(4));
}

TEST_F(CoreHttp, BlockingFormsAndAClosedPort) {
    server.route("/echo", [](const gbtest::LoopbackServer::Request& r) { return online::reply(200, r.method + r.body); });
    // The blocking forms return the response directly, so no frame is stepped here. The server
    // echoes method and body, which tells a get from a post.
    EXPECT_EQ("200:GET", js("var r = qn.JHttpFetch.get1('" + server.url("/echo") + "'); r.getStatus() + ':' + r.getBody()"));
    EXPECT_EQ("200:POSTx=y", js("r = qn.JHttpFetch.post2('" + server.url("/echo") + "', 'x=y');"
                                "r.getStatus() + ':' + r.getBody()"));
    EXPECT_EQ("200:POSTz", js("r = qn.JHttpFetch.post3('" + server.url("/echo") + "', 'z', new qn.Joptions());"
                              "r.getStatus() + ':' + r.getBody()"));
    // A null options object means the defaults.
    EXPECT_EQ("200:GET", js("r = qn.JHttpFetch.get2('" + server.url("/echo") + "', null); r.getStatus() + ':' + r.getBody()"));

    // The server lives only inside the inner block. Its address is kept after it has gone, which
    // gives a port where nobody is expected to listen.
    std::string closed;
    {
        gbtest::LoopbackServer gone;
        closed = gone.url("/x");
    }
    EXPECT_EQ("500::", js("r = qn.JHttpFetch.get1('" + closed + "'); [r.getStatus(), r.getBody(), r.getStatus_message()].join(':')"));
    // A failed request still calls its callback, with the same 500 and empty body, so a script
    // waiting for an answer is not left hanging.
    js("var failed = null; qn.JHttpFetch.getc2('" + closed + "', function (r) { failed = r.getStatus() + ':' + r.getBody(); });");
    ASSERT_TRUE(framesUntil([&] { return js("String(failed)") != "null"; }));
    EXPECT_EQ("500:", js("failed"));
}

TEST_F(CoreHttp, OptionsArgumentsThatAreNoOptions) {
    // The route would answer 200, so the request count of zero at the end shows that bad arguments
    // stop the call before anything is sent.
    server.route("/never", online::reply(200, ""));
    const std::string url = server.url("/never");
    // A plain object and an object of another bound class fail alike, with a message that does not
    // name the function. A number fails earlier, as an argument that cannot be converted.
    EXPECT_EQ("Invalid Native Object", jsThrows("qn.JHttpFetch.get2('" + url + "', {})"));
    EXPECT_EQ("Invalid Native Object", jsThrows("qn.JHttpFetch.get2('" + url + "', qn.Jresponse.create())"));
    EXPECT_EQ("js_jsbCore_JHttpFetch_get2 : Error processing arguments", jsThrows("qn.JHttpFetch.get2('" + url + "', 1)"));
    EXPECT_EQ("js_jsbCore_JHttpFetch_get1 : wrong number of arguments", jsThrows("qn.JHttpFetch.get1()"));
    EXPECT_EQ(0u, server.requestCount());
}

TEST_F(CoreHttp, ValueClassesAndTheirConstructors) {
    // _ctor on the prototype is a script hook that new calls with the constructor's arguments. The
    // options ignore the 5, as the timeout stays at 60, but the hook receives it.
    js("var ctorArgs = null; qn.Joptions.prototype._ctor = function () { ctorArgs = [].slice.call(arguments).join(); };");
    EXPECT_EQ("60,30,true,false", js("var o = new qn.Joptions(5);"
                                     "[o.getTimeout(), o.getConnecttimeout(), o.getFollow_redirects(), o.getCache_resolved()].join()"));
    EXPECT_EQ("5", js("ctorArgs"));
    // A response nobody has filled in already has status 500, so it reads as a failure and not as
    // a success.
    EXPECT_EQ("500,,true", js("var c = qn.Jresponse.create(); [c.getStatus(), c.getBody(), c.init()].join()"));
    EXPECT_EQ("500", js("new qn.Jresponse('ignored').getStatus()"));
    // The prototype carries the methods but no native object to run them on.
    EXPECT_EQ("js_jsbCore_Jresponse_getStatus : Invalid Native Object", jsThrows("qn.Jresponse.prototype.getStatus()"));
    EXPECT_EQ("Constructor for the requested class is not available, please refer to the API reference.",
              jsThrows("new qn.JHttpFetch()"));
    // Made by create: gone at the end of the frame.
    js("var old = qn.Joptions.create();");
    // The end of the frame releases what create returned, even though old still refers to it.
    gbtest::frames(1);
    EXPECT_EQ("js_jsbCore_Joptions_getTimeout : Invalid Native Object", jsThrows("old.getTimeout()"));
}

}  // namespace
