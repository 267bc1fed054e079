// The real program against a service that answers with hostile JSON: the first page shows, the
// start-up goes on, and the browser still takes work after it has read every answer.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "support/HostileReplies.h"
#include "support/TReferenceService.h"

namespace {

class HostileServiceE2eTest : public ProgramFixture,
                              public ::testing::WithParamInterface<std::string> {};

// One answer per place the start-up reads: the login, the site lists, the configuration and
// the text inside it that is parsed again when the window applies it.
const THostileReply& Reply(const std::string& name) {
    static const std::vector<THostileReply> replies = HostileReplies();
    return *std::find_if(replies.begin(), replies.end(),
                         [&](const THostileReply& r) { return r.name == name; });
}

}  // namespace

TEST_P(HostileServiceE2eTest, TheFirstPageShowsAndTheBrowserKeepsRunning) {
    const THostileReply& reply = Reply(GetParam());
    TReferenceService service;
    service.Script(reply.action, {{200, reply.body}});
    service.Start();
    WriteSettings("ServiceBaseUrl=" + service.BaseUrl() +
                  "\nServiceAllowPlainHttp=1\nServiceRetryPauseMs=10\n");

    QProcess* browser = Launch({QString::fromStdString(server.Url("/first"))});
    ASSERT_TRUE(Served("/first"));
    // Every answer the start-up asks for has been given: the hostile one three times, unless
    // it was read and its bad members left out.
    const size_t asked = reply.effect == THostileReply::TEffect::Ignored ? 1u : 3u;
    ASSERT_TRUE(WaitUntil([&] { return service.CountOf(reply.action) >= asked; }, 30000));
    if (reply.effect == THostileReply::TEffect::Ignored || reply.action != "GeneralApi/GetConfig") {
        ASSERT_TRUE(WaitUntil(
            [&] {
                return service.CountOf("GeneralApi/GetConfig") > 0 ||
                       reply.effect == THostileReply::TEffect::NoLogin;
            },
            30000));
    }
    // A later launch is handed to the running browser, which opens it after it has applied
    // what the service said.
    QProcess* later = Launch({QString::fromStdString(server.Url("/second"))});
    ASSERT_TRUE(later->waitForFinished(20000));
    EXPECT_EQ(later->exitCode(), 0);
    ASSERT_TRUE(Served("/second"));
    EXPECT_EQ(browser->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileServiceE2eTest,
                         ::testing::Values("DeepToken", "DeepCode", "DeepStartPage",
                                           "AdTextHoldingDeepJson", "WrongTypeConfig"),
                         [](const auto& info) { return info.param; });
