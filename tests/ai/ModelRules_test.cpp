// The local model is reached only on this computer's loopback addresses,
// and the reasoning that some models write before their answer is never
// taken for the answer.
#include "ai/ModelEndpoint.h"
#include "ai/ModelReply.h"

#include <gtest/gtest.h>

using namespace quorvane;

TEST(ModelEndpoint, AcceptsOnlyLoopbackHttpAddresses)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},
        {"http://localhost:11434/", true},
        {"127.0.0.1:8080", true},            // no scheme: http
        {"http://127.8.9.10:1234", true},    // all of 127/8 is loopback
        {"http://[::1]:8080", true},
        {"https://localhost:8443", true},
        {"http://[::ffff:127.0.0.1]:80", true},
        {"http://192.168.1.5:8080", false},
        {"http://10.0.0.1", false},
        {"http://example.com", false},
        {"http://localhost.example.com", false},
        {"http://127.0.0.1.nip.io", false},  // a name, however it looks
        {"http://[::ffff:10.0.0.1]", false},
        {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},
        {"http://user:secret@127.0.0.1:8080", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        QString why;
        const auto url = ModelEndpoint::parse(QString::fromUtf8(c.text), &why);
        EXPECT_EQ(url.has_value(), c.accepted) << c.text;
        if (!c.accepted)
            EXPECT_FALSE(why.isEmpty()) << c.text;
    }
}

TEST(ModelReply, ThinkingIsRemovedBeforeTheAnswerIsUsed)
{
    struct Case {
        const char* reply;
        const char* answer;
    };
    const Case cases[] = {
        {"address", "address"},
        {"<think>The text names a street.</think>\naddress", "\naddress"},
        {"<THINK>a</THINK>x<think>b</think>y", "xy"},
        {"<think>\nmulti\nline\n</think>\n\nSummary here", "\n\nSummary here"},
        {"<think>cut short before the answer", ""},             // never closed: nothing usable
        {"reasoning without an opening tag</think>address", "address"},
        {"no tags at all", "no tags at all"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripThinking(QString::fromUtf8(c.reply)), QString::fromUtf8(c.answer)) << c.reply;
}
